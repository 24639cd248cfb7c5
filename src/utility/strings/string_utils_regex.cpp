#include <boost/regex.hpp>

#include <locale>

#include "utility/strings/string_utils.h"

namespace {

boost::regex compile(const std::string& expression, bool caseSensitive) {
  boost::regex regex;
  // It would take its letters and their cases from the host's locale.
  regex.imbue(std::locale::classic());
  regex.assign(expression,
               caseSensitive ? boost::regex::perl : boost::regex::perl | boost::regex::icase);
  return regex;
}

}  // namespace

bool StringUtils::MatchRegularExpression(const std::string& expression, const std::string& text,
                                         bool caseSensitive) {
  try {
    return boost::regex_search(text, compile(expression, caseSensitive));
  } catch (const std::exception&) {
    return false;
  }
}

std::string StringUtils::ReplaceRegularExpression(const std::string& expression,
                                                  const std::string& text,
                                                  const std::string& format, bool caseSensitive) {
  try {
    return boost::regex_replace(text, compile(expression, caseSensitive), format);
  } catch (const std::exception&) {
    return "";
  }
}
