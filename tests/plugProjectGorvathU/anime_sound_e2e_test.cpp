// Enemy animation sounds and the tufflets' panic voices through the real
// program, on the challenge floor of the enemy families' disc (seed 7 puts
// the "teki A" enemy listed after the pellet plant some 520 units behind
// captain 0's start, to his right).
//
// The Kovodizo's idle motion (40 frames, looping over them) has a sound
// table in the disc's key archive, "kovodizo/ki.bas", that the family
// manager attaches when the floor is set up. The Kovodizo sees only what
// touches it, so it waits on its spot in its idle motion while captain 0
// walks to it, and the motion's events sound as it comes into view. A run
// with the tick trace prints "anime tick T TYPE slot S id N K" for each
// event reached: the slot the sound object's rule chose (-1 for none or
// a dropped event), the sound, and whether it sounded. A second disc
// makes the Kovodizo's own idle call a held loop, so that an event finds
// all three slots busy and takes one of the calls.
//
// On the same floor a FireVodizo stands on the Kovodizo's spot: the captain
// whistles the ten purple tufflets and throws one at it every second, and
// each that touches its fire panics and cries (sound 10252, which the
// disc's sound table has, a spaced voice of guard kind 7) as it runs; the
// guard keeps a gap after each cry that sounds, and a cry within it, the
// same tufflet's or another's, is dropped ("spaced tick T ID kind 7 tuff
// SLOT 0"). A Wtank on the spot soaks them with its water breath: they cry
// the water cry (10315) under the same guard and drown when it runs out.
// A TamagoMushi group there startles them as it comes up: they cry the
// startled cry (10362) under the guard as well.
//
// The digests have goldens, and the digests and the new lines are the
// same in a second run and in the replay of the recorded run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/challenge_pad.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/resource_builders.h"
#include "support/sound_disc.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of four rooms: a pellet plant and `first` on "teki A" spots
// and a red Vodizo on a "teki B" spot, each fixed (weight 10). Listed after
// the plant, `first` takes the spot behind captain 0's start, to his
// right, that the walk to the enemy reaches.
std::string caveInfo(const char* first) {
  return std::string("{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
                     "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nPelplant 10 0\r\n") +
         first + " 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";
}
// The Kovodizo's parameters: life 1,000 (fp00) without recovery (fp31)
// and a sight of 1 (fp12), so that it waits on its spot.
constexpr const char* kWaitingKovodizo = "_eof\nfp00 4 1000.0\nfp12 4 1.0\nfp31 4 0.0\n_eof\nfp03 4 60.0\n_eof\n";
// The course with ten purple leaves, 300 s.
constexpr const char* kPurpleStages =
    "1\r\n1 caveinfo.txt 0 0 0 0 0 0 0 0 0 10 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1\r\n";

// Sounds of the disc's table (category 0): 1 and 3 one-shots, 7 a loop
// that sounds until stopped; 2055 is that loop with the bit of the ids
// that may sound again over their own sound.
constexpr std::uint32_t kOneShot = 1;
constexpr std::uint32_t kOtherOneShot = 3;
constexpr std::uint32_t kLoop = 7;
constexpr std::uint32_t kOverlappingLoop = 0x800 | 7;

struct AnimEvent {
  std::uint32_t id;
  float start;
  float end;
  std::uint32_t flags;
  std::uint8_t loop;
};

// An animation sound table: the event count, 6 bytes unread, then 32
// bytes an event (id, start and end frames, pitch, flags, volume, pitch
// and volume factors, loop number, pan).
std::vector<std::uint8_t> animSoundTable(const std::vector<AnimEvent>& events) {
  test_support::BeWriter b;
  b.u16(static_cast<std::uint16_t>(events.size())).zeros(6);
  for (const AnimEvent& e : events) {
    b.u32(e.id).f32(e.start).f32(e.end).f32(1.0f).u32(e.flags);
    b.u8(100).u8(0).u8(e.loop).u8(64).u8(0).zeros(7);
  }
  return b.data();
}

