/*
 * Drives the general designer dialogs (picture, lines, tab order, about, font and find) as a user
 * would and checks what reaches the edited object. Most tests run a dialog through
 * pgnRunDesignerDialog or a dialog table slot while a ScopedModalDialogHook works the open form
 * and returns its answer, so OK and Cancel show in both the return value and the object. Message
 * boxes and opened links are caught by scoped hooks, and format settings are pinned per case.
 * GeneralDialogHooks answers file dialogs with a chosen path and passes other dialogs to a
 * callback; TabPage gives the tab order editor three line edits and one plain component.
 */
#include "dialogs/general/pgnAbout.h"
#include "dialogs/general/pgnEditPicture.h"
#include "dialogs/general/pgnEditStrings.h"
#include "dialogs/general/pgnEditTabOrder.h"
#include "dialogs/general/pgnFontForm.h"
#include "dialogs/general/pgnSearchDialog.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassDialog.h"
#include "model/pgnClassView.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "model/pgnUnicodeUtils.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/UrlOpener.h"
#include "preview/pgnToolButton.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"

#include "../support/FormatPins.h"
#include "../support/Screenshots.h"
#include "../support/TempFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Texts is declared before Hook, so it exists before any message can arrive. Every message box is
// answered with mrOk while the struct lives.
struct GeneralMessages
{
    QStringList Texts;
    platform::ScopedMessageBoxHook Hook{[this](const platform::MessageBoxRequest& R) {
        Texts << R.Text;
        return mrOk;
    }};
};

// Answers file dialogs with File and hands every other dialog to Other.
class GeneralDialogHooks
{
public:
    QString File;
    std::function<TModalResult(QDialog&)> Other;

private:
    // An empty File cancels the file dialog. One lambda sees every modal dialog, so a file dialog
    // opened from inside Other, as the picture editor's Load opens one, is answered here too, with
    // whatever File holds at that moment.
    platform::ScopedModalDialogHook FHook{[this](QDialog& D) -> TModalResult {
        if (auto* F = dynamic_cast<QFileDialog*>(&D)) {
            if (File.isEmpty())
                return mrCancel;
            F->selectFile(File);
            return mrOk;
        }
        // Without Other, every non-file dialog is cancelled.
        return Other ? Other(D) : mrCancel;
    }};
};

class GeneralDialogs : public ::testing::Test
{
protected:
    // Fills the dialog table before each test.
    void SetUp() override { pgnDialogsInitialize(); }
};

TEST_F(GeneralDialogs, EverySlotIsFilledAndAValueOfAnotherTypeIsACancel)
{
    for (const char* Name : {"TpgnFrameEditorForm", "TpgnPictureEditorForm", "TpgnStringsEditorForm", "TpgnFontForm",
                             "TpgnTabOrderEditorForm", "TpgnStyleEditorForm", "TpgnAboutForm"})
        EXPECT_TRUE(pgnDialogTable().Editors.count(QLatin1String(Name))) << Name;
    EXPECT_TRUE(bool(pgnDialogTable().TpgnSearchDialog));

    int Shown = 0;
    platform::ScopedModalDialogHook Hook([&](QDialog&) {
        ++Shown;
        return mrOk;
    });
    TpgnFont Font;
    // Each of these editors is given a font, a value of a type it does not edit. Every call
    // returns false, and since Shown stays 0, no dialog is even shown. The font form is left out
    // here because a font is its own type; given null, it returns false too.
    for (const char* Name : {"TpgnFrameEditorForm", "TpgnPictureEditorForm", "TpgnStringsEditorForm",
                             "TpgnTabOrderEditorForm", "TpgnStyleEditorForm"})
        EXPECT_FALSE(pgnRunDesignerDialog(QLatin1String(Name), &Font)) << Name;
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnFontForm"), nullptr));
    EXPECT_EQ(Shown, 0);
}

// ---- picture ----

