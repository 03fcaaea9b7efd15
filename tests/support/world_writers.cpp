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
