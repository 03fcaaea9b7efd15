// zlib, bzip2, LZMA, LZMA2, zstd and WIA's purge format, each bounded by
// the output size and guarded against input that makes no progress.
#include "dvd/nod/decompress.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <climits>
#include <new>
#include <cstring>
#include <fmt/format.h>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/junk.h"
#include "dvd/nod/nod_error.h"
#include "dvd/nod/sha1.h"

namespace vesper::dvd::nod {
namespace {

// Turns the stored bytes of a container into plain ones. Both decompress() functions go through
// decode(), which picks a decoder by method; that decoder fills the output exactly or throws, with
// context at the start of the message. The bzip2, LZMA and zlib decoders loop until the output is
// full, the stream ends or nothing moves, then free the library's state before they report errors.
// unpack_rvz() and inflate_zlib() are entry points of their own, and only inflate_zlib() may
// return with the output partly filled.
[[noreturn]] void bad(const std::string& context, const std::string& what) {
  fail_format(context + ": " + what);
}

// The decoders stop at the end of out, so a mismatch means too few bytes: a stream that runs dry
// at 900 of 1000 is reported here, before anyone uses the 100 bytes that were not decoded.
void check_full(size_t produced, size_t wanted, const std::string& context, const char* method) {
  if (produced != wanted) {
    bad(context, fmt::format("{} data decodes to {} of {} bytes", method, produced, wanted));
  }
}

// Surplus input is ignored; only a shortage is an error, since memcpy would then read past the end
// of in.
void copy_stored(std::span<const uint8_t> in, std::span<uint8_t> out, const std::string& context) {
  if (in.size() < out.size()) bad(context, fmt::format("stored data holds {} of {} bytes", in.size(), out.size()));
  std::memcpy(out.data(), in.data(), out.size());
}

// Segments of (u32 offset, u32 length, bytes) over a zeroed output,
// ascending, followed by the SHA-1 of everything before it.
void unpurge(std::span<const uint8_t> in, std::span<uint8_t> out, const std::string& context) {
  // Guards the subtractions below: in.size() - 20 is unsigned and would wrap to a huge length.
  if (in.size() < 20) bad(context, "purge data is shorter than its hash");
  if (!sha1_matches(in.first(in.size() - 20), in.data() + in.size() - 20)) {
    fail_checksum(context + ": checksum mismatch in the purge data");
  }
  // The segments cover only parts of the output; the gaps between them are not written below and
  // would keep whatever the buffer held.
  std::memset(out.data(), 0, out.size());
  const std::span<const uint8_t> segments = in.first(in.size() - 20);
  uint64_t pos = 0;
  uint64_t end_of_last = 0;
  while (pos < segments.size()) {
    if (segments.size() - pos < 8) bad(context, "purge segment header is cut short");
    const uint64_t offset = load_be32(segments.data() + pos);
    const uint64_t length = load_be32(segments.data() + pos + 4);
    pos += 8;
    // end_of_last keeps segments in order and free of overlap. Lengths are compared with the room
    // left, so no sum can pass the limit unnoticed. In a 0x100-byte output, a segment at 0xF0 may
    // hold up to 0x10 bytes; after a full one, the next must start at 0x100, where only an empty
    // segment fits.
    if (offset < end_of_last || offset > out.size() || length > out.size() - offset ||
        length > segments.size() - pos) {
      bad(context, fmt::format("purge segment at 0x{:X} (0x{:X} bytes) is out of range", offset, length));
    }
    std::memcpy(out.data() + offset, segments.data() + pos, length);
    pos += length;
    end_of_last = offset + length;
  }
}

void bunzip(std::span<const uint8_t> in, std::span<uint8_t> out, const std::string& context) {
  bz_stream s{};
  if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) bad(context, "bzip2 init failed");
  s.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
  s.next_out = reinterpret_cast<char*>(out.data());
  size_t in_left = in.size();
  size_t out_left = out.size();
  int result = BZ_OK;
  while (out_left > 0) {
    // libbz2 counts in unsigned int, so larger buffers are passed in slices of at most UINT_MAX
    // bytes. The library advances next_in and next_out itself; only the counts are set again each
    // round.
    const unsigned in_chunk = static_cast<unsigned>(std::min<size_t>(in_left, UINT_MAX));
    const unsigned out_chunk = static_cast<unsigned>(std::min<size_t>(out_left, UINT_MAX));
    s.avail_in = in_chunk;
    s.avail_out = out_chunk;
    result = BZ2_bzDecompress(&s);
    const size_t used = in_chunk - s.avail_in;
    const size_t made = out_chunk - s.avail_out;
    in_left -= used;
    out_left -= made;
    if (result == BZ_STREAM_END) break;
    // Once the input is used up, libbz2 can return BZ_OK without moving anything. Leaving here
    // prevents an endless loop, and check_full then reports the shortage.
    if (result != BZ_OK || (used == 0 && made == 0)) break;
  }
  // The stream's block and stream CRCs are checked as its end is decoded:
  // go on to that end when the output filled up first.
  char scratch[64];
  // Runs only when out is full and the stream's end has not been reached. Output now goes to
  // scratch, so out cannot be overrun; a single byte landing there means the stream continues past
  // out, and the loop stops with BZ_OK.
  while (result == BZ_OK && out_left == 0) {
    const unsigned in_chunk = static_cast<unsigned>(std::min<size_t>(in_left, UINT_MAX));
    s.avail_in = in_chunk;
    s.next_out = scratch;
    s.avail_out = sizeof scratch;
    result = BZ2_bzDecompress(&s);
    const size_t used = in_chunk - s.avail_in;
    in_left -= used;
    // Trailing data past the group's bytes is tolerated, as before.
    if (s.avail_out != sizeof scratch || used == 0) break;
  }
  // Comes before the throws below, which would otherwise leak the decoder's state.
  BZ2_bzDecompressEnd(&s);
  // libbz2's word for a CRC that does not match (or data that cannot be).
  if (result == BZ_DATA_ERROR) fail_checksum(context + ": bzip2 checksum mismatch or damaged data");
  if (result != BZ_OK && result != BZ_STREAM_END) bad(context, fmt::format("bzip2 error {}", result));
  check_full(out.size() - out_left, out.size(), context, "bzip2");
}

void unlzma(bool lzma2, std::span<const uint8_t> properties, std::span<const uint8_t> in,
            std::span<uint8_t> out, const std::string& context) {
  // A raw decoder finds no header in the stream, so the filter chain is built by hand from the
  // caller's properties; the LZMA_VLI_UNKNOWN entry ends it.
  lzma_filter filters[2] = {};
  filters[0].id = lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1;
  filters[1].id = LZMA_VLI_UNKNOWN;
  const size_t props_size = lzma2 ? 1 : 5;
  if (properties.size() < props_size) bad(context, "LZMA properties are missing");
  if (lzma_properties_decode(&filters[0], nullptr, properties.data(), props_size) != LZMA_OK) {
    bad(context, "LZMA properties are invalid");
  }
  // The decoder allocates its whole dictionary up front, but no match can
  // reach further back than the output holds: cap it there.
  auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
  // The floor keeps tiny outputs at a dictionary size liblzma accepts. A 64 MiB dictionary with a
  // 2 MiB output becomes 2 MiB. The minimum is taken against a 32-bit field, so the cast loses
  // nothing.
  options->dict_size = static_cast<uint32_t>(
      std::min<uint64_t>(options->dict_size, std::max<uint64_t>(out.size(), LZMA_DICT_SIZE_MIN)));
  lzma_stream s = LZMA_STREAM_INIT;
  const lzma_ret init = lzma_raw_decoder(&s, filters);
  // lzma_properties_decode allocated the options with malloc, as its allocator was null. The
  // decoder no longer needs them after init, and freeing them before the check covers the failure
  // path too.
  free(filters[0].options);
  if (init != LZMA_OK) bad(context, fmt::format("LZMA decoder init failed ({})", static_cast<int>(init)));
  s.next_in = in.data();
  s.avail_in = in.size();
  s.next_out = out.data();
  s.avail_out = out.size();
  lzma_ret result = LZMA_OK;
  while (s.avail_out > 0) {
    const size_t in_before = s.avail_in;
    const size_t out_before = s.avail_out;
    result = lzma_code(&s, LZMA_RUN);
    if (result != LZMA_OK) break;
    if (s.avail_in == in_before && s.avail_out == out_before) break;
  }
  const size_t made = out.size() - s.avail_out;
  lzma_end(&s);
  // LZMA_OK is accepted beside LZMA_STREAM_END because the loop leaves as soon as out is full,
  // which can be before any end marker is read.
  if (result != LZMA_OK && result != LZMA_STREAM_END) {
    bad(context, fmt::format("{} error {}", lzma2 ? "LZMA2" : "LZMA", static_cast<int>(result)));
  }
  check_full(made, out.size(), context, lzma2 ? "LZMA2" : "LZMA");
}

void unzstd(ZSTD_DCtx* zstd, std::span<const uint8_t> in, std::span<uint8_t> out, const std::string& context) {
  // A null context comes from the free decompress(); the one-shot call then sets up and releases
  // its own for this frame.
  const size_t made = zstd != nullptr ? ZSTD_decompressDCtx(zstd, out.data(), out.size(), in.data(), in.size())
                                      : ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
  if (ZSTD_isError(made) && ZSTD_getErrorCode(made) == ZSTD_error_checksum_wrong) {
    fail_checksum(context + ": zstd frame checksum mismatch");
  }
  if (ZSTD_isError(made)) bad(context, fmt::format("zstd error: {}", ZSTD_getErrorName(made)));
  check_full(made, out.size(), context, "zstd");
}

}  // namespace