TEST_F(GeneralDialogs, PictureLoadsClearsAndKeepsTheOldOneOnAFileThatDoesNotDecode)
{
    QTemporaryDir Dir;
    // Two inputs: a 3x2 picture saved as PNG, and a text file under a .png name that no reader
    // decodes.
    QImage Red(3, 2, QImage::Format_ARGB32);
    Red.fill(Qt::red);
    const QString Png = Dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(Red.save(Png));
    const QString Text = testsupport::writeFile(Dir, QStringLiteral("text.png"), "not a picture");

    // Picture is 5 wide, so a width of 5 after a load means the old picture survived.
    TBitmap Picture(5, 5);
    GeneralMessages Shown;
    GeneralDialogHooks Answers;
    // A file that does not decode: its error, and the picture stays.
    Answers.Other = [&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnPictureEditorForm&>(D);
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Picture"));
        // File is set inside Other, just before Load opens its file dialog, which the same hook
        // then answers.
        Answers.File = Text;
        Form.LoadB->click();
        EXPECT_EQ(Form.Bitmap()->Width(), 5);
        return mrOk;
    };
    // OK after the failed load still returns true, yet the picture keeps its width.
    EXPECT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnPictureEditorForm"), &Picture));
    ASSERT_EQ(Shown.Texts.size(), 1);
    EXPECT_TRUE(Shown.Texts[0].startsWith(QStringLiteral("Cannot read file"))) << Shown.Texts[0].toStdString();
    EXPECT_EQ(Picture.Width(), 5);

    // Loaded and cancelled, loaded and confirmed, cleared and confirmed.
    struct Case
    {
        bool Clear;
        TModalResult Answer;
        int Width;
    };
    // Trace: a load then Cancel returns false and the width stays 5; a load then OK gives the
    // PNG's width 3; Clear then OK gives width 0. No case adds a message.
    for (const Case C : {Case{false, mrCancel, 5}, Case{false, mrOk, 3}, Case{true, mrOk, 0}}) {
        Answers.File = Png;
        Answers.Other = [&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnPictureEditorForm&>(D);
            (C.Clear ? Form.ClearB : Form.LoadB)->click();
            return C.Answer;
        };
        EXPECT_EQ(pgnRunDesignerDialog(QStringLiteral("TpgnPictureEditorForm"), &Picture), C.Answer == mrOk);
        EXPECT_EQ(Picture.Width(), C.Width);
    }
    EXPECT_EQ(Shown.Texts.size(), 1);
}

TEST_F(GeneralDialogs, PictureFilterOffersWhatTheReaderTakesThenAllFiles)
{
    QStringList Filters;
    // LoadBClick opens the file dialog itself through the modal hook, which reads its filters and
    // cancels.
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        Filters = dynamic_cast<QFileDialog&>(D).nameFilters();
        return mrCancel;
    });
    TpgnPictureEditorForm Form;
    Form.LoadBClick();
    EXPECT_EQ(Filters, (QStringList{"Pictures (*.png *.bmp *.jpg *.jpeg *.gif)", "All Files (*)"}));
}

// ---- lines ----

TEST_F(GeneralDialogs, LinesCtrlEnterTakesTheTextAndEscapeLeavesIt)
{
    TpgnWideStrings Lines;
    Lines.Add(QStringLiteral("first"));
    Lines.Add(QStringLiteral("second"));
    struct Case
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Taken;
    };
    // Escape runs first, so the memo check on the second pass also proves Escape left the lines as
    // they were.
    for (const Case C : {Case{Qt::Key_Escape, Qt::NoModifier, false}, Case{Qt::Key_Return, Qt::ControlModifier, true}}) {
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnStringsEditorForm&>(D);
            EXPECT_EQ(Form.windowTitle(), QStringLiteral("Lines"));
            EXPECT_EQ(Form.Memo->toPlainText(), QStringLiteral("first\nsecond"));
            Form.Memo->setPlainText(QStringLiteral("one\ntwo\nthree"));
            QTest::keyClick(Form.Memo, C.Key, C.Modifiers);
            // The key press itself sets the form's result; the hook only passes it on.
            return static_cast<TModalResult>(Form.result());
        });
        EXPECT_EQ(pgnRunDesignerDialog(QStringLiteral("TpgnStringsEditorForm"), &Lines), C.Taken);
    }
    // Ctrl+Return took the memo's three lines. In the text form every line ends with CRLF, the
    // last one too.
    EXPECT_EQ(Lines.Text(), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
}

