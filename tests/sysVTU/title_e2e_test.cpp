// The title in the real program on the synthetic disc: the per-tick trace
// shows the title screens' manager and the title scene, the press-start
// prompt comes after the scene's two seconds, and replayed pad input
// chooses menu entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/vmf_writer.h"

namespace {

using test_support::ProcessResult;

struct Line {
  unsigned tick = 0;
  int flag = 0, title = -1, screens = -1, scene = -1, choice = -1;
  unsigned long long draws = 0;
};

class TitleRun : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::add_game_boot_files(builder, {});
    disc_ = (scratch_.path() / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  ProcessResult run(std::vector<std::string> args) {
    args.insert(args.begin(), QUISTAL_EXE);
    std::map<std::string, std::string> env;
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  // The trace lines of a headless run with seed 7.
  std::vector<Line> trace(std::vector<std::string> extra, std::string* text = nullptr) {
    std::vector<std::string> args = {disc_, "--headless-ticks", "--seed=7", "--tick-trace"};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult r = run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<Line> lines;
    std::istringstream in(r.out);
    for (std::string s; std::getline(in, s);) {
      if (s.rfind("tick ", 0) != 0) continue;
      if (text != nullptr) *text += s + "\n";
      Line l;
      int boot = 0;
      unsigned state = 0;
      const int n =
          std::sscanf(s.c_str(), "tick %u flag %d boot %d title %d draws %llu rng %x screens %d scene %d choice %d",
                      &l.tick, &l.flag, &boot, &l.title, &l.draws, &state, &l.screens, &l.scene, &l.choice);
      EXPECT_TRUE(n == 6 || n == 8 || n == 9) << s;
      lines.push_back(l);
    }
    return lines;
  }
  // The first line at or after `from` that `f` accepts, or null.
  template <typename F>
  static const Line* first(const std::vector<Line>& lines, F f, unsigned from = 0) {
    for (const Line& l : lines) {
      if (l.tick >= from && f(l)) return &l;
    }
    return nullptr;
  }
  // A synthetic replay whose pad 0 holds `buttons` over [from, from + 3).
  std::string replay(const std::vector<std::pair<unsigned, std::uint16_t>>& presses, unsigned ticks) {
    test_support::ReplayLogBuilder b;
    b.seed = 7;
    b.flags = 1;  // synthetic: the content is not checked
    b.add_presses(presses, ticks);
    const std::string path = (scratch_.path() / ("title" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_file(path, b.build());
    return path;
  }

  test_support::ScratchDir scratch_{"title-e2e"};
  std::string disc_;
  int logs_ = 0;
};

TEST_F(TitleRun, TheTraceShowsTheTitleScreensAndThePromptAfterTheScenesTwoSeconds) {
  std::string first_text, second_text;
  const std::vector<Line> lines = trace({"--exit-after-ticks=900"}, &first_text);
  const Line* title = first(lines, [](const Line& l) { return l.screens >= 0; });
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->screens, 1) << "waiting for the scene";
  EXPECT_EQ(title->scene, 1);
  const Line* prompt = first(lines, [](const Line& l) { return l.screens == 2; });
  ASSERT_NE(prompt, nullptr);
  EXPECT_GE(prompt->tick - title->tick, 119u);
  EXPECT_LE(prompt->tick - title->tick, 121u);
  // The first event check 10 s after the start: the wind.
  const Line* wind = first(lines, [](const Line& l) { return l.scene == 2; });
  ASSERT_NE(wind, nullptr);
  EXPECT_NEAR(static_cast<double>(wind->tick - title->tick), 599.0, 2.0);
  // Two runs print the same lines, the draw counts included.
  trace({"--exit-after-ticks=900"}, &second_text);
  EXPECT_EQ(first_text, second_text);
}

TEST_F(TitleRun, AReplayedStartDownAndAChooseVersusAndAnotherTheOptions) {
  const std::vector<Line> plain = trace({"--exit-after-ticks=700"});
  const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
  ASSERT_NE(prompt, nullptr);
  // Start once keys are taken (1.5 s after the prompt), then the menu's
  // opening animation of 100 frames.
  const unsigned start = prompt->tick + 100, down = start + 150, decide = start + 190;
  const struct {
    std::vector<std::pair<unsigned, std::uint16_t>> presses;
    int result, flag;
  } cases[] = {
      {{{start, 0x1000}, {down, 0x0004}, {decide, 0x0100}}, 2, 30},
      {{{start, 0x1000}, {down, 0x0004}, {down + 20, 0x0004}, {decide, 0x0100}}, 3, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const std::vector<Line> lines = trace({"--replay=" + replay(c.presses, decide + 200)});
    const Line* menu = first(lines, [](const Line& l) { return l.screens == 3; });
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->tick, start);
    // Decided: the scene breaks up the logo and the screens fade out; the
    // line after the fade names the choice, once.
    const Line* done = first(lines, [](const Line& l) { return l.screens == 0; }, menu->tick);
    ASSERT_NE(done, nullptr);
    EXPECT_GE(done->tick, decide + 58);
    const Line* choice = first(lines, [](const Line& l) { return l.choice >= 0; });
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->choice, c.result);
    EXPECT_LE(choice->tick, done->tick + 1);
    EXPECT_EQ(first(lines, [](const Line& l) { return l.choice >= 0; }, choice->tick + 1), nullptr);
    if (c.flag >= 0) {
      const Line* next = first(lines, [&](const Line& l) { return l.flag == c.flag; }, done->tick);
      ASSERT_NE(next, nullptr) << "the versus section";
      EXPECT_LE(next->tick, done->tick + 2);
    } else {
      // The options: the title's mode 2 until the options screen finishes.
      const Line* options = first(lines, [](const Line& l) { return l.title == 2; }, done->tick);
      ASSERT_NE(options, nullptr);
      EXPECT_EQ(options->flag, 22);
    }
  }
}

// The option copies of the card image's save file: (counter, music byte)
// of every block that starts with the option magic.
std::vector<std::pair<std::uint32_t, int>> optionCopies(const std::filesystem::path& image) {
  std::ifstream in(image, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::uint32_t, int>> copies;
  for (std::size_t at = bytes.find("aVpO2000"); at != std::string::npos && at + 14 <= bytes.size();
       at = bytes.find("aVpO2000", at + 1)) {
    std::uint32_t counter = 0;
    for (int i = 3; i >= 0; --i) counter = counter << 8 | static_cast<unsigned char>(bytes[at + 8 + i]);
    copies.emplace_back(counter, static_cast<unsigned char>(bytes[at + 13]));
  }
  return copies;
}

// From the program: a replay chooses "Noption", raises the music three
// steps from 5 (the settings' 50 %), goes down to the save row and saves;
// the blank card image has no save file, so the card-error flow asks
// whether to create it: left and A say yes, A dismisses the message that
// it was made, and the save goes on. The options close back to the title
// menu and the card image's newest option copy holds music byte 204
// (step 8), the settings file 80 %.
TEST_F(TitleRun, AReplayedOptionsVisitSavesTheRaisedMusicToTheCard) {
  const std::vector<Line> plain = trace({"--exit-after-ticks=700"});
  const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
  ASSERT_NE(prompt, nullptr);
  const unsigned start = prompt->tick + 100, down = start + 150, decide = start + 190;
  // The options open some 60 ticks after the decision plus their load and
  // fade; every press then waits 20 ticks for the cursor to rest.
  const unsigned options = decide + 200;
  std::vector<std::pair<unsigned, std::uint16_t>> presses = {
      {start, 0x1000}, {down, 0x0004}, {down + 20, 0x0004}, {decide, 0x0100}};
  unsigned t = options;
  for (std::uint16_t button : {0x0004, 0x0004, 0x0002, 0x0002, 0x0002, 0x0004, 0x0004, 0x0004, 0x0100}) {
    presses.emplace_back(t, button);
    t += 20;
  }
  // The create-file question takes input 20 ticks after it opens; the
  // creation shows its message for 3 s and its closing.
  presses.emplace_back(t + 40, 0x0001);
  presses.emplace_back(t + 60, 0x0100);
  presses.emplace_back(t + 360, 0x0100);
  t += 360;
  const std::filesystem::path data = scratch_.path() / "qstl";
  std::filesystem::create_directories(data);
  {
    std::ofstream out(data / "config.json");
    out << "{\"audio.musicVolume\": 50}";
  }
  const std::vector<Line> lines = trace({"--replay=" + replay(presses, t + 300)});
  const Line* inOptions = first(lines, [](const Line& l) { return l.title == 2; });
  ASSERT_NE(inOptions, nullptr);
  EXPECT_LT(inOptions->tick, options) << "the options opened before the first press";
  const Line* back = first(lines, [](const Line& l) { return l.title == 1; }, inOptions->tick);
  ASSERT_NE(back, nullptr) << "the options closed after the save";
  EXPECT_GT(back->tick, t - 20) << "closed by the save, not before";
  const auto copies = optionCopies(data / "MemoryCardA.USA.raw");
  ASSERT_FALSE(copies.empty()) << "the save made the file";
  const auto newest = *std::max_element(copies.begin(), copies.end());
  EXPECT_EQ(newest.second, 204);
  // The settings file holds the new music volume too: step 8 is 80 %,
  // written by the end of the run although it came within the autosave's
  // delay.
  std::ifstream in(data / "config.json");
  const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(settings.find("\"audio.musicVolume\": 80"), std::string::npos) << settings;
}

// "Nomake" opens the extras; A on entry 0 fades out and plays its movie
// ("/vmf/opening1.vmf", four frames, one caption) until it ends or B stops
// it, the menu fades back in and B returns to the title menu. A movie that
// failed to load would end the run.
TEST_F(TitleRun, AReplayedExtrasVisitPlaysTheFirstMovieAndReturns) {
  test_support::VmfMovieSpec spec;
  for (int i = 0; i < 4; ++i) {
    spec.pictures.push_back(test_support::encode_vmf_picture(test_support::gradient_picture(32, 16, i), 50));
  }
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  builder.add_file("/vmf/opening1.vmf", test_support::write_vmf(spec));
  const std::string captions = "1\n0123_45 0 1\n";
  builder.add_file("/vmf/opening1.ini", std::vector<uint8_t>(captions.begin(), captions.end()));
  test_support::add_game_boot_files(builder, {"/vmf/opening1.vmf", "/vmf/opening1.ini"});
  test_support::write_file(disc_, builder.build());
  const std::vector<Line> plain = trace({"--exit-after-ticks=700"});
  const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
  ASSERT_NE(prompt, nullptr);
  const unsigned start = prompt->tick + 100, down = start + 150, decide = start + 230;
  const unsigned extras = decide + 160, back = extras + 200;
  const std::vector<std::pair<unsigned, std::uint16_t>> presses = {
      {start, 0x1000},     {down, 0x0004},   {down + 20, 0x0004}, {down + 40, 0x0004},
      {down + 60, 0x0004}, {decide, 0x0100}, {extras, 0x0100},   {back, 0x0200}, {back + 60, 0x0200}};
  const ProcessResult r = run({disc_, "--headless-ticks", "--seed=7", "--tick-trace",
                               "--replay=" + replay(presses, back + 200)});
  ASSERT_EQ(r.exit_code, 0) << r.signal << "\n" << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  std::vector<Line> lines;
  std::istringstream in(r.out);
  for (std::string s; std::getline(in, s);) {
    Line l;
    int boot = 0;
    unsigned state = 0;
    if (std::sscanf(s.c_str(), "tick %u flag %d boot %d title %d draws %llu rng %x screens %d scene %d", &l.tick,
                    &l.flag, &boot, &l.title, &l.draws, &state, &l.screens, &l.scene) >= 6) {
      lines.push_back(l);
    }
  }
  const Line* inExtras = first(lines, [](const Line& l) { return l.title == 3; });
  ASSERT_NE(inExtras, nullptr);
  EXPECT_LT(inExtras->tick, extras);
  const Line* menu = first(lines, [](const Line& l) { return l.title == 1; }, inExtras->tick);
  ASSERT_NE(menu, nullptr) << "B returned to the title menu";
  EXPECT_GT(menu->tick, back) << "after the movie";
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

// "Nhiscore" opens the high-score screen (title mode 4); B there fades it
// out, its finished flag brings the title back to its menu.
TEST_F(TitleRun, AReplayedHighScoreVisitReturnsToTheMenuOnB) {
  const std::vector<Line> plain = trace({"--exit-after-ticks=700"});
  const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
  ASSERT_NE(prompt, nullptr);
  const unsigned start = prompt->tick + 100, down = start + 150, decide = start + 210;
  const unsigned back = decide + 200;
  const std::vector<std::pair<unsigned, std::uint16_t>> presses = {
      {start, 0x1000}, {down, 0x0004}, {down + 20, 0x0004}, {down + 40, 0x0004}, {decide, 0x0100}, {back, 0x0200}};
  const std::vector<Line> lines = trace({"--replay=" + replay(presses, back + 200)});
  const Line* scores = first(lines, [](const Line& l) { return l.title == 4; });
  ASSERT_NE(scores, nullptr);
  EXPECT_LT(scores->tick, back);
  const Line* menu = first(lines, [](const Line& l) { return l.title == 1; }, scores->tick);
  ASSERT_NE(menu, nullptr) << "B returned to the title menu";
  EXPECT_GT(menu->tick, back) << "the screen's fade-out came first";
}

}  // namespace
