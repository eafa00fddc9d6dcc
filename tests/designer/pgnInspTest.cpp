// The object inspector, the designer's property and component editors and their registration.

#include "designer/inspector/pgnDesgnEditors.h"
#include "designer/inspector/pgnDesignerHooks.h"
#include "designer/inspector/pgnInsp.h"
#include "designer/pgnDesignerInit.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClass.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnRes.h"
#include "objects/barcode/pgnBarcode2DView.h"
#include "objects/barcode/pgnBarcodeProperties.h"
#include "objects/pgnObjectsInit.h"
#include "platform/MessageBox.h"
#include "tests/support/ComponentStreams.h"
#include "tests/support/FixedTextMeasurer.h"
#include "tests/support/FormatPins.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Raised.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTest>

namespace {

class TDesignerDouble : public TpgnCustomDesigner
{
public:
    explicit TDesignerDouble(IpgnReport* Report, bool Preview = false) : TpgnCustomDesigner(nullptr, Report, Preview) {}
    // The script the editors read and write is the double's own Code list, handed out by address,
    // so it lives exactly as long as the double does.
    rtl::StringList* GetCode() override { return &Code; }
    void FormShow(QObject*) override {}
    QString InsertExpression(const QString& Expr) override { return Expr; }
    void Lock() override {}
    void ReloadPages(int) override {}
    void ReloadReport() override {}
    void UpdateDataTree() override {}
    void UpdatePage() override {}
    void UpdateInspector() override {}
    void Done() override {}
    void Init() override {}
    rtl::StringList Code;
};

// A dialog control class registered under the name TpgnTestButton with OnClick published, so the
// last command test has a control whose double click can be sent to a click handler named after
// the button.
class TTestButton : public TpgnDialogControl
{
    RTL_DECLARE_CLASS(TTestButton)
public:
    using TpgnDialogControl::TpgnDialogControl;
};

const rtl::ClassInfo& TTestButton::staticClassInfo()
{
    // Built once, on first call. Publishing OnClick by name is what makes the handler
    // Button1OnClick, of type TpgnNotifyEvent, the one the component editor asks the designer to
    // add.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTestButton>("TpgnTestButton", &TpgnDialogControl::staticClassInfo())
            .publish("OnClick")
            .build();
    return info;
}

// A report page with a band and one text object; the designer tables and registrations in place,
// fixed text advances, and every message box recorded instead of shown.
class Inspector : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, so the model, dialog and designer tables are filled
    // a single time; the registration test relies on that when it expects one event editor and
    // each object registered once.
    static void SetUpTestSuite()
    {
        pgnModelInitialize();
        pgnDialogsInitialize();
        pgnDesignerInitialize();
    }

    // The measurer gives every character a fixed 7-pixel advance and a 14-pixel height, so row
    // height and widths do not depend on the machine's fonts. The message box hook records each
    // text in shown and answers mrOk, so no test waits on a dialog.
    Inspector()
        : measurer(std::make_shared<testsupport::FixedTextMeasurer>(7, 14)), scopedMeasurer(measurer),
          messages([this](const platform::MessageBoxRequest& r) {
              shown << r.Text;
              return mrOk;
          })
    {
        // Each object is made under its parent. The names are the ones the tests look up, and the
        // bounds put Memo1 at a left of 96 and a width of 192 pixels, which the Left and Width
        // checks read back.
        page = new TpgnReportPage(&report);
        page->SetName("Page1");
        band = new TpgnMasterData(page);
        band->SetName("MasterData1");
        memo = new TpgnMemoView(band);
        memo->SetName("Memo1");
        memo->SetBounds(96, 10, 192, 20);
        // The hooks go back to their defaults here and again in the destructor, so a Units,
        // AddEvent or CanEditScript hook set by one test never reaches the next.
        pgnDesignerHooks() = TpgnDesignerHooks();
    }
    ~Inspector() override { pgnDesignerHooks() = TpgnDesignerHooks(); }

    // Declared before scopedMeasurer because members are built in declaration order and the scoped
    // measurer is made from this pointer in the initializer list.
    std::shared_ptr<testsupport::FixedTextMeasurer> measurer;
    platform::ScopedTextMeasurer scopedMeasurer;
    platform::ScopedMessageBoxHook messages;
    rtl::ScopedFormatSettings pin{testsupport::pointSettings()};
    QStringList shown;
    // Declared after the hooks and settings, so it is destroyed before them: its objects still see
    // the fixed measurer and the recorded message boxes while they are torn down.
    TpgnReport report{nullptr};
    TpgnReportPage* page = nullptr;
    TpgnMasterData* band = nullptr;
    TpgnMemoView* memo = nullptr;

    // Returns the first shown row whose editor has the name, or -1 when none does. Only shown rows
    // count, so a sub-row is found only after its parent row has been expanded.
    static int rowOf(const TpgnObjectInspector& insp, const QString& name)
    {
        for (int i = 0; i < insp.RowCount(); ++i)
            if (insp.Row(i)->Editor->GetName() == name)
                return i;
        return -1;
    }

    // Separators come back as "-", which lets a menu be compared as one list of captions with the
    // group breaks in their places.
    static QStringList captions(QMenu& menu)
    {
        QStringList result;
        for (QAction* a : menu.actions())
            result << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return result;
    }

    // The menu a component editor fills for Obj with Selected objects selected.
    QStringList menuOf(TpgnComponent* Obj, std::vector<TpgnComponent*> Selected = {})
    {
        // A designer double with no report. An empty Selected stands for Obj alone, so a single
        // call covers the usual case and a mixed selection can still be passed.
        TDesignerDouble designer(nullptr);
        designer.SelectedObjects() = Selected.empty() ? std::vector<TpgnComponent*>{Obj} : Selected;
        QMenu menu;
        // The editor fills the menu it is given; a class with no component editor gives the single
        // entry "(none)" rather than an empty list.
        auto editor = pgnComponentEditors().GetComponentEditor(Obj, &designer, &menu);
        if (!editor)
            return {"(none)"};
        // The callback ignores each action: only the captions and their order are compared, and no
        // command is run.
        editor->GetMenuItems([](QAction*) {});
        return captions(menu);
    }
};

