#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "utility/logging/log_file_helpers.h"
#include "utility/logging/log_target_base.h"
#include "utility/logging/logging_core.h"

namespace support {

/// A log target that notes what the core asks of it. A record is noted as
/// "30|session|domain|sub-domain|component|first tag|second tag|message".
class RecordingTarget : public tavo::LogTargetBase {
 public:
  using LogTargetBase::LogTargetBase;
  ~RecordingTarget() override { tavo::LoggingCore::getInstance()->unregisterTarget(this); }

  /// The notes since the last call.
  std::vector<std::string> take() { return std::exchange(notes, {}); }

  bool SetStreamHandle(platform::File& /*stream*/) override { return true; }
  bool onRegisterTarget() override { return note("register"); }
  bool onUnregisterTarget() override { return note("unregister"); }

  bool writeLog(tavo::Log_Level level, const char* sessionId, const char* domain,
                const char* subDomain, const char* component, const char* tagA, const char* tagB,
                const char* format, std::va_list* arguments, std::uint64_t /*timeMs*/,
                bool /*takeLock*/) override {
    std::array<char, 256> buffer{};
    tavo::getLogMessage(buffer.data(), buffer.size(), format, arguments);
    std::string record = std::to_string(static_cast<int>(level));
    for (const char* field : {sessionId, domain, subDomain, component, tagA, tagB}) {
      record += std::string("|") + field;
    }
    return note(record + "|" + (arguments ? buffer.data() : format));
  }

  void logHeader(tavo::Log_Level level, const char* sessionId, const char* domain,
                 const char* subDomain, const char* component, const tavo::stLogHeader* header,
                 bool takeLock) override {
    writeLog(level, sessionId, domain, subDomain, component, "header", "", header->topLine.c_str(),
             nullptr, 0, takeLock);
  }

  bool answer = true;

 private:
  bool note(std::string text) {
    notes.push_back(std::move(text));
    return answer;
  }

  std::vector<std::string> notes;
};

}  // namespace support
