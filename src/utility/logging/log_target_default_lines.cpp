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
  bool readable = true;  ///< read as markup, so that nobody can take it to end elsewhere
};

/// The part of a message from `begin` to `end`.
struct Span {
  std::size_t begin;
  std::size_t end;
};

constexpr std::string_view kBlanks = " \t\r\n";

/// The ">" that ends a tag whose attributes begin at `from`, read as markup: each attribute after a
/// blank, its value quoted and without "<", so that a quoted ">" or "/>" ends nothing. No end where
/// the tag is not written so.
std::size_t findMarkupTagEnd(std::string_view text, std::size_t from) {
  const auto charAt = [&](std::size_t at) { return at < text.size() ? text[at] : '\0'; };
  const auto skipBlanks = [&](std::size_t at) {
    return std::min(text.find_first_not_of(kBlanks, at), text.size());
  };
  for (std::size_t at = from;;) {
    const std::size_t next = skipBlanks(at);
    if (charAt(next) == '>') return next;
    if (charAt(next) == '/' && charAt(next + 1) == '>') return next + 1;
    const std::size_t nameEnd = std::min(text.find_first_of(" \t\r\n=<>\"'/", next), text.size());
    if (next == at || nameEnd == next) return std::string_view::npos;
    const std::size_t equals = skipBlanks(nameEnd);
    if (charAt(equals) != '=') return std::string_view::npos;
    const std::size_t quote = skipBlanks(equals + 1);
    if (charAt(quote) != '"' && charAt(quote) != '\'') return std::string_view::npos;
    const std::size_t quoteEnd = text.find_first_of(std::string{text[quote], '<'}, quote + 1);
    if (charAt(quoteEnd) != text[quote]) return std::string_view::npos;
    at = quoteEnd + 1;
  }
}

/// A part of a message in which no tag is read: a comment, a CDATA section or a processing
/// instruction, in lower case.
struct SectionKind {
  std::string_view start;
  std::string_view end;
};

constexpr auto kSectionKinds = std::to_array<SectionKind>({
    {"<!--", "-->"},
    {"<![cdata[", "]]>"},
    {"<?", "?>"},
});

/// A message as its tags are read. It knows the next ">" and the next section from each place, and
/// where each section ends, because many tags may end at the same far ">", and many contents meet
/// the same far section: masking takes time in step with the length of the message. Where a
/// section begins inside another depends on where the reading begins.
class Markup {
 public:
  explicit Markup(std::string_view text)
      : text(text), nextEnds(text.size() + 1), nextSections(text.size() + 1) {
    nextEnds[text.size()] = nextSections[text.size()] = std::string_view::npos;
    for (std::size_t at = text.size(); at-- > 0;) {
      nextEnds[at] = text[at] == '>' ? at : nextEnds[at + 1];
      nextSections[at] = sectionKindAt(at) ? at : nextSections[at + 1];
    }
    for (std::size_t kind = 0; kind < kSectionKinds.size(); ++kind) {
      const std::string_view end = kSectionKinds[kind].end;
      for (auto at = text.find(end); at != std::string_view::npos; at = text.find(end, at + 1)) {
        sectionEndsOfKind[kind].push_back(at);
      }
    }
    for (Span section = sectionFrom(0); section.begin != kNone;
         section = sectionFrom(section.end)) {
      sectionsOfTheMessage.push_back(section);
    }
  }

  std::string_view text;

