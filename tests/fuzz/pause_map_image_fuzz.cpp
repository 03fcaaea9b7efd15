// Fuzz target: the radar map page's painted map read from the map images
// that its scene mounts on the loading thread. The first byte chooses the
// area (0 to 3, and so the file name); the rest is that map's texture file,
// put into a map-image archive and mounted from a kit heap as the loading
// thread mounts it. Every input ends with the texture taken (its image and
// palette inside the file, the map sized to it and its transform run) or
// refused with the layout's picture kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTImageCheck.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/SMenuPages.h"
#include "fuzz/game_input_heap.h"
#include "support/archive_copy.h"
#include "support/rarc_writer.h"

namespace {

constexpr const char* kNames[4] = {"map_tutorial.bti", "map_forest.bti", "map_yakushima.bti", "map_last.bti"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_kit::InputHeap input(1u << 22);
  const int area = data[0] % 4;
  test_support::RarcWriter writer("arc");
  writer.add(std::string("timg/") + kNames[area], std::vector<std::uint8_t>(data + 1, data + size));
  QKRArchive* images = test_support::mount_archive_copy(writer.build());
  if (images == nullptr) std::abort();

  auto* page = new cw::newScreen::ObjSMenuMap("fuzz map", images);
  cw::Screen::DispMemberSMenuMap& record = page->mDefaults.mMap;
  page->mRecord = &record;
  record.mAreaNumber = area;
  // The layout's picture, 8 x 8, until the painted map takes its place.
  static const std::vector<std::uint8_t> layout = [] {
    std::vector<std::uint8_t> image(32 + 8 * 8 * 4, 0);
    image[0] = 6, image[3] = 8, image[5] = 8, image[31] = 32;
    return image;
  }();
  auto* map = new (4) Q2DPicture(layout.data());
  if (map == nullptr) std::abort();
  page->mMap = map;
  const bool taken = page->takeAreaMap();
  const QUTTexture* texture = map->getTexture(0);
  if (texture == nullptr || texture->getHeader() == nullptr) std::abort();
  if (taken) {
    // The texture reads only what the file holds.
    const void* file = QKRArchive::findTypedResource(0x54494D47, kNames[area], images);
    if (file == nullptr || texture->getHeader() != file) std::abort();
    if (!QUTImageFits(file, static_cast<std::uint32_t>(images->dataSize(file)))) std::abort();
  } else if (texture->getHeader() != layout.data()) {
    std::abort();
  }
  page->mTextureW = static_cast<float>(texture->getWidth());
  page->mTextureH = static_cast<float>(texture->getHeight());
  map->resize(page->mTextureW, page->mTextureH);
  page->mOffsetX = -page->mTextureW / 2.0f;
  page->mOffsetY = -page->mTextureH / 2.0f;
  for (int frame = 0; frame < 4; ++frame) {
    page->scrollBy(1.0f, -1.0f);
    page->transform();
    if (page->mOffsetX < -page->mTextureW || page->mOffsetX > 0.0f) std::abort();
    if (page->mOffsetY < -page->mTextureH || page->mOffsetY > 0.0f) std::abort();
  }
  // What the texture owns (a palette) goes with the picture.
  QKRDelete(map);
  return 0;
}
