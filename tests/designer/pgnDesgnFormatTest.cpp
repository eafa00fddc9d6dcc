// The formatting command of the text and frame bars, its pickers and dialogs, the frame-width
// key filter and the format sample.

#include "tests/designer/ToolBarsFixture.h"

#include "designer/surface/pgnDesgnWorkspace.h"
#include "model/pgnClassLine.h"
#include "model/pgnClassView.h"
#include "objects/pgnDMPClass.h"

#include "designer/controls/pgnDesgnCtrls.h"
#include "dialogs/general/pgnFontForm.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using toolbarstest::ToolBarsWindow;

namespace {

TpgnMemoView* memoOf(TpgnComponent* C)
{
    // Null for any component that is not a TpgnMemoView, such as a line or a picture.
    return dynamic_cast<TpgnMemoView*>(C);
}

void typeInto(QComboBox* Box, const char* Text)
{
    // Sets the text and fires returnPressed straight on the editor, with no key events and no
    // focus, so the window's key table never sees this Enter; the box must be editable, or
    // lineEdit is null.
    Box->setEditText(QString::fromUtf8(Text));
    emit Box->lineEdit()->returnPressed();
}

// Keys as Qt delivers them to Receiver, the focused widget: the old text selected and replaced by
// Text.
void typeOver(QWidget* Receiver, const QString& Text)
{
    // Ctrl+A selects the old text so the typed characters replace it.
    QTest::keyClick(Receiver, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Receiver, Text);
}

// The same, then Enter.
void typeAndEnter(QWidget* Receiver, const QString& Text)
{
    typeOver(Receiver, Text);
    QTest::keyClick(Receiver, Qt::Key_Return);
}

// The text bar's view of a text object, one attribute at a time.
QString styleText(const TpgnMemoView* M, TFontStyle Style)
{
    // Returns text rather than a bool so that style checks fit the same QString-valued state
    // function as the alignment and font checks.
    return M->Font()->Style().Contains(Style) ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

TEST_F(ToolBarsWindow, EachCommandIsOneUndoEntryAndUndoRedoStepByCommand)
{
    memo("Memo1", 10, 10, 100, 20);
    memo("Memo2", 150, 10, 100, 20);
    TpgnDesignerForm& f = open();
    select({"Memo1", "Memo2"});
    // The count is taken after opening and selecting because opening already leaves an entry; the
    // test counts only the commands' entries.
    const int start = undoCount();
    button("BoldB")->click();
    typeInto(f.Box(QStringLiteral("FontSizeCB")), "12");
    button("TextAlignCenterB")->click();
    button("FrameAllB")->click();
    // Four commands on two objects make four entries, one per command, not one per object.
    EXPECT_EQ(undoCount(), start + 4);
    for (const char* n : {"Memo1", "Memo2"}) {
        TpgnMemoView* m = memoOf(find(n));
        EXPECT_TRUE(m->Font()->Style().Contains(fsBold)) << n;
        EXPECT_EQ(m->Font()->Size(), 12) << n;
        EXPECT_EQ(m->HAlign(), haCenter) << n;
        EXPECT_EQ(m->Frame()->Typ(), (TpgnFrameTypes{ftLeft, ftRight, ftTop, ftBottom})) << n;
    }

    // Undo goes back one command at a time: first the frame, while the alignment stays.
    f.UndoCmdExecute();
    EXPECT_EQ(memoOf(find("Memo2"))->Frame()->Typ(), TpgnFrameTypes());
    EXPECT_EQ(memoOf(find("Memo2"))->HAlign(), haCenter);
    f.UndoCmdExecute();
    EXPECT_EQ(memoOf(find("Memo2"))->HAlign(), haLeft);
    EXPECT_EQ(memoOf(find("Memo2"))->Font()->Size(), 12);
    f.UndoCmdExecute();
    // The third undo restores size 10, but bold, the first command, is still in force.
    EXPECT_EQ(memoOf(find("Memo2"))->Font()->Size(), 10);
    EXPECT_TRUE(memoOf(find("Memo2"))->Font()->Style().Contains(fsBold));
    // Redo replays in the original order: the size first, then the alignment.
    f.RedoCmdExecute();
    EXPECT_EQ(memoOf(find("Memo2"))->Font()->Size(), 12);
    EXPECT_EQ(memoOf(find("Memo2"))->HAlign(), haLeft);
    f.RedoCmdExecute();
    EXPECT_EQ(memoOf(find("Memo2"))->HAlign(), haCenter);
}

TEST_F(ToolBarsWindow, BadBoxTextsShowTheErrorOnceAndChangeNothing)
{
    // The text object is given a style so the test can check that rejected input also leaves the
    // style attached.
    memo("Memo1", 10, 10, 100, 20)->SetStyle(QStringLiteral("Title"));
    TpgnDesignerForm& f = open();
    select({"Memo1"});
    const int start = undoCount();
    typeInto(f.Box(QStringLiteral("FontSizeCB")), "1x");
    // asked holds each message shown; a single entry proves the error appears once.
    EXPECT_EQ(asked, QStringList{QStringLiteral("'1x' is not a valid integer value")});
    EXPECT_EQ(memoOf(find("Memo1"))->Font()->Size(), 10);
    EXPECT_EQ(memoOf(find("Memo1"))->Style(), QStringLiteral("Title"));
    EXPECT_EQ(undoCount(), start);

    // An empty frame width ends the command at once.
    typeInto(f.Box(QStringLiteral("FrameWidthCB")), "");
    EXPECT_EQ(undoCount(), start);
    // A comma is accepted as the decimal separator: "2,5" gives a width of 2.5 and one entry.
    typeInto(f.Box(QStringLiteral("FrameWidthCB")), "2,5");
    EXPECT_EQ(memoOf(find("Memo1"))->Frame()->Width(), 2.5);
    EXPECT_EQ(undoCount(), start + 1);

    // A font name that is no entry keeps the font but still detaches the style and records.
    memoOf(find("Memo1"))->SetStyle(QStringLiteral("Title"));
    typeInto(f.Box(QStringLiteral("FontNameCB")), "No Such Font Family");
    // A name not in the list leaves the font name as it was, yet the style is cleared and an entry
    // is still recorded.
    EXPECT_NE(memoOf(find("Memo1"))->Font()->Name(), QStringLiteral("No Such Font Family"));
    EXPECT_EQ(memoOf(find("Memo1"))->Style(), QString());
    EXPECT_EQ(undoCount(), start + 2);

    // Nothing selected: nothing recorded.
    f.SelectedObjects().clear();
    button("BoldB")->click();
    EXPECT_EQ(undoCount(), start + 2);
}

// Typed into the focused size box and Enter pressed, as a user does: the window's key table takes
// Enter, so a size that is no whole number shows its error once, not again through the box.
TEST_F(ToolBarsWindow, ASizeThatIsNoWholeNumberShowsOneErrorAndChangesNothing)
{
    memo("Memo1", 10, 10, 100, 20);
    TpgnDesignerForm& f = shown();
    select({"Memo1"});
    const int start = undoCount();
    QComboBox* size = f.Box(QStringLiteral("FontSizeCB"));
    // Letters, a decimal fraction and an exponent are each rejected as an integer; each round must
    // leave the size at 10 and record nothing.
    for (const char* typed : {"abc", "12.5", "1e9"}) {
        SCOPED_TRACE(typed);
        // Cleared each round so that every message is counted for its own input only.
        asked.clear();
        typeAndEnter(focus(size), QString::fromLatin1(typed));
        EXPECT_EQ(asked, QStringList{QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(typed))});
        EXPECT_EQ(memoOf(find("Memo1"))->Font()->Size(), 10);
        EXPECT_EQ(undoCount(), start);
    }
    // A whole number applies, once.
    asked.clear();
    typeAndEnter(focus(size), QStringLiteral("14"));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(memoOf(find("Memo1"))->Font()->Size(), 14);
    EXPECT_EQ(undoCount(), start + 1);
}

// After the error for a size or frame width that is no number the box shows the selected text's
// value again at once, and a click on the text (where Qt delivers it, to the window), which
// changes no selection, leaves it so; the zoom box likewise shows the zoom in force, also after a
// zoom it refuses without an error (NaN, infinite). Nothing changes.
TEST_F(ToolBarsWindow, ABadBoxTextGivesWayToTheValueInForce)
{
    memo("Memo1", 10, 10, 100, 20);
    TpgnDesignerForm& f = shown();
    select({"Memo1"});
    const int start = undoCount();
    TpgnDesignerWorkspace* ws = f.Workspace();
    // The middle of the text, in the surface's widget pixels.
    const TpgnComponent* text = find("Memo1");
    // Report coordinates become widget pixels by multiplying by the workspace scale and adding the
    // surface inset; at scale 1 the x value is AbsLeft + 50 + inset for this 100-wide text.
    const QPoint onText(static_cast<int>((text->AbsLeft() + text->Width() / 2) * ws->Scale()) + pgnSurfaceInset,
                        static_cast<int>((text->AbsTop() + text->Height() / 2) * ws->Scale()) + pgnSurfaceInset);
    const struct
    {
        const char* Box;
        const char* Typed;
        // nullptr: no error.
        const char* Message;
        // The text the box must show both before the bad input and after it.
        const char* Shown;
    } cases[] = {
        {"FontSizeCB", "abc", "'abc' is not a valid integer value", "10"},
        {"FrameWidthCB", ".", "'.' is not a valid floating point value", "1"},
        {"ScaleCB", "abc", "'abc' is not a valid floating point value", "100%"},
        {"ScaleCB", "nan", nullptr, "100%"},
        {"ScaleCB", "inf", nullptr, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Box) + " " + c.Typed);
        QComboBox* box = f.Box(QString::fromLatin1(c.Box));
        // The starting display is asserted first, so a box already showing something else cannot
        // pass by accident.
        ASSERT_EQ(box->currentText(), QString::fromLatin1(c.Shown));
        asked.clear();
        typeAndEnter(focus(box), QString::fromLatin1(c.Typed));
        // A null Message means the rejected zoom shows no error at all.
        EXPECT_EQ(asked, c.Message ? QStringList{QString::fromLatin1(c.Message)} : QStringList());
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.Shown));
        // The click goes to the window handle at the mapped point; it must neither change the
        // selection nor refresh the box to something else.
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, ws->mapTo(&f, onText));
        EXPECT_EQ(f.SelectedObjects(), std::vector<TpgnComponent*>{find("Memo1")});
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.Shown));
    }
    EXPECT_EQ(memoOf(find("Memo1"))->Font()->Size(), 10);
    EXPECT_EQ(memoOf(find("Memo1"))->Frame()->Width(), 1);
    // A scale of 1 is the 100% the zoom box showed throughout.
    EXPECT_EQ(f.Scale(), 1);
    EXPECT_EQ(undoCount(), start);

    // Two texts selected show no size, and so does the box after the error.
    memo("Memo2", 150, 10, 100, 20);
    select({"Memo1", "Memo2"});
    asked.clear();
    QComboBox* size = f.Box(QStringLiteral("FontSizeCB"));
    typeAndEnter(focus(size), QStringLiteral("1x"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("'1x' is not a valid integer value")});
    EXPECT_EQ(size->currentText(), QString());
    EXPECT_EQ(undoCount(), start);
}

