#include "download/library/errors/error_handler.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "download/download_log.h"

using testing::AllOf;
using testing::FieldsAre;
using testing::Ge;
using testing::HasSubstr;
using testing::Le;

namespace {

constexpr ErrorType kUnreachable = ErrorType::ERROR_HTTP_SERVER_UNREACHABLE;
constexpr ErrorType kDropped = ErrorType::ERROR_HTTP_CONNECTION_ERR;

ErrorStruct reportOf(const ErrorHandler& handler) {
  ErrorStruct report;
  handler.getErrorInfo(report);
  return report;
}

/// Hands `record` in until it is not retried, and counts the retries.
int retriesOf(ErrorHandler& handler, const ErrorRecord& record) {
  int retries = 0;
  for (; retries < 100; ++retries) {
    const Verdict verdict = handler.handleError(record);
    if (verdict != Verdict::Retry && verdict != Verdict::WaitAndRetry) break;
  }
  return retries;
}

TEST(ErrorHandler, RetriesEachTypeAsOftenAsItDeserves) {
  struct Row {
    std::vector<int> types;
    int retries;
    int errorCode;
    Verdict lastVerdict;
    bool recoverable;
  };
  const Row rows[] = {
      {{0}, 0, 0, Verdict::None, true},
      {{2}, 0, -20, Verdict::Pause, true},
      {{3}, 0, -30, Verdict::Pause, true},
      {{4, 5, 15, 17, 19, 25}, 0, -40, Verdict::Fatal, false},
      {{6}, 0, -4, Verdict::Fatal, false},
      {{7}, 12, -50, Verdict::Pause, true},
      {{8, 9}, 12, -45, Verdict::Pause, true},
      {{10}, 0, -7, Verdict::Fatal, false},
      {{11}, 0, -8, Verdict::Pause, true},
      {{12, 14}, 12, -40, Verdict::Pause, true},
      {{13}, 2, -40, Verdict::Pause, true},
      {{16}, 0, -45, Verdict::Pause, true},
      {{18}, 10, -60, Verdict::Fatal, true},
  };
  // One handler for all: neither a count nor a report may spill over into another type.
  ErrorHandler handler;
  for (const Row& row : rows) {
    for (const int type : row.types) {
      SCOPED_TRACE(type);
      EXPECT_EQ(retriesOf(handler, {.type = ErrorType(type), .code = 500 + type, .message = "why"}),
                row.retries);
      EXPECT_THAT(reportOf(handler), FieldsAre(DownloadError{row.errorCode}, 500 + type, "why",
                                               testing::_, row.recoverable, row.lastVerdict));
    }
  }
  EXPECT_THAT(support::downloadLogText(),
              HasSubstr("Retry count overshoot for ERROR_HTTP_CONNECTION_ERR - 13\n"));
}

TEST(ErrorHandler, CountsAnewAfterAPauseButNotForAnUnreachableServer) {
  ErrorHandler handler;
  retriesOf(handler, {kDropped});
  retriesOf(handler, {kUnreachable});
  EXPECT_EQ(retriesOf(handler, {kDropped}), 12);
  EXPECT_EQ(retriesOf(handler, {kUnreachable}), 0);
  handler.resetRetryCounters();
  EXPECT_EQ(retriesOf(handler, {kUnreachable}), 12);
}

TEST(ErrorHandler, ForgetsOnlyIntermittentErrorsWhenDataArrives) {
  const std::pair<int, int> retriesLeft[] = {{7, 11},  {8, 12}, {9, 12},
                                             {12, 12}, {13, 1}, {14, 12}};
  for (const auto& [type, left] : retriesLeft) {
    ErrorHandler handler;
    handler.handleError({ErrorType(type)});
    handler.resetIntermittentCounters();
    EXPECT_EQ(retriesOf(handler, {ErrorType(type)}), left) << type;
  }
}

TEST(ErrorHandler, CountsTheFailuresOfEachSegmentApart) {
  constexpr ErrorType kRejected = ErrorType::ERROR_SEGMENT_VALIDATION_FAILURE;
  ErrorHandler handler;
  handler.handleError({.type = kRejected, .segmentIndex = 3});
  handler.resetRetryCounters();
  EXPECT_EQ(retriesOf(handler, {.type = kRejected, .segmentIndex = 4}), 10);
  EXPECT_EQ(retriesOf(handler, {.type = kRejected, .segmentIndex = 3}), 9);
}

TEST(ErrorHandler, BacksOffLongerTheSecondTimeAndAtLeastAsLongAsAsked) {
  std::srand(1);
  const int nextOfTheHost = std::rand();
  std::srand(1);

  const auto waitFor = [](ErrorHandler& handler, std::uint64_t retryAfter) {
    EXPECT_EQ(
        handler.handleError({.type = ErrorType::http_backoff_error, .retryAfter = retryAfter}),
        Verdict::WaitAndRetry);
    return reportOf(handler).retryWaitSeconds;
  };
  for (int i = 0; i < 50; ++i) {
    ErrorHandler handler;
    EXPECT_THAT(waitFor(handler, 0), AllOf(Ge(10), Le(14)));
    EXPECT_THAT(waitFor(handler, 20), AllOf(Ge(30), Le(39)));
  }
  ErrorHandler handler;
  EXPECT_EQ(waitFor(handler, 50), 50);

  EXPECT_EQ(std::rand(), nextOfTheHost);
}

TEST(ErrorHandler, ExplainsFileSystemCodes) {
  const std::string denied =
      "Access is denied to read or write the file (or directory) at the given location: /a";
  const std::tuple<int, int, std::string> rows[] = {
      {13, -20, denied},
      {513, -20, denied},
      {514, -80,
       "The path used is invalid or unavailable and hence operation is not permitted at this path:/a"},
      {10020, -30, "The disk is full to create file at:/a"},
      {10030, -70, "There is some error in handling the file system."},
  };
  for (const auto& [code, errorCode, message] : rows) {
    ErrorStruct report{.verdict = Verdict::None};
    ErrorHandler::setFileSystemError(code, report, "/a");
    EXPECT_THAT(report, FieldsAre(DownloadError{errorCode}, code, message, 0, errorCode != -70,
                                  Verdict::Pause));
  }
}

}  // namespace
