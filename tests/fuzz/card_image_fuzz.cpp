// Loads arbitrary card images and works on them: check, every directory
// entry's status, reads along every chain, a write, create, rename, delete
// and flush. Nothing may read outside its buffers, loop forever or crash,
// however the header, directory or allocation table are malformed.
//
// Input: byte 0 picks the form. Bit 0 clear: the rest is the image as it
// stands. Bit 0 set: the rest is a list of (3-byte big-endian offset,
// value) patches applied to a small valid card with two files; bit 1 then
// recomputes the checksums afterwards, so the patches reach past check();
// bit 2 drops the image's last block and bit 3 adds one more, so the image
// no longer has the length its header declares.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/scratch_root.h"
#include "support/card_image_builder.h"
#include "vesper/card/card_raw_file.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace {

std::vector<uint8_t> image_from(const uint8_t* data, size_t size) {
  const uint8_t mode = data[0];
  if ((mode & 1) == 0) return std::vector<uint8_t>(data + 1, data + size);
  test_support::CardImageBuilder builder(4);
  builder.add_file({.name = "first", .blocks = 2});
  builder.add_file({.name = "second", .blocks = 1, .fill = 7});
  std::vector<uint8_t> img = builder.build();
  for (size_t i = 1; i + 4 <= size; i += 4) {
    const uint32_t at = static_cast<uint32_t>(data[i]) << 16 | data[i + 1] << 8 | data[i + 2];
    if (at < img.size()) img[at] = data[i + 3];
  }
  if (mode & 2) test_support::CardImageBuilder::fix_checksums(img);
  if (mode & 4) img.resize(img.size() - test_support::CardImageBuilder::kBlock);
  if (mode & 8) img.resize(img.size() + test_support::CardImageBuilder::kBlock, 0xFF);
  return img;
}

void exercise(vesper::card::CardRawFile& card) {
  using namespace vesper::card;
  if (card.check() != kResultReady) return;
  uint8_t buf[9000];
  for (int32_t i = 0; i < kMaxFiles; ++i) {
    FileStatus status{};
    card.get_status(i, status);
    OpenFile f;
    if (card.fast_open(i, f) != kResultReady) continue;
    for (int32_t at : {0, 8000, 8192 * 3, 0x7FFFFFFF}) {
      card.seek(f, at, 0);
      card.read(f, buf, static_cast<int32_t>(sizeof buf));
    }
  }
  OpenFile f;
  if (card.open("first", f) == kResultReady) {
    card.seek(f, 8100, 0);
    card.write(f, buf, 200);
  }
  card.create("fresh", 8192 * 2, f);
  card.rename("second", "renamed");
  card.delete_index(0);
  card.delete_name("renamed");
  int32_t bytes = 0;
  int32_t entries = 0;
  card.free_blocks(bytes, entries);
  card.create("again", 8192 * 3, f);
  card.flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vesper::set_log_level(kVesperLogFatal);  // refusals are warnings
  static const std::filesystem::path path =
      fuzz_support::scratch_root() / ("card_image_fuzz-" + std::to_string(getpid()) + ".raw");
  const std::vector<uint8_t> img = image_from(data, size);
  if (!vesper::write_file(path, img.data(), img.size())) return 0;
  {
    vesper::card::CardRawFile card;
    card.init("GQTE", "01");
    if (card.load(path)) exercise(card);
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
