/*
 * Exercises the frame editor dialog in two ways. One way runs it through pgnRunDesignerDialog with
 * a modal-dialog hook that plays the user: the hook gets the form, edits its controls and returns
 * a modal result, and the test then reads the caller's frame. The other way builds
 * TpgnFrameEditorForm directly, fills it with SetFrame and UpdateControls, and checks Form.Frame()
 * after each click. The fixture pins the format settings for the whole test, so typed widths parse
 * the same on every machine. FrameMessages records any message box instead of showing it.
 */
#include "designer/controls/pgnDesgnCtrls.h"
#include "dialogs/general/pgnEditFrame.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassView.h"
#include "model/pgnDsgnIntf.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"
#include "rtl/FormatSettings.h"

#include "../support/FormatPins.h"
#include "../support/Screenshots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A frame whose four lines are 1 wide and black, with the given sides drawn.
std::unique_ptr<TpgnFrame> frameWith(TpgnFrameTypes Typ)
{
    // Only the side set is chosen; the tests rely on every line otherwise keeping width 1, which
    // the Widths expectations below start from.
    auto Frame = std::make_unique<TpgnFrame>();
    Frame->SetTyp(Typ);
    return Frame;
}

// Lets a whole frame's widths be checked in one EXPECT_EQ; the defaulted operator== compares the
// doubles exactly, field by field.
struct Widths
{
    double Left, Right, Top, Bottom;
    bool operator==(const Widths&) const = default;
};

Widths widthsOf(const TpgnFrame& Frame)
{
    // The order Left, Right, Top, Bottom matches the Widths fields and therefore the brace
    // initialisers in the cases.
    return {Frame.LeftLine()->Width(), Frame.RightLine()->Width(), Frame.TopLine()->Width(),
            Frame.BottomLine()->Width()};
}

// Gives gtest a readable form for both sides when a Widths comparison fails.
std::ostream& operator<<(std::ostream& Out, const Widths& W)
{
    return Out << W.Left << ' ' << W.Right << ' ' << W.Top << ' ' << W.Bottom;
}

// Records every message box and answers OK.
struct FrameMessages
{
    QStringList Texts;
    // While this member lives, every message box is recorded in order and answered OK, so a test
    // can count and read the errors afterwards.
    platform::ScopedMessageBoxHook Hook{[this](const platform::MessageBoxRequest& R) {
        Texts << R.Text;
        return mrOk;
    }};
};

class FrameEditor : public ::testing::Test
{
protected:
    void SetUp() override { pgnDialogsInitialize(); }
    // As a member, the pin is in force for the whole test, including SetUp.
    rtl::ScopedFormatSettings Pin{testsupport::pointSettings()};
};

// The line list's entry, what is typed into the width box, and the widths the caller then has.
struct WidthCase
{
    // Index into FrameLineCB: 0 is All Frame Lines, then 1 to 4 are Left, Right, Top and Bottom,
    // as the cases show.
    int Line;
    const char* Typed;
    Widths Expected;
};

TEST_F(FrameEditor, OkAppliesTheTypedWidthToTheChosenLineOnly)
{
    // For example {4, "0,5"} selects Bottom Line, so only the bottom width becomes 0.5 and the
    // other three stay at 1. With point settings pinned, both "1,5" and "1.5" must still give 1.5.
    const WidthCase Cases[] = {
        {3, "1,5", {1, 1, 1.5, 1}},   // Top Line, decimal comma
        {3, "1.5", {1, 1, 1.5, 1}},   // Top Line, decimal point
        {4, "0,5", {1, 1, 1, 0.5}},   // Bottom Line
        {2, "3", {1, 3, 1, 1}},       // Right Line
        {1, "2", {2, 1, 1, 1}},       // Left Line
        {0, "2.5", {2.5, 2.5, 2.5, 2.5}}, // All Frame Lines
    };
    for (const WidthCase& C : Cases) {
        SCOPED_TRACE(C.Typed);
        // A fresh frame per case keeps one case's width from carrying into the next.
        auto Frame = frameWith({ftLeft, ftRight, ftTop, ftBottom});
        // The dialog must open exactly once; a width the form rejects would show it again, as the
        // third test shows.
        int Shown = 0;
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            ++Shown;
            auto& Form = dynamic_cast<TpgnFrameEditorForm&>(D);
            EXPECT_EQ(Form.parentWidget(), nullptr); // no designer window
            Form.FrameLineCB->setCurrentIndex(C.Line);
            // keyClicks adds to the box's text, which starts at the line's width, so it is cleared
            // first.
            Form.FrameWidthCB->lineEdit()->clear();
            // No Return is pressed, so pressing OK itself has to pick up the width still waiting
            // in the edit box.
            QTest::keyClicks(Form.FrameWidthCB->lineEdit(), QLatin1String(C.Typed));
            return mrOk;
        });
        EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnFrameEditorForm"), Frame.get()));
        EXPECT_EQ(Shown, 1);
        EXPECT_EQ(widthsOf(*Frame), C.Expected);
    }
}

