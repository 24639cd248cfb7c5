/*
 * Holds the table of work that the benchmark can measure, with the limits that our own program
 * must keep. Each row stores a Download as its measure function, and targets whose functions later
 * pick a figure out of the results. Our program is taken from the front of the results and a rival
 * is found by its name, so a target may only name a rival that its row really runs.
 */
#include "bench/rows.h"

#include <algorithm>

#include "bench/downloads.h"

namespace bench {
namespace {

using Bound = Target::Bound;

// Takes a pointer to a member, so one function serves every figure: &Figures::seconds reads the
// seconds of the first result. The lambda copies the pointer, because it is called long after this
// function has returned.
Target own(double Figures::*figure, Bound bound, double limit, const std::string& unit) {
  return {bound, limit, unit, [figure](const Results& results) { return results.front().*figure; }};
}

// The figure is our time divided by the rival's: 6 s against 5 s gives 1.2, and less is better.
Target timeAgainst(const std::string& rival, Bound bound, double limit) {
  return {bound, limit, "times " + rival + "'s time", [rival](const Results& results) {
            const auto found = std::ranges::find(results, rival, &Figures::program);
            // For a rival that did not run, the index equals the size, and at throws instead of
            // reading past the end.
            return results.front().seconds / results.at(found - results.begin()).seconds;
          }};
}

}  // namespace

const std::vector<Row>& allRows() {
  // Counts only what the work adds to the idle program. The limit is the same for 1 MiB and 2 GiB,
  // so a download held whole in memory would miss it in the large rows. Must be initialised before
  // kRows, which copies it.
  static const Target kLittleMemory = own(&Figures::addedMib, Bound::AtMost, 64, "MiB added");
  // Fields that a Download leaves out keep their defaults: one connection, an open link, no gzip,
  // with curl. The held links set the shortest possible times: 256 MiB at 50 MiB/s take about 5.1
  // s, and twelve connections of 4 MiB/s give 48 MiB/s together, so about 5.3 s. A single one of
  // those would need 64 s.
  static const std::vector<Row> kRows{
      {"held",
       "single stream, 256 MiB, link held to 50 MiB/s",
       Download{.size = 256 * kMiB, .bytesPerSecond = 50 * kMiB},
       {timeAgainst("curl", Bound::AtMost, 1.2), kLittleMemory}},
      // A job reads at most 2 MiB every 10 ms, which allows 200 MiB/s.
      {"open",
       "single stream, 1 GiB, open link",
       Download{.size = kGiB},
       {own(&Figures::mibPerSecond, Bound::AtLeast, 170, "MiB/s"), kLittleMemory}},
      // The polls of the idle threads cost about 0.3 s.
      {"small",
       "single stream, 1 MiB",
       Download{.size = kMiB},
       {own(&Figures::seconds, Bound::AtMost, 0.4, "s"), kLittleMemory}},
      {"gzip",
       "single stream, 256 MiB, packed by the server",
       Download{.size = 256 * kMiB, .gzip = true},
       {kLittleMemory}},
      // With its one connection curl would only be a minute's wait.
      {"threads-held",
       "12 threads, 256 MiB, each connection held to 4 MiB/s",
       Download{
           .size = 256 * kMiB, .connections = 12, .bytesPerSecond = 4 * kMiB, .withCurl = false},
       {timeAgainst("aria2c", Bound::AtMost, 1.2), kLittleMemory}},
      {"threads-open",
       "12 threads, 2 GiB, open link",
       Download{.size = 2 * kGiB, .connections = 12},
       {timeAgainst("curl", Bound::Below, 1), kLittleMemory}},
      {"threads-large",
       "12 threads, 2 GiB, open link, in the largest segments (4 MiB)",
       Download{.size = 2 * kGiB, .connections = 12, .segmentSize = 4 * kMiB},
       {timeAgainst("curl", Bound::Below, 1), kLittleMemory}},
      // These also pay for loading the library, signing in and finalizing.
      {"road-small",
       "notification to launch, 1 MiB",
       Download{.size = kMiB, .wholeRoad = true},
       {own(&Figures::seconds, Bound::AtMost, 0.4, "s"), kLittleMemory}},
      {"road-held",
       "notification to launch, 256 MiB, link held to 50 MiB/s",
       Download{.size = 256 * kMiB, .bytesPerSecond = 50 * kMiB, .wholeRoad = true},
       {timeAgainst("curl", Bound::AtMost, 1.2), kLittleMemory}},
      {"road-open",
       "notification to launch, 1 GiB, open link",
       Download{.size = kGiB, .wholeRoad = true},
       {own(&Figures::mibPerSecond, Bound::AtLeast, 170, "MiB/s"), kLittleMemory}},
  };
  return kRows;
}

}  // namespace bench
