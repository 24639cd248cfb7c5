#include "utility/strings/gunzip.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/c_handle.h"

namespace TAVOUtils {
namespace {

constexpr int kGzipOnlyWindowBits = MAX_WBITS + 16;
constexpr uInt kChunkSize = 1U << 18;

/// Hands the stream as much of `packed` as it can count.
void feed(z_stream& stream, std::string_view& packed) {
  stream.next_in = reinterpret_cast<const Bytef*>(packed.data());
  stream.avail_in =
      static_cast<uInt>(std::min<std::size_t>(packed.size(), std::numeric_limits<uInt>::max()));
  packed.remove_prefix(stream.avail_in);
}

}  // namespace

bool gunzip(const PackedSource& source, const UnpackedSink& sink) {
  std::string_view packed = source();
  if (packed.empty()) return true;

  z_stream stream{};
  if (inflateInit2(&stream, kGzipOnlyWindowBits) != Z_OK) return false;
  const platform::CHandle<z_stream, &inflateEnd> owner(&stream);

  // Input that ends early shows as Z_BUF_ERROR: with nothing more to read, no progress is possible.
  std::vector<char> chunk(kChunkSize);
  int result = Z_OK;
  while (result == Z_OK) {
    if (stream.avail_in == 0) {
      if (packed.empty()) packed = source();
      feed(stream, packed);
    }
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = kChunkSize;
    result = inflate(&stream, Z_SYNC_FLUSH);
    if (!sink({chunk.data(), kChunkSize - stream.avail_out})) return false;
  }
  return result == Z_STREAM_END;
}

}  // namespace TAVOUtils
