// The settings file of the configuration store: load, atomic save,
// autosave and KEY=VALUE overrides.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "skellan/config/layer.h"
#include "skellan/config/store.h"
#include "skellan/config/var.h"
#include "skellan/testing/log_lines.h"
#include "support/scratch_dir.h"

namespace skellan::config {
namespace {

namespace stdfs = std::filesystem;

// Tests move time by assigning this variable. It outlives each fixture, so a value left by one
// test is still there when the next begins, until SetUp resets it.
int64_t g_fake_now = 0;
int64_t fake_now() { return g_fake_now; }

// Binary mode leaves line ends untouched, so the byte-exact comparisons hold. A file that cannot
// be opened reads as an empty string.
std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it is destroyed at the end of the statement, so the text is flushed
// and closed before the next step reads the file.
void write_text(const stdfs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}


class ConfigFileTest : public ::testing::Test {
 protected:
  // The clock must be in place before a test changes a variable, since the autosave test measures
  // its delay from the time of such a change.
  void SetUp() override {
    store_.set_clock(&fake_now);
    g_fake_now = 0;
  }

  // The result codes these tests pin down are 0 for success, 1 for a missing file, 2 for no path,
  // 3 for something other than a regular file, 4 for a broken document, 5 for a failed save and 6
  // for a bad override.
  Result load() {
    LoadOptions options;
    options.path = path_;
    options.version = 3;
    return store_.load(std::move(options));
  }

  // The order of these members matters: dir_ refers into scratch_ and path_ is built from dir_.
  // Variables declared in a test body are destroyed before the fixture, so store_ outlives those
  // that point to it.
  test_support::ScratchDir scratch_{"skellan-config"};
  const stdfs::path& dir_ = scratch_.path();
  const stdfs::path path_ = dir_ / "config.json";
  Store store_;
};

TEST_F(ConfigFileTest, MissingFileUsesDefaultsAndWritesNothingUntilSaved) {
  Var<int> volume(&store_, "audio.volume", 80);
  const Result r = load();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.message, "'" + path_.string() + "' does not exist");
  EXPECT_TRUE(skellan::testing::logged(
      log::Level::info, "skellan::config",
      "Config '" + path_.string() + "' does not exist; using defaults"));
  EXPECT_FALSE(stdfs::exists(path_));
  // With nothing to write, save_if_dirty still reports success, so code 0 alone does not prove
  // that a file exists.
  EXPECT_EQ(store_.save_if_dirty().code, 0);
  EXPECT_FALSE(stdfs::exists(path_)) << "nothing changed, nothing written";

  volume.set(55);
  EXPECT_EQ(store_.save_if_dirty().code, 0);
  // The exact text fixes the layout: four spaces of indent, a final newline, and "$version" first
  // because '$' sorts before the letters.
  EXPECT_EQ(read_text(path_), "{\n    \"$version\": 3,\n    \"audio.volume\": 55\n}\n");
}

TEST_F(ConfigFileTest, CommentsAliasesAndUnknownMembersRoundTripSorted) {
  Var<bool> smooth(&store_, "video.smoothMotion", false, {.aliases = {"video.gameplay60"}});
  // The hook trims what the file supplies: "  Olive  " is stored as "Olive", and the trimmed form
  // is what the save writes.
  Var<std::string> name(&store_, "online.playerName", "",
                        {.sanitize = [](std::string s) {
                           while (!s.empty() && s.back() == ' ') s.pop_back();
                           while (!s.empty() && s.front() == ' ') s.erase(0, 1);
                           return s;
                         }});
  Var<int> transient(&store_, "tools.dump", 0, {.persist = false});
  // The loader has to accept both comment styles. The members are deliberately out of order and
  // the version is below 3, so the save has something to sort and to raise.
  write_text(path_, R"({
    // written by an older version
    "zeta.unknown": [1, 2],
    "video.gameplay60": true,   /* the old key */
    "online.playerName": "  Olive  ",
    "tools.dump": 7,
    "$version": 1
  })");
  const Result r = load();
  ASSERT_EQ(r.code, 0) << r.message;
  EXPECT_TRUE(smooth.get());
  EXPECT_EQ(name.get(), "Olive");
  EXPECT_EQ(transient.get(), 0) << "a member of a non-persistent var is only kept";
  EXPECT_TRUE(store_.is_dirty()) << "a value found under its alias key";

  ASSERT_EQ(store_.save().code, 0);
  // Comments are gone and the old key has become the new one. "tools.dump" is written as the 7
  // from the file, not as the variable's 0, because a non-persistent variable passes its member
  // through.
  EXPECT_EQ(read_text(path_),
            "{\n"
            "    \"$version\": 3,\n"
            "    \"online.playerName\": \"Olive\",\n"
            "    \"tools.dump\": 7,\n"
            "    \"video.smoothMotion\": true,\n"
            "    \"zeta.unknown\": [\n        1,\n        2\n    ]\n"
            "}\n");
  EXPECT_FALSE(stdfs::exists(path_.string() + ".tmp"));
  EXPECT_FALSE(store_.is_dirty());
}

