// The program with mods, run as a user would: where the data folder is (a
// copy of the program in a scratch folder, portable or not), the loader's
// summary, conflict and digest lines for two mods, and a replay recorded
// with other mods ending the run with status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qstl/mods/digest.h"
#include "qstl/sha256.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/fnv1a.h"
#include "support/mod_tree_writer.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;

// Checks which data folder the program picks and what it reports about the mods there, by running
// it headless on a generated disc image and reading standard error. Each test lays out mod folders
// in the scratch directory, then combines game(), which gives the disc and tick arguments, with
// run(), which isolates the environment. Expected digests are computed in the test from the same
// file contents and compared with the printed ones. Mods must be in place before the run starts.
class ModsProgram : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::add_game_boot_files(builder);
    builder.add_file("/user/Tresh/x.txt", {'d', 'i', 's', 'c'});
    disc_ = (scratch_ / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  // Takes the program as a parameter so that a copy in another folder can be started.
  // XDG_DATA_HOME is added with emplace, which keeps a value the caller passed, while the SDL
  // drivers and HOME are overwritten. The mod variables are removed so that settings on the host
  // cannot change the result.
  ProcessResult run(const std::string& program, std::vector<std::string> args,
                    std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), program);
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env.emplace("XDG_DATA_HOME", (scratch_ / "xdg").string());
    env["HOME"] = (scratch_ / "home").string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "QSTL_NO_MODS",
                                                 "QSTL_MODS_DIR"});
  }
  // Extra arguments go after the disc and the tick limit, so each run ends by itself after 60
  // ticks.
  std::vector<std::string> game(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {disc_, "--headless-ticks", "--exit-after-ticks=60"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  test_support::ScratchDir scratch_{"mods-e2e"};
  std::string disc_;
};

// Fits only the tree written by the data folder test: one mod "a" at 1.0.0 with a single loose
// file. The folder must be spelled as the program prints it.
std::string one_mod_line(const std::string& folder) {
  return "qstl: mods: folder " + folder + ": 1 on (a@1.0.0), 1 files, 0 archive files, 0 conflicts\n";
}

TEST_F(ModsProgram, TheDataFolderIsDataBesideAPortableProgram) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& bin)> make;
    // True when the data folder is expected beside the program, false when it is expected under
    // XDG_DATA_HOME.
    bool portable;
  };
  const Case cases[] = {
      {"a regular portable.txt", [](const fs::path& bin) { test_support::write_text(bin / "portable.txt", ""); },
       true},
      {"a folder named portable.txt", [](const fs::path& bin) { fs::create_directories(bin / "portable.txt"); },
       false},
      {"data can't be made (a file has its name)",
       [](const fs::path& bin) {
         // The marker alone would make the program portable; the plain file called "data" then
         // prevents a directory of that name from being created.
         test_support::write_text(bin / "portable.txt", "");
         test_support::write_text(bin / "data", "");
       },
       false},
      {"a read-only program folder",
       [](const fs::path& bin) {
         test_support::write_text(bin / "portable.txt", "");
         // Without write permission no "data" folder can be created here, but the program can
         // still be read and started.
         fs::permissions(bin, fs::perms::owner_read | fs::perms::owner_exec);
       },
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    if (c.name == std::string("a read-only program folder") && geteuid() == 0) continue;  // root writes anyway
    const fs::path bin = scratch_ / ("bin" + std::to_string(n));
    // The increment sits in the second use, so both folders of a case share a number: bin0 with
    // xdg0, then bin1 with xdg1.
    const fs::path xdg = scratch_ / ("xdg" + std::to_string(n++));
    fs::create_directories(bin);
    fs::copy_file(QUISTAL_EXE, bin / "quistal");
    // For case 0 this gives bin0/data/, for case 1 xdg1/qstl/. The closing slash is needed because
    // "mods" is appended as plain text below.
    const std::string expected = c.portable ? (bin / "data").string() + "/" : (xdg / "qstl").string() + "/";
    // The mod is written only in the expected folder, so a program that chose the other one could
    // not print the summary line. This comes before make(), which may take away write permission.
    test_support::write_mod(expected + "mods/a", "a", "1.0.0", {{"files/new.txt", "new"}});
    test_support::write_load_order(expected + "mods", {"a"});
    c.make(bin);
    const ProcessResult r = run((bin / "quistal").string(), game(), {{"XDG_DATA_HOME", xdg.string()}});
    // Restored before the checks, since the files in a read-only folder cannot be deleted when the
    // scratch directory is cleaned up.
    fs::permissions(bin, fs::perms::owner_all);
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(one_mod_line(expected + "mods")), std::string::npos) << c.name << "\n" << r.err;
  }
}

