// The game's own main inside the real program: on a synthetic disc a
// headless harness run boots, runs the boot section and the title, and
// ends by itself at its tick limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>
#include <vector>
#include <string>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/movie_files.h"
#include "support/story_files.h"
#include "support/obstacle_files.h"
#include "support/world_writers.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

class GameBoot : public testing::Test {
 protected:
  void SetUp() override { disc_ = writeDisc("tufflet2.iso", {}); }
  std::string writeDisc(const std::string& name, const std::vector<std::string>& skip) {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::add_game_boot_files(builder, skip);
    const std::string path = (scratch_ / name).string();
    test_support::write_file(path, builder.build());
    return path;
  }
  ProcessResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), QUISTAL_EXE);
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "QSTL_TICK_DELAY_US"});
  }
  test_support::ScratchDir scratch_{"game-boot-e2e"};
  std::string disc_;
};

TEST_F(GameBoot, HeadlessRunBootsAndEndsAtItsTickLimit) {
  const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=300"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  // The game's own lines only: its banner and the card manager's sizes.
  EXPECT_EQ(r.out,
            "bootup -----------------------\nsizeof(PlayerInfo): 49152 BLOCKSIZE 49152 padding:60 \n");
  EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

// The harness counts the boot section's frames as ticks: a limit of 20 ends
// the run inside the boot section, whose session starts at boot, and the
// checksum log's end line names tick 20. Two runs with one seed write the
// same log.
TEST_F(GameBoot, TheHarnessCountsTheBootSectionsFrames) {
  std::string logs[2];
  for (int i = 0; i < 2; ++i) {
    const std::string log = (scratch_.path() / ("boot" + std::to_string(i) + ".cksum")).string();
    const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=20", "--seed=7",
                                 "--checksum-log=" + log});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("qstl: net: session start seed=7 start=boot"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qstl: net: session end ticks=20 "), std::string::npos) << r.err;
    std::ifstream in(log);
    logs[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(logs[0].find("\nE 20 "), std::string::npos) << logs[0];
  EXPECT_EQ(logs[0], logs[1]);
}

// The per-tick trace: one line a frame, the loading frames (not simulated)
// at the tick they wait in, the flag moving from the boot section (0) to
// the title (22) and the run ending at tick 120; the same for two runs with
// one seed, with nothing else on standard output but the game's own lines.
TEST_F(GameBoot, TwoRunsPrintTheSameTickTrace) {
  std::string outs[2];
  for (std::string& out : outs) {
    const ProcessResult r =
        run({disc_, "--headless-ticks", "--exit-after-ticks=120", "--seed=11", "--tick-trace"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    out = r.out;
  }
  EXPECT_EQ(outs[0], outs[1]);
  std::istringstream in(outs[0]);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "bootup -----------------------");
  std::getline(in, line);
  EXPECT_EQ(line.rfind("sizeof(PlayerInfo)", 0), 0u);
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "tick 0 flag 0 boot 0 title -1 draws 0 rng 0000000b");
  unsigned previous = 0;
  for (const std::string& l : lines) {
    unsigned tick = 0;
    ASSERT_EQ(std::sscanf(l.c_str(), "tick %u flag", &tick), 1) << l;
    EXPECT_TRUE(tick == previous || tick == previous + 1) << l;
    previous = tick;
  }
  EXPECT_EQ(previous, 120u);
  EXPECT_NE(lines.back().find(" flag 22 "), std::string::npos) << lines.back();
}

// The boot (about 60 frames with the logos skipped), then the title: its
// scenes, screens, high-score archive and resident archives load and it
// waits on its menu until the tick limit. With a versus stage the harness
// starts the game from the title on its 30th menu frame (flag 30).
TEST_F(GameBoot, TheBootEndsOnTheTitleWhichTheStageRunLeavesForVersus) {
  const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=600", "--seed=3", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("bootup -----------------------\nsizeof(PlayerInfo): 49152 BLOCKSIZE 49152 padding:60 \n", 0),
            0u);
  EXPECT_NE(r.out.find(" flag 0 boot 10 title -1 "), std::string::npos);
  EXPECT_NE(r.out.find("tick 600 flag 22 boot -1 title 1 "), std::string::npos) << r.out.substr(r.out.size() - 400);
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;

  // The stage's session starts with the versus section's world, so this
  // run ends at its limit there. The seed is the run's own: this disc's
  // floor has three rooms, and on some clock seeds it has fewer item slots
  // than the stage's five yellow marbles, which stops the program.
  const ProcessResult vs =
      run({disc_, "--headless-ticks", "--exit-after-ticks=200", "--vs-stage=0", "--seed=3", "--tick-trace"});
  EXPECT_EQ(vs.exit_code, 0) << vs.err << vs.out.substr(vs.out.size() > 400 ? vs.out.size() - 400 : 0);
  std::istringstream in(vs.out);
  int titleFrames = 0;
  bool versus = false;
  for (std::string line; std::getline(in, line) && !versus;) {
    if (line.find(" flag 22 boot -1 title 1 ") != std::string::npos) ++titleFrames;
    versus = line.find(" flag 30 ") != std::string::npos;
  }
  EXPECT_TRUE(versus) << vs.out.substr(0, 2000) << vs.err;
  EXPECT_EQ(titleFrames, 30);
}

// Left alone on the title for 43 seconds, the game plays its idle demo (a
// movie under the demo's logo) and comes back to the title when the movie
// ends; the boot disc carries what the demo reads, so the run ends at its
// limit with nothing to report.
// The tick number of the trace line holding `at`.
int tickOfLine(const std::string& out, std::size_t at) {
  const std::size_t start = out.rfind("tick ", at);
  return start == std::string::npos ? -1 : std::atoi(out.c_str() + start + 5);
}

// The idle demo's trace (seed 3, 3000 ticks): the run's tick lines.
std::string tickLines(const std::string& out) {
  std::istringstream in(out);
  std::string lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("tick ", 0) == 0) lines += line + "\n";
  return lines;
}

