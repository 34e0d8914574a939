#pragma once
// The main function of the view benchmarks: Qt on the offscreen platform
// (unless one is chosen), then every benchmark of the executable.
#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunViewBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
