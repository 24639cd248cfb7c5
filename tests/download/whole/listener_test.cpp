/*
 * Runs downloads through a FileDownloadManager with listeners attached and checks what they are
 * told and what their answers do. The fixture's run builds a manager for each download, waits for
 * its end and copies the error out before the manager goes. The listeners refer to locals of the
 * test, which have to outlive run. For a segment a non-zero answer means rejection, while an
 * exception fails the download.
 */
#include <functional>
#include <map>

#include "download/library/manager/file_download_manager.h"
#include "download/library/manager/throughput_controller.h"
#include "download/whole/download.h"

using namespace support;
using testing::ElementsAre;
using Event = DownloadEvent;

namespace {

/// Listens to one event whose data is a `Record`.
template <class Record>
struct Listener final : DownloadListener {
  explicit Listener(std::function<int(const Record&)> action) : action(std::move(action)) {}

  int onDownloadEvent(Event /*event*/, const void* data, std::uint64_t size) override {
    if constexpr (std::is_same_v<Record, std::string>) {
      // The size decides how much is read, so no terminator is needed, and with size 0 the pointer
      // is not touched.
      return action(size == 0 ? "" : std::string(static_cast<const char*>(data), size));
    } else {
      EXPECT_EQ(size, sizeof(Record));
      return action(*static_cast<const Record*>(data));
    }
  }

  std::function<int(const Record&)> action;
};

class Listeners : public testing::Test {
 protected:
  /// Runs the download to its end. No listener is called after that.
  DownloadState run(ListenerTable listeners) {
    FileDownloadManager manager(std::move(listeners));
    platform::Clock::setSpeed(1);
    EXPECT_EQ(manager.init(input), DownloadResult::Done);
    EXPECT_EQ(manager.start(), DownloadResult::Done);
    platform::Clock::setSpeed(10);
    const DownloadState state = awaitEnd(manager);
    manager.getErrorInfo(error);
    return state;
  }

  bool isDelivered() const { return readFile(input.targetDir + "/file") == bytes; }

