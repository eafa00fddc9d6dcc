// Inspector edits: texts typed into the rows of the object inspector, sub-rows opened, over a
// template that holds one object of each palette class, each band class and each kind of page.
//
// Input: lines "Object.Row=Text". Object is an object's name (the report is "Report"), Row a row's
// path through the rows and their sub-rows ("Font.Color", "Font.Style.fsBold"), both without regard
// to case; a name that matches nothing picks by its bytes, so every line edits some row. A Text
// "#n" picks entry n of the row's value list, so enumerations that replace sub-objects (a
// barcode's type) are chosen as often as any other value. The inspector keeps its rows from one
// line to the next while the object stays the same, as it does for a user, and the report's
// designer asks it for an update whenever an object says it changed, as the designer window does.
//
// Oracles: after every line each row of the inspector is on live objects; what the editors leave
// survives the file: the template saves, reads back (without a load error when no edit was
// refused), and saves the same bytes again.

#include "designer/inspector/pgnInsp.h"
#include "designer/pgnDesignerInit.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzSupport.h"
#include "model/pgnClass.h"
#include "model/pgnDsgnIntf.h"
#include "objects/pgnDMPClass.h"
#include "objects/pgnObjectsInit.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"
#include "tests/model/DesignerStandIn.h"
#include "tests/model/PrinterStandIn.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include <memory>
#include <vector>

namespace {

// At most this many lines of an input are applied: enough for any sequence that matters.
constexpr int kMaxEdits = 64;

QByteArray saved(TpgnReport& Report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Report.SaveToStream(buffer);
    return buffer.data();
}

void placeObject(const rtl::ClassInfo& Class, int Flags, TpgnComponent* Parent, TpgnReport& Report, double Top)
{
    TpgnComponent* c = TpgnComponent::DesignCreate(Class, Parent, Flags);
    c->SetBounds(10, Top, 80, 17);
    c->CreateUniqueName();
    // A subreport prints a page of its own, made with it as the designer does.
    if (auto* sub = dynamic_cast<TpgnSubreport*>(c)) {
        auto* page = new TpgnReportPage(&Report);
        page->CreateUniqueName();
        page->SetDefaults();
        sub->SetPage(page);
    }
}

// The template: a report page with a band of each class and each report object in a data band,
// a dot-matrix page with its objects, a dialog page with its controls, and the data page.
void build(TpgnReport& Report)
{
    auto* page = new TpgnReportPage(&Report);
    page->CreateUniqueName();
    page->SetDefaults();
    TpgnComponent* data = nullptr;
    for (int i = 0; i < pgnBandClassCount; ++i) {
        auto* band = dynamic_cast<TpgnBand*>(TpgnComponent::DesignCreate(*pgnBandClass(i), page, 0));
        band->CreateUniqueName();
        band->SetTop(20 + 60 * i);
        band->SetHeight(40);
        if (!data && dynamic_cast<TpgnDataBand*>(band))
            data = band;
    }
    auto* dmp = new TpgnDMPPage(&Report);
    dmp->CreateUniqueName();
    dmp->SetDefaults();
    auto* dmpBand = dynamic_cast<TpgnBand*>(TpgnComponent::DesignCreate(TpgnMasterData::staticClassInfo(), dmp, 0));
    dmpBand->CreateUniqueName();
    dmpBand->SetBounds(0, 34, 700, 85);
    auto* dialog = new TpgnDialogPage(&Report);
    dialog->CreateUniqueName();
    dialog->SetBounds(265, 150, 300, 200);
    Report.CheckDataPage();
    TpgnComponent* dataPage = Report.FindObject(QStringLiteral("Data"));

    QSet<const rtl::ClassInfo*> placed;
    double top = 0;
    for (int i = 0; i < pgnObjects().Count(); ++i) {
        const TpgnObjectItem& item = pgnObjects().Items(i);
        if (!item.ClassRef || placed.contains(item.ClassRef))
            continue;
        placed.insert(item.ClassRef);
        TpgnComponent* parent = item.Category.Contains(ctReport) ? data
                                : item.Category.Contains(ctDMP)  ? static_cast<TpgnComponent*>(dmpBand)
                                : item.Category.Contains(ctDialog) ? static_cast<TpgnComponent*>(dialog)
                                                                  : dataPage;
        if (parent)
            placeObject(*item.ClassRef, item.Flags, parent, Report, top);
        top += 17;
    }
}

// Picks by name, without regard to case, else by the name's bytes.
template <class T, class NameOf> T* pick(const std::vector<T*>& Items, const QString& Name, NameOf NameOfItem)
{
    if (Items.empty())
        return nullptr;
    for (T* item : Items)
        if (NameOfItem(item).compare(Name, Qt::CaseInsensitive) == 0)
            return item;
    size_t sum = 0;
    for (QChar c : Name)
        sum = sum * 31 + c.unicode();
    return Items[sum % Items.size()];
}

// The report's designer: it asks the inspector for an update when an object says it changed
// what the inspector shows (a barcode's type), as the designer window does.
class TInspectingDesigner : public modeltest::TIdleDesigner
{
public:
    using TIdleDesigner::TIdleDesigner;
    void UpdateInspector() override
    {
        if (Inspector)
            Inspector->UpdateProperties();
    }
    TpgnObjectInspector* Inspector = nullptr;
};

struct Row
{
    QString Path;
    int Index;
};

// Opens every row that has sub-rows, then names each shown row by its path.
std::vector<Row> openRows(TpgnObjectInspector& Inspector)
{
    // One level a pass: the rows of a level show once the level above is open.
    for (bool opened = true; opened;) {
        opened = false;
        for (int i = 0; i < Inspector.RowCount(); ++i) {
            TpgnPropertyItem* item = Inspector.Row(i);
            if (item->SubProperty && !item->Expanded)
                opened = item->Expanded = true;
        }
        if (opened)
            Inspector.DoResize();
    }
    std::vector<Row> rows;
    QStringList parents;
    for (int i = 0; i < Inspector.RowCount(); ++i) {
        const int level = Inspector.RowLevel(i);
        parents = parents.mid(0, level);
        parents << Inspector.Row(i)->Editor->GetName();
        rows.push_back({parents.join(QLatin1Char('.')), i});
    }
    return rows;
}

// Every row's editor still reaches each object it was made for.
void checkRowsLive(const TpgnObjectInspector& Inspector)
{
    for (int i = 0; i < Inspector.RowCount(); ++i) {
        const TpgnPropertyEditor& editor = *Inspector.Row(i)->Editor;
        for (int k = 0; k < editor.ObjectCount(); ++k)
            fuzzsupport::check(editor.Objects(k) != nullptr, "an inspector row is left on a freed object",
                               editor.GetName());
    }
}

void sendKey(QWidget* Widget, int Key, const QString& Text = QString())
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Widget, &release);
}

