// The designer's surface: guides dropped from the rulers, moved, removed and snapped to; drops
// from the data tree; the field chooser; the simulated move after Paste; bad guide and column
// lists from files.

#include "tests/designer/DesignerWindowFixture.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/controls/pgnPopupForm.h"
#include "designer/surface/pgnDesgnWorkspace1.h"
#include "designer/trees/pgnDragData.h"
#include "model/pgnClassBand.h"
#include "model/pgnClassDataSet.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringList.h"
#include "tests/support/FormatPins.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/Screenshots.h"

#include <QCoreApplication>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QListWidget>
#include <QMimeData>

#include <cmath>
#include <memory>

using testsupport::DesignerWindowFixture;
using testsupport::RecordingCanvas;

namespace {

// Report pixels per millimetre, so 20 * mm is 75.5906; the 1 mm grid steps in these tests are
// multiples of it.
constexpr double mm = 3.77953;

// Copies the lines of a guide or column list so that EXPECT_EQ can compare and print them as one
// QStringList.
QStringList listLines(const rtl::StringList& L)
{
    QStringList result;
    for (int i = 0; i < L.Count(); ++i)
        result << L.Strings(i);
    return result;
}

class DesignerSurface : public DesignerWindowFixture
{
protected:
    // This is a reference cast, so on any other workspace type it throws std::bad_cast rather than
    // handing back null.
    TDesignerWorkspace& surface() { return dynamic_cast<TDesignerWorkspace&>(ws()); }
    // What a drag from the left or the top ruler carries.
    std::unique_ptr<QMimeData> rulerMime(bool Left)
    {
        // The unique_ptr frees the mime when the test ends, and a test can reuse the same object
        // for later DragOver and DragDrop calls.
        return std::unique_ptr<QMimeData>((Left ? form->LeftRuler() : form->TopRuler())->MakeGuideMime());
    }
    TpgnReportPage* page() { return dynamic_cast<TpgnReportPage*>(form->Page()); }

    // Customers (Name, City, Amount) and a master-data band on it holding a text bound to Name.
    void customersBand()
    {
        // The data set lives on report page 0, apart from the design page that page() returns.
        customers = new TpgnUserDataSet(report.Pages(0)); // the data page
        customers->SetName(QStringLiteral("CustomersDS"));
        customers->SetUserName(QStringLiteral("Customers"));
        for (const char* f : {"Name", "City", "Amount"})
            customers->Fields().Add(QString::fromLatin1(f));
        // Registering the data set with the report is what lets a "<Customers.\"Name\">" drop or
        // the field chooser resolve "Customers" to it.
        report.DataSets()->Add(customers);
        band = new TpgnMasterData(page());
        band->SetName(QStringLiteral("MasterData1"));
        // The band covers report y 40 to 80. The text inside it sits at x 100 to 300, at the
        // band's top, so its absolute box is 100..300 by 40..60.
        band->SetBounds(0, 40, 700, 40);
        band->SetDataSet(customers);
        memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(100, 0, 200, 20);
        memo->SetDataSet(customers);
        memo->SetDataField(QStringLiteral("Name"));
        ws().SetFreeBandsPlacement(true);
        // Objects made straight in the model show on the surface only after this reload, which is
        // why every test that builds objects calls it before touching the mouse.
        form->ReloadPages(1);
    }

    // A drag from the data tree over and onto the surface at (X, Y).
    void dropText(const QString& Text, double X, double Y)
    {
        const auto mime = pgnMakeDataTreeMime(Text);
        // A drop counts only after DragOver accepts the mime, so a refused drag fails here and not
        // silently in DragDrop.
        EXPECT_TRUE(surface().DragOver(mime.get(), QPointF(X, Y)));
        surface().DragDrop(mime.get(), QPointF(X, Y));
    }

    QStringList paintLog()
    {
        // Paints into a canvas that records each drawing call as a text line. Tests then find
        // calls by colour (for example "#FFFFCC00") or by shape.
        RecordingCanvas canvas(nullptr, ws().width(), ws().height());
        ws().DoPaint(canvas);
        return canvas.log();
    }

