// Smooth presentation as the frame pacer sees it: the game's presenter,
// and the sound step that ends a tick's render.
#include "qstl/runtime/pacing_present.h"

#include "qstl/present.h"
#include "qstl/runtime/frame.h"

namespace qstl::present {
namespace {
const Presenter* g_presenter = nullptr;
}  // namespace

void set_presenter(const Presenter* presenter) { g_presenter = presenter; }

bool can_present() { return g_presenter != nullptr && g_presenter->can_present != nullptr && g_presenter->can_present(); }

bool present_frame(double alpha) {
  return g_presenter != nullptr && g_presenter->present_frame != nullptr && g_presenter->present_frame(alpha);
}

void set_active(bool active) {
  if (g_presenter != nullptr && g_presenter->set_active != nullptr) g_presenter->set_active(active);
}

void capture_tick() {
  if (g_presenter != nullptr && g_presenter->capture_tick != nullptr) g_presenter->capture_tick();
}

void invalidate() {
  if (g_presenter != nullptr && g_presenter->invalidate != nullptr) g_presenter->invalidate();
}

}  // namespace qstl::present

namespace qstl::frame {

void audio_step(void (*sound_frame)()) {
  // The step handed in is the port's paced sound step, which runs the
  // game's sound frame free_run_steps() times (at most 3) itself: calling it
  // once per tick keeps the sound at the tick rate.
  if (sound_frame != nullptr) sound_frame();
  qstl::present::set_tick_rendered(true);
  qstl::present::invalidate();
}

}  // namespace qstl::frame
