// The start menu's intro, the landing of the live scene behind it, the scene
// readiness and the launch sequence: body classes on a timed state machine.
// The launch runs on the "off" times in the start-menu mode; when the game
// boots in place it follows the launcher scene's cues while the scene
// drives it, and the nominal times otherwise. It ends by asking the
// start-menu loop to boot the game, or by handing the window to the game
// and hiding the menu.
#include <algorithm>
#include <cstdio>
#include <string>

#include "qstl/launcher.h"
#include "qstl/launcher/scene.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/prelaunch.h"

namespace qstl::ui {
namespace {

// Launch times in ms, by mark (negative: never fires).
constexpr int kOffTimes[8] = {0, -1, -1, -1, -1, 0, 400, 0};
// Indexed by mark. tick_launch() reads entries 3 to 6: 3 sets the ignite class, 4 the liftoff
// class, 5 starts the flash and 6 allows the handoff.
constexpr int kSceneTimes[8] = {0, 3300, 7640, 12590, 12990, 16890, 17660, 0};
constexpr int kNominalTimes[8] = {0, 600, 1400, 2800, 3070, 5600, 6350, 0};
constexpr uint64_t kIntroNs = 1'020'000'000;
constexpr uint64_t kLandingNs = 1'300'000'000;

namespace scene = qstl::launcher::scene;

// The scene has drawn: running, taking off, done taking off or ended.
bool scene_drawn(int state) { return state >= scene::kRunning && state <= scene::kEnded; }

// A fraction of the window as a style length.
std::string percent(float fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(fraction) * 100.0);
  return text;
}

// The order of the names must follow the phase values, which index this table.
const char* phase_name(int phase) {
  static constexpr const char* kNames[] = {"idle", "launching", "flash", "wait", "handoff", "reveal", "done"};
  return phase >= 0 && phase <= 6 ? kNames[phase] : "?";
}

}  // namespace

double Prelaunch::launch_ms() const { return static_cast<double>(now_ns() - launch_t0_ns_) / 1e6; }

// Called once per update. The call that finds update_count_ at zero only counts, and the next one
// starts the clock, so the menu gets one update without the animation class.
void Prelaunch::update_intro() {
  if (!intro_started_) {
    if (update_count_++ > 0) {
      intro_started_ = true;
      intro_start_ns_ = now_ns();
      landing_expected_ = in_place_ && scene::state() == scene::kArmed && scene::live_active();
      if (skip_intro_) {
        finish_intro();
      } else {
        set_body_class("animate-in", true);
      }
    }
    return;
  }
  if (!intro_done_ && now_ns() - intro_start_ns_ >= kIntroNs) finish_intro();
}

// Ends the intro on time or early; start_launch() calls it too. Once done, later calls do nothing.
// With no document it leaves intro_done_ unset, so a later call tries again.
void Prelaunch::finish_intro() {
  if (intro_done_ || document() == nullptr) return;
  intro_done_ = true;
  // Cut short, or not even started: the skip class goes on with the animation class so the menu
  // reaches its final look without playing the rest.
  if (!intro_started_ || now_ns() - intro_start_ns_ < kIntroNs) {
    set_body_class("intro-skip", true);
    set_body_class("animate-in", true);
  }
  std::vector<Rml::Element*> staged;
  document()->QuerySelectorAll(staged, ".intro-item");
  for (Rml::Element* e : staged) e->SetClass("intro-item", false);
  for (auto& item : items_) item.button->element()->SetClass("anim-done", true);
}

// Moves the landing from expected to playing to landed, by the flags of those names. The order of
// the checks lets a landing be expected and begin in the same call.
void Prelaunch::update_landing(int state) {
  const bool live = scene::live_active();
  // The scene failed or was parked while not live, so the landing is called off and its classes
  // removed. A scene that comes back can then land anew.
  if ((state == scene::kFailed || (state == scene::kParked && !live)) && (landing_expected_ || landing_ || landed_)) {
    landing_expected_ = landing_ = landed_ = false;
    set_body_class("landing", false);
    set_body_class("landed", false);
  }
  if (in_place_ && intro_started_ && !landing_expected_ && !landed_ && !scene_drawn(state) && live &&
      phase_ == kIdle && (state == scene::kParked || state == scene::kArmed)) {
    landing_expected_ = true;
  }
  // Waits for the intro to finish and for the menu to be uncovered, so the landing is not spent
  // out of sight.
  if (landing_expected_ && !landing_ && !landed_ && intro_done_ && !covered_) {
    landing_ = true;
    landing_start_ns_ = now_ns();
    set_body_class("landing", true);
  }
  // Behind a covering window no landing plays: the menu is simply there.
  if (landing_expected_ && !landing_ && !landed_ && scene_drawn(state) && covered_) {
    landed_ = true;
    set_body_class("landed", true);
  }
  if (landing_ && now_ns() - landing_start_ns_ >= kLandingNs) {
    landing_ = false;
    landed_ = true;
    set_body_class("landed", true);
  }
}

