#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/operating_system.h"
#include "utility/logging/log_file_helpers.h"
#include "utility/logging/log_target_default.h"
#include "utility/logging/nullable_text.h"
#include "utility/strings/string_utils.h"

using namespace std::chrono_literals;

namespace tavo {
namespace {

constexpr std::string_view kMask = "****";

struct LevelName {
  Log_Level level;
  const char* name;
};

constexpr auto kLevelNames = std::to_array<LevelName>({
    {Log_Level::Trace, "TRACE"},
    {Log_Level::Debug, "DEBUG"},
    {Log_Level::Info, "INFO"},
    {Log_Level::Warn, "WARN"},
    {Log_Level::Error, "ERROR"},
    {Log_Level::Fatal, "FATAL"},
    {Log_Level::None, "NONE"},
});

/// A signed token is JSON objects in base64, joined by dots; each begins with "eyJ".
bool holdsToken(std::string_view message) {
  return message.find(".eyJ", message.find("eyJ")) != std::string_view::npos;
}

/// A tag of one element in a message, from its "<" to the end of its ">".
struct Tag {
  std::size_t begin = 0;
  std::size_t end = 0;  // the end of the text when the message stops inside the tag
  bool closesItself = false;
};

/// The ">" that ends a tag whose attributes begin at `from`. A quoted value is part of the tag, so
/// its ">" or "/>" ends nothing. A quote that no other closes before the next "<" opens no value.
std::size_t findTagEnd(std::string_view text, std::size_t from) {
  for (auto at = text.find_first_of("\"'>", from); at != std::string_view::npos;
       at = text.find_first_of("\"'>", at + 1)) {
    if (text[at] == '>') return at;
    const std::size_t quoteEnd = text.find(text[at], at + 1);
    if (quoteEnd < text.find('<', at + 1)) at = quoteEnd;
  }
  return std::string_view::npos;
}

/// The first tag from `from` that begins with `start`, such as "<user" or "</user". The name must
/// end there: "<user" also begins "<username".
std::optional<Tag> findTag(std::string_view text, std::string_view start, std::size_t from) {
  constexpr std::string_view kNameEnds = "/> \t\r\n";
  for (auto begin = text.find(start, from); begin != std::string_view::npos;
       begin = text.find(start, begin + 1)) {
    const std::size_t nameEnd = begin + start.size();
    if (nameEnd < text.size() && kNameEnds.find(text[nameEnd]) == std::string_view::npos) continue;
    const std::size_t last = findTagEnd(text, nameEnd);
    if (last == std::string_view::npos) return Tag{begin, text.size()};
    return Tag{begin, last + 1, text[last - 1] == '/'};
  }
  return std::nullopt;
}

}  // namespace

void LogTargetDefault::formatLog(std::uint64_t timeMs, Log_Level level, const char* sessionId,
                                 const char* domain, const char* subDomain, const char* component,
                                 const char* tagA, const char* tagB, const char* message,
                                 std::string& line) {
  std::string text = orEmpty(message);
  if (holdsToken(text)) {
    text = "Found access/device token. Log skipped.";
    level = Log_Level::Warn;
  } else {
    hideDataOfXMLTag(message, text);
  }

  std::array<char, kTimeBufferSize> time;
  getTimeStr(timeMs, time.data());
  line += time.data() + separator + "[" + getLogLevelString(level) + "]" + separator;
  for (const char* field : {sessionId, domain, subDomain, component, tagA, tagB}) {
    line += orEmpty(field) + separator;
  }
  line += getCurrentThreadID() + separator + text;
}

std::size_t LogTargetDefault::getTimeStr(std::uint64_t timeMs, char* buffer) {
  using Milliseconds = std::chrono::duration<std::uint64_t, std::milli>;
  const Milliseconds time =
      timeMs != 0 ? Milliseconds(timeMs)
                  : duration_cast<Milliseconds>(platform::Clock::wallTime().time_since_epoch());
  lastLineTime = std::chrono::sys_seconds(duration_cast<std::chrono::seconds>(time));
  return std::snprintf(buffer, kTimeBufferSize, "%s:%.3d",
                       platform::formatLocalTime(lastLineTime, "%x %X").value_or("").c_str(),
                       static_cast<int>((time % 1s).count()));
}

std::string LogTargetDefault::getCurrentThreadID() const {
  return threadIdSupported ? getStringFromInt(platform::currentThreadId()) : "";
}

std::string LogTargetDefault::getLogLevelString(Log_Level level) {
  const auto* row = std::ranges::find(kLevelNames, level, &LevelName::level);
  return row != kLevelNames.end() ? row->name : "ALL";
}

void LogTargetDefault::initializeXMLTagNameList() {
  maskedXmlTags.insert(maskedXmlTags.end(),
                       {"proxyusername", "proxy-user", "proxyuser", "user", "username",
                        "proxy-password", "proxypassword", "password"});
}

void LogTargetDefault::hideDataOfXMLTag(const char* message, std::string& text) const {
  std::string lower = StringUtils::ToLower(orEmpty(message));
  for (const std::string& name : maskedXmlTags) {
    const std::string open = "<" + name;
    const std::string close = "</" + name;
    for (auto tag = findTag(lower, open, 0); tag; tag = findTag(lower, open, tag->end)) {
      if (tag->closesItself) continue;
      // All that follows an element whose closing tag is missing may be its content.
      const auto closing = findTag(lower, close, tag->end);
      const std::size_t closePos = closing ? closing->begin : lower.size();
      if (closePos == tag->end) continue;
      const std::size_t openLength = tag->end - tag->begin;
      hideDataOfXMLTagHelper(text, tag->begin, closePos, openLength);
      hideDataOfXMLTagHelper(lower, tag->begin, closePos, openLength);
    }
  }
}

void LogTargetDefault::hideDataOfXMLTagHelper(std::string& text, std::size_t openPos,
                                              std::size_t closePos, std::size_t openLength) {
  const std::size_t contentPos = openPos + openLength;
  text.replace(contentPos, closePos - contentPos, kMask);
}

}  // namespace tavo
