// Bounded decoders for the compressed containers: each fills a buffer of
// known size and never writes past it, whatever the input holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct ZSTD_DCtx_s;

namespace vesper::dvd::nod {

// The WIA/RVZ method numbers.
enum class Method : uint32_t { none = 0, purge = 1, bzip2 = 2, lzma = 3, lzma2 = 4, zstd = 5 };

// Decodes in into exactly out.size() bytes with method and its properties
// (5 bytes for LZMA, 1 for LZMA2). Throws code 2, the message starting
// with context, when the data does not decode or decodes short.
void decompress(Method method, std::span<const uint8_t> properties, std::span<const uint8_t> in,
                std::span<uint8_t> out, const std::string& context);

// decompress() with state kept from call to call (a zstd context), for a
// thread that decodes group after group. One per thread.
class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  void decompress(Method method, std::span<const uint8_t> properties, std::span<const uint8_t> in,
                  std::span<uint8_t> out, const std::string& context);

 private:
  ZSTD_DCtx_s* zstd_ = nullptr;
};

// Inflates a zlib stream (with its header) until its end or until out is
// full; returns the bytes produced. Throws code 2 on corrupt data.
size_t inflate_zlib(std::span<const uint8_t> in, std::span<uint8_t> out, const std::string& context);

// RVZ packing: runs of (u32 n, n bytes) and (u32 n | bit 31, 68-byte junk
// seed) that together fill out exactly; start is the logical disc offset of
// out's first byte, which places the junk. Throws code 2 when a run is cut
// short or overflows out, or the runs leave it unfilled.
void unpack_rvz(std::span<const uint8_t> in, uint64_t start, std::span<uint8_t> out, const std::string& context);

const char* method_name(Method method);

}  // namespace vesper::dvd::nod
