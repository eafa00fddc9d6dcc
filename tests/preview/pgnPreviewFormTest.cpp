/*
 * Drives the preview window through its real widgets and checks what the user would see. A fixture
 * loads a sample prepared report into the report's page store, hands that store to the preview,
 * and shows the window at a fixed size. Tests then click buttons, type keys, send wheel, mouse and
 * enter events, and read back page number, zoom, status text and widget state. Message boxes and
 * modal dialogs never appear: hooks record their text and answer at once, so a test can both steer
 * a dialog and count how often one was asked for.
 */
#include "preview/pgnPreviewForm.h"

#include "model/pgnClassReport.h"
#include "model/pgnDsgnIntf.h"
#include "model/pgnRes.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewInit.h"
#include "preview/pgnToolButton.h"
#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Built from the compile-time source directory, so the tests read the sample from the source tree.
// SetUp fails at once if the file is absent.
const QString kSample = QStringLiteral(PGN_SOURCE_DIR "/samples/sample.qpg");

// Scans row by row and stops at the first pixel whose alpha is not zero. An empty image, or one
// that is fully transparent, yields false.
bool hasOpaquePixel(const QImage& Image)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qAlpha(Image.pixel(x, y)) != 0)
                return true;
    return false;
}

// The viewer's set-up: a report whose store holds the file, shown in a preview window of fixed
// size. Message boxes are recorded and answered by Answer.
class PreviewFormTest : public ::testing::Test
{
protected:
    // The button set is changed before the form exists. Show calls Init, which reads the options,
    // so Export and Edit are already off when the window first lays out its toolbar.
    void SetUp() override
    {
        // Runs before any report or form is made, so resources such as the button images are ready
        // when the form is constructed.
        pgnPreviewInitialize();
        ASSERT_TRUE(QFile::exists(kSample));
        ASSERT_TRUE(Dir.isValid());
        Report = std::make_unique<TpgnReport>(nullptr);
        TpgnPreviewButtons Buttons = Report->PreviewOptions()->Buttons();
        Buttons.Exclude(pbExport);
        Buttons.Exclude(pbEdit);
        Report->PreviewOptions()->SetButtons(Buttons);
        Report->PreviewOptions()->SetMaximized(false);
        Form = std::make_unique<TpgnPreviewForm>();
    }

    // The form goes first because Show gave its preview a raw pointer to the report. Freeing the
    // report first would leave that pointer dangling while the form is torn down.
    void TearDown() override
    {
        Form.reset();
        Report.reset();
    }

    // Loads File into the store as the viewer does (a failure leaves whatever the store holds),
    // then shows the window.
    void Show(const QString& File = kSample)
    {
        // An empty File skips loading, so the store keeps whatever it held, which is nothing on a
        // fresh report. Load errors are swallowed, so a bad file only leaves the store as it was.
        if (!File.isEmpty()) {
            try {
                Report->PreviewPages()->LoadFromFile(File, false);
            } catch (...) {
            }
        }
        Form->Preview()->SetReport(Report.get());
        Form->Preview()->SetPreviewPages(Report->PreviewPages());
        Form->resize(900, 700);
        Form->show();
        // Init runs only after the window is exposed, so the layout it sets up sees the real 900
        // by 700 size. The hang guard caps the wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), testsupport::kHangGuardMs));
        Form->Init();
    }

    QString WriteFile(const QString& Name, const QByteArray& Bytes) { return testsupport::writeFile(Dir, Name, Bytes); }

    // The file dialog answers with Path (or cancels when Path is empty).
    platform::ModalDialogHook ChooseFile(const QString& Path)
    {
        // Every dialog counts in Dialogs, even one that is cancelled. A dialog that is not a file
        // dialog is always cancelled. The filter text is recorded only when a path is chosen,
        // joined with ";;" so one string holds every filter.
        return [this, Path](QDialog& D) {
            ++Dialogs;
            auto* FileDialog = qobject_cast<QFileDialog*>(&D);
            if (!FileDialog || Path.isEmpty())
                return mrCancel;
            DialogFilter = FileDialog->nameFilters().join(QStringLiteral(";;"));
            FileDialog->selectFile(Path);
            return mrOk;
        };
    }

    // Panel0 is the status field that carries the page indicator.
    QString Status() const { return Form->Panel0->text(); }

    // Declared first, so it is destroyed last, and files written by a test stay in place until
    // every other member is gone.
    QTemporaryDir Dir;
    QStringList Messages;
    TModalResult Answer = mrOk;
    int Dialogs = 0;
    QString DialogFilter;
    // Declared after Messages and Answer, so both exist before the hook's lambda can use them.
    // Changing Answer mid-test changes the reply to the next box.
    platform::ScopedMessageBoxHook Boxes{[this](const platform::MessageBoxRequest& R) {
        Messages << R.Text;
        return Answer;
    }};
    std::unique_ptr<TpgnReport> Report;
    std::unique_ptr<TpgnPreviewForm> Form;
};

