/*
 * Tests the style sheet editor dialog against a report's styles: adding, renaming, deleting,
 * loading, saving, the sample drawing and the colour, font and frame editors. Message boxes and
 * modal dialogs never wait for a user, because scoped hooks stand in for them. Messages records
 * each message text and gives back a set answer. Dialogs picks a path in each file dialog and
 * passes any other modal dialog to a callback. Most tests build the form on the fixture's report
 * and call FormShow before they use it. LoadedStylesReachTheReportOnlyOnOk instead opens the form
 * through the designer dialog table.
 */
#include "designer/controls/pgnDesgnCtrls.h"
#include "designer/controls/pgnHelperControls.h"
#include "dialogs/general/pgnEditFrame.h"
#include "dialogs/general/pgnEditStyle.h"
#include "dialogs/general/pgnFontForm.h"
#include "dialogs/pgnDialogsInit.h"
#include "model/pgnClassReport.h"
#include "model/pgnClassStyle.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnFMX.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnToolButton.h"

#include "../support/Screenshots.h"
#include "../support/TempFiles.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Messages
{
    TModalResult Answer = mrOk;
    QStringList Texts;
    // Declared after Answer and Texts, so the hook is built after both fields exist and goes away
    // before them. Each message text is appended in the order it was raised, and every box gets
    // the same Answer.
    platform::ScopedMessageBoxHook Hook{[this](const platform::MessageBoxRequest& R) {
        Texts << R.Text;
        return Answer;
    }};
};

// Answers file dialogs with File (cancelled when empty) and hands every other dialog to Other.
class Dialogs
{
public:
    QString File;
    std::function<TModalResult(QDialog&)> Other;
    // The number of file dialogs the hook has answered. A test can check it to see that the form
    // showed exactly one.
    int FileDialogs = 0;

private:
    platform::ScopedModalDialogHook FHook{[this](QDialog& D) -> TModalResult {
        // Only file dialogs are answered here. Setting the selected file before returning mrOk
        // lets the form read the chosen path as if the user had picked it.
        if (auto* F = dynamic_cast<QFileDialog*>(&D)) {
            ++FileDialogs;
            if (File.isEmpty())
                return mrCancel;
            F->selectFile(File);
            return mrOk;
        }
        // When no Other callback is set, any non-file dialog is cancelled, so a test that sets no
        // callback cannot hang on an unexpected dialog.
        return Other ? Other(D) : mrCancel;
    }};
};

// Returns the style names in list order, so tests can compare both the content and the order
// against one QStringList.
QStringList names(const TpgnStyles& Styles)
{
    QStringList Result;
    for (int I = 0; I < Styles.Count(); ++I)
        Result << Styles.Items(I)->Name();
    return Result;
}

// Reads only column 0 of the top-level items. It shows what the tree displays, which may differ
// from what the model holds.
QStringList treeTexts(const TpgnTreeView& Tree)
{
    QStringList Result;
    for (int I = 0; I < Tree.topLevelItemCount(); ++I)
        Result << Tree.topLevelItem(I)->text(0);
    return Result;
}

class StyleEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pgnDialogsInitialize();
        // Every test writes its files into this directory. If it cannot be created, the test stops
        // here and never tries to use a bad path.
        ASSERT_TRUE(Dir.isValid());
    }

    // A style file holding Names.
    QString styleFile(const QString& Name, const QStringList& Names)
    {
        TpgnStyles Styles(nullptr);
        Styles.SetName(QStringLiteral("Sheet"));
        for (const QString& N : Names)
            Styles.Add()->SetName(N);
        const QString Path = Dir.filePath(Name);
        // The sheet name "Sheet" is saved with the file. LoadedStylesReachTheReportOnlyOnOk checks
        // that this name reaches the report.
        Styles.SaveToFile(Path);
        return Path;
    }

    QTemporaryDir Dir;
    TpgnReport Report{nullptr};
};

