// The buried sprouts' files of a synthetic disc.
#include "support/sprout_files.h"

#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> sprout_files() {
  const std::string folder = "/user/Arvell/objects/tuffhead/";
  Q3DModelWriter model;
  model.joint_names = {"root", "happajnt3"};
  model.joints = 2;
  RarcWriter arc("arc");
  arc.add("tuffhead.bmd", model.build());
  // By id: wait, sprouting, wilting, burying, falling, the seed, growing.
  struct Motion {
    const char* name;
    uint16_t frames;
    const char* keys;
  };
  const Motion motions[] = {{"wait", 40, ""},       {"hatuga", 30, ""}, {"siore", 30, ""},
                            {"bury", 30, ""},       {"fall", 20, ""},   {"tane", 30, ""},
                            {"grow", 40, "10 2 20 2 "}};
  std::string list = std::to_string(sizeof motions / sizeof motions[0]) + "\n";
  for (const Motion& m : motions) {
    const std::string file = std::string(m.name) + ".bck";
    arc.add(file, sample_animation("bck1", m.frames));
    list += std::string(m.name) + " " + file + " " + m.keys + "-1\n";
  }
  RarcWriter texts("texts");
  const std::vector<uint8_t> listBytes(list.begin(), list.end());
  // Stored in lower case, as the archives on the console's discs are.
  texts.add("tuffheadanimmgr.txt", listBytes);
  return {{folder + "arc.szs", arc.build()}, {folder + "texts.szs", texts.build()}};
}

}  // namespace test_support
