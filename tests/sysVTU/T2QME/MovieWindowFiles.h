// File: tests/sysVTU/T2QME/MovieWindowFiles.h
//
// The cut-scene message window's files for test discs: the window layout
// and the pod archives.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarto/Q2D/Q2DPane.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace message_test {

// Extended panes: the window's eight-character tags.
inline std::vector<std::uint8_t> windowLayout() {
  test_support::LayoutWriter w("blo2");
  w.info(640, 480, 0x000000FF);
  w.pan2({.tag = Q2DTag("mgnull00"), .width = 400, .height = 120, .x = 100, .y = 300});
  // The panes up to end() are children of mgnull00: their x and y are relative to it, and they
  // move with it.
  w.begin();
  w.tbx2({.tag = Q2DTag("mg_demo_"), .width = 380, .height = 100, .x = 10, .y = 10}, {.material = 0xFFFF, .text = "x"});
  // These four share one size and place, since the tests need the tags to exist and not a
  // realistic arrangement.
  for (const char* tag : {"mg_abtn_", "mg_yaji", "mg_yaji1", "PICT_001"})
    w.pan2({.tag = Q2DTag(tag), .width = 20, .height = 20, .x = 350, .y = 90});
  w.end();
  w.ext();
  return w.finish();
}

inline std::vector<std::uint8_t> podLayout() {
  test_support::LayoutWriter w("blo2");
  w.info(640, 480, 0x000000FF);
  w.pan2({.tag = Q2DTag("pod_"), .width = 30, .height = 30});
  w.ext();
  return w.finish();
}

// The name goes only to the archive writer. The pod and gold archives hold the same files, so
// tests must tell them apart by disc path, not by content.
inline std::vector<std::uint8_t> podArchive(const char* name) {
  test_support::RarcWriter pod(name);
  pod.add("pod.blo", podLayout());
  pod.add("anim/pod.btp", test_support::sample_animation("btp1"));
  pod.add("anim/pod.bck", test_support::sample_animation("bck1"));
  pod.add("anim/pod.bpk", test_support::sample_animation("bpk1"));
  return pod.build();
}


// The three archives at their disc paths.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> movieWindowFiles() {
  // Returns just these three archives, without the base disc files; a test that also needs the
  // messages has to join this list with discFiles(), as the MovieMessage fixture does with its own
  // entries.
  test_support::RarcWriter window("message_window");
  window.add("mg_window.blo", windowLayout());
  return {{"/new_screen/cmn/message_window.szs", window.build()},
          {"/new_screen/cmn/pod_for_message_window.szs", podArchive("pod")},
          {"/new_screen/cmn/gold_pod_for_message_window.szs", podArchive("gold")}};
}

}  // namespace message_test
