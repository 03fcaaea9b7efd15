// The story's file screen through the real program on the synthetic disc:
// "Ngame" on the title menu starts the story, whose file screen checks the
// card in the data folder. A blank card image has no save file, so the
// card dialogs ask whether to make one; yes writes "Tufflet2_SaveData"
// and the file select opens. A damaged image is offered a format; no
// leaves the image as it was. The per-tick trace shows the file screen's
// manager, the file-select screen and the card dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/artifacts.h"
#include "support/card_image_builder.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/hud_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// The card-error dialogs the runs meet, and the file manager's states.
constexpr int kQ00DataBroken = 19, kQ03CreateFile = 22, kFileScreen = 5;
constexpr std::uint16_t kLeft = 0x0001, kRight = 0x0002, kA = 0x0100, kStart = 0x1000;

struct Line {
  unsigned tick = 0;
  int screens = -1, file = -1, select = -1, card = -1, story = -1, scene2d = -1;
};

class StoryFileRun : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    test_support::add_game_boot_files(builder, {});
    // The field HUD the first day opens.
    builder.add_file("/new_screen/eng/res_ground.szs", test_support::hud_archive());
    disc_ = (scratch_.path() / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
    std::filesystem::create_directories(data());
  }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }
  std::filesystem::path image() const { return data() / "MemoryCardA.USA.raw"; }

  // A headless run with seed 7 and its trace; `presses` hold pad 0's
  // buttons for three ticks each.
  std::vector<Line> run(const std::vector<std::pair<unsigned, std::uint16_t>>& presses, unsigned ticks) {
    lastLog_ = (scratch_.path() / ("story" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_press_log(lastLog_, presses, ticks);
    trace_ = test_support::run_traced(QUISTAL_EXE, disc_, lastLog_, ticks, scratch_.path());
    return test_support::tick_lines<Line>(trace_, [](const std::string& s, Line& l) {
      test_support::read_trace_field(s, " screens ", &l.screens);
      test_support::read_trace_field(s, " file ", &l.file);
      test_support::read_trace_field(s, " select ", &l.select);
      test_support::read_trace_field(s, " card ", &l.card);
      test_support::read_trace_field(s, " story ", &l.story);
      test_support::read_trace_field(s, " 2d ", &l.scene2d);
    });
  }
  template <typename F>
  static const Line* first(const std::vector<Line>& lines, F f, unsigned from = 0) {
    return test_support::first_line(lines, f, from);
  }
  // Start and A on the title menu's first entry, timed from the prompt of
  // a run without input.
  std::vector<std::pair<unsigned, std::uint16_t>> chooseNewGame() {
    const std::vector<Line> plain = run({}, 400);
    const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
    EXPECT_NE(prompt, nullptr) << "the press-start prompt";
    const unsigned start = prompt != nullptr ? prompt->tick + 100 : 300;
    return {{start, kStart}, {start + 190, kA}};
  }
  // The block count of the file of that name in the newer directory copy
  // of a card image (0 when it holds none).
  static int fileBlocks(const std::filesystem::path& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    using test_support::CardImageBuilder;
    if (bytes.size() < CardImageBuilder::kBat0) return 0;
    const std::uint32_t dirs[2] = {CardImageBuilder::kDir0, CardImageBuilder::kDir1};
    const std::int16_t c0 = static_cast<std::int16_t>(CardImageBuilder::be16(bytes, dirs[0] + 0x1FFA));
    const std::int16_t c1 = static_cast<std::int16_t>(CardImageBuilder::be16(bytes, dirs[1] + 0x1FFA));
    const std::uint32_t dir = static_cast<std::int16_t>(c1 - c0) > 0 ? dirs[1] : dirs[0];
    for (int e = 0; e < 127; ++e) {
      const std::uint32_t at = dir + 64 * e;
      const std::string entry(reinterpret_cast<const char*>(&bytes[at + 8]), 32);
      if (entry.substr(0, entry.find('\0')) == name) return CardImageBuilder::be16(bytes, at + 56);
    }
    return 0;
  }

  test_support::ScratchDir scratch_{"story-file-e2e"};
  std::string disc_;
  int logs_ = 0;
  // The last run's trace and world lines as printed, and its pad log.
  std::vector<std::string> trace_;
  std::string lastLog_;
};

// A blank card: the question whether to make the save file comes up,
// left and A say yes, A dismisses the message that it was made, and the
// file select opens over the card's three new files. The image then holds
// the save file of 0x36000 bytes (27 blocks).
TEST_F(StoryFileRun, ABlankCardGetsItsSaveFileAndTheFileSelectOpens) {
  std::vector<std::pair<unsigned, std::uint16_t>> presses = chooseNewGame();
  const std::vector<Line> asked = run(presses, presses.back().first + 300);
  const Line* question = first(asked, [](const Line& l) { return l.card == kQ03CreateFile; });
  ASSERT_NE(question, nullptr) << "the create-file question";
  EXPECT_EQ(fileBlocks(image(), "Tufflet2_SaveData"), 0) << "nothing written before the answer";

  const unsigned q = question->tick;
  presses.emplace_back(q + 40, kLeft);
  presses.emplace_back(q + 60, kA);
  presses.emplace_back(q + 360, kA);
  const std::vector<Line> lines = run(presses, q + 700);
  const Line* select = first(lines, [](const Line& l) { return l.file == kFileScreen; }, q);
  ASSERT_NE(select, nullptr) << "the file select opened after the file was made";
  EXPECT_EQ(fileBlocks(image(), "Tufflet2_SaveData"), 0x36000 / 8192);
}

// A new game on a blank card: once the save file is made, A on the file
// select's first file starts the story, whose opening movie (twelve
// pictures) plays before the first course's load and the first day (with
// its field HUD: the disc lacks the day's opening scene, which ends at once). The
// movie's frames, like the card's work, are no game ticks (the load comes
// at the next tick), and two runs print the same trace and world lines.
TEST_F(StoryFileRun, ANewGamePlaysTheOpeningAndEveryRunBeginsTheFirstDayAtTheSameTick) {
  constexpr int kMovieState = 9, kLoadState = 2, kDayState = 3, kSelectData = 4, kGroundHud = 10000;
  std::vector<std::pair<unsigned, std::uint16_t>> presses = chooseNewGame();
  const std::vector<Line> asked = run(presses, presses.back().first + 300);
  const Line* question = first(asked, [](const Line& l) { return l.card == kQ03CreateFile; });
  ASSERT_NE(question, nullptr) << "the create-file question";
  // Every later run starts from this blank card.
  const std::filesystem::path blank = scratch_.path() / "blank.raw";
  std::filesystem::copy_file(image(), blank);
  const auto fromBlank = [&](unsigned ticks) {
    std::filesystem::copy_file(blank, image(), std::filesystem::copy_options::overwrite_existing);
    return run(presses, ticks);
  };
  const unsigned q = question->tick;
  presses.emplace_back(q + 40, kLeft);
  presses.emplace_back(q + 60, kA);
  presses.emplace_back(q + 360, kA);
  const std::vector<Line> made = fromBlank(q + 1000);
  const Line* choosing = first(made, [](const Line& l) { return l.select == kSelectData; }, q);
  ASSERT_NE(choosing, nullptr) << "the file select waits for a choice";
  presses.emplace_back(choosing->tick + 40, kA);

  const std::vector<Line> lines = fromBlank(choosing->tick + 800);
  const std::vector<std::string> trace = trace_;
  const Line* movie = first(lines, [](const Line& l) { return l.story == kMovieState; });
  ASSERT_NE(movie, nullptr) << "the opening movie";
  const unsigned m = movie->tick;
  int movieTicks = 0;
  for (const Line& l : lines) movieTicks += l.story == kMovieState ? 1 : 0;
  EXPECT_EQ(movieTicks, 1) << "one tick line for the whole movie";
  const Line* load = first(lines, [](const Line& l) { return l.story == kLoadState; }, m);
  ASSERT_NE(load, nullptr) << "the first course's load";
  EXPECT_EQ(load->tick, m + 1) << "the load follows the movie at the next tick";
  const Line* day = first(lines, [](const Line& l) { return l.story == kDayState; }, m);
  ASSERT_NE(day, nullptr) << "the first day";
  EXPECT_EQ(lines.back().story, kDayState) << "the day goes on to the end of the run";
  // The disc has no "x01_gamestart": the scene ends at once and its end
  // opens the field HUD at the day's next tick.
  const Line* hud = first(lines, [](const Line& l) { return l.scene2d == kGroundHud; }, m);
  ASSERT_NE(hud, nullptr) << "the field HUD";
  EXPECT_EQ(hud->tick, day->tick + 1);
  EXPECT_EQ(lines.back().scene2d, kGroundHud);
  const std::string pads = lastLog_;
  fromBlank(choosing->tick + 800);
  EXPECT_EQ(trace_, trace) << "a second run";
  // For scripts/check-tick-trace (TRACE_DISC and --replay: an empty data
  // folder gets the same blank card).
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("story-opening.iso"), keep);
  std::filesystem::copy_file(pads, test_support::artifact_path("story-opening-pads.qsnl"), keep);
}

