#pragma once

// main() of the benchmarks that drive the update client: a Qt event loop for its requests,
// and no log window, which would otherwise print "Done get. ..." for every transfer.

#include "config/WriteLog.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

inline int runQuietQtBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setLogViewProvider(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