TEST_F(StyleEditor, AddTwiceThenARenameToANameInUseIsRefused)
{
    Messages Shown;
    TpgnStyleEditorForm Form(nullptr, &Report);
    Form.FormShow();
    // With no styles there is nothing to colour, so the style buttons start disabled.
    EXPECT_FALSE(Form.ColorB->isEnabled());
    Form.AddB->click();
    Form.AddB->click();
    EXPECT_EQ(names(*Form.Styles()), (QStringList{"Style1", "Style2"}));
    EXPECT_EQ(treeTexts(*Form.StylesTV), (QStringList{"Style1", "Style2"}));
    // The rename editor is open on the new last style.
    EXPECT_TRUE(Form.StylesTV->IsEditing());
    EXPECT_EQ(Form.SelectedStyle()->Name(), QStringLiteral("Style2"));
    EXPECT_TRUE(Form.ColorB->isEnabled() && Form.FontB->isEnabled() && Form.FrameB->isEnabled());

    // "style1" differs from the existing "Style1" only in case. The refusal checked below shows
    // that the name check ignores case.
    Form.StylesTV->EditBox()->setText(QStringLiteral("style1"));
    Form.StylesTV->EndEdit(true);
    EXPECT_EQ(Shown.Texts, QStringList{QStringLiteral("clDupName")});
    EXPECT_EQ(names(*Form.Styles()), (QStringList{"Style1", "Style2"}));
    EXPECT_EQ(treeTexts(*Form.StylesTV), (QStringList{"Style1", "Style2"}));

    // A free name is taken; F2 starts the rename.
    QTest::keyClick(Form.StylesTV, Qt::Key_F2);
    ASSERT_TRUE(Form.StylesTV->IsEditing());
    Form.StylesTV->EditBox()->setText(QStringLiteral("Title"));
    Form.StylesTV->EndEdit(true);
    EXPECT_EQ(names(*Form.Styles()), (QStringList{"Style1", "Title"}));
    // Still one message: the valid rename raised no second box.
    EXPECT_EQ(Shown.Texts.size(), 1);
}

TEST_F(StyleEditor, DeleteSelectsTheNewLastAndEmptiesTheButtons)
{
    TpgnStyleEditorForm Form(nullptr, &Report);
    Form.FormShow();
    // Three adds give Style1 to Style3, with the last one selected. Deleting it leaves Style2
    // selected as the new last style.
    for (int I = 0; I < 3; ++I)
        Form.AddBClick();
    Form.DeleteB->click();
    EXPECT_EQ(names(*Form.Styles()), (QStringList{"Style1", "Style2"}));
    EXPECT_EQ(Form.SelectedStyle()->Name(), QStringLiteral("Style2"));
    Form.StylesTV->setCurrentItem(Form.StylesTV->topLevelItem(0));
    // Style1 is deleted while it is selected. Afterwards Style2, the only style left, is selected.
    Form.DeleteBClick();
    EXPECT_EQ(Form.SelectedStyle()->Name(), QStringLiteral("Style2"));
    Form.DeleteBClick();
    EXPECT_EQ(Form.SelectedStyle(), nullptr);
    EXPECT_EQ(Form.StylesTV->topLevelItemCount(), 0);
    EXPECT_FALSE(Form.ColorB->isEnabled() || Form.FontB->isEnabled() || Form.FrameB->isEnabled());
    Form.DeleteBClick(); // nothing selected: nothing happens
}

// A file that cannot be read, is not XML or holds no style sheet: the error, and the styles stay.
TEST_F(StyleEditor, LoadingABadFileShowsTheErrorAndKeepsTheStyles)
{
    const QString Text = testsupport::writeFile(Dir, QStringLiteral("notes.txt"), "just some text\n");
    const QString Variables =
        testsupport::writeFile(Dir, QStringLiteral("vars.qst"), "<?xml version=\"1.0\"?><variables/>");
    const QString Missing = Dir.filePath(QStringLiteral("missing.qst"));
    struct Case
    {
        QString File;
        QString Message;
    };
    // The missing file has no fixed message. Its case only checks that the error text names the
    // path.
    const Case Cases[] = {{Text, QStringLiteral("Invalid file format")},
                          {Variables, QStringLiteral("Invalid file format")},
                          {Missing, QString()}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.File.toStdString());
        Messages Shown;
        Dialogs Answers;
        Answers.File = C.File;
        TpgnStyleEditorForm Form(nullptr, &Report);
        Form.FormShow();
        Form.AddBClick();
        Form.AddBClick();
        Form.LoadB->click();
        EXPECT_EQ(Answers.FileDialogs, 1);
        ASSERT_EQ(Shown.Texts.size(), 1);
        // The styles added before the load must survive every failure, in both the model and the
        // tree.
        if (!C.Message.isEmpty())
            EXPECT_EQ(Shown.Texts[0], C.Message);
        else
            EXPECT_TRUE(Shown.Texts[0].contains(C.File)) << Shown.Texts[0].toStdString();
        EXPECT_EQ(names(*Form.Styles()), (QStringList{"Style1", "Style2"}));
        EXPECT_EQ(treeTexts(*Form.StylesTV), (QStringList{"Style1", "Style2"}));
    }
}

