#include "module/clients/notification_manager_localization.h"

#include <array>

#include "module/core/notification_manager.h"
#include "module/frame/host_components.h"
#include "utility/xml_builder.h"
#include "utility/xml_parser.h"

namespace {

using DisplayData = NotificationManagerLocalization::DisplayData;

struct DisplayText {
  std::string DisplayData::*field;
  const char* request;
};

constexpr std::array kDisplayTexts{
    DisplayText{&DisplayData::downloadErrorGeneral,
                "$$$/NotificationManager/P2D_DOWNLOAD_ERROR_GENERAL="
                "Unable to download file. Please try sending it from your device again."},
    DisplayText{&DisplayData::downloadErrorNoNetwork,
                "$$$/NotificationManager/P2D_DOWNLOAD_ERROR_NONETWORK=No internet connection"},
    DisplayText{&DisplayData::downloadErrorProxy,
                "$$$/NotificationManager/P2D_DOWNLOAD_ERROR_PROXY="
                "Authenticating proxy servers are not supported at this time. "
                "Please contact your system administrator or adjust your system's proxy settings."},
    DisplayText{&DisplayData::installProduct,
                "$$$/NotificationManager/P2D_INSTALL_PRODUCT="
                "Please install {0} to open the file sent from your device."},
    DisplayText{&DisplayData::launchError,
                "$$$/NotificationManager/P2D_LAUNCH_ERROR="
                "Unable to open file. Please try sending it from your device again."},
    DisplayText{&DisplayData::osTrayTitle,
                "$$$/NotificationManager/P2D_OSTRAY_TITLE=Send to Desktop"},
};

std::string localizeRequest(const std::string& text, const std::string& dictionaryPath) {
  TAVOUtils::XmlBuilder body("localize");
  const TAVOUtils::XmlElement root = body.root();
  root.add("appletID", "NotificationManager_CoreExt");
  root.add("appletVersion", "1.0");
  root.add("path", dictionaryPath);
  root.add("localizeData").add("data", text);
  return body.toString();
}

}  // namespace

bool DisplayData::getAllLocalizedStrings(const std::string& dictionaryPath) {
  for (const DisplayText& text : kDisplayTexts) {
    this->*text.field = getLocalizedString(text.request, dictionaryPath);
  }
  return true;
}

std::string DisplayData::getLocalizedString(const std::string& text,
                                            const std::string& dictionaryPath) const {
  TAVOUtils::XMLParser reply;
  reply.initWithXMLString(NotificationManager::GetInstance()->sendSyncMessageToApplet(
      applets::kLocalization, applets::kVersion, "LocalizeData",
      localizeRequest(text, dictionaryPath)));
  return reply.stringValueOrEmpty("//localizedData/data");
}

bool NotificationManagerLocalization::getModifiedLocString(std::string& text,
                                                           const std::string& token,
                                                           const std::string& replacement) {
  if (token.empty()) return true;
  const auto position = text.find(token);
  if (position == std::string::npos) return false;
  text.replace(position, token.size(), replacement);
  return true;
}
