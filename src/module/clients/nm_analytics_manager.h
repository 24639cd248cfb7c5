#pragma once

#include <string>

#include "module/clients/analytics_records.h"

/// Sends usage events to the host's analytics component. The notification manager owns it and
/// initialises it at start-up, after which any thread may send.
class NMAnalyticsManager {
 public:
  /// Learns the facts about the operating system, and asks the host for its version.
  void initialize();

  /// Appends the operating system's name, version and language to the caller's event, and sends it.
  void sendAnalyticsData(Analytics::WBLEvent& event) const;

  /// No kind of notification has a feed type: this writes nothing and returns true.
  bool getFeedtypeFromTypeSubtype(std::string& feedType, std::string& feedSubType,
                                  const std::string& type, const std::string& subType) const;

 private:
  std::string osVersion;
  std::string os;
  std::string osLang;
  std::string appVersion;
};
