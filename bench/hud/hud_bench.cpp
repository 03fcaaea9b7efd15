// Benchmark of the ground HUD: its six screens (sun meter, sprays, both
// life gauges, the tufflet counter and the treasure sensor) made from the
// test HUD archive with the dummy record, updated and drawn through the
// kit's 2D layer into the graphics FIFO every frame, beside the bare draw
// of the same six layouts (plain screens, no callbacks) in the same run,
// in microseconds a frame. Fails when the HUD stops or draws nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "T2DScreen/T2DScreen.h"
#include "bench/game_kit.h"
#include "cw/FieldHud.h"
#include "cw/HudScreens.h"
#include "support/hud_files.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "vx/fifo/fifo.h"
#include "vesper/vx/shadow.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

int gPanics = 0;
void countPanic(const char*, int, const char* message) {
  if (gPanics++ == 0) std::fprintf(stderr, "hud_bench: %s", message);
}

// The FIFO bytes written since the last clear, then cleared.
std::uint32_t drained() {
  const std::uint32_t bytes = vesper::vx::fifo::write_position();
  vesper::vx::fifo::clear_buffer();
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1000;
  bench::start_game_kit(64u << 20, &countPanic);
  vesper::vx::fifo::init();
  vesper::vx::init(nullptr, 0);

  const std::vector<std::uint8_t> image = test_support::hud_archive();
  auto* copy = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(image.size()), 32, nullptr));
  std::memcpy(copy, image.data(), image.size());
  QKRArchive* archive = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
  if (archive == nullptr) {
    std::fprintf(stderr, "hud_bench: the HUD archive does not mount\n");
    return 1;
  }

  auto* ground = new cw::newScreen::ObjGround();
  ground->create(archive);
  ground->start(nullptr);
  std::vector<T2DScreen::Mgr*> bare;
  for (const char* layout : {"sun_meter.blo", "doping.blo", "vesk.blo", "vesk.blo", "gr_tufflet.blo", "sensor.blo"}) {
    auto* screen = new (4) T2DScreen::Mgr();
    if (!screen->set(layout, cw::Screen::HudScreenList::kLoadOptions, archive)) {
      std::fprintf(stderr, "hud_bench: %s does not load\n", layout);
      return 1;
    }
    bare.push_back(screen);
  }

  Graphics graphics;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  double hudTime = 0.0, bareTime = 0.0;
  std::uint64_t hudBytes = 0, bareBytes = 0;
  drained();
  for (int f = 0; f < frames; ++f) {
    Clock::time_point start = Clock::now();
    ground->update();
    ground->draw(graphics);
    hudTime += microsSince(start);
    hudBytes += drained();
    start = Clock::now();
    ortho.setPort();
    for (T2DScreen::Mgr* screen : bare) screen->Q2DScreen::draw(0.0f, 0.0f, &ortho);
    bareTime += microsSince(start);
    bareBytes += drained();
  }
  const double hud = hudTime / frames, plain = bareTime / frames;
  std::printf("ground HUD, %d frames: %.2f us/frame (update and draw, %llu FIFO bytes a frame)\n", frames, hud,
              static_cast<unsigned long long>(hudBytes / static_cast<std::uint64_t>(frames)));
  std::printf("bare layouts:        %.2f us/frame (draw only, %llu FIFO bytes a frame); the HUD takes %.2fx\n", plain,
              static_cast<unsigned long long>(bareBytes / static_cast<std::uint64_t>(frames)),
              plain > 0.0 ? hud / plain : 0.0);
  const bool ok = gPanics == 0 && hudBytes > 0 && bareBytes > 0;
  if (!ok) std::fprintf(stderr, "hud_bench: %d stops, %s\n", gPanics, hudBytes > 0 ? "drawn" : "nothing drawn");
  vesper::vx::fifo::shutdown();
  return ok ? 0 : 1;
}
