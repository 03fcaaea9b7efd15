// Fuzz target: the radar map page's icons, labels, scrolling and zoom on
// hostile radar point lists. The first bytes choose the map (cave or
// area, its area number, the radar's availability and the map's size);
// then come the points, six bytes each: kind, x and z as signed steps of
// 37 units, and a cave name's id byte, up to 300 points (past the 200
// icons); then scroll and zoom inputs for thirty frames. Every input ends
// in its panic (a kind above 21, a sixth cave name) or in at most 200
// icons and five labels, an offset on the map and a zoom in 0.5 ... 8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "Game/Radar.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "cw/SMenuPages.h"
#include "fuzz/game_input_heap.h"
#include "support/archive_copy.h"
#include "support/pause_menu_files.h"

namespace {


QKRArchive* mapArchive() {
  static QKRArchive* archive =
      test_support::mount_archive_copy(test_support::pause_menu_archive("res_s_menu_map.szs"), fuzz_kit::rootHeap());
  if (archive == nullptr) std::abort();
  return archive;
}

std::uint8_t at(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRArchive* archive = mapArchive();
  fuzz_kit::InputHeap input(1u << 21);
  auto* page = new cw::newScreen::ObjSMenuMap("fuzz map", nullptr);
  cw::Screen::DispMemberSMenuMap& record = page->mDefaults.mMap;
  page->mRecord = &record;
  record.mInCave = at(data, size, 0) & 1;
  record.mRadarAvailable = (at(data, size, 0) >> 1) & 1;
  record.mAreaNumber = static_cast<std::int8_t>(at(data, size, 1));
  page->mTextureW = static_cast<float>(at(data, size, 2) * 4);
  page->mTextureH = static_cast<float>(at(data, size, 3) * 4);
  page->mOffsetX = -page->mTextureW / 2.0f;
  page->mOffsetY = -page->mTextureH / 2.0f;
  page->mAngle = static_cast<float>(at(data, size, 4)) * 360.0f / 256.0f;
  auto* icons = new (4) T2DScreen::Mgr_tuning();
  if (icons == nullptr || !icons->set("map_icon.blo", 0x40000, archive)) std::abort();
  page->mIconScreenA = icons;
  page->mRoot = icons->findByTag(Q2DTag("ROOT"));
  page->mMap = new (4) Q2DPane(page->mRoot, true, Q2DTag("new_map"), Q2DBox{0.0f, 0.0f, 240.0f, 180.0f});

  CNode list("points");
  std::deque<Game::Radar::Point> points;
  constexpr std::size_t kHeader = 8, kPoint = 6, kFrames = 30;
  const std::size_t available = size > kHeader + 2 * kFrames ? (size - kHeader - 2 * kFrames) / kPoint : 0;
  const std::size_t count = available < 300 ? available : 300;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + kHeader + i * kPoint;
    points.emplace_back();
    Game::Radar::Point& point = points.back();
    point.reset();
    point.mKind = p[0] % 24;
    const float x = static_cast<float>(static_cast<std::int16_t>(p[1] << 8 | p[2])) * 37.0f;
    const float z = static_cast<float>(static_cast<std::int16_t>(p[3] << 8 | p[4])) * 37.0f;
    point.mDummy = new Game::CwDummy(x, 0.0f, z);
    point.mParameter = static_cast<int>(cw::Screen::makeId("t_00")) + p[5] % 8;
    list.add(&point);
  }
  page->buildIcons(list.getChild());
  if (page->mIconCount > cw::newScreen::ObjSMenuMap::kMaxIcons) std::abort();
  if (page->mLabelCount > cw::newScreen::ObjSMenuMap::kMaxLabels) std::abort();
  const std::uint8_t* inputs = data + (size > 2 * kFrames ? size - 2 * kFrames : 0);
  for (std::size_t f = 0; f < kFrames && size >= 2 * kFrames; ++f) {
    const float sx = static_cast<float>(static_cast<std::int8_t>(inputs[2 * f])) / 64.0f;
    const float sy = static_cast<float>(static_cast<std::int8_t>(inputs[2 * f + 1])) / 64.0f;
    page->scrollBy(sx, sy);
    page->zoomBy(sy - sx);
    page->transform();
    icons->update();
    if (page->mOffsetX < -page->mTextureW || page->mOffsetX > 0.0f) std::abort();
    if (page->mOffsetY < -page->mTextureH || page->mOffsetY > 0.0f) std::abort();
    if (page->mZoom < 0.5f || page->mZoom > 8.0f) std::abort();
    if (page->mLabelAlpha < 0 || page->mLabelAlpha > 255) std::abort();
  }
  while (CNode* n = list.getChild()) n->remove();
  return 0;
}