TEST_F(ConfigFileTest, AliasAndNewKeyTogetherTakeTheNewKey) {
  Var<bool> smooth(&store_, "video.smoothMotion", false, {.aliases = {"video.gameplay60"}});
  // A setting the file does not keep drops its alias member all the same;
  // its own member is kept as it stands.
  Var<int> transient(&store_, "tools.dump", 0, {.aliases = {"tools.oldDump"}, .persist = false});
  // The alias and the new key disagree, so a true result can only come from the new key.
  write_text(path_,
             R"({"video.gameplay60": false, "video.smoothMotion": true, "tools.oldDump": 4, "tools.dump": 7})");
  ASSERT_EQ(load().code, 0);
  EXPECT_TRUE(smooth.get());
  EXPECT_EQ(transient.get(), 0);
  // The file still holds the alias members, so the store counts as changed although no variable
  // was set.
  EXPECT_TRUE(store_.is_dirty());
  ASSERT_EQ(store_.save().code, 0);
  EXPECT_EQ(nlohmann::json::parse(read_text(path_)),
            (nlohmann::json{{"$version", 3}, {"tools.dump", 7}, {"video.smoothMotion", true}}));
}

TEST_F(ConfigFileTest, RejectedValuesAreReportedAndKeptUntilTheUserChangesThem) {
  Var<int> volume(&store_, "audio.volume", 80);
  // The "$version" here is a string, not a number, and the load succeeds all the same.
  write_text(path_, R"({"audio.volume": "loud", "$version": "1"})");
  ASSERT_EQ(load().code, 0);
  EXPECT_EQ(volume.get(), 80);
  EXPECT_TRUE(skellan::testing::logged(log::Level::warning, "skellan::config",
                                       "Ignoring invalid value for 'audio.volume': expected an integer"));
  // Saving must not replace the rejected "loud" with the default 80; only the set(20) below does
  // that.
  ASSERT_EQ(store_.save().code, 0);
  EXPECT_EQ(nlohmann::json::parse(read_text(path_))["audio.volume"], "loud");
  volume.set(20);
  ASSERT_EQ(store_.save().code, 0);
  EXPECT_EQ(nlohmann::json::parse(read_text(path_))["audio.volume"], 20);
}

TEST_F(ConfigFileTest, BrokenFileIsMovedAsideReplacingAnOlderOne) {
  Var<int> volume(&store_, "audio.volume", 80);
  // The ".bad" name is already taken, so the move has to replace that file rather than fail on it.
  write_text(path_.string() + ".bad", "older broken file");
  write_text(path_, "{ not json");
  const Result r = load();
  EXPECT_EQ(r.code, 4);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(read_text(path_.string() + ".bad"), "{ not json");
  EXPECT_FALSE(stdfs::exists(path_));
  volume.set(1);
  EXPECT_EQ(store_.save().code, 0) << "saving stays enabled after moving the file aside";

  // This overwrites the file saved just above. The text is valid JSON, but a root that is not an
  // object is treated as a broken file too.
  write_text(path_, "[1, 2]");
  const Result array = load();
  EXPECT_EQ(array.code, 4);
  EXPECT_EQ(array.message, "the root is not an object");
}

// Unlike a broken document, a folder is not moved aside. Saving is refused instead, so the store
// never replaces something it could not read.
TEST_F(ConfigFileTest, AFolderInPlaceOfTheFileDisablesSavingAndIsLeftAlone) {
  Var<int> volume(&store_, "audio.volume", 80);
  stdfs::create_directory(path_);
  const Result r = load();
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.message, "not a regular file");
  volume.set(5);
  const Result saved = store_.save();
  EXPECT_EQ(saved.code, 5);
  EXPECT_EQ(saved.message, "Saving is disabled because '" + path_.string() + "' could not be read");
  EXPECT_TRUE(stdfs::is_directory(path_));
}

TEST_F(ConfigFileTest, FailedWritesKeepTheOldFile) {
  Var<int> volume(&store_, "audio.volume", 80);
  write_text(path_, R"({"audio.volume": 10})");
  ASSERT_EQ(load().code, 0);
  volume.set(11);
  // The temporary cannot be created: a folder stands in its place.
  stdfs::create_directory(path_.string() + ".tmp");
  EXPECT_EQ(store_.save().code, 5);
  // The original text has no "$version" and no indent, so even a rewrite with the same value would
  // be noticed.
  EXPECT_EQ(read_text(path_), R"({"audio.volume": 10})");
  EXPECT_TRUE(store_.is_dirty()) << "the next save_if_dirty tries again";
  stdfs::remove(path_.string() + ".tmp");

  // The destination's folder is replaced by a file: nothing can be written.
  Store other;
  Var<int> v(&other, "audio.volume", 1);
  LoadOptions options;
  options.path = dir_ / "sub" / "config.json";
  // The "sub" folder does not exist yet; the load only gives this store its path. Turning "sub"
  // into a file afterwards makes the later save fail.
  other.load(std::move(options));
  write_text(dir_ / "sub", "a file");
  v.set(3);
  EXPECT_EQ(other.save().code, 5);
  EXPECT_EQ(read_text(dir_ / "sub"), "a file");
}

