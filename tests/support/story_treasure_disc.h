// The story disc of a treasure day: the boot disc with the story's
// treasure files (story_treasure_files) and a ground course "c0" under
// `kStoryTreasureCourse` whose generator file places the ship at the
// origin and the half-buried crown at (x, 0, z); the ship's one animation
// opening it (key 0 at frame 10), taking in (key 1 at 20) and closing at
// its end; the crown's collection scene ("s10_suck_treasure") whose
// special actor asks for the appraisal on its third frame while the scene
// holds until the appraisal lets it go; and the appraisal's archive
// ("res_kantei.szs") over the ground HUD's ("res_ground.szs").
//
//   auto disc = test_support::story_treasure_day_files(150.0f, 60.0f, 400, 20);
//   kit().insertDisc(disc);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

inline constexpr const char* kStoryTreasureCourse = "user/Test/c0";

// The course's generator file alone (the ship and the crown).
std::vector<uint8_t> story_treasure_generators(float crownX, float crownZ);

// A generator file for the same course with the ship and, instead of the
// crown, groups of wild (self-sustaining) leaf tufflets: `count` of
// `colour` around (x, 0, z) each.
struct StoryTuffletGroup {
  int colour;
  int count;
  float x, z;
};
std::vector<uint8_t> story_tufflet_generators(const std::vector<StoryTuffletGroup>& groups);

// The same with a gate of `life` at (x, 0, z) more, facing +z (its
// breadth along x).
std::vector<uint8_t> story_gate_generators(const std::vector<StoryTuffletGroup>& groups, float gateX, float gateZ,
                                           float life);

// The same with items more: each record's object text (from its manager's
// "{item} {0002} {code}" on) at (x, 0, z).
struct StoryItemRecord {
  float x, z;
  std::string object;
};
std::vector<uint8_t> story_item_generators(const std::vector<StoryTuffletGroup>& groups,
                                           const std::vector<StoryItemRecord>& items);

// The files above (each in place of a boot file of its path), with the
// tuffs' searches reaching `tuffReach` and the fruit rotting after
// `rotSeconds`.
std::vector<std::pair<std::string, std::vector<uint8_t>>> story_treasure_day_files(float crownX, float crownZ,
                                                                                   int tuffReach, int rotSeconds);

// The same day on a program's disc (every boot file but those replaced):
// the stage list's one course is `kStoryTreasureCourse`, a flat floor at
// y 0 over [-1200, 1200]^2 (and one under the second captain's place
// before it joins) whose route runs from each side of the ship
// (150, 0, 0) and (-150, 0, 0) to the way point at the ship; the cut-scene
// list names the crown's collection scene; the ground HUD and the pause
// pages come with the story's other screens. A `waterbox` text (not empty)
// is the course's "waterbox.txt".
std::vector<std::pair<std::string, std::vector<uint8_t>>> story_treasure_program_files(float crownX, float crownZ,
                                                                                       int tuffReach, int rotSeconds,
                                                                                       const std::string& waterbox = "");

}  // namespace test_support
