// The designer window's tool bars: their controls, the refresh after a selection change, the zoom
// box, the grid and guides items, the options dialog, the style box and the hint balloon.

#include "tests/designer/ToolBarsFixture.h"

#include "designer/surface/pgnDesgnWorkspace.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassStyle.h"
#include "objects/pgnDMPClass.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <limits>

using toolbarstest::ToolBarsWindow;

namespace {

// Collects the names in Names whose button is checked, in the order of Names, so a test can
// compare every pressed state button against one expected list.
QStringList pressedOf(TpgnDesignerForm& F, std::initializer_list<const char*> Names)
{
    QStringList result;
    for (const char* n : Names)
        if (F.Button(QString::fromLatin1(n))->isChecked())
            result << QString::fromLatin1(n);
    return result;
}

// Buttons whose checked state mirrors the selection's font style, text alignment, frame lines and
// shadow; an expected list from pressedOf follows this order.
const std::initializer_list<const char*> kStateButtons = {
    "BoldB",           "ItalicB",       "UnderlineB",       "TextAlignLeftB", "TextAlignCenterB",
    "TextAlignRightB", "TextAlignBlockB", "TextAlignTopB",  "TextAlignMiddleB", "TextAlignBottomB",
    "FrameTopB",       "FrameBottomB",  "FrameLeftB",       "FrameRightB",    "ShadowB"};

} // namespace

TEST_F(ToolBarsWindow, TheBarsCarryTheirControlsWithTagsAndHints)
{
    TpgnDesignerForm& f = open();
    // Each row pairs a button's name with its "Tag" property and its hint text; several buttons
    // share Tag 60 and several have 0, so the tag alone does not tell controls apart.
    const struct
    {
        const char* Name;
        int Tag;
        const char* Hint;
    } controls[] = {{"BoldB", 2, "Bold"},          {"TextAlignBlockB", 10, "Justify"},
                    {"TextAlignBottomB", 13, "Align Bottom"}, {"FrameTopB", 20, "Top Line"},
                    {"FrameAllB", 24, "All Frame Lines"},     {"ShadowB", 32, "Shadow"},
                    {"FillColorB", 26, "Background Color"},   {"FrameStyleB", 28, "Frame Style"},
                    {"SetToGridB", 31, "Fit to Grid"},        {"AlignLeftsB", 60, "Align Left"},
                    {"CenterVertB", 60, "Center Vertically in Band"}, {"SameHeightB", 0, "Same Height"},
                    {"FontB", 0, "Font Settings"},            {"CutB", 0, "Cut"},
                    {"ShowGridB", 0, "Show Grid"}};
    for (const auto& c : controls) {
        TpgnToolButton* b = f.Button(QString::fromLatin1(c.Name));
        ASSERT_NE(b, nullptr) << c.Name;
        EXPECT_EQ(b->property("Tag").toInt(), c.Tag) << c.Name;
        EXPECT_EQ(b->Hint(), QString::fromLatin1(c.Hint)) << c.Name;
    }
    // The boxes carry tags too: the style box 33, the font name box 0, the size box 1 and the
    // frame width box 29.
    for (const auto& [box, tag] : {std::pair{"StyleCB", 33}, {"FontNameCB", 0}, {"FontSizeCB", 1}, {"FrameWidthCB", 29}})
        EXPECT_EQ(f.Box(QString::fromLatin1(box))->property("Tag").toInt(), tag) << box;
    QStringList sizes;
    for (int i = 0; i < f.Box(QStringLiteral("FontSizeCB"))->count(); ++i)
        sizes << f.Box(QStringLiteral("FontSizeCB"))->itemText(i);
    // The size box lists every entry in this exact order, from 5 up to 72, with gaps above 12.
    EXPECT_EQ(sizes.join(QLatin1Char(' ')), QStringLiteral("5 6 7 8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72"));

    // isVisibleTo checks visibility relative to the form, so these hold even though the form
    // itself was only opened, not shown.
    EXPECT_FALSE(f.ToolBar(QStringLiteral("ExtraToolsTB"))->isVisibleTo(&f));
    EXPECT_TRUE(f.ToolBar(QStringLiteral("AlignTB"))->isVisibleTo(&f));
    EXPECT_FALSE(f.Button(QStringLiteral("RunScriptB"))->isVisibleTo(&f));
    QStringList angles;
    // Each rotation entry's text and its HelpContext joined by '='; every angle's label carries
    // the same number as its help context.
    for (QAction* a : f.RotationPopup()->actions())
        angles << a->text() + QLatin1Char('=') + a->property("HelpContext").toString();
    EXPECT_EQ(angles.join(QLatin1Char(' ')), QStringLiteral("0°=0 45°=45 90°=90 180°=180 270°=270"));
    // The printer style popup holds nine entries, the last being "15 cpi".
    EXPECT_EQ(f.DMPPopup()->actions().size(), 9);
    EXPECT_EQ(f.DMPPopup()->actions().last()->text(), QStringLiteral("15 cpi"));
}

