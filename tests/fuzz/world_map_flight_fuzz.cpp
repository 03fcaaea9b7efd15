// Fuzz target: the world map's pane scale reader and the ship's flight on
// hostile layouts. Once per process every three-byte user number (all
// 2^24 of them) is read and checked against the digit table. Then the
// first byte picks the map's own small layout (its waypoint, point and
// ship panes with their user numbers), patched by the (offset u16, byte)
// triples after the first four bytes, or, from 0x80 on, takes the rest of
// the input as the layout itself. For each waypoint and point pane the
// scale must follow the digit rule, the ship steered to its place must
// move at most 4.5 units a step while its position is finite and, hovering
// there, close 3 % of the way a step; the loop and the circle end within
// their bounds and the onions trailing the ship stay finite where the ship
// does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/support/QSUInputStream.h"
#include "T2DScreen/T2DScreen.h"
#include "fuzz/game_input_heap.h"
#include "hd/ScreenUtil.h"
#include "hd/WorldMapFlight.h"
#include "support/hud_files.h"

namespace {

int digit(std::uint32_t byte) { return byte >= '0' && byte <= '9' ? static_cast<int>(byte - '0') : 0; }

// The scale the digit rule gives, computed apart from the reader.
float expectedScale(std::uint64_t user) {
  const int n = digit((user >> 16) & 0xFF) * 100 + digit((user >> 8) & 0xFF) * 10 + digit(user & 0xFF);
  return n == 0 ? 0.2f : static_cast<float>(n) / 100.0f;
}

void sweepUserNumbers() {
  static const bool swept = [] {
    // Any upper bytes are ignored: each value is tried under a fixed tag.
    for (std::uint64_t v = 0; v < (1u << 24); ++v) {
      const std::uint64_t user = 0x4E77616900000000ull | v;
      const float scale = hd::Screen::userNumberScale(user);
      if (scale != expectedScale(v) || !(scale >= 0.01f && scale <= 9.99f)) std::abort();
    }
    return true;
  }();
  if (!swept) std::abort();
}

std::uint64_t textTag(const char* text) {
  std::uint64_t v = 0;
  for (const char* c = text; *c != '\0'; ++c) v = v << 8 | static_cast<unsigned char>(*c);
  return v;
}

std::vector<test_support::HudNode> mapNodes() {
  using test_support::HudNode;
  std::vector<HudNode> nodes = {{"Nmap", 0, 0, 640, 480}};
  const char* const numbers[4] = {"080", "150", "", "0A5"};
  for (int i = 0; i < 4; ++i) {
    const std::string index(1, static_cast<char>('0' + i));
    HudNode wait{"Nwait" + index, 80.0f + 120.0f * i, 300.0f - 50.0f * i, 20, 20, -1, 1};
    wait.user = textTag(numbers[i]);
    nodes.push_back(wait);
    HudNode point{"Npoint" + index, 100.0f + 120.0f * i, 260.0f - 40.0f * i, 16, 16, test_support::kYellow, 1};
    point.user = textTag(numbers[3 - i]);
    nodes.push_back(point);
  }
  nodes.push_back({"NROCKET", 320, 240, 40, 40, -1, 1});
  nodes.push_back({"Procket", 10, 30, 20, 10, test_support::kRed, 2});
  return nodes;
}

bool finite(const hd::Screen::WorldMapPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void checkStep(const hd::Screen::WorldMapShip& ship, const hd::Screen::WorldMapPoint& before) {
  if (!finite(before) || !finite(ship.mPosition)) return;
  const float dx = ship.mPosition.x - before.x, dy = ship.mPosition.y - before.y;
  if (dx * dx + dy * dy > 4.5f * 4.5f * 1.001f + 1e-3f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sweepUserNumbers();
  fuzz_kit::InputHeap input(1u << 20);
  std::vector<std::uint8_t> layout;
  constexpr std::size_t kParams = 4;
  if (size == 0 || data[0] < 0x80) {
    layout = test_support::hud_layout(mapNodes());
    for (std::size_t i = kParams; i + 2 < size; i += 3) {
      const std::size_t offset = static_cast<std::size_t>(data[i]) << 8 | data[i + 1];
      if (offset < layout.size()) layout[offset] = data[i + 2];
    }
  } else {
    layout.assign(data + 1, data + size);
  }
  auto* screen = new (4) T2DScreen::Mgr();
  if (screen == nullptr) return 0;
  if (!layout.empty()) {
    QSUMemoryInputStream stream(layout.data(), static_cast<std::int32_t>(layout.size()));
    screen->setResource(&stream, 0x40000, nullptr);
  }
  screen->update();
  hd::Screen::WorldMapShip ship;
  ship.mPosition = {320.0f, 240.0f};
  hd::Screen::WorldMapFollower onions[3];
  for (int i = 0; i < 3; ++i) onions[i].mPhase = hd::Screen::WorldMapFollower::startPhase(i, 3);
  onions[0].mPane = screen->findByTag(Q2DTag("NROCKET"));
  for (const char* stem : {"Nwait", "Npoint"}) {
    for (int i = 0; i < 4; ++i) {
      const Q2DPane* pane = screen->findByTag(Q2DTag((std::string(stem) + static_cast<char>('0' + i)).c_str()));
      if (pane == nullptr) continue;
      if (hd::Screen::paneScale(pane) != expectedScale(pane->getUserInfo() & 0xFFFFFF)) std::abort();
      const hd::Screen::WorldMapPoint target{hd::Screen::paneCentreX(pane), hd::Screen::paneCentreY(pane)};
      for (int step = 0; step < 48; ++step) {
        const hd::Screen::WorldMapPoint before = ship.mPosition;
        const float d2 = ship.steerTo(target);
        checkStep(ship, before);
        if (std::isfinite(d2) && d2 < 0.0f) std::abort();
        onions[0].chase(ship.mPosition, ship.mPosition);
        onions[1].chase(onions[0].mPosition, ship.mPosition);
        onions[2].chase(onions[1].mPosition, ship.mPosition);
        onions[0].applyPose(0.8f);
      }
      for (int step = 0; step < 8; ++step) {
        const hd::Screen::WorldMapPoint before = ship.mPosition;
        ship.hover(target);
        // 3 % of the way each frame.
        if (finite(before) && finite(ship.mPosition) && finite(target)) {
          const double was = std::hypot(double(target.x) - before.x, double(target.y) - before.y);
          const double now = std::hypot(double(target.x) - ship.mPosition.x, double(target.y) - ship.mPosition.y);
          if (now > was * 0.9701 + 1e-3) std::abort();
        }
      }
      if (finite(ship.mPosition) && !finite(onions[2].mPosition) && finite(target)) std::abort();
    }
  }
  int loop = 0;
  while (!ship.loopStep() && ++loop < 200) {
  }
  if (finite(ship.mPosition) && loop >= 200) std::abort();
  ship.mStep = 0;
  int circle = 0;
  while (!ship.circleStep({ship.mPosition.x + 40.0f, ship.mPosition.y}) && ++circle < 400) {
  }
  if (finite(ship.mPosition) && circle >= 400) std::abort();
  QKRDelete(screen);
  return 0;
}