// How many ticks of a run waited `delayUs` by its own count (the boot's
// waits come on top of its ticks), -1 when it gives none.
int delayedTicks(const std::string& err, int delayUs) {
  const std::regex line("qstl: test aid: ([0-9]+) ticks waited " + std::to_string(delayUs) + " us each");
  std::smatch m;
  return std::regex_search(err, m, line) ? std::stoi(m[1].str()) : -1;
}

// The demo's movie (12 pictures at 30 a second, two retraces a tick) lasts
// the same ticks on any host: the title is back 45 ticks after the demo
// starts.
TEST_F(GameBoot, LeftOnTheTitleTheIdleDemoPlaysAMovieAndComesBack) {
  const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=3000", "--seed=3", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  const std::size_t demo = r.out.find(" flag 23 ");
  ASSERT_NE(demo, std::string::npos) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
  const std::size_t back = r.out.find(" title 0 ", demo);
  ASSERT_NE(back, std::string::npos) << "back on the title after the movie";
  EXPECT_EQ(tickOfLine(r.out, back) - tickOfLine(r.out, demo), 45) << r.out.substr(demo, 4000);
  EXPECT_NE(r.out.find("tick 3000 "), std::string::npos);
}

// A host that spends a millisecond more on every tick (so the host's
// retraces come about 16 times as often per tick) plays the demo tick for
// tick.
TEST_F(GameBoot, AHostSlowedOnEveryTickPlaysTheIdleDemoTickForTick) {
  const std::vector<std::string> args = {disc_, "--headless-ticks", "--exit-after-ticks=3000", "--seed=3",
                                         "--tick-trace"};
  const ProcessResult plain = run(args);
  const ProcessResult slow = run(args, {{"QSTL_TICK_DELAY_US", "1000"}});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_EQ(slow.exit_code, 0) << slow.err;
  const std::string trace = tickLines(plain.out);
  ASSERT_NE(trace.find(" flag 23 "), std::string::npos) << "the demo ran";
  EXPECT_EQ(tickLines(slow.out), trace);
  EXPECT_GE(delayedTicks(slow.err, 1000), 3000) << "the delay took effect on every tick: " << slow.err;
  EXPECT_EQ(plain.err.find("test aid"), std::string::npos) << plain.err;
}

// Every file the boot reads, left out in turn, ends the run with that
// file's own line and a failure status, never a hang. The enemy list is
// optional: without it the preload lists the rest. The files are dealt out
// to four shards, each a test of its own, so that the suite runs their
// program runs side by side.
constexpr int kMissingFileShards = 4;
class GameBootMissingFile : public GameBoot, public testing::WithParamInterface<int> {};

