// An archive of screen files written for a test, where one file can be
// left out or given other bytes by its name (the missing-file and
// malformed-file cases of a screen's tests), with the HUD test files'
// colour textures and the small digit font the screens' counters use.
//
//   test_support::ScreenArchive a(without, replace);
//   a.add("timg/red.bti", "red.bti", bytes);
//   a.addColoursAndDigits();
//   std::vector<uint8_t> image = a.build();
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/rarc_writer.h"

namespace test_support {

class ScreenArchive {
 public:
  using Replacements = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

  ScreenArchive(std::string without, Replacements replace);
  // The file at `path`, unless `name` is left out or replaced.
  void add(const std::string& path, const std::string& name, std::vector<uint8_t> data);
  // The colour textures ("timg/white.bti" ...) and the digits
  // "timg/0_32.bti" ... "timg/9_32.bti" with "timg/h_32.bti".
  void addColoursAndDigits();
  std::vector<uint8_t> build() const { return writer_.build(); }

 private:
  std::string without_;
  Replacements replace_;
  RarcWriter writer_{"arc"};
};

}  // namespace test_support