// ---- tab order ----

class TLineEditControl : public TpgnDialogControl
{
    RTL_DECLARE_CLASS(TLineEditControl)
public:
    // Wraps a real QLineEdit, so the tab order editor has widgets whose focus chain it can set.
    explicit TLineEditControl(rtl::Component* AOwner) : TpgnDialogControl(AOwner)
    {
        SetControl(std::make_unique<QLineEdit>());
    }
};

// Built once, on first use: registered as TTestLineEditControl, with TpgnDialogControl's class
// info as its parent.
const rtl::ClassInfo& TLineEditControl::staticClassInfo()
{
    static const rtl::ClassInfo Info =
        rtl::ClassBuilder<TLineEditControl>("TTestLineEditControl", &TpgnDialogControl::staticClassInfo()).build();
    return Info;
}

// A dialog page as far as its controls see it: a component with a window.
class TTestDialogPage : public TpgnComponent, public IpgnDialogPageForm
{
public:
    TTestDialogPage() : TpgnComponent(nullptr), Form(std::make_unique<QWidget>()) {}
    QWidget* DialogPageForm() override { return Form.get(); }
    std::unique_ptr<QWidget> Form;
};

// The page's children are, in order, EditA, the plain component Data1, EditB and EditC; the editor
// lists only the three dialog controls.
struct TabPage
{
    TTestDialogPage Page;
    TLineEditControl* A;
    TpgnComponent* Data;
    TLineEditControl* B;
    TLineEditControl* C;

    TabPage()
    {
        A = make("EditA");
        Data = new TpgnComponent(&Page); // no dialog control: never listed
        Data->SetName(QStringLiteral("Data1"));
        B = make("EditB");
        C = make("EditC");
    }
    TLineEditControl* make(const char* Name)
    {
        auto* Control = new TLineEditControl(&Page);
        Control->SetName(QLatin1String(Name));
        return Control;
    }
    // The page's children in their current order, Data included.
    std::vector<TpgnComponent*> order() const { return Page.Objects(); }
};

TEST_F(GeneralDialogs, TabOrderCancelRestoresTheChildrenAndOkKeepsThemWithTheFocusChain)
{
    TabPage T;
    // Taken so the Cancel pass can show the children back in place.
    const std::vector<TpgnComponent*> Before = T.order();
    for (TModalResult Answer : {mrCancel, mrOk}) {
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnTabOrderEditorForm&>(D);
            EXPECT_EQ(Form.ControlsLB->count(), 3);
            EXPECT_EQ(Form.ControlsLB->item(0)->text(), QStringLiteral("EditA: ") + T.A->GetDescription());
            Form.ControlsLB->setCurrentRow(0);
            // Moving EditA down swaps it with EditB, both in the list and among the page's
            // children, while Data keeps index 1 between them.
            Form.DownB->click();
            EXPECT_EQ(Form.ControlsLB->currentRow(), 1);
            EXPECT_EQ(Form.Controls(), (std::vector<TpgnDialogControl*>{T.B, T.A, T.C}));
            // The page's children follow at once, the data component staying where it was.
            EXPECT_EQ(T.order(), (std::vector<TpgnComponent*>{T.B, T.Data, T.A, T.C}));
            return Answer;
        });
        EXPECT_EQ(pgnRunDesignerDialog(QStringLiteral("TpgnTabOrderEditorForm"), &T.Page), Answer == mrOk);
        if (Answer == mrCancel) {
            EXPECT_EQ(T.order(), Before);
        }
    }
    EXPECT_EQ(T.order(), (std::vector<TpgnComponent*>{T.B, T.Data, T.A, T.C}));
    // After OK, the focus chain follows the new order: B, then A, then C.
    EXPECT_EQ(T.B->Control()->nextInFocusChain(), T.A->Control());
    EXPECT_EQ(T.A->Control()->nextInFocusChain(), T.C->Control());
}