TEST_P(GameBootMissingFile, EachMissingBootFileEndsTheRunWithItsOwnLine) {
  const struct {
    const char* path;
    const char* line;  // empty: the run ends normally
  } cases[] = {
      {"/AudioRes/TSound.aaf", "PANIC: T2Assert in \"src\\sysVTU\\system\""},
      {"/AudioRes/Banks/t.aw", ""},  // the global scene loads without its waves
      {"/AudioRes/Banks/u.aw", ""},
      {"/AudioRes/Banks/v.aw", ""},
      {"/AudioRes/Seqs/Seq.arc", "PANIC: not find(se.bms) in \"src/plugProjectFaldrinU/TSSeq\""},
      {"/AudioRes/Conductor.arc", "PANIC: T2Assert in \"src/plugProjectFaldrinU/TSGame\""},
      {"/AudioRes/Key.arc", "PANIC: T2Assert in \"src/plugProjectFaldrinU/TSGame\""},
      {"/user/Dresmer/BgmList.txt", "PANIC: T2Assert in \"src/plugProjectFaldrinU/TSTufSceneMgr\""},
      {"/user/Dresmer/StreamList.txt", "PANIC: T2Assert in \"src/plugProjectFaldrinU/TSTufSceneMgr\""},
      {"/message/font_foreign.szs", "PANIC: T2Assert in \"src\\sysVTU\\messageMgr\""},
      {"/user/Gorvath/arc/gameTex.szs", "PANIC: T2Assert in \"src\\sysVTU\\messageMgr\""},
      {"/message/mesRes_eng.szs", "PANIC: T2Assert in \"src\\sysVTU\\messageMgr\""},
      {"/user/Tresh/Pellet/us/pelletlist_us.szs", "PANIC: no pelletlist.szs\n"},
      {"/user/Tresh/stages.txt", "stage list \"user/Tresh/stages.txt\" is missing from the disc"},
      {"/enemy/enemyResList.txt", ""},
      // The falling rocks', the Sarai's, the Tobi's, the Hanachirashi's, the
      // bombs', the bomb runners' and the Tanks' models and motions, the
      // Hanachirashi's material animations, the bomb runner's and the Tank
      // kinds' bodies: the versus sections'.
      {"/enemy/data/Rock/model.szs", ""},
      {"/enemy/data/Rock/anim.szs", ""},
      {"/enemy/data/Sarai/model.szs", ""},
      {"/enemy/data/Sarai/anim.szs", ""},
      {"/enemy/data/Tobi/model.szs", ""},
      {"/enemy/data/Tobi/anim.szs", ""},
      {"/enemy/data/Hanachirashi/model.szs", ""},
      {"/enemy/data/Hanachirashi/anim.szs", ""},
      {"/enemy/data/Hanachirashi/hanachirashi_model.btk", ""},
      {"/enemy/data/Hanachirashi/hanachirashi_model.brk", ""},
      {"/enemy/data/Bomb/model.szs", ""},
      {"/enemy/data/Bomb/anim.szs", ""},
      {"/enemy/data/FireOtakara/model.szs", ""},
      {"/enemy/data/FireOtakara/anim.szs", ""},
      {"/enemy/data/BombOtakara/otakara_bomb_s3tc.bti", ""},
      {"/enemy/data/Tank/model.szs", ""},
      {"/enemy/data/Tank/anim.szs", ""},
      {"/enemy/data/Tank/fire_butadokkuri_main_s3tc.bti", ""},
      {"/enemy/data/Wtank/mizu_butadokkuri_main_s3tc.bti", ""},
      {"/user/Gorvath/arc/boot_us.szs", "PANIC: T2Assert in \"src\\sysVTU\\bootSection\""},
      {"/new_screen/eng/res_hiscoreTexture.szs", "PANIC: arcName = /new_screen/eng/res_hiscoreTexture.szs\n"},
      {"/user/Arvell/tuff/tuffs.szs", "PANIC: /user/Arvell/tuff/tuffs.szs : mount failed !!\n"},
      // The captains' texts and the tuffs' parameters: the game sections'.
      {"/user/Arvell/tuff/texts.szs", ""},
      {"/user/Tresh/tuff/tuffParms.txt", ""},
      {"/user/Arvell/onyon/arc.szs", "PANIC: user/Arvell/onyon/arc.szs : mount failed !!\n"},
      // The nests' texts, pod and ship: the game sections'.
      {"/user/Arvell/onyon/texts.szs", ""},
      {"/user/Arvell/pod/arc.szs", ""},
      {"/user/Arvell/ufo/arc.szs", ""},
      // The nests' landing spot: the game sections'.
      {"/user/Arvell/effect/modeleffect.szs", ""},
      // Read by the game sections only.
      {"/user/Tresh/time/time.ini", ""},
      {"/user/Arvell/mizu.bti", ""},
      {"/user/Arvell/texCaster/arc.szs", ""},
      {"/user/Arvell/map/waterbox.szs", ""},
      {"/user/Arvell/map/waterbox2p.szs", ""},
      {"/user/Jossi/mapunits/caveinfo/caveinfo.txt", ""},
      {"/user/tresh/vs/stages.txt", ""},
      {"/user/Dresmer/ChallengeBgmList.txt", ""},
      {"/user/Ruvel/challenge/stages.txt", ""},
      {"/user/Eskelin/Rumble/rumbleParms.txt", ""},
      {"/user/Eskelin/Rumble/rumbleData.txt", ""},
      {"/user/Eskelin/Camera/groundCameraParms.txt", ""},
      {"/user/Eskelin/Camera/caveCameraParms.txt", ""},
      {"/user/Bostrin/effect/game.qpc", ""},
      {"/user/Bostrin/effect/eff2d_game2d.qpc", ""},
      // The title's 2D particle file.
      {"/user/Bostrin/effect/eff2d_game2d.jpc",
       "PANIC: ParticleResource (user/Bostrin/effect/eff2d_game2d.jpc) not found\n in \"particle2dMgr\""},
      // The title's archives: the screens', the scene's and the season's
      // background: seed 7 draws summer, and the other seasons are not read.
      {"/new_screen/eng/title.szs", "PANIC: T2Assert in \"src/plugProjectBostrinU/bosMainTitleMgr\""},
      {"/user/Bostrin/title/title.szs", "PANIC: T2Assert in \"src/plugProjectBostrinU/bosT2Title\""},
      {"/user/Bostrin/title/bg_spring.szs", ""},
      {"/user/Bostrin/title/bg_summer.szs", "PANIC: T2Assert in \"src/plugProjectBostrinU/bosT2Title\""},
      {"/user/Bostrin/title/bg_autumn.szs", ""},
      {"/user/Bostrin/title/bg_winter.szs", ""},
      {"/new_screen/eng/res_hiscore.szs", ""},  // read only when the high scores open
      {"/new_screen/eng/option_us.szs", "PANIC: T2Assert in \"src/plugProjectBostrinU/bosScreenOption\""},
      {"/new_screen/eng/omake.szs", "PANIC: T2Assert in \"src/plugProjectBostrinU/bosOmakeMgr\""},
      {"/memoryCard/memoryCardHeader.szs", "PANIC: T2Assert in \"src\\sysVTU\\tufflet2MemoryCardMgr\""},
      // The options' save menu and card messages, loaded with the title.
      {"/new_screen/eng/memory_card.szs", "PANIC: T2Assert in \"src/plugProjectBostrinU/bosScreenMemoryCard\""},
      {"/new_screen/eng/info_window.szs", "PANIC: T2Assert in \"src/plugProjectBostrinU/bosScreenSaveMenu\""},
      // The story's file screen: read only when a story starts.
      {"/new_screen/eng/file_select.szs", ""},
      {"/user/Bostrin/effect/eff2d_file_select.jpc", ""},
      // The versus card pictures: read by the versus section only.
      {"/user/Arvell/vstex/arc.szs", ""},
  };
  // The generated cave floors' map units and their list: read by the game
  // sections only.
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& c : cases) all.emplace_back(c.path, c.line);
  for (const auto& file : test_support::map_unit_files(test_support::synthetic_map_units())) {
    all.emplace_back(file.first, "");
  }
  // The obstacles' and ways out's archives: read by the game sections only.
  for (const auto& file : test_support::obstacle_files()) all.emplace_back(file.first, "");
  // The world map's particle file and archive, the final result's image, the course's
  // map and the opening movie: read by the story only.
  for (const auto& file : test_support::story_files()) all.emplace_back(file.first, "");
  // The idle demo's movies and logo: read after 43 idle seconds on the title.
  for (const auto& file : test_support::demo_movie_files()) all.emplace_back(file.first, "");
  ASSERT_EQ(all.size(), test_support::game_boot_manifest().size());
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < all.size(); i += kMissingFileShards) {
    const auto& [path, line] = all[i];
    SCOPED_TRACE(path);
    const struct {
      const char* path;
      const char* line;
    } c = {path.c_str(), line.c_str()};
    const std::string disc = writeDisc("missing.iso", {c.path});
    const ProcessResult r = run({disc, "--headless-ticks", "--exit-after-ticks=600", "--seed=7"});
    if (c.line[0] == '\0') {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      continue;
    }
    EXPECT_TRUE(r.exit_code != 0 || r.signal != 0);
    EXPECT_NE((r.out + r.err).find(c.line), std::string::npos) << r.out << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, GameBootMissingFile, testing::Range(0, kMissingFileShards));

