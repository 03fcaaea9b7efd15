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
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"

namespace skellan::config {
namespace {

namespace stdfs = std::filesystem;

std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const stdfs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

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

  test_support::ScratchDir scratch_{"skellan-hostile-config"};
  const stdfs::path path_ = scratch_.path() / "config.json";
  Store store_;
};

TEST_F(HostileConfigTest, DeeplyNestedFilesAreMovedAsideAndSavingStaysOn) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"100,000 nested objects", "{\"a\":" + nested("{\"a\":", "}", 100'000) + "}"},
      {"200,000 nested arrays", "{\"a\":" + nested("[", "]", 200'000) + "}"},
      {"65 levels", "{\"a\":" + nested("[", "]", 64) + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Var<int> volume(&store_, "audio.volume", 80);
    write_text(path_, c.text);
    const Result r = load();
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.message, "the document is nested deeper than 64 levels");
    EXPECT_FALSE(stdfs::exists(path_));
    EXPECT_EQ(read_text(path_.string() + ".bad").size(), c.text.size());
    volume.set(5);
    ASSERT_EQ(store_.save().code, 0) << "saving stays on";
    EXPECT_EQ(read_text(path_), "{\n    \"$version\": 1,\n    \"audio.volume\": 5\n}\n");
  }

  // 64 levels load, are kept and are written back without growing.
  const std::string deepest = "{\"a\":" + nested("[", "]", 63) + "}";
  write_text(path_, deepest);
  ASSERT_EQ(load().code, 0);
  ASSERT_EQ(store_.save().code, 0);
  const std::string saved = read_text(path_);
  EXPECT_LT(saved.size(), 20'000u);
  nlohmann::json reread;
  ASSERT_EQ(parse_settings_text(saved, reread), "");
  EXPECT_EQ(reread["a"], nlohmann::json::parse(nested("[", "]", 63)));
}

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
  EXPECT_EQ(later.get(), 3);
  EXPECT_TRUE(skellan::testing::logged(
      log::Level::warning, "skellan::config",
      "Ignoring invalid value for 'future': number out of range: -2E+999"));

  volume.set(20);
  ASSERT_EQ(store_.save().code, 0);
  nlohmann::json saved;
  ASSERT_EQ(parse_settings_text(read_text(path_), saved), "");
  EXPECT_EQ(saved["audio.volume"], 20);
  EXPECT_EQ(raw_number_in(saved["future"]), "-2E+999") << "still kept";
}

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
  stdfs::create_symlink("dotfiles/config.json", path_);

  ASSERT_EQ(load().code, 0);
  EXPECT_EQ(volume.get(), 10);
  volume.set(11);
  ASSERT_EQ(store_.save().code, 0);
  EXPECT_TRUE(stdfs::is_symlink(path_));
  EXPECT_EQ(nlohmann::json::parse(read_text(target))["audio.volume"], 11);
  EXPECT_FALSE(stdfs::exists(target.string() + ".tmp"));

  // A broken target moves aside beside itself; the link stays and the next
  // save writes a new target through it.
  write_text(target, "{ broken");
  EXPECT_EQ(load().code, 4);
  EXPECT_EQ(read_text(target.string() + ".bad"), "{ broken");
  EXPECT_TRUE(stdfs::is_symlink(path_));
  volume.set(12);
  ASSERT_EQ(store_.save().code, 0);
  EXPECT_TRUE(stdfs::is_symlink(path_));
  EXPECT_EQ(nlohmann::json::parse(read_text(target))["audio.volume"], 12);
}

TEST(SettingsText, WritesWhatNlohmannDumpWrites) {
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
  EXPECT_EQ(write_settings_value(bad_utf8),
            bad_utf8.dump(4, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace
}  // namespace skellan::config