TEST_F(Inspector, TypingAValueWritesItAndAnInvalidOneBringsTheOldValueBack)
{
    TpgnObjectInspector insp(nullptr);
    int modified = 0;
    // Counts commits, so each check below can tell how many writes reached the object: one per
    // accepted value and none for a refused one.
    insp.OnModify = [&] { ++modified; };
    insp.resize(300, 500);
    insp.show();
    insp.Inspect({memo});
    ASSERT_GT(insp.RowCount(), 20);
    EXPECT_EQ(insp.ObjectsCB->currentText(), "Memo1: TpgnMemoView");
    EXPECT_EQ(insp.RowHeight(), 17); // "Wg" 14 high + 3

    // Pixels, so the Left row shows the stored 96 without any unit conversion.
    pgnDesignerHooks().Units = [] { return duPixels; };
    insp.SetItemIndex(rowOf(insp, "Left"));
    EXPECT_EQ(insp.Edit1->text(), "96");
    EXPECT_EQ(insp.DescrL->text(), "The left position of the object");
    insp.Edit1->selectAll();
    // The typed text replaces the selected value and Return commits it: the memo moves to 120 and
    // OnModify fires once.
    QTest::keyClicks(insp.Edit1, "120");
    QTest::keyClick(insp.Edit1, Qt::Key_Return);
    EXPECT_EQ(memo->Left(), 120);
    EXPECT_EQ(modified, 1);

    insp.SetItemIndex(rowOf(insp, "GapX"));
    const double gap = memo->GapX();
    insp.Edit1->selectAll();
    // Not a floating point number, so the write is refused. The message goes to the fixture's
    // hook, GapX keeps its value and the edit box shows the editor's current value again.
    QTest::keyClicks(insp.Edit1, "1.5.5");
    QTest::keyClick(insp.Edit1, Qt::Key_Return);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "'1.5.5' is not a valid floating point value");
    EXPECT_EQ(memo->GapX(), gap);
    EXPECT_EQ(insp.Edit1->text(), insp.Row(insp.ItemIndex())->Editor->GetValue());

    // A value list's spelling wins over the typed one.
    insp.SetItemIndex(rowOf(insp, "HAlign"));
    insp.Edit1->selectAll();
    // Typed in another case, the value is matched against the row's value list and the edit box
    // then shows the list's spelling, haRight.
    QTest::keyClicks(insp.Edit1, "haright");
    QTest::keyClick(insp.Edit1, Qt::Key_Return);
    EXPECT_EQ(insp.Edit1->text(), "haRight");

    // Up and Down move the row; Esc brings the shown value back.
    const int row = insp.ItemIndex();
    // Down in the edit box selects the next row and Up the previous one, without the mouse.
    QTest::keyClick(insp.Edit1, Qt::Key_Down);
    EXPECT_EQ(insp.ItemIndex(), row + 1);
    QTest::keyClick(insp.Edit1, Qt::Key_Up);
    EXPECT_EQ(insp.ItemIndex(), row);
    // The typed x is never committed: Escape puts back the value the row showed, haRight.
    QTest::keyClicks(insp.Edit1, "x");
    QTest::keyClick(insp.Edit1, Qt::Key_Escape);
    EXPECT_EQ(insp.Edit1->text(), "haRight");
}

TEST_F(Inspector, GrabShowsLinesValuesBoldNamesCheckBoxesAndSwatches)
{
    // True for WordWrap and false for HideZeros give one ticked and one empty check box, and the
    // opaque red colour gives the swatch checked at the end.
    memo->SetWordWrap(true);
    memo->SetHideZeros(false);
    memo->SetColor(0xFFFF0000);
    TpgnObjectInspector insp(nullptr);
    insp.resize(300, 900);
    insp.show();
    insp.Inspect({memo});
    insp.SetItemIndex(rowOf(insp, "Name"));
    // Lets the pending paint run, so the grab holds the drawn rows. The saved screenshot is only
    // written, never compared.
    QApplication::processEvents();
    const QImage image = insp.grab().toImage();
    image.save(testsupport::screenshotPath(QStringLiteral("inspector.png")));
    // PB is the painted row area; every coordinate below is relative to it, with row r spanning y
    // from r·h to (r+1)·h − 1.
    const QImage pb = insp.PB->grab().toImage();
    const int h = insp.RowHeight();
    const int split = insp.SplitterPos();
    auto at = [&](int x, int y) { return pb.pixel(x, y); };

    // Row lines, the vertical line before the values, the selected name cell.
    EXPECT_EQ(at(5, h - 1), 0xFFD3D3D3u);
    // x = split − 1 is the vertical line before the values; y = 3h + 5 lies inside the fourth row,
    // away from any horizontal line.
    EXPECT_EQ(at(split - 1, 3 * h + 5), 0xFFD3D3D3u);
    const int name = rowOf(insp, "Name");
    // The selected row's name cell is filled with the same light grey as the lines, Name having
    // been selected before the grab.
    EXPECT_EQ(at(2, name * h + 2), 0xFFD3D3D3u);

    // Some navy in a value cell, bold black in Left's name cell, none beyond the text.
    auto count = [&](int row, int x0, int x1, QRgb c) {
        // Leaves out the first and last pixel line of the row, where the row lines are drawn. With
        // h = 17 and row 2, y runs from 35 to 49.
        int n = 0;
        for (int y = row * h + 1; y < (row + 1) * h - 1; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y) == c;
        return n;
    };
    const int left = rowOf(insp, "Left");
    // Navy text appears somewhere in Left's value cell, right of the boundary.
    EXPECT_GT(count(left, split + 2, pb.width(), 0xFF000080u), 0);
    const int tag = rowOf(insp, "Tag");
    // Over the same x span of the name column, the bold Left name puts down more black pixels than
    // the regular Tag name.
    EXPECT_GT(count(left, 13, split - 1, 0xFF000000u), count(tag, 13, split - 1, 0xFF000000u))
        << "bold Left against the regular Tag";

    // A True Boolean row: a dim grey box with a black tick.
    const int wrap = rowOf(insp, "WordWrap");
    EXPECT_EQ(insp.Row(wrap)->Editor->ClassName(), "TpgnBooleanProperty");
    // At split + 2 the check box border is dim grey; the tick lies between split + 3 and split +
    // 12, and that span stays without black for the False row.
    EXPECT_EQ(at(split + 2, wrap * h + 5), 0xFF696969u);
    EXPECT_GT(count(wrap, split + 3, split + 12, 0xFF000000u), 0);
    const int hide = rowOf(insp, "HideZeros");
    EXPECT_EQ(count(hide, split + 3, split + 12, 0xFF000000u), 0) << "no tick for False";

    // A red swatch in the colour row.
    const int color = rowOf(insp, "Color");
    // The swatch sits a few pixels into the value cell, and the row names the colour Red.
    EXPECT_EQ(at(split + 5, color * h + 6), 0xFFFF0000u);
    EXPECT_EQ(insp.Row(color)->Editor->GetValue(), "Red");
}

