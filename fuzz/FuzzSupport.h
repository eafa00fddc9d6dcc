#pragma once

// Shared by the libFuzzer targets: start-up, input limits and the oracle's failure report.

#include "rtl/FormatSettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzzsupport {

// Inputs above this are ignored: the targets look for faults in how input is read, not in how
// much of it fits into memory (libFuzzer's -rss_limit_mb and -malloc_limit_mb guard the rest).
inline constexpr size_t kMaxInput = 256 * 1024;

inline int appArgc = 1;
inline char appName[] = "fuzz";
inline char* appArgv[] = {appName, nullptr};

// Starts Qt once, headless, and pins the format settings so that a finding reproduces on any
// machine. App: QCoreApplication, or QGuiApplication for targets that touch fonts.
template <class App = QCoreApplication> void initialize()
{
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static App app(appArgc, appArgv);
    }
    rtl::formatSettings() = rtl::FormatSettings::invariant();
}

// A broken oracle: print what differs and abort, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const char* What, const QString& Detail = QString())
{
    std::fprintf(stderr, "ORACLE: %s\n%s\n", What, qPrintable(Detail.left(2000)));
    std::abort();
}

// Where two texts first differ, with some context of each.
inline QString firstDifference(const QByteArray& A, const QByteArray& B)
{
    qsizetype i = 0;
    while (i < A.size() && i < B.size() && A[i] == B[i])
        ++i;
    const qsizetype from = i > 300 ? i - 300 : 0;
    return QStringLiteral("at byte %1:\n").arg(i) + QString::fromUtf8(A.mid(from, 600)) + QStringLiteral("\nthen\n") +
           QString::fromUtf8(B.mid(from, 600));
}

inline void check(bool Condition, const char* What, const QString& Detail = QString())
{
    if (!Condition)
        fail(What, Detail);
}

} // namespace fuzzsupport