TEST_F(GeneralDialogs, TabOrderMovesStopAtTheEnds)
{
    TabPage T;
    TpgnTabOrderEditorForm Form(nullptr, &T.Page);
    Form.ControlsLB->setCurrentRow(0);
    // Up on the first row and Down on the last both do nothing.
    Form.UpBClick();
    Form.ControlsLB->setCurrentRow(2);
    Form.DownBClick();
    EXPECT_EQ(Form.Controls(), (std::vector<TpgnDialogControl*>{T.A, T.B, T.C}));
    // Row 2 stays current after the refused Down, so C climbs twice. The children go first to A,
    // Data, C, B, then to C, Data, A, B.
    Form.UpBClick();
    Form.UpBClick();
    EXPECT_EQ(Form.Controls(), (std::vector<TpgnDialogControl*>{T.C, T.A, T.B}));
    EXPECT_EQ(Form.ControlsLB->currentRow(), 0);
    // Each move swaps the two children's places: C took A's, A took C's.
    EXPECT_EQ(T.order(), (std::vector<TpgnComponent*>{T.C, T.Data, T.A, T.B}));

    // One control: nothing moves.
    TTestDialogPage Single;
    // With only one control, neither move has anywhere to go.
    auto* Only = new TLineEditControl(&Single);
    TpgnTabOrderEditorForm One(nullptr, &Single);
    One.ControlsLB->setCurrentRow(0);
    One.UpBClick();
    One.DownBClick();
    EXPECT_EQ(One.Controls(), std::vector<TpgnDialogControl*>{Only});
}

// ---- about ----

TEST_F(GeneralDialogs, AboutLinksGoToTheUrlHookAsOneArgument)
{
    QStringList Opened;
    // Each link's address reaches the hook as one string, and the hook reports success.
    platform::ScopedUrlOpenerHook Urls([&](const QString& Url) {
        Opened << Url;
        return true;
    });
    TpgnAboutForm Form;
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("About Paginor"));
    EXPECT_TRUE(Form.CopyrightL->text().contains(QStringLiteral("the Paginor developers")));
    EXPECT_TRUE(Form.CopyrightL->text().endsWith(QString::number(QDate::currentDate().year())));
    QTest::mouseClick(Form.WebLink, Qt::LeftButton);
    QTest::mouseClick(Form.SalesLink, Qt::LeftButton);
    QTest::mouseClick(Form.SupportLink, Qt::LeftButton);
    EXPECT_EQ(Opened, (QStringList{"https://www.paginor.example/", "mailto:sales@paginor.example",
                                   "mailto:support@paginor.example"}));
    testsupport::saveGrab(Form, "about_box.png");

    // Escape closes the about box without OK, so the slot returns false.
    platform::ScopedModalDialogHook Hook([](QDialog& D) {
        QTest::keyClick(&D, Qt::Key_Escape);
        return static_cast<TModalResult>(D.result());
    });
    EXPECT_FALSE(pgnRunDesignerDialog(QStringLiteral("TpgnAboutForm"), nullptr));
}

// ---- font ----

