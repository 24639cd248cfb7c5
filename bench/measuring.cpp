/*
 * Runs commands under /usr/bin/time and reduces repeated runs to one set of figures for each
 * program. compare calls the contenders round by round and gives the samples of each to summarize.
 * runCommand takes the elapsed time from the clock, and the peak memory from a file that time
 * writes into the given folder. A failure throws, which abandons the comparison.
 */
#include "bench/measuring.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/process.h"
#include "utility/strings/string_utils.h"

namespace bench {
namespace {

constexpr double kKibPerMib = 1024;

// Needs at least one sample. The name, time and speed come from one run, at index size / 2: the
// second of three, or the slower of the middle two of four. The two peaks may come from other
// runs.
Figures summarize(Results samples) {
  std::ranges::sort(samples, {}, &Figures::seconds);
  Figures summary = samples[samples.size() / 2];
  summary.peakMib = std::ranges::max(samples, {}, &Figures::peakMib).peakMib;
  summary.addedMib = std::ranges::max(samples, {}, &Figures::addedMib).addedMib;
  return summary;
}

}  // namespace

Results compare(const std::vector<Contender>& contenders, int runs) {
  // samples[i] belongs to contenders[i], so the results keep the order of the contenders.
  std::vector<Results> samples(contenders.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < contenders.size(); ++i) samples[i].push_back(contenders[i]());
  }
  Results results(contenders.size());
  std::ranges::transform(samples, results.begin(), summarize);
  return results;
}

Figures runCommand(const std::string& folder, const std::vector<std::string>& command) {
  const std::string peakFile = folder + "/peak";
  // %M is the peak resident memory in KiB. env -i clears the environment, then sets PATH, HOME and
  // any assignments at the head of the command.
  std::vector<std::string> arguments{"--format=%M", "--output=" + peakFile, "env",
                                     "-i",          "PATH=/usr/bin:/bin",   "HOME=" + folder};
  arguments.insert(arguments.end(), command.begin(), command.end());

  std::string unusedOutput;
  const auto start = platform::Clock::now();
  // time passes on the command's exit status. This check comes before the file is read, since
  // after a failure time writes a message ahead of the number.
  if (platform::runProgram("/usr/bin/time", arguments, &unusedOutput) != 0) {
    throw std::runtime_error("This failed: " + StringUtils::CombineStrings(command, " "));
  }
  const std::chrono::duration<double> elapsed = platform::Clock::now() - start;

  double peakKib = 0;
  if (!(std::ifstream(peakFile) >> peakKib)) throw std::runtime_error("Cannot read " + peakFile);
  return {.seconds = elapsed.count(), .peakMib = peakKib / kKibPerMib};
}

// The generator has its default seed, so every call writes the same sequence. Whole blocks are
// written: 0 bytes give an empty file, and a partial MiB would be rounded up.
void writeRandomFile(const std::string& path, std::uint64_t size) {
  std::mt19937_64 generator;
  std::vector<std::uint64_t> block(kMiB / sizeof(std::uint64_t));
  std::ofstream file(path, std::ios::binary);
  for (std::uint64_t written = 0; written < size; written += kMiB) {
    std::ranges::generate(block, std::ref(generator));
    file.write(reinterpret_cast<const char*>(block.data()), kMiB);
  }
  // A failed write leaves the stream in a failed state, so this one check covers the loop too.
  if (!file.flush()) throw std::runtime_error("Cannot write " + path);
}

}  // namespace bench
