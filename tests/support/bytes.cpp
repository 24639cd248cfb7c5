/*
 * Makes test payloads: repeatable pseudo-random bytes, and a gzip packing of given bytes.
 */
#include "support/bytes.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace support {

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937_64 generator(seed);
  std::string bytes(size, '\0');
  // The last word is cut to fit: for 10 bytes, offset 0 copies 8 and offset 8 copies 2.
  for (std::size_t offset = 0; offset < size; offset += sizeof(generator())) {
    const auto word = generator();
    std::memcpy(&bytes[offset], &word, std::min(sizeof(word), size - offset));
  }
  return bytes;
}

std::string gzipped(std::string_view bytes) {
  // Adding 16 asks zlib for a gzip header and trailer instead of its own.
  constexpr int kGzipWindowBits = MAX_WBITS + 16;
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kGzipWindowBits, MAX_MEM_LEVEL,
               Z_DEFAULT_STRATEGY);
  // An upper bound for the packed size, so one call with Z_FINISH has room for everything; the
  // string is shrunk afterwards.
  std::string packed(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

}  // namespace support