// A damaged image (its header's checksum spoilt): the card dialogs offer
// a format; right and A say no, and the image is left byte for byte as it
// was.
TEST_F(StoryFileRun, ADamagedCardAnsweredNoIsLeftAsItWas) {
  std::vector<std::uint8_t> card = test_support::CardImageBuilder(128).build();
  card[0x1FC] ^= 0xFF;  // the header checksum
  test_support::write_file(image().string(), card);

  std::vector<std::pair<unsigned, std::uint16_t>> presses = chooseNewGame();
  test_support::write_file(image().string(), card);
  const std::vector<Line> asked = run(presses, presses.back().first + 300);
  const Line* question = first(asked, [](const Line& l) { return l.card == kQ00DataBroken; });
  ASSERT_NE(question, nullptr) << "the format question";

  test_support::write_file(image().string(), card);
  const unsigned q = question->tick;
  presses.emplace_back(q + 40, kRight);
  presses.emplace_back(q + 60, kA);
  const std::vector<Line> lines = run(presses, q + 400);
  const Line* after = first(lines, [](const Line& l) { return l.card != kQ00DataBroken; }, q + 60);
  ASSERT_NE(after, nullptr) << "the answer closed the question";
  std::ifstream in(image(), std::ios::binary);
  const std::vector<std::uint8_t> now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(now == card) << "the damaged image was changed";
}

