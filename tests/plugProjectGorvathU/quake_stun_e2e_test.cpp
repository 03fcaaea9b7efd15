// The stun stars over an enemy a purple tufflet's dive shakes, through the
// real program: the challenge floor of the enemy families' disc (seed 34
// puts the one enemy some 510 units behind captain 0's start, to his
// right) with ten purple leaves, and a Kovodizo that sees only what
// touches it (so it waits on its spot), lives long (1,000), is stunned by
// every quake it stands in (fp37 1) for 2 s (fp38). Captain 0 whistles
// the ten, walks toward the Kovodizo, turns so that his cursor lies by
// it and throws a purple tufflet every second. A run with the tick
// trace prints "stun tick T quake TYPE" where a quake reaches an enemy on
// the floor, "stun tick T stars TYPE at X Y Z" where its stun starts and
// its stars are made, and "stun tick T stars gone TYPE" where they go.
// The disc's particle file holds the stars (657) beside the boot disc's
// effects. On the same floor a Kovodizo born by a drop waits hidden above
// its spot ("drop tick T wait TYPE at X Y Z") and drops when the captain
// comes by ("drop tick T drop ..."). With the large thief on the
// Kovodizo's spot, the captain stands across its route and his thrown
// purple tufflets press it to death. With a fluff plant on that spot, his
// dives come down beside it, and each one's quake sways it and blows its
// fluff ("plant tick" and "particle tick" lines) with nothing touching
// it. With two ElecBugs on the spots, the arc of their discharge
// shocks a tufflet ("arc tick" lines) and a dive's quake beside one
// throws it on its back. The digests have a golden, and the digests and
// the stun, drop, plant, particle and arc lines are the same in a second
// run and in the replay of the recorded run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/game_particle_files.h"
#include "support/process.h"
#include "support/qpa_writer.h"
#include "support/replay_log_builder.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of four rooms: one Kovodizo and one pellet plant on "teki A"
// spots and one red Vodizo on a "teki B" spot, each fixed (weight 10).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nKovodizo 10 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";
// The Kovodizo's parameters: life 1,000 (fp00), a sight of 1 (fp12), a
// bite within 90 (fp22) at any angle (fp23) for 1 (fp24), no life
// recovery (fp31), stunned by every quake (fp37) for 2 s (fp38).
constexpr const char* kStunnedKovodizo =
    "_eof\nfp00 4 1000.0\nfp12 4 1.0\nfp22 4 90.0\nfp23 4 180.0\nfp24 4 1.0\nfp31 4 0.0\nfp37 4 1.0\nfp38 4 2.0\n_eof\n"
    "fp03 4 60.0\n_eof\n";
// The course with ten purple leaves, 300 s.
constexpr const char* kPurpleStages =
    "1\r\n1 caveinfo.txt 0 0 0 0 0 0 0 0 0 10 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1\r\n";

// The game's particle file with the stun stars more: the boot disc's
// effects and the stars (657).
std::vector<std::uint8_t> starredParticleFile() {
  auto resource = [](std::uint16_t id, std::uint32_t userWord, float rate, std::int16_t life) {
    test_support::QpaEmitter e;
    e.user_word = userWord;
    e.rate = rate;
    e.lifetime = life;
    e.max_frame = 0;
    e.vel_omni = 1.0f;
    test_support::QpaShape shape;
    shape.size_x = 8.0f;
    shape.size_y = 8.0f;
    return test_support::QpaResource{id, {test_support::qpa_emitter(e), test_support::qpa_base_shape(shape)}};
  };
  return test_support::qpa_container({resource(82, 0x22, 2.0f, 20), resource(83, 0x22, 1.0f, 15),
                                      resource(355, 0x10, 2.0f, 10),
                                      resource(test_support::kDrawnParticleId, 0x04, 4.0f, 40),
                                      resource(657, 0x22, 1.0f, 20)});
}