TEST_F(ConfigFileTest, AutosaveWaitsForTheDelayAfterTheLastChange) {
  Var<int> volume(&store_, "audio.volume", 80);
  ASSERT_EQ(load().code, 1);
  g_fake_now = 0;
  volume.set(1);
  g_fake_now = 600'000'000;
  volume.set(2);
  // The last change was at 600,000,000, so this is 999,999,999 later, one short of the delay.
  // Counted from the first change at 0, the delay would already be over and the file would exist.
  g_fake_now = 1'599'999'999;
  store_.poll_autosave();
  EXPECT_FALSE(stdfs::exists(path_));
  // Exactly 1,000,000,000 after the last change, the save is due; the limit itself counts.
  g_fake_now = 1'600'000'000;
  store_.poll_autosave();
  ASSERT_TRUE(stdfs::exists(path_));
  EXPECT_EQ(nlohmann::json::parse(read_text(path_))["audio.volume"], 2);
  // With the file removed, a second write by a later poll would show as a new file.
  stdfs::remove(path_);
  g_fake_now = 5'000'000'000;
  store_.poll_autosave();
  EXPECT_FALSE(stdfs::exists(path_)) << "one save per burst of changes";
}

TEST_F(ConfigFileTest, OverridesApplyNowOrAtRegistration) {
  Var<int> volume(&store_, "audio.volume", 80);
  // The first entry sets a registered variable and the next two wait for a key nobody has
  // registered. The last three are refused: an empty key, no '=', and a value that is no integer.
  const std::vector<std::string> texts = {" audio.volume = 5", "later.key=a", "later.key=b",
                                          "=x", "novalue", "audio.volume=loud"};
  const Result r = store_.apply_overrides(texts);
  EXPECT_EQ(r.code, 6);
  EXPECT_EQ(r.message, "Config override has an empty key") << "the first failure is reported";
  EXPECT_EQ(volume.get(), 5) << "the value keeps its blanks; the integer parser accepts them";
  EXPECT_EQ(store_.apply_override("audio.volume", "loud").message,
            "Invalid value 'loud' for 'audio.volume': expected an integer");
  EXPECT_EQ(store_.apply_overrides(std::vector<std::string>{"novalue"}).message,
            "Config override 'novalue' is not KEY=VALUE");

  Var<std::string> later(&store_, "later.key", "");
  EXPECT_EQ(later.get(), "b") << "the second pending override replaced the first";
  // The value sits on the override layer, not among the user's values, which is why the save below
  // leaves it out.
  EXPECT_EQ(later.layer(), &store_.override_layer());
  ASSERT_EQ(load().code, 1);
  ASSERT_EQ(store_.save().code, 0);
  // Parsing an empty text would throw, so this line also shows that save() wrote a file.
  EXPECT_FALSE(nlohmann::json::parse(read_text(path_)).contains("later.key"))
      << "override values are never saved";
}

TEST_F(ConfigFileTest, NewerFilesKeepWhatTheyDoNotUnderstand) {
  Var<int> volume(&store_, "audio.volume", 80);
  write_text(path_, R"({"$version": 9, "audio.volume": 7, "future.thing": {"a": 1}})");
  ASSERT_EQ(load().code, 0);
  EXPECT_TRUE(skellan::testing::logged(
      log::Level::warning, "skellan::config",
      "Config '" + path_.string() + "' is version 9, newer than 3; unknown settings are kept"));
  ASSERT_EQ(store_.save().code, 0);
  const auto saved = nlohmann::json::parse(read_text(path_));
  EXPECT_EQ(saved["future.thing"], (nlohmann::json{{"a", 1}}));
  // The saved file bears the program's version, not the 9 it came with, while the unknown member
  // survives.
  EXPECT_EQ(saved["$version"], 3);
}

// No fixture is needed, because neither store ever gets a path. Both an early save and a load with
// empty options are refused with a message.
TEST(ConfigFile, SaveBeforeLoadHasNoPath) {
  Store store;
  EXPECT_EQ(store.save().code, 2);
  EXPECT_EQ(store.save().message, "No config path; call load() first");
  EXPECT_EQ(store.load(LoadOptions{}).message, "No config path given");
}

}  // namespace
}  // namespace skellan::config
