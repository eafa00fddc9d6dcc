// The objects bar and insertion: default sizes, the band menu and free band placement, drawing
// objects with the select tool's return, restrictions, subreports and the page-kind filter.

#include "tests/designer/DesignerWindowFixture.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "dialogs/text/pgnEditMemo.h"
#include "platform/Canvas.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "tests/support/PdfWords.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>
#include <QPageSize>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using testsupport::DesignerWindowFixture;

namespace {

// Fixture helpers that drive the designer's surface directly: arm() picks the class to insert,
// draw() drags it out, and pageCount() reads the fixture's report, so the tests can check what a
// drag added.
class ObjectsBar : public DesignerWindowFixture
{
protected:
    // Draws the armed object on the surface: a press at (X, Y) and a release at (X2, Y2), surface
    // pixels at zoom 1 (the surface takes 2 off each).
    void draw(double X, double Y, double X2, double Y2)
    {
        // Each button event comes after a move to the same point, so the surface sees the pointer
        // at the press point before the button goes down and at the end point before it comes up.
        ws().MouseMove(Qt::NoModifier, X + 2, Y + 2);
        ws().MouseDown(Qt::LeftButton, Qt::NoModifier, X + 2, Y + 2);
        ws().MouseMove(Qt::NoModifier, X2 + 2, Y2 + 2);
        ws().MouseUp(Qt::LeftButton, Qt::NoModifier, X2 + 2, Y2 + 2);
    }

    // Arms the class at the form's current default object size, so the armed size follows whatever
    // units the form is set to (see the first test); Flags pass through unchanged and default to
    // 0.
    void arm(const rtl::ClassInfo& Class, uint16_t Flags = 0)
    {
        const TpgnPoint size = form->GetDefaultObjectSize();
        ws().SetInsertion(&Class, size.X, size.Y, Flags);
    }

    // Subreport tests expect this to grow by one; restriction tests expect it to stay put.
    int pageCount() const { return report.PagesCount(); }
};

// Linear search of the objects bar by objectName; returns nullptr when no button matches, which
// the tests catch with ASSERT_TRUE before using the button.
TpgnToolButton* buttonOf(TpgnDesignerForm& F, const QString& Name)
{
    for (TpgnToolButton* b : F.ObjectButtons())
        if (b->objectName() == Name)
            return b;
    return nullptr;
}

} // namespace

// The centimetre row is 2.5, 0.5 and 0.6 times 37.7953, and the inch row is 1, 0.2 and 0.3 times
// 96, as plain arithmetic on the expected values.
TEST_F(ObjectsBar, DefaultObjectAndBandSizesFollowTheUnits)
{
    TpgnDesignerForm& f = open();
    const struct
    {
        TpgnDesignerUnits Units;
        double Width, Height, Band;
    } cases[] = {
        {duCM, 94.48825, 18.89765, 22.67718},
        {duInches, 96, 19.2, 28.8},
        {duPixels, 80, 16, 20},
        {duChars, 96, 17, 17},
    };
    // The units are switched in place on one form, so each case also checks that leaving the
    // previous units recomputes both sizes; streaming c.Units labels a failing case.
    for (const auto& c : cases) {
        f.SetUnits(c.Units);
        EXPECT_NEAR(f.GetDefaultObjectSize().X, c.Width, 1e-9) << c.Units;
        EXPECT_NEAR(f.GetDefaultObjectSize().Y, c.Height, 1e-9) << c.Units;
        EXPECT_NEAR(f.DefaultBandHeight(), c.Band, 1e-9) << c.Units;
    }
}

