// The press-to-picture latency probe.
#include "qstl/session/latency_probe.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qstl/harness.h"
#include "qstl/session/game_thread.h"

namespace qstl::probe {
namespace {

constexpr int kRing = 8;
// A measurement runs from on_press() (kPressSeen) through frame_end(), which moves on to kPadsShow
// once the pads change, then kPictureDue, and ends in presented(), which returns to kIdle. When
// the update ran early in the pass, kPadsShow is skipped.
constexpr int kIdle = 0;
constexpr int kPressSeen = 1;
constexpr int kPadsShow = 2;
constexpr int kPictureDue = 3;

// One run of the event pump. An end of 0 means it hasn't finished reading.
struct Pump {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

struct ProbeState {
  bool on = false;
  int hold_frames = 3;
  Pump ring[kRing];
  int index = 0;
  int fill = 0;
  // Newest time stamp seen by peeking, used to recognise the same event when it is delivered
  // again.
  std::uint64_t max_peeked = 0;
  int state = kIdle;
  std::int64_t press_time = 0;
  bool estimated = false;
  std::int64_t pump_interval = 0;
  std::int64_t read_time = 0;
  bool same_pass = false;
  int counter = 0;
  std::uint32_t previous_bits = 0;
  // show and in_between describe the picture about to be presented; the before_ calls set them and
  // presented() clears them.
  bool show = false;
  bool in_between = false;
  bool previous_show = false;
  int hold = 0;
  std::vector<double> samples;
  std::size_t estimated_count = 0;
  std::size_t in_between_count = 0;
  std::size_t same_pass_count = 0;
  // Number of samples at the last summary, so one isn't printed again without new samples.
  std::size_t summarised = 0;
};

ProbeState& st() {
  static ProbeState s;
  return s;
}

Hooks& hooks() {
  static Hooks h;
  return h;
}

// Press times are compared with SDL's event stamps, so a replacement clock has to count from the
// same origin in nanoseconds.
std::int64_t now() {
  return hooks().now_ns != nullptr ? hooks().now_ns() : static_cast<std::int64_t>(SDL_GetTicksNS());
}

void draw_marker() {
  if (hooks().draw_marker != nullptr) hooks().draw_marker();
}

void print_summary() {
  ProbeState& s = st();
  if (s.samples.empty() || s.samples.size() == s.summarised) return;
  s.summarised = s.samples.size();
  // Sorts a copy, which leaves the samples in the order they were taken. For an even count the
  // median is the mean of the middle two.
  std::vector<double> sorted = s.samples;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
  std::fprintf(stderr,
               "qstl: probe: n=%zu median %.2f ms min %.2f max %.2f (estimated press times: %zu, ended by an "
               "in-between picture: %zu, update-first: %zu)\n",
               n, median, sorted.front(), sorted.back(), s.estimated_count, s.in_between_count, s.same_pass_count);
}

}  // namespace

void set_hooks(const Hooks& h) { hooks() = h; }

void init(long long late_sample_us) {
  ProbeState& s = st();
  s.on = qstl::harness::latency_probe() && !qstl::harness::headless();
  if (!s.on) return;
  if (const char* text = std::getenv("QSTL_PROBE_HOLD_FRAMES"); text != nullptr) {
    const long value = std::strtol(text, nullptr, 10);
    // Values below 2, including text that isn't a number, hold the marker for one picture; the cap
    // keeps the value well within int.
    s.hold_frames = value < 2 ? 1 : static_cast<int>(std::min(value, 1000000L));
  }
  const char* order = qstl::harness::tick_order() == 1 ? "update-first" : "draw-first";
  if (late_sample_us > 0) {
    std::fprintf(stderr, "qstl: probe: on (sim channel, %s, late sample %lld us)\n", order, late_sample_us);
  } else {
    std::fprintf(stderr, "qstl: probe: on (sim channel, %s, late sample off)\n", order);
  }
}

bool enabled() { return st().on; }

// Opens a new ring entry when the pump starts; note_read() closes that same entry, so the two must
// be called in pairs.
void note_pump() {
  ProbeState& s = st();
  s.index = (s.index + 1) % kRing;
  s.ring[s.index] = {now(), 0};
  s.fill = std::min(s.fill + 1, kRing);
}

void note_read() { st().ring[st().index].end = now(); }

// Starts a measurement at a press. The same event can arrive twice, first peeked and later
// delivered, and only the first may count.
void on_press(const PressEvent& event, bool peeked) {
  ProbeState& s = st();
  if (event.kind == PressEvent::kOther || (event.kind == PressEvent::kKeyDown && event.repeat)) return;
  if (peeked) {
    // The stamp is recorded even while another press is being measured, so the delivered copy
    // can't start a new measurement afterwards.
    s.max_peeked = std::max(s.max_peeked, event.timestamp_ns);
  } else if (event.timestamp_ns != 0 && event.timestamp_ns <= s.max_peeked) {
    return;
  }
  if (s.state != kIdle) return;
  const std::int64_t t = event.timestamp_ns == 0 ? now() : static_cast<std::int64_t>(event.timestamp_ns);
  s.estimated = false;
  s.press_time = t;
  // Newest first: a pump that was running when the event was stamped only
  // delivered it; the press came during the interval before that pump.
  for (int k = 0; k < s.fill - 1; ++k) {
    const Pump& entry = s.ring[(s.index - k + kRing) % kRing];
    const Pump& previous = s.ring[(s.index - k - 1 + kRing) % kRing];
    if (entry.start <= t && (entry.end == 0 || entry.end >= t)) {
      s.estimated = true;
      s.pump_interval = entry.start - previous.start;
      // The real press time is unknown, so the middle of the interval is used: with pumps started
      // at 100 and 116 ms and a stamp of 117 during the second, the press is set at 108.
      s.press_time = previous.start + s.pump_interval / 2;
      break;
    }
  }
  s.counter = 0;
  s.state = kPressSeen;
}

void peek_presses() {
  const auto hand_over = [](SDL_EventType type, PressEvent::Kind kind) {
    // Peeking leaves the events in the queue for the game's normal reading.
    SDL_Event queued[32];
    const int n = SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, type, type);
    for (int i = 0; i < n; ++i) {
      PressEvent e;
      e.kind = kind;
      // The event is a union, so the key field is only read for key events.
      e.repeat = kind == PressEvent::kKeyDown && queued[i].key.repeat;
      e.timestamp_ns = queued[i].common.timestamp;
      on_press(e, true);
    }
  };
  hand_over(SDL_EVENT_KEY_DOWN, PressEvent::kKeyDown);
  hand_over(SDL_EVENT_GAMEPAD_BUTTON_DOWN, PressEvent::kButtonDown);
}

void frame_end() {
  ProbeState& s = st();
  const std::uint32_t bits = hooks().pad_bits != nullptr ? hooks().pad_bits() : 0;
  // Bits set now but not in the last frame, so a button that is already held doesn't count as the
  // press.
  const std::uint32_t fresh = bits & ~s.previous_bits;
  s.previous_bits = bits;
  // Tested before kPressSeen, so that a state entered in this call lasts until the next frame.
  if (s.state == kPadsShow) {
    s.state = kPictureDue;
  } else if (s.state == kPressSeen) {
    if (fresh != 0) {
      s.read_time = now();
      s.same_pass = hooks().ran_early != nullptr && hooks().ran_early();
      s.state = s.same_pass ? kPictureDue : kPadsShow;
    } else if (++s.counter >= (qstl::session::match_started() ? 16 : 10)) {
      // Gives up on a press that never reaches the pads, such as a key with no binding, so that
      // the next press can be measured.
      s.state = kIdle;
    }
  }
}

// A tick picture shows the press only from kPictureDue on, while an in-between picture may show it
// from kPadsShow.
void before_tick_present() {
  ProbeState& s = st();
  s.in_between = false;
  s.show = s.hold > 0 || s.state == kPictureDue;
  if (s.show) draw_marker();
}

void before_inbetween_present() {
  ProbeState& s = st();
  s.in_between = true;
  s.show = s.hold > 0 || s.state == kPadsShow || s.state == kPictureDue;
  if (s.show) draw_marker();
}

void skip_inbetween() {
  ProbeState& s = st();
  s.in_between = false;
  // No new picture was drawn, so the one still on screen decides whether the marker shows.
  s.show = s.previous_show;
}

void presented(bool was_presented) {
  ProbeState& s = st();
  const bool show = s.show;
  const bool in_between = s.in_between;
  s.show = false;
  s.in_between = false;
  s.previous_show = show;
  if (!was_presented || !show) return;
  if (s.state != kPadsShow && s.state != kPictureDue) {
    // Counts down pictures that merely keep the marker up. With hold_frames at 3, the measured
    // picture sets hold to 2, and two more pictures follow before it reaches 0.
    s.hold = s.hold >= 2 ? s.hold - 1 : 0;
    return;
  }
  // Waits for queued presents to finish, so the end time is near the actual display. At 0.1 ms a
  // step, 500 steps limit the wait to about 50 ms.
  for (int step = 0; step < 500 && hooks().presents_in_flight != nullptr && hooks().presents_in_flight() > 0;
       ++step) {
    if (hooks().sleep_ns != nullptr) {
      hooks().sleep_ns(100'000);
    } else {
      SDL_DelayPrecise(100'000);
    }
  }
  const std::int64_t end = now();
  const double total = static_cast<double>(end - s.press_time) / 1e6;
  const double to_read = static_cast<double>(s.read_time - s.press_time) / 1e6;
  const char* kind = in_between ? "in-between" : s.same_pass ? "same-pass tick" : "tick";
  if (in_between) ++s.in_between_count;
  if (!in_between && s.same_pass) ++s.same_pass_count;
  if (s.estimated) {
    ++s.estimated_count;
    std::fprintf(stderr,
                 "qstl: probe: sim press->present %.2f ms (press->read %.2f, read->present %.2f, %s picture; press "
                 "estimated, pump interval %.2f ms)\n",
                 total, to_read, total - to_read, kind, static_cast<double>(s.pump_interval) / 1e6);
  } else {
    std::fprintf(stderr, "qstl: probe: sim press->present %.2f ms (press->read %.2f, read->present %.2f, %s picture)\n",
                 total, to_read, total - to_read, kind);
  }
  s.samples.push_back(total);
  s.state = kIdle;
  s.hold = s.hold_frames - 1;
  if (s.samples.size() % 10 == 0) print_summary();
}

void summary() { print_summary(); }

// Puts the buttons in the low 16 bits and stick directions above them, so that pushing a stick
// past its threshold looks like a fresh press to frame_end(). A stick_x of 40 sets 0x10000; 35
// sets nothing.
std::uint32_t pad_bits(std::uint16_t buttons, std::int8_t stick_x, std::int8_t stick_y, std::int8_t c_x,
                       std::int8_t c_y) {
  std::uint32_t bits = buttons;
  if (stick_x >= 36) bits |= 0x10000;
  if (stick_x <= -36) bits |= 0x20000;
  if (stick_y >= 36) bits |= 0x40000;
  if (stick_y <= -36) bits |= 0x80000;
  if (c_x >= 30) bits |= 0x100000;
  if (c_x <= -30) bits |= 0x200000;
  if (c_y >= 30) bits |= 0x400000;
  if (c_y <= -30) bits |= 0x800000;
  return bits;
}

void reset_for_test() {
  st() = ProbeState{};
  hooks() = Hooks{};
}

}  // namespace qstl::probe