class QuakeStunRun : public test_support::GameRunTest {
 protected:
  explicit QuakeStunRun(const char* scratch = "quake-stun-e2e", const char* caveInfo = kCaveInfo)
      : GameRunTest(scratch), caveInfo_(caveInfo) {}
  void SetUp() override {
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    const std::string stagesPath = "/user/Ruvel/challenge/stages.txt";
    const std::string particlesPath = "/user/Bostrin/effect/game.qpc";
    test_support::DiscImageBuilder builder =
        test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt", stagesPath, particlesPath});
    builder.add_file(particlesPath, particleFile());
    for (auto& [path, bytes] : familyFiles()) builder.add_file(path, std::move(bytes));
    builder.add_file(caveInfoPath, std::vector<std::uint8_t>(caveInfo_.begin(), caveInfo_.end()));
    const std::string stages = kPurpleStages;
    builder.add_file(stagesPath, std::vector<std::uint8_t>(stages.begin(), stages.end()));
    writeDisc(builder);
  }
  // The game's particle file of the disc.
  virtual std::vector<std::uint8_t> particleFile() const { return starredParticleFile(); }
  // The families' files: the Kovodizo reading its parameters above.
  virtual std::vector<std::pair<std::string, std::vector<std::uint8_t>>> familyFiles() const {
    return test_support::enemy_family_files_with_parms("Kovodizo", kStunnedKovodizo);
  }
  static constexpr unsigned kTicks = 600;
  // Captain 0's pad on seed 34, whose floor puts the Kovodizo some 510
  // from his start, behind him and to his right: B over [100, 115)
  // whistles the ten purple leaves into his squad; the stick back and to
  // the right over [140, `walkEnd`) walks him toward it, and a push
  // (`touchX`, `touchY`) over the next 4 ticks turns him so that his
  // cursor lies by it; from 25 ticks after the walk, A held for three
  // ticks every 30, until 242 after it, throws a purple tufflet each time.
  static std::vector<std::uint8_t> walkScript(unsigned walkEnd, int touchX, int touchY) {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    b.seed = 34;
    for (unsigned t = 0; t < kTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (t >= 100 && t < 115) record[1] = 0x02;  // B
      if (t >= 140 && t < walkEnd) {
        record[2] = 62;
        record[3] = 77;
      }
      if (t >= walkEnd && t < walkEnd + 4) {
        record[2] = static_cast<std::uint8_t>(touchX);
        record[3] = static_cast<std::uint8_t>(touchY);
      }
      if (t >= walkEnd + 25 && t < walkEnd + 242 && (t - walkEnd - 25) % 30 < 3) record[1] = 0x01;  // A
      b.add_record(record);
    }
    return b.build();
  }
  // He stops some 140 short of the Kovodizo's spot, turned a little aside
  // from it, so that each dive comes down beside the enemy there.
  static std::vector<std::uint8_t> padScript() { return walkScript(206, 40, 91); }
  // The lines of a run's output that start with `prefix`, in order.
  static std::vector<std::string> linesOf(const std::string& out, const char* prefix) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  std::string caveInfo_;
};

TEST_F(QuakeStunRun, APurpleDiveStunsTheKovodizoUnderItsStarsAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "quake-stun.iso", "quake-stun-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // The dive that lands by the Kovodizo (type 1) shakes it; 4 ticks on,
  // back on the floor, it is stunned and the stars come over it. The
  // next dive's quake takes the stars off while it shakes it again, and
  // they come back with the stun going on; they go when the stun's 2 s
  // (61 ticks under the stars) are up.
  const std::vector<std::string> stun = linesOf(recorded.out, "stun tick ");
  EXPECT_EQ(stun, (std::vector<std::string>{"stun tick 452 quake 1", "stun tick 456 stars 1 at 397.6 13.7 707.5",
                                            "stun tick 482 stars gone 1", "stun tick 482 quake 1",
                                            "stun tick 486 stars 1 at 397.7 14.4 707.4",
                                            "stun tick 521 stars gone 1"}));
  // The Kovodizo waits on its spot until the dives; then shaken off its
  // feet by them, it turns and waits again after the stun.
  const std::vector<std::string> kovodizo = test_support::enemy_state_trace(lines, "1");
  EXPECT_EQ(kovodizo, (std::vector<std::string>{"wait", "Flick", "turn", "wait"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "0c083cdfa228fb4a x596") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(linesOf(again.out, "stun tick "), stun) << log;
  }
}

// The same floor with the Kovodizo born by a drop ("$" before its name):
// it waits hidden 300 above its spot until a captain or a tufflet comes
// within its private distance, then drops.
constexpr const char* kDropCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\n$Kovodizo 10 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";

class DropWaitRun : public QuakeStunRun {
 protected:
  DropWaitRun() : QuakeStunRun("drop-wait-e2e", kDropCaveInfo) {}
};

TEST_F(DropWaitRun, TheHiddenKovodizoDropsWhenTheCaptainComesByAlikeInTwoRunsAndTheReplay) {
  // He walks on 6 ticks more, into the hidden Kovodizo's distance.
  const RecordedRun recording = recordPadRun(walkScript(212, 31, 38), "drop-wait.iso", "drop-wait-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // Born hidden 300 above the floor, 50 off its spot, it waits there and
  // drops just as the captain's walk toward it ends; landed, it is
  // shaken and stunned by the dives as the placed one is.
  const std::vector<std::string> drop = linesOf(recorded.out, "drop tick ");
  EXPECT_EQ(drop, (std::vector<std::string>{"drop tick 3 wait 1 at 423.9 300.0 667.8",
                                            "drop tick 218 drop 1 at 423.9 300.0 667.8"}));
  const std::vector<std::string> stun = linesOf(recorded.out, "stun tick ");
  ASSERT_GE(stun.size(), 2u);
  EXPECT_EQ(stun[0], "stun tick 338 quake 1");
  EXPECT_EQ(stun[1], "stun tick 344 stars 1 at 428.9 10.6 668.5") << "on the floor";

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "de9422ab6607206e x596") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(linesOf(again.out, "drop tick "), drop) << log;
    EXPECT_EQ(linesOf(again.out, "stun tick "), stun) << log;
  }
}

