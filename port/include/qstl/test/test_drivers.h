// File: qstl/test/test_drivers.h
//
// Scripted runs without touching the window: QSTL_TEST_SET changes settings
// at given times after the start menu comes up ("2.5:video.vsync=false;
// 0:audio.masterVolume=20"), QSTL_TEST_DROP drops a disc image on the start
// menu after 3 s. Both run from the start-menu tick, main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qstl::test {

struct SetItem {
  uint64_t time_ms = 0;
  std::string key;
  std::string value;
};

// Splits the text at ";" into "<seconds>:<key>=<value>" items, reporting
// and skipping malformed ones.
std::vector<SetItem> parse_set_items(std::string_view text);

// The two drivers, called every start-menu tick (the drop driver first).
void drive_drop();
void drive_set();
// The set driver at a given time (ms of SDL's clock), for tests.
void drive_set_at(uint64_t now_ms);
// Forgets the parsed list and its start time (tests only).
void reset_set_driver();
// The drop driver at a given time, with whether a start-menu document
// exists and where the drop goes (the start menu's drop routing in the
// program), for tests.
void drive_drop_at(uint64_t now_ms, bool document_exists,
                   const std::function<void(const std::string&)>& drop);
// Forgets the drop path and its start time; QSTL_TEST_DROP is read again
// (tests only).
void reset_drop_driver();

}  // namespace qstl::test