    TpgnUserDataSet* customers = nullptr;
    TpgnMasterData* band = nullptr;
    TpgnMemoView* memo = nullptr;
};

} // namespace

TEST_F(DesignerSurface, GuideDroppedFromARulerIsStoredOnTheGridWithTheUsersSeparator)
{
    // Pins a comma decimal separator for this scope. That is why the stored guides below read
    // "98,26778" and not "98.26778".
    const rtl::ScopedFormatSettings pin(testsupport::commaSettings());
    open();
    const int undo = undoCount();
    // Left ruler at report x 100: 26 steps of 1 mm; top ruler at y 50: 13 steps.
    const auto left = rulerMime(true);
    EXPECT_TRUE(surface().DragOver(left.get(), QPointF(100, 70)));
    surface().DragDrop(left.get(), QPointF(100, 70));
    const auto top = rulerMime(false);
    surface().DragDrop(top.get(), QPointF(300, 50));
    // The drop snaps down to the grid. 100 / 3.77953 is 26.46, truncated to 26 steps, and 26 *
    // 3.77953 gives 98.26778. The top ruler gives 50 / 3.77953 = 13.23, so 13 steps give 49.13389.
    EXPECT_EQ(listLines(page()->VGuides()), QStringList{QStringLiteral("98,26778")});
    EXPECT_EQ(listLines(page()->HGuides()), QStringList{QStringLiteral("49,13389")});
    EXPECT_EQ(undoCount(), undo + 2) << "each drop is one change";
    // Dropping a guide leaves the surface in plain select mode, not in a guide-moving mode.
    EXPECT_EQ(ws().DesignMode(), dmSelect);

    // Without guides shown a ruler's drag is refused.
    form->SetShowGuides(false);
    // The same mime that was accepted above is now refused, so acceptance depends on the form's
    // guide setting and not on the mime.
    EXPECT_FALSE(surface().DragOver(left.get(), QPointF(100, 70)));
}

TEST_F(DesignerSurface, GuidesSnapMoveAndLeaveThePage)
{
    open();
    auto* text = new TpgnMemoView(page());
    text->SetName(QStringLiteral("Text"));
    // The text spans 20 to 40 mm across and 20 to 25 mm down. The mouse points below grab it at
    // (25 mm, 21 mm), plus the 2-pixel surface inset.
    text->SetBounds(20 * mm, 20 * mm, 20 * mm, 5 * mm);
    page()->HGuides().Add(QStringLiteral("100"));
    form->ReloadPages(1);

    // Moving the text's top edge from 75.59 towards the guide at 100 by whole millimetres: 5 and 6
    // steps land 5.51 and 1.73 px from it and snap; 4 and 9 steps land 9.29 and 9.60 px away.
    const struct
    {
        double Steps;
        double Top;
    } cases[] = {{6, 100}, {5, 100}, {4, 24 * mm}, {9, 29 * mm}};
    for (const auto& c : cases) {
        // Each case starts again from 20 mm, so one case's snap cannot carry into the next.
        text->SetTop(20 * mm);
        ws().MouseMove(Qt::NoModifier, 25 * mm + 2, 21 * mm + 2);
        ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 25 * mm + 2, 21 * mm + 2);
        // Half a step more: the step is truncated to whole steps.
        ws().MouseMove(Qt::NoModifier, 25 * mm + 2, (21.5 + c.Steps) * mm + 2);
        ws().MouseUp(Qt::LeftButton, Qt::NoModifier, 25 * mm + 2, (21.5 + c.Steps) * mm + 2);
        EXPECT_NEAR(text->Top(), c.Top, 1e-6) << c.Steps;
    }

    // Hovering the guide takes it; dragging it moves it by whole steps; off the page it goes.
    ws().MouseMove(Qt::NoModifier, 300 + 2, 102 + 2);
    EXPECT_EQ(ws().Mode(), TpgnDesignMode1::dmMoveGuide);
    // Guide() is the index of the taken guide within HGuides, and this page has just one.
    EXPECT_EQ(surface().Guide(), 0);
    ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 300 + 2, 102 + 2);
    // The guide moves by whole steps. 2.5 mm truncates to 2 steps, and 100 + 2 * 3.77953 =
    // 107.55906, written with a point because no separator is pinned here.
    ws().MouseMove(Qt::NoModifier, 300 + 2, 102 + 2.5 * mm + 2);
    EXPECT_EQ(listLines(page()->HGuides()), QStringList{QStringLiteral("107.55906")});
    // Dragging to report y 0 takes the guide off the page, and releasing there deletes it from the
    // list.
    ws().MouseMove(Qt::NoModifier, 300 + 2, 2);
    ws().MouseUp(Qt::LeftButton, Qt::NoModifier, 300 + 2, 2);
    EXPECT_EQ(page()->HGuides().Count(), 0);
}

