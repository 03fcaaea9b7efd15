// The path rules of listed mod files, the first failing rule winning, and
// the keys of the paths that pass.
#include "qstl/mods/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "files" counts as the first part, so parts(3) is "files/p/p".
std::string parts(int n) {
  std::string path = "files";
  for (int i = 1; i < n; ++i) path += "/p";
  return path;
}

TEST(ModPathRules, FirstFailingRuleGivesTheMessage) {
  const std::string chars = "The path contains a character other than letters, digits, '.', '_' and '-'.";
  const std::string reserved = "A part of the path is a reserved device name (con, nul, com1 ...).";
  const std::string empty_part = "The path has an empty folder name (// or a trailing /).";
  const std::string dots = "The path contains a . or .. part.";
  // Several paths break more than one rule and so pin down the order. The one with a leading
  // slash, a backslash and a colon reports the slash, and the one of 6 + 235 = 241 bytes reports
  // the total length, not its long part. Empty parts and the limit of 16 go by position: an empty
  // part near the front is reported before the count, while a slash after the 17th part comes too
  // late.
  const std::pair<std::string, std::string> cases[] = {
      {"", "The path is empty."},
      {"files/" + std::string(235, 'a'), "The path is longer than 240 bytes."},
      {"/files/a", "The path must be relative to the mod folder (no leading /)."},
      {"/files\\a:b", "The path must be relative to the mod folder (no leading /)."},
      {"files\\a", "The path uses a backslash; use / between folders."},
      {"files/a:b", "The path contains a colon."},
      {"files//a", empty_part},
      {"files/a/", empty_part},
      {parts(17), "The path has more than 16 parts."},
      {parts(17) + "/", "The path has more than 16 parts."},
      {"files//" + parts(17), empty_part},
      {"files/../x", dots},
      {"files/./x", dots},
      {"files/..", dots},
      {"files/" + std::string(65, 'a'), "A part of the path is longer than 64 bytes."},
      {"files/a b.txt", chars},
      {"files/caf\xC3\xA9.txt", chars},
      {"files/a+b", chars},
      {"files/.hidden", "A part of the path starts with a dot."},
      {"files/name.", "A part of the path ends with a dot."},
      {"files/con.txt", reserved},
      {"files/CON", reserved},
      {"files/lpt9.bin", reserved},
      {"files/Aux.tar.gz", reserved},
      {"Files/sys/stage.txt", "The path must start with files/ or archives/."},
      {"data/a.bin", "The path must start with files/ or archives/."},
      {"files", "The path names no file under files/."},
      {"archives/arc.szs", "The path names an archive but no file inside it."},
      {"archives/dir/file.txt", "The path under archives/ names no .szs or .arc archive."},
      {"archives", "The path under archives/ names no .szs or .arc archive."},
  };
  for (const auto& [path, message] : cases) {
    const qstl::mods::ModPath result = qstl::mods::parse_mod_path(path);
    EXPECT_FALSE(result.ok) << path;
    EXPECT_EQ(result.message, message) << path;
    // A refused path must leave no key behind, not even a partly built one.
    EXPECT_TRUE(result.key.empty()) << path;
  }
}

TEST(ModPathRules, KeysOfPathsThatPass) {
  const struct {
    std::string path;
    // The lower-case path with its first folder removed; a colon separates an archive from the
    // path inside it. An empty text here means that only acceptance is checked, as for the paths
    // of exactly 240 bytes and of 16 parts.
    const char* key;
    const char* archive;
    // Starts after the first part that ends in .szs or .arc, so in "archives/x.ARC/In.szs/y.bin"
    // the second archive name belongs to the inner path.
    const char* inner;
  } cases[] = {
      {"files/SYS/Stage.TXT", "/sys/stage.txt", "", ""},
      {"archives/user/Tresh/Arc.SZS/a/b.txt", "/user/tresh/arc.szs:a/b.txt", "/user/tresh/arc.szs", "a/b.txt"},
      {"archives/x.ARC/In.szs/y.bin", "/x.arc:in.szs/y.bin", "/x.arc", "in.szs/y.bin"},
      {"files/com0", "/com0", "", ""},
      {"files/com10", "/com10", "", ""},
      {"files/console", "/console", "", ""},
      {"files/a_b-c.d", "/a_b-c.d", "", ""},
      {"files/" + std::string(57, 'a') + "/" + std::string(57, 'b') + "/" + std::string(57, 'c') + "/" +
           std::string(60, 'd'),
       "", "", ""},  // exactly 240 bytes
      {parts(16), "", "", ""},
  };
  for (const auto& c : cases) {
    const qstl::mods::ModPath result = qstl::mods::parse_mod_path(c.path);
    // Stops at the first refused path and prints its message, since the fields compared below are
    // expected only for a path that passed.
    ASSERT_TRUE(result.ok) << c.path << ": " << result.message;
    EXPECT_TRUE(result.message.empty());
    if (*c.key == '\0') continue;
    EXPECT_EQ(result.key, c.key) << c.path;
    EXPECT_EQ(result.in_archive, *c.archive != '\0') << c.path;
    EXPECT_EQ(result.archive, c.archive) << c.path;
    EXPECT_EQ(result.inner, c.inner) << c.path;
  }
}

TEST(ModPathRules, DisplayPath) {
  // Control characters, 0x7F among them, are removed and not replaced, so "a" and "b" end up side
  // by side.
  EXPECT_EQ(qstl::mods::display_path("files/a\x01\nb\x7F"), "files/ab");
  EXPECT_EQ(qstl::mods::display_path("files/\xFF\xFE.bin"), "files/\xFF\xFE.bin") << "invalid UTF-8 is kept";
  // 238 bytes and a three-byte character: the cut falls back to 238.
  const std::string long_path = std::string(238, 'a') + "\xE2\x82\xAC" + "tail";
  // The character would end at byte 241. A plain cut at 240 would keep two of its three bytes and
  // leave broken UTF-8.
  EXPECT_EQ(qstl::mods::display_path(long_path), std::string(238, 'a'));
  // With one-byte characters nothing has to fall back, so the full 240 bytes remain.
  EXPECT_EQ(qstl::mods::display_path(std::string(300, 'b')), std::string(240, 'b'));
}

}  // namespace
