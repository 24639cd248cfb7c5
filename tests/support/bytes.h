#pragma once

#include <string>
#include <string_view>

namespace support {

/// Bytes that do not repeat, so that a misplaced piece shows. One seed always gives the same ones.
std::string randomBytes(std::size_t size, unsigned seed = 1);

std::string gzipped(std::string_view bytes);

}  // namespace support
