// The mods folder scan on real trees in scratch folders, the digests of the
// mods in use and which mod wins each replaced file.
#include "qstl/mods/scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qstl/mods/digest.h"
#include "qstl/mods/mod_check.h"
#include "qstl/mods/winners.h"
#include "qstl/sha256.h"
#include "support/fifo_guard.h"
#include "support/mod_tree_writer.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using qstl::mods::Conflict;
using qstl::mods::ModKeys;
using qstl::mods::ScanResult;
using test_support::write_load_order;
using test_support::write_mod;
using test_support::write_text;

// The flag hash_off asks for the files of mods that are off to be hashed too; without it only mods
// in use are read that far.
ScanResult scan(const fs::path& folder, bool hash_off = false) {
  return qstl::mods::scan_folder(folder, qstl::mods::kProgramVersion, {false, hash_off});
}

// The mod id is printed as "-" for any list, so the issues of a mod and those of the whole scan
// can be compared as text in the same form.
std::string issues_of(const std::vector<qstl::mods::Issue>& issues) {
  std::string text;
  for (const auto& issue : issues) text += qstl::mods::format_issue("-", issue);
  return text;
}

// The order is that of the result, so this also shows how the scan sorted the mods.
std::vector<std::string> ids(const ScanResult& result) {
  std::vector<std::string> out;
  for (const auto& entry : result.mods) out.push_back(entry.id);
  return out;
}

// The mods are checked side by side; each still gets exactly its own
// answers: 16 mods, on and off, each with its own files (sizes 10 x i + 1
// bytes), one of them missing a file and one listing a link, against each
// mod checked alone. With the off mods hashed (the shared budget), those
// are checked in load order after the others and hashed too.
TEST(ModsScan, ModsCheckedSideBySideKeepTheirOwnAnswers) {
  test_support::ScratchDir scratch("mods-apart");
  const fs::path mods = scratch / "mods";
  std::vector<std::string> order;
  for (int i = 0; i < 16; ++i) {
    const std::string id = "m" + std::to_string(i);
    std::vector<std::pair<std::string, std::string>> files;
    for (int f = 0; f < 3; ++f) {
      // The sizes differ between files, so answers that ended up at the wrong mod would show: file
      // 2 of m7 has 10 x 7 + 2 + 1 = 73 bytes, all 'c'.
      files.push_back({"files/" + id + "/f" + std::to_string(f) + ".bin", std::string(static_cast<size_t>(10 * i + f + 1), 'a' + f)});
    }
    write_mod(mods / id, id, "1.0." + std::to_string(i), files);
    // Every third mod, starting with m0, is off: m0, m3, m6, m9, m12 and m15. That leaves ten on.
    order.push_back(i % 3 == 0 ? "-" + id : id);
  }
  // The new mod.json replaces the one just written, so this must come after the loop. It lists one
  // file that exists and one that does not.
  write_text(mods / "m5" / "mod.json", test_support::mod_json_text("m5", "1.0.5", {"files/m5/f0.bin", "files/m5/gone.bin"}));
  // The link's target is relative to the link's own folder and exists there, so the entry is
  // refused for being a link and not for leading nowhere.
  fs::create_symlink("f0.bin", mods / "m7" / "files/m7/link.bin");
  write_text(mods / "m7" / "mod.json", test_support::mod_json_text("m7", "1.0.7", {"files/m7/link.bin"}));
  write_load_order(mods, order);

  for (const bool hash_off : {false, true}) {
    const ScanResult result = scan(mods, hash_off);
    ASSERT_EQ(result.mods.size(), 16u);
    for (size_t i = 0; i < result.mods.size(); ++i) {
      const qstl::mods::ModEntry& entry = result.mods[i];
      // The mods come in load order. By bytes, m10 would stand directly after m1.
      ASSERT_EQ(entry.id, "m" + std::to_string(i));
      // The reference entry gets only what is known before the check, its id, name and folder;
      // check_mod fills in the rest to compare.
      qstl::mods::ModEntry alone;
      alone.id = entry.id;
      alone.name = entry.id;
      alone.folder = entry.folder;
      std::vector<qstl::mods::ModFile> files;
      // A mod's files are read when it is on, or in the second pass in any case. This must match
      // what the scan does, or the digests below would differ for the mods that are off.
      const bool read = entry.enabled || hash_off;
      qstl::mods::check_mod(alone, files, qstl::mods::kProgramVersion, read, nullptr);
      EXPECT_EQ(entry.version, alone.version) << i;
      EXPECT_EQ(issues_of(entry.issues), issues_of(alone.issues)) << i;
      EXPECT_EQ(entry.total_bytes, alone.total_bytes) << i;
      EXPECT_EQ(entry.keys, alone.keys) << i;
      // The file lists run parallel to the mods, so result.files[i] belongs to result.mods[i]. The
      // sizes must agree before the loop indexes both lists.
      ASSERT_EQ(result.files[i].size(), files.size()) << i;
      for (size_t f = 0; f < files.size(); ++f) {
        EXPECT_EQ(result.files[i][f].size, files[f].size) << i << " " << f;
        // Reading alone is not enough: a file that failed its check, like the missing one of m5,
        // stays unhashed.
        EXPECT_EQ(result.files[i][f].hashed, read && files[f].valid) << i << " " << f;
        EXPECT_EQ(result.files[i][f].digest, files[f].digest) << i << " " << f;
      }
    }
    // The count is the same in both passes, because hashing a mod that is off does not turn it on.
    EXPECT_EQ(result.on_count, 8) << "ten on, less m5 and m7 with their errors";
  }
}