const char* method_name(Method method) {
  switch (method) {
    case Method::none: return "none";
    case Method::purge: return "purge";
    case Method::bzip2: return "bzip2";
    case Method::lzma: return "LZMA";
    case Method::lzma2: return "LZMA2";
    case Method::zstd: return "zstd";
  }
  // Method has a fixed underlying type and can hold a number outside its enumerators; such a value
  // falls out of the switch to here.
  return "unknown";
}

namespace {

void decode(ZSTD_DCtx* zstd, Method method, std::span<const uint8_t> properties, std::span<const uint8_t> in,
            std::span<uint8_t> out, const std::string& context) {
  // Returns before the input is looked at, so an empty table passes even where purge data would
  // have to carry a 20-byte hash.
  if (out.empty()) return;  // an empty table
  switch (method) {
    case Method::none: return copy_stored(in, out, context);
    case Method::purge: return unpurge(in, out, context);
    case Method::bzip2: return bunzip(in, out, context);
    case Method::lzma: return unlzma(false, properties, in, out, context);
    case Method::lzma2: return unlzma(true, properties, in, out, context);
    case Method::zstd: return unzstd(zstd, in, out, context);
  }
  fail(NOD_RESULT_UNSUPPORTED, context + ": unknown compression method");
}

}  // namespace

