// The screen tests' editable archive.
#include "support/screen_archive.h"

#include <iterator>

#include "support/hud_files.h"
#include "support/layout_writer.h"

namespace test_support {

ScreenArchive::ScreenArchive(std::string without, Replacements replace)
    : without_(std::move(without)), replace_(std::move(replace)) {}

void ScreenArchive::add(const std::string& path, const std::string& name, std::vector<uint8_t> data) {
  // Leaving out comes first, so a name that is also in the replacements still stays out.
  if (name == without_) return;
  for (const auto& [other, bytes] : replace_) {
    // With a name listed twice the last entry wins. An entry whose name is never added has no
    // effect.
    if (other == name) data = bytes;
  }
  writer_.add(path, std::move(data));
}

void ScreenArchive::addColoursAndDigits() {
  // Pairs the two tables by index, so they must keep the same order.
  for (size_t i = 0; i < std::size(kHudTextures); ++i) {
    add(std::string("timg/") + kHudTextures[i], kHudTextures[i], timg(6, 8, 8, kHudColours[i]));
  }
  for (int g = 0; g < 10; ++g) {
    const std::string large = std::to_string(g) + "_32.bti";
    add("timg/" + large, large, timg(6, 8, 8, digit_colour(g)));
  }
  // Colour 10 follows the ten digits' 0 to 9.
  add("timg/h_32.bti", "h_32.bti", timg(6, 8, 8, digit_colour(10)));
}

}  // namespace test_support
