#pragma once

// Runs an outside program from a test without QProcess: Qt starts a child with clone(), which
// stops ThreadSanitizer's runtime (clang 14) with a failed check, and the thread tests read their
// PDFs back through outside programs too. posix_spawn is the C library's, which that runtime lets be.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Program (a path) run with Arguments, its standard output into the file Out and its errors into
// Err; waits at most TimeoutMs, then kills it. Its exit code, else -1 (it could not start, was
// killed or crashed). Usage, where given, receives what the program used (times, peak memory).
inline int runProgram(const QString& Program, const QStringList& Arguments, const QString& Out, const QString& Err,
                      int TimeoutMs, rusage* Usage = nullptr)
{
    std::vector<QByteArray> args{QFile::encodeName(Program)};
    for (const QString& a : Arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(Out);
    const QByteArray err = QFile::encodeName(Err);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (started != 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, Usage);
        if (done == pid)
            break;
        if (done < 0)
            return -1;
        if (clock.elapsed() > TimeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
