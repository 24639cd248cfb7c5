// How a stop breaks a download off. Through the public surface alone, as the asset downloader uses
// it.

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stop_token>

#include "download/service/http_service_communicator.h"
#include "support/eventually.h"
#include "support/names_in.h"
#include "support/peers/scripted_server.h"
#include "support/sandbox.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(ServiceCommunicatorStop, BreaksOffADownloadThatTheServerHoldsUpAndLeavesNothing) {
  const std::string folder = support::scratchPath("downloads");
  std::filesystem::create_directories(folder);
  support::ScriptedServer server(support::always(support::Reply::stall()));
  HttpCommmunicatorInputParams request;
  request.url = server.url("asset");
  HttpServiceCommunicator communicator;
  ASSERT_TRUE(communicator.init(request));
  std::stop_source stop;
  // Handed over before the download starts, so that the stop can reach it at any point.
  communicator.setStopToken(stop.get_token());
  ErrorStruct error;
  auto fetched = std::async(std::launch::async, [&] {
    return communicator.communicateWithServer(folder, "asset", "", "", error);
  });
  // The stop must meet a download that is already waiting for its answer, not one that has yet to
  // begin.
  ASSERT_TRUE(support::eventually([&] { return !server.requests().empty(); }));

  stop.request_stop();

  const bool hasReturned = fetched.wait_for(20s) == std::future_status::ready;
  // Lets the stalled reply go before the result is collected, so that a download that ignored the
  // stop fails the test instead of hanging in get().
  server.release();
  EXPECT_TRUE(hasReturned) << "The download waited for the server.";
  EXPECT_FALSE(fetched.get());
  // Neither the asset nor a partial file may remain.
  EXPECT_THAT(support::namesIn(folder), IsEmpty());
  // A second request would mean that the stop was taken for a failure worth a retry.
  EXPECT_THAT(server.requests(), testing::SizeIs(1));
}

}  // namespace
