/*
 * Turns arbitrary bytes into text that XML can carry. toXmlText does the replacing; the name check
 * uses it to reject a name that it would alter, and toXmlComment works on its result.
 */
#include "platform/xml/xml_characters.h"

#include <libxml/chvalid.h>
#include <utf8proc.h>

#include <algorithm>

#include "platform/xml/libxml.h"

namespace platform {
namespace {

constexpr std::string_view kReplacementCharacter = "\uFFFD";

}  // namespace

bool isXmlName(const std::string& name) {
  // The library's check expects clean UTF-8, and stops at a NUL.
  return toXmlText(name) == name && xmlValidateQName(libxml::charsOf(name), /*space=*/0) == 0;
}

std::string toXmlText(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    utf8proc_int32_t character = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                                         std::ssize(bytes), &character);
    text += length > 0 && xmlIsChar(character) ? bytes.substr(0, length) : kReplacementCharacter;
    // A malformed sequence has a negative length; a step of one byte keeps the loop moving and
    // tries the next byte afresh.
    bytes.remove_prefix(std::max<utf8proc_ssize_t>(length, 1));
  }
  return text;
}

std::string toXmlComment(std::string_view bytes) {
  std::string comment;
  for (const char byte : toXmlText(bytes)) {
    // Two hyphens in a row may not stand in a comment: `a--b` becomes `a- -b`.
    if (byte == '-' && comment.ends_with('-')) comment += ' ';
    comment += byte;
  }
  // A hyphen at the end would run into the comment's closing mark.
  if (comment.ends_with('-')) comment += ' ';
  return comment;
}

}  // namespace platform
