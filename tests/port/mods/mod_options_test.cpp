// The mods options of the command line and the environment.
#include "qstl/mods/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* no_mods_env;  // null: unset
  const char* dir_env;      // null: unset
  bool disabled;
  std::string folder;
};

TEST(ModOptions, CommandLineAndEnvironment) {
  const Case cases[] = {
      {"nothing", {}, nullptr, nullptr, false, ""},
      {"--no-mods", {"game.iso", "--no-mods"}, nullptr, nullptr, true, ""},
      {"--mods-dir PATH", {"--mods-dir", "/m"}, nullptr, nullptr, false, "/m"},
      {"--mods-dir=PATH", {"--mods-dir=/n"}, nullptr, nullptr, false, "/n"},
      {"--mods-dir last without a path", {"--mods-dir"}, nullptr, nullptr, false, ""},
      {"environment", {}, "1", "/e", true, "/e"},
      {"QSTL_NO_MODS=0 keeps mods", {}, "0", nullptr, false, ""},
      {"empty variables are unset", {}, "", "", false, ""},
      {"the command line wins", {"--mods-dir=/c"}, nullptr, "/e", false, "/c"},
  };
  for (const Case& c : cases) {
    if (c.no_mods_env) setenv("QSTL_NO_MODS", c.no_mods_env, 1); else unsetenv("QSTL_NO_MODS");
    if (c.dir_env) setenv("QSTL_MODS_DIR", c.dir_env, 1); else unsetenv("QSTL_MODS_DIR");
    std::vector<std::string> storage = {"quistal"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    qstl::mods::read_options(static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(qstl::mods::disabled(), c.disabled) << c.name;
    EXPECT_EQ(qstl::mods::folder_override(), c.folder) << c.name;
  }
  unsetenv("QSTL_NO_MODS");
  unsetenv("QSTL_MODS_DIR");
}

}  // namespace