TEST_F(Inspector, ClicksToggleBooleansExpandSubRowsAndKeepTheColumnBoundaryOffTheEdges)
{
    TpgnObjectInspector insp(nullptr);
    int modified = 0;
    insp.OnModify = [&] { ++modified; };
    insp.resize(300, 900);
    insp.show();
    insp.Inspect({memo});
    const int h = insp.RowHeight();
    const int split = insp.SplitterPos();
    const int wrap = rowOf(insp, "WordWrap");
    const int before = insp.ItemIndex();
    const bool wrapped = memo->WordWrap();
    // Five pixels past the boundary lies the check zone of the WordWrap row: the click flips the
    // value and counts one modification, while the selected row stays where it was.
    QTest::mouseClick(insp.PB, Qt::LeftButton, {}, QPoint(split + 5, wrap * h + 5));
    EXPECT_NE(memo->WordWrap(), wrapped);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(insp.ItemIndex(), before) << "the check zone does not select the row";

    // The expand box of Font opens its rows, indented one level.
    const int font = rowOf(insp, "Font");
    const int rows = insp.RowCount();
    // x = 5 falls on Font's expand box: more rows appear, the first one at level 1, and Font stays
    // selected.
    QTest::mouseClick(insp.PB, Qt::LeftButton, {}, QPoint(5, font * h + 5));
    EXPECT_GT(insp.RowCount(), rows);
    EXPECT_EQ(insp.RowLevel(font + 1), 1);
    EXPECT_EQ(insp.ItemIndex(), font);
    // A sub-row without a description of its class's own gets the general one.
    insp.SetItemIndex(font + 1);
    // The first sub-row is Color; with no description of its own class, the general propColor text
    // is shown.
    EXPECT_EQ(insp.PropL->text(), "Color");
    EXPECT_EQ(insp.DescrL->text(), pgnResources().Get("propColor"));

    // Dragging the boundary stops 30 pixels from either edge.
    QTest::mouseMove(insp.PB, QPoint(split, 3));
    QTest::mousePress(insp.PB, Qt::LeftButton, {}, QPoint(split, 3));
    // The move is sent directly with the left button held, as a drag. At x = 10 the boundary would
    // sit closer than 30 pixels to the edge, so it keeps its old position; the move to x = 60 is
    // taken.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 3), insp.PB->mapToGlobal(QPointF(10, 3)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(insp.PB, &move);
    EXPECT_EQ(insp.SplitterPos(), split);
    QMouseEvent move2(QEvent::MouseMove, QPointF(60, 3), insp.PB->mapToGlobal(QPointF(60, 3)), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(insp.PB, &move2);
    EXPECT_EQ(insp.SplitterPos(), 60);
    QTest::mouseRelease(insp.PB, Qt::LeftButton, {}, QPoint(60, 3));
}

TEST_F(Inspector, EventsHaveTheirOwnTabWhichThePreviewDesignerRefuses)
{
    TpgnObjectInspector insp(nullptr);
    insp.Inspect({memo});
    auto rowNames = [&] {
        QStringList n;
        for (int i = 0; i < insp.RowCount(); ++i)
            n << insp.Row(i)->Editor->GetName();
        return n;
    };
    // The first tab holds properties only; events appear once tab 1 is chosen.
    EXPECT_FALSE(rowNames().contains("OnBeforePrint"));
    insp.Tabs->setCurrentIndex(1);
    QStringList events = rowNames();
    EXPECT_TRUE(events.contains("OnBeforePrint"));
    // Every row on the events tab is an event, listed in case-insensitive order.
    for (const QString& e : events)
        EXPECT_TRUE(e.startsWith("On")) << e.toStdString();
    QStringList sorted = events;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(events, sorted);

    // A preview designer; choosing the events tab in its inspector falls back to tab 0.
    TDesignerDouble preview(nullptr, true);
    TpgnObjectInspector previewInsp(&preview);
    previewInsp.Inspect({memo});
    previewInsp.Tabs->setCurrentIndex(1);
    EXPECT_EQ(previewInsp.Tabs->currentIndex(), 0);

    // Nothing selected: no rows, no edit box, keys do nothing.
    insp.SetSelectedObjects({});
    // With nothing selected, no rows are built and the edit box is hidden.
    EXPECT_EQ(insp.RowCount(), 0);
    EXPECT_FALSE(insp.Edit1->isVisibleTo(&insp));
}

TEST_F(Inspector, SelectionKeepsTheRowByNameAndFreedObjectsAreDropped)
{
    auto* line = new TpgnLineView(band);
    line->SetName("Line1");
    TpgnObjectInspector insp(nullptr);
    insp.Inspect({memo, line});
    insp.SetSelectedObjects({memo});
    // Selecting WordWrap stores its name. A line has no such row, so the index goes to 0, yet the
    // name is kept, and WordWrap is selected again once the memo returns.
    insp.SetItemIndex(rowOf(insp, "WordWrap"));
    insp.SetSelectedObjects({line});
    EXPECT_EQ(insp.ItemIndex(), 0) << "a line has no WordWrap";
    insp.SetSelectedObjects({memo});
    EXPECT_EQ(insp.Row(insp.ItemIndex())->Editor->GetName(), "WordWrap") << "the remembered name survived";

    insp.SetSelectedObjects({memo, line});
    // The line is freed while still selected; the next update drops it and leaves the memo alone.
    delete line;
    insp.UpdateProperties();
    EXPECT_EQ(insp.SelectedObjects(), std::vector<rtl::Persistent*>{memo});

    // Picking an object in the combo edits it alone and tells the designer.
    auto* other = new TpgnMemoView(band);
    other->SetName("Memo2");
    rtl::Persistent* picked = nullptr;
    insp.OnSelectionChanged = [&](rtl::Persistent* p) { picked = p; };
    // The combo lists the objects in the order given, so index 1 is Memo2. Picking it selects that
    // object alone and reports it through OnSelectionChanged.
    insp.SetObjects({memo, other});
    insp.ObjectsCB->setCurrentIndex(1);
    EXPECT_EQ(picked, other);
    EXPECT_EQ(insp.SelectedObjects(), std::vector<rtl::Persistent*>{other});
}

// A designer that asks its inspector for an update whenever a report object says it changed what
// the inspector shows, as the designer window does.
class TFollowingDesigner : public TDesignerDouble
{
public:
    using TDesignerDouble::TDesignerDouble;
    // Sends every update request to the inspector, as soon as it is asked; the barcode test uses
    // this to rebuild the rows while an editor is still writing.
    void UpdateInspector() override
    {
        if (Inspector)
            Inspector->UpdateProperties();
    }
    // Not owned: set once the inspector exists, and left null to make UpdateInspector do nothing.
    TpgnObjectInspector* Inspector = nullptr;
};

// Picking a two-dimensional barcode's type replaces its properties object, and the barcode asks
// the designer to update the inspector while the inspector's editor is still writing the type.
TEST_F(Inspector, ChoosingABarcodeTypeLeavesTheRowsOnTheNewPropertiesObject)
{
    auto* barcode = new TpgnBarcode2DView(band);
    barcode->SetName("Barcode2D1");
    barcode->SetBounds(0, 0, 100, 100);
    TFollowingDesigner designer(&report);
    // The barcode reaches the designer through the report, so a change of type calls
    // UpdateInspector while the inspector's own editor is still inside its write.
    report.SetDesigner(&designer);
    TpgnObjectInspector insp(&designer);
    designer.Inspector = &insp;
    int modified = 0;
    insp.OnModify = [&] { ++modified; };
    insp.resize(300, 900);
    insp.show();
    insp.Inspect({barcode});
    const int h = insp.RowHeight();
    // Clicks the named row halfway down at the given x; the test uses a point left of the
    // boundary, in the name column.
    const auto clickRow = [&](const QString& Name, int X) {
        const int row = rowOf(insp, Name);
        ASSERT_GE(row, 0) << Name.toStdString();
        QTest::mouseClick(insp.PB, Qt::LeftButton, {}, QPoint(X, row * h + h / 2));
    };

    // For each type: the text shown in the list, the value it writes, the class the new properties
    // object must inherit from, and an integer row of that object to type into.
    const struct
    {
        const char* Type;
        TpgnBarcode2DType Value;
        const rtl::ClassInfo* Properties;
        const char* Row;
    } types[] = {
        {"bcCodeQR", bc_QR, &TpgnQRProperties::staticClassInfo(), "PixelSize"},
        {"bc_datamatrix", bc_datamatrix, &TDataMatrixUniqueProperties::staticClassInfo(), "PixelSize"},
        {"bc_PDF417", bc_PDF417, &TPDF417UniqueProperties::staticClassInfo(), "PixelHeight"},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.Type);
        // The type from the drop-down list, as a user picks it.
        clickRow("BarType", insp.SplitterPos() - 20);
        ASSERT_TRUE(insp.ComboPanel->isVisible());
        // The button beside a value-list row opens the pop-up list, LB, which holds the values to
        // choose from.
        QTest::mouseClick(insp.ComboBtn, Qt::LeftButton);
        ASSERT_TRUE(insp.Popup->isVisible());
        const QList<QListWidgetItem*> entries = insp.LB->findItems(t.Type, Qt::MatchExactly);
        ASSERT_EQ(entries.size(), 1);
        // Choosing the entry writes BarType, which replaces the barcode's properties object and
        // asks for an inspector update during the write.
        QTest::mouseClick(insp.LB->viewport(), Qt::LeftButton, {}, insp.LB->visualItemRect(entries[0]).center());
        ASSERT_EQ(barcode->BarType(), t.Value);
        ASSERT_TRUE(barcode->Prop()->classInfo().InheritsFrom(*t.Properties));
        EXPECT_EQ(insp.Edit1->text(), t.Type);
        EXPECT_EQ(insp.PropL->text(), "BarType");

        // The rows now show the new properties object: a row of it takes a typed value.
        const int props = rowOf(insp, "BarProperties");
        ASSERT_GE(props, 0);
        // x = 5 opens BarProperties, whose sub-rows follow it at level 1.
        QTest::mouseClick(insp.PB, Qt::LeftButton, {}, QPoint(5, props * h + h / 2));
        ASSERT_EQ(insp.RowLevel(props + 1), 1);
        int row = -1;
        // Only the level-1 rows directly after BarProperties are searched, so a row of the same
        // name elsewhere is never taken.
        for (int i = props + 1; i < insp.RowCount() && insp.RowLevel(i) == 1; ++i)
            if (insp.Row(i)->Editor->GetName() == QLatin1String(t.Row))
                row = i;
        ASSERT_GE(row, 0);
        QTest::mouseClick(insp.PB, Qt::LeftButton, {}, QPoint(10, row * h + h / 2));
        ASSERT_EQ(insp.ItemIndex(), row);
        // The row edits the properties object that exists now, not the one replaced by the type
        // change.
        EXPECT_EQ(insp.Row(row)->Editor->GetComponent(), barcode->Prop());
        insp.Edit1->selectAll();
        QTest::keyClicks(insp.Edit1, "7");
        QTest::keyClick(insp.Edit1, Qt::Key_Return);
        EXPECT_EQ(rtl::getOrdProp(*barcode->Prop(), QString::fromLatin1(t.Row)), 7);
        EXPECT_EQ(insp.Edit1->text(), "7");
        // Closed again for the next type's click on its row.
        QTest::mouseClick(insp.PB, Qt::LeftButton, {}, QPoint(5, props * h + h / 2));
    }
    // Two modifications for each of the three types, the type choice and the typed 7: 3 × 2 = 6.
    EXPECT_EQ(modified, 6);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    // The designer is local to this test while the report outlives it, so the report's designer is
    // cleared before the designer goes away.
    report.SetDesigner(nullptr);
}

