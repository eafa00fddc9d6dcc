// Every dialog of the designer, and the preview's page setup, as it is shown: no title, caption,
// label, check box or button text is cut, at the default font and at 125 % of it. Each is grabbed
// (every tab) for a person to look at.

#include "tests/dialogs/ReportDialogFixture.h"

#include "designer/editor/kt_synmemo.h"
#include "dialogs/data/pgnWatchForm.h"
#include "dialogs/objects/pgnBarcodeEditor.h"
#include "dialogs/objects/pgnChartEditor.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassMemo.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnInheritError.h"
#include "model/pgnPassw.h"
#include "model/pgnUnicodeUtils.h"
#include "objects/barcode/pgnBarcode.h"
#include "objects/chart/pgnChart.h"
#include "preview/pgnPreviewPageSettings.h"
#include "preview/pgnProgress.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TitleBarRoom.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A text a widget shows, as drawn: without the mnemonic's "&".
QString shown(QString Text)
{
    Text.replace(QLatin1String("&&"), QString(QChar(1)));
    Text.remove(QLatin1Char('&'));
    Text.replace(QChar(1), QLatin1Char('&'));
    return Text;
}

bool insideScrolledContent(const QWidget* W, const QWidget* Top)
{
    for (const QWidget* p = W->parentWidget(); p && p != Top; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

// The room a text widget needs across, by what a person sees: a label's and a box's whole text,
// a button's caption with two pixels of its frame on either side.
int neededWidth(const QWidget* W)
{
    if (auto* l = qobject_cast<const QLabel*>(W)) {
        if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return 0;
        int widest = 0;
        for (const QString& line : shown(l->text()).split(QLatin1Char('\n')))
            widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
        const QMargins m = l->contentsMargins();
        return widest + m.left() + m.right() + 2 * l->margin();
    }
    if (qobject_cast<const QCheckBox*>(W) || qobject_cast<const QRadioButton*>(W))
        return static_cast<const QAbstractButton*>(W)->text().isEmpty() ? 0 : W->sizeHint().width();
    if (auto* b = qobject_cast<const QPushButton*>(W))
        return b->text().isEmpty() ? 0 : b->fontMetrics().horizontalAdvance(shown(b->text())) + 4;
    if (auto* g = qobject_cast<const QGroupBox*>(W))
        return g->title().isEmpty() ? 0 : g->fontMetrics().horizontalAdvance(shown(g->title())) + 8;
    if (auto* c = qobject_cast<const QComboBox*>(W)) {
        // The entry shown must fit the box's field beside its arrow.
        if (c->currentText().isEmpty())
            return 0;
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.rect = QRect(QPoint(), c->size());
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        return c->width() - field.width() + c->fontMetrics().horizontalAdvance(c->currentText());
    }
    return 0;
}

int neededHeight(const QWidget* W)
{
    if (auto* l = qobject_cast<const QLabel*>(W))
        return l->text().isEmpty() ? 0 : l->wordWrap() ? l->heightForWidth(l->width()) : l->fontMetrics().height();
    if ((qobject_cast<const QCheckBox*>(W) || qobject_cast<const QRadioButton*>(W) ||
         qobject_cast<const QPushButton*>(W)) &&
        !static_cast<const QAbstractButton*>(W)->text().isEmpty())
        return W->fontMetrics().height();
    return 0;
}

// Where a widget's text leaves ink, in its parent's coordinates: as wide as the text, as high as
// its letters reach, at the top, middle or bottom as the widget aligns it.
QRect textRect(const QWidget* W, int NeedW)
{
    const QRect g = W->geometry();
    const QString text = shown(W->property("text").toString().isEmpty() ? W->property("title").toString()
                                                                        : W->property("text").toString());
    int h = W->fontMetrics().tightBoundingRect(text.split(QLatin1Char('\n')).value(0)).height();
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    if (auto* l = qobject_cast<const QLabel*>(W)) {
        align = l->alignment();
        if (l->wordWrap())
            h = std::min(g.height(), l->heightForWidth(g.width()));
    }
    if (qobject_cast<const QGroupBox*>(W))
        align = Qt::AlignLeft | Qt::AlignTop;
    QRect r(g.x(), g.y(), std::min(NeedW > 0 ? NeedW : g.width(), g.width()), std::min(h, g.height()));
    if (align & Qt::AlignRight)
        r.moveRight(g.right());
    if (align & Qt::AlignBottom)
        r.moveBottom(g.bottom());
    else if (align & Qt::AlignVCenter)
        r.moveTop(g.y() + (g.height() - r.height()) / 2);
    return r;
}

// What is cut in Dialog as it stands: texts wider or taller than their widget, widgets that stick
// out of a parent, and text widgets that another control covers.
QStringList cutTexts(QWidget& Dialog)
{
    QStringList problems;
    // The desktop's title bar shows the whole title.
    if (const int title = testsupport::titleBarRoom(Dialog); title > Dialog.width())
        problems << QStringLiteral("title \"%1\": %2 wide, needs %3").arg(Dialog.windowTitle()).arg(Dialog.width()).arg(title);
    for (QWidget* w : Dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&Dialog) || insideScrolledContent(w, &Dialog))
            continue;
        const int needW = neededWidth(w);
        const int needH = neededHeight(w);
        if (needW == 0 && needH == 0)
            continue;
        const QString name = QStringLiteral("%1 \"%2\"").arg(w->objectName(), w->property("text").toString().isEmpty()
                                                                             ? w->property("title").toString()
                                                                             : w->property("text").toString());
        if (needW > w->width())
            problems << QStringLiteral("%1: %2 wide, needs %3").arg(name).arg(w->width()).arg(needW);
        if (needH > w->height())
            problems << QStringLiteral("%1: %2 high, needs %3").arg(name).arg(w->height()).arg(needH);
        for (QWidget* c = w; c != &Dialog && c->parentWidget(); c = c->parentWidget()) {
            const QRect inParent = QRect(w->mapTo(c->parentWidget(), QPoint()), w->size());
            if (!c->parentWidget()->rect().contains(inParent)) {
                problems << QStringLiteral("%1: sticks out of %2").arg(name, c->parentWidget()->objectName());
                break;
            }
        }
        // The text itself must not lie under a sibling, nor a group's title under its controls.
        const QRect text = textRect(w, needW);
        if (qobject_cast<QGroupBox*>(w))
            for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisibleTo(&Dialog) && c->geometry().intersects(text.translated(-w->pos())))
                    problems << QStringLiteral("%1: title covered by %2").arg(name, c->objectName());
        // Siblings made later lie above it (children are kept in stacking order).
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i)
            if (auto* s = qobject_cast<QWidget*>(siblings[i]);
                s && !s->isWindow() && s->isVisibleTo(&Dialog) && s->geometry().intersects(text))
                problems << QStringLiteral("%1: covered by %2").arg(name, s->objectName());
    }
    return problems;
}

