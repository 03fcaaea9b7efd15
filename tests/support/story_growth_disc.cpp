#include "support/story_growth_disc.h"

#include <cstdio>

#include "support/game_boot_files.h"
#include "support/pellet_files.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/sprout_files.h"

namespace test_support {

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Each record: version, flags, revival days, a 32-byte name, position
// and offset, then the object.
std::string generatorHead() {
  std::string head = "{v0.3} 0 0 ";
  for (int k = 0; k < 32; ++k) head += "0 ";
  return head;
}

std::string itemRecord(float x, float z, const char* code, const char* version, const std::string& parms) {
  char record[200];
  std::snprintf(record, sizeof record, "%.1f 0.0 %.1f 0.0 0.0 0.0 {item} {0002} {%s} 0.0 0.0 0.0 {%s} %s {_eof}\r\n",
                x, z, code, version, parms.c_str());
  return generatorHead() + record;
}

}  // namespace

std::vector<uint8_t> story_growth_generators(const StoryGrowthLayout& layout) {
  std::string text = "{v0.1} 0.0 0.0 0.0 0.0 5\r\n";
  // The nests' manager: nest index 4 the ship, 1 the red onyon, both
  // "after boot".
  text += itemRecord(0.0f, 0.0f, "onyn", "0001", "4 1");
  text += itemRecord(layout.onyonX, layout.onyonZ, "onyn", "0001", "1 1");
  // Fruit type 0: red fruit only.
  text += itemRecord(layout.plantX, layout.plantZ, "plnt", "0001", "0");
  // Kind 1: weeds.
  text += itemRecord(layout.weedX, layout.weedZ, "weed", "0001", std::to_string(layout.weeds) + " 1");
  text += itemRecord(layout.swarmX, layout.swarmZ, "ujas", "0000", std::to_string(layout.insects));
  return bytes(text);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_growth_day_files(const StoryGrowthLayout& layout) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back(std::string("/") + kStoryGrowthCourse + "/defaultgen.txt", story_growth_generators(layout));
  // The plant: the stalk's joints, and by id the idle poses of the three
  // stages, the two growth motions, the withered pose, the three hits, two
  // unused and the revival.
  Q3DModelWriter model;
  model.joint_names = {"root", "kuki_jnt1", "kuki_jnt2", "kuki_jnt3", "kuki_jnt4"};
  model.joints = 5;
  RarcWriter arc("plants");
  arc.add("model.bmd", model.build());
  std::string list = "13\n";
  for (int i = 0; i < 13; ++i) {
    const std::string file = "m" + std::to_string(i) + ".bck";
    arc.add(file, sample_animation("bck1", 20));
    list += "m" + std::to_string(i) + " " + file + " -1\n";
  }
  files.emplace_back("/user/Arvell/objects/plants/arc.szs", arc.build());
  files.emplace_back("/user/Arvell/objects/plants/texts.szs",
                     RarcWriter("texts").add("plantanimmgr.txt", bytes(list)).build());
  // Growth after 1 and 0.5 seconds (plus the jitter), fruit every 4.
  files.emplace_back("/user/Tresh/item/plantParms.txt",
                     bytes("{p000} 4 1.0\r\n{p001} 4 0.5\r\n{p003} 4 4.0\r\n{_eof}\r\n"));
  files.emplace_back(
      "/user/Tresh/Pellet/us/pelletlist_us.szs",
      pellet_lists_of(number_pellet_configs(" radius 10 p_radius 10 height 14 numparticles 6 inertiascaling 1 "
                                            "friction 0.5 min 1 max 1 tuffcountmin 1 tuffcountmax 3"),
                      "0\n",
                      "1\nname fruit radius 10 p_radius 8 height 12 numparticles 4 inertiascaling 0.2 friction 0.5 "
                      "min 1 max 2 tuffcountmin 1 tuffcountmax 2 end\n"));
  for (auto& file : sprout_files()) files.push_back(std::move(file));
  return files;
}

}  // namespace test_support