  // One byte short of five full segments: 327679 bytes, of which the last segment holds 65535.
  const std::string bytes = randomBytes(5 * kSmallSegment - 1);
  ScriptedServer server{[this](const Request& asked) { return Reply::file(asked, bytes, "tag"); }};
  DownloadInputParams input = segmented(server.url());
  ErrorStruct error;
};

TEST_F(Listeners, FollowADownloadFromItsTagToItsFile) {
  std::vector<std::string> texts;
  Listener<std::string> reader([&](const std::string& text) {
    texts.push_back(text);
    return DownloadListener::kStopDispatch;
  });
  std::string assembled(bytes.size(), '\0');
  Listener<SegmentDescription> assembler([&](const SegmentDescription& segment) {
    // The index places each segment, so they may arrive in any order. The last one starts at 4 *
    // 65536 = 262144.
    assembled.replace(segment.index * kSmallSegment, segment.length, segment.buffer,
                      segment.length);
    return 0;
  });
  DownloadStatus progress;
  Listener<DownloadStatus> bar([&](const DownloadStatus& status) {
    progress = status;
    return 0;
  });
  std::map<std::uint32_t, std::uint64_t> threadBytes;
  Listener<ThreadStatistics> counter([&](const ThreadStatistics& thread) {
    threadBytes[thread.threadIndex] = thread.bytesReceived;
    return 0;
  });

  // The reader is listed twice for the tag but told once, since kStopDispatch ends the round after
  // the first. Starting brings no data, hence the empty text.
  run({{Event::TagRead, {&reader, &reader}},
       {Event::Starting, {&reader}},
       {Event::Completed, {&reader}},
       {Event::SegmentWritten, {&assembler}},
       {Event::Progress, {&bar}},
       {Event::ThreadReport, {&counter}}});

  EXPECT_THAT(texts,
              ElementsAre("The value of ETAG for the file is tag", "", input.targetDir + "/file"));
  EXPECT_TRUE(assembled == bytes);
  EXPECT_EQ(progress.state, DownloadState::Completed);
  EXPECT_EQ(progress.bytesDownloaded, bytes.size());
  EXPECT_EQ(threadBytes.size(), 4);
  // How the two share the work is open, so only their sum is checked.
  EXPECT_GT(threadBytes[0] + threadBytes[1], 0);
}

TEST_F(Listeners, HaveARejectedSegmentFetchedAgainButNotForEver) {
  for (const Event event : {Event::SegmentFilled, Event::SegmentWritten}) {
    // The plus turns each lambda into a function pointer, which gives both one type for the list.
    for (const auto describe : {+[](const std::string& url) { return segmented(url); },
                                +[](const std::string& url) { return singleStream(url); }}) {
      // Counts only the visits of segment 2, because && stops at other indexes. The first visit is
      // rejected and the second accepted, so it ends at 2.
      int seen = 0;
      Listener<SegmentDescription> once(
          [&](const SegmentDescription& segment) { return segment.index == 2 && ++seen == 1; });
      input = describe(server.url());
      EXPECT_EQ(run({{event, {&once}}}), DownloadState::Completed);
      EXPECT_TRUE(isDelivered());
      EXPECT_EQ(seen, 2);

      // Rejects segment 2 each time, so the download must give up at last.
      Listener<SegmentDescription> never([](const auto& segment) { return segment.index == 2; });
      DownloadError told = DownloadError::None;
      Listener<ErrorStruct> reporter([&](const ErrorStruct& report) {
        told = report.errorCode;
        return 0;
      });
      input = describe(server.url());
      EXPECT_EQ(run({{event, {&never}}, {Event::Error, {&reporter}}}), DownloadState::Failed);
      EXPECT_EQ(told, DownloadError::SegmentValidation);
    }
  }
}

TEST_F(Listeners, AnExceptionOnAnyThreadFailsTheDownloadAndNotTheProcess) {
  // A string listener takes whatever bytes an event brings, so this one fits all three events
  // without a size check.
  Listener<std::string> thrower([](const auto&) -> int { throw std::bad_alloc(); });
  for (const Event event : {Event::SegmentFilled, Event::SegmentWritten, Event::Progress}) {
    input = segmented(server.url());
    EXPECT_EQ(run({{event, {&thrower}}}), DownloadState::Failed);
    EXPECT_EQ(error.verdict, Verdict::Fatal);
    EXPECT_FALSE(std::filesystem::exists(input.targetDir + "/file"));
  }
}

TEST_F(Listeners, SeeHalfTheThreadsActiveAtFirstUnlessAdaptingIsOff) {
  for (const bool adaptive : {true, false}) {
    std::vector<std::uint32_t> active;
    Listener<QueueStatistics> watcher([&](const QueueStatistics& queues) {
      active.push_back(queues.activeThreads);
      return 0;
    });
    input = segmented(server.url());
    input.preferences.maxThreads = 15;  // but there are only five segments
    input.adaptiveThreads = adaptive;
    run({{Event::QueueReport, {&watcher}}});
    // Five segments limit the threads to five, and half of that rounded up is 3.
    EXPECT_EQ(active.at(0), adaptive ? 3 : 5);
  }
}

// Without any throughput the controller holds, then removes threads down to one, then tries more.
TEST_F(Listeners, SeeThreadsGoAndComeWithoutHarmToTheFile) {
  ScriptedServer stalling([this](const Request& request) {
    Reply reply = Reply::file(request, bytes);
    if (!isProbe(request)) reply.stallAt = 1;
    return reply;
  });
  std::vector<std::uint32_t> active;
  Listener<QueueStatistics> watcher([&](const QueueStatistics& queues) {
    if (active.empty() || active.back() != queues.activeThreads) {
      active.push_back(queues.activeThreads);
    }
    // Only changes are recorded, so the expected fourth entry is the thread that comes back after
    // the fall to one. The release then lets the download finish.
    if (active.size() >= 4) stalling.release();
    return 0;
  });
  int samples = 0;
  // Unlike for a segment, a non-zero answer here does not fail the download.
  Listener<ThroughputStatistics> sampler([&](const auto&) { return ++samples; });
  input = segmented(stalling.url());
  input.preferences.useNewAdaptiveAlgorithm = true;
  input.preferences.maxThreads = 5;

  EXPECT_EQ(run({{Event::QueueReport, {&watcher}}, {Event::ThroughputReport, {&sampler}}}),
            DownloadState::Completed);
  EXPECT_TRUE(isDelivered());
  // Later changes are open and cut off. A shorter list is padded with zeros and fails the
  // comparison.
  active.resize(4);
  EXPECT_THAT(active, ElementsAre(3, 2, 1, 2));
  EXPECT_GT(samples, 0);
}

}  // namespace
