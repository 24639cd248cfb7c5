#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/measuring.h"

namespace bench {

/// A limit on one figure of our own program.
struct Target {
  enum class Bound { AtMost, Below, AtLeast };

  Bound bound;
  double limit;
  std::string unit;  ///< follows the number: "times curl's time"
  std::function<double(const Results&)> figure;
};

/// One piece of work, and what is expected of it.
struct Row {
  std::string name;  ///< selects it on the command line
  std::string work;
  std::function<Results(const Setting&)> measure;
  std::vector<Target> targets;
};

const std::vector<Row>& allRows();

}  // namespace bench