TEST_F(ObjectsBar, FreelyPlacedBandGoesBelowTheLastOneOnTheGrid)
{
    TpgnDesignerForm& f = open();
    // The title's bottom edge is at 80 + 20 = 100, which is where the stacking arithmetic below
    // starts; the vertical band reaches 500 but the expected top shows it is not treated as the
    // last band.
    ws().SetFreeBandsPlacement(true);
    auto* title = new TpgnReportTitle(f.Page());
    title->SetName(QStringLiteral("Title"));
    title->SetBounds(0, 80, 700, 20);
    auto* vertical = new TpgnMasterData(f.Page());
    vertical->SetName(QStringLiteral("Side"));
    vertical->SetVertical(true);
    vertical->SetBounds(0, 0, 30, 500);
    f.ReloadPages(1);
    // The count is taken after the bands are set up, so the insert below must add exactly one undo
    // entry.
    const int undo = undoCount();

    // 100 + caption 18.89765 + 4 is 32.52 steps of 1 mm: 33 steps.
    f.InsertBandClick(6);
    auto* band = dynamic_cast<TpgnMasterData*>(find("MasterData1"));
    ASSERT_TRUE(band);
    // 33 grid steps of 3.77953 (a millimetre, one tenth of 37.7953) give 124.72449; the height is
    // the centimetre default band height from the first test.
    EXPECT_NEAR(band->Top(), 124.72449, 1e-9);
    EXPECT_NEAR(band->Height(), 22.67718, 1e-9);
    EXPECT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{band});
    EXPECT_EQ(undoCount(), undo + 1);
    // Inserting from the band menu leaves no mode armed, unlike the line tool in a later test.
    EXPECT_EQ(ws().Mode(), TpgnDesignMode1::dmNone);

    // 112 is a vertical-band tag, taken from the same tag range as the menu test's last vertical
    // item (114).
    f.InsertBandClick(112);
    auto* header = dynamic_cast<TpgnBand*>(find("GroupHeader1"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->Vertical());
    EXPECT_NEAR(header->Left(), 22.67718, 1e-9);
    // A vertical band takes the default band height as its width.
    EXPECT_NEAR(header->Width(), 22.67718, 1e-9);
}

TEST_F(ObjectsBar, BandMenuHoldsEveryBandWithItsTagAndText)
{
    TpgnDesignerForm& f = open();
    const QList<QAction*> items = f.BandsPopup()->actions();
    // Eighteen band items plus one submenu of eight vertical bands; item 17 carrying tag 17 shows
    // that horizontal tags match their position in the menu.
    ASSERT_EQ(items.size(), 19);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Report Title"));
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("ReportTitleMI"));
    EXPECT_EQ(items[17]->data().toInt(), 17);
    EXPECT_EQ(items[18]->text(), QStringLiteral("Vertical bands"));
    const QList<QAction*> vertical = items[18]->menu()->actions();
    ASSERT_EQ(vertical.size(), 8);
    EXPECT_EQ(vertical.back()->objectName(), QStringLiteral("ChildMI1"));
    EXPECT_EQ(vertical.back()->data().toInt(), 114);
    for (QAction* a : items)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // Without free placement a band starts far below and is stacked after the others.
    items[2]->trigger();
    auto* header = dynamic_cast<TpgnPageHeader*>(find("PageHeader1"));
    ASSERT_TRUE(header);
    // The band is first placed far down and then stacked after the others, so a top under 10000
    // shows the stacking ran.
    EXPECT_LT(header->Top(), 10000);
}

// Every item of the band menu and of the Draw menu shows its picture, on a blank strip too.
TEST_F(ObjectsBar, MenuItemsShowTheirPictures)
{
    // Clears the shared image strip before the form is built, so each menu picture must still come
    // out visible.
    pgnResources().SetImages(QImage());
    TpgnDesignerForm& f = open();
    // Counts the pixels with non-zero alpha in a 16×16 rendering of the icon; at least 12 of the
    // 256 means something was drawn.
    const auto covered = [](const QAction* A) {
        const QImage image = A->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) != 0;
        return count;
    };
    QList<QAction*> items = f.BandsPopup()->actions();
    ASSERT_EQ(items.size(), 19);
    // Swaps the submenu entry for its own actions, so 18 + 8 = 26 items are checked.
    items += items.takeLast()->menu()->actions(); // the vertical bands
    for (const QAction* a : items)
        EXPECT_GE(covered(a), 12) << a->objectName().toStdString();

    TpgnToolButton* draw = buttonOf(f, QStringLiteral("Draw"));
    ASSERT_TRUE(draw);
    // Clicking the category with its tag fills and opens the objects popup; hiding it right away
    // keeps the popup from staying open while its ten actions are read.
    f.ObjectsButtonClick(draw->property("tag").toInt(), draw);
    f.ObjectsPopup()->hide();
    const QList<QAction*> shapes = f.ObjectsPopup()->actions();
    ASSERT_EQ(shapes.size(), 10);
    for (const QAction* a : shapes)
        EXPECT_GE(covered(a), 12) << a->text().toStdString();
    // Leaves the shared resources with the same blank strip the test began with.
    pgnResources().SetImages(QImage());
}

