// Delivers whatever it is given to a signed-in module, through `processMessage`.
//
// The first line of an input is the name of a message, and the rest is its payload. Two more names
// reach deeper: with "payload" the rest is the JSON of a push, with "uri" the path of its asset.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/desktop.h"
#include "host/stand_in_host.h"
#include "host/xml_text.h"
#include "platform/clock.h"
#include "push_to_desktop/protocol.h"
#include "push_to_desktop/push_to_desktop_manager.h"

namespace {

using host::xml::branch;

constexpr int kClockSpeed = 1'000'000;

class Session {
 public:
  Session() {
    // No folder can be made there, so every push ends just short of its download.
    // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread is busy yet
    ::setenv("HOME", "/dev/null", /*replace=*/1);
    platform::Clock::setSpeed(kClockSpeed);
    host.initialize();
  }

  void run(const std::string& name, const std::string& text) {
    host.deliver("SignInComplete");
    deliver(name, text);
    // The sign-out waits for the message that the worker has taken.
    while (PushToDesktopManager::find()->getMessageQueue().getQueueSize() > 0) {
      std::this_thread::yield();
    }
    host.deliver("SignedOut");
    host.requests.take();
    host.logLines.take();
  }

 private:
  void deliver(const std::string& name, const std::string& text) {
    if (name == "payload") {
      send({.otherPayload = text});
    } else if (name == "uri") {
      send({.uri = text});
    } else {
      host.deliver(name, text);
    }
  }

  void send(const host::Push& push) {
    host.deliver(p2d::kDataMessage, branch("notifications", branch("notification", push.fields())));
  }

  host::StandInHost host{{&initialize, &processMessage, &finalize}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Never destroyed: the module's own statics would be gone before it.
  static auto* const session = new Session;
  const std::string input(data, data + size);
  const auto lineEnd = input.find('\n');
  if (lineEnd != std::string::npos) {
    session->run(input.substr(0, lineEnd), input.substr(lineEnd + 1));
  }
  return 0;
}