TEST_F(FrameEditor, CancelChangesNothingAfterEdits)
{
    auto Frame = frameWith({ftTop, ftBottom});
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnFrameEditorForm&>(D);
        // It opens showing exactly the sides the frame has.
        EXPECT_TRUE(Form.FrameTopB->isChecked());
        EXPECT_TRUE(Form.FrameBottomB->isChecked());
        EXPECT_FALSE(Form.FrameLeftB->isChecked());
        EXPECT_FALSE(Form.FrameRightB->isChecked());
        EXPECT_EQ(Form.FrameLineCB->currentText(), QStringLiteral("Left Line"));
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Frame Editor"));
        // These edits reach Form.Frame() at once (the width reads 4 below). Answering Cancel must
        // still leave the caller's sides, shadow and widths as they were.
        Form.FrameAllB->click();
        Form.ShadowB->click();
        Form.FrameWidthCB->setEditText(QStringLiteral("4"));
        // Return is what commits the typed width to the current line.
        QTest::keyClick(Form.FrameWidthCB->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Form.Frame()->LeftLine()->Width(), 4);
        return mrCancel;
    });
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnFrameEditorForm"), Frame.get()));
    EXPECT_EQ(Frame->Typ(), TpgnFrameTypes({ftTop, ftBottom}));
    EXPECT_FALSE(Frame->DropShadow());
    EXPECT_EQ(widthsOf(*Frame), (Widths{1, 1, 1, 1}));
}

TEST_F(FrameEditor, WidthThatIsNoNumberIsShownAndTheFrameKeepsItsWidth)
{
    // Declared before the form, so the message hook outlives it and also catches the errors raised
    // later through OK.
    FrameMessages Shown;
    TpgnFrameEditorForm Form;
    Form.SetFrame(frameWith({ftTop}).get());
    // Fills the controls from the frame, so the width box starts at 1; that is the text it falls
    // back to after the bad entry.
    Form.UpdateControls();
    Form.FrameWidthCB->setEditText(QStringLiteral("abc"));
    QTest::keyClick(Form.FrameWidthCB->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Shown.Texts, QStringList{QStringLiteral("'abc' is not a valid floating point value")});
    EXPECT_EQ(Form.Frame()->LeftLine()->Width(), 1);
    EXPECT_EQ(Form.FrameWidthCB->currentText(), QStringLiteral("1"));

    // Through OK: the error, then the dialog again; the second answer is Cancel.
    auto Frame = frameWith({ftTop});
    int Shows = 0;
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& F = dynamic_cast<TpgnFrameEditorForm&>(D);
        // First showing: a bad shadow width answered with OK raises the error and reopens the
        // dialog. The second showing finds the box back at the frame's shadow width of 4.
        if (++Shows == 1) {
            F.ShadowWidthCB->setEditText(QStringLiteral("x"));
            return mrOk;
        }
        EXPECT_EQ(F.ShadowWidthCB->currentText(), QStringLiteral("4"));
        return mrCancel;
    });
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnFrameEditorForm"), Frame.get()));
    EXPECT_EQ(Shows, 2);
    // One message from the first half and one from OK.
    EXPECT_EQ(Shown.Texts.size(), 2);
    EXPECT_EQ(Shown.Texts.last(), QStringLiteral("'x' is not a valid floating point value"));
    EXPECT_EQ(Frame->ShadowWidth(), 4);
}

