// The versus win/lose and reason screens' test archives.
#include "support/win_lose_files.h"

#include "support/delvane_files.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/screen_archive.h"

namespace test_support {

namespace {
// These names serve as file names in the archive and as keys for the colour, tag and place chosen
// below.
const char* const kResults[] = {"win", "lose", "time_up"};
const char* const kWaits[] = {"win_wait", "lose_wait", "draw", "time_up_wait"};

bool isResult(const std::string& name) {
  for (const char* r : kResults) {
    if (name == r) return true;
  }
  return false;
}

// The three files share one base name and differ in extension. The frame count is narrowed to 16
// bits, so it must fit there.
void addAnimated(ScreenArchive& w, const std::string& name, const std::vector<HudNode>& nodes, int frames) {
  w.add(name + ".blo", name + ".blo", hud_layout(nodes));
  w.add(name + ".bck", name + ".bck", sample_animation("bck1", static_cast<uint16_t>(frames)));
  w.add(name + ".bpk", name + ".bpk", sample_animation("bpk1", static_cast<uint16_t>(frames)));
}
}  // namespace

// Names not listed fall through to white, which is how "win_wait" and "time_up_wait" get their
// colour.
int win_lose_texture(const std::string& name) {
  if (name == "win") return kRed;
  if (name == "lose") return kBlue;
  if (name == "time_up") return kYellow;
  if (name == "lose_wait") return kGrey;
  if (name == "draw") return kGreen;
  return kWhite;
}

// "lose_wait" is cut at the suffix and gives "Wlose". "draw" has no suffix, so find returns npos
// and substr keeps the whole name: "Wdraw". The first letter keeps "win" and "win_wait" apart.
std::string win_lose_mark(const std::string& name) {
  const std::size_t wait = name.find("_wait");
  return (isResult(name) ? "P" : "W") + name.substr(0, wait);
}

std::vector<HudNode> win_lose_nodes(const std::string& name) {
  const bool result = isResult(name);
  const float height = result ? 60.0f : 40.0f;
  // Turns the centre line into a top edge: 210 - 30 = 180 for results and 320 - 20 = 300 for
  // waits. Across, 220 plus half of 200 is 320, the middle of the screen.
  const float y = (result ? kWinLoseResultY : kWinLoseWaitY) - height / 2;
  return {{"ROOT", 0, 0, 640, 480}, {win_lose_mark(name), 220, y, 200, height, win_lose_texture(name), 1}};
}

std::vector<uint8_t> win_lose_archive() {
  ScreenArchive w("", {});
  for (const char* name : kResults) addAnimated(w, name, win_lose_nodes(name), kWinLoseResultFrames);
  for (const char* name : kWaits) addAnimated(w, name, win_lose_nodes(name), kWinLoseWaitFrames);
  w.addColoursAndDigits();
  return w.build();
}

std::vector<uint8_t> win_lose_reason_archive() {
  ScreenArchive w("", {});
  // Each kind gets one layout and two texture animations, the second under the "_02" name.
  for (const char* kind : {"vesk", "tobin", "tufflet"}) {
    const std::string base = std::string("gameover_") + kind;
    w.add(base + ".blo", base + ".blo", hud_layout(delvane_nodes(base + ".blo")));
    w.add(base + ".btk", base + ".btk", sample_animation("btk1"));
    w.add(base + "_02.btk", base + "_02.btk", sample_animation("btk1"));
  }
  addAnimated(w, "otakara_get", {{"ROOT", 0, 0, 640, 480}, {"Potakara", 260, 100, 120, 60, kYellow, 1}}, 30);
  w.addColoursAndDigits();
  return w.build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> win_lose_disc_files() {
  // The boot disc's stream list with the jingles of the reasons and the
  // time up (ids 0x16 and 0x3D to 0x45) too.
  std::string streams;
  // One line per id from 0 to 127, such as "stream22 22 90", so a jingle's name always ends in its
  // own id.
  for (int id = 0; id < 128; ++id) streams += "stream" + std::to_string(id) + " " + std::to_string(id) + " 90\n";
  streams += "endoffile\n";
  return {{"/user/Dresmer/StreamList.txt", std::vector<uint8_t>(streams.begin(), streams.end())},
          {"/new_screen/eng/win_lose.szs", win_lose_archive()},
          {"/new_screen/eng/win_lose_reason.szs", win_lose_reason_archive()}};
}

}  // namespace test_support