TEST_F(PreviewFormTest, PageIndicatorAndPageBoxFollowTheNavigationButtons)
{
    // The sample holds three pages, so every indicator below reads "of 3".
    Show();
    EXPECT_EQ(Status(), QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(Form->PageE->text(), QStringLiteral("1"));

    struct Step
    {
        // A pointer to a member of the form, so one table can name each navigation button and the
        // loop can click it on the live form.
        TpgnToolButton* TpgnPreviewForm::*Button;
        int Page;
    };
    // Next on the last page and Prior on the first are included to check that the page is clamped
    // and does not wrap. For example, after Last the page is 3, and Next keeps it at 3.
    const Step Steps[] = {
        {&TpgnPreviewForm::NextB, 2}, {&TpgnPreviewForm::LastB, 3}, {&TpgnPreviewForm::NextB, 3},
        {&TpgnPreviewForm::PriorB, 2}, {&TpgnPreviewForm::FirstB, 1}, {&TpgnPreviewForm::PriorB, 1},
    };
    for (const Step& S : Steps) {
        QTest::mouseClick(Form.get()->*S.Button, Qt::LeftButton);
        EXPECT_EQ(Form->Preview()->PageNo(), S.Page);
        EXPECT_EQ(Status(), QStringLiteral("Page %1 of 3").arg(S.Page));
        EXPECT_EQ(Form->PageE->text(), QString::number(S.Page));
    }
}

TEST_F(PreviewFormTest, EnterInThePageBoxShowsThatPageAndTextThatIsNoNumberChangesNothing)
{
    Show();
    const struct
    {
        const char* Typed;
        int Page;
    } Cases[] = {{"3", 3}, {"abc", 3}, {"", 3}, {" 2 ", 2}, {"9", 3}, {"0", 1}};
    for (const auto& C : Cases) {
        // Focus is set so the typed keys and Return go to the box as a user's would.
        Form->PageE->setFocus();
        Form->PageE->clear();
        QTest::keyClicks(Form->PageE, QString::fromLatin1(C.Typed));
        QTest::keyClick(Form->PageE, Qt::Key_Return);
        EXPECT_EQ(Form->Preview()->PageNo(), C.Page) << C.Typed;
    }
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PreviewFormTest, F11HidesAndBringsBackToolBarAndStatusBarWhereverTheFocusIs)
{
    Show();
    ASSERT_FALSE(Form->ToolBar->isHidden());
    ASSERT_FALSE(Form->statusBar()->isHidden());

    // Sent to the window itself. The next key goes to the page workspace, to show the shortcut
    // works from both.
    QTest::keyClick(Form.get(), Qt::Key_F11);
    EXPECT_TRUE(Form->FullScreen());
    EXPECT_TRUE(Form->ToolBar->isHidden());
    EXPECT_TRUE(Form->statusBar()->isHidden());

    // From inside the page area, the key reaches the window too.
    QTest::keyClick(Form->Preview()->Workspace(), Qt::Key_F11);
    EXPECT_FALSE(Form->FullScreen());
    EXPECT_FALSE(Form->ToolBar->isHidden());
    EXPECT_FALSE(Form->statusBar()->isHidden());

    // The button does the same; a double click on the pages leaves full screen.
    QTest::mouseClick(Form->FullScreenBtn, Qt::LeftButton);
    EXPECT_TRUE(Form->ToolBar->isHidden());
    // The double click lands inside the page viewport at a fixed point that is well within the 900
    // by 700 window.
    QTest::mouseDClick(Form->Preview()->Workspace()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_FALSE(Form->FullScreen());
    EXPECT_FALSE(Form->ToolBar->isHidden());
    EXPECT_FALSE(Form->statusBar()->isHidden());
    // Outside full screen a double click changes nothing.
    QTest::mouseDClick(Form->Preview()->Workspace()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_FALSE(Form->FullScreen());
}

TEST_F(PreviewFormTest, DuringABuildEscCancelsItCommandsAreOffAndTheFirstPassIsShown)
{
    Show();
    // The engine is taken from the page store, so switching its state here is what the preview
    // reads when it builds the status text.
    TpgnCustomEngine* Engine = Report->PreviewPages()->Engine();
    ASSERT_NE(Engine, nullptr);
    platform::ScopedModalDialogHook Hook(ChooseFile(Dir.filePath(QStringLiteral("x.qpg"))));

    // The first of two passes: the indicator counts the pages made so far.
    Report->EngineOptions()->SetDoublePass(true);
    // Running with the final pass not yet reached, plus double pass on, is the state that gives
    // the "First pass" wording. The exact text, including its two spaces, is compared.
    Engine->SetRunning(true);
    Engine->SetFinalPass(false);
    Form->Preview()->SetPageNo(2);
    EXPECT_EQ(Status(), QStringLiteral("First pass: page  3"));
    // Both clicks must open no dialog while a pass is running, even though the hook stands ready
    // to answer with a path.
    QTest::mouseClick(Form->SaveB, Qt::LeftButton);
    QTest::mouseClick(Form->OpenB, Qt::LeftButton);
    EXPECT_EQ(Dialogs, 0);
    // The engine state is reset before the progress calls, so the rest of the test sees the
    // preview's own reaction to start and stop.
    Engine->SetFinalPass(true);
    Engine->SetRunning(false);

    // The preview hears of a build: commands are off, Esc cancels instead of closing.
    Form->Preview()->InternalOnProgressStart(Report.get(), ptRunning, 0);
    for (TpgnToolButton* Button : {Form->PrintB, Form->OpenB, Form->SaveB, Form->PageSettingsB})
        EXPECT_FALSE(Button->isEnabled()) << Button->Hint().toStdString();
    int Closed = 0;
    // Counts calls to the report's close-preview handler. The count proves that Esc and the
    // refused close never fired it, and that the final click fired it exactly once.
    Report->SetOnClosePreview([&Closed](rtl::Persistent*) { ++Closed; });
    ASSERT_FALSE(Report->Terminated());
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_TRUE(Report->Terminated());
    EXPECT_TRUE(Form->isVisible());
    // close() returns false because the preview refuses to close while a build runs.
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Closed, 0);

    // Stopped (the build made no pages): Open is back, the button closes again.
    Form->Preview()->InternalOnProgressStop(Report.get(), ptRunning, 0);
    EXPECT_EQ(Form->CancelB->text(), QStringLiteral("Close"));
    EXPECT_TRUE(Form->OpenB->isEnabled());
    EXPECT_FALSE(Form->PrintB->isEnabled());
    QTest::mouseClick(Form->CancelB, Qt::LeftButton);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Closed, 1);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PreviewFormTest, ThumbnailsHideTheOutlineAndClickingAThumbnailMakesItsPageCurrent)
{
    Show();
    // The outline is opened first so the thumbnail click can be seen to close it. The two side
    // panels are exclusive, and their buttons' checked state follows.
    QTest::mouseClick(Form->OutlineB, Qt::LeftButton);
    EXPECT_TRUE(Form->Preview()->OutlineVisible());
    EXPECT_TRUE(Form->OutlineB->isChecked());

    QTest::mouseClick(Form->ThumbB, Qt::LeftButton);
    EXPECT_TRUE(Form->Preview()->ThumbnailVisible());
    EXPECT_FALSE(Form->Preview()->OutlineVisible());
    EXPECT_TRUE(Form->ThumbB->isChecked());
    EXPECT_FALSE(Form->OutlineB->isChecked());

    TpgnPreviewWorkspace* Thumbs = Form->Preview()->Thumbnail();
    ASSERT_TRUE(Thumbs->isVisible());
    // Index 2 is the third page, since page rectangles are counted from zero. The click goes to
    // its centre in the thumbnail viewport's coordinates.
    const QRect Third = Thumbs->PageRect(2);
    ASSERT_FALSE(Third.isEmpty());
    QTest::mouseClick(Thumbs->viewport(), Qt::LeftButton, Qt::NoModifier, Third.center());
    EXPECT_EQ(Form->Preview()->PageNo(), 3);
    EXPECT_EQ(Status(), QStringLiteral("Page 3 of 3"));
    EXPECT_EQ(Form->PageE->text(), QStringLiteral("3"));
}

TEST_F(PreviewFormTest, ZoomCommandsAndTheZoomBox)
{
    Show();
    ASSERT_DOUBLE_EQ(Form->Preview()->Zoom(), 1.0);
    // Steps go 100 to 125, then down twice to 75, so each step is one entry of the zoom list.
    Form->ZoomInMI->trigger();
    EXPECT_EQ(Form->ZoomCB->currentText(), QStringLiteral("125%"));
    Form->ZoomOutMI->trigger();
    Form->ZoomOutMI->trigger();
    EXPECT_EQ(Form->ZoomCB->currentText(), QStringLiteral("75%"));

    // Typed text up to "%" without blanks, either decimal separator, in the list or not;
    // anything else changes nothing. The keys go where the user's would: to the focused widget.
    const struct
    {
        const char* Typed;
        double Zoom;
        const char* Shown;
    } Cases[] = {
        {"150 %", 1.5, "150%"}, {"abc", 1.5, "abc"},  {"", 1.5, ""},        {"%", 1.5, "%"},
        {"62,5", 0.625, "62%"}, {"2 00", 2.0, "200%"}, {"1.2.3", 2.0, "1.2.3"}, {"87.5%x", 0.875, "88%"},
        {"80", 0.8, "80%"},     {"45", 0.45, "45%"},   {"60", 0.6, "60%"},     {"90", 0.9, "90%"},
        {"120", 1.2, "120%"},   {"50", 0.5, "50%"},    {"100", 1.0, "100%"},
        // Taken as typed, never completed to an entry of the list ("200%", "300%", "75%"), and
        // held to the zoom allowed, 25 % to 500 %.
        {"20", 0.25, "25%"},    {"3", 0.25, "25%"},    {"7", 0.25, "25%"},     {"1000", 5.0, "500%"},
    };
    for (const auto& C : Cases) {
        Form->ZoomCB->setFocus();
        // Keys go to whatever holds focus after setFocus, which for an editable combo box is its
        // line edit, not the box itself.
        QWidget* Focused = QApplication::focusWidget();
        ASSERT_NE(Focused, nullptr);
        Form->ZoomCB->lineEdit()->clear();
        QTest::keyClicks(Focused, QString::fromLatin1(C.Typed));
        QTest::keyClick(Focused, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(Form->Preview()->Zoom(), C.Zoom) << C.Typed;
        EXPECT_EQ(Form->ZoomCB->currentText(), QString::fromLatin1(C.Shown)) << C.Typed;
    }

    // Choosing from the list.
    const int Index = Form->ZoomCB->findText(QStringLiteral("300%"));
    ASSERT_GE(Index, 0);
    // Emitting activated has the same effect as a user picking the entry, without opening the
    // popup.
    emit Form->ZoomCB->activated(Index);
    EXPECT_DOUBLE_EQ(Form->Preview()->Zoom(), 3.0);

    // Page width: the box shows the zoom the mode chose.
    QTest::mouseClick(Form->PageWidthB, Qt::LeftButton);
    EXPECT_EQ(Form->Preview()->ZoomMode(), zmPageWidth);
    // The width-fit zoom depends on the window size. The expected text is built from the zoom the
    // preview reports, rounded to a whole percent.
    EXPECT_EQ(Form->ZoomCB->currentText(),
              QStringLiteral("%1%").arg(qint64(std::nearbyint(Form->Preview()->Zoom() * 100))));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PreviewFormTest, WheelOnTheWindowTakesWholeNotchesAndZoomsWithCtrl)
{
    Show();
    // Builds a vertical wheel event at a fixed point of the window and sends it to the form, not
    // the page area, to show the window itself handles the wheel.
    const auto Wheel = [this](int Delta, Qt::KeyboardModifiers Modifiers) {
        QWidget* Target = Form.get();
        const QPointF At(5, 5);
        QWheelEvent Event(At, Target->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Target, &Event);
    };
    // Half a notch, 60 of the usual 120, does nothing by itself. The second half completes a
    // notch, so the zoom steps from 1.0 to 1.1, not to the next list entry.
    Wheel(60, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Form->Preview()->Zoom(), 1.0);
    Wheel(60, Qt::ControlModifier);
    EXPECT_NEAR(Form->Preview()->Zoom(), 1.1, 1e-9);
    EXPECT_EQ(Form->ZoomCB->currentText(), QStringLiteral("110%"));

    const int Top = Form->Preview()->Workspace()->VertPosition();
    // Without Ctrl, a full notch down scrolls the pages by 20 pixels.
    Wheel(-120, Qt::NoModifier);
    EXPECT_EQ(Form->Preview()->Workspace()->VertPosition(), Top + 20);
}

// Every way to zoom, from the last of four pages and from the second: the page stays the current
// one, the counter says so, and the page is in view: whole when it fits, else from its top.
TEST_F(PreviewFormTest, AZoomChangeKeepsThePageBeingReadCurrentAndInView)
{
    Show();
    TpgnPreview& P = *Form->Preview();
    // Going to the last page before AddPage makes the store hold four pages, so "from the last
    // page" is tested on page 4.
    P.Last();
    P.AddPage();
    ASSERT_EQ(P.PageCount(), 4);
    // Returns a callable, not the call itself, so each zoom in the table runs only when the loop
    // applies it.
    const auto Choose = [this](const char* Text) {
        return [this, Text] { emit Form->ZoomCB->activated(Form->ZoomCB->findText(QString::fromLatin1(Text))); };
    };
    const struct
    {
        const char* Name;
        std::function<void()> Apply;
    } Zooms[] = {
        {"whole page", [this] { QTest::mouseClick(Form->WholePageB, Qt::LeftButton); }},
        {"page width", [this] { QTest::mouseClick(Form->PageWidthB, Qt::LeftButton); }},
        {"zoom in", [this] { Form->ZoomInMI->trigger(); }},
        {"zoom out", [this] { Form->ZoomOutMI->trigger(); }},
        {"25%", Choose("25%")},
        {"50%", Choose("50%")},
        {"200%", Choose("200%")},
        {"300%", Choose("300%")},
    };
    TpgnPreviewWorkspace& W = *P.Workspace();
    for (const int Page : {4, 2}) {
        for (const auto& Z : Zooms) {
            SCOPED_TRACE(testing::Message() << Z.Name << " on page " << Page);
            // Each try starts again from 100 % and the chosen page, so no zoom depends on what the
            // one before it left.
            P.SetZoom(1);
            P.SetPageNo(Page);
            Z.Apply();
            // Lets queued layout and scroll updates run before the page rectangle is read.
            QCoreApplication::processEvents();
            EXPECT_EQ(P.PageNo(), Page);
            EXPECT_EQ(Status(), QStringLiteral("Page %1 of 4").arg(Page));
            EXPECT_EQ(Form->PageE->text(), QString::number(Page));
            const QRect View = W.viewport()->rect();
            const QRect Shown = W.PageRect(Page - 1);
            const bool Whole = View.contains(Shown);
            // The page is in view either whole, or with its top within 10 pixels of the view's top
            // and its bottom reaching at least the view's bottom.
            EXPECT_TRUE(Whole || (Shown.top() <= 10 && Shown.bottom() >= View.bottom()))
                << Shown.top() << ".." << Shown.bottom() << " in " << View.height();
            if (std::string(Z.Name) == "whole page") {
                EXPECT_TRUE(Whole);
                if (Page == 4)
                    testsupport::saveGrab(*Form, "preview_whole_page_from_the_last.png");
            }
        }
    }
    // Zooming in from 300 pixels down the second page keeps that line at the top of the view.
    P.SetZoom(1);
    P.SetPageNo(2);
    // Scrolls 300 pixels into page 2 at 100 %. At 200 % that same line lies 600 pixels down the
    // page, so with the line kept at the view's top the page's top sits at 10 - 600 = -590. The 10
    // is where a page's top sits when the view starts at it, as elsewhere here.
    W.SetVertPosition(W.VertPosition() + 300);
    emit Form->ZoomCB->activated(Form->ZoomCB->findText(QStringLiteral("200%")));
    EXPECT_EQ(P.PageNo(), 2);
    EXPECT_EQ(W.PageRect(1).top(), 10 - 600);
    EXPECT_TRUE(Messages.isEmpty());
    testsupport::saveGrab(*Form, "preview_zoom_keeps_page.png");
}

// At 50 % the view of the last page stops at the end of the pages and starts on the page before;
// a zoom from there keeps the last page's top in view, not that place above it.
TEST_F(PreviewFormTest, AZoomFromAViewStoppedShortOfThePageKeepsItsTop)
{
    Show();
    TpgnPreview& P = *Form->Preview();
    TpgnPreviewWorkspace& W = *P.Workspace();
    const auto Choose = [this](const char* Text) {
        emit Form->ZoomCB->activated(Form->ZoomCB->findText(QString::fromLatin1(Text)));
    };
    P.Last();
    // At 50 % the three pages fit in less than a view. Scrolling is clamped at the end, so the
    // last page cannot reach the top and its top lands below 10.
    Choose("50%");
    ASSERT_EQ(P.PageNo(), 3);
    ASSERT_GT(W.PageRect(2).top(), 10) << "the view starts above the page";
    Choose("150%");
    EXPECT_EQ(P.PageNo(), 3);
    EXPECT_EQ(Status(), QStringLiteral("Page 3 of 3"));
    // After the zoom, the last page's own top, not the point above it where the view started, is
    // placed at the usual 10 pixels.
    EXPECT_EQ(W.PageRect(2).top(), 10);
    testsupport::saveGrab(*Form, "preview_zoom_after_the_end.png");
}

// After Enter in the page box the keys reach the pages: where the focus lands, they scroll.
TEST_F(PreviewFormTest, AfterEnterInThePageBoxThePagesTakeTheKeys)
{
    Show();
    TpgnPreviewWorkspace& W = *Form->Preview()->Workspace();
    // Sends each key to whichever widget holds focus at that moment, so the test follows focus as
    // it moves after Return.
    const auto Press = [](Qt::Key Key) {
        QWidget* Focused = QApplication::focusWidget();
        ASSERT_NE(Focused, nullptr);
        QTest::keyClick(Focused, Key);
    };
    Form->PageE->setFocus();
    Form->PageE->clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    Press(Qt::Key_Return);
    EXPECT_EQ(Form->Preview()->PageNo(), 2);
    // End goes to the last page, with the scroll bar at its maximum. Home returns to page 1 at
    // position 0.
    Press(Qt::Key_End);
    EXPECT_EQ(Form->Preview()->PageNo(), 3);
    EXPECT_EQ(W.VertPosition(), W.VScrollBar()->maximum());
    Press(Qt::Key_Home);
    EXPECT_EQ(Form->Preview()->PageNo(), 1);
    EXPECT_EQ(W.VertPosition(), 0);
    // Page Down moves exactly one viewport height, and Down then moves one more single step of the
    // scroll bar.
    Press(Qt::Key_PageDown);
    EXPECT_EQ(W.VertPosition(), W.ViewportHeight());
    Press(Qt::Key_Down);
    EXPECT_EQ(W.VertPosition(), W.ViewportHeight() + W.VScrollBar()->singleStep());
    // What the pages leave comes up to the preview: Ctrl+S asks where to save.
    platform::ScopedModalDialogHook Hook(ChooseFile(QString()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_TRUE(Messages.isEmpty());
}

// Whole pages two in a row: the counter names the first page of the row in view, whichever way
// the row came into view.
TEST_F(PreviewFormTest, WithPagesSideBySideTheCounterNamesTheFirstOfTheRow)
{
    Show();
    TpgnPreview& P = *Form->Preview();
    for (int i = 0; i < 3; ++i)
        P.AddPage();
    ASSERT_EQ(P.PageCount(), 6);
    // The wider window lets two whole pages sit side by side. The assertions below check pairs
    // 1-2, 3-4 and 5-6 share a row offset and that rows go downward.
    Form->resize(1100, 700);
    QTest::mouseClick(Form->WholePageB, Qt::LeftButton);
    TpgnPreviewWorkspace& W = *P.Workspace();
    const TpgnPageList& L = W.PageList();
    ASSERT_EQ(L.Count(), 6);
    for (int i = 0; i < 6; i += 2) {
        ASSERT_EQ(L.Items(i).OffsetY, L.Items(i + 1).OffsetY) << "pages " << i + 1 << " and " << i + 2 << " in a row";
        if (i > 0) {
            ASSERT_GT(L.Items(i).OffsetY, L.Items(i - 1).OffsetY);
        }
    }
    QTest::mouseClick(Form->FirstB, Qt::LeftButton);
    EXPECT_EQ(Status(), QStringLiteral("Page 1 of 6"));
    W.setFocus();
    const struct
    {
        Qt::Key Key;
        int Page;
    } Steps[] = {
        {Qt::Key_Down, 1},
        {Qt::Key_End, 5},
        // A step up from the end brings the row above back to the top of the view.
        {Qt::Key_Up, 3},
        {Qt::Key_Home, 1},
        {Qt::Key_PageDown, 3},
    };
    for (const auto& S : Steps) {
        QTest::keyClick(QApplication::focusWidget(), S.Key);
        EXPECT_EQ(P.PageNo(), S.Page) << S.Key;
        EXPECT_EQ(Status(), QStringLiteral("Page %1 of 6").arg(S.Page)) << S.Key;
        // The page named is in view, and so is the one beside it.
        const QRect View = W.viewport()->rect();
        // PageRect takes a zero-based index, so S.Page - 1 is the named page and S.Page is the
        // page beside it in the row.
        EXPECT_TRUE(View.intersects(W.PageRect(S.Page - 1))) << S.Key;
        EXPECT_TRUE(View.intersects(W.PageRect(S.Page))) << S.Key;
        if (S.Key == Qt::Key_End)
            testsupport::saveGrab(*Form, "preview_side_by_side_end.png");
    }
}

TEST_F(PreviewFormTest, OpeningABrokenFileShowsTheReadersMessageAndLeavesTheReportShown)
{
    // Showing with no file leaves the store empty, so Save and Print are off and only Open is
    // offered.
    Show(QString());
    EXPECT_FALSE(Form->SaveB->isEnabled());
    EXPECT_FALSE(Form->PrintB->isEnabled());
    EXPECT_TRUE(Form->OpenB->isEnabled());

    QFile Sample(kSample);
    ASSERT_TRUE(Sample.open(QIODevice::ReadOnly));
    const QByteArray Whole = Sample.readAll();
    // The sample must hold an empty report name, since the "four.qpg" case rewrites that exact
    // text.
    ASSERT_TRUE(Whole.contains("ReportOptions.Name=\"\""));

    // A file that cannot be read leaves the report shown before, on its page.
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        bool Create;
        const char* Message; // nullptr: none
        int Page;
    } Cases[] = {
        {"good.qpg", Whole, true, nullptr, 1},
        {"missing.qpg", QByteArray(), false, "Cannot open file \"%1\". No such file or directory", 2},
        {"notes.txt", "Just some text, no report.\n", true, "Cannot open file \"%1\". Invalid file format", 2},
        {"cut.qpg", Whole.left(Whole.size() / 2), true, "Cannot open file \"%1\". Invalid file format", 2},
        // A bad character reference in the report's settings.
        {"four.qpg", QByteArray(Whole).replace("ReportOptions.Name=\"\"", "ReportOptions.Name=\"&#3x;\""), true,
         "Cannot open file \"%1\". '3x' is not a valid integer value", 2},
        {"again.qpg", Whole, true, nullptr, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // "missing.qpg" is never written, so its path names no file at all.
        const QString Path = C.Create ? WriteFile(QString::fromLatin1(C.Name), C.Bytes) : Dir.filePath(QString::fromLatin1(C.Name));
        Messages.clear();
        Form->Preview()->SetPageNo(2);
        platform::ScopedModalDialogHook Hook(ChooseFile(Path));
        QTest::mouseClick(Form->OpenB, Qt::LeftButton);
        if (!C.Message) {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        } else {
            ASSERT_EQ(Messages.size(), 1);
            // The expected message is built by putting the full chosen path in place of "%1".
            EXPECT_EQ(Messages[0], QString::fromLatin1(C.Message).replace(QStringLiteral("%1"), Path));
        }
        EXPECT_EQ(Form->Preview()->PageCount(), 3);
        EXPECT_EQ(Form->Preview()->PageNo(), C.Page);
        EXPECT_TRUE(Form->SaveB->isEnabled());
        EXPECT_TRUE(Form->PrintB->isEnabled());
        EXPECT_TRUE(Form->OpenB->isEnabled());
        EXPECT_FALSE(Form->Preview()->Locked());
        EXPECT_EQ(Status(), QStringLiteral("Page %1 of 3").arg(C.Page));
        EXPECT_EQ(Form->PageE->text(), QString::number(C.Page));
    }
    // Checks the filter offered by the dialogs in this test, kept from the last one that chose a
    // file.
    EXPECT_TRUE(DialogFilter.contains(QStringLiteral("Prepared Report (*.qpg)"))) << DialogFilter.toStdString();
    EXPECT_TRUE(Messages.isEmpty());
    // Paging and painting the reloaded file still work.
    QTest::mouseClick(Form->LastB, Qt::LeftButton);
    EXPECT_EQ(Status(), QStringLiteral("Page 3 of 3"));
    // Grabbing renders the whole window, so painting the reloaded pages is exercised, not only the
    // page count.
    Form->grab();
}

TEST_F(PreviewFormTest, SaveForcesTheExtensionAndAsksBeforeOverwritingAnotherFile)
{
    Show();
    // The existing file that a forced ".qpg" extension would land on.
    const QString Other = WriteFile(QStringLiteral("out.qpg"), "old contents");
    // Chosen with a ".txt" ending. The save writes to "out.qpg" in its place and asks before
    // replacing that file, whose name appears in the question.
    const QString Chosen = Dir.filePath(QStringLiteral("out.txt"));
    const auto Contents = [](const QString& Path) {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    };

    // Answered No: nothing is written.
    Answer = mrNo;
    {
        platform::ScopedModalDialogHook Hook(ChooseFile(Chosen));
        QTest::mouseClick(Form->SaveB, Qt::LeftButton);
    }
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(Other)) << Messages[0].toStdString();
    EXPECT_EQ(Contents(Other), QByteArray("old contents"));
    EXPECT_FALSE(QFile::exists(Chosen));

    // Answered Yes: the prepared report replaces it and reads back.
    Messages.clear();
    Answer = mrYes;
    {
        platform::ScopedModalDialogHook Hook(ChooseFile(Chosen));
        QTest::mouseClick(Form->SaveB, Qt::LeftButton);
    }
    EXPECT_EQ(Messages.size(), 1);
    // The written file starts as XML, and a fresh report loading it back finds the same three
    // pages.
    EXPECT_TRUE(Contents(Other).startsWith("<?xml"));
    EXPECT_FALSE(QFile::exists(Chosen));
    TpgnReport Check(nullptr);
    ASSERT_TRUE(Check.PreviewPages()->LoadFromFile(Other, true));
    EXPECT_EQ(Check.PreviewPages()->GetCount(), 3);

    // A name that already ends in ".qpg", or one that names no file, is not asked about here.
    Messages.clear();
    const QString Fresh = Dir.filePath(QStringLiteral("fresh.qpg"));
    {
        platform::ScopedModalDialogHook Hook(ChooseFile(Fresh));
        QTest::mouseClick(Form->SaveB, Qt::LeftButton);
    }
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(QFile::exists(Fresh));

    // Cancelling the dialog writes nothing.
    {
        platform::ScopedModalDialogHook Hook(ChooseFile(QString()));
        // Reset inside the block, so the count below covers only this cancelled save.
        Dialogs = 0;
        QTest::mouseClick(Form->SaveB, Qt::LeftButton);
        EXPECT_EQ(Dialogs, 1);
    }
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PreviewFormTest, WhileThePreviewIsBusyCommandsAndClosingAreRefused)
{
    Show();
    platform::ScopedModalDialogHook Hook(ChooseFile(Dir.filePath(QStringLiteral("x.qpg"))));
    // While locked, every command below must open no dialog and write no file, even though the
    // hook would answer with a path.
    Form->Preview()->Lock();
    for (TpgnToolButton* Button : {Form->OpenB, Form->SaveB, Form->PrintB, Form->PageSettingsB})
        QTest::mouseClick(Button, Qt::LeftButton);
    Form->OpenMI->trigger();
    Form->SaveMI->trigger();
    EXPECT_EQ(Dialogs, 0);
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("x.qpg"))));

    int Closed = 0;
    Report->SetOnClosePreview([&Closed](rtl::Persistent*) { ++Closed; });
    // Close, Esc and the Close button are all refused, and the close-preview handler is never
    // called.
    EXPECT_FALSE(Form->close());
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QTest::mouseClick(Form->CancelB, Qt::LeftButton);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Closed, 0);

    // Once unlocked, Esc closes the window and the handler runs once.
    Form->Preview()->Unlock();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Closed, 1);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PreviewFormTest, ButtonsAndSeparatorsFollowThePreviewOptions)
{
    const struct
    {
        // Buttons removed from the full set. The three flags say which separators must be visible.
        std::initializer_list<TpgnPreviewButton> Removed;
        bool Line1, Line2, Line3;
    } Cases[] = {
        {{}, true, true, true},
        // Without the zoom buttons the full-screen button still needs its separator.
        {{pbZoom}, true, true, true},
        {{pbZoom, pbFullScreen}, false, true, true},
        {{pbOutline, pbThumbnails, pbPageSetup}, true, false, true},
        {{pbNavigator}, true, true, true},
        {{pbNavigator, pbClose}, true, true, false},
    };
    Show();
    for (const auto& C : Cases) {
        TpgnPreviewButtons Buttons = TpgnPreviewOptions::AllButtons();
        for (TpgnPreviewButton B : C.Removed)
            Buttons.Exclude(B);
        Report->PreviewOptions()->SetButtons(Buttons);
        // Init is called again each round so the new button set is applied to the same window.
        Form->Init();
        EXPECT_EQ(!Form->Line1->isHidden(), C.Line1);
        EXPECT_EQ(!Form->Line2->isHidden(), C.Line2);
        EXPECT_EQ(!Form->Line3->isHidden(), C.Line3);
        EXPECT_EQ(Form->ZoomCB->isHidden(), !Buttons.Contains(pbZoom));
        EXPECT_EQ(Form->PageE->isHidden(), !Buttons.Contains(pbNavigator));
        // Export has no filter and page editing no designer: neither is offered.
        EXPECT_TRUE(Form->ExportB->isHidden());
        EXPECT_TRUE(Form->DesignerB->isHidden());
    }
    // Checked once after all rounds, since no case offers find or export.
    EXPECT_FALSE(Form->FindMI->isVisible());
    EXPECT_FALSE(Form->ExportMI->isVisible());
    // Hidden controls leave no gap: the controls after them move up, one pixel apart.
    Report->PreviewOptions()->SetButtons(TpgnPreviewOptions::AllButtons() - TpgnPreviewButtons{pbSave, pbExport});
    Form->Init();
    QApplication::processEvents();
    // QRect::right() is the last pixel inside, so x equal to right() + 2 leaves exactly one pixel
    // between the button and the separator. The same holds for the zoom button after the
    // separator, with Save and Export gone.
    EXPECT_EQ(Form->Line1->x(), Form->OpenB->geometry().right() + 2);
    EXPECT_EQ(Form->PageWidthB->x(), Form->Line1->geometry().right() + 2);
    EXPECT_EQ(Form->Line1->width(), TpgnToolSeparator::SeparatorWidth);
    EXPECT_EQ(Form->OpenB->size(), QSize(25, 25));
}