// The same floor with the large thief on the "teki A" spot in the
// Kovodizo's place: the cave generator lays it where the Kovodizo stood,
// and it walks its route from there.
constexpr const char* kLargeThiefCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nOoPanModoki 10 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";

// The large thief with life 20 that does not come back (fp31 0): two
// presses of 10 kill it.
class PurplePressRun : public QuakeStunRun {
 protected:
  PurplePressRun() : QuakeStunRun("purple-press-e2e", kLargeThiefCaveInfo) {}
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> familyFiles() const override {
    return test_support::enemy_family_files_with_parms(
        {{"Kovodizo", kStunnedKovodizo}, {"OoPanModoki", "_eof\nfp00 4 20.0\nfp31 4 0.0\n_eof\n_eof\n"}});
  }
  static constexpr unsigned kPressTicks = 760;
  // On seed 34 captain 0 whistles the ten purple leaves (B over [100,
  // 115)), walks forward (the stick over [140, 160)), which takes him some
  // 100 along -z, and a push to his right over [160, 164) turns him to
  // face -x across the thief's route, where it comes back from the far
  // side of the floor; from 596 an A every 10 ticks throws a tufflet
  // whenever one is at hand.
  static std::vector<std::uint8_t> pressScript() {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    b.seed = 34;
    for (unsigned t = 0; t < kPressTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (t >= 100 && t < 115) record[1] = 0x02;  // B
      if (t >= 140 && t < 160) record[3] = static_cast<std::uint8_t>(-100);
      if (t >= 160 && t < 164) record[2] = 100;
      if (t >= 596 && (t - 596) % 10 < 3) record[1] = 0x01;  // A
      b.add_record(record);
    }
    return b.build();
  }
};

