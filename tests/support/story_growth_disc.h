// The story disc of a growing day: a ground course "g0" under
// `kStoryGrowthCourse` whose generator file places the ship at the origin,
// the red onyon, a fruit plant, a weed patch and an insect swarm around
// it; the plant's model (the four stalk joints) and its thirteen motions,
// which end without keys so that each growth step moves on, with plant
// parameters that grow a plant in about a second a stage and refill its
// fruit every four; the fruit list's "fruit" and the number list's
// "number1" (worth three seeds to a nest of its colour); the sprouts'
// files. The weeds and the swarm load without files of their own (no
// models, the swarm's one default weight set).
//
//   auto files = test_support::story_growth_day_files();
//   kit().insertDisc(test_support::game_boot_files_with(files));
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

inline constexpr const char* kStoryGrowthCourse = "user/Test/g0";

struct StoryGrowthLayout {
  float onyonX = 350.0f, onyonZ = -350.0f;
  float plantX = -250.0f, plantZ = 200.0f;
  float weedX = 200.0f, weedZ = 250.0f;
  int weeds = 6;
  float swarmX = -350.0f, swarmZ = -300.0f;
  int insects = 8;
};

std::vector<uint8_t> story_growth_generators(const StoryGrowthLayout& layout);

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_growth_day_files(
    const StoryGrowthLayout& layout = {});

}  // namespace test_support
