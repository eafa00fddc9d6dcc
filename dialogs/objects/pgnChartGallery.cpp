/*
 * Builds the dialog in which a chart series kind is picked. Each tab's panel lists the kinds from
 * the chart layer's registry whose Tab matches the page name, and draws each one as a small sample
 * chart. Every item stores its kind's registry index under a custom role, and GetSeriesClass maps
 * the selected item back through that index to a class. The form creates one panel per fixed tab
 * name. OK, or a double click on any kind, ends with mrOk; Cancel, Escape and the close button end
 * with mrCancel.
 */
#include "dialogs/objects/pgnChartGallery.h"

#include "chart/ChartRegistry.h"
#include "platform/MessageBox.h"

#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

// The role under which each item keeps its index into chartSeriesKinds(), so a lookup goes by
// position and never by the shown name.
constexpr int kKindRole = Qt::UserRole + 1;

// A small chart of one series of the kind, so the page shows what each kind draws.
QPixmap kindPicture(const rtl::ClassInfo* Class)
{
    // The chart has no parent and lives only for this call. Bevel, legend and 3D are switched off
    // so the small picture is taken up by the series alone.
    TChart chart(nullptr);
    chart.SetBevelOuter(bvNone);
    chart.Legend()->SetVisible(false);
    chart.SetView3D(false);
    chart.SetChart3DPercent(0);
    TChartSeries* series = CreateNewSeries(nullptr, &chart, Class);
    // Every kind gets the same five values, so the pictures differ only by how each kind draws
    // them.
    const double values[] = {3, 5, 2, 6, 4};
    for (double v : values)
        series->Add(v);
    // Rendered at the same 72x56 size the panel uses for its icons.
    const QImage image = chart.render(QSize(72, 56));
    return QPixmap::fromImage(image);
}

} // namespace

TpgnChartGalleryPanel::TpgnChartGalleryPanel(QWidget* Parent) : QListWidget(Parent)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(72, 56));
    // Each grid cell is larger than the icon, which leaves room for the kind's name.
    setGridSize(QSize(96, 84));
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TpgnChartGalleryPanel::CreateGalleryPage(const QString& Tab)
{
    // Cleared first, so a page filled again gets no duplicate items.
    clear();
    const std::vector<TChartSeriesKind>& kinds = chartSeriesKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The loop counter i still advances past skipped kinds, because it is the registry index
        // stored in the item.
        if (kinds[i].Tab != Tab)
            continue;
        auto* item = new QListWidgetItem(QIcon(kindPicture(kinds[i].Class)), kinds[i].GalleryName, this);
        item->setData(kKindRole, static_cast<int>(i));
    }
}

const rtl::ClassInfo* TpgnChartGalleryPanel::GetSeriesClass() const
{
    const QListWidgetItem* item = currentItem();
    // An item that is current but not selected counts as no choice.
    if (!item || !item->isSelected())
        return nullptr;
    const int index = item->data(kKindRole).toInt();
    const std::vector<TChartSeriesKind>& kinds = chartSeriesKinds();
    // An index outside the registry gives nullptr instead of an out-of-range read.
    return index >= 0 && index < static_cast<int>(kinds.size()) ? kinds[static_cast<size_t>(index)].Class : nullptr;
}

TpgnChartGalleryForm::TpgnChartGalleryForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("pgnChartGalleryForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 400);

    FTabs = new QTabWidget(this);
    // The tabs take the top 352 pixels, and the 48-pixel toolbar below holds the buttons (352 + 48
    // = 400).
    FTabs->setGeometry(0, 0, 600, 352);

    ToolBar1 = new QWidget(this);
    ToolBar1->setGeometry(0, 352, 600, 48);
    Button1 = new QPushButton(QStringLiteral("Ok"), ToolBar1);
    Button1->setGeometry(400, 16, 80, 22);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });
    Button2 = new QPushButton(QStringLiteral("Cancel"), ToolBar1);
    Button2->setGeometry(496, 16, 80, 22);
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    FormCreate();
}

void TpgnChartGalleryForm::FormCreate()
{
    setWindowTitle(QStringLiteral("pgnChartGalleryForm"));
    static const char* const kTabs[] = {"Standard", "Extended", "3D", "Stats", "Financical", "Gauges", "Other"};
    for (const char* name : kTabs) {
        // Created without a parent; addTab reparents the panel to the tab widget, which then owns
        // it.
        auto* panel = new TpgnChartGalleryPanel;
        panel->CreateGalleryPage(QLatin1String(name));
        // A double click on any panel accepts the dialog; GetSeriesClass then reports the clicked
        // item, which is current.
        connect(panel, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
        FTabs->addTab(panel, QLatin1String(name));
    }
    FTabs->setCurrentIndex(0);
}

TpgnChartGalleryPanel* TpgnChartGalleryForm::GetGallery() const
{
    // The cast holds because FormCreate adds every tab as a TpgnChartGalleryPanel.
    return static_cast<TpgnChartGalleryPanel*>(FTabs->currentWidget());
}

bool TpgnChartGalleryForm::SelectKind(const QString& GalleryName)
{
    TpgnChartGalleryPanel* panel = GetGallery();
    // The match is exact and searches only the active tab, so a kind that sits on another tab
    // gives false.
    const QList<QListWidgetItem*> found = panel->findItems(GalleryName, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    panel->setCurrentItem(found.front());
    return true;
}

void TpgnChartGalleryForm::reject()
{
    done(mrCancel);
}
