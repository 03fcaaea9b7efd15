// The mod description reader: limits before parsing, every key's rules
// and messages, and the version forms.
#include "qstl/mods/mod_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qstl::mods::Affects;
using qstl::mods::ModDescription;
using qstl::mods::Severity;

// The folder name is fixed to "my-mod", so a well-formed "id" with another value gets the
// folder-name message. The default program version counts as 1.2.3: ">=1.2" passes against it and
// ">=1.2.4" does not.
ModDescription read(const std::string& text, const char* program = "1.2.3-rc.1") {
  return qstl::mods::read_mod_json(text, "my-mod", program);
}

// Ends each message with "|" and joins them in order, so one string comparison checks their
// number, order and wording; a description without issues gives "". The path check runs for each
// issue, so an issue tied to a path fails whichever test calls this.
std::string messages(const ModDescription& d) {
  std::string text;
  for (const auto& issue : d.issues) {
    EXPECT_TRUE(issue.path.empty());
    text += issue.message + "|";
  }
  return text;
}

// A valid description with one key replaced (or added) by `key: value`.
std::string with(const std::string& key, const std::string& value) {
  // These three keys are the ones reported as missing when absent, so a text built from them alone
  // reads without issues. The id must stay equal to the folder name that read() passes.
  std::string fields[][2] = {{"id", "\"my-mod\""}, {"version", "\"1.0.0\""}, {"files", "[\"files/a.txt\"]"}};
  std::string text = "{";
  bool replaced = false;
  for (auto& [k, v] : fields) {
    if (k == key) {
      replaced = true;
      // Removal works for these three keys only. An empty value for another key would reach the
      // line after the loop and write a key with nothing behind its colon, which is not JSON.
      if (value.empty()) continue;  // removed
      v = value;
    }
    text += "\"" + k + "\":" + v + ",";
  }
  if (!replaced) text += "\"" + key + "\":" + value + ",";
  // Each pair leaves a comma behind it, and the closing brace overwrites the last one. At least
  // two pairs are always written, so this never hits the opening brace.
  text.back() = '}';
  return text;
}

TEST(ModJson, ValidDescription) {
  const ModDescription d = read(
      "{\"id\":\"my-mod\",\"version\":\"0.10.2-beta.1\",\"name\":\"My\\u0007 Mod\",\"qstl\":\">=1.2\","
      "\"files\":[\"files/a.txt\",\"files/a.txt\"],\"author\":\"Ann\",\"description\":\"Line\\nTwo\","
      "\"affects\":\"cosmetic\"}");
  EXPECT_EQ(messages(d), "");
  EXPECT_EQ(d.id, "my-mod");
  EXPECT_EQ(d.version, "0.10.2-beta.1");
  // The doubled backslash in the source hands the parser a JSON escape, so the control character
  // appears only after decoding and is dropped then. The newline in the description goes the same
  // way.
  EXPECT_EQ(d.name, "My Mod");
  // The text is kept as written, with its ">=", and not as parsed numbers.
  EXPECT_EQ(d.min_version, ">=1.2");
  EXPECT_EQ(d.files, (std::vector<std::string>{"files/a.txt", "files/a.txt"})) << "duplicates kept";
  EXPECT_EQ(d.author, "Ann");
  EXPECT_EQ(d.description, "LineTwo");
  EXPECT_EQ(d.affects, Affects::cosmetic);
}

TEST(ModJson, LimitsBeforeParsing) {
  // Exactly 64 KiB is parsed; one byte more is refused unread.
  std::string text = with("id", "\"my-mod\"");
  // The padding goes right after the opening brace, where JSON allows spaces, so only the size
  // changes. The text becomes exactly 65536 bytes, and the single space added below makes it
  // 65537.
  text.insert(1, std::string(65536 - text.size(), ' '));
  EXPECT_EQ(messages(read(text)), "");
  text.insert(1, " ");
  EXPECT_EQ(messages(read(text)), "mod.json is larger than 64 KiB.|");

  // An empty `close` leaves the brackets open, which gives text that is deep and also invalid.
  auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  const char* deep = "mod.json nests deeper than 16 levels.|";
  EXPECT_EQ(messages(read(with("x", nested(15, "[", "]")))), "Unknown key \"x\" ignored.|") << "16 with the object";
  EXPECT_EQ(messages(read(with("x", nested(16, "[", "]")))), deep);
  // The innermost object has a key without a value, so this is not valid JSON either. The depth
  // message shows that the depth is checked first.
  EXPECT_EQ(messages(read(nested(17, "{\"a\":", "}"))), deep);
  EXPECT_EQ(messages(read(nested(17, "[", ""))), deep) << "counted before parsing, also when invalid";
  // Brackets inside strings count for nothing, nor do escaped quotes.
  EXPECT_EQ(messages(read(with("x", "\"" + nested(20, "[", "") + "\\\"[[[[[[[[[[[[[[[[[[\\\\\""))),
            "Unknown key \"x\" ignored.|");
  // The string holds one escaped backslash, its second quote closes it, and the two brackets after
  // it count. If the second backslash escaped that quote, the brackets would lie inside the string
  // and the depth would be 0.
  EXPECT_EQ(qstl::mods::json_nesting_depth("\"\\\\\"[[]"), 2u) << "an escaped backslash ends its escape";
  // Three closings at depth 0 must leave it at 0, so that the next opening gives 1. A count that
  // fell to -3 would only climb back to -2 and miss that level.
  EXPECT_EQ(qstl::mods::json_nesting_depth("]]][]"), 1u) << "never below 0";
}

