/*
 * Writes a row's results as text: a table with a line for each program, and a verdict on a single
 * target. printTarget lets the target compute its own figure from the results, has judge compare
 * it with the limit, and hands the verdict back to the caller.
 */
#include "bench/report.h"

#include <initializer_list>
#include <iomanip>
#include <utility>

#include "utility/strings/string_utils.h"

namespace bench {
namespace {

// A minimum, not a limit: longer text is not cut but pushes the rest of its line to the right.
constexpr int kColumnWidth = 12;

void printLine(std::ostream& out, const std::string& label,
               std::initializer_list<std::string> cells) {
  // setw holds for the next item only and is repeated for each cell, while left and right last
  // until changed.
  out << "  " << std::left << std::setw(kColumnWidth) << label << std::right;
  for (const auto& cell : cells) out << std::setw(kColumnWidth) << cell;
  out << '\n';
}

/// The bound in words, and whether `figure` keeps it.
std::pair<const char*, bool> judge(const Target& target, double figure) {
  // The limit itself passes here but not for Below: 1.2 is at most 1.2, yet 1 is not below 1.
  if (target.bound == Target::Bound::AtMost) return {"at most", figure <= target.limit};
  if (target.bound == Target::Bound::Below) return {"below", figure < target.limit};
  return {"at least", figure >= target.limit};
}

}  // namespace

void printResults(std::ostream& out, const Results& results) {
  const auto text = StringUtils::FixedPointText;
  printLine(out, "", {"median s", "MiB/s", "ours/this", "peak MiB", "added MiB"});
  // The ratio divides our time by this program's: 6 s against 5 s gives 1.20, so above 1 we are
  // slower.
  for (const Figures& figures : results) {
    printLine(out, figures.program,
              {text(figures.seconds, 3), text(figures.mibPerSecond, 1),
               text(results.front().seconds / figures.seconds, 2), text(figures.peakMib, 1),
               text(figures.addedMib, 1)});
  }
}

bool printTarget(std::ostream& out, const Target& target, const Results& results) {
  const double figure = target.figure(results);
  // Judges the unrounded figure: 1.203 is printed as 1.20 and still misses "at most 1.2".
  const auto [bound, met] = judge(target, figure);
  out << (met ? "  met:    " : "  missed: ") << StringUtils::FixedPointText(figure, 2) << ' '
      << target.unit << " (" << bound << ' ' << target.limit << ")\n";
  return met;
}

}  // namespace bench
