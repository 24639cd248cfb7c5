#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "utility/logging/log_target_default.h"
#include "utility/strings/string_utils.h"

namespace {

constexpr std::string_view kMask = "****";
const std::vector<std::string> kCredentialNames = {"proxyusername", "proxy-user", "proxyuser",
                                                   "user",          "username",   "proxy-password",
                                                   "proxypassword", "password"};

/// Whether the name of a tag that the text holds up to `at` ends there: "<user" begins "<username".
bool endsName(std::string_view text, std::size_t at) {
  return at >= text.size() ||
         std::string_view("/> \t\r\n").find(text[at]) != std::string_view::npos;
}

/// The first tag from `from` and before `until` that begins with `start`, such as "<user".
std::size_t findTagBegin(std::string_view text, std::string_view start, std::size_t from,
                         std::size_t until = std::string_view::npos) {
  for (auto begin = text.find(start, from); begin < until; begin = text.find(start, begin + 1)) {
    if (endsName(text, begin + start.size())) return begin;
  }
  return std::string_view::npos;
}

/// The ">" that ends a tag whose attributes begin at `from`; none where the text ends first.
using TagEnd = std::size_t (*)(std::string_view text, std::size_t from);

/// The end of a tag as the earliest masking read it: its first ">".
std::size_t firstEnd(std::string_view text, std::size_t from) {
  return text.find('>', from);
}

/// The end of a tag as the masking read it before a quote opened a value only right after "=": its
/// first ">" outside quotes, where a quote pairs with the next one of its kind unless a "<" comes
/// first, and else stands for itself.
std::size_t endPastAnyQuotes(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == '>') return at;
    if (text[at] != '"' && text[at] != '\'') continue;
    const std::size_t pair = text.find(text[at], at + 1);
    if (pair != std::string_view::npos && text.find('<', at + 1) > pair) at = pair;
  }
  return std::string_view::npos;
}

/// The masking as it was before a closing tag was matched with its opening tag: an element ends at
/// the first closing tag of its name, and a tag where `tagEnd` says; at first, before opening tags
/// were read with their quoted values, at its first ">". Gives, for each character of `message`,
/// whether it is hidden.
std::vector<bool> hiddenByEarlierMasking(const std::string& message, TagEnd tagEnd = firstEnd) {
  struct Tag {
    std::size_t begin, end;
    bool closesItself;
  };
  const auto findTag = [&](std::string_view text, std::string_view start,
                           std::size_t from) -> std::optional<Tag> {
    const std::size_t begin = findTagBegin(text, start, from);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t last = tagEnd(text, begin + start.size());
    if (last == std::string_view::npos) return Tag{begin, text.size(), false};
    return Tag{begin, last + 1, text[last - 1] == '/'};
  };

  std::string lower = StringUtils::ToLower(message);
  // Where each character of `lower` stood in `message`; -1 in a mask.
  std::vector<std::ptrdiff_t> origin(message.size());
  std::iota(origin.begin(), origin.end(), 0);
  for (const std::string& name : kCredentialNames) {
    const std::string open = "<" + name;
    for (auto tag = findTag(lower, open, 0); tag; tag = findTag(lower, open, tag->end)) {
      if (tag->closesItself) continue;
      const auto closing = findTag(lower, "</" + name, tag->end);
      const std::size_t closePos = closing ? closing->begin : lower.size();
      if (closePos == tag->end) continue;
      lower.replace(tag->end, closePos - tag->end, kMask);
      const auto content = origin.begin() + static_cast<std::ptrdiff_t>(tag->end);
      origin.insert(
          origin.erase(content, content + static_cast<std::ptrdiff_t>(closePos - tag->end)),
          kMask.size(), -1);
    }
  }
  std::vector<bool> hidden(message.size(), true);
  for (const std::ptrdiff_t at : origin) {
    if (at >= 0) hidden[static_cast<std::size_t>(at)] = false;
  }
  return hidden;
}

/// Whether `written` reads as `message` with parts replaced by "****", none of them empty, and
/// every character marked in `hidden` in such a part. `message` holds no "*". A part may hide any
/// character, so each piece between masks is best read at the first place where it fits.
bool readsAsMaskedThrough(const std::string& written, const std::string& message,
                          const std::vector<bool>& hidden) {
  std::vector<std::string> pieces;
  for (std::size_t from = 0;; from += kMask.size()) {
    const std::size_t mask = written.find(kMask, from);
    pieces.push_back(written.substr(from, mask - from));
    if (mask == std::string::npos) break;
    from = mask;
  }
  const auto showsAt = [&](const std::string& piece, std::size_t at) {
    return message.compare(at, piece.size(), piece) == 0 &&
           std::none_of(hidden.begin() + static_cast<std::ptrdiff_t>(at),
                        hidden.begin() + static_cast<std::ptrdiff_t>(at + piece.size()),
                        [](bool bit) { return bit; });
  };
  std::size_t from = 0;
  for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
    const std::size_t size = pieces[piece].size();
    const bool last = piece + 1 == pieces.size();
    if (last && size > message.size()) return false;
    std::size_t at = last ? message.size() - size : from;
    while (at >= from && at + size <= message.size() && !showsAt(pieces[piece], at)) {
      if (piece == 0 || last) return false;
      ++at;
    }
    if (at < from || at + size > message.size() || (piece == 0 && at != 0)) return false;
    from = at + size + 1;
  }
  return true;
}