TEST(ModJson, WholeFileProblemsEndTheReading) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "mod.json is not valid JSON.|"},
      {"{\"id\":\"my-mod\"} // note", "mod.json is not valid JSON.|"},
      {"/* c */ {}", "mod.json is not valid JSON.|"},
      {"{\"id\":", "mod.json is not valid JSON.|"},
      {"{\"id\":\"\xFF\"}", "mod.json is not valid JSON.|"},  // JSON text is UTF-8
      {"[1, 2]", "mod.json must hold a JSON object.|"},
      {"\"text\"", "mod.json must hold a JSON object.|"},
  };
  // The comparison also proves that reading stops: the array has no "id", "version" or "files",
  // yet no message about a missing key follows.
  for (const auto& [text, want] : cases) EXPECT_EQ(messages(read(text)), want) << text;
}

TEST(ModJson, KeyMessages) {
  // key, value ("" removes the key), messages; every message is an error
  // but the unknown-key warning.
  const struct {
    const char* key;
    // Raw JSON text, so a string value brings its own quotes. A quoted empty string is therefore a
    // value to be checked, unlike the empty C++ string that removes the key.
    std::string value;
    const char* messages;
  } cases[] = {
      {"id", "", "\"id\" is missing.|"},
      {"id", "7", "\"id\" must be a string.|"},
      {"id", "\"My-Mod\"", "\"id\" must be 1 to 64 characters of a-z, 0-9 and -.|"},
      {"id", "\"\"", "\"id\" must be 1 to 64 characters of a-z, 0-9 and -.|"},
      {"id", "\"other\"", "\"id\" must equal the folder name.|"},
      {"version", "", "\"version\" is missing.|"},
      {"version", "1", "\"version\" must be a version like 1.0.0 (at most 32 characters).|"},
      {"version", "\"1.0\"", "\"version\" must be a version like 1.0.0 (at most 32 characters).|"},
      {"name", "false", "\"name\" must be a string.|"},
      {"name", "\"\\u0001\\u001f\\u007f\"", "\"name\" must be 1 to 64 characters.|"},
      {"name", "\"" + std::string(65, 'n') + "\"", "\"name\" must be 1 to 64 characters.|"},
      {"qstl", "1", "\"qstl\" must be a string such as \">=0.1\".|"},
      {"qstl", "\">= 1\"", "\"qstl\" must look like >=1, >=1.2 or >=1.2.3.|"},
      {"qstl", "\">1\"", "\"qstl\" must look like >=1, >=1.2 or >=1.2.3.|"},
      {"qstl", "\">=1.\"", "\"qstl\" must look like >=1, >=1.2 or >=1.2.3.|"},
      {"qstl", "\">=1.2.3.4\"", "\"qstl\" must look like >=1, >=1.2 or >=1.2.3.|"},
      {"qstl", "\">=9.0\"", "Needs Quistal 9.0 or newer.|"},
      {"qstl", "\">=1.2.4\"", "Needs Quistal 1.2.4 or newer.|"},
      {"files", "", "\"files\" is missing.|"},
      {"files", "\"files/a.txt\"", "\"files\" must be an array of paths.|"},
      {"files", "[]", "\"files\" must list 1 to 4096 paths.|"},
      {"files", "[\"files/a.txt\", 3, null]", "\"files\" must contain only strings.|"},
      {"author", "[]", "\"author\" must be a string.|"},
      {"author", "\"" + std::string(65, 'a') + "\"", "\"author\" is longer than 64 characters.|"},
      {"description", "{}", "\"description\" must be a string.|"},
      {"description", "\"" + std::string(1025, 'd') + "\"", "\"description\" is longer than 1024 characters.|"},
      {"affects", "\"Cosmetic\"", "\"affects\" must be \"gameplay\" or \"cosmetic\".|"},
      {"affects", "1", "\"affects\" must be \"gameplay\" or \"cosmetic\".|"},
      {"zeta", "1", "Unknown key \"zeta\" ignored.|"},
  };
  for (const auto& c : cases) {
    // The other keys stay valid, so the expected text holds one message. That is also true of the
    // "files" case with two wrong elements, 3 and null, which are reported once.
    const ModDescription d = read(with(c.key, c.value));
    EXPECT_EQ(messages(d), c.messages) << c.key << " = " << c.value;
    for (const auto& issue : d.issues) {
      // The key is wrapped in std::string because == on two const char* values would compare
      // addresses.
      EXPECT_EQ(issue.severity, std::string(c.key) == "zeta" ? Severity::warning : Severity::error);
    }
  }
}