// Types Text into the row of Object named Path and presses Return, as a user does. The inspector
// shows a refused value's message, which the caller counts.
void edit(TpgnReport& Report, TpgnObjectInspector& Inspector, const QString& Object, const QString& Path,
          const QString& Text)
{
    std::vector<TpgnComponent*> objects = Report.AllObjects();
    objects.insert(objects.begin(), &Report);
    TpgnComponent* target = pick(objects, Object, [&](TpgnComponent* c) {
        return c == &Report ? QStringLiteral("Report") : c->Name();
    });
    if (!target)
        return;
    if (Inspector.SelectedObjects() != std::vector<rtl::Persistent*>{target})
        Inspector.Inspect({target});
    std::vector<Row> rows = openRows(Inspector);
    std::vector<Row*> pointers;
    for (Row& r : rows)
        pointers.push_back(&r);
    Row* row = pick(pointers, Path, [](Row* r) { return r->Path; });
    if (!row)
        return;
    Inspector.SetItemIndex(row->Index);
    QString text = Text;
    if (text.startsWith(QLatin1Char('#'))) {
        TpgnPropertyEditor& editor = *Inspector.Row(row->Index)->Editor;
        editor.GetValues();
        if (!editor.Values().isEmpty())
            text = editor.Values().at(static_cast<qsizetype>(text.mid(1).toUInt() % editor.Values().size()));
    }
    Inspector.Edit1->selectAll();
    sendKey(Inspector.Edit1, Qt::Key_Delete);
    if (!text.isEmpty())
        sendKey(Inspector.Edit1, 0, text);
    sendKey(Inspector.Edit1, Qt::Key_Return);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize<QApplication>();
    fuzzsupport::keepInputDevices();
    pgnModelInitialize();
    pgnObjectsInitialize();
    pgnDesignerInitialize();
    // New pages take their paper from the current printer: the same on every machine.
    static const auto printers = modeltest::virtualPrinterInPlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size > fuzzsupport::kMaxInput)
        return 0;
    TpgnReport report(nullptr);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    build(report);
    TInspectingDesigner designer(nullptr, &report, false);
    report.SetDesigner(&designer);
    TpgnObjectInspector inspector(&designer);
    designer.Inspector = &inspector;
    inspector.OnModify = [&] { inspector.UpdateProperties(); };
    int refusals = 0;
    platform::ScopedMessageBoxHook answer([&](const platform::MessageBoxRequest&) {
        ++refusals;
        return mrOk;
    });

    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    int edits = 0;
    for (const QString& line : input.split(QLatin1Char('\n'))) {
        if (edits++ == kMaxEdits)
            break;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString target = line.left(eq);
        const qsizetype dot = target.indexOf(QLatin1Char('.'));
        edit(report, inspector, dot < 0 ? target : target.left(dot), dot < 0 ? QString() : target.mid(dot + 1),
             line.mid(eq + 1));
        checkRowsLive(inspector);
    }
    inspector.Inspect({});
    report.SetDesigner(nullptr);
    const bool refused = refusals > 0;

    const QByteArray first = saved(report);
    TpgnReport loaded(nullptr);
    loaded.EngineOptions()->SetNewSilentMode(simSilent);
    {
        QBuffer buffer;
        buffer.setData(first);
        buffer.open(QIODevice::ReadOnly);
        loaded.LoadFromStream(buffer);
    }
    // A value the inspector refused and the object kept may be refused again on reading.
    fuzzsupport::check(refused || loaded.Errors().Count() == 0, "the saved template reads back with errors",
                       loaded.Errors().Text());
    const QByteArray second = saved(loaded);
    fuzzsupport::check(first == second, "save, load and save give other bytes",
                       fuzzsupport::firstDifference(first, second));
    return 0;
}
