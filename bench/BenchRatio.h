#pragma once

// Our program against the one users would pick instead: both run as whole, fresh processes,
// alternately, so that the machine's load falls on both alike; the medians give the ratio.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchsupport {

struct Command
{
    QString Program;
    QStringList Arguments;
};

// Seconds from start to exit; a negative number when the program did not run or failed.
inline double runSeconds(const Command& C)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(C.Program, C.Arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

inline double median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n == 0 ? 0 : n % 2 == 1 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

// Runs Ours and Anchor Rounds times each, alternating, and reports both medians and their ratio
// as the benchmark's counters (and on stderr, labelled Label).
inline void compareWithAnchor(benchmark::State& State, const char* Label, const Command& Ours,
                              const Command& Anchor, int Rounds)
{
    std::vector<double> ours, anchor;
    for (auto _ : State) {
        for (int i = 0; i < Rounds; ++i) {
            const double a = runSeconds(Anchor);
            const double o = runSeconds(Ours);
            if (a < 0 || o < 0) {
                State.SkipWithError("a program failed");
                return;
            }
            anchor.push_back(a);
            ours.push_back(o);
        }
    }
    const double o = median(ours), a = median(anchor);
    State.counters["ours_s"] = o;
    State.counters["anchor_s"] = a;
    State.counters["ratio"] = a > 0 ? o / a : 0;
    std::fprintf(stderr, "%s: ours %.3f s, anchor %.3f s, ratio %.2f\n", Label, o, a, a > 0 ? o / a : 0.0);
}

} // namespace benchsupport