// A registered filter that counts its exports.
class TCountingFilter : public TpgnCustomExportFilter
{
public:
    // Nothing in the filter itself adds it to a list. The test that follows relies on constructing
    // it being enough for it to appear among the export filters.
    TCountingFilter() : TpgnCustomExportFilter(static_cast<rtl::Component*>(nullptr)) {}
    QString GetDescription() override { return QStringLiteral("Counting"); }
    // Counts each export start and returns true so the export is treated as begun.
    bool Start() override
    {
        ++Starts;
        return true;
    }
    void ExportObject(TpgnComponent*) override {}
    int Starts = 0;
};

TEST_F(PreviewFormTest, ARegisteredFilterIsOfferedAndOneThatWentIsNeverCalled)
{
    // All buttons are allowed here, so the export button is hidden only because no filter exists.
    Report->PreviewOptions()->SetButtons(TpgnPreviewOptions::AllButtons());
    Show();
    ASSERT_EQ(pgnExportFilters().Count(), 0);
    EXPECT_TRUE(Form->ExportB->isHidden());

    auto Filter = std::make_unique<TCountingFilter>();
    // Init must run after the filter is made for the window to list it. The popup and the menu
    // each get one item, labelled with the description plus "...".
    Form->Init();
    EXPECT_FALSE(Form->ExportB->isHidden());
    EXPECT_TRUE(Form->ExportMI->isVisible());
    ASSERT_EQ(Form->ExportPopup->actions().size(), 1);
    ASSERT_EQ(Form->ExportMenu->actions().size(), 1);
    EXPECT_EQ(Form->ExportPopup->actions()[0]->text(), QStringLiteral("Counting..."));
    EXPECT_FALSE(Form->ExportPDFMI->isVisible());

    // The item is kept so it can be triggered again after its filter is freed.
    QAction* Item = Form->ExportPopup->actions()[0];
    Item->trigger();
    EXPECT_EQ(Filter->Starts, 1);
    Form->ExportMenu->actions()[0]->trigger();
    EXPECT_EQ(Filter->Starts, 2);

    // The menu still holds the item of a filter that was freed: choosing it does nothing.
    Filter.reset();
    // Starts can no longer be read once the filter is gone. The check is only that triggering the
    // stale item does not crash and shows no message.
    Item->trigger();
    Form->Init();
    EXPECT_TRUE(Form->ExportB->isHidden());
    EXPECT_FALSE(Form->ExportMI->isVisible());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PreviewFormTest, CaptionComesFromTheReportName)
{
    Show();
    // With the sample's empty report name, the title is "Preview".
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Preview"));
    Report->ReportOptions()->SetName(QStringLiteral("Quarterly"));
    Form->Init();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Quarterly"));
}

