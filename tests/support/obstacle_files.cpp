// The gates', obstacles' and ways out's files of a synthetic disc.
#include "support/obstacle_files.h"

#include <string_view>

#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"

namespace test_support {
namespace {

std::vector<uint8_t> text(std::string_view characters) {
  return std::vector<uint8_t>(characters.begin(), characters.end());
}

std::vector<uint8_t> model(const std::vector<std::string>& joints) {
  Q3DModelWriter writer;
  writer.joint_names = joints;
  writer.joints = static_cast<uint16_t>(joints.size());
  return writer.build();
}

}  // namespace

std::vector<uint8_t> empty_platform() {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  u32(0);  // vertices
  u32(0);  // triangles
  // The root: six face planes, centre, three axes, three extent pairs,
  // the split plane and the sphere, all zero floats.
  for (int i = 0; i < 6 * 4 + 3 + 9 + 6 + 4 + 4; ++i) u32(0);
  out.push_back(0);  // no triangle list
  out.push_back(0);  // no children
  return out;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> geyser_files() {
  const std::string folder = "/user/Arvell/objects/kanketusen/";
  RarcWriter arc("arc");
  arc.add("kanketusen.bmd", model({"root", "top"}));
  arc.add("wait.bck", sample_animation("bck1", 30));
  arc.add("out.bck", sample_animation("bck1", 40));
  RarcWriter texts("texts");
  texts.add("animmgr.txt", text("2\nwait wait.bck 15 2 -1\nout out.bck 20 2 -1\n"));
  texts.add("platform.bin", empty_platform());
  return {{folder + "arc.szs", arc.build()}, {folder + "texts.szs", texts.build()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> gate_files() {
  const std::string folder = "/user/Arvell/objects/gates/";
  RarcWriter arc("gate-arc");
  arc.add("gate_soft.bmd", model({"root", "move", "fix"}));
  std::string list = "6\n";
  for (int i = 0; i < 6; ++i) {
    const std::string name = "gate" + std::to_string(i) + ".bck";
    arc.add(name, sample_animation("bck1", static_cast<uint16_t>(20 + 5 * i)));
    list += "anim" + std::to_string(i) + " " + name + " 10 2 -1\n";
  }
  RarcWriter texts("gate-texts");
  texts.add("gateAnimMgr.txt", text(list));
  texts.add("cent.pla", empty_platform());
  texts.add("side.pla", empty_platform());
  RarcWriter colours("gate-arc");
  colours.add("gate_soft.brk", sample_animation("brk1", 12));
  return {{folder + "gate-arc.szs", arc.build()},
          {folder + "gate-texts.szs", texts.build()},
          {"/user/Arvell/gates/gate-arc.szs", colours.build()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> challenge_obstacle_files() {
  const std::string floor0 =
      "{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 0\r\n{f004} 4 2\r\n{f005} 4 3\r\n{f010} 4 1\r\n"
      "{f008} -1 units.txt\r\n{_eof}\r\n0\r\n0\r\n1\r\ngate 300.0 1\r\n";
  const std::string floor1 =
      "{f000} 4 1\r\n{f001} 4 1\r\n{f002} 4 0\r\n{f005} 4 3\r\n{f007} 4 1\r\n"
      "{f008} -1 units.txt\r\n{_eof}\r\n0\r\n0\r\n0\r\n";
  return {
      {"/user/Ruvel/challenge/stages.txt",
       text("1\r\n2 ch_obstacles.txt 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1 2 0\r\n")},
      {"/user/Jossi/mapunits/caveinfo/ch_obstacles.txt", text("{c000} 4 2\r\n{_eof}\r\n2\r\n" + floor0 + floor1)},
      {"/user/Dresmer/ChallengeBgmList.txt", text("1\n2 caveconc_00_0.cnd cavesoil_00_0.cnd\n")},
  };
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> obstacle_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (auto& file : geyser_files()) files.push_back(std::move(file));
  for (auto& file : gate_files()) files.push_back(std::move(file));
  return files;
}

}  // namespace test_support
