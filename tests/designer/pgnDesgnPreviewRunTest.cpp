// File > Preview from the designer as a person meets it: an event script that never ends stops
// from every window the build shows (the designer, the progress window, the preview), and the
// preview opens with the keys going to the pages.

#include "designer/window/pgnDesgn.h"

#include "model/pgnClassBand.h"
#include "model/pgnClassMemo.h"
#include "model/pgnClassPage.h"
#include "platform/ModalDialog.h"
#include "preview/pgnPreview.h"
#include "preview/pgnPreviewForm.h"
#include "preview/pgnProgress.h"
#include "preview/pgnToolButton.h"
#include "tests/designer/DesignerWindowFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The progress window shown now; nullptr when none is.
TpgnProgress* shownProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TpgnProgress*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Shows a modal host as exec() would and makes it the active window, so that the keys go where
// the window put the focus.
void showAsExecWould(QDialog& Host)
{
    Host.show();
    QApplication::setActiveWindow(&Host);
    QCoreApplication::processEvents();
}

class DesignerPreviewRun : public testsupport::DesignerWindowFixture
{
protected:
    // Page1 gets a report title whose text runs Memo1OnBeforePrint.
    void addTitleWithEvent(TpgnDesignerForm& F)
    {
        auto* band = new TpgnReportTitle(F.Page());
        band->SetName(QStringLiteral("ReportTitle1"));
        band->SetBounds(0, 20, 700, 40);
        auto* memo = new TpgnMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(10, 10, 200, 20);
        memo->SetText(QStringLiteral("Title"));
        memo->SetOnBeforePrint(QStringLiteral("Memo1OnBeforePrint"));
        F.SetPage(F.Page());
    }

    // Clicks File > Preview's button as a person does; answers how long the designer was busy.
    qint64 clickPreview(TpgnDesignerForm& F)
    {
        TpgnToolButton* button = F.Button(QStringLiteral("PreviewB"));
        EXPECT_TRUE(button && button->isVisible() && button->isEnabled());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        return clock.elapsed();
    }
};

} // namespace