TEST(ModsScan, FoldersAreReadInByteOrderUpTo256) {
  test_support::ScratchDir scratch("mods-scan");
  const fs::path mods = scratch / "mods";
  std::vector<std::string> names = {"Zeta", "alpha", "ab", "abc"};
  for (int i = 0; i < 252; ++i) {
    char name[8];
    // Three digits with leading zeros make the byte order equal to the number order.
    std::snprintf(name, sizeof name, "m%03d", i);
    names.push_back(name);
  }
  names.push_back("zz-last");  // the 257th by bytes
  for (const std::string& name : names) fs::create_directories(mods / name);
  // Neither a folder whose name starts with a dot nor a plain file becomes a mod.
  fs::create_directories(mods / ".git");
  write_text(mods / "notes.txt", "a file");
  fs::create_directories(scratch / "elsewhere");
  fs::create_symlink(scratch / "elsewhere", mods / "linked");  // a link to a folder counts

  const ScanResult result = scan(mods);
  // Zeta, ab, abc, alpha and linked sort ahead of the m folders, so 251 of those still fit and the
  // last one read is m250.
  ASSERT_EQ(result.mods.size(), 256u);
  EXPECT_TRUE(result.folder_is_dir);
  const std::vector<std::string> got = ids(result);
  // Upper case letters come before lower case ones in byte order, and a name comes before a longer
  // one that starts with it.
  EXPECT_EQ(got[0], "Zeta");
  EXPECT_EQ(got[1], "ab");
  EXPECT_EQ(got[2], "abc");
  EXPECT_EQ(got[3], "alpha");
  EXPECT_NE(std::find(got.begin(), got.end(), "linked"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "zz-last"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), ".git"), got.end());
  EXPECT_EQ(issues_of(result.issues),
            "qstl: mods: warning -: -: The mods folder has more than 256 folders; only the first 256 by name are "
            "read.\n");
  EXPECT_EQ(result.on_count, 0);  // no load_order.txt: nothing on, and no issue for it
  for (const auto& entry : result.mods) EXPECT_FALSE(entry.enabled) << entry.id;
}