void decompress(Method method, std::span<const uint8_t> properties, std::span<const uint8_t> in,
                std::span<uint8_t> out, const std::string& context) {
  decode(nullptr, method, properties, in, out, context);
}

Decoder::Decoder() : zstd_(ZSTD_createDCtx()) {
  // A null context must not be kept: unzstd() would take it as a request for the one-shot call and
  // lose the reuse this class exists for.
  if (zstd_ == nullptr) throw std::bad_alloc();
}

Decoder::~Decoder() {
  ZSTD_freeDCtx(zstd_);
}

void Decoder::decompress(Method method, std::span<const uint8_t> properties, std::span<const uint8_t> in,
                         std::span<uint8_t> out, const std::string& context) {
  decode(zstd_, method, properties, in, out, context);
}

void unpack_rvz(std::span<const uint8_t> in, uint64_t start, std::span<uint8_t> out, const std::string& context) {
  size_t pos = 0;
  size_t written = 0;
  while (pos < in.size()) {
    if (in.size() - pos < 4) fail_format(context + ": packed run header is cut short");
    const uint32_t word = load_be32(in.data() + pos);
    pos += 4;
    // Bit 31 picks the kind of run and the low 31 bits give its output length. 0x80000100 makes
    // 256 junk bytes from 4 + 68 input bytes; 0x00000100 copies 256 bytes and takes 260.
    const size_t length = word & 0x7FFFFFFF;
    if (length > out.size() - written) fail_format(context + ": packed run overflows the group");
    if ((word & 0x80000000) != 0) {
      if (in.size() - pos < kJunkSeedSize) fail_format(context + ": junk seed is cut short");
      // The junk depends on its place on the disc, so the run's own logical offset is passed, not
      // the group's.
      write_junk(in.data() + pos, start + written, out.data() + written, length);
      pos += kJunkSeedSize;
    } else {
      if (in.size() - pos < length) fail_format(context + ": packed data is cut short");
      std::memcpy(out.data() + written, in.data() + pos, length);
      pos += length;
    }
    written += length;
  }
  if (written != out.size()) {
    fail_format(fmt::format("{}: packed runs fill {} of {} bytes", context, written, out.size()));
  }
}

// Unlike the other decoders this one accepts a short result, so the caller has to compare the
// returned count with what it expects.
size_t inflate_zlib(std::span<const uint8_t> in, std::span<uint8_t> out, const std::string& context) {
  z_stream s{};
  if (inflateInit(&s) != Z_OK) bad(context, "zlib init failed");
  s.next_in = const_cast<Bytef*>(in.data());
  s.next_out = out.data();
  size_t in_left = in.size();
  size_t out_left = out.size();
  int result = Z_OK;
  while (out_left > 0) {
    const uInt in_chunk = static_cast<uInt>(std::min<size_t>(in_left, UINT_MAX));
    const uInt out_chunk = static_cast<uInt>(std::min<size_t>(out_left, UINT_MAX));
    s.avail_in = in_chunk;
    s.avail_out = out_chunk;
    result = inflate(&s, Z_NO_FLUSH);
    const size_t used = in_chunk - s.avail_in;
    const size_t made = out_chunk - s.avail_out;
    in_left -= used;
    out_left -= made;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK || (used == 0 && made == 0)) break;
  }
  inflateEnd(&s);
  // Z_BUF_ERROR only says that no progress was possible, as when the input stops early; the count
  // returned shows how far decoding got.
  if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
    bad(context, fmt::format("zlib error {}", result));
  }
  return out.size() - out_left;
}

}  // namespace vesper::dvd::nod