// Shows every page of a dialog's tab controls in turn: Visit(Name of the page) for each.
void forEachTab(QWidget& Dialog, const std::function<void(const QString&)>& Visit)
{
    QList<QTabWidget*> tabs = Dialog.findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
        Visit(QString());
        return;
    }
    QTabWidget* t = tabs.front();
    const int current = t->currentIndex();
    for (int i = 0; i < t->count(); ++i) {
        t->setCurrentIndex(i);
        Visit(QString::number(i));
    }
    t->setCurrentIndex(current);
}

class DialogFit : public reportdialogs::ReportDialog
{
protected:
    DialogFit() : savedFont(QApplication::font()) {}
    ~DialogFit() override { QApplication::setFont(savedFont); }

    // Looks at a dialog as it is shown: grabs each tab and notes what is cut.
    void look(QWidget& Dialog, const QString& Name)
    {
        Dialog.show();
        forEachTab(Dialog, [&](const QString& Tab) {
            const QString file = Name + (Tab.isEmpty() ? QString() : QStringLiteral("_tab") + Tab) + suffix +
                                 QStringLiteral(".png");
            Dialog.grab().save(testsupport::screenshotPath(QStringLiteral("fit_") + file));
            for (const QString& p : cutTexts(Dialog))
                cut << file + QStringLiteral(": ") + p;
        });
        looked << Name;
    }

