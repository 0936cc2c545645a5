/*
 * Splits a benchmark program's command line between two readers. readBenchOptions takes the
 * program's own options and gathers the other words in `rest`, which runBenchmarks then hands to
 * Google Benchmark, so it has to be called second.
 */
#include "benchmark_run.h"

#include <benchmark/benchmark.h>

#include <iostream>

namespace quorvex::bench {

bool readBenchOptions(cli::CommandLine& line, int argc, char** argv,
                      std::vector<std::string>& rest) {
    line.passOthers(rest);
    try {
        line.parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cli::UsageError& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return false;
    }
    return true;
}

int runBenchmarks(const char* program, std::vector<std::string> rest) {
    // Google Benchmark takes a C argument vector and removes what it reads.
    std::vector<char*> argv{const_cast<char*>(program)};
    // By reference, since the pointers must lead into `rest` itself, which lives until the run is
    // over.
    for (std::string& word : rest) {
        argv.push_back(word.data());
    }
    // Ends the vector as main's argv ends; argc leaves this entry out.
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    benchmark::Initialize(&argc, argv.data());
    if (benchmark::ReportUnrecognizedArguments(argc, argv.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace quorvex::bench
