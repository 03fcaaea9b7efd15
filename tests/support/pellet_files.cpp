// The pellet kinds' synthetic files (see pellet_files.h).
#include "support/pellet_files.h"

#include "support/rarc_writer.h"

namespace test_support {

// Builds pellet files in memory: a text list whose first entry takes its body from the caller, and
// three archives to which no file is added.
std::string number_pellet_configs(const std::string& number1) {
  // The body joins straight onto the name, so it must start with a space: " radius 12" gives "name
  // number1 radius 12 end". The leading 4 matches the four entries.
  return "4\nname number1" + number1 + " end\n" +
         "name number5 radius 14 p_radius 14 height 18 numparticles 6 inertiascaling 1 friction 0.5 min 2 max 4 end\n"
         "name number10 radius 18 p_radius 18 height 22 numparticles 6 inertiascaling 1 friction 0.5 min 5 max 10 end\n"
         "name number20 radius 22 p_radius 22 height 26 numparticles 6 inertiascaling 1 friction 0.5 min 10 max 20 "
         "end\n";
}

std::vector<uint8_t> pellet_texts_archive() { return RarcWriter("pellet_texts").build(); }
std::vector<uint8_t> otakara_texts_archive() { return RarcWriter("otakara_texts").build(); }
std::vector<uint8_t> item_texts_archive() { return RarcWriter("item_texts").build(); }

}  // namespace test_support