TEST_F(PreviewFormTest, EnteringAToolButtonShowsItsHintInACalloutInsideTheWindow)
{
    Show();
    for (TpgnToolButton* Button : {Form->NextB, Form->PrintB}) {
        // Enter and Leave are sent straight to the button, so the test needs no real pointer or
        // hover delay.
        QEvent Enter(QEvent::Enter);
        QApplication::sendEvent(Button, &Enter);
        ASSERT_TRUE(Form->HintPanel->isVisible());
        EXPECT_EQ(Form->Label1->text(), Button->Hint());
        const QSize Text = Form->Label1->fontMetrics().size(0, Button->Hint());
        const QRect Panel = Form->HintPanel->geometry();
        // The callout measures its text, then adds 12 pixels across and CalloutLength plus 10 in
        // height. It must lie inside the window, with its top at the button's bottom edge.
        EXPECT_EQ(Panel.width(), Text.width() + 12);
        EXPECT_EQ(Panel.height(), Text.height() + TpgnPreviewForm::CalloutLength + 10);
        EXPECT_TRUE(Form->rect().contains(Panel));
        const QPoint Bottom = Button->mapTo(Form.get(), QPoint(Button->width() / 2, Button->height()));
        EXPECT_EQ(Panel.top(), Bottom.y());
        // The centering check is skipped when the callout's left edge is at 0, since it is then
        // pushed against the window edge and cannot be centred on the button.
        if (Panel.left() > 0) {
            EXPECT_LE(std::abs(Panel.center().x() - Bottom.x()), 1);
        }
        QEvent Leave(QEvent::Leave);
        QApplication::sendEvent(Button, &Leave);
        EXPECT_FALSE(Form->HintPanel->isVisible());
    }
    EXPECT_EQ(Form->NextB->Hint(), QStringLiteral("Next Page"));
    EXPECT_EQ(Form->PrintB->Hint(), QStringLiteral("Print"));
}

