#pragma once

#include <gtest/gtest.h>

#include <string>

#include "download/library/http/http_communicator.h"

namespace support {

/// An initialised communicator with a session and preferences of its own.
struct Client {
  using ReadResult = JHSHTTPCommunicator::ReadResult;

  explicit Client(const std::string& url, const DownloadPreferences& given = {}) {
    EXPECT_TRUE(preferences.initFromInput(
        {.serverfullpath = url, .targetFileName = "file", .preferences = given}));
    ErrorStruct error;
    EXPECT_TRUE(session.init(&preferences, error));
    communicator.init(&session, &preferences);
  }

  /// Makes the communicator ready for its next GET.
  void renew() {
    communicator.closeStream();
    communicator.init(&session, &preferences);
  }

  /// The body of the running GET; after a failure, `errorText`.
  std::string readBody() {
    std::string body;
    std::string piece(100'000, '\0');
    ReadResult result = ReadResult::MoreData;
    while (result == ReadResult::MoreData) {
      std::uint64_t count = 0;
      result = communicator.downloadRemainingData(piece.data(), count, piece.size());
      body.append(piece, 0, count);
    }
    return result == ReadResult::EndOfBody ? body : errorText();
  }

  std::string get() {
    renew();
    EXPECT_TRUE(communicator.initWholeFileDownload());
    return readBody();
  }

  ErrorRecord error() const { return errorOf(communicator); }

  /// "type 6, code 404", and then ": " and the message if there is one.
  std::string errorText() const {
    const ErrorRecord record = error();
    return "type " + std::to_string(static_cast<int>(record.type)) + ", code " +
           std::to_string(record.code) + (record.message.empty() ? "" : ": " + record.message);
  }

  DownloadLibraryPreferences preferences;
  HttpSession session;
  JHSHTTPCommunicator::HttpCommunicator communicator;
};

}  // namespace support
