#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "module/frame/external_gateway_base.h"
#include "support/flattened.h"

/// A stand-in host for the module that is linked into the test program, and a gateway to it.
class HostedTest : public testing::Test {
 protected:
  using Texts = std::vector<std::string>;

  HostedTest() { gateway.registerHost(&callbacks); }

  /// The requests since the last call, each as
  /// "source/version/instance > type target/version/instance [async] [main] name: payload".
  Texts takeRequests() {
    Texts texts;
    for (const host::Request& request : host.requests.take()) {
      texts.push_back(request.sourceID + "/" + request.sourceVersion + "/" +
                      request.sourceInstanceID + " > " + request.targetType + " " +
                      request.targetID + "/" + request.targetVersion + "/" +
                      request.targetInstanceID + (request.isAsync ? " async" : "") +
                      (request.mainThread ? " main " : " ") + request.message + ": " +
                      support::flattened(request.xmlData));
    }
    return texts;
  }

  /// The module's own lines since the last call, each as "level component/tag: text".
  Texts takeLog() {
    Texts texts;
    for (const host::LogLine& line : host.logLines.take()) {
      if (line.module != "NotificationManager") continue;
      texts.push_back(std::to_string(line.level) + " " + line.component + "/" + line.tagA +
                      line.tagB + ": " + line.text);
    }
    return texts;
  }

  host::StandInHost host{host::EntryPoints{&::initialize, &::processMessage, &::finalize}};
  InitializationStructure callbacks = host::StandInHost::callbacks();
  ExternalGatewayBase gateway;
};