TEST_F(PreviewFormTest, TheMessageFieldShowsTheLinkUnderTheMouse)
{
    Show();
    // The report finds its window through the preview it was given, as in the viewer.
    Report->SetPreview(Form->Preview());
    QWidget* Pages = Form->Preview()->Workspace()->viewport();
    // Moves go straight to the page area: moving the system cursor would depend on where the
    // window sits on the screen.
    const auto Hover = [Pages](QPoint At) {
        QMouseEvent Move(QEvent::MouseMove, QPointF(At), Pages->mapToGlobal(QPointF(At)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Pages, &Move);
    };
    const QRect First = Form->Preview()->Workspace()->PageRect(0);
    // Clipped to the viewport, so hover points never fall below the visible area.
    const int Bottom = std::min(First.bottom(), Pages->height() - 1);
    const QString Link = QStringLiteral("https://example.org");
    QPoint Over;
    // Scans the first page's top-left area every 3 pixels down and 30 across, within 200 pixels of
    // its left edge, and stops at the first point whose message is the expected link.
    for (int y = First.top() + 2; y < Bottom && Over.isNull(); y += 3)
        for (int x = First.left() + 10; x < First.left() + 200 && Over.isNull(); x += 30) {
            Hover(QPoint(x, y));
            if (Form->Panel1->text() == Link)
                Over = QPoint(x, y);
        }
    EXPECT_FALSE(Over.isNull()) << "no point of page 1 showed the web link";
    // Over an empty part of the page (its right end, low in the view) the message goes again.
    QApplication::processEvents();
    Hover(QPoint(First.right() - 20, Bottom - 10));
    EXPECT_TRUE(Form->Panel1->text().isEmpty()) << Form->Panel1->text().toStdString();
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PreviewFormTest, RightClickOnThePagesOpensTheMenu)
{
    Show();
    QWidget* Pages = Form->Preview()->Workspace()->viewport();
    // The point lies well inside the page area of the 900 by 700 window.
    QTest::mouseClick(Pages, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(Form->RightMenu->isVisible());
    // Hidden again so the open popup does not stay around after the test.
    Form->RightMenu->hide();
    // The sample has no foldable groups.
    EXPECT_FALSE(Form->ExpandMI->isVisible());
    EXPECT_FALSE(Form->CollapseMI->isVisible());
}

TEST(PreviewButtonImages, EveryButtonShowsItsCellAndAHostsOwnCellIsKept)
{
    // This test has no fixture, so it starts the preview setup itself.
    pgnPreviewInitialize();
    TpgnResources& Res = pgnResources();
    // The current images are saved and restored at the end, so later tests see the originals. Only
    // EXPECT checks run in between, so the restore is always reached.
    const QImage Saved = Res.GetImages();
    // A strip of 16-pixel cells, fully transparent except one cell. Any other button that shows
    // pixels must have drawn them itself.
    QImage Strip(160, 418, QImage::Format_ARGB32_Premultiplied);
    Strip.fill(Qt::transparent);
    // A host's own picture for the print button.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            Strip.setPixel(5 * 16 + x, 19 * 16 + y, qRgba(255, 0, 0, 255));
    Res.SetImages(Strip);

    {
        // Constructed after SetImages, so its buttons take their pictures from the test strip.
        TpgnPreviewForm Form;
        QImage Print;
        Res.LoadImageFromResouce(Print, 19, 5);
        EXPECT_EQ(Print.pixel(8, 8), qRgba(255, 0, 0, 255));
        // The print button keeps the host's red cell and is not replaced by a drawing.
        EXPECT_EQ(Form.PrintB->Bitmap().pixel(8, 8), qRgba(255, 0, 0, 255));
        // Every other button got a drawing, and no two look alike.
        QList<QImage> Seen;
        for (TpgnToolButton* B : {Form.OpenB, Form.SaveB, Form.ExportB, Form.PageWidthB, Form.WholePageB,
                                  Form.FullScreenBtn, Form.OutlineB, Form.ThumbB, Form.PageSettingsB, Form.DesignerB,
                                  Form.FirstB, Form.PriorB, Form.NextB, Form.LastB}) {
            EXPECT_EQ(B->Bitmap().size(), QSize(16, 16));
            EXPECT_TRUE(hasOpaquePixel(B->Bitmap())) << B->Hint().toStdString();
            // QImage compares pixel data, so two buttons with the same picture would fail here.
            EXPECT_FALSE(Seen.contains(B->Bitmap())) << B->Hint().toStdString();
            Seen << B->Bitmap();
        }
        // Cells the window does not use stay transparent.
        QImage Unused;
        // Cell (0, 0) is one the window does not fill, so it stays transparent.
        Res.LoadImageFromResouce(Unused, 0, 0);
        EXPECT_FALSE(hasOpaquePixel(Unused));
    }
    Res.SetImages(Saved);
}

} // namespace
