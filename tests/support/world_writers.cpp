#include "support/world_writers.h"

#include <cstdio>

#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"

namespace test_support {

namespace {

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
  return text;
}

}  // namespace

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> water_archive(bool two_player) {
  RarcWriter archive("water");
  const std::string stem = two_player ? "2p/2p" : "100x100/mizu100x100";
  archive.add(stem + ".bmd", Q3DModelWriter{}.build());
  archive.add(stem + ".btk", sample_animation("btp1"));
  return archive.build();
}

std::string nest_collision_text(bool withFoot1) {
  std::string text = std::string(withFoot1 ? "6" : "5") + " 60.0 body ____ 0 0 0 -1 0\n";
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    text += "  1 8.0 leg" + n + " ____ " + std::to_string(30 * i) + " 0 0 -1 0\n";
    text += "    0 6.0 top" + n + " ____ " + std::to_string(30 * i) + " 50 0 -1 0\n";
  }
  for (int i = withFoot1 ? 1 : 2; i <= 3; ++i) {
    text += "  0 5.0 fot" + std::to_string(i) + " ____ " + std::to_string(-30 * i) + " 0 0 -1 0\n";
  }
  return text;
}

DiscFiles nest_files(const std::vector<std::string>& with) {
  auto has = [&](const char* kind) {
    for (const std::string& w : with) {
      if (w == kind) return true;
    }
    return false;
  };
  DiscFiles files;
  RarcWriter onyon("onyon");
  if (has("onyon")) onyon.add("goal.bmd", Q3DModelWriter{}.build());
  onyon.add("onyon.txt", bytes_of("onyon\n"));
  for (const char* name : {"a", "b", "c", "d", "e"}) onyon.add(std::string(name) + ".bck", sample_animation("bck1", 40));
  files.push_back({"/user/Arvell/onyon/arc.szs", onyon.build()});
  const std::string list = "5\nwait a.bck -1\nspit b.bck 10 1 -1\nidle c.bck 20 1 -1\neat d.bck -1\nboot e.bck -1\n";
  files.push_back({"/user/Arvell/onyon/texts.szs", RarcWriter("texts")
                                                       .add("onyonanimmgr.txt", bytes_of(list))
                                                       .add("onyoncoll.txt", bytes_of(nest_collision_text()))
                                                       .build()});
  for (const char* pod : {"pod", "pod_gold"}) {
    if (!has(pod)) continue;
    files.push_back({std::string("/user/Arvell/") + pod + "/arc.szs",
                     RarcWriter(pod).add("pot.bmd", Q3DModelWriter{}.build()).build()});
  }
  for (const char* ufo : {"ufo", "ufo_gold"}) {
    if (!has(ufo)) continue;
    files.push_back({std::string("/user/Arvell/") + ufo + "/arc.szs",
                     RarcWriter(ufo).add("ufo.bmd", Q3DModelWriter{}.build()).build()});
  }
  return files;
}

DiscFiles water_files() {
  return {{"/user/Arvell/map/waterbox.szs", water_archive(false)},
          {"/user/Arvell/map/waterbox2p.szs", water_archive(true)}};
}

std::string waterbox_text(const std::vector<WaterBoxSpec>& boxes) {
  std::string text = "0\t# version\r\n" + std::to_string(boxes.size()) + "\t# boxes\r\n";
  for (const WaterBoxSpec& b : boxes) {
    text += number(b.min[0]) + " " + number(b.min[1]) + " " + number(b.min[2]) + " " + number(b.max[0]) +
            " " + number(b.max[1]) + " " + number(b.max[2]) + "\r\n";
  }
  return text;
}

std::string route_text(const std::vector<WayPointSpec>& points) {
  std::string text = std::to_string(points.size()) + "\t# numWayPoints\r\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const WayPointSpec& p = points[i];
    text += "# waypoint " + std::to_string(i) + "\r\n{\r\n\t" + std::to_string(i) + "\t# index\r\n\t" +
            std::to_string(p.links.size()) + "\t# numLinks\r\n";
    for (int link : p.links) text += "\t" + std::to_string(link) + "\t# link\r\n";
    text += "\t" + number(p.position[0]) + " " + number(p.position[1]) + " " + number(p.position[2]) + " " +
            number(p.radius) + "\r\n}\r\n";
  }
  return text;
}

}  // namespace test_support
