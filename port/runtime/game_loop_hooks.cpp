// Game-loop hooks: game reset, frame time, held sound step, title advance.
#include "qstl/runtime/game_loop_hooks.h"

#include <cstdio>

#include "qstl/audio/output.h"
#include "qstl/harness.h"
#include "qstl/runtime/frame.h"

namespace qstl {
namespace {

// 30 title frames: long enough for the title's own start-up to settle.
constexpr int kTitleAdvanceFrame = 30;

// Every binding may be null until the game sets it, so each use tests its pointer first.
GameLoopBindings g_bindings;
ResetGuard g_reset_guard;
TitleAdvance g_title_advance;

// A negative stage number means that none was named.
bool stage_configured() {
  return qstl::harness::vs_stage() >= 0 || qstl::harness::ch_stage() >= 0;
}

}  // namespace

void set_game_loop_bindings(const GameLoopBindings& bindings) { g_bindings = bindings; }

// Outside a harness run the reset goes through. In one it is refused, and the notice is handed out
// just for the first refusal; it is otherwise an empty string, never null.
bool ResetGuard::request(bool harness_run, const char** notice) {
  *notice = "";
  if (!harness_run) return true;
  if (!noticed_) {
    noticed_ = true;
    *notice = "qstl: net: Reset Game ignored in a harness run";
  }
  return false;
}

void request_game_reset() {
  const char* notice = "";
  const bool raise = g_reset_guard.request(qstl::harness::settings_locked(), &notice);
  if (*notice != '\0') std::fprintf(stderr, "%s\n", notice);
  if (raise && g_bindings.raise_pad_reset != nullptr) g_bindings.raise_pad_reset(0);
}

// Counts its own calls and turns true from the 30th on, until choice has been taken. Unconfigured
// calls do not count.
bool TitleAdvance::due(bool configured) {
  if (!configured || done_) return false;
  ++calls_;
  return calls_ >= kTitleAdvanceFrame;
}

// Passes the player's choice through until due has counted 30 calls, then replaces it once: 1 for
// a challenge stage, 2 for a versus stage. Setting done_ stops both methods from acting again.
int TitleAdvance::choice(int choice, bool configured, bool challenge) {
  if (!configured || done_ || calls_ < kTitleAdvanceFrame) return choice;
  done_ = true;
  return challenge ? 1 : 2;
}

}  // namespace qstl

namespace qstl::frame {

float game_delta_time() {
  return qstl::g_bindings.game_delta_time != nullptr ? qstl::g_bindings.game_delta_time() : 0.0f;
}

// Runs a single sound frame, so that sound goes on while a menu holds the game and no tick runs
// it.
void held_sound_step() {
  const auto& b = qstl::g_bindings;
  if (b.sound_system_exists == nullptr || b.run_sound_frame == nullptr) return;
  if (qstl::audio::is_enabled() && b.sound_system_exists()) b.run_sound_frame();
}

void audio_step() {
  const auto& b = qstl::g_bindings;
  if (b.sound_system_exists == nullptr || b.run_sound_frame == nullptr || !b.sound_system_exists()) return;
  // Read once before the loop and limited to three sound frames per call: 5 steps run 3, and 0
  // runs none.
  const int steps = free_run_steps();
  for (int i = 0; i < steps && i < 3; ++i) b.run_sound_frame();
}

}  // namespace qstl::frame

namespace qstl::harness {

bool title_advance_due() { return qstl::g_title_advance.due(qstl::stage_configured()); }

int title_choice(int choice) {
  // A versus stage wins over a challenge stage when both are named.
  const bool challenge = vs_stage() < 0 && ch_stage() >= 0;
  return qstl::g_title_advance.choice(choice, qstl::stage_configured(), challenge);
}

}  // namespace qstl::harness