TEST_F(FrameEditor, SideButtonsAllAndNone)
{
    TpgnFrameEditorForm Form;
    // Without SetFrame the form's frame starts with no sides, so the first click of Top gives
    // exactly {ftTop}.
    Form.UpdateControls();
    Form.FrameTopB->click();
    EXPECT_EQ(Form.Frame()->Typ(), TpgnFrameTypes({ftTop}));
    Form.FrameRightB->click();
    EXPECT_EQ(Form.Frame()->Typ(), TpgnFrameTypes({ftTop, ftRight}));
    Form.FrameTopB->click();
    EXPECT_EQ(Form.Frame()->Typ(), TpgnFrameTypes({ftRight}));
    Form.FrameAllB->click();
    EXPECT_EQ(Form.Frame()->Typ(), TpgnFrameTypes({ftLeft, ftRight, ftTop, ftBottom}));
    EXPECT_TRUE(Form.FrameLeftB->isChecked() && Form.FrameBottomB->isChecked());

    // No Frame clears the sides and keeps the lines' widths and colours.
    Form.FrameLineCB->setCurrentIndex(3);
    Form.Frame()->TopLine()->SetColor(0xFFFF0000);
    Form.FrameWidthCB->setEditText(QStringLiteral("3"));
    QTest::keyClick(Form.FrameWidthCB->lineEdit(), Qt::Key_Return);
    Form.FrameNoB->click();
    EXPECT_TRUE(Form.Frame()->Typ().IsEmpty());
    EXPECT_FALSE(Form.FrameTopB->isChecked());
    EXPECT_EQ(Form.Frame()->TopLine()->Width(), 3);
    EXPECT_EQ(Form.Frame()->TopLine()->Color(), 0xFFFF0000u);
}

TEST_F(FrameEditor, SelectorsAndShadowReportBackToTheCurrentLine)
{
    TpgnFrameEditorForm Form;
    Form.UpdateControls();
    Form.FrameLineCB->setCurrentIndex(3); // Top Line

    // The colour selector records in its tag which button opened it, so a later release knows to
    // colour the line and not the shadow.
    Form.FrameColorB->click();
    EXPECT_TRUE(Form.ColorSelector->isVisible());
    EXPECT_EQ(Form.ColorSelector->Tag(), TpgnFrameEditorForm::tagFrameColor);
    Form.ColorSelector->ReleaseAt(14, 32); // second row, first column
    // Row 1, column 0 maps to index 8, and moving x by 18 reaches index 9 further down. So a row
    // holds 8 colours and a column is 18 wide.
    const TAlphaColor Chosen = pgnSelectorColors()[8];
    EXPECT_EQ(Form.Frame()->TopLine()->Color(), Chosen);
    // Only the current line (Top) takes the colour.
    EXPECT_EQ(Form.Frame()->LeftLine()->Color(), 0xFF000000u);

    Form.FrameStyleB->click();
    EXPECT_TRUE(Form.LineSelector->isVisible());
    Form.LineSelector->ReleaseAt(20, 5 + 2 * 16 + 8); // third row: dots
    EXPECT_EQ(Form.Frame()->TopLine()->Style(), fsDot);
    EXPECT_EQ(Form.Frame()->BottomLine()->Style(), fsSolid);

    // The same selector is reused with another tag. The top line keeping Chosen shows that this
    // release went to the shadow only.
    Form.ShadowColorB->click();
    Form.ColorSelector->ReleaseAt(14 + 18, 32);
    EXPECT_EQ(Form.Frame()->ShadowColor(), pgnSelectorColors()[9]);
    EXPECT_EQ(Form.Frame()->TopLine()->Color(), Chosen);

    Form.ShadowB->click();
    EXPECT_TRUE(Form.Frame()->DropShadow());
    // setCurrentIndex does not emit activated in Qt, so the test emits it as a user's choice
    // would; entry 5 gives width 6.
    Form.ShadowWidthCB->setCurrentIndex(5);
    emit Form.ShadowWidthCB->activated(5);
    EXPECT_EQ(Form.Frame()->ShadowWidth(), 6);

    // "All Frame Lines" passes the left line's values to every line.
    Form.FrameLineCB->setCurrentIndex(0);
    EXPECT_EQ(Form.Frame()->TopLine()->Color(), 0xFF000000u);
    EXPECT_EQ(Form.Frame()->TopLine()->Style(), fsSolid);
}

TEST_F(FrameEditor, Grab)
{
    TpgnFrameEditorForm Form;
    Form.SetFrame(frameWith({ftTop, ftLeft}).get());
    Form.UpdateControls();
    // Saves a picture of the form showing top and left sides, for looking at rather than
    // asserting.
    testsupport::saveGrab(Form, "frame_editor.png");
}

} // namespace