// A full card (a 4 Mbit card with 50 of its 59 blocks taken): no room for
// the save file, so the dialogs say so, then that the card is managed from
// the system menu, and ask whether to go there. A, A, then left and A say
// yes: the game asks for a soft reset, which waits for the sound's final
// fade, and the harness run ends at it. The fade follows the ticks, so a
// host slowed on every tick resets on the same tick with the same trace.
TEST_F(StoryFileRun, AFullCardsSystemMenuAnswerResetsOnTheSameTickOnASlowHost) {
  constexpr int kW04OverCapacity = 6, kW05InitCardOnIpl = 7, kQ01OpenIpl = 20;
  test_support::CardImageBuilder full(4);
  full.add_file({.name = "filler", .blocks = 50});
  const std::vector<std::uint8_t> card = full.build();
  std::vector<std::pair<unsigned, std::uint16_t>> presses = chooseNewGame();
  // Each dialog in turn, timed from the run that first shows it.
  for (const int dialog : {kW04OverCapacity, kW05InitCardOnIpl, kQ01OpenIpl}) {
    SCOPED_TRACE(dialog);
    test_support::write_file(image().string(), card);
    const std::vector<Line> lines = run(presses, presses.back().first + 300);
    const Line* shown = first(lines, [dialog](const Line& l) { return l.card == dialog; }, presses.back().first);
    ASSERT_NE(shown, nullptr) << "the dialog came up";
    if (dialog == kQ01OpenIpl) {
      presses.emplace_back(shown->tick + 40, kLeft);
      presses.emplace_back(shown->tick + 60, kA);
    } else {
      presses.emplace_back(shown->tick + 40, kA);
    }
  }
  const unsigned limit = presses.back().first + 600;
  const std::string log = (scratch_.path() / "reset.qsnl").string();
  test_support::write_press_log(log, presses, limit);
  const auto runToReset = [&](const char* delay) {
    test_support::write_file(image().string(), card);
    const std::vector<std::string> args = {QUISTAL_EXE,          disc_,           "--headless-ticks", "--seed=7",
                                           "--tick-trace",       "--replay=" + log,
                                           "--exit-after-ticks=" + std::to_string(limit)};
    std::map<std::string, std::string> env = {{"SDL_AUDIO_DRIVER", "dummy"},
                                              {"SDL_VIDEO_DRIVER", "dummy"},
                                              {"XDG_DATA_HOME", scratch_.path().string()}};
    if (delay != nullptr) env["QSTL_TICK_DELAY_US"] = delay;
    const ProcessResult r =
        test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "QSTL_TICK_DELAY_US"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    EXPECT_NE(r.err.find("qstl: soft reset (start menu)"), std::string::npos) << r.err;
    std::vector<std::string> trace;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("tick ", 0) == 0 || line.rfind("world tick ", 0) == 0) trace.push_back(line);
    }
    return trace;
  };
  const std::vector<std::string> quiet = runToReset(nullptr);
  const std::vector<std::string> slow = runToReset("3000");
  const std::vector<Line> lines = test_support::tick_lines<Line>(quiet, [](const std::string&, Line&) {});
  ASSERT_FALSE(lines.empty());
  EXPECT_GT(lines.back().tick, presses.back().first) << "the reset came after the answer";
  EXPECT_LT(lines.back().tick, limit) << "the run ended at the reset, not at its tick limit";
  EXPECT_EQ(slow, quiet) << "the slowed host reset on another tick";
}