// The scene counts as ready once drawn and, where a landing is expected, after that landing is
// over. Once a launch begins, the value stays as it was.
void Prelaunch::update_scene_readiness(int state) {
  bool target = false;
  if (scene_drawn(state) && !scene::reconfiguring()) target = landing_expected_ ? landed_ : true;
  if (phase_ != kIdle || scene_ready_ == target) return;
  if (target) {
    scene_ready_ = true;
    set_body_class("scene-ready", true);
    return;
  }
  // Marks that a ready scene was lost, so its next appearance can be styled as a swap. The class
  // stays until rearm_for_boot() clears it.
  if (!scene_swap_shown_) {
    scene_swap_shown_ = true;
    set_body_class("scene-swap", true);
  }
  scene_ready_ = false;
  set_body_class("scene-ready", false);
}

// Switches the menu to the mode where the game boots behind it. in_place_ and disc_path_ are set
// first because refresh_disc_status() reads both, and in this mode no longer copies the path from
// the setting.
void Prelaunch::rearm_for_boot() {
  in_place_ = true;
  disc_path_ = qstl::launcher::disc_path();
  refresh_disc_status();
  scene_ready_ = scene_swap_shown_ = false;
  for (const char* name : {"scene-ready", "scene-swap", "landing", "landed"}) set_body_class(name, false);
  landing_ = landed_ = false;
  landing_expected_ = scene::live_active();
  refresh_version_line();
}

// Resets all launch state, picks the timing and ends with a first tick. The clock and marks are
// set before anything reads launch_ms().
void Prelaunch::start_launch() {
  finish_intro();
  launch_t0_ns_ = now_ns();
  for (Mark& mark : marks_) mark = Mark{};
  skipped_ = scene_skip_requested_ = scene_fade_ = scene_fade_ended_ = false;
  // A skip needs the inputs held now let go and a new press.
  scene::snapshot_held_inputs();
  if (in_place_) {
    launch_off_ = qstl::effective_launch_animation() == qstl::LaunchAnimation::off;
    navy_ = launch_off_ || qstl::settings().interface.reduceMotion.get();
    // Read before the take-off is requested, so it tells whether a scene was there to drive the
    // launch. scene_driven_ can drop out later, while scene_driven_at_start_ keeps this answer.
    const int state = scene::state();
    scene_driven_ = scene_driven_at_start_ = state >= scene::kArmed && state <= scene::kEnded;
    last_frame_count_ = scene::frame_count();
    same_frame_ticks_ = 0;
    scene::request_takeoff(false);
  } else {
    launch_off_ = true;
    navy_ = true;
    scene_driven_ = scene_driven_at_start_ = false;
  }
  set_body_class("intro-skip", false);
  if (!items_.empty()) {
    Rml::Element* play = items_.front().button->element();
    Rml::Context* ctx = context();
    const bool focused = items_.front().button->contains(ctx != nullptr ? ctx->GetFocusElement() : nullptr);
    const bool hovered = ctx != nullptr && items_.front().button->contains(ctx->GetHoverElement());
    set_class(play, "launch-focused", focused || hovered);
  }
  // Undoes what finish_intro() has just set, so the buttons can play their launch animation.
  for (auto& item : items_) item.button->element()->SetClass("anim-done", false);
  set_body_class("launching", true);
  timing_ = launch_off_ ? kOffTimes : scene_driven_ ? kSceneTimes : kNominalTimes;
  if (launch_off_) {
    set_body_class("launch-off", true);
  } else {
    set_body_class(qstl::settings().interface.reduceMotion.get() ? "launch-short" : "launch-full", true);
  }
  set_body_class("launch-navy", navy_);
  set_body_class("launch-backdrop", !scene_ready_);
  phase_ = kLaunching;
  phase_start_ms_ = 0;
  // With the launch animation off and no scene driving, mark 5 is due at 0 ms, so this call
  // already moves on to the flash.
  tick_launch();
}

