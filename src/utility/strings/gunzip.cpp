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
constexpr Bytef kFirstByteOfMember = 0x1F;

/// Hands a stream that has run dry as much as it can count: of `packed`, or else from `source`.
void feed(z_stream& stream, std::string_view& packed, const PackedSource& source) {
  if (stream.avail_in > 0) return;
  if (packed.empty()) packed = source();
  stream.next_in = reinterpret_cast<const Bytef*>(packed.data());
  stream.avail_in =
      static_cast<uInt>(std::min<std::size_t>(packed.size(), std::numeric_limits<uInt>::max()));
  packed.remove_prefix(stream.avail_in);
}

}  // namespace

bool gunzip(const PackedSource& source, const UnpackedSink& sink, GzipMembers members) {
  std::string_view packed = source();
  if (packed.empty()) return true;

  z_stream stream{};
  if (inflateInit2(&stream, kGzipOnlyWindowBits) != Z_OK) return false;
  platform::CHandle<z_stream, &inflateEnd> owner(&stream);

  // Input that ends early shows as Z_BUF_ERROR: with nothing more to read, no progress is possible.
  std::vector<char> chunk(kChunkSize);
  int result = Z_OK;
  while (result == Z_OK) {
    feed(stream, packed, source);
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = kChunkSize;
    result = inflate(&stream, Z_SYNC_FLUSH);
    if (!sink({chunk.data(), kChunkSize - stream.avail_out})) return false;
    if (result == Z_STREAM_END && members == GzipMembers::All) {
      feed(stream, packed, source);
      if (stream.avail_in > 0 && *stream.next_in == kFirstByteOfMember)
        result = inflateReset(&stream);
    }
  }
  // The library refuses to end a stream whose state it finds damaged; then what it unpacked is
  // not to be trusted either.
  return inflateEnd(owner.release()) == Z_OK && result == Z_STREAM_END;
}

}  // namespace TAVOUtils
