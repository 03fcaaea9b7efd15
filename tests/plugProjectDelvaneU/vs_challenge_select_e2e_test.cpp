// The versus stage select and the challenge screens reached from the
// title in the real program, on the boot disc with the screens' archives
// and the floor title's. Versus: "Nvs" opens the stage select (scene
// 10041), R on port 0 raises side 1's handicap from 2 to 3, A decides,
// and the battle starts with 5 more of side 1's tufflets (5 a level) than
// a run without the R. Challenge: a card image whose save file the
// story's file screen made, its common data then marked with the key that
// opens the challenge; "Nchallen" opens the course select (10039), A takes
// the course and one player, the course's one floor of 5 s runs its clock
// out, the result (10040) tallies and A saves it to the card, and the
// select comes back; B on the select and yes on its question leave for the
// title, and the challenge chosen there again opens its select anew. Two
// processes trace alike and print no problem.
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
#include <utility>
#include <vector>

#include "support/challenge_files.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/two_player_files.h"
#include "support/vs_select_files.h"

namespace {

using test_support::ProcessResult;

constexpr std::uint16_t kLeft = 0x0001, kDown = 0x0004, kR = 0x0020, kA = 0x0100, kB = 0x0200, kStart = 0x1000;
constexpr int kVsSelect = 10041, kChallengeSelect = 10039, kChallengeResult = 10040;
constexpr int kCreateFileQuestion = 22;
constexpr const char* kImage = "MemoryCardA.USA.raw";
// In an option copy: its header (12), the seven option bytes, the common
// data's version (4) and completion flags (1), 32 story records of three
// ranks, then the challenge flags.
constexpr std::size_t kChallengeFlags = 12 + 7 + 4 + 1 + 32 * 12;

using Presses = std::vector<std::pair<unsigned, std::uint16_t>>;

struct Trace {
  std::vector<std::string> lines;  // "tick" and "world tick" lines
  std::map<unsigned, int> scenes;  // the 2D scene by tick
  std::string err;
};

class SelectRun : public testing::Test {
 protected:
  void SetUp() override {
    auto files = test_support::two_player_title_files();
    for (auto& file : test_support::vs_select_files()) files.push_back(std::move(file));
    for (auto& file : test_support::challenge_files()) files.push_back(std::move(file));
    // One course of one 5 s floor.
    const std::string course =
        "1\r\n4 caveinfo.txt 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1 1 0 3 5.0\r\n";
    files.emplace_back("/user/Ruvel/challenge/stages.txt", std::vector<uint8_t>(course.begin(), course.end()));
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    for (auto& [path, bytes] : test_support::game_boot_files_with(std::move(files))) {
      builder.add_file(path, std::move(bytes));
    }
    disc_ = (scratch_.path() / "selects.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  // A fresh data folder, with a copy of `card` as its card image.
  std::filesystem::path dataHome(const std::filesystem::path& card = {}) {
    const std::filesystem::path home = scratch_.path() / ("home" + std::to_string(++homes_));
    std::filesystem::create_directories(home / "qstl");
    if (!card.empty()) std::filesystem::copy_file(card, home / "qstl" / kImage);
    return home;
  }
  // A card image with the save file, made by the story's file screen on a
  // blank card ("Ngame", yes to making the file, A on its message), whose
  // option copies then hold the key that opens the challenge (their
  // checksums made again).
  std::filesystem::path openedCard() {
    Presses presses = chooseOnTitle(0);
    const Trace asked = play(dataHome(), presses, presses.back().first + 300);
    int question = -1;
    for (const std::string& s : asked.lines) {
      unsigned tick = 0;
      int card = -1;
      const std::size_t at = s.find(" card ");
      if (std::sscanf(s.c_str(), "tick %u", &tick) == 1 && at != std::string::npos &&
          std::sscanf(s.c_str() + at, " card %d", &card) == 1 && card == kCreateFileQuestion) {
        question = static_cast<int>(tick);
        break;
      }
    }
    EXPECT_GT(question, 0) << "the create-file question";
    const auto q = static_cast<unsigned>(question);
    presses.emplace_back(q + 40, kLeft);
    presses.emplace_back(q + 60, kA);
    presses.emplace_back(q + 360, kA);
    const std::filesystem::path home = dataHome();
    play(home, presses, q + 700);
    std::ifstream in(home / "qstl" / kImage, std::ios::binary);
    std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int copies = 0;
    const std::string magic = "aVpO2000";
    for (std::size_t at = 0; at + 0x2000 <= image.size(); at += 0x200) {
      if (!std::equal(magic.begin(), magic.end(), image.begin() + static_cast<std::ptrdiff_t>(at))) continue;
      image[at + kChallengeFlags] |= 1;
      std::uint32_t a = 0, b = 0;
      for (std::size_t i = 0; i + 2 <= 0x1FFC; i += 2) {
        const std::uint32_t word = image[at + i] + 256u * image[at + i + 1];
        a += word;
        b += 0xFFFFu - word;
      }
      const std::uint32_t sum = ((a & 0xFFFFu) << 16) | (b & 0xFFFFu);
      for (int i = 0; i < 4; ++i) image[at + 0x1FFC + i] = static_cast<std::uint8_t>(sum >> (8 * i));
      ++copies;
    }
    EXPECT_GE(copies, 1) << "an option copy";
    const std::filesystem::path card = scratch_.path() / "opened.raw";
    std::ofstream(card, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                 static_cast<std::streamsize>(image.size()));
    return card;
  }
  // A headless run of `ticks` with pad 0 holding each press's buttons for
  // three ticks.
  Trace play(const std::filesystem::path& home, const Presses& presses, unsigned ticks) {
    test_support::ReplayLogBuilder b;
    b.seed = 7;
    b.flags = 1;  // synthetic: the content is not checked
    b.add_presses(presses, ticks);
    const std::string log = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_file(log, b.build());
    std::map<std::string, std::string> env;
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = home.string();
    const ProcessResult r = test_support::run_process(
        {QUISTAL_EXE, disc_, "--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + log,
         "--exit-after-ticks=" + std::to_string(ticks)},
        env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(r.exit_code, 0) << test_support::text_tail(r.err);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    Trace out;
    out.err = r.err;
    std::istringstream in(r.out);
    for (std::string s; std::getline(in, s);) {
      if (s.rfind("world tick ", 0) == 0) out.lines.push_back(s);
      if (s.rfind("tick ", 0) != 0) continue;
      out.lines.push_back(s);
      unsigned tick = 0;
      int scene = -1;
      const std::size_t at = s.find(" 2d ");
      if (std::sscanf(s.c_str(), "tick %u", &tick) == 1 && at != std::string::npos &&
          std::sscanf(s.c_str() + at, " 2d %d", &scene) == 1) {
        out.scenes[tick] = scene;
      }
    }
    return out;
  }
  static int firstTick(const Trace& r, int scene, unsigned from = 0) {
    for (const auto& [tick, s] : r.scenes) {
      if (tick >= from && s == scene) return static_cast<int>(tick);
    }
    return -1;
  }
  static int lastTick(const Trace& r, int scene) {
    int last = -1;
    for (const auto& [tick, s] : r.scenes) {
      if (s == scene) last = static_cast<int>(tick);
    }
    return last;
  }
  // Start, `downs` steps down the title menu and A, timed from the prompt
  // of a run without input.
  Presses chooseOnTitle(int downs) {
    if (prompt_ == 0) {
      const Trace idle = play(dataHome(), {}, 400);
      for (const std::string& s : idle.lines) {
        unsigned tick = 0;
        int screens = -1;
        const std::size_t at = s.find(" screens ");
        if (std::sscanf(s.c_str(), "tick %u", &tick) == 1 && at != std::string::npos &&
            std::sscanf(s.c_str() + at, " screens %d", &screens) == 1 && screens == 2) {
          prompt_ = tick;
          break;
        }
      }
      EXPECT_GT(prompt_, 0u) << "the press-start prompt";
    }
    const unsigned start = prompt_ + 100;
    Presses presses = {{start, kStart}};
    for (int d = 0; d < downs; ++d) presses.emplace_back(start + 150 + 20 * d, kDown);
    presses.emplace_back(start + 190, kA);
    return presses;
  }
  // The "tuffs N" of the first world line.
  static int firstTuffs(const Trace& r) {
    for (const std::string& s : r.lines) {
      const std::size_t at = s.find(" tuffs ");
      int tuffs = -1;
      if (s.rfind("world tick ", 0) == 0 && at != std::string::npos &&
          std::sscanf(s.c_str() + at, " tuffs %d", &tuffs) == 1) {
        return tuffs;
      }
    }
    return -1;
  }

  // Course 0's best one-player score in the newest option copy of a card
  // image (-2 without one).
  static std::int64_t bestScore(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint32_t newest = 0;
    std::int64_t best = -2;
    const std::string magic = "aVpO2000";
    for (std::size_t at = 0; at + 0x2000 <= image.size(); at += 0x200) {
      if (!std::equal(magic.begin(), magic.end(), image.begin() + static_cast<std::ptrdiff_t>(at))) continue;
      std::uint32_t counter = 0;
      for (int i = 3; i >= 0; --i) counter = counter << 8 | image[at + 8 + i];
      if (best != -2 && counter <= newest) continue;
      newest = counter;
      // Past the challenge flags: course 0's flags and spare byte, then
      // its three one-player scores, big-endian.
      const std::size_t score = at + kChallengeFlags + 3;
      best = static_cast<std::int32_t>(std::uint32_t{image[score]} << 24 | std::uint32_t{image[score + 1]} << 16 |
                                       std::uint32_t{image[score + 2]} << 8 | image[score + 3]);
    }
    return best;
  }

  test_support::ScratchDir scratch_{"select-e2e"};
  std::string disc_;
  unsigned prompt_ = 0;
  int homes_ = 0;
  int logs_ = 0;
};

TEST_F(SelectRun, VersusOpensTheStageSelectWhoseRaisedHandicapStartsTheBattle) {
  Presses presses = chooseOnTitle(1);
  const unsigned decided = presses.back().first;
  const Trace probe = play(dataHome(), presses, decided + 400);
  const int select = firstTick(probe, kVsSelect);
  ASSERT_GT(select, static_cast<int>(decided)) << "the versus section opens the stage select";

  // Once faded in: R on port 0, then A; the floor title runs its 15 s.
  const unsigned raise = static_cast<unsigned>(select) + 120, go = raise + 40, ticks = go + 900;
  Presses plain = presses;
  plain.emplace_back(go, kA);
  presses.emplace_back(raise, kR);
  presses.emplace_back(go, kA);
  const Trace raised = play(dataHome(), presses, ticks);
  const Trace again = play(dataHome(), presses, ticks);
  const Trace unraised = play(dataHome(), plain, ticks);
  EXPECT_EQ(raised.lines, again.lines);
  EXPECT_EQ(test_support::folded_lines(raised.lines), "54c08bf09e0535aa x1902") << "the golden digests";
  EXPECT_EQ(test_support::folded_lines(unraised.lines), "6d2c08b576bb049a x1902") << "the golden digests";
  EXPECT_EQ(firstTick(raised, kVsSelect), select);
  EXPECT_GE(lastTick(raised, kVsSelect), static_cast<int>(go)) << "current until the decision";
  EXPECT_EQ(firstTuffs(unraised), 20) << "both sides at 2";
  EXPECT_EQ(firstTuffs(raised), 25) << "side 1 at 3";
}

TEST_F(SelectRun, AChallengeCourseRunsOutItsTimeAndItsResultIsSavedToTheCard) {
  const std::filesystem::path card = openedCard();
  Presses presses = chooseOnTitle(2);
  const unsigned decided = presses.back().first;
  const Trace probe = play(dataHome(card), presses, decided + 400);
  const int select = firstTick(probe, kChallengeSelect);
  ASSERT_GT(select, static_cast<int>(decided)) << "the challenge section opens the course select";

  // B and yes on the question: the way out to the title.
  const unsigned opened = static_cast<unsigned>(select) + 120;
  Presses out = presses;
  out.emplace_back(opened, kB);
  out.emplace_back(opened + 60, kA);
  const Trace left = play(dataHome(card), out, opened + 400);
  int title = -1;
  for (const std::string& s : left.lines) {
    unsigned tick = 0;
    int mode = -1;
    if (std::sscanf(s.c_str(), "tick %u flag %*d boot %*d title %d", &tick, &mode) == 2 && tick > opened &&
        mode >= 0) {
      title = static_cast<int>(tick);
      break;
    }
  }
  EXPECT_GT(title, static_cast<int>(opened)) << "back on the title";

  // The course, then one player in the play-mode window.
  const unsigned course = opened, players = course + 60;
  presses.emplace_back(course, kA);
  presses.emplace_back(players, kA);
  const Trace played = play(dataHome(card), presses, players + 1500);
  const int result = firstTick(played, kChallengeResult, players);
  ASSERT_GT(result, static_cast<int>(players)) << "the result after the time is up";

  // A now and then: held, it runs the tally fast; at its end it asks to
  // save, then says yes and ends the saved message (the last one before
  // the select is back).
  const unsigned tally = static_cast<unsigned>(result) + 60;
  for (unsigned t = tally; t < tally + 300; t += 40) presses.emplace_back(t, kA);
  const unsigned ticks = tally + 1200;
  const std::filesystem::path home = dataHome(card);
  const Trace saved = play(home, presses, ticks);
  const Trace again = play(dataHome(card), presses, ticks);
  EXPECT_EQ(saved.lines, again.lines);
  EXPECT_EQ(test_support::folded_lines(saved.lines), "5bff8343a843ad76 x2622") << "the golden digests";
  const int back = firstTick(saved, kChallengeSelect, static_cast<unsigned>(result));
  EXPECT_GT(back, static_cast<int>(tally)) << "the select again after the save";
  // The newest option copy holds the course's ranked total: its best
  // one-player score, empty (-1) on the card before, is the total now.
  EXPECT_EQ(bestScore(card), -1);
  EXPECT_GE(bestScore(home / "qstl" / kImage), 0) << "the course's best score on the card";
}

// Left for the title and chosen again, the course select opens anew and is
// left again: the first visit's screen archive went with its section (a
// second load of an archive still loaded stops the program).
TEST_F(SelectRun, TheChallengeLeftForTheTitleOpensItsCourseSelectAgain) {
  const std::filesystem::path card = openedCard();
  Presses presses = chooseOnTitle(2);
  const unsigned decided = presses.back().first;
  const Trace probe = play(dataHome(card), presses, decided + 400);
  const int select = firstTick(probe, kChallengeSelect);
  ASSERT_GT(select, static_cast<int>(decided)) << "the challenge section opens the course select";
  // B and yes on the question, then the title's prompt again.
  const auto leave = [&](unsigned opened) {
    presses.emplace_back(opened, kB);
    presses.emplace_back(opened + 60, kA);
  };
  const auto promptAfter = [](const Trace& r, unsigned from) {
    for (const std::string& s : r.lines) {
      unsigned tick = 0;
      if (std::sscanf(s.c_str(), "tick %u", &tick) == 1 && tick > from && s.find(" screens 2") != std::string::npos) {
        return tick;
      }
    }
    return 0u;
  };
  const unsigned opened = static_cast<unsigned>(select) + 120;
  leave(opened);
  const Trace left = play(dataHome(card), presses, opened + 900);
  const unsigned prompt = promptAfter(left, opened);
  ASSERT_GT(prompt, opened) << "the title's prompt after the challenge";
  // Start, two down the menu and A: the challenge again.
  presses.emplace_back(prompt + 100, kStart);
  presses.emplace_back(prompt + 250, kDown);
  presses.emplace_back(prompt + 270, kDown);
  presses.emplace_back(prompt + 290, kA);
  const Trace again = play(dataHome(card), presses, prompt + 700);
  const int reopened = firstTick(again, kChallengeSelect, prompt);
  ASSERT_GT(reopened, static_cast<int>(prompt + 290)) << "the course select a second time";
  leave(static_cast<unsigned>(reopened) + 120);
  const Trace twice = play(dataHome(card), presses, static_cast<unsigned>(reopened) + 1000);
  EXPECT_GT(promptAfter(twice, static_cast<unsigned>(reopened)), static_cast<unsigned>(reopened))
      << "the title's prompt after the second visit";
  EXPECT_EQ(test_support::folded_lines(twice.lines), "f0b59544268b6f99 x2224") << "the golden digests";
}

}  // namespace

