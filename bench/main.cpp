// usage: bench [--runs=N] [ROW...]
// Measures the rows that are named, or all of them, and fails when a target is missed.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "bench/report.h"
#include "bench/rows.h"
#include "platform/uuid.h"
#include "utility/scope_exit.h"
#include "utility/strings/string_utils.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

constexpr std::string_view kRunsOption = "--runs=";

struct Options {
  int runs = 3;
  std::vector<Row> rows;
};

// Only builds the exception, and the callers throw it; main then prints its text.
std::invalid_argument usage() {
  std::string text = "usage: bench [--runs=N] [ROW...]\nThe rows are:";
  for (const Row& row : allRows()) text += "\n  " + row.name + ": " + row.work;
  return std::invalid_argument(text);
}

// Rows are kept in the order of the arguments, and one that is named twice is measured twice. Of
// several --runs options the last wins. Anything unknown throws the usage text.
Options parse(const std::vector<std::string>& arguments) {
  Options options;
  for (const auto& argument : arguments) {
    // The iterators can be compared with a later allRows().end() because each call returns the
    // same vector.
    const auto row = std::ranges::find(allRows(), argument, &Row::name);
    if (row != allRows().end()) {
      options.rows.push_back(*row);
    } else if (argument.starts_with(kRunsOption)) {
      options.runs = StringUtils::UTF8ToInt(argument.substr(kRunsOption.size()));
    } else {
      throw usage();
    }
  }
  // summarize needs at least one sample for each program.
  if (options.runs < 1) throw usage();
  if (options.rows.empty()) options.rows = allRows();
  return options;
}

Results measure(const Row& row, int runs) {
  const fs::path folder = fs::temp_directory_path() / ("bench-" + platform::newUuid());
  fs::create_directory(folder);
  // Runs when measure returns or throws. By then the row's server object is gone, and the results
  // no longer need the folder.
  const TAVOUtils::ScopeExit removeFolder([&] {
    std::error_code ignored;
    // This overload reports failures through the code rather than by an exception, which must not
    // leave a cleanup during unwinding.
    fs::remove_all(folder, ignored);
  });
  return row.measure({.folder = folder, .runs = runs});
}

/// Returns whether every target is met.
bool run(const Options& options) {
  int missed = 0;
  for (const Row& row : options.rows) {
    // std::endl flushes, so the row is visible while its measurement runs.
    std::cout << row.name << ": " << row.work << std::endl;
    const Results results = measure(row, options.runs);
    printResults(std::cout, results);
    // Each target is printed, met or not; a missed one returns false, and its negation adds 1.
    for (const Target& target : row.targets) missed += !printTarget(std::cout, target, results);
    std::cout << '\n';
  }
  std::cout << "Runs of each program: " << options.runs << ". Targets missed: " << missed << ".\n";
  return missed == 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  // A program that fails to run ends the whole benchmark here, without the remaining rows. The
  // exit status is the same as for a missed target.
  try {
    return bench::run(bench::parse({argv + 1, argv + argc})) ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