// Only purple tufflets (colour 3) press the large thief.
TEST_F(PurplePressRun, ThrownPurpleTuffletsPressTheLargeThiefToDeathAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording = recordPadRun(pressScript(), "purple-press.iso", "purple-press-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kPressTicks - 10) << tail(recorded.out);

  // The thief (40) comes up from its nest and walks its route; a thrown
  // purple tufflet comes down on it at 688 and presses it (damage): 10 of
  // its life. It waits, walks on, and the next comes down on it at 718:
  // the second press takes the rest, and it dies (732) where it was
  // pressed, leaving its carcass there (742), which the floor's look for
  // the challenge key passes over (only items are keys).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "40"),
            (std::vector<std::string>{"appear", "walk", "damage", "wait", "walk", "damage", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(linesOf(recorded.out, "hurt tick "), "40:0"),
            (std::vector<std::pair<unsigned, int>>{{689, 10}, {719, 0}}));
  unsigned pressed = 0, dead = 0, carcass = 0;
  float x = 0.0f, z = 0.0f;
  for (const std::string& line : lines) {
    const std::string state = test_support::enemy_state_on(line, "40");
    if (pressed == 0 && state == "damage") pressed = test_support::trace_tick(line);
    if (dead == 0 && state == "dead") dead = test_support::trace_tick(line);
    if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(pressed, 688u);
  EXPECT_EQ(dead, 732u);
  EXPECT_EQ(carcass, 742u);
  EXPECT_NEAR(x, 653.7f, 1.0f);
  EXPECT_NEAR(z, 93.8f, 1.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e090f6b72804e702 x756") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The same floor with a fluff plant on the "teki A" spot in the
// Kovodizo's place. The disc's particle file holds the fluff's effect
// (484) and the first of a purple tufflet's landing (331), so the
// "particle tick" lines tell where each dive comes down and when the
// fluff blows.
constexpr const char* kFluffCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nWatage 10 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";

// Captain 0's position over the ground on a world line (" navi 0 X Y Z",
// float bits); false on a line without him.
bool captainAt(const std::string& line, float* x, float* z) {
  const std::size_t at = line.find(" navi 0 ");
  std::uint32_t bits[3] = {};
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " navi 0 %x %x %x", &bits[0], &bits[1], &bits[2]) != 3) {
    return false;
  }
  std::memcpy(x, &bits[0], sizeof *x);
  std::memcpy(z, &bits[2], sizeof *z);
  return true;
}

class PlantQuakeRun : public QuakeStunRun {
 protected:
  PlantQuakeRun() : QuakeStunRun("plant-quake-e2e", kFluffCaveInfo) {}
  std::vector<std::uint8_t> particleFile() const override {
    return test_support::game_particle_file_with({kDiveLanding, kFluffEffect});
  }
  static constexpr std::uint16_t kDiveLanding = 331;
  static constexpr std::uint16_t kFluffEffect = 484;
};

// The emitters of a "particle tick" line: (id, x, y, z) each.
struct Made {
  int id;
  float x, y, z;
};
std::vector<Made> emittersOn(const std::string& line) {
  std::vector<Made> made;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    Made m{};
    std::string at;
    if (word == "emitter" && in >> m.id >> at >> m.x >> m.y >> m.z) made.push_back(m);
  }
  return made;
}

TEST_F(PlantQuakeRun, APurpleDiveBesideTheFluffShakesItIntoASwayAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "plant-quake.iso", "plant-quake-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  const std::vector<std::string> particles = linesOf(recorded.out, "particle tick ");
  const std::vector<std::string> plants = linesOf(recorded.out, "plant tick ");

  // The cave generator lays the fluff (81) where the Kovodizo stood.
  const std::vector<std::string> foes = linesOf(recorded.out, "foe tick ");
  ASSERT_FALSE(foes.empty());
  test_support::FoeOn fluff;
  ASSERT_TRUE(test_support::foe_on(foes.front(), "81:0", &fluff)) << foes.front();
  EXPECT_EQ(fluff.x, 393);
  EXPECT_EQ(fluff.z, 707);

  // Where each dive comes down (its landing's first emitter), and where
  // and when the fluff blows.
  std::vector<unsigned> landings, blows;
  for (const std::string& line : particles) {
    for (const Made& m : emittersOn(line)) {
      SCOPED_TRACE(line);
      if (m.id == kDiveLanding) {
        landings.push_back(test_support::trace_tick(line));
        // Beside the fluff: over the ground farther from it than its
        // collision sphere (15) and the tufflet's reach it, inside the
        // thud's radius (60).
        const float d = std::hypot(m.x - static_cast<float>(fluff.x), m.z - static_cast<float>(fluff.z));
        EXPECT_GT(d, 35.0f);
        EXPECT_LT(d, 55.0f);
      } else if (m.id == kFluffEffect) {
        blows.push_back(test_support::trace_tick(line));
        EXPECT_NEAR(m.x, 392.6f, 0.05f);
        EXPECT_NEAR(m.z, 706.7f, 0.05f);
      }
    }
  }
  // The fluff stands still until the first dive lands beside it; each
  // dive's quake starts a sway on its landing's tick, which plays its
  // twenty frames, and blows the fluff there and then. Nothing else sways
  // it: the captain stands over 90 away, his squad about him.
  EXPECT_EQ(landings, (std::vector<unsigned>{332, 362, 392, 422, 452, 482}));
  EXPECT_EQ(blows, landings);
  std::vector<unsigned> swaying;
  for (const std::string& line : plants) {
    EXPECT_EQ(line, "plant tick " + std::to_string(test_support::trace_tick(line)) + " 81:0");
    swaying.push_back(test_support::trace_tick(line));
  }
  std::vector<unsigned> expected;
  for (unsigned landing : landings) {
    for (unsigned t = landing; t < landing + 20; ++t) expected.push_back(t);
  }
  EXPECT_EQ(swaying, expected);
  for (const std::string& line : lines) {
    float x = 0.0f, z = 0.0f;
    if (test_support::trace_tick(line) < 240 || !captainAt(line, &x, &z)) continue;
    EXPECT_GT(std::hypot(x - static_cast<float>(fluff.x), z - static_cast<float>(fluff.z)), 90.0f) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "2f2117fc27fb2daa x596") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(linesOf(again.out, "particle tick "), particles) << log;
    EXPECT_EQ(linesOf(again.out, "plant tick "), plants) << log;
  }
}

}  // namespace