// The idle motion's events, by frame; each sound but the overlapping loop
// is stopped once the motion leaves its frames. The one-shot over [2, 20)
// takes the first free slot and the loop over [6, 39) the next. The
// one-shot over [22, 23) sounds only in the motion's second loop (flag
// 0x8, loop number 1), in the slot the first left at 20. The other
// one-shot over [24, 39) takes that slot again; the loop's sound at 30,
// while the loop still sounds in its slot, is dropped; the overlapping
// loop at 32 takes the last free slot and at 36 its own slot again, over
// its own sound.
std::vector<std::uint8_t> idleSounds() {
  return animSoundTable({{kOneShot, 2.0f, 20.0f, 0, 0},
                         {kLoop, 6.0f, 39.0f, 0, 0},
                         {kOneShot, 22.0f, 23.0f, 0x8, 1},
                         {kOtherOneShot, 24.0f, 39.0f, 0, 0},
                         {kLoop, 30.0f, 39.0f, 0, 0},
                         {kOverlappingLoop, 32.0f, 32.0f, 0, 0},
                         {kOverlappingLoop, 36.0f, 36.0f, 0, 0}});
}

class AnimeSoundRun : public test_support::GameRunTest {
 protected:
  explicit AnimeSoundRun(const char* scratch = "anime-sound-e2e", const char* first = "Kovodizo")
      : GameRunTest(scratch), caveInfo_(caveInfo(first)) {}
  void SetUp() override {
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    const std::string stagesPath = "/user/Ruvel/challenge/stages.txt";
    test_support::SoundDiscChanges changes;
    changes.effects = {10252, 10315, 10362};
    changes.loops = loops_;
    // Archive names are kept in lower case.
    changes.keys = {{"kovodizo/ki.bas", idleTable_}};
    const auto sounds = test_support::sound_disc_files(changes);
    std::vector<std::string> skip = {caveInfoPath, "/enemy/enemyResList.txt", stagesPath};
    for (const auto& file : sounds) skip.push_back(file.first);
    test_support::DiscImageBuilder builder = test_support::boot_disc_builder(skip);
    for (const auto& [path, bytes] : sounds) builder.add_file(path, bytes);
    for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("Kovodizo", kWaitingKovodizo)) {
      builder.add_file(path, std::move(bytes));
    }
    builder.add_file(caveInfoPath, std::vector<std::uint8_t>(caveInfo_.begin(), caveInfo_.end()));
    const std::string stages = stages_;
    builder.add_file(stagesPath, std::vector<std::uint8_t>(stages.begin(), stages.end()));
    writeDisc(builder);
  }
  std::string caveInfo_;
  const char* stages_ = kPurpleStages;
  std::vector<std::uint8_t> idleTable_ = idleSounds();
  std::vector<std::uint32_t> loops_;
};

