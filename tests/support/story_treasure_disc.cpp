/*
 * Writes the generator texts of a treasure day as strings and gathers them with archives into
 * (path, bytes) lists for a disc. A generator text is one head line ending in the number of its
 * records, then the records, so whoever adds a record must also raise that number. The gate's text
 * is made by the item builder, which in turn extends the tufflet builder's text and rewrites its
 * count. The day's list is a layer of the program's list, where the order of the layers decides
 * which file of a path stays.
 */
#include "support/story_treasure_disc.h"

#include <cstdio>
#include <string>

#include "support/game_boot_files.h"
#include "support/ground_course_files.h"
#include "support/hud_files.h"
#include "support/pause_menu_files.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/studio_writers.h"
#include "support/title_screen_files.h"
#include "support/world_writers.h"

namespace test_support {

namespace {

// The characters alone, without a terminating zero, so the size is that of the text.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Each record: version, flags, revival days, a 32-byte name, position
// and offset, then the object.
std::string generatorHead() {
  std::string head = "{v0.3} 0 0 ";
  // The name is written as 32 separate zeros. The last one leaves a space behind it, so a record's
  // position can follow directly on the same line.
  for (int k = 0; k < 32; ++k) head += "0 ";
  return head;
}

// The nests' manager with nest index 4 (the ship) and "after boot".
constexpr const char* kShipRecord = "0.0 0.0 0.0 0.0 0.0 0.0 {item} {0002} {onyn} 0.0 0.0 0.0 {0001} 4 1 {_eof}\r\n";

}  // namespace

std::vector<uint8_t> story_treasure_generators(float crownX, float crownZ) {
  // The treasures' manager 3 with config 0.
  char crown[160];
  // Positions keep one decimal: a crown at (150, 60) gives "150.0 0.0 60.0 0.0 0.0 0.0 {pelt}".
  std::snprintf(crown, sizeof crown, "%.1f 0.0 %.1f 0.0 0.0 0.0 {pelt} {0000} 3 0.0 0.0 0.0 {0000} 0 {_eof}\r\n",
                crownX, crownZ);
  // The head's 2 counts the ship and the crown and must change with the records that follow it.
  return bytes("{v0.1} 0.0 0.0 0.0 0.0 2\r\n" + generatorHead() + kShipRecord + generatorHead() + crown);
}

std::vector<uint8_t> story_tufflet_generators(const std::vector<StoryTuffletGroup>& groups) {
  // One more than the groups, for the ship: two groups give 3, and no groups leave a text with the
  // ship alone.
  std::string text = "{v0.1} 0.0 0.0 0.0 0.0 " + std::to_string(groups.size() + 1) + "\r\n" + generatorHead() +
                     kShipRecord;
  for (const StoryTuffletGroup& g : groups) {
    // Colour p000, count p001, self-sustaining p002.
    char record[200];
    std::snprintf(record, sizeof record,
                  "%.1f 0.0 %.1f 0.0 0.0 0.0 {tuff} {0001} {p000} 4 %d {p001} 4 %d {p002} 4 1 {_eof}\r\n", g.x, g.z,
                  g.colour, g.count);
    text += generatorHead() + record;
  }
  return bytes(text);
}

std::vector<uint8_t> story_gate_generators(const std::vector<StoryTuffletGroup>& groups, float gateX, float gateZ,
                                           float life) {
  // The gates' manager, object version 2, no turn; local version 2: the
  // life and colour 0.
  char record[120];
  // Just the object's part: story_item_generators puts the head and position before it and
  // "{_eof}" after it, so neither belongs here. A life of 500 ends the text with "500.0 0".
  std::snprintf(record, sizeof record, "{item} {0002} {gate} 0.0 0.0 0.0 {0002} %.1f 0", life);
  return story_item_generators(groups, {{gateX, gateZ, record}});
}

std::vector<uint8_t> story_item_generators(const std::vector<StoryTuffletGroup>& groups,
                                           const std::vector<StoryItemRecord>& items) {
  const std::vector<uint8_t> tufflets = story_tufflet_generators(groups);
  std::string text(tufflets.begin(), tufflets.end());
  // The records more in the head's count.
  const std::size_t count = text.find("\r\n");
  // The count is the last word of the first line, so it starts after the last space before the
  // line's end. With two groups and one item "3" becomes "4"; the length is taken from the text,
  // so a count of two digits is replaced whole. This needs the tufflet text's first line to end in
  // its count with no space after it.
  const std::size_t space = text.rfind(' ', count);
  text.replace(space + 1, count - space - 1, std::to_string(groups.size() + 1 + items.size()));
  for (const StoryItemRecord& item : items) {
    char place[64];
    // The buffer holds just the position; the object's text is joined as a string, so its length
    // is not bound by these 64 bytes.
    std::snprintf(place, sizeof place, "%.1f 0.0 %.1f 0.0 0.0 0.0 ", item.x, item.z);
    text += generatorHead() + place + item.object + " {_eof}\r\n";
  }
  return bytes(text);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_treasure_day_files(float crownX, float crownZ,
                                                                                   int tuffReach, int rotSeconds) {
  auto files = story_treasure_files(tuffReach, rotSeconds);
  files.emplace_back(std::string("/") + kStoryTreasureCourse + "/defaultgen.txt",
                     story_treasure_generators(crownX, crownZ));
  files.emplace_back("/user/Arvell/ufo/arc.szs", RarcWriter("ufo")
                                                     .add("ufo.bmd", ship_model(false))
                                                     .add("ufo.brk", sample_animation("brk1", 40))
                                                     .add("ufo_2.brk", sample_animation("brk1", 50))
                                                     .add("open.bck", sample_animation("bck1", 40))
                                                     .build());
  // After the file name come pairs of frame and key, closed by -1: key 0 at frame 10, key 1 at
  // frame 20.
  files.emplace_back("/user/Arvell/ufo/texts.szs",
                     RarcWriter("texts").add("animmgr.txt", bytes("1\nopen open.bck 10 0 20 1 -1\n")).build());
  StbSequence special;
  // Two frames of waiting put the command on the third. The control sequence below waits three
  // before it suspends, so the appraisal is asked for before the scene holds; keep the first wait
  // the shorter one.
  special.wait(2).paragraphs({stb_command_word(58, 25, 201)}).wait(10).end();
  StbSequence control;
  control.wait(3).suspend(1).wait(8).end();
  files.emplace_back("/user/Jossi/movie/s10_suck_treasure/demo.szs",
                     RarcWriter("demo")
                         .add("demo.stb", write_stb({stb_control(control), stb_object("QACT", "+special", special)}))
                         .build());
  files.emplace_back("/new_screen/eng/res_kantei.szs", kantei_archive());
  files.emplace_back("/new_screen/eng/res_ground.szs", hud_archive());
  return files;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_treasure_program_files(float crownX, float crownZ,
                                                                                       int tuffReach, int rotSeconds,
                                                                                       const std::string& waterbox) {
  // Later layers win when a path comes twice, so the day's files follow the title's and the pause
  // menu's.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = title_screen_disc_files();
  for (auto& file : story_pause_files()) files.push_back(std::move(file));
  for (auto& file : story_treasure_day_files(crownX, crownZ, tuffReach, rotSeconds)) files.push_back(std::move(file));
  const std::string tresh = std::string(kStoryTreasureCourse) + "/tresh";
  // Folders and route name must match those of the course spec below, or the list would point at
  // files the disc lacks.
  files.emplace_back("/user/Tresh/stages.txt", bytes(std::string("1\nfolder ") + kStoryTreasureCourse +
                                                     "\ntresh_folder " + tresh + "\nroute route.txt\nend\n0\n0\n0\n0\n"));
  GroundCourseSpec course;
  course.folder = kStoryTreasureCourse;
  course.tresh_folder = tresh;
  std::vector<GridTriangle> floor;
  add_floor(floor, -1200.0f, -1200.0f, 1200.0f, 1200.0f, 0.0f);
  // Where the story keeps the second captain until it joins.
  add_floor(floor, -1500.0f, 4100.0f, -1000.0f, 4600.0f, 0.0f);
  course.grid = grid_bin(floor);
  course.waterbox = waterbox;
  course.route_name = "route.txt";
  // The ship's way point 0 links to 1 and 2, and each of these links back to 0; the links are
  // indexes into this list, so its order matters.
  course.route = route_text({{{0.0f, 0.0f, 0.0f}, 30.0f, {1, 2}},
                             {{150.0f, 0.0f, 0.0f}, 30.0f, {0}},
                             {{-150.0f, 0.0f, 0.0f}, 30.0f, {0}}});
  for (auto& file : ground_course_files(course)) files.push_back(std::move(file));
  // The scene's entry: no start position, skipped by the buttons.
  files.emplace_back("/user/Jossi/movie/demos.txt",
                     bytes("1\nv0.5 { demo_name buried_crown folder s10_suck_treasure end } 1 0 0 0 0 1 0 3 0 nomap\n"));
  // A later file of a path takes the place of an earlier one.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> unique;
  // Goes from front to back, which is what lets a later layer replace an earlier one before the
  // boot files are merged in.
  for (auto& file : files) put_file(unique, file.first, std::move(file.second));
  return game_boot_files_with(std::move(unique));
}

}  // namespace test_support
