#include "module/clients/prefs_manager_wrapper.h"

#include <string_view>

#include "module/flag_word.h"
#include "module/frame/host_components.h"
#include "utility/strings/string_utils.h"
#include "utility/xml_builder.h"

using TAVOUtils::XMLParser;

namespace {

constexpr const char* kSuccess = "Success";
constexpr std::string_view kSchemeSeparator = "://";

/// The length of the scheme with its separator; 0 when `url` has none.
std::size_t schemeLength(const std::string& url) {
  const auto separator = url.find(kSchemeSeparator);
  return separator == std::string::npos ? 0 : separator + kSchemeSeparator.size();
}

}  // namespace

PrefsManagerWrapper::PrefsManagerWrapper(ExternalGatewayBase* gateway,
                                         const PrefsManagerClientInfo& info)
    : gateway(gateway),
      identity{info.clientId, info.clientVersion, info.clientInstanceId},
      targetId(info.targetId),
      targetVersion(info.targetVersion),
      appID(info.appID),
      encrypted(info.encrypted) {}

void PrefsManagerWrapper::sendMessageFromClient(const std::string& message,
                                                const std::string& xmlData, std::string& out) {
  MessageObject outgoing = identity.newRequest(targetTypes::kApplet, message, xmlData);
  outgoing.targetID = targetId;
  outgoing.targetVersion = targetVersion;
  out = gateway->sendMessageToHost(outgoing);
}

bool PrefsManagerWrapper::request(const char* message, const Items& items, bool global,
                                  std::string& reply) {
  TAVOUtils::XmlBuilder body("wyprefs");
  const TAVOUtils::XmlElement root = body.root();
  root.add("appID", appID);
  for (const auto& [name, text] : items) root.add(name, text);
  if (global) root.add("global", "true");

  const std::string xml = body.toString();
  if (xml.empty()) return false;
  sendMessageFromClient(message, xml, reply);
  return true;
}

bool PrefsManagerWrapper::getValue(const std::string& key, const std::string& defaultValue,
                                   std::string& value, bool global) {
  const Items items{{"key", key}, {"default", defaultValue}, {"encrypted", flagWord(encrypted)}};
  return request("GetValue", items, global, value);
}

bool PrefsManagerWrapper::setValue(const std::string& key, const std::string& value, bool persist,
                                   bool global) {
  const Items items{{"key", key},
                    {"value", value},
                    {"encrypted", flagWord(encrypted)},
                    {"persist", flagWord(persist)}};
  std::string reply;
  return request("SetValue", items, global, reply) && reply == kSuccess;
}

bool PrefsManagerWrapper::save(bool /*ignored*/) {
  std::string reply;
  return request("Save", {}, /*global=*/false, reply) && reply == kSuccess;
}

bool PrefsManagerWrapper::clearPrefCache(bool global) {
  std::string reply;
  return request("ClearPrefCache", {{"encrypted", flagWord(encrypted)}}, global, reply);
}

bool PrefsManagerWrapper::getVEXOConfigXmlPath(std::string& out) {
  return request("GetLocalConfigXmlPath", {}, /*global=*/false, out);
}

bool PrefsManagerWrapper::initLocalConfig() {
  std::string replyText;
  XMLParser reply;
  if (!getVEXOConfigXmlPath(replyText) || !reply.initWithXMLString(replyText)) return false;
  const std::string path = reply.stringValueOrEmpty("//output");

  XMLParser config;
  if (path.empty() || !config.initWithXMLPath(path)) return false;
  readNamespaces(config);
  readHostRedirections(config);
  return true;
}

void PrefsManagerWrapper::readNamespaces(const XMLParser& config) {
  for (void* element : config.nodesForXQuery("//WyConfig/config/namespace")) {
    const TextMap attributes = config.getAttrsMapOfNode(element);
    const auto name = attributes.find("name");
    if (name == attributes.end()) continue;

    for (void* property : config.childrenOfNode(element)) {
      std::string value;
      if (!config.getNodeXMLString(property, value) || value.empty()) continue;
      namespaces[name->second].emplace(config.getAttrsMapOfNode(property)["name"], value);
    }
  }
}

void PrefsManagerWrapper::readHostRedirections(const XMLParser& config) {
  const std::string links = "//WyConfig/redirections/hostRedirections/link";
  const auto count = static_cast<int>(config.nodesForXQuery(links).size());
  for (int position = 1; position <= count; ++position) {
    const std::string link = links + "[" + StringUtils::IntToNativeString(position) + "]";
    const std::string from = config.stringValueOrEmpty(link + "/from");
    const std::string to = config.stringValueOrEmpty(link + "/to");
    if (!from.empty() && !to.empty()) hostRedirections.emplace(from, to);
  }
}

std::string PrefsManagerWrapper::getNamespaceProperty(const std::string& ns, const std::string& key,
                                                      const char* defaultValue) const {
  const auto properties = namespaces.find(ns);
  if (properties == namespaces.end()) return defaultValue;
  const auto property = properties->second.find(key);
  return property == properties->second.end() ? defaultValue : property->second;
}

std::string PrefsManagerWrapper::getRedirectionUrl(const std::string& url) const {
  const std::string base = url.substr(0, url.find('?'));
  if (const auto link = hostRedirections.find(base); link != hostRedirections.end()) {
    return link->second + url.substr(base.size());
  }

  const std::string host = getHostNameWithPortFromURL(url);
  for (const std::string& key : {getProtocolFromURL(url) + host, host}) {
    if (const auto link = hostRedirections.find(key); link != hostRedirections.end()) {
      return StringUtils::StringFindAndReplace(url, key, link->second);
    }
  }
  return url;
}

std::string PrefsManagerWrapper::getProtocolFromURL(const std::string& url) const {
  if (url.empty()) return "";
  const std::size_t length = schemeLength(url);
  return length > 0 ? url.substr(0, length) : "http://";
}

std::string PrefsManagerWrapper::getHostNameWithPortFromURL(const std::string& url) const {
  const std::string rest = url.substr(schemeLength(url));
  return rest.substr(0, rest.find('/'));
}