TEST_F(AnimeSoundRun, TheWaitingKovodizosIdleSoundsTakeTheSlotsTheRuleChoosesAlikeInTwoRunsAndTheReplay) {
  constexpr unsigned kTicks = 330;
  const RecordedRun recording = recordPadRun(test_support::challenge_walk_to_enemy_script(kTicks, false), "anime-sound.iso", "anime-sound-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // The Kovodizo (type 1) waits on its spot in its idle motion all along.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "1"), (std::vector<std::string>{"wait"}));
  // Its first audible frame (tick 5) is past the first four events: the
  // one-shot and the loop sound at once, in slots 0 and 1; the second
  // loop's one-shot finds the first, started in the same frame, still in
  // slot 0 and is dropped (-1); the other one-shot takes slot 2. Out of
  // view until the captain comes near, it sounds again from tick 215,
  // still in the first loop of the motion (frames 30 to 36): the first
  // one-shot's frames are over and its slot 0 free, so the loop's sound at
  // 30 takes it, although the loop sounds in slot 1; the overlapping loop
  // finds all three slots busy with the animation's own sounds and is
  // dropped, at 32 and at 36. In the second loop (from tick 225) the
  // one-shot and the loop take slots 0 and 1 again; the one-shot of that
  // loop sounds in slot 0 (247); the other one-shot takes slot 0; the
  // loop's sound is dropped while the loop sounds in slot 1; the
  // overlapping loop takes slot 2 and then slot 2 again over its own
  // sound. In the third (from 265) and the fourth (from 305) that loop's
  // one-shot has slot 0 but is not played.
  const std::vector<std::string> anime = test_support::trace_lines(recorded.out, "anime tick ");
  EXPECT_EQ(anime, (std::vector<std::string>{
                       "anime tick 5 1 slot 0 id 1 1",      "anime tick 5 1 slot 1 id 7 1",
                       "anime tick 5 1 slot -1 id 1 0",     "anime tick 5 1 slot 2 id 3 1",
                       "anime tick 215 1 slot 0 id 7 1",    "anime tick 217 1 slot -1 id 2055 0",
                       "anime tick 221 1 slot -1 id 2055 0", "anime tick 227 1 slot 0 id 1 1",
                       "anime tick 231 1 slot 1 id 7 1",    "anime tick 247 1 slot 0 id 1 1",
                       "anime tick 249 1 slot 0 id 3 1",    "anime tick 255 1 slot -1 id 7 0",
                       "anime tick 257 1 slot 2 id 2055 1", "anime tick 261 1 slot 2 id 2055 1",
                       "anime tick 267 1 slot 0 id 1 1",    "anime tick 271 1 slot 1 id 7 1",
                       "anime tick 287 1 slot 0 id 1 0",    "anime tick 289 1 slot 0 id 3 1",
                       "anime tick 295 1 slot -1 id 7 0",   "anime tick 297 1 slot 2 id 2055 1",
                       "anime tick 301 1 slot 2 id 2055 1", "anime tick 307 1 slot 0 id 1 1",
                       "anime tick 311 1 slot 1 id 7 1",    "anime tick 327 1 slot 0 id 1 0",
                       "anime tick 329 1 slot 0 id 3 1"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "55dbcb7598874f54 x326") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "anime tick "), anime) << log;
  }
}

// The Kovodizo's own idle call (22890, at key 2 of its idle motion) is
// made a loop that sounds until stopped: each call takes a free slot of its
// own (the id has the bit of the ids that may sound again over their own
// sound), outside the animation's events, just after the events of frame
// 6. The idle motion's events here each sound in one loop of the motion
// only (flag 0x8). In the second (loop number 1) the overlapping loop at
// frame 2 takes slot 0 and keeps it (its sound has no frame range), and a
// loop over [4, 8) takes slot 1, so that the call takes slot 2; slot 1 is
// free again from frame 8. In the third (loop number 2) the call takes slot
// 1, and the one-shot at frame 8 finds all three slots busy with sounds
// not of this event: it takes the slot whose sound is not the animation's
// and has sounded longest, the first call's slot 2, although the
// animation's loop in slot 0 has sounded longer still and the call's
// priority is above the one-shot's.
constexpr std::uint32_t kOtherLoop = 8;
std::vector<std::uint8_t> crowdedIdleSounds() {
  return animSoundTable({{kOverlappingLoop, 2.0f, 2.0f, 0x8, 1},
                         {kOtherLoop, 4.0f, 8.0f, 0x8, 1},
                         {kOtherOneShot, 8.0f, 20.0f, 0x8, 2}});
}

class CrowdedAnimeSoundRun : public AnimeSoundRun {
 protected:
  CrowdedAnimeSoundRun() : AnimeSoundRun("crowded-anime-sound-e2e") {
    idleTable_ = crowdedIdleSounds();
    loops_ = {22890};
  }
};