// The file screen's black wipe in a window: "Ngame" starts the story,
// whose file screen makes the black fader current and starts it for a
// second (60 frames at its frame rate). The section's end step advances it
// once a frame, through the section's fade-in (frames outside the ticks)
// and then once a tick, until it stops covered. A run mode that skipped
// or doubled that step on some frames would trace otherwise in a window,
// behind the start menu or with the game in it; each traces tick for tick
// as headless. Only with QUISTAL_WINDOW_RUNS set.
class StoryFileWindowRun : public StoryFileRun {};

TEST_F(StoryFileWindowRun, TheFileScreensBlackWipeAdvancesOnceAFrameAsWithoutAWindow) {
  const char* asked = std::getenv("QUISTAL_WINDOW_RUNS");
  if (asked == nullptr || asked[0] == '\0' || std::strcmp(asked, "0") == 0) {
    GTEST_SKIP() << "set QUISTAL_WINDOW_RUNS=1 to run it";
  }
  const std::vector<std::pair<unsigned, std::uint16_t>> presses = chooseNewGame();
  const unsigned ticks = presses.back().first + 110;
  run(presses, ticks);
  const std::vector<std::string> headless = trace_;
  // The fader's lines: each a frame's step of 1/60 further than the last,
  // to 1; then it stops and stays covered.
  unsigned lines = 0, stopped = 0;
  float progress = -1.0f;
  for (const std::string& line : headless) {
    const std::size_t at = line.find(" fader ");
    if (at == std::string::npos) continue;
    int kind = -1, active = -1, covered = -1;
    std::uint32_t bits = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " fader %d %x %d %d", &kind, &bits, &active, &covered), 4) << line;
    float now;
    std::memcpy(&now, &bits, sizeof now);
    EXPECT_EQ(kind, 0) << "the black fader: " << line;
    EXPECT_EQ(covered, 1) << line;
    const float expected = progress < 0.0f ? 0.0f : std::min(progress + 1.0f / 60.0f, 1.0f);
    if (progress == 1.0f) {
      EXPECT_EQ(now, 1.0f) << line;
      EXPECT_EQ(active, 0) << "stopped once it drew its last step: " << line;
      ++stopped;
    } else {
      ASSERT_EQ(now, expected) << "one step since the last line: " << line;
      EXPECT_EQ(active, 1) << line;
    }
    progress = now;
    ++lines;
  }
  EXPECT_EQ(lines - stopped, 62u) << "0 to 1 in steps of 1/60, the last cut to 1";
  EXPECT_GE(stopped, 5u) << "the run goes on past the wipe";
  // Behind the start menu (which draws frames of its own between the
  // ticks) and with the game in the window from the start.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--play"}}) {
    const std::optional<std::vector<std::string>> windowed =
        test_support::run_traced_in_window(QUISTAL_EXE, disc_, lastLog_, ticks, scratch_.path(), args);
    ASSERT_TRUE(windowed.has_value()) << "no virtual display (Xvfb) for the window's run";
    EXPECT_TRUE(*windowed == headless) << "a window traces as headless" << (args.empty() ? "" : " (--play)");
  }
}

}  // namespace