// FrameWidthCBKeyDown returns whether a key is let through: digits, one separator (comma or
// period, and only when neither is present yet) and editing keys pass, while letters and minus are
// refused.
TEST_F(ToolBarsWindow, TheFrameWidthBoxTakesDigitsOneSeparatorAndEditingKeys)
{
    TpgnDesignerForm& f = open();
    QComboBox* box = f.Box(QStringLiteral("FrameWidthCB"));
    const struct
    {
        const char* Before;
        int Key;
        const char* Text;
        bool Taken;
    } keys[] = {{"", Qt::Key_1, "1", true},         {"1", Qt::Key_Comma, ",", true},
                {"1", Qt::Key_Period, ".", true},   {"1,5", Qt::Key_Period, ".", false},
                {"1.5", Qt::Key_Comma, ",", false}, {"", Qt::Key_A, "a", false},
                {"", Qt::Key_Minus, "-", false},    {"1", Qt::Key_Backspace, "\b", true},
                {"1", Qt::Key_Left, "", true},      {"1", Qt::Key_Return, "\r", true}};
    for (const auto& k : keys) {
        box->setEditText(QString::fromLatin1(k.Before));
        // The event's text carries the character; an arrow key has none.
        QKeyEvent e(QEvent::KeyPress, k.Key, Qt::NoModifier, QString::fromLatin1(k.Text));
        EXPECT_EQ(f.FrameWidthCBKeyDown(&e), k.Taken) << k.Before << " + " << k.Text;
    }
    // The filter sits on the box's editor.
    box->setEditText(QString());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // A refused letter sent to the editor itself leaves the box empty, proving the filter is
    // installed on the line edit.
    QApplication::sendEvent(box->lineEdit(), &letter);
    EXPECT_EQ(box->currentText(), QString());
}

