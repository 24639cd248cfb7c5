/*
 * Reads the user's languages from the environment: the list in `LANGUAGE` comes first, then the
 * one locale that `localeIdentifier` picks.
 */
#include "platform/languages.h"

#include <algorithm>
#include <sstream>

#include "platform/environment.h"

namespace platform {
namespace {

/// "de_AT" of "de_AT.UTF-8@euro". The C locale names no language.
std::string identifierOf(const std::string& localeName) {
  const std::string identifier = localeName.substr(0, localeName.find_first_of(".@"));
  return identifier == "C" || identifier == "POSIX" ? "" : identifier;
}

}  // namespace

std::vector<std::string> preferredLanguages() {
  std::vector<std::string> tags;
  std::istringstream names(environmentVariable("LANGUAGE") + ":" + localeIdentifier());
  for (std::string name; std::getline(names, name, ':');) {
    std::string tag = identifierOf(name);
    // Empty entries between colons and the C locale both end up here.
    if (tag.empty()) continue;
    std::ranges::replace(tag, '_', '-');
    tags.push_back(tag);
  }
  return tags;
}

std::string localeIdentifier() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string name = environmentVariable(variable);
    // The first variable that is not empty decides alone: with LC_ALL "C" and LANG "de_DE", the
    // result is empty.
    if (!name.empty()) return identifierOf(name);
  }
  return "";
}

}  // namespace platform
