#pragma once

#include <ostream>

#include "bench/rows.h"

namespace bench {

/// A table with a line for each program.
void printResults(std::ostream& out, const Results& results);

/// Prints the target with its figure, and returns whether it is met.
bool printTarget(std::ostream& out, const Target& target, const Results& results);

}  // namespace bench