  /// The first ">" from `from`.
  std::size_t nextEnd(std::size_t from) const { return nextEnds[std::min(from, text.size())]; }
  /// The first section that begins from `from`, read from there; none where there is none. One
  /// that never ends ends with the text.
  Span sectionFrom(std::size_t from) const {
    const std::size_t begin = nextSections[std::min(from, text.size())];
    if (begin == kNone) return {kNone, kNone};
    const SectionKind* kind = sectionKindAt(begin);
    const auto& ends = sectionEndsOfKind[static_cast<std::size_t>(kind - kSectionKinds.begin())];
    const auto end = std::ranges::lower_bound(ends, begin + kind->start.size());
    return {begin, end == ends.end() ? text.size() : *end + kind->end.size()};
  }
  /// The first section that ends after `from`, as the message is read from its start; it may hold
  /// `from`.
  Span sectionOfTheMessageFrom(std::size_t from) const {
    const auto section = std::ranges::upper_bound(sectionsOfTheMessage, from, {}, &Span::end);
    return section == sectionsOfTheMessage.end() ? Span{kNone, kNone} : *section;
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;

  const SectionKind* sectionKindAt(std::size_t at) const {
    const auto* kind = std::ranges::find_if(kSectionKinds, [&](const SectionKind& each) {
      return text.substr(at).starts_with(each.start);
    });
    return kind != kSectionKinds.end() ? kind : nullptr;
  }

  std::vector<std::size_t> nextEnds;
  std::vector<std::size_t> nextSections;
  /// For each kind of section, where the text that ends one begins, in order.
  std::array<std::vector<std::size_t>, kSectionKinds.size()> sectionEndsOfKind;
  std::vector<Span> sectionsOfTheMessage;
};

/// The tag that begins with `start` at `begin`, such as "<user" or "</user"; nothing where the
/// name goes on: "<user" also begins "<username". A tag that is not written as markup ends at its
/// first ">" and never closes itself: all that follows it may be content. One that is written so
/// closes itself where it ends in "/>" and its first ">" follows a "/" too.
std::optional<Tag> tagAt(const Markup& markup, std::string_view start, std::size_t begin) {
  constexpr std::string_view kNameEnds = "/> \t\r\n";
  const std::string_view text = markup.text;
  const std::size_t nameEnd = begin + start.size();
  if (nameEnd < text.size() && kNameEnds.find(text[nameEnd]) == std::string_view::npos) return {};
  const std::size_t first = markup.nextEnd(nameEnd);
  if (first == std::string_view::npos) return Tag{begin, text.size()};
  const std::size_t markupEnd = findMarkupTagEnd(text, nameEnd);
  if (markupEnd == std::string_view::npos) {
    return Tag{.begin = begin, .end = first + 1, .readable = false};
  }
  return Tag{begin, markupEnd + 1, text[first - 1] == '/' && text[markupEnd - 1] == '/'};
}

/// The first tag that begins with `start` from `from` and before `until`.
std::optional<Tag> findTag(const Markup& markup, std::string_view start, std::size_t from,
                           std::size_t until = std::string_view::npos) {
  const std::string_view searched = markup.text.substr(0, until);
  for (auto begin = searched.find(start, from); begin != std::string_view::npos;
       begin = searched.find(start, begin + 1)) {
    if (auto tag = tagAt(markup, start, begin)) return tag;
  }
  return std::nullopt;
}

/// How one reading of a content takes the sections in it. A tag inside one is text to XML, but
/// may be markup to whoever wrote the message. XML reads the sections from the start of the
/// message; whoever put the content together may have read them from its own start.
enum class SectionReading { AsTextOfTheMessage, AsTextOfTheContent, AsMarkup };

/// The sections of one content, read one after the other as XML reads them. It is asked about
/// places that never lie before the last one asked about.
class SectionsOfContent {
 public:
  SectionsOfContent(const Markup& markup, std::size_t from, SectionReading reading)
      : markup(markup), next(firstSection(markup, from, reading)) {}

  /// `at`, or where the section that holds it ends.
  std::size_t skip(std::size_t at) {
    while (next.begin <= at) {
      if (at < next.end) return next.end;
      next = markup.sectionFrom(next.end);
    }
    return at;
  }

 private:
  static Span firstSection(const Markup& markup, std::size_t from, SectionReading reading) {
    switch (reading) {
      case SectionReading::AsTextOfTheMessage:
        return markup.sectionOfTheMessageFrom(from);
      case SectionReading::AsTextOfTheContent:
        return markup.sectionFrom(from);
      case SectionReading::AsMarkup:
        break;
    }
    return {std::string_view::npos, std::string_view::npos};
  }