TEST_F(DesignerSurface, MoveShowsAlignmentIndicatorsForOnePaint)
{
    open();
    auto* a = new TpgnMemoView(page());
    a->SetName(QStringLiteral("A"));
    a->SetBounds(20 * mm, 20 * mm, 20 * mm, 5 * mm);
    auto* b = new TpgnMemoView(page());
    b->SetName(QStringLiteral("B"));
    b->SetBounds(60 * mm, 40 * mm, 20 * mm, 5 * mm);
    form->ReloadPages(1);
    // Grabs B at (65 mm, 41 mm). B's box is 60 to 80 mm across and 40 to 45 mm down.
    ws().MouseMove(Qt::NoModifier, 65 * mm + 2, 41 * mm + 2);
    ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 65 * mm + 2, 41 * mm + 2);
    // B's top meets A's top (half a step more, since steps are truncated towards 0).
    ws().MouseMove(Qt::NoModifier, 65 * mm + 2, 20.5 * mm + 2);
    ASSERT_GT(surface().VirtualGuides().Count(), 0);
    const TpgnGuideItem& g = surface().VirtualGuides().Guides(0);
    EXPECT_NEAR(g.Top, 20 * mm, 1e-6);
    EXPECT_NEAR(g.Bottom, 20 * mm, 1e-6);
    // One paint draws the amber indicator and then clears the virtual guides. The next paint shows
    // none until another move makes them again.
    EXPECT_FALSE(paintLog().filter(QStringLiteral("#FFFFCC00")).isEmpty());
    EXPECT_EQ(surface().VirtualGuides().Count(), 0);
    ws().MouseUp(Qt::LeftButton, Qt::NoModifier, 65 * mm + 2, 20.5 * mm + 2);
}

TEST_F(DesignerSurface, VariableDroppedWithBothBoxesClearGivesOneBracketedText)
{
    open();
    // Bypasses the options dialog. The first flag is the field and the second the caption. With
    // both clear, a variable still gives one text, while a field gives nothing (see the next
    // test).
    surface().OnFieldDropOptions = [] { return TDesignerWorkspace::TFieldDropOptions{false, false}; };
    const int undo = undoCount();
    dropText(QStringLiteral("<Page#>"), 200, 200);
    // The name comes from ToIdent: "#" and the brackets are dropped, leaving "Page".
    auto* text = dynamic_cast<TpgnMemoView*>(find("Page"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text().trimmed(), QStringLiteral("[Page#]"));
    EXPECT_EQ(form->SelectedObjects(), std::vector<TpgnComponent*>{text});
    // The drop creates, names and selects the text as one undo step.
    EXPECT_EQ(undoCount(), undo + 1);

    // The same name again is numbered; a leading digit gives "Memo", numbered.
    dropText(QStringLiteral("<Page#>"), 200, 300);
    EXPECT_TRUE(find("Page1"));
    // ToIdent turns a name with a leading digit into "Memo". Unlike "Page", this base is numbered
    // even on first use, hence "Memo1".
    dropText(QStringLiteral("<2024 total>"), 200, 400);
    auto* numbered = dynamic_cast<TpgnMemoView*>(find("Memo1"));
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->Text().trimmed(), QStringLiteral("[2024 total]"));
}

