// Texture objects and palettes: header fields, palette slots, owned images
// and the byte ranges a header may name.
#include "Quarto/QUtility/QUTTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/harness/KitHarness.h"
#include "support/resource_builders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::BeWriter;

// Builds small texture files in memory and checks what QUTTexture and QUTPalette make of them. A
// test names the header fields it cares about, texture() lays them out as a 32-byte header padded
// to a total size, and storeImage() receives the bytes. The defaults describe an 8 by 4 image of
// one byte per pixel, hence the default total of 32 + 32 bytes. The texture points into the
// caller's bytes, while its own palette or buffer comes from a kit heap and goes back with
// releaseOwned().
struct Header {
  std::uint8_t format = 1;  // 8-bit intensity
  std::uint16_t width = 8, height = 4;
  std::uint8_t paletteFlag = 0;
  std::uint16_t paletteCount = 0;
  std::uint32_t paletteOffset = 0;
  std::int8_t minLod = 0, maxLod = 0;
  std::int16_t lodBias = 0;
  std::uint32_t imageOffset = 0;
};

// The header, then image and palette bytes up to `total`.
Bytes texture(const Header& h, std::size_t total = 32 + 8 * 4) {
  // Order and widths are fixed: bytes 6 and 7 hold the wrap modes 1 and 2 that the first test
  // reads back, bytes 20 and 21 the filters, and the image offset fills bytes 28 to 31, which ends
  // the header at exactly 32.
  BeWriter b;
  b.u8(h.format).u8(2).u16(h.width).u16(h.height).u8(1).u8(2);
  b.u8(h.paletteFlag).u8(1).u16(h.paletteCount).u32(h.paletteOffset);
  b.u8(0).u8(0).u8(0).u8(0).u8(1).u8(1);
  b.u8(static_cast<std::uint8_t>(h.minLod)).u8(static_cast<std::uint8_t>(h.maxLod)).u8(1).u8(0);
  b.u16(static_cast<std::uint16_t>(h.lodBias)).u32(h.imageOffset);
  b.pad_to(total);
  return b.data();
}

class QUTTextureTest : public kit_test::KitHeapTest {};

TEST_F(QUTTextureTest, DirectImagesTakeTheirFieldsFromTheHeader) {
  // Declared before the texture because the texture keeps pointers into these bytes.
  Bytes file = texture({.minLod = -8, .maxLod = 16, .lodBias = -150});
  QUTTexture tex;
  tex.storeImage(file.data(), 0, static_cast<std::uint32_t>(file.size()));
  EXPECT_EQ(tex.getImage(), file.data() + 32);  // offset 0: right after the header
  EXPECT_EQ(tex.getPalette(), nullptr);
  EXPECT_EQ(tex.getMinLod(), -8);
  EXPECT_EQ(tex.getMaxLod(), 16);
  EXPECT_EQ(tex.getLodBias(), -150);
  EXPECT_EQ(tex.getTexObj().image, file.data() + 32);
  EXPECT_EQ(vesper::vx::get_tex_obj_width(&tex.getTexObj()), 8u);
  EXPECT_EQ(vesper::vx::get_tex_obj_wrap_s(&tex.getTexObj()), 1u);
  EXPECT_EQ(vesper::vx::get_tex_obj_wrap_t(&tex.getTexObj()), 2u);
  // A minimum LOD byte of 0xF8 is -1.0: the register's sixteenths.
  EXPECT_EQ(tex.getTexObj().mode1 & 0xFF, 0u);

  // An explicit offset counts from the start of the header, so 0x40 means file + 64, not 64 bytes
  // past the header. The size argument is left out here, and the image is still accepted.
  Bytes offset = texture({.imageOffset = 0x40}, 0x40 + 32);
  tex.storeImage(offset.data(), 0);
  EXPECT_EQ(tex.getImage(), offset.data() + 0x40);
}