TEST_F(CrowdedAnimeSoundRun, AnEventFindingAllSlotsBusyTakesTheLongestSoundingCallAlikeInTwoRunsAndTheReplay) {
  constexpr unsigned kTicks = 300;
  const RecordedRun recording = recordPadRun(test_support::challenge_walk_to_enemy_script(kTicks, false),
                                             "crowded-anime-sound.iso", "crowded-anime-sound-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  EXPECT_EQ(test_support::enemy_state_trace(lines, "1"), (std::vector<std::string>{"wait"}));
  // Before the captain comes near only the first loop's events are
  // reached (tick 5), none of them in its loop. In the second loop of the
  // motion (from tick 225) the overlapping loop takes slot 0 and the other
  // loop slot 1, and the call of tick 231 slot 2; the one-shot is not
  // played. In the third (from 265) the overlapping loop, still sounding,
  // is not played again, and after the call of tick 271 (slot 1) the
  // one-shot takes slot 2 from the first call.
  const std::vector<std::string> anime = test_support::trace_lines(recorded.out, "anime tick ");
  EXPECT_EQ(anime, (std::vector<std::string>{"anime tick 5 1 slot 0 id 2055 0", "anime tick 5 1 slot 0 id 8 0",
                                             "anime tick 5 1 slot 0 id 3 0", "anime tick 227 1 slot 0 id 2055 1",
                                             "anime tick 229 1 slot 1 id 8 1", "anime tick 233 1 slot 1 id 3 0",
                                             "anime tick 267 1 slot 0 id 2055 0", "anime tick 269 1 slot 1 id 8 0",
                                             "anime tick 273 1 slot 2 id 3 1"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "b728912110669c4a x296") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "anime tick "), anime) << log;
  }
}

class PanicVoiceRun : public AnimeSoundRun {
 protected:
  PanicVoiceRun() : AnimeSoundRun("panic-voice-e2e", "FireVodizo") {}
};

TEST_F(PanicVoiceRun, TheBurningTuffletsCriesAreSpacedByTheirGuardAlikeInTwoRunsAndTheReplay) {
  // The throws go on until 530, so that the tufflets come at it for a
  // third attack; the run ends in it.
  constexpr unsigned kTicks = 560;
  const RecordedRun recording = recordPadRun(test_support::challenge_walk_to_enemy_script(kTicks, true, 530),
                                             "panic-voice.iso", "panic-voice-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // The FireVodizo (type 33) sleeps on its spot until the tufflets thrown
  // at it wake it; then it turns to them and attacks, three times.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "33"),
            (std::vector<std::string>{"sleep", "turn", "Attack", "turn", "Attack", "turn", "Attack"}));
  // The tufflets that touch its fire cry as they run about. A cry within
  // the guard's gap after one that sounded is dropped: tufflet 2's second
  // cry 3 ticks after its first (tick 504), and tufflet 0's first a tick
  // after tufflet 2's (502).
  const std::vector<std::string> spaced = test_support::trace_lines(recorded.out, "spaced tick ");
  EXPECT_EQ(spaced, (std::vector<std::string>{
                        "spaced tick 501 10252 kind 7 tuff 2 1", "spaced tick 502 10252 kind 7 tuff 0 0",
                        "spaced tick 504 10252 kind 7 tuff 2 0", "spaced tick 505 10252 kind 7 tuff 0 0",
                        "spaced tick 513 10252 kind 7 tuff 0 1", "spaced tick 515 10252 kind 7 tuff 2 0",
                        "spaced tick 524 10252 kind 7 tuff 2 1", "spaced tick 525 10252 kind 7 tuff 0 0",
                        "spaced tick 533 10252 kind 7 tuff 2 1", "spaced tick 534 10252 kind 7 tuff 7 0",
                        "spaced tick 535 10252 kind 7 tuff 0 0", "spaced tick 537 10252 kind 7 tuff 7 0",
                        "spaced tick 543 10252 kind 7 tuff 6 1", "spaced tick 544 10252 kind 7 tuff 0 0",
                        "spaced tick 545 10252 kind 7 tuff 2 0", "spaced tick 545 10252 kind 7 tuff 7 0",
                        "spaced tick 546 10252 kind 7 tuff 6 0", "spaced tick 552 10252 kind 7 tuff 0 0",
                        "spaced tick 554 10252 kind 7 tuff 6 0", "spaced tick 555 10252 kind 7 tuff 2 0"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "22fb620a003dc264 x556") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "spaced tick "), spaced) << log;
  }
}

