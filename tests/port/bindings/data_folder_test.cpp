// Where the data folder is: "data" beside the program in a portable
// install, else the per-user preference folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bindings/data_folder_rule.h"
#include "support/scratch_dir.h"

namespace {

using qstl::detail::data_folder_from;

// Calls data_folder_from with a scratch directory as the program's folder and a callback for the
// per-user path, and changes the disk between calls. The steps depend on their order: each starts
// from what the last one left, going from no marker to a directory of that name, then a real but
// empty file, then a blocked data folder.
TEST(DataFolder, PortableTxtBesideTheProgramKeepsTheDataThere) {
  test_support::ScratchDir base("qstl-data-folder");
  const std::string base_path = base.path().string() + "/";
  const auto pref = [] { return std::string("/home/user/.local/share/qstl/"); };
  EXPECT_EQ(data_folder_from(base_path.c_str(), pref), pref()) << "no portable.txt";
  EXPECT_EQ(data_folder_from(nullptr, pref), pref()) << "no base path";
  EXPECT_EQ(data_folder_from(nullptr, [] { return std::string(); }), "") << "neither";

  std::filesystem::create_directory(base / "portable.txt");
  EXPECT_EQ(data_folder_from(base_path.c_str(), pref), pref()) << "a folder is not the marker";
  std::filesystem::remove(base / "portable.txt");
  std::ofstream(base / "portable.txt") << "";
  EXPECT_EQ(data_folder_from(base_path.c_str(), pref), base_path + "data/");
  EXPECT_TRUE(std::filesystem::is_directory(base / "data"));
  EXPECT_EQ(data_folder_from(base_path.c_str(), pref), base_path + "data/") << "already there";

  // remove() deletes a directory only when it is empty, which holds because the calls above put
  // nothing inside it.
  std::filesystem::remove(base / "data");
  std::ofstream(base / "data") << "";  // "data" can't be made: the per-user folder
  EXPECT_EQ(data_folder_from(base_path.c_str(), pref), pref());
}

}  // namespace