TEST_F(QUTTextureTest, PaletteSlotsAndIgnoredCalls) {
  struct Row { std::uint16_t count; std::uint8_t slot; std::uint8_t expected; };
  // Palettes of 16 and 256 entries keep the slot asked for. With 300 entries the expected slots
  // lie in another range and fit 0x10 + slot % 4: slot 6 gives 0x12, slot 3 gives 0x13.
  for (const Row& row : {Row{16, 6, 6}, Row{256, 15, 15}, Row{300, 6, 0x12}, Row{300, 3, 0x13}}) {
    SCOPED_TRACE(row.count);
    // Header and 8 by 4 image fill the first 64 bytes, then come two bytes per entry: 300 entries
    // make 664. The palette ends exactly at the size passed in, the largest that still fits.
    const std::size_t total = 64 + 2u * row.count;
    Bytes file = texture({.format = 9, .paletteFlag = 1, .paletteCount = row.count,
                          .paletteOffset = 64}, total);
    QUTTexture tex;
    tex.storeImage(file.data(), row.slot, static_cast<std::uint32_t>(total));
    ASSERT_NE(tex.getPalette(), nullptr);
    EXPECT_EQ(tex.getPalette(), tex.getOwnPalette());
    EXPECT_EQ(tex.getPalette()->getSlot(), row.expected);
    EXPECT_EQ(tex.getPaletteSlot(), row.expected);
    EXPECT_EQ(tex.getPalette()->getData(), file.data() + 64);
    EXPECT_EQ(tex.getFlags(), QUTTexture::kOwnsPalette);
    EXPECT_EQ(QKRHeap::findFromRoot(tex.getPalette()), heap_);  // no heap given: the current one
    EXPECT_EQ(vesper::vx::get_tex_obj_tlut(&tex.getTexObj()), row.expected);
    tex.releaseOwned();
    EXPECT_EQ(tex.getOwnPalette(), nullptr);
  }
  Bytes file = texture({});
  // One texture goes through all the ignored calls, so a header or flag left behind by an earlier
  // one would show in a later check.
  QUTTexture tex;
  tex.storeImage(file.data(), 16);  // slot 16: nothing happens
  EXPECT_EQ(tex.getHeader(), nullptr);
  tex.storeImage(nullptr, 0);
  EXPECT_EQ(tex.getHeader(), nullptr);
  tex.capture(0, 0, 1, false, false);  // no owned image: nothing
  EXPECT_EQ(tex.getFlags(), 0);
}

TEST_F(QUTTextureTest, PalettesComeFromTheHeapGivenAndAFullOneLeavesNoImage) {
  Bytes file = texture({.format = 9, .paletteFlag = 1, .paletteCount = 16, .paletteOffset = 64}, 96);
  // A heap apart from the current one, so that findFromRoot() can tell which of the two supplied
  // the palette.
  QKRExpHeap* own = QKRExpHeap::create(16u << 10, heap_, false);
  ASSERT_NE(own, nullptr);
  QUTTexture tex;
  tex.storeImage(file.data(), 3, static_cast<std::uint32_t>(file.size()), own);
  ASSERT_NE(tex.getPalette(), nullptr);
  EXPECT_EQ(QKRHeap::findFromRoot(tex.getPalette()), own);
  // Despite its name this is the free size, taken while the palette is still allocated; it has to
  // grow once the palette is released.
  const std::uint32_t used = own->getTotalFreeSize();
  tex.releaseOwned();
  EXPECT_GT(own->getTotalFreeSize(), used);  // the palette went back to its heap

  kit().captureReports();
  // Takes all of getFreeSize() in one block, so the palette allocation in the next storeImage()
  // has to fail. The texture must then look as if nothing had been stored.
  ASSERT_NE(QKRHeap::alloc(own->getFreeSize(), 4, own), nullptr);  // nothing left
  QUTTexture full;
  full.storeImage(file.data(), 3, static_cast<std::uint32_t>(file.size()), own);
  EXPECT_EQ(full.getHeader(), nullptr);
  EXPECT_EQ(full.getPalette(), nullptr);
  EXPECT_EQ(full.getFlags(), 0);
  EXPECT_NE(kit().reports().find("QUTTexture: no memory for the palette"), std::string::npos);
  // Neither texture owns anything by now, so their destructors, which run after this line, have no
  // palette to return to the destroyed heap.
  own->destroy();
}

