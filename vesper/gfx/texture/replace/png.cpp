// PNG decoding through libpng. libpng reports errors by longjmp, so the
// function that holds the jump point keeps only plain C locals: no object
// with a destructor lives across a libpng call.
#include "gfx/texture/replace/png.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "vesper/io/file_stream.h"
#include "vesper/log.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::texture {
namespace {

// Decodes a PNG, from memory or from a file, into one level of 8-bit RGBA pixels. read_png_file
// loads the bytes, decode_png maps failures to log messages, and decode_into does the libpng work
// through a cursor over the buffer. The pixels leave decode_into in a C allocation, which
// decode_png copies into the image and frees.
constexpr Module kLog{"vesper::gfx::png"};

struct ReadCursor {
  const uint8_t* data;
  uint64_t length;
  uint64_t position;
};

void read_callback(png_structp png, png_bytep out, size_t n) {
  auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // The position never passes the length, so the subtraction cannot wrap. png_error does not
  // return, so the copy below stays inside the buffer.
  if (cursor->length - cursor->position < n) png_error(png, "unexpected end of data");
  std::memcpy(out, cursor->data + cursor->position, n);
  cursor->position += n;
}

enum class Failure { none, create_read, create_info, libpng, ihdr };

struct Decoded {
  uint8_t* pixels;  // malloc'd; the caller frees it
  uint64_t size;
  uint32_t width, height;
};

Failure decode_into(const uint8_t* bytes, uint64_t length, Decoded* out) {
  ReadCursor cursor{bytes, length, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return Failure::create_read;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Failure::create_info;
  }
  // These change after setjmp and are read after a longjmp; without volatile their values would
  // then be indeterminate. They start null so that freeing them early does nothing.
  uint8_t* volatile pixels = nullptr;
  png_bytep* volatile rows = nullptr;
  // Later libpng errors land here, including those raised by read_callback, and whatever was
  // allocated so far is released.
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    std::free(pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    return Failure::libpng;
  }
  // Must come before png_read_info, which checks the header's size against these limits.
  png_set_user_limits(png, kMaxReplacementSide, kMaxReplacementSide);
  png_set_read_fn(png, &cursor, read_callback);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  if (png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr,
                   nullptr) == 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Failure::ihdr;
  }
  // Together these turn grey, palette and 16-bit images into four 8-bit channels, with alpha 0xFF
  // where the file has none. png_read_update_info must follow them, so that the row size is that
  // of the converted pixels: 12 bytes for 3 pixels.
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  // The limits above keep this product far below the range of size_t.
  const uint64_t size = uint64_t{row_bytes} * height;
  // Asks for at least one byte, since calloc may return null for zero, which would be taken for
  // lack of memory.
  pixels = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
  rows = static_cast<png_bytep*>(std::calloc(height == 0 ? 1 : height, sizeof(png_bytep)));
  if (pixels == nullptr || rows == nullptr) png_error(png, "out of memory");
  // The rows point into one tightly packed block; with 12-byte rows, row 2 starts at byte 24.
  for (png_uint_32 r = 0; r < height; ++r) rows[r] = pixels + uint64_t{r} * row_bytes;
  png_read_image(png, rows);
  // Reads on to the end of the PNG, so an error after the pixel data still fails the whole decode.
  png_read_end(png, nullptr);
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  *out = {pixels, size, width, height};
  return Failure::none;
}

}  // namespace

std::optional<ReplacementImage> decode_png(const uint8_t* bytes, uint64_t length) {
  Decoded decoded{};
  // On failure decoded is left untouched, so the early returns have nothing to free.
  switch (decode_into(bytes, length, &decoded)) {
    case Failure::none:
      break;
    case Failure::create_read:
      kLog.error("png_create_read_struct failed");
      return std::nullopt;
    case Failure::create_info:
      kLog.error("png_create_info_struct failed");
      return std::nullopt;
    case Failure::libpng:
      kLog.error("libpng encountered an error");
      return std::nullopt;
    case Failure::ihdr:
      kLog.error("libpng unable to read IHDR");
      return std::nullopt;
  }
  ReplacementImage image;
  image.format = WGPUTextureFormat_RGBA8Unorm;
  image.width = decoded.width;
  image.height = decoded.height;
  image.mip_count = 1;
  image.pixels.assign(decoded.pixels, decoded.pixels + decoded.size);
  std::free(decoded.pixels);
  return image;
}

std::optional<ReplacementImage> read_png_file(const std::filesystem::path& path) {
  const std::optional<std::vector<uint8_t>> bytes = read_file(path);
  if (!bytes) {
    std::string name;
    // Converting the path may throw; the fallback keeps that from replacing the log message and
    // the empty result.
    try {
      name = path_to_utf8(path);
    } catch (const std::exception&) {
      name = path.string();
    }
    kLog.error("failed to open file: {}", name);
    return std::nullopt;
  }
  // An empty file fails at libpng's first read and gives no image.
  return decode_png(bytes->data(), bytes->size());
}

}  // namespace vesper::texture