TEST_F(ToolBarsWindow, FitToGridRoundsHalvesToEvenAndNeverToZero)
{
    // With a 3.77953 grid, Left is 2.5 cells and Top 3.5 cells, while Width is 1 and Height 0.2,
    // both far below one cell.
    TpgnMemoView* m = memo("Memo1", 9.448825, 3.77953 * 3.5, 1, 0.2);
    TpgnDesignerForm& f = open();
    f.SetUnits(duCM);
    // The centimetre unit sets the grid step the expected values are built on.
    ASSERT_DOUBLE_EQ(f.Workspace()->GridX(), 3.77953);
    select({"Memo1"});
    button("SetToGridB")->click();
    // Looked up again, so the checks read the object the report holds after the command.
    m = memoOf(find("Memo1"));
    // Rounding halves to even: 2.5 cells becomes 2 (7.55906), 3.5 becomes 4, and the sizes, which
    // would round to 0, become one cell.
    EXPECT_DOUBLE_EQ(m->Left(), 7.55906);
    EXPECT_DOUBLE_EQ(m->Top(), 3.77953 * 4);
    EXPECT_DOUBLE_EQ(m->Width(), 3.77953);
    EXPECT_DOUBLE_EQ(m->Height(), 3.77953);
}

TEST_F(ToolBarsWindow, RestrictedObjectsAndObjectsWithoutTheAttributeAreLeftAlone)
{
    // The restricted text must keep its alignment, and the line, which has no text alignment, is
    // skipped without an error.
    memo("Memo1", 10, 10, 100, 20)->SetRestrictions(TpgnRestrictions{rfDontModify});
    auto* line = new TpgnLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->SetBounds(10, 50, 100, 0);
    memo("Memo2", 150, 10, 100, 20);
    TpgnDesignerForm& f = open();
    select({"Line1", "Memo1", "Memo2"});
    button("TextAlignRightB")->click();
    EXPECT_EQ(memoOf(find("Memo1"))->HAlign(), haLeft);
    EXPECT_EQ(memoOf(find("Memo2"))->HAlign(), haRight);
    // The bar shows the new state after the alignment commands (three objects: released).
    EXPECT_FALSE(button("TextAlignRightB")->isChecked());

    // Rotation rides in the menu item; the line has none.
    f.RotationPopup()->actions().at(2)->trigger();
    EXPECT_EQ(memoOf(find("Memo2"))->Rotation(), 90);
    EXPECT_EQ(memoOf(find("Memo1"))->Rotation(), 0);

    // FrameAll then FrameNo leaves the four line buttons released.
    select({"Memo2"});
    // FrameAll checks the individual line buttons, so FrameNo must release all four.
    button("FrameAllB")->click();
    EXPECT_TRUE(button("FrameLeftB")->isChecked());
    button("FrameNoB")->click();
    for (const char* n : {"FrameTopB", "FrameBottomB", "FrameLeftB", "FrameRightB"})
        EXPECT_FALSE(button(n)->isChecked()) << n;
}

