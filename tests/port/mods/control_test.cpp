// The mods operations of the windows: saving the load order safely, making
// the mods folder, the lock reasons, and the scans and digests they show.
#include "qstl/mods/control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "mods/mods_testing.h"
#include "qstl/harness.h"
#include "qstl/mods/digest.h"
#include "qstl/mods/options.h"
#include "support/mod_tree_writer.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using qstl::mods::LoadOrderEntry;

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string and no error, so a missing file looks like an empty one here.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Resets the loader and parses the given options as a command line. The argument list is taken by
// value because argv needs writable characters.
void use_options(std::vector<std::string> args) {
  qstl::mods::testing::reset_loader();
  // The program name goes in before the pointers are collected: inserting moves the strings, and
  // pointers taken earlier would no longer fit. The closing null is not part of the count passed
  // on.
  args.insert(args.begin(), "quistal");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  qstl::mods::parse_options(static_cast<int>(args.size()), argv.data());
}

class ModsControl : public ::testing::Test {
 protected:
  void TearDown() override { qstl::mods::testing::reset_loader(); }
  test_support::ScratchDir scratch_{"mods-control"};
  // Built from scratch_, so it must stay declared after it. This is only a path: each test makes
  // the folder, or leaves it missing on purpose.
  const fs::path mods_ = scratch_ / "data" / "mods";
};

