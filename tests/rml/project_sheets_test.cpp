// The program's own style sheets read cleanly: every .rcss file under a
// "res/rml" folder of the source tree parses, and names no property the
// engine does not know (those would be dropped with a warning at run time).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rml/rml.h"

namespace {

TEST(ProjectSheets, ParseWithoutErrorsOrUnknownProperties) {
  namespace fs = std::filesystem;
  const fs::path root = QUISTAL_SOURCE_DIR;
  int sheets = 0;
  for (const char* top : {"port", "src", "vesper"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".rcss") continue;
      if (entry.path().parent_path().filename() != "rml") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      auto sheet = Rml::StyleSheet::Parse(text.str(), entry.path().string(), &error);
      ASSERT_TRUE(sheet) << error;
      EXPECT_TRUE(sheet->unknown_properties().empty())
          << entry.path() << ": unknown property " << sheet->unknown_properties().front();
      ++sheets;
    }
  }
  RecordProperty("sheets", sheets);
}

}  // namespace
