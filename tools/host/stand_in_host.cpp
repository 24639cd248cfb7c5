#include "host/stand_in_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "host/xml_text.h"

namespace host {
namespace {

std::atomic<StandInHost*> currentHost = nullptr;

bool releaseReply(const void* text) {
  std::free(const_cast<void*>(text));
  return true;
}

std::string formatted(const char* format, std::va_list arguments) {
  char* buffer = nullptr;
  if (::vasprintf(&buffer, format, arguments) < 0) return format;
  std::string text = buffer;
  std::free(buffer);
  return text;
}

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

/// The request's element "data" reads "$$$/key=English text".
std::optional<std::string> localizeInEnglish(const Request& request) {
  const std::string text = xml::textOf(request.xmlData, "data");
  const auto equalsSign = text.find('=');
  if (equalsSign == std::string::npos) return std::nullopt;
  return xml::branch("localizedData", xml::leaf("data", text.substr(equalsSign + 1)));
}

}  // namespace

StandInHost::StandInHost(const std::string& libraryPath)
    : library(std::in_place, libraryPath), entryPoints(library->entryPoints()) {
  becomeCurrent();
}

StandInHost::StandInHost(const EntryPoints& linkedModule) : entryPoints(linkedModule) {
  becomeCurrent();
}

StandInHost::~StandInHost() {
  if (moduleIsRunning) finalize();
  thread.reset();
  currentHost = nullptr;
}

void StandInHost::becomeCurrent() {
  setResponder("LocalizeData", &localizeInEnglish);
  setReply("GetApplicationVersion", "<application><version>1.0.0</version></application>");
  for (const char* message : {"IsOnline", "ShowAlert", "ShowProxyDialog"}) {
    setReply(message, "true");
  }

  StandInHost* none = nullptr;
  if (!currentHost.compare_exchange_strong(none, this)) {
    throw std::logic_error("There is another stand-in host.");
  }
}

InitializationStructure StandInHost::callbacks() {
  return {.hostSendMessage = &onRequest, .hostLogMessage = &onLogLine};
}

int StandInHost::initialize(const std::string& startUpXml, InitializationStructure record) {
  moduleIsRunning = true;
  return thread->call([&] { return entryPoints.initialize(startUpXml.c_str(), &record); });
}

int StandInHost::finalize() {
  moduleIsRunning = false;
  return thread->call([&] { return entryPoints.finalize(""); });
}

std::string StandInHost::deliver(const std::string& message, const std::string& xmlData) {
  return thread->call([&] { return callModule(message, xmlData); });
}

std::future<void> StandInHost::post(const std::string& message, const std::string& xmlData) {
  return thread->post([this, message, xmlData] { callModule(message, xmlData); });
}

std::string StandInHost::deliverOnThisThread(const std::string& message,
                                             const std::string& xmlData) const {
  return callModule(message, xmlData);
}

int StandInHost::initializeOnThisThread(const std::string& startUpXml,
                                        InitializationStructure record) const {
  return entryPoints.initialize(startUpXml.c_str(), &record);
}

int StandInHost::finalizeOnThisThread() const {
  return entryPoints.finalize("");
}

std::string StandInHost::callModule(const std::string& message, const std::string& xmlData) const {
  const MessageStruct record{.structVersion = kMessageStructVersion,
                             .targetType = "Applet",
                             .targetID = "NotificationManager_CoreExt",
                             .targetVersion = "1.0",
                             .targetInstanceID = "",
                             .sourceID = "StandInHost",
                             .sourceVersion = "1.0",
                             .sourceInstanceID = "",
                             .message = message.c_str(),
                             .xmlData = xmlData.c_str(),
                             .enableLog = true};
  ReleaseFunction release = nullptr;
  const char* text = entryPoints.processMessage(&record, &release);
  std::string reply = text;
  if (release) release(text);
  return reply;
}

void StandInHost::setReply(const std::string& message, const std::optional<std::string>& reply) {
  setResponder(message, [reply](const Request& /*request*/) { return reply; });
}

void StandInHost::setResponder(const std::string& message, Responder responder) {
  const std::lock_guard guard(respondersLock);
  responders[message] = std::move(responder);
}

void StandInHost::setWatcher(Watcher watcher) {
  const std::lock_guard guard(respondersLock);
  this->watcher = std::move(watcher);
}

std::vector<Request> StandInHost::requestsNamed(const std::string& message) const {
  return requests.matching([&](const Request& request) { return request.message == message; });
}

std::optional<Request> StandInHost::waitForRequest(const std::string& message,
                                                   const std::string& payloadPart) const {
  return requests.waitFor([&](const Request& request) {
    return request.message == message && holds(request.xmlData, payloadPart);
  });
}

std::optional<LogLine> StandInHost::waitForLogLine(const std::string& textPart) const {
  return logLines.waitFor([&](const LogLine& line) { return holds(line.text, textPart); });
}

std::optional<std::string> StandInHost::answer(const Request& request) {
  requests.add(request);
  // A copy runs outside the lock, so that a responder may block or replace itself.
  std::unique_lock guard(respondersLock);
  const Responder responder = responders[request.message];
  const Watcher watching = watcher;
  guard.unlock();
  if (watching) watching(request);
  return responder ? responder(request) : std::nullopt;
}

const char* StandInHost::onRequest(const MessageStruct* record, ReleaseFunction* outRelease) {
  StandInHost* host = currentHost;
  if (!host) return nullptr;
  const auto reply = host->answer({
      .targetType = record->targetType,
      .targetID = record->targetID,
      .targetVersion = record->targetVersion,
      .targetInstanceID = record->targetInstanceID,
      .sourceID = record->sourceID,
      .sourceVersion = record->sourceVersion,
      .sourceInstanceID = record->sourceInstanceID,
      .message = record->message,
      .xmlData = record->xmlData,
      .isAsync = record->isAsync,
      .mainThread = record->mainThread,
  });
  if (!reply) return nullptr;
  *outRelease = &releaseReply;
  return ::strdup(reply->c_str());
}

void StandInHost::onLogLine(int level, const char* module, const char* component, const char* tagA,
                            const char* tagB, const char* format, ...) {
  StandInHost* host = currentHost;
  if (!host) return;
  std::va_list arguments;
  va_start(arguments, format);
  host->logLines.add({level, module, component, tagA, tagB, formatted(format, arguments)});
  va_end(arguments);
}

}  // namespace host
