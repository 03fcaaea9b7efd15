#include "support/title_files.h"

#include <map>

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace test_support {
namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A pane tag: up to eight characters, the first in the most significant
// used byte.
uint64_t Q2DTag(const char* text) {
  uint64_t tag = 0;
  for (int i = 0; i < 8 && text[i] != 0; ++i) tag = tag << 8 | static_cast<unsigned char>(text[i]);
  return tag;
}

std::vector<uint8_t> menuLayout() {
  const char* items[6][4] = {{"Ngame", "Ppiga", "Pgail", "Pgair"},     {"Nvs", "Ppivs", "Pvsil", "Pvsir"},
                             {"Nchallen", "Ppich", "Pchil", "Pchir"}, {"Noption", "Ppiop", "Popil", "Popir"},
                             {"Nhiscore", "Ppihs", "Phiil", "Phiir"}, {"Nomake", "Ppiom", "Pomil", "Pomir"}};
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  w.pan2({.tag = Q2DTag("Nmenu"), .width = 608, .height = 448});
  w.begin();
  for (int i = 0; i < 6; ++i) {
    const float y = 180.0f + 40.0f * static_cast<float>(i);
    w.pan2({.tag = Q2DTag(items[i][0]), .width = 240, .height = 32, .x = 184, .y = y});
    w.begin();
    for (int n = 0; n < 2; ++n) {
      const std::string tag = std::string(items[i][1]) + "0" + static_cast<char>('0' + n);
      w.pan2({.tag = Q2DTag(tag.c_str()), .width = 16, .height = 16, .x = 40.0f + 20.0f * n, .y = 8});
    }
    w.pan2({.tag = Q2DTag(items[i][2]), .width = 16, .height = 16, .x = 4, .y = 8});
    w.pan2({.tag = Q2DTag(items[i][3]), .width = 16, .height = 16, .x = 220, .y = 8});
    w.end();
  }
  w.end();
  w.ext();
  return w.finish();
}

std::vector<uint8_t> onePane(const char* tag, float x, float y, float width, float height) {
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  w.pan2({.tag = Q2DTag(tag), .width = width, .height = height, .x = x, .y = y});
  w.ext();
  return w.finish();
}

}  // namespace

std::string title_coordinates(int table) {
  std::string text;
  for (int g = 0; g < 5; ++g) {
    text += "3\n";
    for (int i = 0; i < 3; ++i) {
      const int v = 100 * table + 10 * g + i;
      text += std::to_string(v) + " " + std::to_string(-v) + "\n";
    }
  }
  return text;
}

std::vector<uint8_t> title_scene_archive(const std::vector<std::pair<std::string, std::string>>& replace) {
  std::map<std::string, std::string> files = {
      {"param/param_title.txt", "{tp21} 4 2.0\r\n{tp22} 4 3.5\r\n{_eof}\r\n"},
      {"logo/coordinate_eng", title_coordinates(1)},
      {"logo/coordinate_jpn", title_coordinates(2)},
      // Stored in lower case, as the archive's name hashes are taken.
      {"logo/coordinate_korrino", title_coordinates(3)},
  };
  for (const char* season : {"spring", "summer", "autumn", "winter"}) {
    files[std::string("param/param_light_") + season + ".txt"] = "{_eof}\r\n{_eof}\r\n{_eof}\r\n";
    files[std::string("param/param_fog_") + season + ".txt"] = "{_eof}\r\n";
  }
  // The creatures' animations, each of its own length.
  const std::pair<const char*, uint16_t> animations[] = {
      {"vodizo/move1.bck", 40},        {"vodizo/waitact1.bck", 30},      {"vodizo/attack.bck", 24},
      {"vodizo/waitact2.bck", 20},     {"ruzoze/ruzoze_move.bck", 32},   {"ruzoze/ruzoze_wait.bck", 36}};
  for (const auto& [path, frames] : animations) {
    const std::vector<uint8_t> file = sample_animation("bck1", frames);
    files[path] = std::string(file.begin(), file.end());
  }
  for (const auto& [path, text] : replace) files[path] = text;
  RarcWriter archive("title");
  for (const auto& [path, text] : files) {
    if (!text.empty()) archive.add(path, bytes(text));
  }
  return archive.build();
}

std::vector<uint8_t> title_screen_archive() {
  RarcWriter archive("title");
  archive.add("title_menu_6.blo", menuLayout());
  archive.add("title_menu_5.bck", sample_animation("bck1", 1240));
  archive.add("title_menu_6.bck", sample_animation("bck1", 1240));
  for (int v = 0; v < 4; ++v) {
    const std::string base = std::string("push_start_") + static_cast<char>('a' + v);
    archive.add(base + ".blo", onePane("Npush", 154, 330, 300, 40));
    // Each variant's body lasts its own length: 40, 50, 60 and 70 frames.
    archive.add(base + ".bck", sample_animation("bck1", static_cast<uint16_t>(40 + 10 * v)));
    archive.add(base + ".bpk", sample_animation("bpk1", static_cast<uint16_t>(40 + 10 * v)));
  }
  archive.add("tm_back.blo", onePane("Nback", 0, 0, 608, 448));
  archive.add("tm_2003korrino.blo", onePane("Nlogo", 104, 40, 400, 120));
  return archive.build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> title_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"/new_screen/eng/title.szs", title_screen_archive()},
      {"/user/Bostrin/title/title.szs", title_scene_archive()},
  };
  for (const char* season : {"spring", "summer", "autumn", "winter"}) {
    const std::string name = std::string("bg_") + season;
    files.emplace_back("/user/Bostrin/title/" + name + ".szs",
                       RarcWriter(name).add("bg.txt", bytes(std::string(season) + "\n")).build());
  }
  return files;
}

}  // namespace test_support