TEST_F(ToolBarsWindow, OneTextObjectShowsItsFontAlignmentAndFrame)
{
    TpgnMemoView* m = memo("Memo1", 10, 10, 100, 20);
    TpgnFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(10);
    font.SetStyle(TFontStyles{fsBold});
    m->SetFont(&font);
    m->SetHAlign(haCenter);
    m->SetVAlign(vaBottom);
    // Top and left frame lines only, so just FrameTopB and FrameLeftB should show pressed.
    m->Frame()->SetTyp(TpgnFrameTypes{ftTop, ftLeft});
    m->Frame()->SetWidth(1);
    TpgnDesignerForm& f = open();
    select({"Memo1"});
    EXPECT_EQ(f.Box(QStringLiteral("FontNameCB"))->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(f.Box(QStringLiteral("FontSizeCB"))->currentText(), QStringLiteral("10"));
    // Bold, centred horizontally, bottom aligned, top and left lines: five buttons, listed in
    // kStateButtons order.
    EXPECT_EQ(pressedOf(f, kStateButtons),
              (QStringList{"BoldB", "TextAlignCenterB", "TextAlignBottomB", "FrameTopB", "FrameLeftB"}));
    EXPECT_EQ(f.Box(QStringLiteral("FrameWidthCB"))->currentText(), QStringLiteral("1"));
    // The fourth width entry is "1.5" under the default separator; it is checked again under a
    // comma separator below.
    EXPECT_EQ(f.Box(QStringLiteral("FrameWidthCB"))->itemText(3), QStringLiteral("1.5"));
    EXPECT_EQ(f.Box(QStringLiteral("StyleCB"))->currentText(), QStringLiteral("No style"));

    // A fractional size shows rounded; the width entries follow the user's decimal separator.
    font.SetSize(10.6f);
    m = static_cast<TpgnMemoView*>(find("Memo1"));
    m->SetFont(&font);
    // While comma is in scope the format settings use a decimal comma, and UpdateControls rebuilds
    // the width entries with it: "1.5" becomes "1,5".
    rtl::ScopedFormatSettings comma(testsupport::commaSettings());
    f.UpdateControls();
    EXPECT_EQ(f.Box(QStringLiteral("FontSizeCB"))->currentText(), QStringLiteral("11"));
    EXPECT_EQ(f.Box(QStringLiteral("FrameWidthCB"))->itemText(3), QStringLiteral("1,5"));
}

TEST_F(ToolBarsWindow, EnablingFollowsWhatIsSelected)
{
    memo("Memo1", 10, 10, 100, 20);
    auto* line = new TpgnLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->SetBounds(10, 50, 100, 0);
    TpgnDesignerForm& f = open();
    // A name counts as enabled when its button or box exists and is enabled; otherwise a menu item
    // of that name is tried, so "EditMI" is found through MenuItem.
    auto enabled = [&](std::initializer_list<const char*> Names) {
        QStringList result;
        for (const char* n : Names) {
            const QString name = QString::fromLatin1(n);
            QWidget* w = f.Button(name) ? static_cast<QWidget*>(f.Button(name)) : f.Box(name);
            if (w && w->isEnabled())
                result << name;
            else if (QAction* a = f.MenuItem(name); a && a->isEnabled())
                result << name;
        }
        return result;
    };
    const auto some = {"FontNameCB", "BoldB",     "FontB",      "TextAlignLeftB", "StyleCB",    "HighlightB",
                       "FrameTopB",  "FrameColorB", "FillColorB", "CutB",         "CopyB",      "SetToGridB",
                       "GroupB",     "UngroupB",  "EditMI"};

    // A text object and a line: the text tools are open to both, but show nothing.
    select({"Memo1", "Line1"});
    // With a text and a line selected everything but EditMI is open, yet no state button is
    // pressed and the font name box is empty.
    EXPECT_EQ(enabled(some), (QStringList{"FontNameCB", "BoldB", "FontB", "TextAlignLeftB", "StyleCB", "HighlightB",
                                          "FrameTopB", "FrameColorB", "FillColorB", "CutB", "CopyB", "SetToGridB",
                                          "GroupB", "UngroupB"}));
    EXPECT_TRUE(pressedOf(f, kStateButtons).isEmpty());
    EXPECT_EQ(f.Box(QStringLiteral("FontNameCB"))->currentText(), QString());

    // The line alone has no font, no frame-line buttons and no text tools.
    select({"Line1"});
    // Only colour of frame, clipboard, grid fit, grouping and the edit item stay open for the
    // line.
    EXPECT_EQ(enabled(some), (QStringList{"FrameColorB", "CutB", "CopyB", "SetToGridB", "GroupB", "UngroupB", "EditMI"}));

    // Only the page: nothing to cut, move to the grid or group.
    select({"Page1"});
    // With the page selected the clipboard, grid fit and grouping close while font, frame and fill
    // tools stay open.
    EXPECT_EQ(enabled(some), (QStringList{"FontNameCB", "BoldB", "FontB", "FrameTopB", "FrameColorB", "FillColorB",
                                          "EditMI"}));
    // The code tab cuts and copies its text.
    f.SetPage(nullptr);
    EXPECT_TRUE(f.Button(QStringLiteral("CutB"))->isEnabled());
    EXPECT_TRUE(f.Button(QStringLiteral("CopyB"))->isEnabled());
    EXPECT_FALSE(f.ScaleCB()->isEnabled());
}

TEST_F(ToolBarsWindow, ADotMatrixPageClosesTheFontLookAndFillToolsAndShowsPrinterStyles)
{
    // The dot-matrix memo is given bold and 15 cpi, the two entries expected checked at the end.
    dotMatrixReport(TpgnDMPFontStyles{fsxBold, fsx15cpi});
    TpgnDesignerForm& f = open();
    // Three selections: the dot-matrix text alone, with an ordinary text, and the page; the font
    // look and fill tools stay closed in each.
    for (auto sel : {std::initializer_list<const char*>{"DMPMemo1"}, {"DMPMemo1", "Memo2"}, {"Page1"}}) {
        select(sel);
        for (const char* n : {"FontNameCB", "FontSizeCB", "StyleCB", "FrameWidthCB"})
            EXPECT_FALSE(f.Box(QString::fromLatin1(n))->isEnabled()) << n;
        for (const char* n : {"BoldB", "ItalicB", "UnderlineB", "FontColorB", "HighlightB", "RotateB", "FrameColorB",
                              "FrameStyleB", "FillColorB"})
            EXPECT_FALSE(f.Button(QString::fromLatin1(n))->isEnabled()) << n;
    }
    select({"DMPMemo1"});
    EXPECT_TRUE(f.Button(QStringLiteral("FontB"))->isEnabled());
    bool dialog = false;
    // The font dialog is swapped for a stub that records a call; "return dialog = true" both sets
    // the flag and reports success.
    pgnDialogTable().Editors[QStringLiteral("TpgnFontForm")] = [&](rtl::Persistent*) { return dialog = true; };
    f.Button(QStringLiteral("FontB"))->click();
    EXPECT_FALSE(dialog) << "printer styles in place of the font dialog";
    // FontB on a dot-matrix text shows the printer style popup in place of the dialog.
    EXPECT_TRUE(f.DMPPopup()->isVisible());
    f.DMPPopup()->hide();
    QStringList checked;
    for (QAction* a : f.DMPPopup()->actions())
        if (a->isChecked())
            checked << a->objectName();
    // The checked popup entries match the styles set on the memo: bold and 15 cpi.
    EXPECT_EQ(checked, (QStringList{"BoldMI", "N15cpiMI"}));
}

TEST_F(ToolBarsWindow, TheZoomBoxReadsPercentagesAndPageFitsAndRefusesWhatIsNoNumber)
{
    TpgnDesignerForm& f = open();
    // The zoom of a page fit depends on the scroll box's size; at 840 by 500, entry 6 comes to
    // 101%.
    f.ScrollBox()->resize(840, 500);
    f.ScaleCB()->setCurrentIndex(6);
    f.ScaleCBClick();
    EXPECT_EQ(f.ScaleCB()->currentText(), QStringLiteral("101%"));
    EXPECT_DOUBLE_EQ(f.Scale(), 1.01);

    const struct
    {
        const char* Typed;
        double Scale;
    } typed[] = {{"150 %", 1.5}, {"150", 1.5}, {"", 1.5}, {"abc", 1.5}, {"inf", 1.5}, {"nan", 1.5}, {"1e999", 1.5}};
    for (const auto& t : typed) {
        // asked holds the messages shown; it is cleared so each entry starts from none.
        asked.clear();
        f.ScaleCB()->setEditText(QString::fromLatin1(t.Typed));
        emit f.ScaleCB()->lineEdit()->returnPressed();
        EXPECT_EQ(f.Scale(), t.Scale) << t.Typed;
        EXPECT_FALSE(std::isnan(f.Scale())) << t.Typed;
    }
    f.ScaleCB()->setEditText(QStringLiteral("abc"));
    asked.clear();
    emit f.ScaleCB()->lineEdit()->returnPressed();
    // A text that is no number brings exactly one message naming it.
    EXPECT_EQ(asked, QStringList{QStringLiteral("'abc' is not a valid floating point value")});

    // A page without width has no page-width or whole-page zoom; the box shows the zoom in force.
    static_cast<TpgnReportPage*>(f.Page())->SetPaperWidth(0);
    for (int entry : {6, 7}) {
        f.ScaleCB()->setCurrentIndex(entry);
        f.ScaleCBClick();
        EXPECT_EQ(f.Scale(), 1.5) << entry;
        EXPECT_EQ(f.ScaleCB()->currentText(), QStringLiteral("150%")) << entry;
    }
}

// A zoom typed into the box is taken as typed: Qt's completion would make "20" the entry "200%".
TEST_F(ToolBarsWindow, AZoomTypedIntoTheBoxIsTakenAsTyped)
{
    TpgnDesignerForm& f = shown();
    const struct
    {
        const char* Typed;
        double Scale;
    } typed[] = {{"20", 0.2}, {"5", 0.05}, {"15", 0.15}, {"100", 1}, {"2000", 20}};
    for (const auto& t : typed) {
        // The zoom box may hand its focus to its line edit, so keys go to whichever got it.
        QWidget* box = focus(f.ScaleCB());
        ASSERT_TRUE(box == f.ScaleCB() || box == f.ScaleCB()->lineEdit());
        // Ctrl+A selects the previous entry so that the typed keys replace it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(t.Typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(f.Scale(), t.Scale) << t.Typed;
    }
}

TEST_F(ToolBarsWindow, GridGuidesAndOptionsItemsDriveTheViewState)
{
    page->HGuides().Add(QStringLiteral("50"));
    page->VGuides().Add(QStringLiteral("80"));
    TpgnDesignerForm& f = open();
    EXPECT_TRUE(f.Button(QStringLiteral("ShowGridB"))->isChecked());
    f.Button(QStringLiteral("ShowGridB"))->click();
    EXPECT_FALSE(f.ShowGrid());
    // Hiding the grid reaches both the form's state and the workspace's drawing.
    EXPECT_FALSE(f.Workspace()->ShowGrid());
    f.Button(QStringLiteral("AlignToGridB"))->click();
    EXPECT_FALSE(f.GridAlign());
    f.SetShowGrid(true);
    EXPECT_TRUE(f.Button(QStringLiteral("ShowGridB"))->isChecked());

    // Deleting the guides must add exactly one undo step, counted from here.
    const int before = undoCount();
    f.MenuItem(QStringLiteral("DeleteGuidesMI"))->trigger();
    EXPECT_EQ(static_cast<TpgnReportPage*>(f.Page())->HGuides().Count(), 0);
    EXPECT_EQ(static_cast<TpgnReportPage*>(f.Page())->VGuides().Count(), 0);
    EXPECT_EQ(undoCount(), before + 1);
    // Pages(0) is the data page, where the guide item adds no undo step.
    f.SetPage(report.Pages(0));
    f.MenuItem(QStringLiteral("DeleteGuidesMI"))->trigger();
    EXPECT_EQ(undoCount(), before + 1) << "not on a data page";
    f.SetPage(report.Pages(1));

    // The options dialog changes the units: the report pages keep them.
    bool asked = false;
    // The options editor is stubbed: it records that it got no object and changes the units to
    // inches as the dialog would.
    pgnDialogTable().Editors[QStringLiteral("TpgnOptionsEditor")] = [&](rtl::Persistent* Value) {
        asked = Value == nullptr;
        f.SetUnits(duInches);
        return true;
    };
    f.MenuItem(QStringLiteral("OptionsMI"))->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(f.OldUnits(), duInches);
    // Leaving the report page and coming back shows the units were kept rather than reset.
    f.SetPage(report.Pages(0));
    f.SetPage(report.Pages(1));
    EXPECT_EQ(f.Units(), duInches);
}

TEST_F(ToolBarsWindow, TheStyleBoxListsTheReportsStylesAfterNoStyle)
{
    TpgnStyles* styles = report.Styles();
    styles->Add()->SetName(QStringLiteral("Title"));
    styles->Add()->SetName(QStringLiteral("Body"));
    TpgnDesignerForm& f = open();
    QComboBox* box = f.Box(QStringLiteral("StyleCB"));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // "No style" comes first, then the report's styles in the order they were added.
    EXPECT_EQ(items, (QStringList{"No style", "Title", "Body"}));
}

TEST_F(ToolBarsWindow, TheHintBalloonSitsUnderTheControlWithItsText)
{
    TpgnDesignerForm& f = open();
    f.resize(988, 610);
    f.show();
    TpgnToolButton* bold = f.Button(QStringLiteral("BoldB"));
    // An Enter event sent straight to the button shows the balloon without moving the mouse.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bold, &enter);
    ASSERT_TRUE(f.HintPanel()->isVisible());
    EXPECT_EQ(f.HintLabel()->text(), QStringLiteral("Bold"));
    const QRect text = QFontMetrics(f.HintLabel()->font())
                           .boundingRect(QRect(0, 0, 1000, 300), Qt::TextWordWrap, QStringLiteral("Bold"));
    // The balloon is the word-wrapped text's width plus 12 pixels of margin.
    EXPECT_EQ(f.HintPanel()->width(), text.width() + 12);
    // The button's bottom centre in form coordinates: the balloon's top sits there and its centre
    // lies within a pixel of it.
    const QPoint below = bold->mapTo(&f, QPoint(bold->width() / 2, bold->height()));
    EXPECT_EQ(f.HintPanel()->y(), below.y());
    EXPECT_NEAR(f.HintPanel()->x() + f.HintPanel()->width() / 2.0, below.x(), 1);
    testsupport::saveGrab(f, "designer_toolbars_hint.png");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bold, &leave);
    EXPECT_FALSE(f.HintPanel()->isVisible());

    // The first button has no room on its left: the balloon starts at its left edge.
    TpgnToolButton* first = f.Button(QStringLiteral("NewB"));
    // The first button is entered through the handler directly; a centred balloon would start left
    // of the form, so it starts at the button's left edge instead.
    f.NewPageBMouseEnter(first);
    EXPECT_EQ(f.HintPanel()->x(), first->mapTo(&f, QPoint(0, 0)).x());
    f.close();
}

TEST_F(ToolBarsWindow, TheWindowWithItsToolBarsAsItLooks)
{
    TpgnMemoView* m = memo("Memo1", 40, 10, 200, 30);
    // All four frame lines, so the frame buttons show pressed in the saved picture.
    m->Frame()->SetTyp(TpgnFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    TpgnDesignerForm& f = open();
    f.resize(1100, 640);
    f.show();
    select({"Memo1"});
    const QImage shot = f.grab().toImage();
    shot.save(testsupport::screenshotPath(QStringLiteral("designer_toolbars.png")));
    // Every bar lies inside the window, above the page tabs.
    for (const char* bar : {"TextTB", "FrameTB", "AlignTB"}) {
        QToolBar* tb = f.ToolBar(QString::fromLatin1(bar));
        const QRect r(tb->mapTo(&f, QPoint(0, 0)), tb->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), f.size()).contains(r)) << bar;
        // Each bar's bottom must lie above the top of the page tabs.
        EXPECT_LT(r.bottom(), f.Tabs()->mapTo(&f, QPoint(0, 0)).y()) << bar;
    }
    f.close();
}
