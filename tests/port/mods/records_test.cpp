// The mod records: the mod-id rule, the text helpers, the report line and
// the state an entry shows.
#include "qstl/mods/records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qstl::mods::Issue;
using qstl::mods::ModEntry;
using qstl::mods::Severity;

// A mod id has 1 to 64 characters, each from a-z, 0-9 or the hyphen. The cases sit on both sides
// of each edge: 64 characters pass and 65 fail, and the empty string fails. "0-9" is a plain
// three-character id here, not a range.
TEST(ModRecords, ModIdRule) {
  const std::pair<std::string, bool> cases[] = {
      {"a", true},           {"0-9", true},           {std::string(64, 'z'), true},
      {"my-mod-2", true},    {"", false},             {std::string(65, 'a'), false},
      {"Mod", false},        {"a_b", false},          {"a.b", false},
      {"a b", false},        {"caf\xC3\xA9", false},  {"a/b", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(qstl::mods::is_mod_id(text), ok) << text;
}

TEST(ModRecords, PrintableTextDropsControlsAndKeepsEverythingElse) {
  // C0 controls, DEL and the C1 controls in their two-byte form go; other
  // UTF-8 and even invalid bytes stay as they are.
  EXPECT_EQ(qstl::mods::printable_text("a\tb\nc\x7F" "d\xC2\x85" "e\xC2\x9F" "f"), "abcdef");
  // The length 3 has to be given, because a string built from the bare literal would end at the
  // NUL and hold only "x".
  EXPECT_EQ(qstl::mods::printable_text(std::string("x\0y", 3)), "xy");
  // C2 A0 is U+00A0, the first code point after the C1 range, so a C2 lead byte alone is no reason
  // to drop a pair; the second byte must be 80 to 9F.
  EXPECT_EQ(qstl::mods::printable_text("\xC2\xA0\xC3\xA9\xFF\x80"), "\xC2\xA0\xC3\xA9\xFF\x80");
  EXPECT_EQ(qstl::mods::printable_text("\xC2"), "\xC2") << "a lone lead byte at the end stays";
  // The sequences take 1, 2, 3 and 4 bytes, so 10 bytes count as 4 code points.
  EXPECT_EQ(qstl::mods::count_code_points("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
  // The text is 5 bytes long. A limit of 4 would keep two of the last character's three bytes, so
  // the cut moves back to 2.
  EXPECT_EQ(qstl::mods::cut_utf8("ab\xE2\x82\xAC", 4), "ab") << "a cut never splits a sequence";
  EXPECT_EQ(qstl::mods::cut_utf8("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
}

// An empty path is printed as "-", while the "-" in the mod id column is passed in by the caller.
// The severity 7 row shows that a value outside the enum prints as a warning.
TEST(ModRecords, ReportLine) {
  const struct {
    std::string mod_id;
    Issue issue;
    const char* line;
  } cases[] = {
      {"tex-pack", {Severity::error, "files/a.txt", "The file is missing."},
       "qstl: mods: error tex-pack: files/a.txt: The file is missing.\n"},
      {"tex-pack", {Severity::warning, "", "Unknown key \"x\" ignored."},
       "qstl: mods: warning tex-pack: -: Unknown key \"x\" ignored.\n"},
      {"-", {Severity::warning, "load_order.txt", "Line 3 of load_order.txt is not a mod id."},
       "qstl: mods: warning -: load_order.txt: Line 3 of load_order.txt is not a mod id.\n"},
      {"m", {static_cast<Severity>(7), "", "Odd."}, "qstl: mods: warning m: -: Odd.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(qstl::mods::format_issue(c.mod_id, c.issue), c.line);

  // A severity other than 0 or 1 does not make a list fail.
  std::vector<Issue> issues;
  qstl::mods::push_issue(issues, static_cast<Severity>(7), "", "Odd.");
  qstl::mods::push_issue(issues, Severity::warning, "", "Noted.");
  EXPECT_FALSE(qstl::mods::has_error(issues));
  qstl::mods::push_issue(issues, Severity::error, "", "Broken.");
  // One error is enough, even after entries that are not errors.
  EXPECT_TRUE(qstl::mods::has_error(issues));
}

TEST(ModRecords, AddErrorPrintsAppendsAndMakesTheModUnloadable) {
  ModEntry entry;
  entry.id = "late";
  // Set to 1 first, so that the false at the end can only come from add_error.
  entry.loadable = 1;
  ::testing::internal::CaptureStderr();
  entry.add_error("files/x.bin", "The file changed while the game was starting.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: mods: error late: files/x.bin: The file changed while the game was starting.\n");
  // This stops the test on a wrong count, since the next line reads element 0.
  ASSERT_EQ(entry.issues.size(), 1u);
  EXPECT_EQ(entry.issues[0].severity, Severity::error);
  EXPECT_FALSE(entry.loadable);
}

// The first condition that holds decides: not present, then not loadable, then not listed, and
// only then the enabled flag. So {1, 0, 0, 0} is "Problem" although the mod is also unlisted.
TEST(ModRecords, StatePrecedence) {
  // present, loadable, listed, enabled -> state
  const struct {
    uint8_t present, loadable, listed, enabled;
    const char* state;
  } cases[] = {
      {0, 1, 1, 1, "Missing"}, {1, 0, 1, 1, "Problem"}, {1, 0, 0, 0, "Problem"},
      {1, 1, 0, 0, "New"},     {1, 1, 1, 1, "On"},      {1, 1, 1, 0, "Off"},
  };
  for (const auto& c : cases) {
    ModEntry entry;
    entry.present = c.present;
    entry.loadable = c.loadable;
    entry.listed = c.listed;
    entry.enabled = c.enabled;
    EXPECT_STREQ(qstl::mods::mod_state(entry), c.state)
        << int(c.present) << int(c.loadable) << int(c.listed) << int(c.enabled);
  }
}

}  // namespace