TEST_F(QUTTextureTest, HeadersNamingBytesOutsideTheTextureAreRefused) {
  kit().captureReports();
  struct Row { const char* why; Bytes file; };
  // Each default file has 64 bytes. A 64 by 64 image needs 4096 after the header, offset 0x1000
  // starts beyond the end, and 16 entries at offset 60 would reach byte 92. The last file keeps
  // only 20 of the 32 header bytes.
  const Row rows[] = {
      {"image past the end", texture({.width = 64, .height = 64})},
      {"image offset past the end", texture({.imageOffset = 0x1000})},
      {"palette past the end", texture({.format = 9, .paletteFlag = 1, .paletteCount = 16,
                                        .paletteOffset = 60})},
      {"shorter than the header", [] {
         Bytes file = texture({});
         file.resize(20);
         return file;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    QUTTexture tex;
    tex.storeImage(row.file.data(), 0, static_cast<std::uint32_t>(row.file.size()));
    EXPECT_EQ(tex.getHeader(), nullptr);
  }
  // A texture of no bytes at all is refused too.
  Bytes whole = texture({});
  // An explicit size of 0 is a real limit, unlike an omitted size, with which the first test
  // stores an image successfully.
  QUTTexture empty;
  empty.storeImage(whole.data(), 0, 0);
  EXPECT_EQ(empty.getHeader(), nullptr);
  EXPECT_NE(kit().reports().find("QUTTexture: image or palette lies outside"), std::string::npos);
}

TEST_F(QUTTextureTest, OwnedBuffersCarryTheirOwnHeader) {
  QUTTexture tex;
  // Compared for equality after the release: the buffer must come back whole.
  const std::uint32_t free = QKRHeap::getCurrentHeap()->getTotalFreeSize();
  tex.createBuffer(16, 8, 1);
  // The buffer comes from the current kit heap and goes back to it.
  EXPECT_EQ(QKRHeap::findFromRoot(tex.getHeader()), QKRHeap::getCurrentHeap());
  EXPECT_EQ(tex.getFlags(), QUTTexture::kOwnsBuffer);
  ASSERT_NE(tex.getHeader(), nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tex.getHeader()) % 32, 0u);
  EXPECT_EQ(tex.getWidth(), 16);
  EXPECT_EQ(tex.getHeight(), 8);
  // Header and image lie in one block, the image 32 bytes in.
  EXPECT_EQ(tex.getImage(), tex.getHeader() + 32);
  EXPECT_EQ(tex.getHeader()[20], 1);  // linear filters
  EXPECT_EQ(tex.getHeader()[21], 1);
  tex.releaseOwned();
  EXPECT_EQ(tex.getHeader(), nullptr);
  EXPECT_EQ(QKRHeap::getCurrentHeap()->getTotalFreeSize(), free);
}

TEST_F(QUTTextureTest, ReplacedImagesUseTheGivenPaletteUnderTheGivenSlot) {
  // The file names a palette of its own, 4 entries in bytes 64 to 71, so the checks show that the
  // palette passed in takes precedence. It stays the caller's: no ownership flag is set.
  Bytes file = texture({.format = 9, .paletteFlag = 1, .paletteCount = 4, .paletteOffset = 64}, 72);
  std::uint16_t entries[4] = {};
  QUTPalette palette;
  palette.storeTLUT(2, 1, 0, 4, entries);
  QUTTexture tex;
  tex.replaceImage(file.data(), &palette, 5);
  EXPECT_EQ(tex.getPalette(), &palette);
  EXPECT_EQ(palette.getSlot(), 5);  // re-stored under the new slot
  EXPECT_EQ(palette.getData(), entries);
  EXPECT_EQ(tex.getFlags(), 0);
  tex.load(0);
  QUTPalette empty;
  // This overload accepts a null table with a count of 0; load() then reports false instead of
  // loading.
  empty.storeTLUT(0, 0, 0, 0, nullptr);
  EXPECT_FALSE(empty.load());
  EXPECT_TRUE(palette.load());
}

TEST(QUTPaletteDeathTest, ANullPaletteResourceStopsTheProgram) {
  QUTPalette palette;
  // The statement runs in a child process, so the panic does not end the test run. The expected
  // text includes the number 35 after the source name, so it must follow if the reported position
  // moves.
  EXPECT_DEATH(palette.storeTLUT(0, nullptr),
               "OSPanic: src/Quarto/QUtility/QUTPalette:35: QUTTexture: TLUT is NULL");
}

TEST(QUTPalette, ResourcesGiveFormatTransparencyAndCountAsStored) {
  std::uint8_t resource[40] = {3, 1};
  const std::uint16_t count = 4;
  // Copied in host byte order and expected back as 4, so the count is read without swapping bytes.
  // The entries start 32 bytes in: 4 of 2 bytes each fill the array of 40.
  std::memcpy(resource + 2, &count, 2);
  QUTPalette palette;
  palette.storeTLUT(7, resource);
  EXPECT_EQ(palette.getFormat(), 3);
  EXPECT_EQ(palette.getTransparency(), 1);
  EXPECT_EQ(palette.getCount(), 4);
  EXPECT_EQ(palette.getData(), resource + 32);
  EXPECT_EQ(palette.getSlot(), 7);
}

}  // namespace