// The same with a Wtank on the spot: the tufflets its water breath soaks
// panic and cry the water cry (10315, of guard kind 7 too) as they run, and
// those the captain leaves soaked drown when their panic runs out.
class WaterCryRun : public AnimeSoundRun {
 protected:
  WaterCryRun() : AnimeSoundRun("water-cry-e2e", "Wtank") {}
};

TEST_F(WaterCryRun, TheSoakedTuffletsWaterCriesAreSpacedByTheirGuardAlikeInTwoRunsAndTheReplay) {
  constexpr unsigned kTicks = 600;
  const RecordedRun recording =
      recordPadRun(test_support::challenge_walk_to_enemy_script(kTicks, true), "water-cry.iso", "water-cry-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // The Wtank (type 25) waits on its spot until the thrown tufflets come
  // by; then it turns to them and breathes water, again and again, and
  // once shakes off the tufflets on it (flick).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "25"),
            (std::vector<std::string>{"wait", "chaseturn", "attack", "chaseturn", "attack", "chaseturn", "attack",
                                      "chaseturn", "flick", "attack", "chaseturn", "attack", "chaseturn", "attack"}));
  // Six soaked tufflets cry as they run; a cry within the guard's gap
  // after one that sounded, the same tufflet's or another's, is dropped.
  const std::vector<std::string> spaced = test_support::trace_lines(recorded.out, "spaced tick ");
  EXPECT_EQ(spaced, (std::vector<std::string>{
                        "spaced tick 306 10315 kind 7 tuff 0 1", "spaced tick 309 10315 kind 7 tuff 0 0",
                        "spaced tick 318 10315 kind 7 tuff 0 1", "spaced tick 327 10315 kind 7 tuff 0 1",
                        "spaced tick 336 10315 kind 7 tuff 0 0", "spaced tick 336 10315 kind 7 tuff 6 0",
                        "spaced tick 339 10315 kind 7 tuff 6 1", "spaced tick 348 10315 kind 7 tuff 0 0",
                        "spaced tick 349 10315 kind 7 tuff 6 0", "spaced tick 356 10315 kind 7 tuff 6 1",
                        "spaced tick 359 10315 kind 7 tuff 0 0", "spaced tick 367 10315 kind 7 tuff 6 0",
                        "spaced tick 368 10315 kind 7 tuff 0 0", "spaced tick 374 10315 kind 7 tuff 6 1",
                        "spaced tick 379 10315 kind 7 tuff 0 0", "spaced tick 383 10315 kind 7 tuff 6 0",
                        "spaced tick 391 10315 kind 7 tuff 0 1", "spaced tick 392 10315 kind 7 tuff 6 0",
                        "spaced tick 394 10315 kind 7 tuff 8 0", "spaced tick 395 10315 kind 7 tuff 5 0",
                        "spaced tick 397 10315 kind 7 tuff 8 0", "spaced tick 398 10315 kind 7 tuff 5 0",
                        "spaced tick 401 10315 kind 7 tuff 6 0", "spaced tick 407 10315 kind 7 tuff 8 1",
                        "spaced tick 408 10315 kind 7 tuff 5 0", "spaced tick 410 10315 kind 7 tuff 9 0",
                        "spaced tick 412 10315 kind 7 tuff 6 0", "spaced tick 413 10315 kind 7 tuff 9 0",
                        "spaced tick 417 10315 kind 7 tuff 5 0", "spaced tick 417 10315 kind 7 tuff 8 0",
                        "spaced tick 420 10315 kind 7 tuff 6 1", "spaced tick 421 10315 kind 7 tuff 9 0",
                        "spaced tick 425 10315 kind 7 tuff 5 0", "spaced tick 428 10315 kind 7 tuff 8 0",
                        "spaced tick 432 10315 kind 7 tuff 9 1", "spaced tick 435 10315 kind 7 tuff 5 0",
                        "spaced tick 439 10315 kind 7 tuff 9 1", "spaced tick 440 10315 kind 7 tuff 8 0",
                        "spaced tick 447 10315 kind 7 tuff 5 1", "spaced tick 449 10315 kind 7 tuff 8 0",
                        "spaced tick 451 10315 kind 7 tuff 9 0", "spaced tick 457 10315 kind 7 tuff 5 0",
                        "spaced tick 458 10315 kind 7 tuff 8 0", "spaced tick 461 10315 kind 7 tuff 9 0",
                        "spaced tick 466 10315 kind 7 tuff 8 1", "spaced tick 469 10315 kind 7 tuff 5 0",
                        "spaced tick 473 10315 kind 7 tuff 9 1", "spaced tick 477 10315 kind 7 tuff 8 0",
                        "spaced tick 481 10315 kind 7 tuff 5 0", "spaced tick 481 10315 kind 7 tuff 9 0",
                        "spaced tick 484 10315 kind 7 tuff 8 1", "spaced tick 488 10315 kind 7 tuff 9 0",
                        "spaced tick 489 10315 kind 7 tuff 5 0", "spaced tick 495 10315 kind 7 tuff 9 1",
                        "spaced tick 567 10315 kind 7 tuff 4 1", "spaced tick 570 10315 kind 7 tuff 4 0",
                        "spaced tick 581 10315 kind 7 tuff 4 1", "spaced tick 591 10315 kind 7 tuff 4 0"}));
  // Those left soaked drown when their panic runs out, each after its own
  // cries: none before the first soaked is done (391); four by the last
  // cry of the fifth (495), which drowns after it; five by the end, the
  // sixth, soaked last (from 567), still crying.
  unsigned firstDeath = 0;
  int deathsByLaterCries = -1;
  for (const std::string& line : lines) {
    if (firstDeath == 0 && test_support::trace_deaths(line) > 0) firstDeath = test_support::trace_tick(line);
    if (test_support::trace_tick(line) == 495) deathsByLaterCries = test_support::trace_deaths(line);
  }
  EXPECT_GT(firstDeath, 391u);
  EXPECT_EQ(deathsByLaterCries, 4);
  EXPECT_EQ(test_support::trace_deaths(lines.back()), 5);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "f970da6f9073f3a1 x596") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "spaced tick "), spaced) << log;
  }
}