namespace {

// The same floor with two ElecBugs on the "teki A" spots, the pellet plant and the red Vodizo as before, at
// most four enemies. The disc's particle file holds the first of a purple
// tufflet's landing (331).
constexpr const char* kElecBugCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nElecBug 20 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";

class ElecQuakeRun : public QuakeStunRun {
 protected:
  ElecQuakeRun() : QuakeStunRun("elec-quake-e2e", kElecBugCaveInfo) {}
  std::vector<std::uint8_t> particleFile() const override {
    return test_support::game_particle_file_with({kDiveLanding});
  }
  static constexpr std::uint16_t kDiveLanding = 331;
  static constexpr unsigned kElecTicks = 760;
  // On seed 262, whose floor lays the beetles some 35 apart and some 540
  // to captain 0's right, he whistles the ten purple leaves, walks right
  // toward them (the stick over [140, 216), a lighter push over [216,
  // 220)) and throws a purple tufflet every second until 380; these come
  // down between the beetles' spots, where the last lies. Then the stick
  // to his right and back over [470, 490) and to his right over [490, 500)
  // brings him round to the second beetle's side, clear of the line
  // between the two, and A at 520 throws the next tufflet beside it.
  static std::vector<std::uint8_t> elecScript() {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    b.seed = 262;
    for (unsigned t = 0; t < kElecTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (t >= 100 && t < 115) record[1] = 0x02;  // B
      if (t >= 140 && t < 216) record[2] = 99;
      if (t >= 216 && t < 220) record[2] = 49;
      if (t >= 241 && t < 380 && (t - 241) % 30 < 3) record[1] = 0x01;  // A
      if (t >= 470 && t < 490) {
        record[2] = 88;
        record[3] = 47;
      }
      if (t >= 490 && t < 500) {
        record[2] = 99;
        record[3] = static_cast<std::uint8_t>(-20);
      }
      if (t >= 520 && t < 523) record[1] = 0x01;  // A
      b.add_record(record);
    }
    return b.build();
  }
};

// The two beetles wander; the first charges, finds the second within 300
// and they discharge together, the arc between them shocking the tufflet
// that lies between them; a purple tufflet's dive beside the second, not
// on it, throws it on its back with its quake, and the first, its partner
// gone, ends its discharge.
TEST_F(ElecQuakeRun, TheElecBugsArcShocksATuffletAndAPurpleDivesQuakeFlipsOneAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording = recordPadRun(elecScript(), "elec-quake.iso", "elec-quake-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kElecTicks - 10) << tail(recorded.out);
  const std::vector<std::string> foes = linesOf(recorded.out, "foe tick ");
  const std::vector<std::string> arcs = linesOf(recorded.out, "arc tick ");
  const std::vector<std::string> particles = linesOf(recorded.out, "particle tick ");
  const std::vector<std::string> panics = linesOf(recorded.out, "panic tick ");
  // The first tick from `from` on with `foe` in `state` (0: none), and
  // where it stands then.
  test_support::FoeOn at;
  auto firstIn = [&](const std::string& foe, const std::string& state, unsigned from = 0) {
    for (const std::string& line : foes) {
      if (test_support::trace_tick(line) >= from && test_support::foe_on(line, foe, &at) && at.state == state) {
        return test_support::trace_tick(line);
      }
    }
    return 0u;
  };

  // The first (28:0) charges from 401; after 2 s it finds the second and
  // the second charges as the child (463); both discharge from 493.
  EXPECT_EQ(test_support::foe_state_trace(foes, "28:0"),
            (std::vector<std::string>{"turn", "move", "wait", "turn", "move", "wait", "turn", "charge", "discharge",
                                      "turn", "move", "wait", "turn", "move"}));
  EXPECT_EQ(test_support::foe_state_trace(foes, "28:1"),
            (std::vector<std::string>{"turn", "move", "wait", "turn", "move", "childcharge", "childdischarge",
                                      "reverse", "return", "turn", "move"}));
  EXPECT_EQ(firstIn("28:0", "charge"), 401u);
  EXPECT_EQ(firstIn("28:1", "childcharge"), 463u);
  const unsigned discharge = firstIn("28:0", "discharge");
  EXPECT_EQ(discharge, 493u);
  EXPECT_EQ(firstIn("28:1", "childdischarge"), discharge);
  test_support::FoeOn first, second;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, discharge), "28:0", &first));
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, discharge), "28:1", &second));

  // The arc, from the charging beetle to its partner, strikes one tufflet
  // on the tick after the discharge starts, and only then; that shock is
  // the first, and the squad loses the tufflet it struck.
  ASSERT_EQ(arcs.size(), 1u);
  unsigned arcTick = 0;
  int hits = 0, ax = 0, az = 0, bx = 0, bz = 0;
  ASSERT_EQ(std::sscanf(arcs.front().c_str(), "arc tick %u hits %d from %d %d to %d %d", &arcTick, &hits, &ax, &az, &bx,
                        &bz),
            6)
      << arcs.front();
  EXPECT_EQ(arcTick, discharge + 1);
  EXPECT_EQ(hits, 1);
  EXPECT_NEAR(ax, first.x, 1);
  EXPECT_NEAR(az, first.z, 1);
  EXPECT_NEAR(bx, second.x, 1);
  EXPECT_NEAR(bz, second.z, 1);
  ASSERT_FALSE(panics.empty());
  EXPECT_EQ(test_support::trace_tick(panics.front()), arcTick);
  EXPECT_NE(test_support::trace_line_at(panics, arcTick).find(" shock 1"), std::string::npos);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 9);

  // The dive thrown at 520 comes down at 561 beside the second beetle,
  // farther from it than its body (12) and the tufflet's reach it, inside
  // the thud's radius (60): on that tick the quake throws it on its back
  // in its discharge, shocking no one (no tufflet is struck after the
  // arc's); the first, alone, ends its discharge within the motion's
  // frames and turns.
  const unsigned flipped = firstIn("28:1", "reverse");
  EXPECT_EQ(flipped, 561u);
  std::vector<Made> landed;
  for (const std::string& line : particles) {
    for (const Made& m : emittersOn(line)) {
      if (m.id == kDiveLanding && test_support::trace_tick(line) == flipped) landed.push_back(m);
    }
  }
  ASSERT_EQ(landed.size(), 1u);
  const float d = std::hypot(landed[0].x - static_cast<float>(at.x), landed[0].z - static_cast<float>(at.z));
  EXPECT_GT(d, 35.0f);
  EXPECT_LT(d, 60.0f);
  EXPECT_LT(test_support::trace_tick(panics.back()), flipped);
  EXPECT_EQ(firstIn("28:0", "turn", discharge), 563u);

  // On its back it can be hurt: the tufflets' blows take 10 of its life
  // of 40 at 611 and again at 671, after it has healed; it rights itself
  // (return) once its 5 s on its back are up and the motion ends, and
  // turns. Every blow falls while it lies on its back; the first beetle,
  // standing throughout, is never hurt.
  const unsigned righted = firstIn("28:1", "return");
  EXPECT_EQ(righted, 722u);
  EXPECT_EQ(firstIn("28:1", "turn", righted), 732u);
  const std::vector<std::string> hurt = linesOf(recorded.out, "hurt tick ");
  const std::vector<std::pair<unsigned, int>> lives = test_support::hurt_lives(hurt, "28:1");
  std::vector<std::pair<unsigned, int>> blows;
  for (std::size_t i = 0; i < lives.size(); ++i) {
    if (i == 0 || lives[i].second < lives[i - 1].second) blows.push_back(lives[i]);
  }
  EXPECT_EQ(blows, (std::vector<std::pair<unsigned, int>>{{611, 30}, {671, 30}}));
  EXPECT_EQ(test_support::hurt_lives(hurt, "28:0"), (std::vector<std::pair<unsigned, int>>{}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "a5b2f8b2507aaf23 x756") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(linesOf(again.out, "arc tick "), arcs) << log;
    EXPECT_EQ(linesOf(again.out, "particle tick "), particles) << log;
  }
}

}  // namespace