TEST(ModJson, ValuesKeptBesideProblems) {
  // Every problem is reported in key order; the good keys keep their
  // values and the rest their defaults.
  const ModDescription d = read(
      "{\"zeta\":1,\"alpha\":2,\"id\":\"other\",\"version\":\"2.0.0+build-7\",\"name\":\"\\u0001\","
      "\"qstl\":\">=bad-and-long-text-over-thirty-two-bytes\",\"files\":[\"files/x.txt\",4],"
      "\"" + std::string(70, 'k') + "\":0,\"affects\":\"gameplay\"}");
  // The text starts with "zeta" and "alpha", but known keys are reported first, and the unknown
  // ones follow sorted by name. The key of 70 characters is cut to 64 in its message.
  EXPECT_EQ(messages(d),
            "\"id\" must equal the folder name.|\"name\" must be 1 to 64 characters.|"
            "\"qstl\" must look like >=1, >=1.2 or >=1.2.3.|\"files\" must contain only strings.|"
            "Unknown key \"alpha\" ignored.|Unknown key \"" + std::string(64, 'k') + "\" ignored.|"
            "Unknown key \"zeta\" ignored.|");
  EXPECT_EQ(d.id, "");
  EXPECT_EQ(d.version, "2.0.0+build-7");
  EXPECT_EQ(d.name, "my-mod") << "the folder name stays the display name";
  EXPECT_EQ(d.min_version, ">=bad-and-long-text-over-thirty-") << "cut to 32 bytes";
  // The valid path survives although the 4 beside it is reported.
  EXPECT_EQ(d.files, std::vector<std::string>{"files/x.txt"});
}

TEST(ModJson, TextLengthsCountCharacters) {
  std::string name;
  // Alternates three-byte and two-byte characters: 32 * 3 + 32 * 2 = 160 bytes for 64 characters.
  // A limit counted in bytes would refuse this name.
  for (int i = 0; i < 64; ++i) name += i % 2 ? "\xC3\xA9" : "\xE2\x82\xAC";
  ModDescription d = read(with("name", "\"" + name + "\""));
  EXPECT_EQ(messages(d), "");
  EXPECT_EQ(d.name, name);
  d = read(with("name", "\"" + name + "\xC3\xA9\""));
  EXPECT_EQ(messages(d), "\"name\" must be 1 to 64 characters.|");
  d = read(with("author", "\"\""));
  EXPECT_EQ(messages(d), "") << "an empty author is fine";
}

TEST(ModJson, VersionForms) {
  const std::pair<const char*, bool> versions[] = {
      {"1.0.0", true},     {"0.10.2-beta.1", true}, {"2.0.0+build-7", true}, {"1.2.3-rc.1+b.2", true},
      {"999999999.0.0", true}, {"1.0", false},      {"01.0.0", false},       {"1.0.0.0", false},
      {"-1.0.0", false},   {"1.0.0-", false},       {"1.0.0+", false},       {"+b", false},
      {"1.0.0-a_b", false}, {"1000000000.0.0", false}, {"", false},
  };
  for (const auto& [text, ok] : versions) EXPECT_EQ(qstl::mods::is_mod_version(text), ok) << text;
  EXPECT_TRUE(qstl::mods::is_mod_version("1.0.0-" + std::string(26, 'a'))) << "32 bytes";
  EXPECT_FALSE(qstl::mods::is_mod_version("1.0.0-" + std::string(27, 'a'))) << "33 bytes";

  // Missing parts count as 0, and leading zeros are accepted here, so ">=007" is 7.0.0, while
  // is_mod_version refuses "01.0.0".
  const struct {
    const char* text;
    bool ok;
    uint32_t major, minor, patch;
  } mins[] = {{">=007", true, 7, 0, 0}, {">=1", true, 1, 0, 0},  {">=1.2", true, 1, 2, 0},
              {">=1.2.3", true, 1, 2, 3}, {">=", false, 0, 0, 0}, {">=1..2", false, 0, 0, 0},
              {"=1", false, 0, 0, 0},     {">=1a", false, 0, 0, 0}};
  for (const auto& m : mins) {
    qstl::mods::Version v;
    EXPECT_EQ(qstl::mods::parse_min_version(m.text, v), m.ok) << m.text;
    if (m.ok) {
      EXPECT_EQ(v.compare({m.major, m.minor, m.patch}), 0) << m.text;
    }
  }
  // Only the leading numbers count: "-rc.1" is dropped, and "3.x" stops after the 3 and gives
  // 3.0.0.
  const qstl::mods::Version program = qstl::mods::parse_program_version("0.1.0-rc.1");
  EXPECT_EQ(program.compare({0, 1, 0}), 0);
  EXPECT_EQ(qstl::mods::parse_program_version("3.x").compare({3, 0, 0}), 0);
  EXPECT_EQ(messages(read(with("qstl", "\">=0.1\""), "0.1.0-rc.1")), "") << "a pre-release satisfies its base";
}

}  // namespace