// The same with a TamagoMushi group hidden on the spot and a course of
// red leaves: the tufflets thrown at the spot wake it, and as its leader
// comes up it startles the tufflets about it (the captain's squad among
// them). A startled tufflet stands, jumps back and runs about crying the
// startled cry (10362, of guard kind 7 as well) until its fright is over.
constexpr const char* kRedStages =
    "1\r\n1 caveinfo.txt 0 0 0 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1\r\n";

class StartledCryRun : public AnimeSoundRun {
 protected:
  StartledCryRun() : AnimeSoundRun("startled-cry-e2e", "TamagoMushi") { stages_ = kRedStages; }
};

TEST_F(StartledCryRun, TheStartledTuffletsCriesAreSpacedByTheirGuardAlikeInTwoRunsAndTheReplay) {
  constexpr unsigned kTicks = 360;
  const RecordedRun recording =
      recordPadRun(test_support::challenge_walk_to_enemy_script(kTicks, true), "startled-cry.iso", "startled-cry-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // The group (type 68) waits hidden until the thrown tufflets come by;
  // then it comes up and walks off.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "68"), (std::vector<std::string>{"appear", "walk"}));
  // As it comes up it startles the nine tufflets about it at once: the
  // first one's cry sounds and the eight others, in the guard's gap, are
  // dropped. Each then cries as it runs, and only the cries past the gap
  // after the last that sounded sound (tufflet 4's at 314, 3's at 326, 6's
  // at 337 and 8's at 350).
  const std::vector<std::string> spaced = test_support::trace_lines(recorded.out, "spaced tick ");
  EXPECT_EQ(spaced, (std::vector<std::string>{
                        "spaced tick 304 10362 kind 7 tuff 1 1", "spaced tick 304 10362 kind 7 tuff 2 0",
                        "spaced tick 304 10362 kind 7 tuff 3 0", "spaced tick 304 10362 kind 7 tuff 4 0",
                        "spaced tick 304 10362 kind 7 tuff 5 0", "spaced tick 304 10362 kind 7 tuff 6 0",
                        "spaced tick 304 10362 kind 7 tuff 7 0", "spaced tick 304 10362 kind 7 tuff 8 0",
                        "spaced tick 304 10362 kind 7 tuff 9 0", "spaced tick 312 10362 kind 7 tuff 2 0",
                        "spaced tick 314 10362 kind 7 tuff 4 1", "spaced tick 315 10362 kind 7 tuff 6 0",
                        "spaced tick 316 10362 kind 7 tuff 3 0", "spaced tick 316 10362 kind 7 tuff 8 0",
                        "spaced tick 317 10362 kind 7 tuff 5 0", "spaced tick 319 10362 kind 7 tuff 7 0",
                        "spaced tick 319 10362 kind 7 tuff 9 0", "spaced tick 320 10362 kind 7 tuff 1 0",
                        "spaced tick 321 10362 kind 7 tuff 2 0", "spaced tick 323 10362 kind 7 tuff 4 0",
                        "spaced tick 323 10362 kind 7 tuff 6 0", "spaced tick 326 10362 kind 7 tuff 3 1",
                        "spaced tick 327 10362 kind 7 tuff 5 0", "spaced tick 327 10362 kind 7 tuff 7 0",
                        "spaced tick 327 10362 kind 7 tuff 8 0", "spaced tick 327 10362 kind 7 tuff 9 0",
                        "spaced tick 330 10362 kind 7 tuff 6 0", "spaced tick 331 10362 kind 7 tuff 2 0",
                        "spaced tick 332 10362 kind 7 tuff 1 0", "spaced tick 333 10362 kind 7 tuff 4 0",
                        "spaced tick 337 10362 kind 7 tuff 6 1", "spaced tick 338 10362 kind 7 tuff 3 0",
                        "spaced tick 338 10362 kind 7 tuff 5 0", "spaced tick 339 10362 kind 7 tuff 7 0",
                        "spaced tick 339 10362 kind 7 tuff 8 0", "spaced tick 339 10362 kind 7 tuff 9 0",
                        "spaced tick 340 10362 kind 7 tuff 4 0", "spaced tick 343 10362 kind 7 tuff 2 0",
                        "spaced tick 344 10362 kind 7 tuff 1 0", "spaced tick 345 10362 kind 7 tuff 6 0",
                        "spaced tick 347 10362 kind 7 tuff 3 0", "spaced tick 347 10362 kind 7 tuff 5 0",
                        "spaced tick 347 10362 kind 7 tuff 7 0", "spaced tick 349 10362 kind 7 tuff 9 0",
                        "spaced tick 350 10362 kind 7 tuff 8 1", "spaced tick 351 10362 kind 7 tuff 2 0",
                        "spaced tick 351 10362 kind 7 tuff 4 0", "spaced tick 354 10362 kind 7 tuff 7 0",
                        "spaced tick 355 10362 kind 7 tuff 6 0", "spaced tick 356 10362 kind 7 tuff 1 0",
                        "spaced tick 356 10362 kind 7 tuff 5 0", "spaced tick 357 10362 kind 7 tuff 8 0",
                        "spaced tick 357 10362 kind 7 tuff 9 0", "spaced tick 358 10362 kind 7 tuff 4 0",
                        "spaced tick 359 10362 kind 7 tuff 3 0"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "42e6afa63c7fca8c x356") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "spaced tick "), spaced) << log;
  }
}

}  // namespace