TEST_F(ToolBarsWindow, ColoursComeFromTheSelectorAndStartFromTheFirstView)
{
    memo("Memo1", 10, 10, 100, 20);
    auto* line = new TpgnLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->SetBounds(10, 50, 100, 0);
    line->Frame()->SetColor(0xFF00FF00);
    TpgnDesignerForm& f = open();
    select({"Line1", "Memo1"});
    // With the line selected first, the selector starts from the line's frame colour, not the
    // text's.
    button("FrameColorB")->click();
    ASSERT_NE(f.ColorSelector(), nullptr);
    EXPECT_EQ(f.ColorSelector()->Color(), 0xFF00FF00u);
    // The frame-colour button gives the selector its tag and its caption.
    EXPECT_EQ(f.ColorSelector()->Tag(), 27);
    EXPECT_EQ(f.ColorSelector()->BtnCaption(), QStringLiteral("Other..."));

    // A picked font colour goes to the text object and into the sample for new text objects.
    select({"Memo1"});
    button("FontColorB")->click();
    f.ColorSelector()->SetColor(0xFF0000FF);
    // The selector's notification is invoked directly after the colour is set, as it would be when
    // the user picks one.
    f.OnColorChanged(f.ColorSelector());
    EXPECT_EQ(memoOf(find("Memo1"))->Font()->Color(), 0xFF0000FFu);
    // A new text object with no parent shows what the sample would give freshly inserted text.
    TpgnMemoView fresh(nullptr);
    f.SampleFormat()->ApplySample(&fresh);
    EXPECT_EQ(fresh.Font()->Color(), 0xFF0000FFu);

    // A fill colour on a report page: the page takes it.
    select({"Page1"});
    button("FillColorB")->click();
    f.ColorSelector()->SetColor(0xFFFFEEDD);
    f.OnColorChanged(f.ColorSelector());
    EXPECT_EQ(static_cast<TpgnReportPage*>(f.Page())->Color(), 0xFFFFEEDDu);
}

TEST_F(ToolBarsWindow, AFillColourOnADialogPageColoursTheSurfaceToo)
{
    auto* dialog = new TpgnDialogPage(&report);
    dialog->SetName(QStringLiteral("Dialog1"));
    TpgnDesignerForm& f = open();
    f.SetPage(dialog);
    select({"Dialog1"});
    // The handler is called with the fill button as its argument, and the fill colour it then
    // applies shows that it chooses the attribute from that button.
    f.FontColorBClick(button("FillColorB"));
    f.ColorSelector()->SetColor(0xFF123456);
    f.OnColorChanged(f.ColorSelector());
    EXPECT_EQ(static_cast<TpgnDialogPage*>(find("Dialog1"))->Color(), 0xFF123456u);
    // On a dialog page the workspace takes the colour too, so the design surface matches the page.
    EXPECT_EQ(f.Workspace()->Color(), 0xFF123456u);
}

TEST_F(ToolBarsWindow, TheSampleTakesTextObjectsOnlyAndGivesNewOnesTheirFormat)
{
    memo("Memo1", 10, 10, 100, 20);
    auto* picture = new TpgnPictureView(band);
    picture->SetName(QStringLiteral("Picture1"));
    picture->SetBounds(200, 10, 30, 30);
    TpgnDesignerForm& f = open();
    select({"Picture1"});
    // A frame set on a picture must not reach the sample, which records text objects only.
    button("FrameAllB")->click();
    EXPECT_EQ(f.SampleFormat()->Memo()->Frame()->Typ(), TpgnFrameTypes());
    select({"Memo1"});
    button("FrameBottomB")->click();
    button("TextAlignBottomB")->click();
    TpgnMemoView fresh(nullptr);
    f.SampleFormat()->ApplySample(&fresh);
    EXPECT_EQ(fresh.Frame()->Typ(), TpgnFrameTypes{ftBottom});
    EXPECT_EQ(fresh.VAlign(), vaBottom);

    // A dot-matrix text object keeps its own font.
    TpgnDMPMemoView dmp(nullptr);
    const QString before = dmp.Font()->Name();
    f.SampleFormat()->ApplySample(&dmp);
    EXPECT_EQ(dmp.Font()->Name(), before);
    EXPECT_EQ(dmp.VAlign(), vaBottom);
}

