#pragma once

#include <string>
#include <vector>

namespace platform {

/// The languages that the user set, as tags such as "de" or "en-GB", the most preferred first.
std::vector<std::string> preferredLanguages();

/// The user's locale, such as "ar_DZ"; empty when none is set.
std::string localeIdentifier();

}  // namespace platform