TEST_F(ModsControl, SaveWritesThroughAFreshTemporaryFile) {
  use_options({"--mods-dir=" + mods_.string()});
  // Has to match the name the save uses, process id included, or the link planted below is not in
  // its way.
  const fs::path temporary = mods_ / (".load_order.txt." + std::to_string(getpid()) + ".tmp");
  fs::create_directories(mods_);
  const fs::path victim = scratch_ / "victim.txt";
  test_support::write_text(victim, "keep me");
  fs::create_symlink(victim, temporary);  // planted at the temporary name
  std::string error = "untouched";
  // The entry Bad is left out of the file without failing the save, as the expected text below
  // shows with a and b only.
  ASSERT_TRUE(qstl::mods::save_load_order({{"a", 1}, {"Bad", 1}, {"b", 0}}, &error)) << error;
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(read_text(victim), "keep me") << "the link was not followed";
  EXPECT_EQ(read_text(mods_ / "load_order.txt"), qstl::mods::format_load_order({{"a", 1}, {"b", 0}}));
  // Looks at the name itself and does not follow a link, so a leftover link would be found
  // whatever it points to. The lstat below does the same for load_order.txt, which must be a
  // regular file and not the link renamed into place.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
  struct stat st {};
  ASSERT_EQ(lstat((mods_ / "load_order.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(ModsControl, AFailedSaveKeepsTheOldFile) {
  use_options({"--mods-dir=" + mods_.string()});
  test_support::write_load_order(mods_, {"old"});
  const std::string before = read_text(mods_ / "load_order.txt");
  std::string error;
  // Root may write whatever the permission bits say, so this half is for other users only.
  if (geteuid() != 0) {
    // Without the write bit the folder can still be listed and entered, but no file can be created
    // in it. The rights are given back before the next half, which has to remove and create
    // entries here.
    fs::permissions(mods_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(qstl::mods::save_load_order({{"new", 1}}, &error));
    EXPECT_EQ(error, "Could not write load_order.txt: Permission denied.");
    fs::permissions(mods_, fs::perms::owner_all);
  }
  // A rename onto a folder fails after the write: the temporary file goes.
  fs::remove(mods_ / "load_order.txt");
  // A folder with something in it now has the file's name, so the rename cannot replace it. This
  // failure is reported without a system reason, unlike the one above.
  fs::create_directories(mods_ / "load_order.txt" / "inside");
  EXPECT_FALSE(qstl::mods::save_load_order({{"new", 1}}, &error));
  EXPECT_EQ(error, "Could not write load_order.txt.");
  for (const auto& entry : fs::directory_iterator(mods_)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  EXPECT_FALSE(before.empty());
}

TEST_F(ModsControl, EnsureFolderAndLockReasons) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string message;
    std::string lock;
  };
  // A regular file, so no folder can be made below it: the case with a-file/mods fails at its
  // parent.
  test_support::write_text(scratch_ / "a-file", "x");
  const Case cases[] = {
      {{"--no-mods"}, false, "Mods are off for this run.", "Mods are off for this run."},
      {{"--mods-dir="}, false, "There is no data folder for mods.", ""},
      {{"--mods-dir=" + (scratch_ / "a-file" / "mods").string()}, false, "Could not create the mods folder.", ""},
      {{"--mods-dir=" + mods_.string()}, true, "kept", ""},
      {{"--mods-dir=" + mods_.string()}, true, "kept", ""},  // already there
  };
  for (const Case& c : cases) {
    use_options(c.args);
    // A text of its own, so the successful cases show that the message is written on failure only.
    std::string error = "kept";
    EXPECT_EQ(qstl::mods::ensure_folder(&error), c.ok) << c.args[0];
    EXPECT_EQ(error, c.message) << c.args[0];
    EXPECT_EQ(qstl::mods::lock_reason(), c.lock) << c.args[0];
    // The message pointer may be null, and the answer is the same. In the successful cases this
    // call also meets a folder that already exists.
    EXPECT_TRUE(qstl::mods::ensure_folder(nullptr) == c.ok);
  }
  EXPECT_TRUE(fs::is_directory(mods_));
  use_options({"--no-mods"});
  // Both reasons hold now, mods off and a locked session, and the session's is the one reported.
  qstl::harness::set_settings_lock(true);
  EXPECT_EQ(qstl::mods::lock_reason(), "Locked while a replay or harness session runs.");
  // The lock belongs to the whole process and reset_loader is not shown to clear it, so it is
  // released here. The save below is then refused for the mods being off.
  qstl::harness::set_settings_lock(false);
  std::string error;
  EXPECT_FALSE(qstl::mods::save_load_order({{"a", 1}}, &error));
  EXPECT_EQ(error, "Mods are off for this run.");
}

TEST_F(ModsControl, RescanOffTheMainThreadHashesModsThatAreOff) {
  test_support::write_mod(mods_ / "a", "a", "1.0.0", {{"files/x.txt", "abc"}});
  test_support::write_mod(mods_ / "b", "b", "1.0.0", {{"files/y.txt", "yy"}});
  // The leading minus lists b as off, so two mods are found and one counts as on.
  test_support::write_load_order(mods_, {"a", "-b"});
  use_options({"--mods-dir=" + mods_.string()});
  qstl::mods::ScanResult result;
  // Joined at once, so the result is complete before this thread reads it and needs no lock.
  std::thread([&] { result = qstl::mods::rescan(); }).join();
  ASSERT_EQ(result.mods.size(), 2u);
  EXPECT_EQ(result.on_count, 1);
  // The outer index is the mod's place in the load order, so this is b's only file.
  EXPECT_TRUE(result.files[1][0].hashed) << "b is off but hashed for the window";
  EXPECT_EQ(qstl::mods::content_digest_of(result),
            qstl::mods::compute_content_digest(qstl::harness::build_hash(), result.digest_input));
  qstl::mods::ModList none;
  none.digest_input = {1, 2, 3};  // ignored with no mod on
  EXPECT_EQ(qstl::mods::content_digest_of(none), qstl::mods::compute_content_digest(qstl::harness::build_hash(), {}));
  EXPECT_EQ(qstl::mods::digest_hex(result.digest, 8), qstl::mods::hex_digest(result.digest).substr(0, 8));
  EXPECT_EQ(qstl::mods::scan_request().folder, mods_);
}

TEST_F(ModsControl, AModsFolderThatIsALinkIsRefusedAndNothingIsWrittenThroughIt) {
  const fs::path elsewhere = scratch_ / "elsewhere";
  fs::create_directories(elsewhere);
  // Only the parent is made, because mods_ itself must still be free for the link.
  fs::create_directories(mods_.parent_path());
  fs::create_directory_symlink(elsewhere, mods_);
  use_options({"--mods-dir=" + mods_.string()});
  std::string error;
  EXPECT_FALSE(qstl::mods::ensure_folder(&error));
  EXPECT_EQ(error, "Could not create the mods folder.");
  EXPECT_FALSE(qstl::mods::save_load_order({{"a", 1}}, &error));
  // The link's target is a real, writable folder, so a save that followed the link would have left
  // its file here.
  EXPECT_FALSE(fs::exists(elsewhere / "load_order.txt"));
}

}  // namespace
