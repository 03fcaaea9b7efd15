// The focus as a keyboard user sees it in each kind of window, on a display
// (Xvfb, lavapipe): in the settings window, the first-run chooser, the mods
// window and the saves window a Down key moves the focus to the next row,
// and that row is drawn anew where the list stands (a row that looked the
// same with and without the focus would leave the list unchanged). The
// pointer then moved over another row, a chooser's card or a saves button
// lights it while the focused row stays as it was; in the settings window
// the help column changes with it, and after a tab switch a move of less
// than 24 px lights nothing until the pointer has moved on. Closing the
// window then ends the program with status 0. The screens after the key
// are kept as test-artifacts/focus_window_<kind>.png, those after the
// pointer's moves as focus_window_<kind>_hover.png (and, for settings,
// _tab_rest.png and _tab_moved.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/mod_tree_writer.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/screen_waits.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;

constexpr int kWidth = 1280, kHeight = 1024;
// X keysyms.
constexpr unsigned long kDown = 0xff54, kRight = 0xff53, kReturn = 0xff0d, kPageDown = 0xff56;
// Where the keys are pressed from, the pointer resting there.
constexpr int kKeyX = kWidth / 2, kKeyY = kHeight - 20;

// A run of neighbouring rows in which two screens differ within a column.
struct Band {
  int top = 0, rows = 0;
  size_t changed = 0;
};

std::vector<Band> changed_bands(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int x0, int x1) {
  std::vector<Band> bands;
  if (a.size() != b.size() || a.size() != static_cast<size_t>(kWidth) * kHeight) return bands;
  bool open = false;
  for (int y = 0; y < kHeight; ++y) {
    size_t changed = 0;
    for (int x = x0; x < x1; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
      changed += a[i] == b[i] ? 0 : 1;
    }
    if (changed == 0) {
      open = false;
      continue;
    }
    if (!open) bands.push_back(Band{y, 0, 0});
    open = true;
    bands.back().rows += 1;
    bands.back().changed += changed;
  }
  return bands;
}

std::vector<uint8_t> one_block_save() {
  std::vector<uint8_t> save(64 + 8192, 0);
  const std::string head = "ZTKE99";
  std::copy(head.begin(), head.end(), save.begin());
  const std::string name = "Tufflet2_SaveData";
  std::copy(name.begin(), name.end(), save.begin() + 8);
  save[57] = 1;
  for (int i = 60; i < 64; ++i) save[static_cast<size_t>(i)] = 0xFF;
  return save;
}

struct WindowKind {
  const char* name;
  bool first_run;                       // no preset chosen yet: the chooser shows
  bool mods;                            // three mods in the data folder
  bool save;                            // a disc chosen, a save on its card, two backups
  std::map<std::string, std::string> env;
  std::vector<unsigned long> to_window;  // from the start menu
  int list_left, list_right;             // the window's list column
  int list_top = 0, list_bottom = kHeight;
  // A point on another row, card or button that the pointer moves to,
  // and the column whose band there it lights.
  int hover_x = 0, hover_y = 0, hover_left = 0, hover_right = 0;
  // The help column that follows the pointer (settings), 0 for none; the
  // settings window also switches its tab and moves the pointer a little.
  int help_left = 0, help_right = 0;
};

// The pixels that differ between two screens inside a box.
size_t changed_in(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int x0, int x1, int y0, int y1) {
  if (a.size() != b.size() || a.size() != static_cast<size_t>(kWidth) * kHeight) return 0;
  size_t changed = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
      changed += a[i] == b[i] ? 0 : 1;
    }
  }
  return changed;
}

// The changed band of neighbouring rows, at least 12 high, that holds the
// line y; none (0 rows) when there is no such band.
Band band_at(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int x0, int x1, int y) {
  for (const Band& band : changed_bands(a, b, x0, x1)) {
    if (band.top <= y && y < band.top + band.rows && band.rows >= 12) return band;
  }
  return Band{};
}

// The band of the window's list that changed most between two screens:
// the row that took the focus.
Band focused_band(const std::vector<Rgb>& before, const std::vector<Rgb>& after, const WindowKind& kind) {
  Band focused_row;
  for (const Band& band : changed_bands(before, after, kind.list_left, kind.list_right)) {
    if (band.top < kind.list_top || band.top + band.rows > kind.list_bottom) continue;
    if (band.rows >= 12 && band.changed > focused_row.changed) focused_row = band;
  }
  return focused_row;
}