  const Markup& markup;
  Span next;  ///< the first section that may hold a place still to be asked about
};

/// The first tag that begins with `start` from `from` and before `until`, outside `sections`.
std::optional<Tag> findTagOutside(SectionsOfContent& sections, const Markup& markup,
                                  std::string_view start, std::size_t from,
                                  std::size_t until = std::string_view::npos) {
  for (auto tag = findTag(markup, start, from, until); tag;
       tag = findTag(markup, start, from, until)) {
    from = sections.skip(tag->begin);
    if (from == tag->begin) return tag;
  }
  return std::nullopt;
}

/// Where the closing tag begins that matches the element `name` whose opening tag ends at `from`,
/// past the elements of the same name inside it; the end of the text when none does.
std::size_t findMatchingClosingTag(const Markup& markup, const std::string& name, std::size_t from,
                                   SectionReading reading) {
  const std::string open = "<" + name;
  const std::string close = "</" + name;
  SectionsOfContent sections(markup, from, reading);
  auto opening = findTag(markup, open, from);
  auto closing = findTagOutside(sections, markup, close, from);
  for (int depth = 1; closing;) {
    if (opening && opening->begin < closing->begin) {
      if (!opening->closesItself) ++depth;
      from = opening->end;
      opening = findTag(markup, open, from);
      if (closing->begin < from) closing = findTagOutside(sections, markup, close, from);
    } else if (--depth == 0) {
      return closing->begin;
    } else {
      closing = findTagOutside(sections, markup, close, closing->begin + 1);
    }
  }
  return markup.text.size();
}

/// The begins of the elements that `opening` begins: its own, and those of the tags of its name
/// that begin inside it, which pair with the same closing tag, since no tag begins inside a quoted
/// value. Nothing where one of them begins inside a tag that closes itself: nobody can tell where
/// that one ends.
std::optional<std::vector<std::size_t>> elementsBegunBy(const Markup& markup, std::string_view open,
                                                        const Tag& opening) {
  std::vector<std::size_t> begins;
  if (!opening.closesItself) begins.push_back(opening.begin);
  for (auto inner = findTag(markup, open, opening.begin + 1, opening.end); inner;
       inner = findTag(markup, open, inner->begin + 1, opening.end)) {
    if (inner->closesItself) continue;
    if (opening.closesItself) return std::nullopt;
    begins.push_back(inner->begin);
  }
  return begins;
}

/// Ends the innermost of `openElements`, if any, at the closing tag that begins at `closing`.
void closeInnermost(std::vector<std::vector<std::size_t>>& openElements, std::size_t closing,
                    std::vector<Span>& spans) {
  if (openElements.empty()) return;
  for (const std::size_t begin : openElements.back()) spans.push_back({begin, closing});
  openElements.pop_back();
}

/// Adds to `spans` the elements `name` that begin in the content from `from` to `end`, each from
/// its opening tag to the closing tag that `findMatchingClosingTag` matches with it. One pass
/// matches them all, as that would one by one. False where one of them may outlast `end`.
bool addElementsBegunInside(const Markup& markup, const std::string& name, std::size_t from,
                            std::size_t end, SectionReading reading, std::vector<Span>& spans) {
  const std::string open = "<" + name;
  const std::string close = "</" + name;
  SectionsOfContent sections(markup, from, reading);
  std::vector<std::vector<std::size_t>> openElements;  // the begins of each that is still open
  auto opening = findTag(markup, open, from, end);
  auto closing = findTagOutside(sections, markup, close, from, end);
  while (opening || closing) {
    if (!closing || (opening && opening->begin < closing->begin)) {
      if (!opening->readable) return false;
      auto begins = elementsBegunBy(markup, open, *opening);
      if (!begins) return false;
      if (!begins->empty()) openElements.push_back(std::move(*begins));
      from = opening->end;
      opening = findTag(markup, open, from, end);
      if (closing && closing->begin < from) {
        closing = findTagOutside(sections, markup, close, from, end);
      }
      continue;
    }
    closeInnermost(openElements, closing->begin, spans);
    closing = findTagOutside(sections, markup, close, closing->begin + 1, end);
  }
  return openElements.empty();
}

/// Whether the elements that begin in the content from `from` to `end` nest, within it and within
/// each other. Where two overlap, as a "<password>" inside a user element that it outlasts, nobody
/// can tell where either of them ends.
bool nestsTheElementsBegunInside(const Markup& markup, const std::vector<std::string>& names,
                                 std::size_t from, std::size_t end, SectionReading reading) {
  std::vector<Span> spans;
  for (const std::string& name : names) {
    if (!addElementsBegunInside(markup, name, from, end, reading, spans)) return false;
  }
  std::ranges::sort(spans, {}, &Span::begin);
  std::vector<std::size_t> holders = {end};  // the ends of the spans around the current one
  for (const Span& span : spans) {
    while (holders.back() <= span.begin) holders.pop_back();
    if (span.end > holders.back()) return false;
    holders.push_back(span.end);
  }
  return true;
}

/// Where the content ends of the element `name` whose readable opening tag ends at `from`: at the
/// latest of the closing tags that match it in the readings of its sections, since a tag inside
/// one may be text or markup. At the end of the text where the elements begun in what a reading
/// takes for content do not nest, or those begun in what any takes for content do not nest in
/// each: all that follows may be the content of elements whose ends are unsure. So it is where
/// that end lies inside a section of the message, which the masking would cut in two: the
/// elements of other names would then be read from a message in which sections begin elsewhere.
std::size_t findContentEnd(const Markup& markup, const std::vector<std::string>& names,
                           const std::string& name, std::size_t from) {
  constexpr std::array kReadings = {SectionReading::AsTextOfTheMessage,
                                    SectionReading::AsTextOfTheContent, SectionReading::AsMarkup};
  const auto nest = [&](std::size_t end, SectionReading reading) {
    return nestsTheElementsBegunInside(markup, names, from, end, reading);
  };
  std::array<std::size_t, kReadings.size()> ends{};
  for (std::size_t each = 0; each < kReadings.size(); ++each) {
    ends[each] = findMatchingClosingTag(markup, name, from, kReadings[each]);
    if (ends[each] == markup.text.size() || !nest(ends[each], kReadings[each])) {
      return markup.text.size();
    }
  }
  const std::size_t contentEnd = std::ranges::max(ends);
  for (std::size_t each = 0; each < kReadings.size(); ++each) {
    if (ends[each] != contentEnd && !nest(contentEnd, kReadings[each])) return markup.text.size();
  }
  const bool endsInASection = markup.sectionOfTheMessageFrom(contentEnd).begin < contentEnd;
  return endsInASection ? markup.text.size() : contentEnd;
}

/// `text` with each of `contents`, which follow each other, replaced by the mask.
std::string withContentsMasked(std::string_view text, const std::vector<Span>& contents) {
  std::string masked;
  std::size_t from = 0;
  for (const Span& content : contents) {
    masked.append(text.substr(from, content.begin - from)).append(kMask);
    from = content.end;
  }
  return masked.append(text.substr(from));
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
    if (lower.find(open) == std::string::npos) continue;
    const Markup markup(lower);
    // The search goes on after each content, so the contents are masked together at the end.
    std::vector<Span> contents;
    for (auto tag = findTag(markup, open, 0); tag;) {
      std::size_t from = tag->end;
      if (!tag->closesItself) {
        // Nobody can tell where the content of a tag that cannot be read ends.
        const std::size_t closePos =
            tag->readable ? findContentEnd(markup, maskedXmlTags, name, tag->end) : lower.size();
        if (closePos > tag->end) {
          contents.push_back({tag->end, closePos});
          from = closePos;
        }
      }
      tag = findTag(markup, open, from);
    }
    text = withContentsMasked(text, contents);
    lower = withContentsMasked(lower, contents);
  }
}

void LogTargetDefault::hideDataOfXMLTagHelper(std::string& text, std::size_t openPos,
                                              std::size_t closePos, std::size_t openLength) {
  const std::size_t contentPos = openPos + openLength;
  text.replace(contentPos, closePos - contentPos, kMask);
}

}  // namespace tavo