TEST_F(GeneralDialogs, FontNameTypedSelectsTheFirstFamilyItBegins)
{
    TpgnFontForm Form;
    // The family list is replaced with four names, so the match does not depend on the installed
    // fonts.
    Form.FontLB->clear();
    Form.FontLB->addItems({"Arial", "Times New Roman", "Timeless", "Verdana"});
    Form.FormShow();
    Form.FontE->clear();
    // Typed text selects the first family in list order that begins with it, regardless of case.
    // So "tim" picks Times New Roman at row 1 before Timeless, and the edit keeps what was typed.
    QTest::keyClicks(Form.FontE, QStringLiteral("tim"));
    EXPECT_EQ(Form.FontLB->currentRow(), 1);
    EXPECT_EQ(Form.FontE->text(), QStringLiteral("tim"));
    EXPECT_EQ(Form.Font()->Name(), QStringLiteral("Times New Roman"));
    // Choosing in the list puts the entry into the edit.
    Form.FontLB->setCurrentRow(3);
    EXPECT_EQ(Form.FontE->text(), QStringLiteral("Verdana"));
    EXPECT_EQ(Form.Font()->Name(), QStringLiteral("Verdana"));
}

TEST_F(GeneralDialogs, FontSizeTakesOnlyTheUsersDecimalSeparator)
{
    struct Case
    {
        rtl::FormatSettings Settings;
        const char* Typed;
        double Size;
        const char* Shown;
    };
    // Trace of the second case: key by key, the text reads 1, 12, "12," and "12,5". With point
    // settings the comma is no separator, so Enter puts back 12, the last text that was a number.
    // In the empty case nothing typed is a number, so the text returns to the starting 10.
    const Case Cases[] = {{testsupport::pointSettings(), "12.5", 12.5, "12.5"},
                          {testsupport::pointSettings(), "12,5", 12, "12"},
                          {testsupport::commaSettings(), "12,5", 12.5, "12,5"},
                          {testsupport::commaSettings(), "12.5", 12, "12"},
                          {testsupport::pointSettings(), "", 10, "10"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Typed);
        // Applies the case's separator for this form only, and is undone at the end of the pass.
        rtl::ScopedFormatSettings Pin(C.Settings);
        TpgnFontForm Form;
        Form.FormShow();
        EXPECT_EQ(Form.SizeE->text(), QStringLiteral("10"));
        // Typed key by key, then Enter ends the editing: a text that is no number snaps back to
        // the size its last number gave.
        Form.SizeE->clear();
        QTest::keyClicks(Form.SizeE, QLatin1String(C.Typed));
        QTest::keyClick(Form.SizeE, Qt::Key_Return);
        EXPECT_EQ(Form.Font()->Size(), C.Size);
        EXPECT_EQ(Form.SizeE->text(), QLatin1String(C.Shown));
    }
    TpgnFontForm Form;
    Form.FormShow();
    // Row 4 of the size list holds 12; choosing it sets both the edit and the font.
    Form.SizeLB->setCurrentRow(4);
    EXPECT_EQ(Form.SizeE->text(), QStringLiteral("12"));
    EXPECT_EQ(Form.Font()->Size(), 12);
}

