#pragma once

#include <cstdint>
#include <string>

/// The number that leads `text`, read as `atoi` reads it: 32 bits wide, 0 when there is none.
void parseInteger(const char* text, std::int64_t& out);

/// The value of the first `length` characters; 0 unless all of them are digits and the value fits.
void parseDecimalStrict(const char* text, std::uint64_t length, std::uint64_t& out);

/// Both are always true.
bool formatUnsigned(std::uint64_t value, std::string& out);
bool copyString(const std::string& from, std::string& to);
