// The settings file against hostile input: deep nesting, numbers beyond
// double range, special files and links in place of the file, and the
// writer's text against nlohmann's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "skellan/config/settings_text.h"
#include "skellan/config/store.h"
#include "skellan/config/var.h"
#include "skellan/testing/log_lines.h"
#include "log/log_core.h"
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"

namespace skellan::config {
namespace {

namespace stdfs = std::filesystem;

// The moved and kept files are compared byte for byte, so the read must not translate line ends.
std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An existing file is truncated, so each case of a loop begins with its own text alone. Bytes that
// are not valid UTF-8 are written as they are.
void write_text(const stdfs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// All the openings come first and then all the closings, so nested("[", "]", 3) gives "[[[]]]".
std::string nested(const std::string& open, const std::string& close, int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

class HostileConfigTest : public ::testing::Test {
 protected:
  Result load(const stdfs::path& path) {
    LoadOptions options;
    options.path = path;
    options.version = 1;
    return store_.load(std::move(options));
  }
  Result load() { return load(path_); }

  // path_ is built from scratch_ and so has to be declared after it.
  test_support::ScratchDir scratch_{"skellan-hostile-config"};
  const stdfs::path path_ = scratch_.path() / "config.json";
  Store store_;
};

TEST_F(HostileConfigTest, DeeplyNestedFilesAreMovedAsideAndSavingStaysOn) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The outer object counts as a level: 64 arrays inside it make 65, the smallest depth that is
  // refused. The two huge cases would run a parser that recurses once per level deep into its
  // stack.
  const Case cases[] = {
      {"100,000 nested objects", "{\"a\":" + nested("{\"a\":", "}", 100'000) + "}"},
      {"200,000 nested arrays", "{\"a\":" + nested("[", "]", 200'000) + "}"},
      {"65 levels", "{\"a\":" + nested("[", "]", 64) + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable lives for one round only, so the next round can register the same key again.
    Var<int> volume(&store_, "audio.volume", 80);
    write_text(path_, c.text);
    const Result r = load();
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.message, "the document is nested deeper than 64 levels");
    EXPECT_FALSE(stdfs::exists(path_));
    // The ".bad" file of the round before is replaced, and the size shows that the whole text was
    // moved.
    EXPECT_EQ(read_text(path_.string() + ".bad").size(), c.text.size());
    volume.set(5);
    ASSERT_EQ(store_.save().code, 0) << "saving stays on";
    EXPECT_EQ(read_text(path_), "{\n    \"$version\": 1,\n    \"audio.volume\": 5\n}\n");
  }

  // 64 levels load, are kept and are written back without growing.
  const std::string deepest = "{\"a\":" + nested("[", "]", 63) + "}";
  // One object and 63 arrays make exactly 64 levels, the deepest document that loads.
  write_text(path_, deepest);
  ASSERT_EQ(load().code, 0);
  ASSERT_EQ(store_.save().code, 0);
  const std::string saved = read_text(path_);
  // Indenting by four spaces per level, on the way in and on the way out, comes to about 16,000
  // bytes at this depth. The bound leaves a little room above that but catches a file that grows
  // with each save.
  EXPECT_LT(saved.size(), 20'000u);
  nlohmann::json reread;
  // The parse function returns its error message, so an empty string means success.
  ASSERT_EQ(parse_settings_text(saved, reread), "");
  EXPECT_EQ(reread["a"], nlohmann::json::parse(nested("[", "]", 63)));
}

// The library's own parser throws on 1e400, which would cost the user the whole file. Here only
// the one member is refused, and its spelling is kept for the next save.
TEST_F(HostileConfigTest, ANumberBeyondDoubleRangeIsOneRejectedValue) {
  Var<int> volume(&store_, "audio.volume", 80);
  Var<bool> muted(&store_, "audio.muted", false);
  write_text(path_, R"({
    // a comment with 1e400 in it is left alone
    "audio.volume": 1e400,
    "audio.muted": true,
    "future": {"list": [1, -2E+999, "\u0000 starts with a control character", 1e-400]},
    "note": "1e400 in a string stays a string"
  })");
  ASSERT_EQ(load().code, 0);
  EXPECT_TRUE(muted.get()) << "the rest of the file loads";
  EXPECT_EQ(volume.get(), 80);
  EXPECT_TRUE(skellan::testing::logged(
      log::Level::warning, "skellan::config",
      "Ignoring invalid value for 'audio.volume': number out of range: 1e400"));

  ASSERT_EQ(store_.save().code, 0);
  // Numbers too large for a double come back in their original spelling, "1e400" and "-2E+999".
  // The tiny 1e-400 is no error: it reads as zero and is written as 0.0. The string that begins
  // with a zero character stays a string.
  EXPECT_EQ(read_text(path_),
            "{\n"
            "    \"$version\": 1,\n"
            "    \"audio.muted\": true,\n"
            "    \"audio.volume\": 1e400,\n"
            "    \"future\": {\n"
            "        \"list\": [\n"
            "            1,\n"
            "            -2E+999,\n"
            "            \"\\u0000 starts with a control character\",\n"
            "            0.0\n"
            "        ]\n"
            "    },\n"
            "    \"note\": \"1e400 in a string stays a string\"\n"
            "}\n");

  // A variable registering later meets the kept number and rejects it too.
  Var<int> later(&store_, "future", 3);
  // The member is an object, yet the message names the number inside its list, so the check looks
  // into nested values.
  EXPECT_EQ(later.get(), 3);
  EXPECT_TRUE(skellan::testing::logged(
      log::Level::warning, "skellan::config",
      "Ignoring invalid value for 'future': number out of range: -2E+999"));

  volume.set(20);
  ASSERT_EQ(store_.save().code, 0);
  nlohmann::json saved;
  ASSERT_EQ(parse_settings_text(read_text(path_), saved), "");
  // A value set by the user replaces the kept 1e400, while the kept number in the other member is
  // not touched.
  EXPECT_EQ(saved["audio.volume"], 20);
  EXPECT_EQ(raw_number_in(saved["future"]), "-2E+999") << "still kept";
}

// Opening a FIFO for reading normally waits until some process opens it for writing, so a load
// that opened the path in the plain way could hang here.
TEST_F(HostileConfigTest, AFifoInPlaceOfTheFileIsRefusedAtOnce) {
  test_support::FifoGuard fifo(path_);
  ASSERT_TRUE(fifo.created());
  const Result r = load();
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "the load waited in the open of the FIFO";
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.message, "not a regular file");
}

TEST_F(HostileConfigTest, ALinkedFileKeepsItsLinkWhenSavedOrMovedAside) {
  Var<int> volume(&store_, "audio.volume", 80);
  stdfs::create_directory(scratch_.path() / "dotfiles");
  const stdfs::path target = scratch_.path() / "dotfiles" / "config.json";
  write_text(target, R"({"audio.volume": 10})");
  // A relative link is resolved from the folder the link is in, so this names the target written
  // above.
  stdfs::create_symlink("dotfiles/config.json", path_);

  ASSERT_EQ(load().code, 0);
  EXPECT_EQ(volume.get(), 10);
  volume.set(11);
  ASSERT_EQ(store_.save().code, 0);
  // Renaming a new file onto the path itself would turn the link into a regular file and leave the
  // target at 10. Both checks together show that the save went to the target.
  EXPECT_TRUE(stdfs::is_symlink(path_));
  EXPECT_EQ(nlohmann::json::parse(read_text(target))["audio.volume"], 11);
  EXPECT_FALSE(stdfs::exists(target.string() + ".tmp"));

  // A broken target moves aside beside itself; the link stays and the next
  // save writes a new target through it.
  write_text(target, "{ broken");
  EXPECT_EQ(load().code, 4);
  EXPECT_EQ(read_text(target.string() + ".bad"), "{ broken");
  // The target has just been moved away, so the link now points to nothing. The next save has to
  // follow it all the same and create the target again.
  EXPECT_TRUE(stdfs::is_symlink(path_));
  volume.set(12);
  ASSERT_EQ(store_.save().code, 0);
  EXPECT_TRUE(stdfs::is_symlink(path_));
  EXPECT_EQ(nlohmann::json::parse(read_text(target))["audio.volume"], 12);
}

// Each file as a user might meet it: the result code, the one line the
// load writes, and whether the file stays as it was or moves to ".bad".
TEST_F(HostileConfigTest, OversizedFilesOddVersionsAndBadBytesAreRefusedWithOneLine) {
  const std::string limit = std::to_string(kMaxSettingsFileBytes);
  // A valid document of exactly n bytes: one string member padded out.
  const auto padded = [](uint64_t n) {
    // The opening part is 9 bytes and the closing part 2, so padded(20) adds 9 letters. The
    // subtraction is unsigned, so n must be at least 11.
    std::string text = "{\"pad\": \"";
    text.append(n - text.size() - 2, 'x');
    return text + "\"}";
  };
  const std::string shown = path_.string();
  const std::string bad = shown + ".bad";
  struct Case {
    const char* name;
    std::string text;
    int32_t code;
    log::Level level;
    std::string line;
    bool moved;  // to ".bad"; else kept byte for byte
    int32_t version;  // what migration is handed, -1: not called
  };
  // Cut to 32 bits, 4294967297 would be 1, the program's own version, and pass unnoticed. An
  // unusable version is handed to migration as 0, just like the missing one in the row above it. A
  // newer file is not migrated at all, hence -1.
  const Case cases[] = {
      {"one byte over the limit", padded(kMaxSettingsFileBytes + 1), 4, log::Level::error,
       "Could not parse config '" + shown + "' (the file holds " + std::to_string(kMaxSettingsFileBytes + 1) +
           " bytes, more than the " + limit + " a settings file may hold); moved it to '" + bad +
           "' and using defaults",
       true, -1},
      {"exactly the limit", padded(kMaxSettingsFileBytes), 0, log::Level::info,
       "Loaded config '" + shown + "'", false, 0},
      {"$version beyond 32 bits", R"({"$version": 4294967297, "audio.volume": 7})", 0, log::Level::warning,
       "Ignoring invalid value for '$version': 4294967297 is outside 32 bits", false, 0},
      {"$version below 32 bits", R"({"$version": -2147483649})", 0, log::Level::warning,
       "Ignoring invalid value for '$version': -2147483649 is outside 32 bits", false, 0},
      {"$version at the 32-bit edge", R"({"$version": 2147483647})", 0, log::Level::warning,
       "Config '" + shown + "' is version 2147483647, newer than 1; unknown settings are kept", false, -1},
      {"$version below the program's", R"({"$version": -2147483648})", 0, log::Level::info,
       "Loaded config '" + shown + "'", false, -2147483647 - 1},
      {"ill-formed UTF-8 in a string", "{\"name\": \"ok\xC3\x28\xFF\"}", 4, log::Level::error, "", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // The ".bad" file of an earlier row must go, because a row whose file stays in place checks
    // that none exists.
    stdfs::remove(bad, ec);
    write_text(path_, c.text);
    // No row migrates from version -1, so this value still standing after the load means that
    // migration was not called.
    int32_t migrated_from = -1;
    LoadOptions options;
    options.path = path_;
    options.version = 1;
    options.migrate = [&](nlohmann::json&, int32_t from) { migrated_from = from; };
    Var<int> volume(&store_, "audio.volume", 80);
    const Result r = store_.load(std::move(options));
    EXPECT_EQ(r.code, c.code) << r.message;
    EXPECT_EQ(migrated_from, c.version);
    if (c.moved) {
      EXPECT_FALSE(stdfs::exists(path_));
      // The comparison is made inside EXPECT_TRUE so that a failure does not print the very long
      // padded texts.
      EXPECT_TRUE(read_text(bad) == c.text) << "moved aside byte for byte";
    } else {
      EXPECT_TRUE(read_text(path_) == c.text) << "the file is left as it was";
      EXPECT_FALSE(stdfs::exists(bad));
    }
    // The row with ill-formed bytes has no exact line, because its message quotes the parser; the
    // loop after the table checks it instead.
    if (!c.line.empty()) {
      EXPECT_TRUE(skellan::testing::logged(c.level, "skellan::config", c.line)) << c.line;
    }
    // Only the row with 4294967297 holds this member. It shows that an unusable version does not
    // spoil the settings beside it.
    if (c.text.find("audio.volume") != std::string::npos) {
      EXPECT_EQ(volume.get(), 7) << "the rest loads";
    }
  }

  // The parser quotes the bytes it stopped at: the line shows them escaped
  // and holds no byte of the ill-formed sequence itself.
  bool found = false;
  for (const auto& message : log::detail::global_core().early_queue()) {
    if (message.module != "skellan::config" || message.text.find(bad) == std::string::npos ||
        message.text.find("ill-formed UTF-8") == std::string::npos) {
      continue;
    }
    found = true;
    // The byte C3 announces a second byte, but 28, which is '(', cannot be one. So C3 is shown as
    // an escape and the bracket stays readable.
    EXPECT_NE(message.text.find("ok\\xC3("), std::string::npos) << message.text;
    EXPECT_EQ(message.text.find('\xC3'), std::string::npos) << "a raw byte in the line";
  }
  // Without this check the loop would pass when no message matched its filter.
  EXPECT_TRUE(found);
}

// Well-formed sequences of two, three and four bytes pass unchanged. In a bad sequence each byte
// gets its own escape with upper-case digits, so a surrogate of three bytes becomes three escapes.
TEST(SettingsText, IllFormedUtf8IsEscapedByteByByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE"},
      {"\xFF", "\\xFF"},
      {"a\xC3(", "a\\xC3("},                              // a lead byte without its continuation
      {"\xC0\xAF", "\\xC0\\xAF"},                       // an overlong form
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},            // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xE2\x82", "\\xE2\\x82"},                       // cut short at the end
      {"\x80\xE2\x82\xAC", "\\x80\xE2\x82\xAC"},         // a stray continuation, then a good one
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escape_ill_formed_utf8(text), escaped) << escaped;
}

TEST(SettingsText, WritesWhatNlohmannDumpWrites) {
  // The samples cover empty and nested containers, an escaped character and the extremes of the
  // number types, from -9223372036854775808 to 18446744073709551615.
  const char* documents[] = {
      R"({})",
      R"([])",
      R"({"a": [], "b": {}, "c": [1, [2, [3, {}]], {"d": null}], "e": "\u00e9\n"})",
      R"([1.5, -0.0, 1e300, 18446744073709551615, -9223372036854775808, true, false])",
  };
  for (const char* text : documents) {
    const nlohmann::json value = nlohmann::json::parse(text);
    EXPECT_EQ(write_settings_value(value), value.dump(4)) << text;
  }
  const nlohmann::json bad_utf8 = std::string("\xff ok");
  // By default the library's dump throws on ill-formed UTF-8. The comparison asks for the
  // replacing mode, so the settings writer must put in a replacement character rather than fail.
  EXPECT_EQ(write_settings_value(bad_utf8),
            bad_utf8.dump(4, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace
}  // namespace skellan::config