TEST(FocusLook, ADownKeyDrawsTheNextRowAsFocusedInEveryKindOfWindow) {
  const WindowKind kinds[] = {
      // Settings is the fourth of the start menu's entries; the pointer
      // goes to "Graphics Backend", four rows below the focused one, and
      // its help comes beside it; on the next tab the same spot is on
      // "Internal Resolution".
      {"settings", false, false, false, {}, {kDown, kDown, kDown, kReturn}, 130, 700, 0, kHeight, 300, 383, 130, 700,
       720, 1170},
      // The chooser's focus goes from the second preset down to its toggle
      // row, whose band is the one looked at; the pointer goes to the
      // first card.
      {"first_run", true, false, false, {}, {kRight}, 340, 960, 500, 560, 490, 440, 350, 640},
      // Mods is the third entry; the window's focus starts above the folder
      // button, which the first Down reaches.
      {"mods", false, true, false, {}, {kDown, kDown, kReturn, kDown}, 125, 520},
      // A relaunch position opens the settings window on "Save Manager";
      // the saves window's focus starts on the save, above the backups; the
      // pointer goes to the detail's "Open Backups Folder".
      {"saves", false, false, true, {{"QSTL_RESUME", "tab=Prelaunch;key=row:Save Manager;scroll=0"}}, {kReturn},
       130, 700, 0, kHeight, 700, 373, 560, 1140},
  };
  for (const WindowKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    test_support::ScratchDir scratch(std::string("quistal-focus-") + kind.name);
    const std::filesystem::path data = scratch.path() / "data";
    std::vector<std::string> args = {QUISTAL_EXE, "--cvar", "interface.liveBackground=false"};
    args.push_back("--cvar");
    args.push_back(kind.first_run ? "interface.presetChosen=false" : "interface.presetChosen=true");
    if (kind.mods) {
      const std::filesystem::path mods = data / "qstl" / "mods";
      for (const char* id : {"alpha", "beta", "gamma"}) {
        test_support::write_mod(mods / id, id, "1.0.0", {{std::string("files/sys/") + id + ".txt", id}});
      }
      test_support::write_load_order(mods, {"alpha", "beta", "gamma"});
    }
    if (kind.save) {
      const std::filesystem::path card = data / "qstl" / "USA" / "Card A";
      std::filesystem::create_directories(card);
      test_support::write_file((card / "99-ZTKE-Tufflet2_SaveData.vti").string(), one_block_save());
      for (const char* stamp : {"2024-03-05_090310", "2024-03-06_090310"}) {
        const std::filesystem::path backup = data / "qstl" / "backups" / stamp;
        std::filesystem::create_directories(backup);
        test_support::write_file((backup / "99-ZTKE-Tufflet2_SaveData.vti").string(), one_block_save());
        const std::string index = "kind=manual\nformat=vti-folder\n";
        test_support::write_file((backup / "backup.txt").string(), std::vector<uint8_t>(index.begin(), index.end()));
      }
      test_support::DiscImageBuilder builder;
      builder.game_code("ZTKE99").title("Tufflet 2");
      builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
      const std::filesystem::path disc = scratch.path() / "Tufflet 2.iso";
      test_support::write_file(disc.string(), builder.build());
      args.push_back("--cvar");
      args.push_back("backend.discPath=" + disc.string());
    }
    const std::filesystem::path runtime = scratch.path() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    test_support::XvfbServer server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    const test_support::ScreenWatch watch(server.display(), kWidth, kHeight);
    ProcessOptions options;
    options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                       {"XDG_DATA_HOME", data.string()},
                       {"XDG_RUNTIME_DIR", runtime.string()},
                       {"DISPLAY", server.display()},
                       {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                       {"QSTL_UPDATE_MOCK", "uptodate"}};
    for (const auto& [name, value] : kind.env) options.env_set[name] = value;
    options.env_unset = {"QSTL_DISC",    "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY",
                         "QSTL_NO_MODS", "QSTL_MODS_DIR",    "QSTL_TEST_INPUT"};
    if (kind.env.count("QSTL_RESUME") == 0) options.env_unset.push_back("QSTL_RESUME");
    options.timeout_seconds = 240;

    std::vector<Rgb> before, after, hovered, tab_page, tab_rest, tab_moved;
    std::string missed;  // the first key the screen did not answer
    bool closed = false;
    // The menu skips its intro, as after a seamless restart: a press in
    // the intro would only end it (the chooser comes after it), and the
    // intro draws no motion to wait on.
    options.env_set["QSTL_SEAMLESS_RESTART"] = "1";
    options.while_output_held = [&] {
      // Each step waits for the screen's answer and then for it to settle.
      constexpr int kRestMs = test_support::kSettleMs;
      std::vector<Rgb> screen = watch.rest(90, kRestMs, 50'000);
      auto press = [&](unsigned long key, const std::string& what) {
        if (!missed.empty()) return;
        if (!test_support::press_key(server.display(), key, kKeyX, kKeyY)) {
          missed = what + " (no key)";
          return;
        }
        std::vector<Rgb> now = watch.change_from(screen, 40, 0, kRestMs);
        if (now.empty()) {
          missed = what;
          return;
        }
        screen = std::move(now);
      };
      for (size_t i = 0; i < kind.to_window.size(); ++i) press(kind.to_window[i], "key " + std::to_string(i + 1));
      before = screen;
      // The Down key's answer is a focused row in the list: it is waited
      // for, not any change (the window may still be settling).
      if (missed.empty()) {
        if (!test_support::press_key(server.display(), kDown, kKeyX, kKeyY)) {
          missed = "the Down key in the window (no key)";
        } else {
          after = watch.until(
              60, [&](const std::vector<Rgb>& now) { return focused_band(before, now, kind).changed > 1500; },
              kRestMs);
          if (after.empty()) after = watch.grab();
        }
      }
      // The pointer comes up from where the keys were pressed, and the row
      // or button under it lights. A screen that does not answer a move is
      // taken as it is: the checks below tell what it lacks.
      auto lit = [&](const std::vector<Rgb>& from) {
        std::vector<Rgb> now = watch.until(
            40,
            [&](const std::vector<Rgb>& shown) {
              return band_at(from, shown, kind.hover_left, kind.hover_right, kind.hover_y).changed > 1500;
            },
            kRestMs);
        return now.empty() ? watch.grab() : now;
      };
      if (kind.hover_x > 0 && missed.empty()) {
        if (!test_support::move_pointer(server.display(), kKeyX, kKeyY, kind.hover_x, kind.hover_y)) {
          missed = "the pointer (no move)";
        } else {
          hovered = lit(after);
        }
      }
      // The next tab, pressed where the pointer rests so that it stays
      // there; 12 px on it has not moved enough, 36 px more it has.
      if (kind.help_left > 0 && missed.empty()) {
        if (!test_support::press_key(server.display(), kPageDown, kind.hover_x, kind.hover_y)) {
          missed = "Page Down (no key)";
        } else if ((tab_page = watch.change_from(hovered, 40, 0, kRestMs)).empty()) {
          missed = "Page Down";
        } else if (!test_support::move_pointer(server.display(), kind.hover_x, kind.hover_y, kind.hover_x + 12,
                                               kind.hover_y)) {
          missed = "the pointer on the next tab (no move)";
        } else {
          tab_rest = watch.rest(10, kRestMs);
          if (!test_support::move_pointer(server.display(), kind.hover_x + 12, kind.hover_y, kind.hover_x + 48,
                                          kind.hover_y)) {
            missed = "the pointer's second move (no move)";
          } else {
            tab_moved = lit(tab_rest);
          }
        }
      }
      closed = test_support::close_window(server.display());
    };
    const ProcessResult r = test_support::run_process(args, options);
    for (const auto& [suffix, pixels] : {std::pair{"", &after}, std::pair{"_hover", &hovered},
                                         std::pair{"_tab_rest", &tab_rest}, std::pair{"_tab_moved", &tab_moved}}) {
      if (pixels->empty()) continue;
      const auto artefact = test_support::artifact_path(std::string("focus_window_") + kind.name + suffix + ".png");
      EXPECT_TRUE(vesper::test::write_png(artefact, *pixels, kWidth, kHeight)) << artefact;
    }
    ASSERT_EQ(missed, "") << "the screen did not answer\n" << r.err;
    const Band focused_row = focused_band(before, after, kind);
    EXPECT_GT(focused_row.changed, 1500u) << "no row of the list looks focused after Down";
    if (kind.hover_x > 0) {
      EXPECT_GT(band_at(after, hovered, kind.hover_left, kind.hover_right, kind.hover_y).changed, 1500u)
          << "the pointer lit nothing under it";
      EXPECT_EQ(changed_in(after, hovered, kind.list_left, kind.list_right, focused_row.top,
                           focused_row.top + focused_row.rows),
                0u)
          << "the focused row changed as the pointer came";
    }
    if (kind.help_left > 0) {
      EXPECT_GT(changed_in(after, hovered, kind.help_left, kind.help_right, 0, kHeight), 1500u)
          << "the help did not follow the pointer";
      EXPECT_EQ(changed_in(tab_page, tab_rest, kind.hover_left, kind.hover_right, kind.hover_y - 16, kind.hover_y + 16),
                0u)
          << "a move of 12 px after the tab switch lit the row";
      EXPECT_GT(band_at(tab_rest, tab_moved, kind.hover_left, kind.hover_right, kind.hover_y).changed, 1500u)
          << "a move of 48 px after the tab switch lit nothing";
      EXPECT_GT(changed_in(tab_rest, tab_moved, kind.help_left, kind.help_right, 0, kHeight), 1500u)
          << "the help did not follow the pointer after the tab switch";
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << r.err;
  }
}

}  // namespace
