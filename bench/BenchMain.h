#pragma once

// The main of a benchmark program that needs Qt: an offscreen application of class App, then every
// benchmark the command line selects.

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace benchsupport {

template <class App> int runBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