// Problems of the list itself go to the scan's issues, while problems of one folder or one listed
// id go to that mod's entry. A listed id without a folder still gets an entry, so there is a place
// to report it. 65,537 bytes is one more than 64 KiB.
TEST(ModsScan, LoadOrderProblemsAndFolderNames) {
  test_support::ScratchDir scratch("mods-scan");
  const std::string not_an_id =
      "qstl: mods: warning -: -: The folder name is not a mod id (1 to 64 characters of a-z, 0-9 and -), so "
      "this mod can't load. Rename the folder to the mod's id.\n";
  const std::string unreadable =
      "qstl: mods: error -: load_order.txt: load_order.txt could not be read, so no mod is on.\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string list_issues;
    std::string first_mod_issues;
  };
  const Case cases[] = {
      {"a folder named load_order.txt", [](const fs::path& m) { fs::create_directories(m / "load_order.txt"); },
       unreadable, not_an_id},  // the folder is also an (unlisted) mod folder
      {"65,537 bytes", [](const fs::path& m) { write_text(m / "load_order.txt", std::string(65537, 'a')); },
       "qstl: mods: error -: load_order.txt: load_order.txt is larger than 64 KiB, so no mod is on.\n", ""},
      {"a listed mod without folder", [](const fs::path& m) { write_load_order(m, {"gone"}); }, "",
       "qstl: mods: warning -: -: load_order.txt lists this mod, but its folder is missing.\n"},
      {"a folder name that is no mod id", [](const fs::path& m) { fs::create_directories(m / "My_Mod"); }, "",
       not_an_id},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a folder of its own, so nothing from an earlier case is scanned again.
    const fs::path mods = scratch / ("m" + std::to_string(n++));
    fs::create_directories(mods);
    c.make(mods);
    const ScanResult result = scan(mods);
    EXPECT_EQ(issues_of(result.issues), c.list_issues) << c.name;
    std::string first;  // the scan's own issue of the first mod (the checks add theirs after it)
    // The checks for emptiness come first because some cases yield no mod at all, such as the
    // oversized list in an otherwise empty folder.
    if (!result.mods.empty() && !result.mods[0].issues.empty()) first = issues_of({result.mods[0].issues[0]});
    EXPECT_EQ(first, c.first_mod_issues) << c.name;
    EXPECT_EQ(result.on_count, 0) << c.name;
  }
  // The folder-name warning of an unlisted mod and the missing folder of a
  // listed one that is off are the issues printed for mods that are off.
  const fs::path mods = scratch / "off";
  fs::create_directories(mods / "My_Mod");
  write_load_order(mods, {"-gone"});
  const auto report = qstl::mods::off_mod_report(scan(mods));
  ASSERT_EQ(report.size(), 2u);
  // The listed mod comes before the unlisted one. Plain byte order would give the reverse, since
  // 'M' sorts before 'g'.
  EXPECT_EQ(report[0].mod_id, "gone");
  EXPECT_EQ(report[1].mod_id, "My_Mod");
}

// Opening a FIFO to read normally waits until something opens it to write, so a scan that opened
// load_order.txt that way would hang here. It must end with the same error as any other unreadable
// list.
TEST(ModsScan, AFifoAsLoadOrderIsRefusedAtOnce) {
  test_support::ScratchDir scratch("mods-scan");
  const fs::path mods = scratch / "mods";
  fs::create_directories(mods / "a");
  test_support::FifoGuard fifo(mods / "load_order.txt");
  ASSERT_TRUE(fifo.created());
  const ScanResult result = scan(mods);
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "the scan waited in the FIFO's open";
  EXPECT_EQ(issues_of(result.issues),
            "qstl: mods: error -: load_order.txt: load_order.txt could not be read, so no mod is on.\n");
}

