/*
 * Polls a display by taking whole grabs and comparing their pixels until a condition holds or time
 * runs out. The waits for a change or a condition first look every 100 ms, then hand over to
 * rest() so that a half-drawn transition isn't returned. An empty grab never meets a condition.
 * Nothing is kept between calls.
 */
#include "support/screen_waits.h"

#include <chrono>
#include <thread>

namespace test_support {

std::vector<Rgb> ScreenWatch::grab() const { return grab_screen(display_, width_, height_); }

std::vector<Rgb> ScreenWatch::rest(int seconds, int rest_ms, size_t min_drawn) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::vector<Rgb> last = grab();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(rest_ms));
    std::vector<Rgb> now = grab();
    // An empty grab never counts as settled, nor does a still screen with too little drawn, such
    // as a blank one before the first frame.
    const bool same = !now.empty() && changed_pixels(last, now) == 0 && drawn_pixels(now) >= min_drawn;
    last = std::move(now);
    if (same) break;
  }
  return last;
}

std::vector<Rgb> ScreenWatch::change_from(const std::vector<Rgb>& before, int seconds, size_t min_changed,
                                          int rest_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<Rgb> now = grab();
    if (!now.empty() && changed_pixels(before, now) > min_changed) {
      const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
      // The cast drops the fraction, so 1 is added: 3.7 s left becomes 4. The wait can thus run
      // slightly past the deadline but never gets zero seconds.
      return rest(static_cast<int>(left.count()) + 1, rest_ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

std::vector<Rgb> ScreenWatch::shows(const std::vector<Rgb>& expected, int seconds, size_t most_changed,
                                    int rest_ms) const {
  return until(
      seconds, [&](const std::vector<Rgb>& now) { return changed_pixels(expected, now) <= most_changed; }, rest_ms);
}

std::vector<Rgb> ScreenWatch::until(int seconds, const std::function<bool(const std::vector<Rgb>&)>& holds,
                                    int rest_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<Rgb> now = grab();
    if (!now.empty() && holds(now)) {
      const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
      now = rest(static_cast<int>(left.count()) + 1, rest_ms);
      // Asked again because the screen may have moved on while settling; if so, polling continues.
      if (!now.empty() && holds(now)) return now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

}  // namespace test_support
