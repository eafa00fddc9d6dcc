// File > Preview from the designer shown modally, under a real X server with a window manager
// (Xvfb and openbox, which tools/setup.sh installs), with real input: the progress window of a
// build whose event script loops for ever stands on top of the designer and takes a click (XTest,
// through xdotool) on Cancel and an Escape, each of which stops the build at the script's next
// statement. The designer
// runs in designer_progress_x11 under QT_QPA_PLATFORM=xcb, since this test program's platform is
// fixed once its QApplication exists; the window stacking is the window manager's
// (_NET_CLIENT_LIST_STACKING) and the owner is the X server's (WM_TRANSIENT_FOR), read with xprop.

#include "tests/support/HangGuard.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <sys/prctl.h>

#include <csignal>

namespace {

// The programs the test needs from the machine.
const char* const kX11Programs[] = {"Xvfb", "openbox", "xdotool", "xprop"};

// Starts Program so that it dies with this test process, whatever ends it. Its error output joins
// its standard output when KeepErrors, else it is dropped (unread, it must not fill a pipe).
void x11Start(QProcess& Process, const QString& Program, const QStringList& Arguments,
              const QProcessEnvironment& Environment, bool KeepErrors = false)
{
    Process.setProcessEnvironment(Environment);
    if (KeepErrors)
        Process.setProcessChannelMode(QProcess::MergedChannels);
    else
        Process.setStandardErrorFile(QProcess::nullDevice());
    Process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    Process.start(Program, Arguments);
}

// Asks Process to end, then ends it.
void x11Stop(QProcess& Process)
{
    if (Process.state() == QProcess::NotRunning)
        return;
    Process.terminate();
    if (!Process.waitForFinished(3000)) {
        Process.kill();
        Process.waitForFinished(3000);
    }
}

// An X server on a free display with openbox managing it; both end with the object.
class X11Desktop
{
public:
    ~X11Desktop()
    {
        x11Stop(FWindowManager);
        x11Stop(FServer);
    }

    // False with the reason when the desktop did not come up within the hang guard.
    bool Start(QString& Why)
    {
        // Xvfb picks a free display itself and writes its number on its standard output.
        x11Start(FServer, QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                 QProcessEnvironment::systemEnvironment());
        const QDeadlineTimer deadline(testsupport::kHangGuardMs);
        while (!FServer.canReadLine() && FServer.state() != QProcess::NotRunning && !deadline.hasExpired())
            FServer.waitForReadyRead(100);
        const QString number = QString::fromLatin1(FServer.readLine()).trimmed();
        if (number.isEmpty()) {
            Why = QStringLiteral("Xvfb gave no display");
            return false;
        }
        Display = QLatin1Char(':') + number;
        FWindowManager.setStandardOutputFile(QProcess::nullDevice());
        x11Start(FWindowManager, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, Environment());
        // The window manager is up once it names its check window on the root.
        while (!deadline.hasExpired()) {
            if (Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("window id")))
                return true;
            if (FWindowManager.state() == QProcess::NotRunning)
                break;
            FWindowManager.waitForFinished(100);
        }
        Why = QStringLiteral("openbox did not start on ") + Display;
        return false;
    }

    // The environment of a program on this desktop.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    // Runs an X client to its end (the hang guard at most); its standard output.
    QString Run(const QString& Program, const QStringList& Arguments) const
    {
        QProcess p;
        x11Start(p, Program, Arguments, Environment());
        if (!p.waitForFinished(testsupport::kHangGuardMs))
            x11Stop(p);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // The X window ids in Text ("window id # 0x400006, 0x400010"), in their order.
    static QList<qulonglong> WindowIds(const QString& Text)
    {
        QList<qulonglong> ids;
        const int at = Text.indexOf(QLatin1Char('#'));
        if (at < 0)
            return ids;
        const QRegularExpression hex(QStringLiteral("0x([0-9a-fA-F]+)"));
        for (auto it = hex.globalMatch(Text.mid(at)); it.hasNext();)
            ids << it.next().captured(1).toULongLong(nullptr, 16);
        return ids;
    }

    QString Display;

private:
    QProcess FServer;
    QProcess FWindowManager;
};

// The designer program's lines, read as they come.
class X11DesignerRun
{
public:
    ~X11DesignerRun() { x11Stop(Process); }

