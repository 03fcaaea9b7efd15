/*
 * Builds a disc's file list by laying one set of files over another. The object helpers make
 * generator text, the caller places it in records, and ground_enemy_course_files swaps a generator
 * file made from those records into the story program's files, while the enemy files win wherever
 * both sets hold the same path.
 */
#include "support/ground_enemy_disc.h"

#include <cstdio>
#include <set>

#include "support/game_boot_files.h"

namespace test_support {

std::string teki_object(int type, int num, const std::string& settings, int pellet_colour) {
  // Type, birth type, num, face direction, shape, radius, enemy size,
  // treasure code, the pellets' colour, size, min, max and their float.
  char body[128];
  std::snprintf(body, sizeof body, "{teki} {0005} %d 0 %d 0.0 1 100.0 0.0 0 %d 1 1 8 0.0 ", type, num,
                pellet_colour);
  // The settings join after formatting, so the 128-byte buffer does not limit their length; the
  // body's last space keeps them apart.
  return body + settings;
}

std::string wild_tufflets_object(int colour, int count) {
  // Colour p000, count p001, self-sustaining p002.
  return "{tuff} {0001} {p000} 4 " + std::to_string(colour) + " {p001} 4 " + std::to_string(count) + " {p002} 4 1";
}

std::vector<uint8_t> ground_course_generators(const std::vector<StoryItemRecord>& records) {
  return story_item_generators({}, records);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> ground_enemy_course_files(
    const std::vector<StoryItemRecord>& records) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> enemies = enemy_family_files();
  std::set<std::string> replaced;
  for (const auto& file : enemies) replaced.insert(file.first);
  const std::string generators = std::string("/") + kStoryTreasureCourse + "/defaultgen.txt";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (auto& file : story_treasure_program_files(150.0f, 60.0f, 400, 20)) {
    // Dropping the path here leaves one entry for it, the enemy file appended below.
    if (replaced.count(file.first) != 0) continue;
    if (file.first == generators) file.second = ground_course_generators(records);
    files.push_back(std::move(file));
  }
  for (auto& file : enemies) files.push_back(std::move(file));
  return files;
}

}  // namespace test_support