// The sound system is built at boot and plays through the port's mixer:
// with the audio dump set the run writes a WAV of its output; with audio
// disabled the same run prints the same per-tick lines, so the sound layer
// never draws from the game's random generator.
TEST_F(GameBoot, TheSoundPlaysIntoTheDumpAndNeverMovesTheGamesTrace) {
  const std::string dump = (scratch_.path() / "boot.wav").string();
  std::map<std::string, std::string> extra;
  const auto runWith = [&](const std::map<std::string, std::string>& env) {
    std::vector<std::string> args = {QUISTAL_EXE, disc_, "--headless-ticks", "--exit-after-ticks=300", "--seed=5",
                                     "--tick-trace"};
    std::map<std::string, std::string> all = env;
    all["SDL_AUDIO_DRIVER"] = "dummy";
    all["SDL_VIDEO_DRIVER"] = "dummy";
    all["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, all, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  };
  const ProcessResult on = runWith({{"QSTL_AUDIO_DUMP", dump}});
  ASSERT_EQ(on.exit_code, 0) << on.err;
  EXPECT_EQ(on.err.find("[error]"), std::string::npos) << on.err;
  std::ifstream wav(dump, std::ios::binary);
  ASSERT_TRUE(wav.good()) << "the dump was written";
  std::string bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  const ProcessResult off = runWith({{"QSTL_AUDIO", "0"}});
  ASSERT_EQ(off.exit_code, 0) << off.err;
  EXPECT_EQ(off.out, on.out) << "the same ticks with and without audio";
}

// A headless run's sound output keeps time with its ticks: its dump holds
// whole 560-frame blocks, 533 1/3 frames for each of the boot's one-retrace
// ticks (600 ticks: 571 or 572 blocks, by where the carry stands), and a
// host slowed on every tick dumps the same bytes and traces the same ticks.
TEST_F(GameBoot, AHeadlessRunsDumpHoldsEachTicksShareOfTheOutput) {
  const auto runFor = [&](int ticks, const std::string& name, std::map<std::string, std::string> env) {
    const std::string dump = (scratch_.path() / name).string();
    env["QSTL_AUDIO_DUMP"] = dump;
    const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=" + std::to_string(ticks),
                                 "--seed=5", "--tick-trace"},
                                env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::ifstream wav(dump, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    return std::make_tuple(tickLines(r.out), bytes, r.err);
  };
  const auto [shortTrace, shortDump, shortErr] = runFor(300, "short.wav", {});
  const auto [longTrace, longDump, longErr] = runFor(900, "long.wav", {});
  ASSERT_GT(shortDump.size(), 44u);
  ASSERT_EQ((shortDump.size() - 44) % 2240, 0u);
  ASSERT_EQ((longDump.size() - 44) % 2240, 0u);
  const std::size_t blocks = (longDump.size() - shortDump.size()) / 2240;
  EXPECT_TRUE(blocks == 571 || blocks == 572) << blocks;
  EXPECT_EQ(longDump.substr(0, shortDump.size()), shortDump) << "the longer run begins with the shorter one";
  const auto [slowTrace, slowDump, slowErr] = runFor(900, "slow.wav", {{"QSTL_TICK_DELAY_US", "2000"}});
  EXPECT_GE(delayedTicks(slowErr, 2000), 900) << "the delay took effect on every tick: " << slowErr;
  EXPECT_EQ(slowTrace, longTrace);
  EXPECT_TRUE(slowDump == longDump) << slowDump.size() << " bytes against " << longDump.size();
}

// Outside a headless run the section loop waits for each retrace: 60 ticks
// take about a second, not a burst. The paced run's one clock check: at
// least 900 ms for 60 ticks of 16.7 ms, a lower bound a loaded host only
// makes easier to meet.
TEST_F(GameBoot, APacedRunWaitsForTheRetraceClock) {
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = run({disc_, "--exit-after-ticks=60"});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
}

}  // namespace
