// The start menu's intro and launch sequence: body classes on a timed state
// machine. The launch runs on the "off" times in the start-menu mode and on
// the nominal times when the game boots in place (no launcher scene drives
// it here); it ends by asking the start-menu loop to boot the game, or by
// handing the window to the game and hiding the menu.
#include <algorithm>
#include <cstdio>

#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/prelaunch.h"

namespace qstl::ui {
namespace {

// Launch times in ms, by mark (negative: never fires).
constexpr int kOffTimes[8] = {0, -1, -1, -1, -1, 0, 400, 0};
constexpr int kNominalTimes[8] = {0, 600, 1400, 2800, 3070, 5600, 6350, 0};
constexpr uint64_t kIntroNs = 1'020'000'000;

const char* phase_name(int phase) {
  static constexpr const char* kNames[] = {"idle", "launching", "flash", "wait", "handoff", "reveal", "done"};
  return phase >= 0 && phase <= 6 ? kNames[phase] : "?";
}

}  // namespace

double Prelaunch::launch_ms() const { return static_cast<double>(now_ns() - launch_t0_ns_) / 1e6; }

void Prelaunch::update_intro() {
  if (!intro_started_) {
    if (update_count_++ > 0) {
      intro_started_ = true;
      intro_start_ns_ = now_ns();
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

void Prelaunch::finish_intro() {
  if (intro_done_ || document() == nullptr) return;
  intro_done_ = true;
  if (!intro_started_ || now_ns() - intro_start_ns_ < kIntroNs) {
    set_body_class("intro-skip", true);
    set_body_class("animate-in", true);
  }
  std::vector<Rml::Element*> staged;
  document()->QuerySelectorAll(staged, ".intro-item");
  for (Rml::Element* e : staged) e->SetClass("intro-item", false);
  for (auto& item : items_) item.button->element()->SetClass("anim-done", true);
}

void Prelaunch::start_launch() {
  finish_intro();
  launch_t0_ns_ = now_ns();
  for (Mark& mark : marks_) mark = Mark{};
  skipped_ = scene_fade_ = scene_fade_ended_ = false;
  if (in_place_) {
    launch_off_ = qstl::effective_launch_animation() == qstl::LaunchAnimation::off;
    navy_ = launch_off_ || qstl::settings().interface.reduceMotion.get();
  } else {
    launch_off_ = true;
    navy_ = true;
  }
  set_body_class("intro-skip", false);
  if (!items_.empty()) {
    Rml::Element* play = items_.front().button->element();
    Rml::Context* ctx = context();
    const bool focused = items_.front().button->contains(ctx != nullptr ? ctx->GetFocusElement() : nullptr);
    const bool hovered = ctx != nullptr && items_.front().button->contains(ctx->GetHoverElement());
    set_class(play, "launch-focused", focused || hovered);
  }
  for (auto& item : items_) item.button->element()->SetClass("anim-done", false);
  set_body_class("launching", true);
  timing_ = launch_off_ ? kOffTimes : kNominalTimes;
  if (launch_off_) {
    set_body_class("launch-off", true);
  } else {
    set_body_class(qstl::settings().interface.reduceMotion.get() ? "launch-short" : "launch-full", true);
  }
  set_body_class("launch-navy", navy_);
  set_body_class("launch-backdrop", true);  // no scene behind the menu is ready
  phase_ = kLaunching;
  phase_start_ms_ = 0;
  tick_launch();
}

void Prelaunch::mark_cue(int index) {
  if (index < 0 || index > 6 || phase_ == kIdle || marks_[index].seen) return;
  marks_[index] = Mark{launch_ms(), true};
  if (index == 3) set_body_class("launch-ignite", !navy_);
  if (index == 4) set_body_class("launch-liftoff", !navy_);
  if (index == 5 && phase_ == kLaunching) set_phase(kFlash);
}

void Prelaunch::set_phase(int phase) {
  const double t = launch_ms();
  phase_ = phase;
  phase_start_ms_ = t;
  std::fprintf(stderr, "qstl: start menu: %s at %.0f ms\n", phase_name(phase), t);
  switch (phase) {
    case kFlash:
      scene_fade_ = false;  // only a driving scene fades
      set_body_class("launch-scene-fade", false);
      set_body_class("launch-flash", true);
      break;
    case kWait: set_body_class("launch-wait", true); break;
    case kHandoff:
      set_body_class("launch-scene-fade", false);
      set_body_class("launch-handoff", true);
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
  if (phase_ != kLaunching || skipped_ || t < 600) return;
  std::fprintf(stderr, "qstl: start menu: skip at %.0f ms\n", t);
  skipped_ = true;
  set_body_class("launch-skip", true);
  mark_cue(5);
}

void Prelaunch::tick_launch() {
  if (phase_ == kIdle) return;
  const double t = launch_ms();
  const bool hint = phase_ == kLaunching && !launch_off_ && !skipped_;
  set_body_class("skip-hint-on", hint && t >= 1200);
  set_body_class("skip-hint-dim", hint && t >= 4000);
  const int* times = timing_ != nullptr ? timing_ : kOffTimes;
  switch (phase_) {
    case kLaunching: {
      if (times[3] >= 0 && !marks_[3].seen && t >= times[3]) mark_cue(3);
      double lift = times[4];
      if (marks_[3].seen) lift += marks_[3].ms - times[3];
      if (times[4] >= 0 && !marks_[4].seen && t >= lift) mark_cue(4);
      if (times[5] >= 0 && !marks_[5].seen && t >= times[5]) mark_cue(5);
      break;
    }
    case kFlash: {
      if (in_place_ && marks_[6].seen) {
        set_phase(kHandoff);
        break;
      }
      const double length = skipped_ ? 250 : launch_off_ ? 400 : navy_ ? 300 : 400;
      const double end = (scene_fade_ended_ ? scene_fade_end_ms_ : phase_start_ms_) + length;
      if (t < end) break;
      if (!in_place_) {
        set_phase(kDone);
        break;
      }
      double handoff = skipped_ ? end + 50 : std::max(end, static_cast<double>(times[6]));
      if (launch_off_) handoff = std::max(handoff, 1500.0);
      if (marks_[6].seen || t >= handoff) {
        set_phase(kHandoff);
      } else if (t - end >= 2000) {
        set_phase(kWait);
      }
      break;
    }
    case kWait: set_phase(kHandoff); break;  // no scene keeps the hand-off waiting
    case kHandoff:
      if (t - phase_start_ms_ >= 150) set_phase(kReveal);
      break;
    case kReveal:
      if (t - phase_start_ms_ >= (navy_ ? 400 : 1600)) set_phase(kDone);
      break;
    default: break;
  }
}

}  // namespace qstl::ui