TEST(ModsScan, EnabledModsAreCheckedHashedAndCounted) {
  test_support::ScratchDir scratch("mods-scan");
  const fs::path mods = scratch / "mods";
  write_mod(mods / "a", "a", "1.0.0", {{"files/x.txt", "abc"}});
  write_mod(mods / "b", "b", "2.0.0", {{"files/x.txt", "bbb"}, {"files/sys/y.txt", "why"}});
  write_mod(mods / "c", "c", "3.0.0", {{"files/z.txt", "zed"}});
  // The "-" lists c but leaves it off, so c appears in the result without being counted, hashed or
  // used.
  write_load_order(mods, {"a", "b", "-c"});
  const ScanResult result = scan(mods);
  EXPECT_EQ(ids(result), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(result.on_count, 2);
  ASSERT_EQ(result.conflicts.size(), 1u);
  // The key is the path in the mod without its leading "files", and the mod later in the load
  // order wins it.
  EXPECT_EQ(result.conflicts[0].key, "/x.txt");
  EXPECT_EQ(result.conflicts[0].winner, "b");
  EXPECT_TRUE(result.files[0][0].hashed);
  EXPECT_FALSE(result.files[2][0].hashed) << "an off mod is hashed only for the window";
  EXPECT_TRUE(scan(mods, true).files[2][0].hashed);
  // The digest covers only the two mods in use, which is why the count passed here is 2.
  EXPECT_EQ(result.digest, qstl::mods::mods_digest(result.digest_input, 2));
}

// Sums of mods in use over 512 MiB: a mod that does not fit is refused, a
// later smaller one still fits.
TEST(ModsScan, TheTotalLimitSkipsWhatDoesNotFit) {
  constexpr uint64_t kMiB = 1024 * 1024;
  ScanResult result;
  // The running sum grows only by mods that fit. a brings it to 300 MiB, b would make it 600 and
  // is refused, and c is added to the 300, not to the 600, giving 400.
  const uint64_t sizes[] = {300 * kMiB, 300 * kMiB, 100 * kMiB};
  for (int i = 0; i < 3; ++i) {
    qstl::mods::ModEntry entry;
    entry.id = std::string(1, static_cast<char>('a' + i));
    entry.version = "1.0.0";
    entry.enabled = entry.loadable = 1;
    entry.total_bytes = sizes[i];
    result.mods.push_back(entry);
  }
  // No folder is needed: finish_scan works on the entries in the result, which must already carry
  // their sizes and flags.
  qstl::mods::finish_scan(result);
  EXPECT_EQ(result.on_count, 2);
  EXPECT_TRUE(result.mods[0].loadable);
  EXPECT_FALSE(result.mods[1].loadable);
  EXPECT_TRUE(result.mods[2].loadable);
  EXPECT_EQ(issues_of(result.mods[1].issues),
            "qstl: mods: error -: -: Too much mod data: the limit is 512 MiB for all mods together.\n");
}

TEST(ModsDigest, KnownVectors) {
  qstl::mods::ModEntry a;
  a.id = "a";
  a.version = "1.0.0";
  qstl::mods::ModFile x;
  x.key = "/x.txt";
  x.size = 3;
  x.digest = qstl::sha256("abc", 3);
  const std::vector<qstl::mods::ModFile> files = {x};
  const std::vector<uint8_t> input = qstl::mods::digest_input({{&a, &files}});
  EXPECT_EQ(input.size(), 68u);
  // The index skips a 4-byte field and the id "a", then another 4-byte field and the version
  // "1.0.0", which comes to 14.
  EXPECT_EQ(input[4 + 1 + 4 + 5], 1) << "the file count";
  EXPECT_EQ(qstl::mods::hex_digest(qstl::mods::mods_digest(input, 1)),
            "6cf72ea7c9a1044d5ac6e2f4c95d61792eaae12b4c831f5b722b3249d30b270a");
  // With no mod in use the digest is the empty Digest, although the input is not empty. The
  // content digest below has a real value even for nothing.
  EXPECT_EQ(qstl::mods::mods_digest(input, 0), qstl::mods::Digest{});
  EXPECT_EQ(qstl::mods::hex_digest(qstl::mods::compute_content_digest(0, {})),
            "71f94229619ff47e63ccaacd23541a6099215d2259176703bd7b5a5054f8ee5f");
  // The second argument limits the text to that many hex characters from the front.
  EXPECT_EQ(qstl::mods::hex_digest(qstl::mods::compute_content_digest(0, {}), 8), "71f94229");
}

TEST(ModsDigest, LoadOrderCountsAndListOrderInModJsonDoesNot) {
  test_support::ScratchDir scratch("mods-digest");
  const auto digest_of = [&](const std::string& name, std::vector<std::string> order, bool swap_files) {
    // Each call builds its tree under a different name, so equal digests also show that the
    // location of the mods folder does not count.
    const fs::path mods = scratch / name;
    std::vector<std::pair<std::string, std::string>> files = {{"files/p.txt", "pp"}, {"files/q.txt", "qq"}};
    if (swap_files) std::swap(files[0], files[1]);
    write_mod(mods / "a", "a", "1.0.0", files);
    write_mod(mods / "b", "b", "1.0.0", {{"files/r.txt", "rr"}});
    write_load_order(mods, order);
    return scan(mods).digest;
  };
  const auto ab = digest_of("ab", {"a", "b"}, false);
  // Without this check the comparisons below could be satisfied by scans that found no mod in use.
  EXPECT_NE(ab, qstl::mods::Digest{});
  EXPECT_NE(ab, digest_of("ba", {"b", "a"}, false));
  EXPECT_EQ(ab, digest_of("ab-swapped", {"a", "b"}, true));
}

std::string conflicts_text(const std::vector<Conflict>& conflicts) {
  std::string text;
  for (const Conflict& c : conflicts) {
    text += c.key + ": " + c.winner + " over";
    // The losers keep the order they are given in, nearest to the winner first: "c over b a" for
    // the load order a, b, c.
    for (const std::string& loser : c.losers) text += " " + loser;
    if (!c.whole_archive_by.empty()) text += " (whole " + c.whole_archive_by + ")";
    text += "\n";
  }
  return text;
}

// The winners map a key to the index of its mod in the case's list. A later whole archive removes
// the entries that earlier mods put into it, so those keys vanish from the winners, yet each still
// shows as a conflict with the archive's mod named. An entry that comes after the archive is laid
// on top and keeps its own winner. One mod holding both has no conflict with itself.
TEST(ModsWinners, LoadOrderDecidesEveryKey) {
  const std::string arc = "/user/tresh/arc.szs";
  const std::string entry = arc + ":timg/y.bti";
  struct Case {
    const char* name;
    std::vector<ModKeys> mods;
    std::map<std::string, size_t> winners;
    std::string conflicts;
  };
  const Case cases[] = {
      {"three on one file",
       {{"a", {"/sys/x.txt"}}, {"b", {"/sys/x.txt"}}, {"c", {"/sys/x.txt"}}},
       {{"/sys/x.txt", 2}},
       "/sys/x.txt: c over b a\n"},
      {"whole archive, then an entry on top",
       {{"a", {arc}}, {"b", {entry}}},
       {{arc, 0}, {entry, 1}},
       entry + ": b over a (whole a)\n"},
      {"an entry, then the whole archive hides it",
       {{"b", {entry}}, {"a", {arc}}},
       {{arc, 1}},
       entry + ": a over b (whole a)\n"},
      {"two mods on one whole archive", {{"a", {arc}}, {"b", {arc}}}, {{arc, 1}}, arc + ": b over a\n"},
      {"the later whole archive also hides the earlier mod's own entry",
       {{"a", {arc, entry}}, {"b", {arc}}},
       {{arc, 1}},
       arc + ": b over a\n" + entry + ": b over a (whole b)\n"},
      {"one mod with the archive and its entry", {{"a", {arc, entry}}}, {{arc, 0}, {entry, 0}}, ""},
      {"keys in byte order",
       {{"a", {"/b.szs:x", "/b.szs", "/a.txt"}}, {"b", {"/a.txt", "/b.szs", "/b.szs:x"}}},
       {{"/a.txt", 1}, {"/b.szs", 1}, {"/b.szs:x", 1}},
       "/a.txt: b over a\n/b.szs: b over a\n/b.szs:x: b over a\n"},
  };
  // The case is copied, not referenced, because the next line sorts its keys and the table is
  // const.
  for (Case c : cases) {
    // The last case lists its keys out of order on purpose; sorting puts "/b.szs" before
    // "/b.szs:x", so an archive comes ahead of its entries.
    for (auto& mod : c.mods) std::sort(mod.keys.begin(), mod.keys.end());
    EXPECT_EQ(qstl::mods::override_winners(c.mods), c.winners) << c.name;
    EXPECT_EQ(conflicts_text(qstl::mods::find_conflicts(c.mods)), c.conflicts) << c.name;
  }
  EXPECT_EQ(qstl::mods::archive_of_key(entry), arc);
  // A key without a colon names a whole file, and the answer is empty.
  EXPECT_EQ(qstl::mods::archive_of_key(arc), "");
}

}  // namespace