// A text's OnBeforePrint loops for ever. Cancel in the progress window and Ctrl+F2 in any window of
// the build, 200 ms in, end the run at the script's next line: the designer is back within a
// second, with the preview of what was built shown in between.
TEST_F(DesignerPreviewRun, ALoopingEventStopsFromEveryWindowOfTheBuild)
{
    report.ScriptText()->SetText(
        QStringLiteral("procedure Memo1OnBeforePrint(Sender: TpgnComponent);\n"
                       "begin\n  while True do ;\nend;\n\nbegin\n\nend."));
    TpgnDesignerForm& f = shown();
    addTitleWithEvent(f);
    QWidget* surface = f.Workspace();

    // The window that has the focus, by kind.
    const auto focusedWindow = [] {
        QWidget* focused = QApplication::focusWidget();
        return !focused                                             ? QStringLiteral("none")
               : dynamic_cast<TpgnProgress*>(focused->window())     ? QStringLiteral("progress")
               : focused->window()->findChild<TpgnPreviewForm*>()   ? QStringLiteral("preview")
               : dynamic_cast<TpgnDesignerForm*>(focused->window()) ? QStringLiteral("designer")
                                                                    : focused->window()->objectName();
    };
    const auto ctrlF2 = [] {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_F2, Qt::ControlModifier);
    };
    struct Case
    {
        const char* Name;
        bool OldStyleProgress;      // pages built before the preview opens, under a progress window
        const char* Window;         // where the person acts, once it has the focus
        std::function<void()> Stop; // what the person does there
    };
    const Case cases[] = {
        {"Cancel in the progress window", true, "progress",
         [] {
             TpgnProgress* progress = shownProgressWindow();
             ASSERT_TRUE(progress && progress->CancelB->isVisible());
             QTest::mouseClick(progress->CancelB, Qt::LeftButton);
         }},
        {"Ctrl+F2 in the progress window", true, "progress", ctrlF2},
        {"Ctrl+F2 in the designer", true, "designer",
         [&] {
             QApplication::setActiveWindow(&f);
             surface->setFocus();
             ctrlF2();
         }},
        {"Ctrl+F2 in the preview", false, "preview", ctrlF2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        report.SetOldStyleProgress(c.OldStyleProgress);
        bool stopped = false;
        QString stoppedIn;
        int previews = 0;
        // The preview, shown modally, runs its event loop as exec() would until the build ends.
        platform::ScopedModalDialogHook hook([&](QDialog& Host) {
            ++previews;
            showAsExecWould(Host);
            QElapsedTimer waited;
            waited.start();
            while (!c.OldStyleProgress && !stopped && waited.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return mrCancel;
        });
        // The person acts 200 ms into the run, once the window is there with the focus.
        QObject pass; // the timers go with this pass
        QElapsedTimer sinceClick;
        QElapsedTimer sinceStop;
        QTimer person;
        person.setParent(&pass);
        person.callOnTimeout([&] {
            const bool building = report.Engine() && report.Engine()->Running();
            const QString window = focusedWindow();
            if (stopped || sinceClick.elapsed() < 200 || !building ||
                (window != QLatin1String(c.Window) && qstrcmp(c.Window, "designer") != 0))
                return;
            stopped = true;
            stoppedIn = window;
            sinceStop.start();
            c.Stop();
        });
        person.start(10);
        // Should nothing stop the script, the test ends it rather than hang.
        QTimer::singleShot(3000, &pass, [this] { report.SetTerminated(true); });
        sinceClick.start();
        const qint64 took = clickPreview(f);
        EXPECT_TRUE(stopped);
        if (qstrcmp(c.Window, "designer") != 0) {
            EXPECT_EQ(stoppedIn, QString::fromLatin1(c.Window)) << "the build's window takes the focus";
        }
        EXPECT_GE(took, 200) << "the script ran until it was stopped";
        ASSERT_TRUE(sinceStop.isValid());
        EXPECT_LT(sinceStop.elapsed(), 1000) << "the run ended at the script's next line";
        EXPECT_EQ(shownProgressWindow(), nullptr);
        EXPECT_FALSE(f.PreviewRunning());
        EXPECT_EQ(previews, 1) << "the preview of what was built";
        EXPECT_EQ(f.Page(), dynamic_cast<TpgnPage*>(find("Page1"))) << "the page shown as before";
        EXPECT_TRUE(f.isVisible());
    }
}

// Opened from the designer, the preview takes the keys at once, as the viewer's does: End shows
// the last page and Home the first, without a click on the pages first.
TEST_F(DesignerPreviewRun, ThePreviewOpensWithTheKeysGoingToThePages)
{
    // Three report pages make three prepared pages.
    for (const char* name : {"Page1", "Page2", "Page3"}) {
        auto* page = new TpgnReportPage(&report);
        page->SetName(QString::fromLatin1(name));
    }
    TpgnDesignerForm& f = shown();
    QString focused;
    int pages = 0;
    int afterEnd = 0;
    int afterHome = 0;
    platform::ScopedModalDialogHook hook([&](QDialog& Host) {
        showAsExecWould(Host);
        auto* window = Host.findChild<TpgnPreviewForm*>();
        if (!window)
            return mrCancel;
        TpgnPreview* preview = window->Preview();
        pages = preview->PageCount();
        QWidget* keys = QApplication::focusWidget();
        focused = keys == preview->Workspace() ? QStringLiteral("pages")
                  : keys == window->PageE      ? QStringLiteral("page box")
                  : keys                       ? QString::fromLatin1(keys->metaObject()->className())
                                               : QStringLiteral("none");
        if (!keys)
            return mrCancel;
        QTest::keyClick(keys, Qt::Key_End);
        afterEnd = preview->PageNo();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        afterHome = preview->PageNo();
        return mrCancel;
    });
    clickPreview(f);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(focused, QStringLiteral("pages"));
    EXPECT_EQ(afterEnd, 3);
    EXPECT_EQ(afterHome, 1);
}
