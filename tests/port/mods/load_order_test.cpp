// The load-order file: limits, line forms and their messages, and the
// writer's text reading back unchanged.
#include "qstl/mods/load_order.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qstl::mods::LoadOrder;
using qstl::mods::LoadOrderEntry;
using qstl::mods::Severity;

// Puts each entry in file order as its id and a space, with "-" in front when it is off: a on and
// b off gives "a -b ". One string so checks ids, order and state, and the last entry keeps its
// trailing space.
std::string entries_text(const LoadOrder& order) {
  std::string text;
  for (const LoadOrderEntry& e : order.entries) text += (e.enabled ? "" : "-") + e.id + " ";
  return text;
}

// Closes each message with "|", so two issues that ran together or swapped places would show. The
// path is checked here too, which covers the callers that pass their order through this function.
std::string messages(const LoadOrder& order) {
  std::string text;
  for (const auto& issue : order.issues) {
    EXPECT_EQ(issue.path, "load_order.txt");
    text += issue.message + "|";
  }
  return text;
}

// The byte order mark stands in a literal of its own because a hex escape takes in every hex digit
// after it, and the "a" of the first id is one. Two of its three bytes are no mark, so that line
// is reported as a bad id.
TEST(LoadOrder, LineForms) {
  const struct {
    std::string file;
    const char* entries;
    const char* messages;
  } cases[] = {
      {"a\nb\n", "a b ", ""},
      {"\xEF\xBB\xBF" "a\r\n-b\r\n  c \t\r\n", "a -b c ", ""},
      {"# header\n\n#c\n  # indented comment\na\n", "a ", ""},
      {"- spaced\n-\t tab\n", "-spaced -tab ", ""},
      {"a # trailing\n", "", "Line 1 of load_order.txt is not a mod id.|"},
      {"-\n", "", "Line 1 of load_order.txt is not a mod id.|"},
      {"# header\n\nBad\nok\na_b\n" + std::string(65, 'x') + "\n", "ok ",
       "Line 3 of load_order.txt is not a mod id.|Line 5 of load_order.txt is not a mod id.|"
       "Line 6 of load_order.txt is not a mod id.|"},
      {"foo\n-foo\n", "foo ", "Line 2 of load_order.txt repeats foo; the first line counts.|"},
      {"-foo\nfoo", "-foo ", "Line 2 of load_order.txt repeats foo; the first line counts.|"},
      {"\xEF\xBB", "", "Line 1 of load_order.txt is not a mod id.|"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const LoadOrder order = qstl::mods::read_load_order(c.file);
    EXPECT_EQ(entries_text(order), c.entries) << c.file;
    EXPECT_EQ(messages(order), c.messages) << c.file;
    // Bad and repeated lines stay warnings, so the good lines around them still count.
    for (const auto& issue : order.issues) EXPECT_EQ(issue.severity, Severity::warning);
  }
}

TEST(LoadOrder, SizeLimit) {
  // 65,536 bytes are read; one more byte and nothing is on, whatever the
  // content.
  std::string file = "a\n" + std::string(65536 - 2, '#');
  // The "#" run has no line end and reads as one comment, so the size is the one thing that
  // differs between the two reads: 2 + 65,534 bytes here, 65,537 after the push.
  LoadOrder order = qstl::mods::read_load_order(file);
  EXPECT_EQ(entries_text(order), "a ");
  EXPECT_TRUE(order.issues.empty());
  file.push_back('#');
  order = qstl::mods::read_load_order(file);
  EXPECT_TRUE(order.entries.empty());
  ASSERT_EQ(order.issues.size(), 1u);
  EXPECT_EQ(order.issues[0].severity, Severity::error);
  EXPECT_EQ(order.issues[0].message, "load_order.txt is larger than 64 KiB, so no mod is on.");
}

TEST(LoadOrder, LineLimit) {
  std::string file;
  for (int i = 0; i < 1024; ++i) file += "m" + std::to_string(i) + "\n";
  const char* warning = "load_order.txt has more than 1024 lines; the rest is ignored.|";
  // The empty rest after the last LF is no line.
  LoadOrder order = qstl::mods::read_load_order(file);
  EXPECT_EQ(order.entries.size(), 1024u);
  EXPECT_EQ(messages(order), "");
  // A 1025th line counts even when blank; the entries of the first 1024 stay.
  for (const std::string extra : {"\n", "late", "# comment\n"}) {
    // The added line is the 1025th in each case, with or without an LF at its end.
    order = qstl::mods::read_load_order(file + extra);
    EXPECT_EQ(order.entries.size(), 1024u) << extra;
    EXPECT_EQ(messages(order), warning) << extra;
  }
}

TEST(LoadOrder, WrittenTextReadsBack) {
  const std::vector<LoadOrderEntry> entries = {{"a", 1}, {"b", 0}, {"c", 1}};
  const std::string text = qstl::mods::format_load_order(entries);
  EXPECT_EQ(text,
            "# Quistal mod load order: top = lowest priority, bottom = highest. \"-\" turns a mod off.\n"
            "a\n-b\nc\n");
  const LoadOrder order = qstl::mods::read_load_order(text);
  EXPECT_EQ(entries_text(order), "a -b c ");
  EXPECT_TRUE(order.issues.empty());
  // Blanks go from both ends, the CR included, while the one between x and y stays.
  EXPECT_EQ(qstl::mods::trim_blanks(" \t\rx y\r\t "), "x y");
}

}  // namespace
