#include "module/clients/client_identity.h"

MessageObject ClientIdentity::newRequest(const std::string& targetType, const std::string& message,
                                         const std::string& xmlData) const {
  MessageObject request;
  request.targetType = targetType;
  request.sourceID = sourceID;
  request.sourceVersion = sourceVersion;
  request.sourceInstanceID = sourceInstanceID;
  request.message = message;
  request.xmlData = xmlData;
  return request;
}