TEST_F(ModsProgram, TwoModsPrintTheirSummaryConflictsAndDigests) {
  const fs::path mods = scratch_ / "mods";
  // The disc image has this file under "/user/Tresh", with a capital, while both mods and the
  // reported key use lower case.
  test_support::write_mod(mods / "a", "a", "1.0.0", {{"files/user/tresh/x.txt", "from a"}});
  test_support::write_mod(mods / "b", "b", "2.0.0", {{"files/user/tresh/x.txt", "from b"}, {"files/new.txt", "n"}});
  test_support::write_load_order(mods, {"a", "b"});

  // The digests, computed here from the files.
  qstl::mods::ModEntry a, b;
  a.id = "a", a.version = "1.0.0", b.id = "b", b.version = "2.0.0";
  // The key is the path below the mod's "files" folder with a leading slash: files/new.txt becomes
  // /new.txt.
  const auto file = [](const std::string& key, const std::string& bytes) {
    qstl::mods::ModFile f;
    f.key = key;
    f.size = bytes.size();
    f.digest = qstl::sha256(bytes.data(), bytes.size());
    return f;
  };
  const std::vector<qstl::mods::ModFile> a_files = {file("/user/tresh/x.txt", "from a")};
  const std::vector<qstl::mods::ModFile> b_files = {file("/user/tresh/x.txt", "from b"), file("/new.txt", "n")};
  // The mods are listed in load order, a before b, as in the file written above.
  const std::vector<uint8_t> input = qstl::mods::digest_input({{&a, &a_files}, {&b, &b_files}});
  std::ifstream exe(QUISTAL_EXE, std::ios::binary);
  const std::string program((std::istreambuf_iterator<char>(exe)), std::istreambuf_iterator<char>());
  // Hashes every byte of the executable, so the content digest differs between builds of the
  // program. The mods hash takes only the mod input.
  const uint64_t build = test_support::fnv1a64(test_support::kFnv1a64Basis, program.data(), program.size());
  const std::string hash = qstl::mods::hex_digest(qstl::mods::mods_digest(input, 2));
  const std::string content = qstl::mods::hex_digest(qstl::mods::compute_content_digest(build, input));

  const ProcessResult r = run(QUISTAL_EXE, game({"--mods-dir", mods.string()}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The mods hold three files but only two different keys, hence 2 files. The shared x.txt is the
  // 1 conflict, and b wins because it is later in the load order.
  EXPECT_NE(r.err.find("qstl: mods: folder " + mods.string() +
                       ": 2 on (a@1.0.0, b@2.0.0), 2 files, 0 archive files, 1 conflicts\n"
                       "qstl: mods: conflict /user/tresh/x.txt: b overrides a\n"
                       "qstl: mods: hash " + hash + " content " + content + "\n"),
            std::string::npos)
      << r.err;

  // A replay recorded with other mods (here: none) ends the run with 2.
  test_support::ReplayLogBuilder replay;
  replay.content_digest.fill(0x42);  // written by an earlier rule: not compared
  for (uint32_t t = 0; t < 4; ++t) replay.add_record(test_support::sample_record(t));
  const std::string log = (scratch_ / "none.qsnl").string();
  const auto bytes = replay.build();
  std::ofstream(log, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const ProcessResult other = run(QUISTAL_EXE, game({"--mods-dir", mods.string(), "--replay", log}));
  EXPECT_EQ(other.exit_code, 2) << other.err;
  // The message shows only the first 8 hex digits of the mods hash; a replay without mods shows
  // eight zeros.
  EXPECT_NE(other.err.find("qstl: net: the replay was recorded with other content: replay has none (mods 00000000), "
                           "this run has a@1.0.0,b@2.0.0 (mods " + hash.substr(0, 8) + "); turn on the same mods "
                           "in the same order\n"),
            std::string::npos)
      << other.err;
  // With mods turned off the run agrees with the replay's empty mod list. Only the absence of the
  // message is checked, not the exit status.
  const ProcessResult same = run(QUISTAL_EXE, game({"--no-mods", "--replay", log}));
  EXPECT_EQ(same.err.find("recorded with other content"), std::string::npos) << same.err;
}

TEST_F(ModsProgram, NoneOnOnlyForAGivenFolder) {
  const fs::path mods = scratch_ / "mods";
  // The folder holds an empty "a" and no load order, so nothing is on, yet a folder named by the
  // user is still reported.
  fs::create_directories(mods / "a");
  const ProcessResult given = run(QUISTAL_EXE, game({"--mods-dir=" + mods.string()}));
  EXPECT_NE(given.err.find("qstl: mods: folder " + mods.string() + ": none on\n"), std::string::npos) << given.err;
  // A folder that does not exist, named through the environment, gets the same report.
  const ProcessResult by_env = run(QUISTAL_EXE, game(), {{"QSTL_MODS_DIR", (scratch_ / "missing").string()}});
  EXPECT_NE(by_env.err.find(": none on\n"), std::string::npos) << by_env.err;
  // No folder is named here, so the default one stays silent when it has no mods.
  const ProcessResult plain = run(QUISTAL_EXE, game());
  EXPECT_EQ(plain.err.find("qstl: mods:"), std::string::npos) << plain.err;
  // Turning mods off silences the report even though a folder is given.
  const ProcessResult off = run(QUISTAL_EXE, game({"--mods-dir=" + mods.string(), "--no-mods"}));
  EXPECT_EQ(off.err.find("qstl: mods:"), std::string::npos) << off.err;
}

}  // namespace
