#include "support/zukan_files.h"

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace test_support {
namespace {

uint64_t tagOf(const std::string& text) {
  uint64_t tag = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) tag = tag << 8 | static_cast<unsigned char>(text[i]);
  return tag;
}

}  // namespace

std::vector<uint8_t> zukan_window_layout(const std::string& without) {
  LayoutWriter w("blo2");
  w.info(640, 480, 0x00000000);
  w.list("TEX1", {{2, "icon.bti"}});
  // The map and the icon frame have materials of their own (their TEV
  // colours are set apart); the icons share the first.
  w.block(material_block({{.name = "icon", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true},
                          {.name = "map", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true},
                          {.name = "frame", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true}}));
  const auto pane = [&](const char* tag, float x, float y, float width, float height) {
    if (without != tag) w.pan2({.tag = tagOf(tag), .width = width, .height = height, .x = x, .y = y});
  };
  const auto picture = [&](const char* tag, float x, float y, float width, float height, uint16_t material = 0) {
    if (without != tag) {
      w.pic2({.tag = tagOf(tag), .width = width, .height = height, .x = x, .y = y}, {.material = material});
    }
  };
  pane("Nwin", 0, 0, 640, 480);
  w.begin();
  pane("Wwincap", 100, 80, 400, 300);
  w.begin();
  if (without != "mg_demo") {
    w.tbx2({.tag = tagOf("mg_demo"), .user = tagOf("zk01_00"), .width = 360, .height = 200, .x = 20, .y = 40},
           {.colour = 0xFFFFFFFF, .gradient = 0xFFFFFFFF, .text = "x"});
  }
  pane("mg_yaji", 20, 250, 360, 30);
  w.end();
  picture("Pwinmap", 30, 30, 80, 60, 1);
  pane("Nicon", 460, 60, 120, 120);
  w.begin();
  picture("P_icon_l", 0, 0, 120, 120, 2);
  picture("P_icon_a", 10, 10, 100, 100);
  picture("P_icon_b", 10, 10, 100, 100);
  w.end();
  w.end();
  w.ext();
  return w.finish();
}

std::vector<uint8_t> zukan_window_archive(const std::string& without) {
  RarcWriter archive("zukan");
  archive.add("zukan_mess_window.blo", zukan_window_layout(without));
  archive.add("zukan_mess_window.bck", sample_animation("bck1", 100));
  archive.add("timg/icon.bti", timg(6, 8, 8, 0x80C0E0FF));
  return archive.build();
}

}  // namespace test_support
