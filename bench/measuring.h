#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// Whatever cannot be measured, or gives a wrong result, throws.
namespace bench {

constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kGiB = 1 << 30;

/// What a row is measured with.
struct Setting {
  std::string folder;  ///< empty at first; removed afterwards, with all it holds
  int runs = 0;
};

/// What one program needed for a row's work.
struct Figures {
  std::string program;
  double seconds = 0;
  double mibPerSecond = 0;
  double peakMib = 0;   ///< resident memory
  double addedMib = 0;  ///< how much of that the work added to the program's own
};

/// Our own program comes first.
using Results = std::vector<Figures>;

/// Does a row's work once.
using Contender = std::function<Figures()>;

/// Runs each contender so many times, in turns so that a busy moment of the machine hits all alike.
/// Gives the median of its times and the highest of its peaks.
Results compare(const std::vector<Contender>& contenders, int runs);

/// Runs a program with `folder` as its home, and with only those variables of the environment that
/// lead the command: {"NAME=value", "program", "argument"}. Gives its time and its peak memory.
Figures runCommand(const std::string& folder, const std::vector<std::string>& command);

/// Writes so many bytes, a whole number of MiB, that neither repeat nor pack.
void writeRandomFile(const std::string& path, std::uint64_t size);

}  // namespace bench
