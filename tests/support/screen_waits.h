// Waiting on what a program run shows on its X display: for steps that go
// on once the screen has answered, however slowly the machine draws.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/xvfb_server.h"

namespace test_support {

// How long a screen must stay the same to count as settled: a loaded host
// may draw no new frame of a transition for well over half a second, and
// two alike grabs closer together would take it half done.
constexpr int kSettleMs = 1500;

class ScreenWatch {
 public:
  ScreenWatch(std::string display, int width, int height)
      : display_(std::move(display)), width_(width), height_(height) {}

  std::vector<Rgb> grab() const;
  // The screen once two grabs `rest_ms` apart are the same and it shows at
  // least `min_drawn` drawn pixels; the last grab when `seconds` pass first.
  std::vector<Rgb> rest(int seconds, int rest_ms = kSettleMs, size_t min_drawn = 0) const;
  // The screen once more than `min_changed` pixels differ from `before`
  // and it then rests; empty when `seconds` pass first.
  std::vector<Rgb> change_from(const std::vector<Rgb>& before, int seconds, size_t min_changed = 0,
                               int rest_ms = kSettleMs) const;
  // The screen once it differs from `expected` in at most `most_changed`
  // pixels and then rests; empty when `seconds` pass first.
  std::vector<Rgb> shows(const std::vector<Rgb>& expected, int seconds, size_t most_changed = 0,
                         int rest_ms = kSettleMs) const;
  // The screen once `holds` is true of it and, after it rests, still is;
  // empty when `seconds` pass first.
  std::vector<Rgb> until(int seconds, const std::function<bool(const std::vector<Rgb>&)>& holds,
                         int rest_ms = kSettleMs) const;

 private:
  std::string display_;
  int width_, height_;
};

}  // namespace test_support