    // The next line whose first word is Word, split into words; empty when none came within the
    // hang guard or the program ended. Every line read is kept in Seen.
    QStringList WaitFor(const char* Word)
    {
        const QDeadlineTimer deadline(testsupport::kHangGuardMs);
        for (;;) {
            while (Process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(Process.readLine()).trimmed();
                Seen << line;
                const QStringList words = line.split(QLatin1Char(' '));
                if (words.first() == QLatin1String(Word))
                    return words;
            }
            if (deadline.hasExpired() || Process.state() == QProcess::NotRunning)
                return {};
            Process.waitForReadyRead(50);
        }
    }

    // Keeps what is left of the output of the program, which has ended.
    void ReadRest()
    {
        for (const QByteArray& line : Process.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                Seen << QString::fromLocal8Bit(line).trimmed();
    }

    QProcess Process;
    QStringList Seen;
};

} // namespace

TEST(DesignerPreviewX11, ThePersonStopsALoopingScriptFromTheProgressWindowOnTop)
{
    for (const char* program : kX11Programs)
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed (tools/setup.sh installs the real X server test's "
                                       "programs: xvfb, openbox, xdotool, x11-utils)";
    X11Desktop desktop;
    QString why;
    ASSERT_TRUE(desktop.Start(why)) << why.toStdString();

    X11DesignerRun run;
    QProcessEnvironment env = desktop.Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Under the sanitizers: libxkbcommon-x11 hands strndup a name that has its length but no end,
    // which is valid, and which AddressSanitizer's strict string checks take for an overflow.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    const QString screen = testsupport::screenshotPath(QStringLiteral("designer_progress_x11.png"));
    // What the program writes on its error output shows among its lines when a step fails.
    x11Start(run.Process, QStringLiteral(PGN_PROGRESS_X11_EXE), {QStringLiteral("2"), screen}, env, true);
    ASSERT_TRUE(run.Process.waitForStarted(testsupport::kHangGuardMs));

    // Round 1 clicks Cancel, round 2 presses Escape.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        const QStringList designer = run.WaitFor("designer");
        ASSERT_EQ(designer.size(), 4) << run.Seen.join(QLatin1Char('\n')).toStdString();
        // File > Preview's button, clicked as a person clicks.
        desktop.Run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--sync"), designer[2], designer[3],
                     QStringLiteral("click"), QStringLiteral("1")});
        const QStringList progress = run.WaitFor("progress");
        ASSERT_EQ(progress.size(), 5) << "the build shows its progress window\n"
                                      << run.Seen.join(QLatin1Char('\n')).toStdString();
        const qulonglong designerId = designer[1].toULongLong();
        const qulonglong progressId = progress[1].toULongLong();
        EXPECT_EQ(progress[4].toStdString(), "1") << "the progress window belongs to the designer";
        EXPECT_EQ(X11Desktop::WindowIds(desktop.Run(
                      QStringLiteral("xprop"), {QStringLiteral("-id"), progress[1], QStringLiteral("WM_TRANSIENT_FOR")})),
                  QList<qulonglong>{designerId})
            << "the X server has it transient for the designer's window";
        // Bottom to top, as the window manager stacks them.
        const QList<qulonglong> stacking = X11Desktop::WindowIds(
            desktop.Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
        ASSERT_TRUE(stacking.contains(designerId) && stacking.contains(progressId));
        EXPECT_GT(stacking.indexOf(progressId), stacking.indexOf(designerId)) << "the progress window is on top";

        if (escape)
            desktop.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        else
            desktop.Run(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--sync"), progress[2], progress[3],
                         QStringLiteral("click"), QStringLiteral("1")});
        const QStringList stopped = run.WaitFor("stopped");
        ASSERT_EQ(stopped.size(), 3) << "the input did not stop the build\n"
                                     << run.Seen.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(stopped[1].toInt(), 0) << "the script ran until it was stopped";
        EXPECT_EQ(stopped[2].toStdString(), "0") << "the build stopped at the script's next statement";
    }
    EXPECT_TRUE(run.Process.waitForFinished(testsupport::kHangGuardMs));
    run.ReadRest();
    EXPECT_EQ(run.Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.Process.exitCode(), 0) << run.Seen.join(QLatin1Char('\n')).toStdString();
    // No message box came up on the way.
    for (const QString& line : run.Seen)
        EXPECT_FALSE(line.startsWith(QLatin1String("message "))) << line.toStdString();
}
