// The mods options of the command line and the environment, and the mods
// folder they name.
#include "qstl/mods/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mods/mods_testing.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* no_mods_env;  // null: unset
  const char* dir_env;      // null: unset
  bool off;
  bool given;
  // Empty both when no folder was named and when "--mods-dir=" names an empty one; `given` tells
  // the two apart.
  std::string folder;
};

TEST(ModOptions, PrecedenceOfTheCommandLineAndTheEnvironment) {
  const Case cases[] = {
      {"nothing", {}, nullptr, nullptr, false, false, ""},
      {"--no-mods", {"game.iso", "--no-mods"}, nullptr, nullptr, true, false, ""},
      {"--no-mods before a folder", {"--no-mods", "--mods-dir", "/m"}, nullptr, nullptr, true, false, ""},
      {"--no-mods after a folder", {"--mods-dir=/m", "--no-mods"}, nullptr, nullptr, true, false, ""},
      {"--mods-dir PATH", {"--mods-dir", "/m"}, nullptr, nullptr, false, true, "/m"},
      {"--mods-dir=PATH", {"--mods-dir=/n"}, nullptr, nullptr, false, true, "/n"},
      {"--mods-dir= is an empty folder", {"--mods-dir="}, nullptr, nullptr, false, true, ""},
      {"the later folder wins", {"--mods-dir=/a", "--mods-dir", "/b"}, nullptr, nullptr, false, true, "/b"},
      {"--mods-dir last is ignored", {"--mods-dir"}, nullptr, "/e", false, true, "/e"},
      {"a folder option beats QSTL_NO_MODS", {"--mods-dir=/c"}, "1", nullptr, false, true, "/c"},
      {"QSTL_NO_MODS=1 beats QSTL_MODS_DIR", {}, "1", "/e", true, false, ""},
      {"QSTL_NO_MODS=true does not count", {}, "true", nullptr, false, false, ""},
      {"QSTL_NO_MODS='1 ' does not count", {}, "1 ", "/e", false, true, "/e"},
      {"QSTL_NO_MODS=0", {}, "0", nullptr, false, false, ""},
      {"an empty QSTL_MODS_DIR is unset", {}, "", "", false, false, ""},
      {"the command line beats QSTL_MODS_DIR", {"--mods-dir=/c"}, nullptr, "/e", false, true, "/c"},
  };
  for (const Case& c : cases) {
    // The environment outlives each pass of the loop, so both variables are set or removed every
    // time. Null removes the variable while "" sets it to an empty text, which are separate cases.
    if (c.no_mods_env) setenv("QSTL_NO_MODS", c.no_mods_env, 1); else unsetenv("QSTL_NO_MODS");
    if (c.dir_env) setenv("QSTL_MODS_DIR", c.dir_env, 1); else unsetenv("QSTL_MODS_DIR");
    // The strings must all be in place before argv takes pointers into them; growing this vector
    // later could move them and leave argv dangling.
    std::vector<std::string> storage = {"quistal"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& a : storage) argv.push_back(a.data());
    // As in main, a null pointer follows the last argument and is not part of the count passed
    // below.
    argv.push_back(nullptr);
    // The options are shared by the whole process. Without the reset, a folder from one case, such
    // as "/m", could show up in the next.
    qstl::mods::testing::reset_options();
    qstl::mods::parse_options(static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(qstl::mods::options().mods_off, c.off) << c.name;
    EXPECT_EQ(qstl::mods::options().folder_given, c.given) << c.name;
    EXPECT_EQ(qstl::mods::options().folder_override, c.folder) << c.name;
    // The folder of the run follows: empty when off, the given one as written.
    if (c.off || c.given) {
      // Cases with neither `off` nor `given` are skipped, since the table then holds no folder to
      // expect.
      EXPECT_EQ(std::string(qstl::mods::folder()), c.off ? "" : c.folder) << c.name;
    }
  }
  // Later tests run in the same process and would otherwise inherit the last case's settings.
  unsetenv("QSTL_NO_MODS");
  unsetenv("QSTL_MODS_DIR");
  qstl::mods::testing::reset_options();
}

TEST(ModOptions, EnvModsOffTakesExactlyOne) {
  const struct {
    const char* value;
    bool off;
  } cases[] = {{nullptr, false}, {"1", true}, {"1 ", false}, {"true", false}, {"11", false}, {"", false}};
  // The whole value has to match: "1 " and "11" begin with 1 and still leave the mods on.
  for (const auto& c : cases) {
    if (c.value) setenv("QSTL_NO_MODS", c.value, 1); else unsetenv("QSTL_NO_MODS");
    EXPECT_EQ(qstl::mods::env_mods_off(), c.off) << (c.value ? c.value : "unset");
  }
  unsetenv("QSTL_NO_MODS");
}

}  // namespace