TEST_F(DesignerSurface, DroppedFieldsAreNamedBoundAndSizedByDisplayWidth)
{
    open();
    customersBand();
    // No options hook is set yet, so these drops use the workspace's default options. They give a
    // bound field only.
    dropText(QStringLiteral("<Customers.\"Name\">"), 100, 300);
    dropText(QStringLiteral("<Customers.\"City\">"), 200, 300);
    dropText(QStringLiteral("<Customers.\"Name\">"), 300, 300);
    for (const char* name : {"CustomersName", "CustomersCity", "CustomersName1"}) {
        auto* text = dynamic_cast<TpgnMemoView*>(find(name));
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(text->DataSet(), customers);
        // The width 79.37013 is 21 * 3.77953 (21 mm), and the height 18.89765 is 5 mm. All three
        // fields come out the same size.
        EXPECT_NEAR(text->Width(), 79.37013, 1e-8) << name;
        EXPECT_NEAR(text->Height(), 18.89765, 1e-8) << name;
    }
    EXPECT_EQ(dynamic_cast<TpgnMemoView*>(find("CustomersCity"))->DataField(), QStringLiteral("City"));

    // Field and caption: the caption stands directly above the field, both selected.
    surface().OnFieldDropOptions = [] { return TDesignerWorkspace::TFieldDropOptions{true, true}; };
    dropText(QStringLiteral("<Customers.\"Amount\">"), 400, 500);
    auto* field = find("CustomersAmount");
    ASSERT_TRUE(field);
    ASSERT_EQ(form->SelectedObjects().size(), 2u);
    // The field is selected first and its caption second.
    TpgnComponent* caption = form->SelectedObjects()[1];
    EXPECT_EQ(dynamic_cast<TpgnMemoView*>(caption)->Text().trimmed(), QStringLiteral("Amount"));
    // The caption's bottom edge meets the field's top edge exactly, in absolute page coordinates.
    EXPECT_NEAR(caption->AbsTop() + caption->Height(), field->AbsTop(), 1e-8);

    // Caption only; both clear: nothing.
    const std::size_t before = page()->AllObjects().size();
    surface().OnFieldDropOptions = [] { return TDesignerWorkspace::TFieldDropOptions{false, true}; };
    dropText(QStringLiteral("<Customers.\"City\">"), 400, 600);
    // With only the caption flag set, the drop adds just the caption, so there is one more object.
    EXPECT_EQ(page()->AllObjects().size(), before + 1);
    surface().OnFieldDropOptions = [] { return TDesignerWorkspace::TFieldDropOptions{false, false}; };
    // With both flags clear, a field drop adds nothing, unlike a variable drop.
    dropText(QStringLiteral("<Customers.\"City\">"), 400, 700);
    EXPECT_EQ(page()->AllObjects().size(), before + 1);
}

TEST_F(DesignerSurface, ToIdentKeepsIdentifierCharacters)
{
    const struct
    {
        const char* Text;
        const char* Ident;
    } cases[] = {
        {"<Customers.\"Name\">", "CustomersName"},
        {"<Date>", "Date"},
        {"<1+2+3>", "Memo"},
        {"<2024 total>", "Memo"},
        {"<_x9>", "_x9"},
    };
    // Letters, digits and underscores are kept and everything else is dropped. If the result
    // starts with a digit it becomes "Memo": "1+2+3" gives "123" and "2024 total" gives
    // "2024total".
    for (const auto& c : cases)
        EXPECT_EQ(TDesignerWorkspace::ToIdent(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Ident)) << c.Text;
}