// Records the first time a cue is reached and ignores repeats, so the scene and the timers may
// both report it. Cue 5 starts the flash only from the launching phase.
void Prelaunch::mark_cue(int index) {
  if (index < 0 || index > 6 || phase_ == kIdle || marks_[index].seen) return;
  marks_[index] = Mark{launch_ms(), true};
  if (index == 3) set_body_class("launch-ignite", !navy_);
  if (index == 4) set_body_class("launch-liftoff", !navy_);
  if (index == 5 && phase_ == kLaunching) set_phase(kFlash);
}

// Applies the effects of entering a phase. phase_start_ms_ is in launch time, the same clock as
// the marks, so the two can be compared directly.
void Prelaunch::set_phase(int phase) {
  const double t = launch_ms();
  phase_ = phase;
  phase_start_ms_ = t;
  std::fprintf(stderr, "qstl: start menu: %s at %.0f ms\n", phase_name(phase), t);
  switch (phase) {
    case kFlash:
      // Fades the scene only if it drives the launch and the player did not skip; skipped_ must
      // therefore be set before cue 5 is marked.
      scene_fade_ = !navy_ && scene_driven_ && !skipped_;
      set_body_class("launch-scene-fade", scene_fade_);
      set_body_class("launch-flash", true);
      break;
    case kWait: set_body_class("launch-wait", true); break;
    case kHandoff:
      set_body_class("launch-scene-fade", false);
      set_body_class("launch-handoff", true);
      // From the handoff on, input belongs to the game although the menu is still partly visible.
      set_hidden_for_input(true);
      update_input_capture();
      break;
    case kReveal: set_body_class("launch-reveal", true); break;
    case kDone:
      if (in_place_) {
        Document::hide(true);
      } else {
        play_requested_ = true;
      }
      break;
    default: break;
  }
}

void Prelaunch::skip_launch() {
  const double t = launch_ms();
  // A skip counts only after 600 ms and once the inputs held at the start have been let go, so the
  // press that started the launch cannot skip it.
  if (phase_ != kLaunching || skipped_ || t < 600 || !scene::held_inputs_released()) return;
  std::fprintf(stderr, "qstl: start menu: skip at %.0f ms\n", t);
  skipped_ = true;
  if (scene_driven_) {
    scene::request_takeoff(true);
    scene_skip_requested_ = true;
  }
  set_body_class("launch-skip", true);
  mark_cue(5);
}