TEST_F(StyleEditor, LoadedStylesReachTheReportOnlyOnOk)
{
    Report.Styles()->Add()->SetName(QStringLiteral("Old"));
    const QString File = styleFile(QStringLiteral("corporate.qst"), {"Title", "Body"});
    // Cancel runs first, so the second run still starts from "Old". If the order were reversed,
    // the callback's first check would fail.
    for (TModalResult Answer : {mrCancel, mrOk}) {
        Dialogs Answers;
        Answers.File = File;
        Answers.Other = [&](QDialog& D) {
            auto& Form = dynamic_cast<TpgnStyleEditorForm&>(D);
            EXPECT_EQ(treeTexts(*Form.StylesTV), QStringList{"Old"});
            Form.LoadBClick();
            EXPECT_EQ(treeTexts(*Form.StylesTV), (QStringList{"Title", "Body"}));
            EXPECT_EQ(Form.SelectedStyle()->Name(), QStringLiteral("Title"));
            return Answer;
        };
        // The runner returns true only when the dialog ends with mrOk. Before that, the report is
        // not touched.
        EXPECT_EQ(pgnRunDesignerDialog(QStringLiteral("TpgnStyleEditorForm"), &Report), Answer == mrOk);
        EXPECT_EQ(names(*Report.Styles()), Answer == mrOk ? (QStringList{"Title", "Body"}) : QStringList{"Old"});
    }
    EXPECT_EQ(Report.Styles()->Name(), QStringLiteral("Sheet"));
}

TEST_F(StyleEditor, SaveForcesTheExtensionAndAsksBeforeReplacingAnotherFile)
{
    TpgnStyleEditorForm Form(nullptr, &Report);
    Form.FormShow();
    Form.AddBClick();
    Dialogs Answers;

    // A name without extension writes a ".qst" file; nothing asked.
    {
        Messages Shown;
        Answers.File = Dir.filePath(QStringLiteral("plain"));
        Form.SaveB->click();
        EXPECT_TRUE(Shown.Texts.isEmpty());
        EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("plain.qst"))));
        EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("plain"))));
    }
    // "other.txt" becomes "other.qst", which exists: No keeps it, Yes replaces it.
    const QString Existing = testsupport::writeFile(Dir, QStringLiteral("other.qst"), "keep me");
    // ".txt" is replaced rather than kept, so this save targets the existing "other.qst". That is
    // why the form asks first.
    Answers.File = Dir.filePath(QStringLiteral("other.txt"));
    {
        Messages Shown;
        Shown.Answer = mrNo;
        Form.SaveBClick();
        ASSERT_EQ(Shown.Texts.size(), 1);
        EXPECT_TRUE(Shown.Texts[0].startsWith(Existing + QStringLiteral(" already exists.")));
        QFile F(Existing);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), QByteArray("keep me"));
    }
    {
        Messages Shown;
        Shown.Answer = mrYes;
        Form.SaveBClick();
        EXPECT_EQ(Shown.Texts.size(), 1);
        TpgnStyles Read(nullptr);
        Read.LoadFromFile(Existing);
        // With Yes the file is rewritten with the form's current single style.
        EXPECT_EQ(names(Read), QStringList{"Style1"});
    }
    // A file that cannot be written shows its error.
    {
        Messages Shown;
        // The folder does not exist, so the save fails. The error must name the file.
        Answers.File = Dir.filePath(QStringLiteral("no/such/folder/x.qst"));
        Form.SaveBClick();
        ASSERT_EQ(Shown.Texts.size(), 1);
        EXPECT_TRUE(Shown.Texts[0].contains(QStringLiteral("x.qst"))) << Shown.Texts[0].toStdString();
    }
}