TEST_F(DesignerSurface, FieldChooserListsTheBandsFieldsAndBindsTheChoice)
{
    open();
    customersBand();
    // Hovering the text offers the chooser: the mark is painted at its right end.
    ws().MouseMove(Qt::NoModifier, 150 + 2, 50 + 2);
    ASSERT_EQ(surface().ChooserMemo(), memo);
    // The mark's box starts 16 pixels left of the text's right end (300) and 2 below its top (40).
    // The triangle is (288,48), (291,51), (294,48).
    const int x0 = 300 - 16;
    const int y0 = 40 + 2;
    const QString mark = QStringLiteral("fillpolygon %1,%2 %3,%4 %5,%6 #FF000000")
                             .arg(x0 + 4)
                             .arg(y0 + 6)
                             .arg(x0 + 7)
                             .arg(y0 + 9)
                             .arg(x0 + 10)
                             .arg(y0 + 6);
    EXPECT_EQ(paintLog().filter(mark).size(), 1) << mark.toStdString();

    const int undo = undoCount();
    // Report (292, 45) lies inside the mark's 16-pixel box, so the press opens the chooser instead
    // of starting a move.
    ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 292 + 2, 45 + 2);
    TpgnPopupForm* popup = surface().PopupForm();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->size(), QSize(140, 162));
    QListWidget* list = popup->ListBox();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("City"));
    // Row 0 is "Name", the field the text is already bound to, so the current binding starts
    // highlighted.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(surface().PopupFormVisible());
    // The chooser consumes the press, so the surface does not think a button is still held when
    // the popup takes the mouse.
    EXPECT_FALSE(ws().IsMouseDown());

    // Picking a row rebinds the text to that field of the band's data set, as one undo step, and
    // hides the chooser.
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(memo->DataField(), QStringLiteral("City"));
    EXPECT_EQ(memo->DataSet(), customers);
    EXPECT_EQ(undoCount(), undo + 1);
    EXPECT_FALSE(surface().PopupFormVisible());
    // The chooser schedules its own deletion. Only after deferred deletes run does PopupForm()
    // read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(surface().PopupForm()) << "a closed chooser frees itself";
}

TEST_F(DesignerSurface, ChooserTextIsForgottenWhenTheObjectsAreReloaded)
{
    open();
    customersBand();
    memo->SetLeft(110);
    form->SetModified(true);
    ws().MouseMove(Qt::NoModifier, 150 + 2, 50 + 2);
    ASSERT_TRUE(surface().ChooserMemo());
    // Undo reloads the page objects. The chooser must drop its pointer, because the text it
    // pointed to is replaced.
    form->UndoCmdExecute();
    EXPECT_FALSE(surface().ChooserMemo());
    // Painting must not touch the old text, since the chooser mark is drawn from ChooserMemo.
    paintLog(); // reads no freed text
}

TEST_F(DesignerSurface, EscBeforeTheClickDeletesThePastedObjects)
{
    open();
    auto* pasted = new TpgnMemoView(page());
    pasted->SetName(QStringLiteral("Pasted"));
    pasted->SetBounds(40, 40, 80, 20);
    form->ReloadPages(1);
    form->SelectedObjects() = {pasted};
    // Starts the move that follows Paste. The selection follows the mouse without a button held
    // until a click places it.
    surface().SimulateMove();
    EXPECT_TRUE(surface().SimulatingMove());
    ws().MouseMove(Qt::NoModifier, 60 + 2 * mm + 2, 60 + 2);
    // Moving the mouse 2 mm right of where it started moves the object 2 mm as well.
    EXPECT_NEAR(pasted->Left(), 40 + 2 * mm, 1e-6) << "the pasted object follows the mouse";
    // 27 is the Escape key code. Pressing it before any click deletes the pasted objects and ends
    // the simulated move.
    uint16_t key = 27;
    QChar ch;
    ws().KeyDown(key, ch, Qt::NoModifier);
    EXPECT_FALSE(find("Pasted"));
    EXPECT_FALSE(surface().SimulatingMove());
}

