#pragma once

// Our program against the one users would pick instead: both run as whole, fresh processes,
// alternately, so that the machine's load falls on both alike; the medians give the ratio.

#include "tests/support/SpawnedProgram.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string>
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

// What one whole process took: seconds from start to exit, processor seconds (user and system),
// peak resident memory and minor page faults, as wait4 tells them.
struct ProcessRun
{
    double Seconds = 0;
    double Cpu = 0;
    double PeakMiB = 0;
    double Faults = 0;
};

// Program run with Arguments to its end, its output discarded; what it took is appended to Runs.
// False when it failed.
inline bool runMeasured(const QString& Program, const QStringList& Arguments, std::vector<ProcessRun>& Runs)
{
    rusage usage{};
    QElapsedTimer clock;
    clock.start();
    const QString nowhere = QStringLiteral("/dev/null");
    if (testsupport::runProgram(Program, Arguments, nowhere, nowhere, 600000, &usage) != 0)
        return false;
    const auto seconds = [](const timeval& T) {
        return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) / 1e6;
    };
    Runs.push_back({static_cast<double>(clock.nsecsElapsed()) / 1e9,
                    seconds(usage.ru_utime) + seconds(usage.ru_stime),
                    static_cast<double>(usage.ru_maxrss) / 1024.0, static_cast<double>(usage.ru_minflt)});
    return true;
}

inline double medianOf(const std::vector<ProcessRun>& Runs, double ProcessRun::*Field)
{
    std::vector<double> values;
    for (const ProcessRun& r : Runs)
        values.push_back(r.*Field);
    return median(values);
}

// The medians of Runs as counters named with Prefix, and on stderr after Label.
inline void reportRuns(benchmark::State& State, const std::string& Prefix, const char* Label,
                       const std::vector<ProcessRun>& Runs)
{
    State.counters[Prefix + "s"] = medianOf(Runs, &ProcessRun::Seconds);
    State.counters[Prefix + "cpu_s"] = medianOf(Runs, &ProcessRun::Cpu);
    State.counters[Prefix + "peak_MiB"] = medianOf(Runs, &ProcessRun::PeakMiB);
    State.counters[Prefix + "faults"] = medianOf(Runs, &ProcessRun::Faults);
    std::fprintf(stderr, "%s%s: %.3f s, %.3f s of processor, peak %.1f MiB, %.0f page faults\n",
                 Prefix.c_str(), Label, medianOf(Runs, &ProcessRun::Seconds),
                 medianOf(Runs, &ProcessRun::Cpu), medianOf(Runs, &ProcessRun::PeakMiB),
                 medianOf(Runs, &ProcessRun::Faults));
}

// This build against an older one: Self and, where Other names another build of the same benchmark
// program, Other run with the same Arguments, alternately, Rounds times each. The medians of both
// go to the counters (the other's prefixed "pair_"), with the ratio of the processor times' medians
// ("cpu_ratio") and the median of each pair's ratio ("pair_cpu_ratio"). Pin both to one core
// (taskset -c 7), so that the machine's load falls on both alike. False when a process failed.
inline bool compareWithBuild(benchmark::State& State, const char* Label, const QString& Self,
                             const QString& Other, const QStringList& Arguments, int Rounds)
{
    std::vector<ProcessRun> ours, others;
    std::vector<double> ratios;
    for (auto _ : State) {
        for (int round = 0; round < Rounds; ++round) {
            if ((!Other.isEmpty() && !runMeasured(Other, Arguments, others)) ||
                !runMeasured(Self, Arguments, ours))
                return false;
            if (!Other.isEmpty())
                ratios.push_back(ours.back().Cpu / others.back().Cpu);
        }
    }
    reportRuns(State, "", Label, ours);
    if (others.empty())
        return true;
    reportRuns(State, "pair_", Label, others);
    const double ratio = State.counters["cpu_s"].value / State.counters["pair_cpu_s"].value;
    State.counters["cpu_ratio"] = ratio;
    State.counters["pair_cpu_ratio"] = median(ratios);
    std::fprintf(stderr,
                 "%s: processor time against the other build %.3f (medians), %.3f (median of %zu pairs)\n",
                 Label, ratio, median(ratios), ratios.size());
    return true;
}

} // namespace benchsupport