TEST_F(StyleEditor, SampleShowsTheGreyOutlineAndTheStyleFontColour)
{
    TpgnStyleItem* Style = Report.Styles()->Add();
    Style->SetName(QStringLiteral("Red"));
    Style->Font()->SetColor(0xFFFF0000);
    Style->Font()->SetSize(14);
    TpgnStyleEditorForm Form(nullptr, &Report);
    Form.FormShow();
    const QImage Sample = Form.PaintBox->grab().toImage();
    const int W = Sample.width();
    const int H = Sample.height();
    // These are the midpoints of the four edges, where the one-pixel outline is drawn.
    for (const QPoint P : {QPoint(W / 2, 0), QPoint(0, H / 2), QPoint(W - 1, H / 2), QPoint(W / 2, H - 1)})
        EXPECT_EQ(Sample.pixel(P), 0xFF808080u) << P.x() << ',' << P.y();
    // Red text in the middle band, nothing red near the edges.
    int RedInside = 0;
    int RedOutside = 0;
    for (int Y = 1; Y < H - 1; ++Y)
        for (int X = 1; X < W - 1; ++X) {
            const QColor C = Sample.pixelColor(X, Y);
            // The colour threshold allows for text anti-aliasing. The middle band is 15 pixels
            // above and below the centre and 80 pixels either side of it. Red pixels inside the
            // band are counted; any red pixel outside it is a failure.
            if (C.red() > 200 && C.green() < 80 && C.blue() < 80)
                ++(std::abs(Y - H / 2) < 15 && std::abs(X - W / 2) < 80 ? RedInside : RedOutside);
        }
    EXPECT_GT(RedInside, 20);
    EXPECT_EQ(RedOutside, 0);
    testsupport::saveGrab(Form, "style_editor.png");

    // Without a selection only the outline.
    Form.DeleteBClick();
    const QImage Empty = Form.PaintBox->grab().toImage();
    // With no style selected, the centre and the pixel below it match, so no text is drawn there.
    EXPECT_EQ(Empty.pixel(W / 2, H / 2), Empty.pixel(W / 2, H / 2 + 1));
    EXPECT_EQ(Empty.pixel(W / 2, 0), 0xFF808080u);
}

TEST_F(StyleEditor, ColourFontAndFrameOfTheSelectedStyle)
{
    TpgnStyleEditorForm Form(nullptr, &Report);
    Form.FormShow();
    Form.AddBClick();
    Form.ColorB->click();
    EXPECT_TRUE(Form.ColorSelector->isVisible());
    // A release inside the colour selector picks a colour, and the form copies it to the selected
    // style.
    Form.ColorSelector->ReleaseAt(14, 32);
    EXPECT_EQ(Form.SelectedStyle()->Color(), Form.ColorSelector->Color());

    int Shown = 0;
    Dialogs Answers;
    Answers.Other = [&](QDialog& D) {
        ++Shown;
        // Both the font and frame dialogs must be parented to the form. The callback tells them
        // apart by their type.
        EXPECT_EQ(D.parentWidget(), &Form);
        if (auto* Font = dynamic_cast<TpgnFontForm*>(&D))
            Font->BoldB->click();
        else
            dynamic_cast<TpgnFrameEditorForm&>(D).FrameAllB->click();
        return mrOk;
    };
    Form.FontB->click();
    Form.FrameB->click();
    EXPECT_EQ(Shown, 2);
    EXPECT_TRUE(Form.SelectedStyle()->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Form.SelectedStyle()->Frame()->Typ(), TpgnFrameTypes({ftLeft, ftRight, ftTop, ftBottom}));
    // The report's styles are still as they were.
    EXPECT_EQ(Report.Styles()->Count(), 0);
}

} // namespace