TEST_F(ObjectsBar, DrawnTextReturnsToSelectToolAndLineToolStays)
{
    TpgnDesignerForm& f = open();
    const int undo = undoCount();

    arm(TpgnMemoView::staticClassInfo());
    // Drags from (2, 1) to (5, 2) in units of 37.7953, so the memo is 3 × 37.7953 wide.
    draw(37.7953 * 2, 37.7953, 37.7953 * 5, 37.7953 * 2);
    auto* memo = dynamic_cast<TpgnMemoView*>(find("Memo1"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Parent(), f.Page()) << "no band under it";
    EXPECT_NEAR(memo->Width(), 37.7953 * 3, 1e-6);
    EXPECT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{memo});
    // The text tool disarms after one object and the select button is checked again.
    EXPECT_EQ(ws().Insertion().ComponentClass, nullptr);
    EXPECT_TRUE(f.ObjectSelectB()->isChecked());
    EXPECT_EQ(undoCount(), undo + 1);

    arm(TpgnLineView::staticClassInfo());
    draw(37.7953, 37.7953 * 4, 37.7953 * 3, 37.7953 * 4);
    EXPECT_TRUE(find("Line1"));
    // The line tool stays armed, so a second drag makes Line2 with no re-arming; each object adds
    // one undo entry, 3 in all.
    EXPECT_EQ(ws().Insertion().ComponentClass, &TpgnLineView::staticClassInfo()) << "lines drawn in a row";
    draw(37.7953, 37.7953 * 6, 37.7953 * 3, 37.7953 * 6);
    EXPECT_TRUE(find("Line2"));
    EXPECT_EQ(undoCount(), undo + 3);
}