TEST_F(GeneralDialogs, FontSizeTypedKeyByKeyIsTheNumberTyped)
{
    // A step: a key with its modifiers, or a text typed key by key.
    struct Step
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
    };
    // Steps shared by the cases below. A step with text types that text key by key; otherwise it
    // presses Key with Modifiers.
    const Step selectAll{Qt::Key_A, Qt::ControlModifier, nullptr};
    const Step del{Qt::Key_Delete, Qt::NoModifier, nullptr};
    const Step end{Qt::Key_End, Qt::NoModifier, nullptr};
    const Step back{Qt::Key_Backspace, Qt::NoModifier, nullptr};
    const auto type = [](const char* Text) { return Step{Qt::Key_unknown, Qt::NoModifier, Text}; };
    struct Case
    {
        const char* Name;
        rtl::FormatSettings Settings;
        std::vector<Step> Steps;
        double Size;
    };
    // Every case starts from a font of size 14. After End, two backspaces empty "14" before 9 is
    // typed. In the last case no typed text ever forms a number, so OK keeps 14.
    const Case Cases[] = {
        {"select all, delete, 8", testsupport::pointSettings(), {selectAll, del, type("8")}, 8},
        {"end, two backspaces, 9", testsupport::pointSettings(), {end, back, back, type("9")}, 9},
        {"12,5 with a decimal comma", testsupport::commaSettings(), {selectAll, del, type("12,5")}, 12.5},
        {"no number, then OK", testsupport::pointSettings(), {selectAll, type("abc")}, 14},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        rtl::ScopedFormatSettings Pin(C.Settings);
        TpgnFont Font;
        Font.SetSize(14);
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnFontForm&>(D);
            // The form is shown and made active so the mouse click really focuses the size edit
            // and the keys reach it.
            Form.show();
            QApplication::setActiveWindow(&Form);
            QTest::mouseClick(Form.SizeE, Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), Form.SizeE);
            for (const Step& S : C.Steps) {
                if (S.Text)
                    QTest::keyClicks(Form.SizeE, QLatin1String(S.Text));
                else
                    QTest::keyClick(Form.SizeE, S.Key, S.Modifiers);
            }
            QTest::mouseClick(Form.OkB, Qt::LeftButton);
            // FloatToStr follows the pinned settings, so 12.5 is expected as "12,5" in the comma
            // case.
            EXPECT_EQ(Form.SizeE->text(), rtl::FloatToStr(C.Size)) << "what OK takes";
            return static_cast<TModalResult>(Form.result());
        });
        ASSERT_TRUE(pgnRunDesignerDialog(QStringLiteral("TpgnFontForm"), &Font));
        EXPECT_EQ(Font.Size(), C.Size);
    }

    // Leaving the box with a text that is no number shows the size again.
    TpgnFontForm Form;
    Form.FormShow();
    Form.show();
    QApplication::setActiveWindow(&Form);
    Form.SizeE->setFocus();
    QTest::keyClick(Form.SizeE, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Form.SizeE, QStringLiteral("x"));
    EXPECT_EQ(Form.SizeE->text(), QStringLiteral("x")) << "kept while it is typed";
    // Moving the focus away ends the editing. Since "x" is no number, the text returns to the
    // size, 10.
    Form.FontE->setFocus();
    EXPECT_EQ(Form.SizeE->text(), QStringLiteral("10"));
}

TEST_F(GeneralDialogs, FontOkTakesStyleAndColourBackAndCancelLeavesThem)
{
    TpgnFont Font;
    Font.SetStyle(TFontStyles{fsItalic});
    // Cancel runs first, so the second pass's check that Italic is on and Bold off also proves
    // Cancel left the font alone.
    for (TModalResult Answer : {mrCancel, mrOk}) {
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnFontForm&>(D);
            EXPECT_EQ(Form.windowTitle(), QStringLiteral("Font selector"));
            EXPECT_TRUE(Form.ItalicB->isChecked());
            EXPECT_FALSE(Form.BoldB->isChecked());
            Form.BoldB->click();
            Form.ItalicB->click();
            Form.ComboColorBox1->setCurrentIndex(Form.ComboColorBox1->findData(QVariant::fromValue(TAlphaColor(0xFFFF0000))));
            // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's
            // choice would send it.
            emit Form.ComboColorBox1->activated(Form.ComboColorBox1->currentIndex());
            return Answer;
        });
        EXPECT_EQ(pgnRunDesignerDialog(QStringLiteral("TpgnFontForm"), &Font), Answer == mrOk);
    }
    // Both clicks toggle: Bold turns on and Italic turns off, leaving Bold only.
    EXPECT_EQ(Font.Style(), TFontStyles{fsBold});
    EXPECT_EQ(Font.Color(), 0xFFFF0000u);
}

// ---- find ----

