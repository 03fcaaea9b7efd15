// File: qstl/update/update.h
//
// The program's update check: runs the release check of the program's own
// repository once per run when the start menu opens, and again when the
// user asks; keeps a small state the UI polls every frame, the sentence for
// it, and opens the release page. `QSTL_UPDATE_MOCK` replaces the network
// check by a fixed outcome. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "skellan/update/release_check.h"

namespace qstl::update {

enum class State : int32_t {
  idle = 0,
  checking = 1,
  up_to_date = 2,
  available = 3,
  failed = 4,
  not_found = 5,
};

// The program's version text, compared with the newest release.
inline constexpr const char* kCurrentVersion = "0.1.0-rc.1";

void start_check(bool force);
void poll();
State state();
uint32_t change_count();
const std::string& latest_version();
std::string release_page_url();
bool open_release_page();
std::string status_text();

// Steps, reachable for tests.
void apply_result(const skellan::update::Result& result);
void apply_mock(const std::string& value);
std::string display_version(const std::string& text);
bool is_not_found(const std::string& message);
// Tests only: forgets the run's check and its state.
void reset_for_testing();
// Tests only: what opens a page in the browser (SDL's opener unless set;
// an empty one restores it).
void set_page_opener_for_testing(std::function<bool(const std::string&)> opener);

}  // namespace qstl::update