TEST_F(DesignerSurface, BadGuideAndColumnListsOpenPaintSnapAndSaveUnchanged)
{
    {
        // The source report is built and saved in its own scope, so it is destroyed before the
        // designer loads the file.
        TpgnReport source(nullptr);
        auto* p = new TpgnReportPage(&source);
        p->SetName(QStringLiteral("Page1"));
        p->SetDefaults();
        // Only "100" parses as a number. "abc" and "NAN" must be read without a prompt or a drawn
        // guide, and must still be saved back.
        for (const char* g : {"abc", "NAN", "100"})
            p->HGuides().Add(QString::fromLatin1(g));
        // Three columns but only one listed position. The mismatch must not stop loading or
        // painting.
        p->SetColumns(3);
        p->ColumnPositions().Clear();
        p->ColumnPositions().Add(QStringLiteral("50"));
        auto* text = new TpgnMemoView(p);
        text->SetName(QStringLiteral("Text"));
        text->SetBounds(20 * mm, 20 * mm, 20 * mm, 5 * mm);
        source.SaveToFile(dir.filePath(QStringLiteral("bad.qtm")));
    }
    open();
    form->LoadFile(dir.filePath(QStringLiteral("bad.qtm")), false);
    // asked collects any messages the designer would show. It is empty, so the bad lists raised no
    // prompt.
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(page());
    const QStringList log = paintLog();
    // "#FFFFCC00" is the guide colour. Exactly one guide is drawn, so "NAN" is skipped like "abc".
    EXPECT_EQ(log.filter(QStringLiteral("#FFFFCC00")).size(), 1) << "the one guide that is a number";
    // The column line sits at x 189, which is 50 * 3.77953 rounded. Only the one listed position
    // is drawn, though the page has three columns.
    EXPECT_EQ(log.filter(QStringLiteral("#FFC0C0C0")).filter(QStringLiteral("line 189,0 ")).size(), 1)
        << "only the column position listed";

    // A move towards the guide at 100 snaps.
    TpgnComponent* text = find("Text");
    ws().MouseMove(Qt::NoModifier, 25 * mm + 2, 21 * mm + 2);
    ws().MouseDown(Qt::LeftButton, Qt::NoModifier, 25 * mm + 2, 21 * mm + 2);
    // The move is 6.5 mm, which truncates to 6 steps, taking the top to 98.27. That is 1.73 px
    // from the guide at 100, so it snaps.
    ws().MouseMove(Qt::NoModifier, 25 * mm + 2, 27.5 * mm + 2);
    ws().MouseUp(Qt::LeftButton, Qt::NoModifier, 25 * mm + 2, 27.5 * mm + 2);
    EXPECT_NEAR(text->Top(), 100, 1e-6);
    EXPECT_TRUE(asked.isEmpty());

    const QString saved = dir.filePath(QStringLiteral("saved.qtm"));
    report.SaveToFile(saved);
    TpgnReport back(nullptr);
    back.LoadFromFile(saved);
    auto* p = dynamic_cast<TpgnReportPage*>(back.FindObject(QStringLiteral("Page1")));
    ASSERT_TRUE(p);
    // The unparsable entries come back as written, so the file round-trips unchanged.
    EXPECT_EQ(listLines(p->HGuides()), (QStringList{"abc", "NAN", "100"}));
    EXPECT_EQ(listLines(p->ColumnPositions()), QStringList{"50"});
    EXPECT_EQ(p->Columns(), 3);
}

TEST_F(DesignerSurface, TheWindowWithAGuideAndTheChooserMark)
{
    open();
    customersBand();
    // A fixed window size keeps the saved screenshot and the sampled pixels at stable positions.
    form->resize(988, 610);
    form->show();
    const auto left = rulerMime(true);
    // The drop is accepted without a DragOver first, placing a vertical guide on the grid line at
    // or before report x 400.
    surface().DragDrop(left.get(), QPointF(400, 70));
    ws().MouseMove(Qt::NoModifier, 150 + 2, 50 + 2);
    ASSERT_TRUE(surface().ChooserMemo());
    const QImage shot = form->grab().toImage();
    shot.save(testsupport::screenshotPath(QStringLiteral("designer_guide_chooser.png")));
    const QImage surfaceShot = ws().grab().toImage();
    // The guide on the grid line at or before x 400; the mark's middle below the text's right end.
    // The widget draws them 2 pixels in from its corner.
    const int in = pgnSurfaceInset;
    // 400 / 3.77953 is 105.83, truncated to 105 steps. 105 * 3.77953 is 396.85, which rounds to
    // pixel 397.
    const int guideX = static_cast<int>(std::lround(std::trunc(400 / mm) * mm));
    // Amber, blended with the white paper where the line falls between two pixels.
    const QColor guide = surfaceShot.pixelColor(guideX + in, 5);
    EXPECT_GT(guide.red(), 230);
    EXPECT_GT(guide.green(), 190);
    EXPECT_LT(guide.blue(), 0x80);
    // The pixel sampled is (291, 50) in report pixels: the triangle's middle column, one row above
    // its lowest point, shifted by the inset.
    EXPECT_EQ(surfaceShot.pixelColor(300 - 16 + 7 + in, 40 + 2 + 8 + in), QColor(Qt::black));
    form->close();
}