TEST_F(GeneralDialogs, FindKeepsTheConfirmedTextForTheNextDialog)
{
    // The last search text is held across dialogs; clearing it keeps earlier tests from leaking
    // in.
    TpgnSearchDialog::SetLastSearchText(QString());
    auto find = [](const QString& Typed, TModalResult Answer, TpgnSearchOptions& Options) {
        platform::ScopedModalDialogHook Hook([&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnSearchDialog&>(D);
            EXPECT_EQ(Form.windowTitle(), QStringLiteral("Find Text"));
            EXPECT_EQ(Form.TextE->selectedText(), Form.TextE->text());
            Form.TextE->setText(Typed);
            Form.CaseCB->setChecked(true);
            return Answer;
        });
        return pgnDialogTable().TpgnSearchDialog(nullptr, Options);
    };
    TpgnSearchOptions Options;
    EXPECT_TRUE(find(QStringLiteral("needle"), mrOk, Options));
    EXPECT_EQ(Options.Text, QStringLiteral("needle"));
    EXPECT_TRUE(Options.CaseSensitive);

    // A new dialog starts from the confirmed text. Without Replace asked, the replace pane is
    // hidden.
    TpgnSearchDialog Second;
    EXPECT_EQ(Second.TextE->text(), QStringLiteral("needle"));
    EXPECT_TRUE(Second.ReplacePanel->isHidden());

    TpgnSearchOptions Cancelled;
    // Cancel leaves the options at their defaults and the stored text at needle.
    EXPECT_FALSE(find(QStringLiteral("other"), mrCancel, Cancelled));
    EXPECT_EQ(Cancelled.Text, QString());
    EXPECT_FALSE(Cancelled.CaseSensitive);
    EXPECT_EQ(TpgnSearchDialog::LastSearchText(), QStringLiteral("needle"));
}

TEST_F(GeneralDialogs, FindShowsTheReplacePaneWhenAsked)
{
    TpgnSearchOptions Options;
    // Replace shows the replace pane, FromBeginningEnabled false disables the from-the-top box,
    // and Text fills the find box.
    Options.Replace = true;
    Options.FromBeginningEnabled = false;
    Options.Text = QStringLiteral("old");
    platform::ScopedModalDialogHook Hook([&](QDialog& D) {
        auto& Form = dynamic_cast<TpgnSearchDialog&>(D);
        EXPECT_FALSE(Form.ReplacePanel->isHidden());
        EXPECT_FALSE(Form.TopCB->isEnabled());
        EXPECT_EQ(Form.TextE->text(), QStringLiteral("old"));
        Form.ReplaceE->setText(QStringLiteral("new"));
        return mrOk;
    });
    EXPECT_TRUE(pgnDialogTable().TpgnSearchDialog(nullptr, Options));
    // OK fills ReplaceText and stores the find text, old, as the last search text.
    EXPECT_EQ(Options.ReplaceText, QStringLiteral("new"));
    EXPECT_EQ(TpgnSearchDialog::LastSearchText(), QStringLiteral("old"));
}

} // namespace

namespace {

// Pictures of the windows for a person to look at.
TEST_F(GeneralDialogs, Grabs)
{
    TBitmap Picture(40, 30);
    Picture.Clear(0xFF2060C0);
    TpgnPictureEditorForm PictureForm;
    PictureForm.SetBitmap(&Picture);
    testsupport::saveGrab(PictureForm, "picture_editor.png");

    TpgnStringsEditorForm Lines;
    Lines.Memo->setPlainText(QStringLiteral("first line\nsecond line"));
    testsupport::saveGrab(Lines, "lines_editor.png");

    TabPage T;
    TpgnTabOrderEditorForm TabOrder(nullptr, &T.Page);
    testsupport::saveGrab(TabOrder, "tab_order.png");

    TpgnFont Font;
    Font.SetStyle(TFontStyles{fsBold});
    TpgnFontForm FontForm;
    FontForm.SetFont(&Font);
    FontForm.FormShow();
    testsupport::saveGrab(FontForm, "font_form.png");

    TpgnSearchDialog Find;
    // The replace pane is shown by hand so the picture includes it.
    Find.ReplacePanel->show();
    testsupport::saveGrab(Find, "find_dialog.png");
}

} // namespace