// A list of numbers typed as a new user types it: a text drawn 2.6 x 1.2 cm with the text tool,
// opened with a double click, the list typed into the editor, Ctrl+Enter. The surface, painted
// into a PDF and read back, shows inside the text's box lines of whole numbers, more than three
// of them (it showed "1,", "2," and "3,", one a line).
TEST_F(ObjectsBar, ATypedListOfNumbersShowsAsManyNumbersAsItsLinesHold)
{
    // The window is shown here because QTest sends real widget events, unlike the direct ws()
    // calls in the other tests.
    TpgnDesignerForm& f = shown();
    QTest::mouseClick(buttonOf(f, QStringLiteral("TpgnMemoView")), Qt::LeftButton);
    // The surface pixel a little past a point in centimetres, which snaps to it.
    const auto at = [](double Cm, double CmDown) {
        return QPoint(static_cast<int>(std::ceil(Cm * 10 * pg01cm)) + pgnSurfaceInset,
                      static_cast<int>(std::ceil(CmDown * 10 * pg01cm)) + pgnSurfaceInset);
    };
    QTest::mouseMove(&ws(), at(1, 1));
    QTest::mousePress(&ws(), Qt::LeftButton, {}, at(1, 1));
    // The drag passes through a middle point the way a hand would, ending 2.6 × 1.2 cm from the
    // press.
    QTest::mouseMove(&ws(), at(2, 1.6));
    QTest::mouseMove(&ws(), at(3.6, 2.2));
    QTest::mouseRelease(&ws(), Qt::LeftButton, {}, at(3.6, 2.2));
    auto* memo = dynamic_cast<TpgnMemoView*>(find("Memo1"));
    ASSERT_TRUE(memo);
    EXPECT_NEAR(memo->Width(), 26 * pg01cm, 1e-6);
    EXPECT_NEAR(memo->Height(), 12 * pg01cm, 1e-6);

    const QString list = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    int edited = 0;
    {
        // While the hook is in scope, the modal memo editor is run here instead of by the user: it
        // is counted, the list is typed, Ctrl+Enter closes it, and its result is returned as the
        // dialog's answer.
        platform::ScopedModalDialogHook hook([&](QDialog& D) {
            auto& editor = dynamic_cast<TpgnMemoEditorForm&>(D);
            ++edited;
            editor.show();
            QTest::keyClicks(editor.Memo, list);
            QTest::keyClick(editor.Memo, Qt::Key_Return, Qt::ControlModifier);
            return editor.result();
        });
        // (2.3, 1.6) lies inside the memo's 1–3.6 by 1–2.2 cm box.
        QTest::mouseDClick(&ws(), Qt::LeftButton, {}, at(2.3, 1.6));
    }
    ASSERT_EQ(edited, 1);
    // Ctrl+Enter leaves the typed text followed by "\r\n".
    ASSERT_EQ(memo->Text(), list + QStringLiteral("\r\n"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("surface.pdf"));
    {
        // Five dots a surface pixel.
        QPdfWriter writer(file);
        // 480 dpi is five dots to a 96-dpi surface pixel; the page size turns surface pixels into
        // millimetres through /96 * 25.4, and the 5× matrix maps each pixel onto its five dots.
        writer.setResolution(96 * 5);
        writer.setPageSize(QPageSize(QSizeF(ws().SurfaceWidth(), ws().height()) / 96 * 25.4, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        platform::PainterCanvas canvas(writer);
        canvas.SetMatrix(QTransform::fromScale(5, 5));
        ws().DoPaint(canvas);
    }
    // Converts the memo's pixel box to PDF points at 0.75 points a pixel (72 / 96); the half-point
    // margin below absorbs rounding in the extracted word boxes.
    const QRectF box(QPointF(memo->AbsLeft(), memo->AbsTop()) * 0.75, QSizeF(memo->Width(), memo->Height()) * 0.75);
    QStringList shown;
    for (const testsupport::PdfWord& w : testsupport::pdfWords(file))
        if (box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(QPointF(w.XMin, w.YMin), QPointF(w.XMax, w.YMax))))
            shown << w.Text;
    // The words joined must form a prefix of the list, each line must end on a comma, and more
    // than three commas in all proves the lines hold more than one number each.
    ASSERT_GE(shown.size(), 2) << shown.join(u' ').toStdString();
    EXPECT_TRUE(list.startsWith(shown.join(QString()))) << shown.join(u' ').toStdString();
    for (const QString& line : shown)
        EXPECT_TRUE(line.endsWith(QLatin1Char(','))) << shown.join(u' ').toStdString();
    EXPECT_GT(shown.join(QString()).count(u','), 3) << shown.join(u' ').toStdString();
}

TEST_F(ObjectsBar, RestrictionsRefuseInsertionAndReturnToSelectTool)
{
    TpgnDesignerForm& f = open();
    // Each case replaces the designer's restriction set with a single restriction.
    TpgnDesigner component(nullptr);
    const int pages = pageCount();

    // Each case: the restriction, the class drawn.
    const struct
    {
        TpgnDesignerRestriction Restriction;
        const rtl::ClassInfo* Class;
    } cases[] = {
        {drDontInsertObject, &TpgnMemoView::staticClassInfo()},
        {drDontCreatePage, &TpgnSubreport::staticClassInfo()},
    };
    for (const auto& c : cases) {
        component.Restrictions = {c.Restriction};
        const int undo = undoCount();
        // Object and undo counts are taken per case so each case is checked on its own.
        const std::size_t objects = f.Page()->AllObjects().size();
        arm(*c.Class);
        draw(40, 40, 200, 80);
        EXPECT_EQ(f.Page()->AllObjects().size(), objects) << c.Restriction;
        EXPECT_EQ(pageCount(), pages);
        EXPECT_EQ(undoCount(), undo);
        EXPECT_EQ(ws().Insertion().ComponentClass, nullptr);
        EXPECT_EQ(ws().DesignMode(), dmSelect);
        EXPECT_TRUE(f.ObjectSelectB()->isChecked());
    }
}

// The last undo entry must be the report as shown: Undo goes back to the one before it and Redo
// to what was undone. Commands that stack the bands move them after the change they make.
TEST_F(ObjectsBar, EveryCommandThatStacksBandsLeavesTheLastSnapshotEqualToTheReport)
{
    // The report is saved and loaded back before opening, so the designer starts from a loaded
    // report whose second page has a band left unstacked at 300.
    auto* data = new TpgnDataPage(&report);
    data->SetName(QStringLiteral("Data"));
    auto* page1 = new TpgnReportPage(&report);
    page1->SetName(QStringLiteral("Page1"));
    auto* master = new TpgnMasterData(page1);
    master->SetName(QStringLiteral("MasterData1"));
    master->SetBounds(0, 100, 700, 40);
    // A second page whose bands nobody has stacked yet.
    auto* page2 = new TpgnReportPage(&report);
    page2->SetName(QStringLiteral("Page2"));
    auto* loose = new TpgnMasterData(page2);
    loose->SetName(QStringLiteral("MasterData2"));
    loose->SetBounds(0, 300, 700, 40);
    const QString file = dir.filePath(QStringLiteral("one-band.qtm"));
    report.SaveToFile(file);
    report.Clear();
    report.LoadFromFile(file);
    TpgnDesignerForm& f = open();

    // What the undo list writes for the report as it is now.
    const auto shown = [&] {
        TpgnUndoBuffer now;
        now.AddUndo(&report);
        return now.UndoSnapshot(0);
    };
    const auto last = [&] { return form->UndoBuffer()->UndoSnapshot(undoCount() - 1); };
    const auto topOf = [&](const char* Name) {
        TpgnComponent* c = find(Name);
        // -1 for a missing object keeps the comparisons running instead of crashing.
        return c ? c->Top() : -1.0;
    };

    const struct
    {
        const char* Step;
        std::function<void()> Run;
    } steps[] = {
        {"opened", [] {}},
        {"report title inserted", [&] { f.InsertBandClick(0); }},
        {"undone", [&] { f.UndoCmdExecute(); }},
        {"redone", [&] { f.RedoCmdExecute(); }},
        {"child band added",
         [&] {
             // The selection is set directly, so the child band is added to MasterData1.
             f.SelectedObjects() = {find("MasterData1")};
             f.AddChildMIClick();
         }},
        {"units changed", [&] { f.SetUnits(duInches); }},
        {"undone in inches", [&] { f.UndoCmdExecute(); }},
        {"redone in inches", [&] { f.RedoCmdExecute(); }},
        {"other page shown", [&] { f.Tabs()->setCurrentIndex(3); }},
        {"first page shown again", [&] { f.Tabs()->setCurrentIndex(2); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        s.Run();
        const QByteArray now = shown();
        // SCOPED_TRACE names the step whose snapshot no longer matches the report.
        EXPECT_EQ(last().toStdString(), now.toStdString());
    }
    // The title stands above the master band, each below its caption strip.
    ASSERT_TRUE(find("ReportTitle1"));
    EXPECT_LT(topOf("ReportTitle1"), topOf("MasterData1"));
    // The band at 300 moves once its page is shown, and the "other page shown" step requires that
    // move to be recorded as the last snapshot.
    EXPECT_NE(topOf("MasterData2"), 300) << "the other page's band was stacked when shown";
}

TEST_F(ObjectsBar, SubreportGetsANewPageLinkedInOneSnapshot)
{
    TpgnDesignerForm& f = open();
    const int pages = pageCount();
    const int undo = undoCount();
    arm(TpgnSubreport::staticClassInfo());
    draw(40, 40, 200, 80);
    auto* sub = dynamic_cast<TpgnSubreport*>(find("Subreport1"));
    ASSERT_TRUE(sub);
    ASSERT_EQ(pageCount(), pages + 1);
    // With pages counted before the drag, Pages(pages) is the page just appended.
    EXPECT_EQ(sub->Page(), report.Pages(pages));
    EXPECT_EQ(f.Page(), report.Pages(pages)) << "the new page is shown";
    // The new page and the subreport share one undo entry, so a single undo removes both.
    EXPECT_EQ(undoCount(), undo + 1);
    f.UndoCmdExecute();
    EXPECT_EQ(pageCount(), pages);
    EXPECT_FALSE(find("Subreport1"));
}

TEST_F(ObjectsBar, ButtonsFollowThePageKind)
{
    TpgnDesignerForm& f = open();
    EXPECT_TRUE(buttonOf(f, QStringLiteral("Draw"))) << "a category with members";
    TpgnToolButton* text = buttonOf(f, QStringLiteral("TpgnMemoView"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isVisibleTo(&f));
    EXPECT_TRUE(f.ObjectBandB()->isVisibleTo(&f));

    TpgnToolButton* picture = buttonOf(f, QStringLiteral("TpgnPictureView"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isVisibleTo(&f));

    // On this page the text button stays visible while the picture button and the band button are
    // hidden.
    f.SetPage(report.Pages(0)); // the data page: texts are registered for it, pictures are not
    EXPECT_TRUE(text->isVisibleTo(&f));
    EXPECT_FALSE(picture->isVisibleTo(&f));
    EXPECT_FALSE(f.ObjectBandB()->isVisibleTo(&f));

    f.SwitchToCodeWindow();
    EXPECT_TRUE(f.ObjectSelectB()->isVisibleTo(&f));
    // In the code window every object button is hidden; only the select tool stays visible.
    for (TpgnToolButton* b : f.ObjectButtons())
        EXPECT_FALSE(b->isVisibleTo(&f)) << b->objectName().toStdString();
    EXPECT_FALSE(f.ObjectBandB()->isVisibleTo(&f));

    // Choosing an object arms it with its size; the select tool disarms.
    f.SetPage(report.Pages(1));
    text->click();
    EXPECT_EQ(ws().Insertion().ComponentClass, &TpgnMemoView::staticClassInfo());
    // 94.48825 is the centimetre default width from the first test.
    EXPECT_NEAR(ws().Insertion().Width, 94.48825, 1e-9);
    EXPECT_TRUE(text->isChecked());
    EXPECT_FALSE(f.ObjectSelectB()->isChecked());
    f.ObjectSelectB()->click();
    EXPECT_EQ(ws().Insertion().ComponentClass, nullptr);
}