/// `hidden` without the characters that the masking now shows as part of an opening tag: those of
/// a credential element's tag of quoted attribute values that follow a ">" in one of them, where
/// the earlier masking took that ">" for the tag's end.
std::vector<bool> outsideTagsReadWhole(const std::string& message, std::vector<bool> hidden) {
  static const std::regex kQuotedTag(
      R"(<(proxyusername|proxy-user|proxyuser|user|username|proxy-password|proxypassword|password))"
      R"(([ \t\r\n]+[^ \t\r\n=<>"'/]+[ \t\r\n]*=[ \t\r\n]*("[^"<]*"|'[^'<]*'))*[ \t\r\n]*/?>)",
      std::regex::icase);
  for (std::sregex_iterator tag(message.begin(), message.end(), kQuotedTag), end; tag != end;
       ++tag) {
    const auto begin = static_cast<std::size_t>(tag->position());
    if (hidden[begin]) continue;
    const std::size_t tagEnd = begin + static_cast<std::size_t>(tag->length());
    for (std::size_t at = message.find('>', begin) + 1; at < tagEnd; ++at) hidden[at] = false;
  }
  return hidden;
}

/// `message` as the earlier masking wrote it.
std::string writtenBefore(const std::string& message, const std::vector<bool>& hidden) {
  std::string written;
  for (std::size_t at = 0; at < message.size(); ++at) {
    if (!hidden[at]) {
      written += message[at];
    } else if (at == 0 || !hidden[at - 1]) {
      written += kMask;
    }
  }
  return written;
}

/// Short messages of tags, names in mixed case, quotes, attributes, comments, CDATA sections,
/// processing instructions and a few letters, in any order.
std::string generatedMessage(std::mt19937& random) {
  static const std::vector<std::string> kPieces = [] {
    constexpr std::string_view kJoined =
        "<|>|/|=|\"|'| |\t|/>|a|O'B|SECRET|x=|x='|x=\""
        "|password|PassWord|user|USER|users|username|proxy-user"
        "|<password|<user|</password|</User"
        "|<password>|</password>|<user>|</user>|<proxyuser>|</proxyuser>"
        "| a=\"x>y\"| b='/>'| c=d>| required|e=\"<password>\"| f=\"</user>\"|'>'|\"/>\""
        "|<!--|-->|<!-- </password> -->|<!--</user>-->"
        "|<![CDATA[|<![cdata[|<![CData[</password>]]>|]]>|<?|?>|<?pi </user>?>"
        "|<password hint=\"a/>\"|<User b='/>'|<proxyuser a=\"x>y\"";
    std::vector<std::string> pieces;
    for (std::size_t from = 0; from <= kJoined.size();) {
      const std::size_t bar = std::min(kJoined.find('|', from), kJoined.size());
      pieces.emplace_back(kJoined.substr(from, bar - from));
      from = bar + 1;
    }
    return pieces;
  }();
  std::uniform_int_distribution<std::size_t> length(1, 16);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::string message;
  for (std::size_t count = length(random); count > 0; --count) message += kPieces[piece(random)];
  return message;
}

TEST(LogMasking, HidesAllThatTheEarlierMaskingHid) {
  constexpr int kGenerated = 120000;
  constexpr unsigned kSeed = 20261229;
  std::vector<std::string> messages = {
      "<user x=O'Brien>O'Brien</user>",
      "<password hint=it's>it's-SECRET</password>",
      "<password '>SECRET'</password>",
      "<password type='a>SECRET' more",
      "<password type=\"a>SECRET\" more",
      "<user x=O'Brien>O'Brien</user> and more",
      "<password x=\">\"/>SECRET",
      "<password hint=\"a/>\" required>hunter2</password>",
      "<password hint=x\"a/>\">hunter2</password>",
      "<password a=\"1\"b=\"a/>\">hunter2</password>",
      "<password x=\">\" y=\"</password>\">hunter2</password>",
  };
  std::mt19937 random(kSeed);
  for (int count = 0; count < kGenerated; ++count) messages.push_back(generatedMessage(random));

  const tavo::LogTargetDefault target("T");
  for (const std::string& message : messages) {
    std::string written = message;
    target.hideDataOfXMLTag(message.c_str(), written);
    // What reads as masked through all that a form hid reads so through any part of it too, so the
    // parts that the masking now deliberately shows are worked out only where they are needed.
    const std::vector<bool> hidden = hiddenByEarlierMasking(message);
    ASSERT_TRUE(readsAsMaskedThrough(written, message, hidden) ||
                readsAsMaskedThrough(written, message, outsideTagsReadWhole(message, hidden)))
        << message << "\nwritten as " << written << "\nwritten before as "
        << writtenBefore(message, hidden);
    // The form that paired quotes read a quoted value whole already, so what follows a ">" in one
    // needs no exception against it. Where it read a tag on further than the masking now does, the
    // tag is not written as markup, and all that follows its first ">" is hidden now.
    const std::vector<bool> hiddenLater = hiddenByEarlierMasking(message, endPastAnyQuotes);
    ASSERT_TRUE(readsAsMaskedThrough(written, message, hiddenLater))
        << message << "\nwritten as " << written << "\nwritten with quotes paired as "
        << writtenBefore(message, hiddenLater);
  }
}

}  // namespace
