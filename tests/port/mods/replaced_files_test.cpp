// The checks of replaced game files: the stage lists, whole archives and
// text files, and the token scanners behind them.
#include "qstl/mods/replaced_files.h"

#include <gtest/gtest.h>

#include <string>

#include "qstl/mods/mod_check.h"

namespace {

using qstl::mods::Issue;
using qstl::mods::Severity;

// Each brace stands between white space, so it is a token of its own. The leading space also keeps
// the first brace apart from a count put directly in front, as in "11" + blocks(11).
std::string blocks(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += " {\n  stage" + std::to_string(i) + " 1 2\n }\n";
  return text;
}

// "E:" or "W:" and the message of each finding, with the path checked.
std::string check(const std::string& key, const std::string& bytes) {
  qstl::mods::ModFile file;
  // The shown path differs from every key in the cases, so the check below proves that findings
  // carry display_path and not the key.
  file.display_path = "files/shown-path";
  std::vector<Issue> issues;
  // The size goes in separately, so bytes after an embedded NUL are handed over too.
  qstl::mods::check_replaced_file(key, file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  issues);
  std::string text;
  for (const Issue& issue : issues) {
    EXPECT_EQ(issue.path, "files/shown-path");
    // Anything that is not an error becomes "W:". The findings stay in the order they were added,
    // so the expected texts fix that order as well, and an empty text means no finding.
    text += (issue.severity == Severity::error ? "E:" : "W:") + issue.message + "|";
  }
  return text;
}

// The stated count must equal the number of outermost blocks, and it must also lie in the list's
// range: 1 to 10 for VS, at least 30 for Challenge. "1 { { } }" passes because the inner pair
// belongs to the one outer block. In the NUL case the second block lies after the NUL and is not
// counted, so the stated 1 still matches. Ten digits are refused as a count even when the value is
// 1.
TEST(ReplacedFiles, StageLists) {
  const std::string vs = "/user/tresh/vs/stages.txt";
  const std::string ch = "/user/ruvel/challenge/stages.txt";
  // This list follows the same rules as the other Challenge list.
  const std::string jolvex = "/user/ruvel/challenge/jolvex-stages.txt";
  const struct {
    std::string key;
    std::string text;
    std::string findings;
  } cases[] = {
      {vs, "3 { } { } { }", ""},
      {vs, "# count first\n3" + blocks(3), ""},
      {vs, "2 { } { } { }", "E:The VS stage list says 2 stages but has 3.|"},
      {vs, "{ } { }", "E:The VS stage list does not start with its number of stages.|"},
      {vs, "0000000001 { }", "E:The VS stage list does not start with its number of stages.|"},
      {vs, "", "E:The VS stage list does not start with its number of stages.|"},
      {vs, "1 { { } }", ""},
      {vs, "1 {a {{ }} { } # { \n", ""},  // only exact { and } tokens count
      {vs, "0", "E:The VS stage list has no stage; it needs at least 1.|"},
      {vs, "10" + blocks(10), ""},
      {vs, "11" + blocks(11), "E:The VS stage list has 11 stages; the stage select shows at most 10.|"},
      {vs, std::string("1 { }\0 { }", 10), "W:The file contains a NUL byte; the game stops reading there.|"},
      {ch, "29" + blocks(29), "E:The Challenge stage list has 29 stages; it needs at least 30.|"},
      {ch, "30" + blocks(30), ""},
      {ch, "31" + blocks(30), "E:The Challenge stage list says 31 stages but has 30.|"},
      {jolvex, "29" + blocks(29), "E:The Challenge stage list has 29 stages; it needs at least 30.|"},
      {jolvex, "{", "E:The Challenge stage list does not start with its number of stages.|"
                    "W:The { and } in this file do not balance.|"},
      {"/user/tresh/vs/other.txt", "2 { }", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.key, c.text), c.findings) << c.key << ": " << c.text;
}

// Archives are judged by their first four bytes, and either magic would do for the rule's message;
// "RAR" is too short to match. For text files the order of braces matters, not just their number:
// "} {" has one of each and still does not balance. In the case with a NUL between the braces the
// closing one is never reached, which gives both warnings.
TEST(ReplacedFiles, WholeArchivesAndTextFiles) {
  const char* not_archive = "E:The file is not a Yaz0 or RARC archive.|";
  const char* nul = "W:The file contains a NUL byte; the game stops reading there.|";
  const char* braces = "W:The { and } in this file do not balance.|";
  const struct {
    std::string key;
    std::string bytes;
    std::string findings;
  } cases[] = {
      {"/a/b.szs", "Yaz0....", ""},
      {"/a/b.arc", "RARC", ""},
      {"/a/b.szs", "Yay0....", not_archive},
      {"/a/b.arc", "RAR", not_archive},
      {"/a/b.szs", "", not_archive},
      {"/a/b.szs:in/c.szs", "none", ""},  // entries inside archives are not tested
      {"/a/c.bin", "none", ""},
      {"/a/t.txt", "} {", braces},
      {"/a/t.txt", "{ } }", braces},
      {"/a/t.txt", "{{ }}", ""},
      {"/a/t.ini", "{\n# }\n", braces},
      {"/a/t.ini", "x{ y}", ""},
      {"/a/b.szs:t.txt", std::string("{\0}", 3), std::string(nul) + braces},
      {"/a/t.txt", std::string("a\0b", 3), nul},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.key, c.bytes), c.findings) << c.key << ": " << c.bytes;
}

TEST(ReplacedFiles, TokenScanners) {
  auto summary = [](const std::string& text) {
    return qstl::mods::parse_stage_list(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  // A # ends a token even without a space before it, so "12#note" gives 12, and a comment before
  // the count is skipped. The vertical tab separates tokens like a space, which makes the second
  // pair of braces a block.
  auto s = summary("#only a comment\n\t12#note\n{ x } {\x0B}\r\n");
  EXPECT_TRUE(s.starts_with_count);
  EXPECT_EQ(s.stated, 12);
  EXPECT_EQ(s.blocks, 2);
  // Nine digits are the longest count accepted here; the stage list cases refuse one with ten.
  s = summary("999999999 { }");
  EXPECT_TRUE(s.starts_with_count);
  EXPECT_EQ(s.stated, 999999999);
  // The first { is used up as the count, the } after it meets depth 0 and is ignored, and the
  // remaining pair is the one block.
  s = summary("{ } { }");
  EXPECT_FALSE(s.starts_with_count);
  EXPECT_EQ(s.blocks, 1) << "the first token is the count, whatever it is";
  s = summary("3 } } { }");
  EXPECT_EQ(s.blocks, 1) << "a } at depth 0 changes nothing";
  // Empty input balances, and a null pointer is fine with size 0.
  EXPECT_TRUE(qstl::mods::braces_balance(nullptr, 0));
}

}  // namespace