// Runs once per update from the launch on: first it follows the scene, then sets hints, then
// handles the current phase. The switch looks at the phase once, so later phases each get at least
// one update.
void Prelaunch::tick_launch() {
  if (phase_ == kIdle) return;
  const double t = launch_ms();
  const int state = scene::state();
  // A skip asked of the scene holds until the scene has taken it.
  if (scene_skip_requested_ && scene_driven_) {
    if (state == scene::kTakingOff) {
      scene::request_takeoff(true);
    } else if (state != scene::kArmed && state != scene::kRunning) {
      scene_skip_requested_ = false;
    }
  }
  if (!launch_off_ && phase_ == kLaunching && scene::take_fresh_press()) skip_launch();
  if (scene_driven_) {
    if (state == scene::kFailed || state == scene::kNone) {
      scene_driven_ = false;
      std::fprintf(stderr, "qstl: start menu: scene gone at %.0f ms, using the nominal times\n", t);
    } else if (state != scene::kEnded) {
      const uint64_t frames = scene::frame_count();
      // Counts updates in a row without a new scene frame; any new frame sets it back to 0.
      same_frame_ticks_ = frames == last_frame_count_ ? same_frame_ticks_ + 1 : 0;
      last_frame_count_ = frames;
      const double since = scene::ms_since_frame();
      // Calls the scene hung after 3 s without a frame, but only if 30 updates have also passed,
      // so one long stall of the menu itself is not blamed on the scene. After 60 s the scene
      // stops driving in any case.
      if (t >= 60000 || (since >= 3000 && same_frame_ticks_ >= 30)) {
        scene_driven_ = false;
        std::fprintf(stderr, "qstl: start menu: scene hung (no frame for %.0f ms) at %.0f ms, using the nominal times\n",
                     since, t);
      }
    }
  }
  // Uses the answer from the start, so a scene that was given up but still ends can bring the
  // handoff forward.
  if (state == scene::kEnded && scene_driven_at_start_) mark_cue(6);
  if (scene_driven_ && launch_bloom_ != nullptr && marks_[3].seen) {
    float x = 0, y = 0;
    const bool visible = scene::bloom_point(x, y);
    if (visible) {
      launch_bloom_->SetProperty("left", percent(x));
      launch_bloom_->SetProperty("top", percent(y));
    }
    set_body_class("launch-bloom-off", !visible);
  }
  const bool hint = phase_ == kLaunching && !launch_off_ && !skipped_;
  set_body_class("skip-hint-on", hint && t >= 1200);
  set_body_class("skip-hint-dim", hint && t >= 4000);
  const int* times = timing_ != nullptr ? timing_ : kOffTimes;
  switch (phase_) {
    case kLaunching: {
      if (!scene_driven_) {
        if (times[3] >= 0 && !marks_[3].seen && t >= times[3]) mark_cue(3);
        double lift = times[4];
        // Liftoff keeps its distance from ignition: with nominal times, ignition seen at 2900
        // instead of 2800 moves liftoff from 3070 to 3170.
        if (marks_[3].seen) lift += marks_[3].ms - times[3];
        if (times[4] >= 0 && !marks_[4].seen && t >= lift) mark_cue(4);
        if (times[5] >= 0 && !marks_[5].seen && t >= times[5]) mark_cue(5);
      }
      // A scene that ends before its flash cuts the take-off short.
      if (marks_[6].seen && phase_ == kLaunching) {
        // Set before mark_cue(5), because the flash entered there reads it to leave out the scene
        // fade and later to use the shorter length.
        skipped_ = true;
        set_body_class("launch-skip", true);
        mark_cue(5);
      }
      break;
    }
    case kFlash: {
      if (in_place_ && marks_[6].seen) {
        scene_fade_ = false;
        set_phase(kHandoff);
        break;
      }
      if (scene_fade_) {
        // While the scene drives, it gets 300 ms to fade; the flash length is then counted from
        // the end of that fade.
        if (scene_driven_ && t - phase_start_ms_ < 300) break;
        scene_fade_ = false;
        set_body_class("launch-scene-fade", false);
        scene_fade_end_ms_ = t;
        scene_fade_ended_ = true;
      }
      const double length = skipped_ ? 250 : launch_off_ ? 400 : navy_ ? 300 : 400;
      const double end = (scene_fade_ended_ ? scene_fade_end_ms_ : phase_start_ms_) + length;
      if (t < end) break;
      if (!in_place_) {
        set_phase(kDone);
        break;
      }
      if (!scene_driven_) {
        // On nominal times with full motion, a flash at 5600 ends at 6000 and the handoff waits
        // for mark 6 at 6350. A skip at 2000 ends its flash at 2250 and hands over at 2300.
        double handoff = skipped_ ? end + 50 : std::max(end, static_cast<double>(times[6]));
        if (launch_off_ && !scene_driven_at_start_) handoff = std::max(handoff, 1500.0);
        if (marks_[6].seen || t >= handoff) {
          set_phase(kHandoff);
          break;
        }
      }
      // A driving scene is expected to end by itself. If it has not 2 s after the flash, the wait
      // phase shows until it ends or stops driving.
      if (t - end >= 2000) set_phase(kWait);
      break;
    }
    case kWait:
      if (marks_[6].seen || !scene_driven_) set_phase(kHandoff);
      break;
    case kHandoff:
      if (t - phase_start_ms_ >= 150) set_phase(kReveal);
      break;
    case kReveal:
      // The reveal is 400 ms for the plain navy look and 1600 ms otherwise; kDone then hides the
      // menu.
      if (t - phase_start_ms_ >= (navy_ ? 400 : 1600)) set_phase(kDone);
      break;
    default: break;
  }
}

}  // namespace qstl::ui