TEST_F(ToolBarsWindow, TheFontDialogStartsFromTheFirstObjectWithAFontAndGivesItOnlyToObjectsWithOne)
{
    auto* line = new TpgnLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->SetBounds(10, 50, 100, 0);
    TpgnMemoView* m = memo("Memo1", 10, 10, 100, 20);
    // Memo1 gets a distinct font so the test can tell which object the dialog started from; the
    // line before it has no font.
    TpgnFont start;
    start.SetName(QStringLiteral("Courier New"));
    start.SetSize(14);
    m->SetFont(&start);
    memo("Memo2", 150, 10, 100, 20)->SetRestrictions(TpgnRestrictions{rfDontModify});
    memo("Memo3", 300, 10, 100, 20);
    open();
    select({"Line1", "Memo1", "Memo2", "Memo3"});
    QString handed;
    bool ok = false;
    // The registered editor is replaced: it reports the font it receives, changes its size to 20,
    // and returns ok, with false standing for Cancel.
    pgnDialogTable().Editors[QStringLiteral("TpgnFontForm")] = [&](rtl::Persistent* Value) {
        auto* font = dynamic_cast<TpgnFont*>(Value);
        handed = font ? font->Name() + QLatin1Char(' ') + QString::number(font->Size()) : QString();
        if (font)
            font->SetSize(20);
        return ok;
    };
    const int start1 = undoCount();
    button("FontB")->click();
    EXPECT_EQ(handed, QStringLiteral("Courier New 14"));
    // Although the editor changed the size, a cancelled dialog records nothing.
    EXPECT_EQ(undoCount(), start1) << "cancelled";
    ok = true;
    button("FontB")->click();
    EXPECT_EQ(memoOf(find("Memo1"))->Font()->Size(), 20);
    // The restricted Memo2 keeps size 10, while Memo3 receives the dialog's whole font, including
    // the Courier New name.
    EXPECT_EQ(memoOf(find("Memo2"))->Font()->Size(), 10);
    EXPECT_EQ(memoOf(find("Memo3"))->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(undoCount(), start1 + 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ToolBarsWindow, TheHighlightDialogEditsTheFirstTextObjectAndTheOthersTakeIt)
{
    auto* line = new TpgnLineView(band);
    line->SetName(QStringLiteral("Line1"));
    line->SetBounds(10, 50, 100, 0);
    memo("Memo1", 10, 10, 100, 20);
    memo("Memo2", 150, 10, 100, 20);
    TpgnDesignerForm& f = open();
    select({"Line1", "Memo1", "Memo2"});
    rtl::Persistent* handed = nullptr;
    pgnDialogTable().Editors[QStringLiteral("TpgnHighlightEditorForm")] = [&](rtl::Persistent* Value) {
        handed = Value;
        // The cast assumes a text object is handed; the check below confirms it is Memo1, not the
        // line listed first.
        static_cast<TpgnMemoView*>(Value)->Highlight()->SetCondition(QStringLiteral("Value > 0"));
        return true;
    };
    button("HighlightB")->click();
    EXPECT_EQ(handed, find("Memo1"));
    // The condition edited on Memo1 is copied to Memo2 as well.
    EXPECT_EQ(memoOf(find("Memo2"))->Highlight()->Condition(), QStringLiteral("Value > 0"));
    EXPECT_TRUE(asked.isEmpty());
    (void)f;
}

TEST_F(ToolBarsWindow, PrinterStylesToggleOnDotMatrixObjectsOnly)
{
    // Sets up a dot-matrix text DMPMemo1 with no styles and an ordinary Memo2.
    dotMatrixReport(TpgnDMPFontStyles());
    TpgnDesignerForm& f = open();
    select({"DMPMemo1", "Memo2"});
    QAction* wide = f.MenuItem(QStringLiteral("WideMI"));
    wide->trigger();
    EXPECT_EQ(static_cast<TpgnDMPMemoView*>(find("DMPMemo1"))->FontStyle(), TpgnDMPFontStyles{fsxWide});
    // Selecting again refreshes the menu, whose check mark now reflects DMPMemo1's style.
    select({"DMPMemo1"});
    EXPECT_TRUE(wide->isChecked());
    wide->trigger();
    EXPECT_EQ(static_cast<TpgnDMPMemoView*>(find("DMPMemo1"))->FontStyle(), TpgnDMPFontStyles());
    EXPECT_FALSE(wide->isChecked());
}

// Each control of the text bar, used first on a template just opened, makes one undo entry and
// enables Undo (button and menu item) at once; the Undo button then takes the change back.
TEST_F(ToolBarsWindow, EachTextBarControlAsTheFirstChangeEnablesUndoAndTheUndoButtonTakesItBack)
{
    memo("Memo1", 10, 10, 100, 20);
    using State = std::function<QString(const TpgnMemoView*)>;
    const State hAlign = [](const TpgnMemoView* M) { return QString::number(M->HAlign()); };
    const State vAlign = [](const TpgnMemoView* M) { return QString::number(M->VAlign()); };
    // Memo1 is made to differ from what the control sets before the window opens.
    const struct
    {
        const char* Control;
        std::function<void(TpgnMemoView*)> Prepare;
        std::function<void(TpgnDesignerForm&)> Use;
        State Shown;
        QString Expected;
    } cases[] = {
        {"FontNameCB", [](TpgnMemoView* M) { M->Font()->SetName(QStringLiteral("DejaVu Sans")); },
         [](TpgnDesignerForm& F) {
             typeAndEnter(focus(F.Box(QStringLiteral("FontNameCB"))), QStringLiteral("DejaVu Serif"));
         },
         [](const TpgnMemoView* M) { return M->Font()->Name(); }, QStringLiteral("DejaVu Serif")},
        {"FontSizeCB", [](TpgnMemoView* M) { M->Font()->SetSize(10); },
         [](TpgnDesignerForm& F) { typeAndEnter(focus(F.Box(QStringLiteral("FontSizeCB"))), QStringLiteral("12")); },
         [](const TpgnMemoView* M) { return QString::number(M->Font()->Size()); }, QStringLiteral("12")},
        {"FontColorB", [](TpgnMemoView* M) { M->Font()->SetColor(0xFF000000); },
         [this](TpgnDesignerForm& F) {
             QTest::mouseClick(button("FontColorB"), Qt::LeftButton);
             ASSERT_NE(F.ColorSelector(), nullptr);
             // The swatch of column 2, row 1.
             QTest::mouseClick(F.ColorSelector(), Qt::LeftButton, Qt::NoModifier, QPoint(2 * 18 + 10, 1 * 18 + 10));
         },
         [](const TpgnMemoView* M) { return QString::number(M->Font()->Color(), 16); },
         QString::number(pgnSelectorColors()[10], 16)},
        {"BoldB", nullptr, [this](TpgnDesignerForm&) { QTest::mouseClick(button("BoldB"), Qt::LeftButton); },
         [](const TpgnMemoView* M) { return styleText(M, fsBold); }, QStringLiteral("on")},
        {"ItalicB", nullptr, [this](TpgnDesignerForm&) { QTest::mouseClick(button("ItalicB"), Qt::LeftButton); },
         [](const TpgnMemoView* M) { return styleText(M, fsItalic); }, QStringLiteral("on")},
        {"UnderlineB", nullptr, [this](TpgnDesignerForm&) { QTest::mouseClick(button("UnderlineB"), Qt::LeftButton); },
         [](const TpgnMemoView* M) { return styleText(M, fsUnderline); }, QStringLiteral("on")},
        {"TextAlignLeftB", [](TpgnMemoView* M) { M->SetHAlign(haRight); }, nullptr, hAlign, QString::number(haLeft)},
        {"TextAlignCenterB", [](TpgnMemoView* M) { M->SetHAlign(haLeft); }, nullptr, hAlign, QString::number(haCenter)},
        {"TextAlignRightB", [](TpgnMemoView* M) { M->SetHAlign(haLeft); }, nullptr, hAlign, QString::number(haRight)},
        {"TextAlignBlockB", [](TpgnMemoView* M) { M->SetHAlign(haLeft); }, nullptr, hAlign, QString::number(haBlock)},
        {"TextAlignTopB", [](TpgnMemoView* M) { M->SetVAlign(vaBottom); }, nullptr, vAlign, QString::number(vaTop)},
        {"TextAlignMiddleB", [](TpgnMemoView* M) { M->SetVAlign(vaTop); }, nullptr, vAlign, QString::number(vaCenter)},
        {"TextAlignBottomB", [](TpgnMemoView* M) { M->SetVAlign(vaTop); }, nullptr, vAlign, QString::number(vaBottom)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control);
        // Each case destroys the window and starts from a newly opened template.
        form.reset();
        if (c.Prepare)
            c.Prepare(memoOf(find("Memo1")));
        const QString before = c.Shown(memoOf(find("Memo1")));
        // The case must really change something, or the undo check would prove nothing.
        ASSERT_NE(before, c.Expected);
        TpgnDesignerForm& f = shown();
        select({"Memo1"});
        TpgnToolButton* undo = button("UndoB");
        QAction* undoItem = f.MenuItem(QStringLiteral("UndoMI"));
        // Opening leaves one entry, and Undo is disabled while that is the only one; the change
        // makes two and enables it.
        ASSERT_EQ(undoCount(), 1);
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_FALSE(undoItem->isEnabled());

        // Without a Use function, the case is a plain click on the button named by Control.
        if (c.Use)
            c.Use(f);
        else
            QTest::mouseClick(button(c.Control), Qt::LeftButton);
        EXPECT_EQ(c.Shown(memoOf(find("Memo1"))), c.Expected);
        EXPECT_EQ(undoCount(), 2);
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_TRUE(undoItem->isEnabled());

        QTest::mouseClick(undo, Qt::LeftButton);
        EXPECT_EQ(c.Shown(memoOf(find("Memo1"))), before);
        EXPECT_EQ(undoCount(), 1);
        EXPECT_FALSE(undo->isEnabled());
        // Undo leaves the change available to Redo.
        EXPECT_TRUE(button("RedoB")->isEnabled());
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

// Redo by its button puts the change back and leaves Undo enabled: the entry it adds comes after
// the reload that refreshes the tool bars.
TEST_F(ToolBarsWindow, BoldUndoneAndRedoneByTheButtonsLeavesUndoEnabled)
{
    memo("Memo1", 10, 10, 100, 20);
    TpgnDesignerForm& f = shown();
    select({"Memo1"});
    QTest::mouseClick(button("BoldB"), Qt::LeftButton);
    QTest::mouseClick(button("UndoB"), Qt::LeftButton);
    EXPECT_FALSE(memoOf(find("Memo1"))->Font()->Style().Contains(fsBold));
    QTest::mouseClick(button("RedoB"), Qt::LeftButton);
    EXPECT_TRUE(memoOf(find("Memo1"))->Font()->Style().Contains(fsBold));
    // Redo does not create a second entry: the count is back to 2 with nothing left to redo.
    EXPECT_EQ(undoCount(), 2);
    EXPECT_EQ(f.UndoBuffer()->RedoCount(), 0);
    EXPECT_TRUE(button("UndoB")->isEnabled());
    EXPECT_TRUE(f.MenuItem(QStringLiteral("UndoMI"))->isEnabled());
    EXPECT_FALSE(button("RedoB")->isEnabled());
    EXPECT_FALSE(f.MenuItem(QStringLiteral("RedoMI"))->isEnabled());
}

// A value typed into a box and Enter is one entry, and the focus leaving the box afterwards adds
// none; nor does the focus passing through a box that shows the selected object's value.
TEST_F(ToolBarsWindow, ABoxValueIsOneEntryWhenTheFocusLeavesAfterEnterOrPassesThrough)
{
    memo("Memo1", 10, 10, 100, 20);
    TpgnDesignerForm& f = shown();
    select({"Memo1"});
    // Leaving the zoom box neither zooms again nor sends the focus elsewhere.
    QComboBox* zoom = f.ScaleCB();
    // focus returns the widget that holds the focus afterwards; moving on from the zoom box must
    // leave it at 100%.
    ASSERT_EQ(focus(zoom), zoom);
    EXPECT_EQ(focus(f.Box(QStringLiteral("FontSizeCB"))), f.Box(QStringLiteral("FontSizeCB")));
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
    const struct
    {
        const char* Box;
        const char* Text;
    } typed[] = {{"FontSizeCB", "12"},           // an entry of the box
                 {"FontSizeCB", "13"},           // none
                 {"FontNameCB", "DejaVu Serif"}, // Enter reaches the box here: the window keeps only the size box's
                 {"FrameWidthCB", "2"}};
    // Each typed value must add exactly one entry, and the focus then moving to the workspace
    // none.
    int entries = undoCount();
    for (const auto& t : typed) {
        SCOPED_TRACE(std::string(t.Box) + " " + t.Text);
        QComboBox* box = f.Box(QString::fromLatin1(t.Box));
        typeAndEnter(focus(box), QString::fromLatin1(t.Text));
        EXPECT_EQ(undoCount(), ++entries);
        // After Enter the box keeps showing the typed value rather than reverting.
        EXPECT_EQ(box->currentText(), QString::fromLatin1(t.Text));
        EXPECT_EQ(focus(f.Workspace()), f.Workspace());
        EXPECT_EQ(undoCount(), entries) << "the focus left the box";
    }
    TpgnMemoView* m = memoOf(find("Memo1"));
    EXPECT_EQ(m->Font()->Size(), 13);
    EXPECT_EQ(m->Font()->Name(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(m->Frame()->Width(), 2);

    // Shown anew by a selection, the values pass the focus without being applied.
    select({"Page1"});
    select({"Memo1"});
    for (const char* name : {"FontNameCB", "FontSizeCB", "FrameWidthCB"}) {
        SCOPED_TRACE(name);
        QComboBox* box = f.Box(QString::fromLatin1(name));
        ASSERT_FALSE(box->currentText().isEmpty());
        focus(box);
        focus(f.Workspace());
        EXPECT_EQ(undoCount(), entries);
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

// The font dialog opened from the text bar: its choice shows in the name and size boxes and the
// style buttons at once, and is one undo entry.
TEST_F(ToolBarsWindow, TheFontDialogsChoiceShowsOnTheTextBarAtOnce)
{
    memo("Memo1", 10, 10, 100, 20);
    TpgnDesignerForm& f = shown();
    select({"Memo1"});
    QComboBox* name = f.Box(QStringLiteral("FontNameCB"));
    QComboBox* size = f.Box(QStringLiteral("FontSizeCB"));
    // The new text object starts as Arial 10, not bold, so each change below is visible.
    ASSERT_EQ(name->currentText(), QStringLiteral("Arial"));
    ASSERT_EQ(size->currentText(), QStringLiteral("10"));
    ASSERT_FALSE(button("BoldB")->isChecked());
    int dialogs = 0;
    // The hook replaces the modal run; a dialog that is not the font dialog is cancelled, and the
    // font dialog is driven by real clicks and keys on its shown, active window.
    platform::ScopedModalDialogHook hook([&](QDialog& D) {
        auto* dialog = qobject_cast<TpgnFontForm*>(&D);
        if (!dialog)
            return mrCancel;
        ++dialogs;
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QTest::mouseClick(dialog->FontE, Qt::LeftButton);
        typeOver(dialog->FontE, QStringLiteral("DejaVu Sans"));
        QTest::mouseClick(dialog->SizeE, Qt::LeftButton);
        typeOver(dialog->SizeE, QStringLiteral("8"));
        QTest::mouseClick(dialog->BoldB, Qt::LeftButton);
        QTest::mouseClick(dialog->OkB, Qt::LeftButton);
        // Returns whatever result OK gave the dialog, so the caller proceeds as if the user had
        // closed it.
        return static_cast<TModalResult>(dialog->result());
    });
    QTest::mouseClick(button("FontB"), Qt::LeftButton);
    ASSERT_EQ(dialogs, 1);
    TpgnMemoView* m = memoOf(find("Memo1"));
    EXPECT_EQ(m->Font()->Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(m->Font()->Size(), 8);
    EXPECT_TRUE(m->Font()->Style().Contains(fsBold));
    EXPECT_EQ(name->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(size->currentText(), QStringLiteral("8"));
    EXPECT_TRUE(button("BoldB")->isChecked());
    // The opened state plus the dialog's single entry.
    EXPECT_EQ(undoCount(), 2);
    EXPECT_TRUE(button("UndoB")->isEnabled());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

// A family two foundries provide is listed once, by its own name, in the font dialog and the name
// box; chosen there, the template stores that name, which every machine's font list holds.
TEST_F(ToolBarsWindow, AFamilyChosenInTheFontDialogIsStoredWithoutItsFoundry)
{
    // The pattern matches the family alone or followed by a bracketed foundry, the form Qt uses
    // when several foundries offer a family.
    if (QFontDatabase::families().filter(QRegularExpression(QStringLiteral("^C059( \\[|$)"))).isEmpty())
        GTEST_SKIP() << "C059 (fonts-urw-base35) is not installed";
    memo("Memo1", 10, 10, 100, 20);
    TpgnDesignerForm& f = shown();
    select({"Memo1"});
    QComboBox* name = f.Box(QStringLiteral("FontNameCB"));
    QStringList boxed;
    // Every name-box item starting with C059 is collected, so a duplicate listed with its foundry
    // would show up.
    for (int i = 0; i < name->count(); ++i)
        if (name->itemText(i).startsWith(QLatin1String("C059")))
            boxed << name->itemText(i);
    EXPECT_EQ(boxed, QStringList{QStringLiteral("C059")});
    QStringList listed;
    platform::ScopedModalDialogHook hook([&](QDialog& D) {
        auto* dialog = qobject_cast<TpgnFontForm*>(&D);
        if (!dialog)
            return mrCancel;
        dialog->show();
        QApplication::setActiveWindow(dialog);
        for (int i = 0; i < dialog->FontLB->count(); ++i)
            if (dialog->FontLB->item(i)->text().startsWith(QLatin1String("C059")))
                listed << dialog->FontLB->item(i)->text();
        const QList<QListWidgetItem*> c059 = dialog->FontLB->findItems(QStringLiteral("C059"), Qt::MatchExactly);
        // Unless exactly one item matches, the dialog is cancelled, and the name checks below then
        // fail.
        if (c059.size() != 1)
            return mrCancel;
        dialog->FontLB->scrollToItem(c059.first());
        // The click lands at the centre of the item's rectangle in viewport coordinates, after
        // scrolling it into view.
        QTest::mouseClick(dialog->FontLB->viewport(), Qt::LeftButton, {},
                          dialog->FontLB->visualItemRect(c059.first()).center());
        QTest::mouseClick(dialog->OkB, Qt::LeftButton);
        return static_cast<TModalResult>(dialog->result());
    });
    QTest::mouseClick(button("FontB"), Qt::LeftButton);
    EXPECT_EQ(listed, QStringList{QStringLiteral("C059")});
    EXPECT_EQ(memoOf(find("Memo1"))->Font()->Name(), QStringLiteral("C059"));
    EXPECT_EQ(name->currentText(), QStringLiteral("C059"));

    const QString file = dir.filePath(QStringLiteral("c059.qtm"));
    report.SaveToFile(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The saved template must hold the plain family name and no bracketed foundry anywhere.
    EXPECT_TRUE(text.contains("Font.Name=\"C059\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("C059 [")) << text.toStdString();
}