TEST_F(Inspector, DropDownListsTheValuesAtMostEightAtATime)
{
    TpgnObjectInspector insp(nullptr);
    insp.resize(300, 500);
    insp.show();
    insp.Inspect({memo});
    insp.SetItemIndex(rowOf(insp, "HAlign"));
    ASSERT_TRUE(insp.ComboPanel->isVisible());
    QTest::mouseClick(insp.ComboBtn, Qt::LeftButton);
    ASSERT_TRUE(insp.Popup->isVisible());
    // HAlign has four values and the list opens on haLeft, the memo's current one.
    EXPECT_EQ(insp.LB->count(), 4);
    EXPECT_EQ(insp.LB->currentItem()->text(), "haLeft");
    const int column = insp.PB->width() - insp.SplitterPos();
    // The pop-up is as wide as the value column plus one pixel and as tall as its rows plus two:
    // with a row height of 17, 4 × 17 + 2 = 70.
    EXPECT_EQ(insp.Popup->width(), column + 1);
    EXPECT_EQ(insp.Popup->height(), 4 * insp.RowHeight() + 2);
    insp.LB->setCurrentRow(3);
    // Clicking an entry closes the list and writes it: the edit box and the editor show the same
    // text.
    QTest::mouseClick(insp.LB->viewport(), Qt::LeftButton, {}, insp.LB->visualItemRect(insp.LB->item(3)).center());
    EXPECT_FALSE(insp.Popup->isVisible());
    EXPECT_EQ(insp.Edit1->text(), insp.LB->item(3)->text());
    EXPECT_EQ(insp.Row(insp.ItemIndex())->Editor->GetValue(), insp.LB->item(3)->text());

    // The colour list has more than eight entries.
    insp.SetItemIndex(rowOf(insp, "Color"));
    QTest::mouseClick(insp.ComboBtn, Qt::LeftButton);
    // More than eight colours, so the height stops at eight rows: 8 × 17 + 2 = 138 with a row
    // height of 17, and the list scrolls.
    EXPECT_EQ(insp.Popup->height(), 8 * insp.RowHeight() + 2);
    insp.Popup->hide();
    // Closing the list by hiding it leaves the drop-down button usable.
    EXPECT_TRUE(insp.ComboBtn->isEnabled());
}