    // Every dialog, each opened as its command opens it; the modal hook looks at it and cancels.
    void lookAtEveryDialog()
    {
        TpgnDesignerForm& designer = open();
        designer.SetMemoFontName(QStringLiteral("Arial"));
        designer.SetMemoFontSize(10);
        TpgnReportPage* page = page1();
        auto* band = new TpgnMasterData(page);
        band->CreateUniqueName();
        auto* group = new TpgnGroupHeader(page);
        group->CreateUniqueName();
        auto* memo = new TpgnMemoView(band);
        memo->CreateUniqueName();
        auto* barcode = new TpgnBarCodeView(band);
        barcode->CreateUniqueName();
        auto* chart = new TpgnChartView(band);
        chart->CreateUniqueName();
        auto* dialogPage = new TpgnDialogPage(&report);
        dialogPage->CreateUniqueName();

        answer = [this](QDialog& D) {
            look(D, D.objectName().isEmpty() ? QString::fromLatin1(D.metaObject()->className()) : D.objectName());
            if (auto* chartEditor = qobject_cast<TpgnChartEditorForm*>(&D))
                chartEditor->AddBClick(); // the gallery
            return mrCancel;
        };
        const auto run = [](const char* Name, rtl::Persistent* Value) {
            pgnRunDesignerDialog(QString::fromLatin1(Name), Value);
        };
        run("TpgnPageEditorForm", page);
        run("TpgnDataBandEditorForm", band);
        run("TpgnGroupEditorForm", group);
        run("TpgnReportEditorForm", &report);
        run("TpgnReportDataForm", &report);
        run("TpgnOptionsEditor", nullptr);
        TpgnFrame frame;
        run("TpgnFrameEditorForm", &frame);
        TBitmap picture(40, 30);
        run("TpgnPictureEditorForm", &picture);
        TpgnWideStrings lines;
        run("TpgnStringsEditorForm", &lines);
        TpgnFont font;
        run("TpgnFontForm", &font);
        run("TpgnStyleEditorForm", &report);
        run("TpgnTabOrderEditorForm", dialogPage);
        run("TpgnAboutForm", nullptr);
        TpgnFormat format;
        run("TpgnFormatEditorForm", &format);
        run("TpgnSysMemoEditorForm", &lines);
        run("TpgnHighlightEditorForm", memo);
        run("TpgnMemoEditorForm", memo);
        run("TpgnVarEditorForm", &report);
        TpgnSearchOptions search;
        pgnDialogTable().TpgnSearchDialog(&designer, search);
        QString expression;
        pgnDialogTable().TpgnExprEditorForm(&designer, expression);
        pgnDialogTable().TpgnEvaluateForm(&designer, nullptr, QString());
        TpgnBarcodeEditor(barcode, &designer, nullptr).Edit();
        TpgnChartEditor(chart, &designer, nullptr).Edit();

        designer.SwitchToCodeWindow();
        QTest::keyClick(designer.CodeWindow()->Control(), Qt::Key_F, Qt::ControlModifier);

        // Windows that are not shown modally.
        TpgnWatchForm watches(&designer);
        look(watches, QStringLiteral("TpgnWatchForm"));
        TpgnPasswordForm(&designer).ShowModal();
        TpgnInheritErrorForm(&designer).ShowModal();
        TpgnProgress progress(&designer);
        look(progress, QStringLiteral("TpgnProgress"));
        TpgnPageSettingsForm pageSetup(&designer);
        pageSetup.Page = page;
        pageSetup.Report = &report;
        pageSetup.ShowModal();
    }

    QFont savedFont;
    QString suffix;
    QStringList looked;
    QStringList cut;
};

TEST_F(DialogFit, NoTextIsCutAtTheDefaultFont)
{
    lookAtEveryDialog();
    EXPECT_EQ(looked.size(), 30) << looked.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DialogFit, NoTextIsCutAt125PerCent)
{
    QFont larger = savedFont;
    larger.setPointSizeF(savedFont.pointSizeF() * 1.25);
    QApplication::setFont(larger);
    suffix = QStringLiteral("_125");
    lookAtEveryDialog();
    EXPECT_EQ(looked.size(), 30) << looked.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace
