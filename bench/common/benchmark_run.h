// What the benchmark programs share around Google Benchmark: their own
// options read by the shared parser, Google Benchmark's handed on to it.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace quorvex::bench {

// Reads the benchmark's own options (declared on `line`) from argv; the
// words it does not know are kept in `rest` for Google Benchmark. Returns
// false, having said why on standard error, on a refused value.
bool readBenchOptions(cli::CommandLine& line, int argc, char** argv,
                      std::vector<std::string>& rest);

// Runs the registered benchmarks with `rest` as Google Benchmark's
// arguments after the program's name. Status 0, or 1 when Google Benchmark
// does not know one of them.
int runBenchmarks(const char* program, std::vector<std::string> rest);

}  // namespace quorvex::bench