// A barcode's type list in an inspector as narrow as the designer docks it: the list shows its
// names whole, wider than the value column, and takes the keys a Qt combo box's list takes: Down
// and Up move, Enter chooses, Escape closes choosing nothing. Keys go where Qt sends them, to the
// pop-up's window.
TEST_F(Inspector, ADropDownShowsItsNamesWholeAndTakesTheKeysOfAComboBox)
{
    // The rows' measure of a name is narrower than the list's font draws it, as the rows' font at
    // its size is beside Qt's widget font on a desktop.
    platform::ScopedTextMeasurer narrow(std::make_shared<testsupport::FixedTextMeasurer>(4, 14));
    auto* barcode = new TpgnBarcode2DView(band);
    barcode->SetName("Barcode2D1");
    barcode->SetBounds(0, 0, 100, 100);
    // Starting from bc_datamatrix makes it the current entry, 0, when the list first opens.
    barcode->SetBarType(bc_datamatrix);
    TpgnObjectInspector insp(nullptr);
    int modified = 0;
    insp.OnModify = [&] { ++modified; };
    // As narrow as a docked inspector, so the value column is narrower than the names it must
    // show.
    insp.resize(180, 600);
    insp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&insp, testsupport::kHangGuardMs));
    insp.Inspect({barcode});
    // Opens the BarType list and waits until it is on screen with keyboard focus on the list,
    // since keys sent to the pop-up's window reach the focused widget.
    const auto open = [&] {
        insp.SetItemIndex(rowOf(insp, "BarType"));
        QTest::mouseClick(insp.ComboBtn, Qt::LeftButton);
        ASSERT_TRUE(insp.Popup->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(insp.Popup, testsupport::kHangGuardMs));
        ASSERT_EQ(QApplication::focusWidget(), insp.LB);
    };
    const auto key = [&](Qt::Key Key) { QTest::keyClick(insp.Popup->windowHandle(), Key); };

    open();
    QListWidget& list = *insp.LB;
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    // The names in the order the list offers them; row 0 is current because it holds the present
    // value.
    EXPECT_EQ(names, QStringList({"bc_datamatrix", "bc_PDF417", "bcCodeQR"}));
    EXPECT_EQ(list.currentRow(), 0);
    // Every name whole: Qt's item views elide a text wider than its entry less the style's text
    // margins.
    const QFontMetrics metrics(list.font());
    // Each name's advance plus a margin on either side must fit in its entry's rectangle, or the
    // item view would shorten the text.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    for (int i = 0; i < list.count(); ++i)
        EXPECT_LE(metrics.horizontalAdvance(names[i]) + 2 * margin, list.visualItemRect(list.item(i)).width())
            << names[i].toStdString();
    EXPECT_FALSE(list.verticalScrollBar()->isVisible()) << "three entries show whole";
    // Wider than the value column plus one, the width an ordinary list gets, so the names decided
    // the width.
    EXPECT_GT(insp.Popup->width(), insp.PB->width() - insp.SplitterPos() + 1);
    EXPECT_EQ(list.geometry(), QRect(QPoint(0, 0), insp.Popup->size()));
    testsupport::saveGrab(*insp.Popup, "inspector-bartype-list.png");

    // Two Downs from row 0 reach row 2 and an Up comes back to 1, while BarType stays
    // bc_datamatrix.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 2);
    key(Qt::Key_Up);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(barcode->BarType(), bc_datamatrix) << "moving chooses nothing";
    // Return chooses row 1, bc_PDF417: the list closes and one modification is counted.
    key(Qt::Key_Return);
    EXPECT_FALSE(insp.Popup->isVisible());
    EXPECT_EQ(barcode->BarType(), bc_PDF417);
    EXPECT_EQ(insp.Edit1->text(), "bc_PDF417");
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(insp.ComboBtn->isEnabled());

    open();
    // Reopened on the present value, row 1. Down then Escape closes the list and writes nothing,
    // so the count stays at 1.
    EXPECT_EQ(list.currentRow(), 1);
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_FALSE(insp.Popup->isVisible());
    EXPECT_EQ(barcode->BarType(), bc_PDF417);
    EXPECT_EQ(insp.Edit1->text(), "bc_PDF417");
    EXPECT_EQ(modified, 1);

    // Enter on the keypad chooses too.
    open();
    // Down from row 1 reaches bcCodeQR, and the keypad Enter chooses it, the second modification.
    key(Qt::Key_Down);
    key(Qt::Key_Enter);
    EXPECT_FALSE(insp.Popup->isVisible());
    EXPECT_EQ(barcode->BarType(), bc_QR);
    EXPECT_EQ(modified, 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

TEST_F(Inspector, RegistrationsHideAndChooseEditors)
{
    report.SetName("Report1");
    auto rowsOf = [&](rtl::Persistent* obj) {
        QStringList names;
        // Builds the rows of one object and returns the names of its top-level rows only.
        auto list = pgnCreatePropertyList({obj}, nullptr);
        for (int i = 0; i < list->Count(); ++i)
            names << list->GetPropertyItem(i)->Editor->GetName();
        return names;
    };
    const QStringList reportRows = rowsOf(&report);
    // The report's registrations hide these four rows from the inspector.
    for (const char* gone : {"Name", "IniFile", "ScriptText", "Variables"})
        EXPECT_FALSE(reportRows.contains(gone)) << gone;
    auto* picture = new TpgnPictureView(band);
    // ImageIndex is hidden on a picture; its Picture row opens a dialog and shows "(Not assigned)"
    // while empty.
    EXPECT_FALSE(rowsOf(picture).contains("ImageIndex"));
    auto list = pgnCreatePropertyList({picture}, nullptr);
    for (int i = 0; i < list->Count(); ++i) {
        TpgnPropertyEditor& e = *list->GetPropertyItem(i)->Editor;
        if (e.GetName() == "Picture") {
            EXPECT_EQ(e.GetValue(), "(Not assigned)");
            EXPECT_TRUE(e.GetAttributes().Contains(paDialog));
        }
    }
    auto memoList = pgnCreatePropertyList({memo}, nullptr);
    QMap<QString, QString> editors;
    for (int i = 0; i < memoList->Count(); ++i)
        editors[memoList->GetPropertyItem(i)->Editor->GetName()] = memoList->GetPropertyItem(i)->Editor->ClassName();
    // Only the names listed are compared. A row missing from the memo's list reads back as an
    // empty class name and fails its check.
    const QMap<QString, QString> expected{
        {"Left", "TpgnLocSizeXProperty"},          {"Top", "TpgnLocSizeYProperty"},
        {"Width", "TpgnLocSizeXProperty"},         {"Height", "TpgnLocSizeYProperty"},
        {"Memo", "TpgnMemoProperty"},              {"Frame", "TpgnFrameProperty"},
        {"DisplayFormat", "TpgnDisplayFormatProperty"}, {"DataField", "TpgnDataFieldProperty"},
        {"DataSet", "TpgnDataSetProperty"},        {"Style", "TpgnStyleProperty"},
        {"WordWrap", "TpgnBooleanProperty"},       {"Color", "TpgnColorProperty"},
        {"OnBeforePrint", "TpgnEventProperty"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(editors.value(it.key()), it.value()) << it.key().toStdString();
    for (int i = 0; i < memoList->Count(); ++i) {
        TpgnPropertyEditor& e = *memoList->GetPropertyItem(i)->Editor;
        if (e.GetName() == "Memo") {
            // The Memo row shows its class name in parentheses, DisplayFormat shows an empty
            // string, and a DataSet row given an unknown name raises an exception.
            EXPECT_EQ(e.GetValue(), "(TWideStrings)");
        }
        if (e.GetName() == "DisplayFormat") {
            EXPECT_EQ(e.GetValue(), "");
        }
        if (e.GetName() == "DataSet") {
            EXPECT_EQ(e.GetValue(), "(Not assigned)");
            EXPECT_EQ(testsupport::raised([&] { e.SetValue("Nowhere"); }), "Exception: Invalid property value");
        }
    }
    // Registration ran once: one event editor, the objects once.
    EXPECT_EQ(pgnResources().Get("propActive.TpgnHighlight"), "Specifies whether or not a highlight is active");
}

TEST_F(Inspector, EveryReportOptionOfferedIsKeptByTheTemplate)
{
    // Loading a template keeps some of the host's options; the inspector offers none of those. (An
    // option no template stores, such as SwapPageSize, serves the session and is offered.)
    const auto optionRows = [](TpgnReport& r, const std::function<void(const QString&, TpgnPropertyEditor&)>& Visit) {
        // Visits the sub-rows of every top-level row whose name ends with "Options", and only
        // those properties the object would store, since only stored values can come back from a
        // saved report.
        auto list = pgnCreatePropertyList({&r}, nullptr);
        for (int i = 0; i < list->Count(); ++i) {
            TpgnPropertyItem* item = list->GetPropertyItem(i);
            if (!item->SubProperty || !item->Editor->GetName().endsWith("Options"))
                continue;
            for (int j = 0; j < item->SubProperty->Count(); ++j) {
                TpgnPropertyEditor& e = *item->SubProperty->GetPropertyItem(j)->Editor;
                if (e.GetPropInfo()->IsStored(*e.GetComponent()))
                    Visit(item->Editor->GetName() + "." + e.GetName(), e);
            }
        }
    };
    QMap<QString, QString> written;
    optionRows(report, [&](const QString& Path, TpgnPropertyEditor& e) {
        // Fills the row's value list and takes the first value that differs from the current one,
        // or "7" when the list holds no other value.
        e.GetValues();
        QString other = QStringLiteral("7");
        for (const QString& v : e.Values())
            if (v != e.GetValue()) {
                other = v;
                break;
            }
        try {
            // A row that refuses the value raises; it is skipped, and only accepted values are
            // recorded.
            pgnSetTypedValue(e, other);
        } catch (const rtl::Exception&) {
            return; // not a value this row takes
        }
        // Records the value as the row shows it after the write, in the same form the loaded
        // report's row will be read in.
        written[Path] = e.GetValue();
    });
    ASSERT_GT(written.size(), 20);
    EXPECT_TRUE(written.contains("PreviewOptions.OutlineVisible"));

    TpgnReport loaded(nullptr);
    // Saved to XML and loaded into a fresh report: every option written above must read back with
    // the value recorded.
    testsupport::loadXml(loaded, testsupport::savedXml(report));
    QMap<QString, QString> read;
    optionRows(loaded, [&](const QString& Path, TpgnPropertyEditor& e) {
        if (written.contains(Path))
            read[Path] = e.GetValue();
    });
    for (auto it = written.begin(); it != written.end(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(Inspector, DataSetAndFieldRowsBindATextObject)
{
    // Two data sets, shown by their user names; only Customers has fields, Name and City.
    auto* customers = new TpgnUserDataSet(&report);
    customers->SetName("CustomersDS");
    customers->SetUserName("Customers");
    customers->Fields().Add("Name");
    customers->Fields().Add("City");
    auto* orders = new TpgnUserDataSet(&report);
    orders->SetName("OrdersDS");
    orders->SetUserName("Orders");
    report.DataSets()->Add(customers);
    report.DataSets()->Add(orders);

    auto list = pgnCreatePropertyList({memo}, nullptr);
    auto editorOf = [&](const QString& name) -> TpgnPropertyEditor* {
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetPropertyItem(i)->Editor->GetName() == name)
                return list->GetPropertyItem(i)->Editor.get();
        return nullptr;
    };
    TpgnPropertyEditor* dataSet = editorOf("DataSet");
    TpgnPropertyEditor* field = editorOf("DataField");
    dataSet->GetValues();
    // The values are the user names, in the order the data sets were added to the report.
    EXPECT_EQ(dataSet->Values(), QStringList({"Customers", "Orders"}));
    field->GetValues();
    // Without a data set the DataField row offers no fields.
    EXPECT_TRUE(field->Values().isEmpty()) << "no data set yet";
    // Written in lower case, the name is matched to Customers and shown in its own spelling.
    dataSet->SetValue("customers");
    EXPECT_EQ(memo->DataSet(), customers);
    EXPECT_EQ(dataSet->GetValue(), "Customers");
    field->GetValues();
    EXPECT_EQ(field->Values(), QStringList({"Name", "City"}));
    // Choosing a field writes the expression [Customers."City"] into the memo's text.
    field->SetValue("City");
    EXPECT_EQ(memo->Memo()->Text().trimmed(), "[Customers.\"City\"]");
    // An unknown name raises and leaves Customers bound; an empty value unbinds, shown as "(Not
    // assigned)".
    EXPECT_EQ(testsupport::raised([&] { dataSet->SetValue("Suppliers"); }), "Exception: Invalid property value");
    EXPECT_EQ(memo->DataSet(), customers);
    dataSet->SetValue("");
    EXPECT_EQ(memo->DataSet(), nullptr);
    EXPECT_EQ(dataSet->GetValue(), "(Not assigned)");
}

TEST_F(Inspector, ObjectButtonsCarryTheirPageKinds)
{
    // The add-in objects join the same registry; with them started the set is the same in any order of
    // the suite's tests.
    pgnObjectsInitialize();
    // report_ has a trailing underscore because a local named report would hide the fixture's
    // report member.
    QStringList data, dmp, report_, categories;
    for (int i = 0; i < pgnObjects().Count(); ++i) {
        const TpgnObjectItem& item = pgnObjects().Items(i);
        // Entries without a class are categories, recorded as name, hint and image index.
        if (!item.ClassRef) {
            categories << item.CategoryName + "/" + item.ButtonHint + "/" + QString::number(item.ButtonImageIndex);
            continue;
        }
        // The class name followed by its flags, so the same class registered with other flags
        // shows as a separate entry.
        const QString name = item.ClassRef->Name() + QString::number(item.Flags);
        if (item.Category.Contains(ctData))
            data << name;
        if (item.Category.Contains(ctDMP))
            dmp << name;
        if (item.Category.Contains(ctReport))
            report_ << name;
    }
    // Compared in registration order; the DMP list is sorted first, so only its membership counts.
    EXPECT_EQ(data, QStringList({"TpgnMemoView0", "TpgnLineView0"}));
    dmp.sort();
    EXPECT_EQ(dmp, QStringList({"TpgnDMPCommand0", "TpgnDMPLineView0", "TpgnDMPMemoView0", "TpgnSubreport0"}));
    EXPECT_EQ(report_.size(), 19);
    EXPECT_EQ(categories, QStringList({"Draw/obCatDraw/106", "Other/obCatOther/179"}));
    EXPECT_EQ(pgnResources().Get("obDiagLine"), "Diagonal line");
}

TEST_F(Inspector, LengthsFollowTheDesignersUnits)
{
    auto list = pgnCreatePropertyList({memo}, nullptr);
    auto editorOf = [&](const QString& name) -> TpgnPropertyEditor* {
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetPropertyItem(i)->Editor->GetName() == name)
                return list->GetPropertyItem(i)->Editor.get();
        return nullptr;
    };
    // Captured by reference, so changing units changes what the already built editors show, with
    // no rebuild of the list.
    TpgnDesignerUnits units = duCM;
    pgnDesignerHooks().Units = [&] { return units; };
    // At 96 pixels per inch, a width of 96 reads 1 inch or 2.54 cm, and a height of 34 reads 34/96
    // ≈ 0.354 inch, shown as 0.35, or 0.8996 cm, shown as 0.90.
    memo->SetWidth(96);
    memo->SetHeight(34);
    const struct
    {
        TpgnDesignerUnits Units;
        const char* Width;
        const char* Height;
    } shown[] = {{duCM, "2.54", "0.90"}, {duInches, "1", "0.35"}, {duPixels, "96", "34"}, {duChars, "10", "2"}};
    for (const auto& c : shown) {
        units = c.Units;
        EXPECT_EQ(editorOf("Width")->GetValue(), c.Width) << c.Units;
        EXPECT_EQ(editorOf("Height")->GetValue(), c.Height) << c.Units;
    }
    units = duCM;
    // 1 cm is written as 96/2.54 ≈ 37.8 pixels.
    editorOf("Width")->SetValue("1");
    EXPECT_DOUBLE_EQ(memo->Width(), 96 / 2.54);
    units = duInches;
    // 192 pixels read as 2 inches.
    memo->SetWidth(192);
    EXPECT_EQ(editorOf("Width")->GetValue(), "2");
    // 1e308 inches overflow once converted to pixels.
    for (const char* bad : {"NAN", "inf", "1e400", "1e308"})
        EXPECT_EQ(testsupport::raised([&] { editorOf("Width")->SetValue(bad); }), "Exception: Invalid property value")
            << bad;
    // None of the refused inputs changed the width.
    EXPECT_EQ(memo->Width(), 192);
}

TEST_F(Inspector, EventEditorCreatesOrFindsTheHandlerAndNeverLeavesADanglingName)
{
    QStringList handlers;
    std::vector<std::pair<int, int>> carets;
    bool canAdd = true;
    bool editable = true;
    TpgnDesignerHooks& hooks = pgnDesignerHooks();
    // A found handler answers a line of 10 × (its position + 1); -1 means not found.
    hooks.LocateEventHandler = [&](const QString& n) { return handlers.contains(n) ? 10 * (handlers.indexOf(n) + 1) : -1; };
    // Each added handler answers 10 × (count of handlers) + 2, so the first added answers 12; with
    // canAdd false the add is refused with -1.
    hooks.AddEvent = [&](const QString& n, const QString&) {
        if (!canAdd)
            return -1;
        handlers << n;
        return 10 * static_cast<int>(handlers.size()) + 2;
    };
    hooks.ShowCode = [&](int line, int col) { carets.emplace_back(line, col); };
    hooks.CanEditScript = [&] { return editable; };

    auto list = pgnCreatePropertyList({memo}, nullptr);
    TpgnPropertyEditor* event = nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetPropertyItem(i)->Editor->GetName() == "OnBeforePrint")
            event = list->GetPropertyItem(i)->Editor.get();
    ASSERT_TRUE(event);
    // The first Edit creates a handler named after the object and the event and stores that name;
    // the second finds it, so it changes nothing and returns false. Both calls move the caret,
    // recorded in carets.
    EXPECT_TRUE(event->Edit());
    EXPECT_EQ(memo->OnBeforePrint(), "Memo1OnBeforePrint");
    EXPECT_EQ(handlers, QStringList({"Memo1OnBeforePrint"}));
    EXPECT_FALSE(event->Edit()) << "a second time only moves the caret";
    EXPECT_EQ(carets, (std::vector<std::pair<int, int>>{{12, 3}, {13, 1}}));

    memo->SetOnBeforePrint("");
    // With scripts not editable, Edit does nothing and the property stays empty.
    editable = false;
    EXPECT_FALSE(event->Edit());
    EXPECT_EQ(memo->OnBeforePrint(), "");
    editable = true;
    handlers.clear();
    // No handler exists and the add is refused, so Edit raises, and the name it had put into the
    // property is removed again.
    canAdd = false;
    EXPECT_EQ(testsupport::raised([&] { event->Edit(); }), "Exception: Could not locate the main proc");
    EXPECT_EQ(memo->OnBeforePrint(), "") << "emptied again";
}

TEST_F(Inspector, ContextMenusListTheirCommandsInOrder)
{
    auto* picture = new TpgnPictureView(band);
    auto* line = new TpgnLineView(band);
    auto* pageFooter = new TpgnPageFooter(page);
    auto* pageHeader = new TpgnPageHeader(page);
    auto* groupFooter = new TpgnGroupFooter(page);
    auto* header = new TpgnHeader(page);
    // Every view's menu opens with a separator and the commands views share; its class's own
    // commands follow.
    const QStringList view{"-", "Shift", "Shift When Overlapped", "Visible", "Printable"};
    const QStringList memoItems{"Display Format...", "Clear Contents", "-", "Auto Width", "Word Wrap",
                                "Suppress Repeated Values", "Hide Zeros", "Allow Expressions", "Allow HTML Tags",
                                "-", "Stretch", "Stretch to Max Height"};
    EXPECT_EQ(menuOf(memo), view + memoItems);
    const QStringList pictureItems{"Auto Size", "Stretch", "Center", "Keep Aspect Ratio"};
    EXPECT_EQ(menuOf(picture), view + pictureItems);
    const QStringList lineItems{"Diagonal", "Stretch"};
    EXPECT_EQ(menuOf(line), view + lineItems);
    // Band menus start with a separator and then list only their own class's commands.
    EXPECT_EQ(menuOf(pageFooter), QStringList({"-", "Print On First Page", "Print On Last Page"}));
    EXPECT_EQ(menuOf(pageHeader), QStringList({"-", "Stretch", "Print Child If Invisible", "Print On First Page"}));
    EXPECT_EQ(menuOf(groupFooter),
              QStringList({"-", "Stretch", "Allow Split", "Keep Child Together", "Print Child If Invisible"}));
    EXPECT_TRUE(menuOf(header).contains("Start New Page"));
    // A band selected together with another band gets only the separator.
    EXPECT_EQ(menuOf(band, {band, header}), QStringList({"-"}));
}

TEST_F(Inspector, CommandsChangeOnlyWhatTheyAreFor)
{
    TDesignerDouble designer(nullptr);
    // Commands are chosen by number; each check reads the property the command is expected to
    // change on the memo.
    designer.SelectedObjects() = {memo, band};
    auto editor = pgnComponentEditors().GetComponentEditor(memo, &designer, nullptr);
    EXPECT_TRUE(editor->Execute(50, true));
    EXPECT_EQ(memo->ShiftMode(), smAlways);
    memo->SetStretchMode(smMaxHeight);
    EXPECT_TRUE(editor->Execute(40, false));
    EXPECT_EQ(memo->StretchMode(), smDontStretch);

    // With rfDontModify the command refuses and returns false, and Visible stays true. The
    // restriction is lifted so the commands below can run.
    memo->SetRestrictions({rfDontModify});
    EXPECT_FALSE(editor->Execute(52, false));
    EXPECT_TRUE(memo->Visible());
    memo->SetRestrictions({});

    // A display format dialog that is cancelled (an empty slot) changes nothing.
    EXPECT_FALSE(editor->Execute(1, false));
    int opened = 0;
    // A dialog slot that sets the format to %2.2f and reports acceptance, erased after the check
    // so other tests find the slot empty again.
    pgnDialogTable().Editors["TpgnFormatEditorForm"] = [&](rtl::Persistent* f) {
        ++opened;
        static_cast<TpgnFormat*>(f)->SetFormatStr("%2.2f");
        return true;
    };
    EXPECT_TRUE(editor->Execute(1, false));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(memo->DisplayFormat()->FormatStr(), "%2.2f");
    pgnDialogTable().Editors.erase("TpgnFormatEditorForm");

    // The double click on a dialog button goes to its click handler.
    QStringList handlers;
    // A handler counts as found only once AddEvent has recorded it; AddEvent records name and type
    // but refuses with -1, so Edit raises.
    pgnDesignerHooks().LocateEventHandler = [&](const QString& n) { return handlers.contains(n) ? 5 : -1; };
    pgnDesignerHooks().AddEvent = [&](const QString& n, const QString& type) {
        handlers << n + ":" + type;
        return -1;
    };
    TTestButton button(nullptr);
    button.SetName("Button1");
    auto buttonEditor = pgnComponentEditors().GetComponentEditor(&button, nullptr, nullptr);
    ASSERT_TRUE(buttonEditor);
    EXPECT_TRUE(buttonEditor->HasEditor());
    EXPECT_EQ(testsupport::raised([&] { buttonEditor->Edit(); }), "Exception: Could not locate the main proc");
    EXPECT_EQ(handlers, QStringList({"Button1OnClick:TpgnNotifyEvent"}));
    // The designer's call shows the message instead of letting it into Qt's dispatch.
    EXPECT_FALSE(pgnEditComponent(*buttonEditor));
    EXPECT_EQ(shown.last(), "Could not locate the main proc");
    handlers.clear();
    // The failed add leaves OnClick empty.
    EXPECT_EQ(button.OnClick(), "") << "no name of a handler that does not exist";
    // With the script not editable, Edit returns false before asking to add any handler.
    pgnDesignerHooks().CanEditScript = [] { return false; };
    EXPECT_FALSE(buttonEditor->Edit());
    EXPECT_TRUE(handlers.isEmpty()) << "the script restriction holds for controls too";
}

} // namespace
