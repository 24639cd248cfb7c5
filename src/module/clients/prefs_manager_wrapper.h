#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "module/clients/client_identity.h"
#include "module/frame/external_gateway_base.h"
#include "utility/xml_parser.h"

struct PrefsManagerClientInfo {
  std::string clientId;
  std::string clientVersion;
  std::string clientInstanceId;
  std::string targetId;
  std::string targetVersion;
  std::string appID;  // the preference domain
  bool encrypted = false;
};

/// The client of the host's preferences component, and the reader of the local configuration file
/// that this names. Whoever needs one makes one, and uses it on one thread at a time.
class PrefsManagerWrapper {
 public:
  PrefsManagerWrapper(ExternalGatewayBase* gateway, const PrefsManagerClientInfo& info);

  // Requests. All are synchronous; one whose body cannot be built is not sent and gives false.

  void sendMessageFromClient(const std::string& message, const std::string& xmlData,
                             std::string& out);
  bool getValue(const std::string& key, const std::string& defaultValue, std::string& value,
                bool global);
  /// These two return whether the host replied "Success".
  bool setValue(const std::string& key, const std::string& value, bool persist, bool global);
  bool save(bool ignored);
  bool clearPrefCache(bool global);
  /// `out` receives the whole reply: XML whose element "output" holds the path.
  bool getVEXOConfigXmlPath(std::string& out);

  // The local configuration. Of two entries with one name the first read stays.

  /// False when the host names no file, or one that is not XML.
  bool initLocalConfig();
  std::string getNamespaceProperty(const std::string& ns, const std::string& key,
                                   const char* defaultValue) const;
  /// Rewrites `url` by the redirection for all of it up to the query, or else for its scheme and
  /// host, or else for its host.
  std::string getRedirectionUrl(const std::string& url) const;

  /// The scheme with its "://"; "http://" when `url` has none, and "" when it is empty.
  std::string getProtocolFromURL(const std::string& url) const;
  std::string getHostNameWithPortFromURL(const std::string& url) const;

 private:
  using TextMap = std::map<std::string, std::string>;
  using Items = std::vector<std::pair<const char*, std::string>>;

  /// Sends the preference domain and `items`. False when the body cannot be built.
  bool request(const char* message, const Items& items, bool global, std::string& reply);
  void readNamespaces(const TAVOUtils::XMLParser& config);
  void readHostRedirections(const TAVOUtils::XMLParser& config);

  ExternalGatewayBase* const gateway;
  const ClientIdentity identity;
  const std::string targetId;
  const std::string targetVersion;
  const std::string appID;
  const bool encrypted;
  TextMap hostRedirections;
  std::map<std::string, TextMap> namespaces;
};
