// The checks of one mod folder on disk: a good mod read and hashed, then
// hostile folders (links, FIFOs, sockets, devices, huge sparse files,
// swaps between the checks and the read), each giving its message on that
// mod and nothing else, and none of them changing a file.
#include "qstl/mods/mod_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "mods/mod_check_testing.h"
#include "qstl/sha256.h"
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using qstl::mods::Issue;
using qstl::mods::ModEntry;
using qstl::mods::ModFile;

// 64 bits wide, so the sums of sizes below are worked out in the type of the byte counts.
constexpr uint64_t kMiB = 1024 * 1024;

// Makes the folders above the file and replaces what the file held. The stream is a temporary,
// closed at the end of the statement, so the bytes are written out before a check opens the file.
void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the mod.json text, with the paths in the order given. Control bytes are escaped, since
// JSON does not allow them raw in a string; quotes and backslashes are not, so callers must pass
// paths without them.
std::string mod_json(const std::string& id, const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& f : files) {
    std::string escaped;
    for (const char c : f) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and the UTF-8
      // name in the hostile mod would be escaped as if it held control bytes.
      if (static_cast<unsigned char>(c) < 0x20) {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", c);
        escaped += u;
      } else {
        escaped += c;
      }
    }
    list += (list.empty() ? "\"" : ",\"") + escaped + "\"";
  }
  return "{\"id\":\"" + id + "\",\"version\":\"1.2.0\",\"name\":\"Shown\",\"files\":[" + list + "]}";
}

// One line per issue, as "error files/a.txt: message". A "-" stands for the empty path of an issue
// that concerns mod.json or the mod as a whole.
std::string issues_text(const std::vector<Issue>& issues) {
  std::string text;
  for (const Issue& issue : issues) {
    text += std::string(qstl::mods::severity_name(issue.severity)) + " " + (issue.path.empty() ? "-" : issue.path) +
            ": " + issue.message + "\n";
  }
  return text;
}

// Every entry below `root` with its kind, size and, for regular files,
// contents and modification time: what the checks must leave alone.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> seen;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    // lstat describes a link itself, so a link that was swapped for its target would show up as a
    // change.
    lstat(it->path().c_str(), &st);
    std::string state = std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    // The kind is tested before opening, as opening a FIFO here would block. Files of 4096 bytes
    // or more are compared by mode, size and time alone.
    if (S_ISREG(st.st_mode) && st.st_size < 4096) {
      std::ifstream in(it->path(), std::ios::binary);
      state += "/" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    seen[it->path().string()] = state;
  }
  return seen;
}

class ModCheckTest : public ::testing::Test {
 protected:
  // Hooks set by the tests capture locals by reference. Clearing the hook here keeps a later test
  // from calling into variables that are gone.
  void TearDown() override { qstl::mods::testing::set_before_read_hook(nullptr); }

  fs::path mod_folder(const std::string& id) { return scratch_ / "mods" / id; }

  // Runs the check on a fresh entry whose name starts as the id, so a name from mod.json can be
  // told apart. files_ holds the results of the latest call only, and loadable is worked out here
  // from the issues, with 1 for no error.
  ModEntry check(const std::string& id, bool read = true, uint64_t* budget = nullptr) {
    ModEntry entry;
    entry.id = id;
    entry.folder = mod_folder(id);
    entry.name = id;
    files_.clear();
    qstl::mods::check_mod(entry, files_, "1.2.3", read, budget);
    entry.loadable = qstl::mods::has_error(entry.issues) ? 0 : 1;
    return entry;
  }

  test_support::ScratchDir scratch_{"qstl-mod-check"};
  std::vector<ModFile> files_;
};

TEST_F(ModCheckTest, GoodModIsReadHashedAndChecked) {
  const fs::path dir = mod_folder("good");
  write(dir / "files/SYS/Stage.TXT", "stage { }");
  write(dir / "archives/user/Tresh/arc.szs/timg/a.bti", "BTI!");
  write(dir / "files/notes.txt", "} {");  // a brace warning only
  // Three different orders are in play: files_ follows this list, while the expected keys are
  // sorted. The archived file is therefore files_[1] but the last key.
  write(dir / "mod.json", mod_json("good", {"files/SYS/Stage.TXT", "archives/user/Tresh/arc.szs/timg/a.bti",
                                            "files/notes.txt"}));
  const auto before = snapshot(scratch_.path());
  const ModEntry entry = check("good");
  EXPECT_EQ(issues_text(entry.issues), "warning files/notes.txt: The { and } in this file do not balance.\n");
  EXPECT_TRUE(entry.loadable);
  EXPECT_EQ(entry.name, "Shown");
  EXPECT_EQ(entry.version, "1.2.0");
  EXPECT_EQ(entry.file_count, 3u);
  EXPECT_EQ(entry.total_bytes, 9u + 4u + 3u);
  // A key drops the leading "files" or "archives", is in lower case, and has ":" between the
  // archive and the path inside it. The full path keeps the letter case of the disk.
  EXPECT_EQ(entry.keys, (std::vector<std::string>{"/notes.txt", "/sys/stage.txt", "/user/tresh/arc.szs:timg/a.bti"}));
  ASSERT_EQ(files_.size(), 3u);
  const ModFile& archived = files_[1];
  EXPECT_TRUE(archived.valid && archived.hashed && archived.in_archive);
  EXPECT_EQ(archived.archive, "/user/tresh/arc.szs");
  EXPECT_EQ(archived.inner, "timg/a.bti");
  EXPECT_EQ(archived.size, 4u);
  EXPECT_EQ(archived.full_path, dir / "archives/user/Tresh/arc.szs/timg/a.bti");
  EXPECT_EQ(archived.digest, qstl::sha256("BTI!", 4));
  EXPECT_EQ(files_[0].digest, qstl::sha256("stage { }", 9));
  EXPECT_EQ(snapshot(scratch_.path()), before) << "the checks write nothing";

  // Without reading, the sizes are known and nothing is hashed.
  check("good", false);
  // valid and hashed are separate: a file can pass its checks without having been read.
  for (const ModFile& f : files_) EXPECT_TRUE(f.valid && !f.hashed);
}

TEST_F(ModCheckTest, ModJsonThatIsNotAPlainFile) {
  const struct {
    const char* id;
    std::function<void(const fs::path&)> make;
    const char* message;
  } cases[] = {
      {"none", [](const fs::path&) {}, "The folder has no mod.json."},
      {"link", [](const fs::path& d) { write(d / "real.json", mod_json("link", {"files/a"})); fs::create_symlink("real.json", d / "mod.json"); },
       "mod.json is a symbolic link; a mod cannot contain links."},
      {"dir", [](const fs::path& d) { fs::create_directories(d / "mod.json"); }, "mod.json is not a regular file."},
      {"dev", [](const fs::path& d) { ASSERT_EQ(mknod((d / "mod.json").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0); },
       "mod.json is not a regular file."},
      {"big", [](const fs::path& d) { write(d / "mod.json", std::string(65537, ' ')); }, "mod.json is larger than 64 KiB."},
  };
  for (const auto& c : cases) {
    fs::create_directories(mod_folder(c.id));
    // An ASSERT that fails inside make leaves only that lambda, so the check below still runs and
    // reports on whatever was made.
    c.make(mod_folder(c.id));
    const ModEntry entry = check(c.id);
    // The folder's mod.json problem is the sole issue, and no file is listed because the list
    // itself was never accepted.
    EXPECT_EQ(issues_text(entry.issues), std::string("error -: ") + c.message + "\n") << c.id;
    EXPECT_TRUE(files_.empty());
  }
  // A FIFO is refused without waiting for a writer.
  fs::create_directories(mod_folder("fifo"));
  test_support::FifoGuard fifo(mod_folder("fifo") / "mod.json");
  ASSERT_TRUE(fifo.created());
  EXPECT_EQ(issues_text(check("fifo").issues), "error -: mod.json is not a regular file.\n");
  EXPECT_FALSE(fifo.unblocked_a_reader());

  // Exactly 64 KiB is read.
  std::string text = mod_json("full", {"files/a.bin"});
  // Blanks after the closing brace are valid JSON, so the text grows to the limit without changing
  // its meaning. The "big" case above is one byte longer and is refused.
  text.append(65536 - text.size(), ' ');
  write(mod_folder("full") / "mod.json", text);
  write(mod_folder("full") / "files/a.bin", "a");
  EXPECT_EQ(issues_text(check("full").issues), "");
}

TEST_F(ModCheckTest, HostileListedFiles) {
  const fs::path dir = mod_folder("hostile");
  write(dir / "files/real.txt", "real");
  write(dir / "files/realdir/x.txt", "x");
  write(dir / "files/plain.txt", "p");
  // The list names files/a.txt, and the expected answer is that it is missing: on disk the letter
  // case must match, although keys ignore it. This needs a file system that tells the two names
  // apart.
  write(dir / "files/A.txt", "A");
  fs::create_symlink("real.txt", dir / "files/link.txt");
  fs::create_symlink("realdir", dir / "files/linkdir");
  // The target is outside the mod, yet the message is the same as for a link that stays inside.
  fs::create_symlink("/etc/hostname", dir / "files/escape.txt");
  fs::create_directories(dir / "files/dir.bin");
  // Making a device node takes privileges, and without them the test fails here instead of being
  // skipped.
  ASSERT_EQ(mknod((dir / "files/dev.bin").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Bound through the folder's descriptor: the folder's own path may be
  // longer than a socket address holds.
  const int files_fd = open((dir / "files").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(files_fd, 0);
  // The path goes through the open descriptor, so its length does not depend on where the scratch
  // folder is. files_fd must stay open until bind has returned; the socket's entry in the folder
  // remains after that.
  std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/sock.bin", files_fd);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(files_fd);
  test_support::FifoGuard fifo(dir / "files/fifo.bin");
  ASSERT_TRUE(fifo.created());

  // "files/" and the l's make 238 bytes, and the next character takes bytes 239 to 241. A plain
  // cut at 240 would split it, so the path expected in the message ends at 238, at a whole
  // character.
  const std::string long_name = "files/" + std::string(232, 'l') + "\xE2\x82\xAC" + "xyz";  // 243 bytes
  write(dir / "mod.json",
        mod_json("hostile", {"files/real.txt", "files/link.txt", "files/linkdir/x.txt", "files/escape.txt",
                             "files/fifo.bin", "files/sock.bin", "files/dev.bin", "files/dir.bin",
                             "files/missing.txt", "files/plain.txt/under", "files/a.txt",
                             "files/ctl\x01name", long_name}));
  // Taken after mod.json is written and the special files are made, so a difference later can come
  // only from the check.
  const auto before = snapshot(scratch_.path());
  const ModEntry entry = check("hostile");
  close(sock);
  const char* link = "The file or a folder above it is a symbolic link; a mod cannot contain links.";
  const char* chars = "The path contains a character other than letters, digits, '.', '_' and '-'.";
  // Issues come in listed order. The control byte is left out of the path shown, so
  // files/ctl\x01name is reported as files/ctlname.
  EXPECT_EQ(issues_text(entry.issues),
            std::string("error files/link.txt: ") + link + "\n" +
                "error files/linkdir/x.txt: " + link + "\n" +
                "error files/escape.txt: " + link + "\n" +
                "error files/fifo.bin: The path is not a regular file.\n"
                "error files/sock.bin: The path is not a regular file.\n"
                "error files/dev.bin: The path is not a regular file.\n"
                "error files/dir.bin: The path is not a regular file.\n"
                "error files/missing.txt: The file is missing.\n"
                "error files/plain.txt/under: The file is missing.\n"
                "error files/a.txt: The file is missing.\n"
                "error files/ctlname: " + chars + "\n" +
                "error files/" + std::string(232, 'l') + ": The path is longer than 240 bytes.\n");
  EXPECT_FALSE(entry.loadable);
  // Refused paths keep their place in files_, so its indexes match the list in mod.json.
  ASSERT_EQ(files_.size(), 13u);
  EXPECT_TRUE(files_[0].valid && files_[0].hashed) << "the good file of a bad mod is still checked";
  for (size_t i = 1; i < files_.size(); ++i) EXPECT_FALSE(files_[i].valid) << i;
  // Just the 4 bytes of real.txt: links, special files and missing files add nothing to the total.
  EXPECT_EQ(entry.total_bytes, 4u);
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "no check waits on the FIFO";
  EXPECT_EQ(snapshot(scratch_.path()), before);
}

// A bind mount inside the scratch folder, taken down at the end of the
// test; where mounting is not allowed the test is skipped.
class BindMount {
 public:
  BindMount(const fs::path& source, const fs::path& target)
      : target_(target), ok_(mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0) {}
  // Unmounts only what this object mounted. As a local of the test it is destroyed before the
  // fixture's scratch folder, so the mounts are gone by the time that member is destroyed.
  // MNT_DETACH lets the unmount succeed even while something is still in use below it.
  ~BindMount() {
    if (ok_) umount2(target_.c_str(), MNT_DETACH);
  }
  bool ok() const { return ok_; }

 private:
  fs::path target_;
  bool ok_;
};

TEST_F(ModCheckTest, MountPointsAreNeitherFoldersNorFiles) {
  const fs::path dir = mod_folder("mounts");
  write(scratch_ / "outside/x.txt", "x");
  write(scratch_ / "outside.bin", "o");
  fs::create_directories(dir / "files/mnt");
  // A bind mount needs an existing target of the same kind as its source: a folder for mnt, a file
  // for m.bin.
  write(dir / "files/m.bin", "");
  write(dir / "files/plain/x.txt", "p");
  write(dir / "mod.json", mod_json("mounts", {"files/mnt/x.txt", "files/m.bin", "files/plain/x.txt"}));
  BindMount folder(scratch_ / "outside", dir / "files/mnt");
  BindMount file(scratch_ / "outside.bin", dir / "files/m.bin");
  // The skip returns from the test, and the destructors still take down a mount that did succeed.
  if (!folder.ok() || !file.ok()) GTEST_SKIP() << "bind mounts are not allowed here";
  const ModEntry entry = check("mounts");
  EXPECT_EQ(issues_text(entry.issues),
            "error files/mnt/x.txt: The file is missing.\n"
            "error files/m.bin: The path is not a regular file.\n");
  // An ordinary folder beside the two mounts is still walked and its file read.
  EXPECT_TRUE(files_[2].valid && files_[2].hashed);
}

TEST_F(ModCheckTest, LetterCaseDuplicates) {
  const fs::path dir = mod_folder("twice");
  // Both files must exist side by side, so that the second is refused for its key and not for
  // being absent. This again needs a file system that respects letter case.
  write(dir / "files/A.txt", "A");
  write(dir / "files/a.txt", "a");
  write(dir / "mod.json", mod_json("twice", {"files/A.txt", "files/a.txt"}));
  const ModEntry entry = check("twice");
  EXPECT_EQ(issues_text(entry.issues),
            "error files/a.txt: Another entry of this mod names the same file (letter case is ignored).\n");
  EXPECT_EQ(entry.keys, std::vector<std::string>{"/a.txt"});
  // The first entry keeps the key and the second is not counted, so the total is 1 byte and not 2.
  EXPECT_EQ(entry.total_bytes, 1u);
}

TEST_F(ModCheckTest, SizeLimitsOnSparseFiles) {
  // Sparse files: the sizes are real, the disk holds nothing.
  const fs::path dir = mod_folder("sizes");
  // Creates the file empty, then extends it; the added range is a hole that reads as zeros. Each
  // call resets the file to the size given.
  auto sparse = [&](const std::string& listed, uint64_t size) {
    write(dir / listed, "");
    fs::resize_file(dir / listed, size);
  };
  sparse("files/big.bin", 100 * kMiB);
  sparse("files/edge.bin", 64 * kMiB);
  sparse("archives/a.szs/big.bin", 16 * kMiB + 1);
  sparse("archives/a.szs/edge.bin", 16 * kMiB);
  write(dir / "mod.json", mod_json("sizes", {"files/big.bin", "files/edge.bin", "archives/a.szs/big.bin",
                                             "archives/a.szs/edge.bin"}));
  int reads = 0;
  // The hook runs once before each file that is about to be read, so the count tells a file
  // refused by its size from one that was read first.
  qstl::mods::testing::set_before_read_hook([&](const ModFile&) { ++reads; });
  ModEntry entry = check("sizes");
  EXPECT_EQ(issues_text(entry.issues),
            "error files/big.bin: The file is larger than 64 MiB.\n"
            "error archives/a.szs/big.bin: A file inside an archive can be at most 16 MiB.\n");
  // 100 + 64 + 16 + 16 MiB and the one extra byte. This stays below the limit for the whole mod,
  // so the two files at their own limits are still read.
  EXPECT_EQ(entry.total_bytes, 196 * kMiB + 1) << "refused files still count";
  EXPECT_EQ(reads, 2) << "only the files at the limits are read";
  EXPECT_TRUE(files_[1].hashed && files_[3].hashed);

  // Past 256 MiB for the whole mod nothing is read at all.
  sparse("files/more.bin", 61 * kMiB);
  write(dir / "mod.json", mod_json("sizes", {"files/big.bin", "files/edge.bin", "archives/a.szs/big.bin",
                                             "archives/a.szs/edge.bin", "files/more.bin"}));
  reads = 0;
  // The two file errors are still reported beside the one for the mod, so the sizes are judged
  // before the total stops the reading.
  entry = check("sizes");
  EXPECT_EQ(issues_text(entry.issues),
            "error files/big.bin: The file is larger than 64 MiB.\n"
            "error archives/a.szs/big.bin: A file inside an archive can be at most 16 MiB.\n"
            "error -: The mod is larger than 256 MiB.\n");
  EXPECT_EQ(entry.total_bytes, 257 * kMiB + 1);
  EXPECT_EQ(reads, 0);
}

TEST_F(ModCheckTest, ReadingDrawsOnTheBudget) {
  const fs::path dir = mod_folder("budget");
  write(dir / "files/a.bin", std::string(100, 'a'));
  write(dir / "mod.json", mod_json("budget", {"files/a.bin"}));
  // One byte short of the file's 100. The budget is left as it was, with no part of the file
  // charged to it.
  uint64_t budget = 99;
  ModEntry entry = check("budget", true, &budget);
  EXPECT_EQ(issues_text(entry.issues), "") << "too large for what is left: not read, not reported";
  EXPECT_FALSE(files_[0].hashed);
  EXPECT_EQ(budget, 99u);
  budget = 150;
  entry = check("budget", true, &budget);
  EXPECT_TRUE(files_[0].hashed);
  // The file's 100 bytes are taken from 150 through the pointer, so a caller can pass one budget
  // to several checks.
  EXPECT_EQ(budget, 50u);
}

TEST_F(ModCheckTest, ChangesBetweenTheChecksAndTheRead) {
  const fs::path dir = mod_folder("swap");
  write(dir / "files/sub/a.txt", "aaaa");
  write(dir / "files/b.txt", "bbbb");
  write(dir / "files/c.txt", "cccc");
  write(dir / "elsewhere/a.txt", "evil");
  write(dir / "mod.json", mod_json("swap", {"files/sub/a.txt", "files/b.txt", "files/c.txt"}));
  // After the checks: the folder sub becomes a link, b.txt a FIFO, and
  // c.txt grows.
  std::unique_ptr<test_support::FifoGuard> fifo;
  // Called for each file after its checks passed and just before its read, which makes the timing
  // of these swaps exact instead of a race.
  qstl::mods::testing::set_before_read_hook([&](const ModFile& file) {
    if (file.key == "/sub/a.txt") {
      fs::rename(dir / "files/sub", dir / "files/old-sub");
      // The link leads to another a.txt of the same 4 bytes in size, so a size comparison could
      // not notice the swap; the read has to refuse the link in the folder part of the path.
      fs::create_symlink("../elsewhere", dir / "files/sub");
    } else if (file.key == "/b.txt") {
      fs::remove(dir / "files/b.txt");
      fifo = std::make_unique<test_support::FifoGuard>(dir / "files/b.txt");
    } else {
      // Still a regular file at the same path, but 5 bytes where the checks saw 4. The read must
      // hold the file to the size that was checked.
      write(dir / "files/c.txt", "ccccc");
    }
  });
  const ModEntry entry = check("swap");
  EXPECT_EQ(issues_text(entry.issues),
            "error files/sub/a.txt: The file could not be read.\n"
            "error files/b.txt: The file could not be read.\n"
            "error files/c.txt: The file could not be read.\n");
  // A failed read also takes back valid, which the earlier checks had granted.
  for (const ModFile& f : files_) EXPECT_FALSE(f.valid || f.hashed);
  ASSERT_TRUE(fifo && fifo->created());
  EXPECT_FALSE(fifo->unblocked_a_reader()) << "the check waited in the FIFO's open";
}

// Open descriptors of this process.
size_t open_descriptors() {
  size_t count = 0;
  // The iterator's own descriptor is in the count. It is there in both calls, so comparing two
  // results is still exact.
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++count;
  return count;
}

// The folders a mod's paths pass through are walked once and shared: more
// folders than the walk keeps open, listed out of order and with a linked
// folder (also deeper below it) and a file used as a folder between them,
// get the answers a fresh walk would give, and nothing stays open.
TEST_F(ModCheckTest, ManyFoldersSharedBetweenPaths) {
  const fs::path dir = mod_folder("many");
  std::vector<std::string> listed;
  std::string expected;
  for (int i = 0; i < 80; ++i) {
    // 37 and 80 share no factor, so the 80 values of i give 80 different folders: 0, 37, 74, 31
    // and so on.
    const int d = (i * 37) % 80;  // every folder once, out of order
    // Each folder's file has its own size, d + 1 bytes, so an answer taken from the wrong shared
    // folder would show as a wrong size.
    write(dir / ("files/d" + std::to_string(d) + "/sub/a.txt"), std::string(static_cast<size_t>(d + 1), 'x'));
    listed.push_back("files/d" + std::to_string(d) + "/sub/a.txt");
    // True for i = 5, 25, 45 and 65, so the bad folders come back four times with good ones in
    // between, and their answers must hold each time.
    if (i % 20 == 5) {
      listed.push_back("files/linked/sub/a" + std::to_string(i) + ".txt");
      expected += "error files/linked/sub/a" + std::to_string(i) +
                  ".txt: The file or a folder above it is a symbolic link; a mod cannot contain links.\n";
      listed.push_back("files/flat.txt/a" + std::to_string(i) + ".txt");
      expected += "error files/flat.txt/a" + std::to_string(i) + ".txt: The file is missing.\n";
    }
  }
  // The link leads to a real folder with a real sub below it, but the names listed under it do not
  // exist there. Expecting the link message shows that the link is reported ahead of a missing
  // file.
  fs::create_symlink("d0", dir / "files/linked");
  write(dir / "files/flat.txt", "f");
  write(dir / "mod.json", mod_json("many", listed));
  const size_t descriptors = open_descriptors();
  // Without reading, so what is tested is the walk over the folders and the descriptors it opens.
  const ModEntry entry = check("many", false);
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(issues_text(entry.issues), expected);
  ASSERT_EQ(files_.size(), listed.size());
  uint64_t total = 0;
  for (size_t i = 0; i < files_.size(); ++i) {
    // Only the good paths contain "/d"; those through linked and flat.txt do not.
    const bool good = listed[i].find("/d") != std::string::npos;
    EXPECT_EQ(files_[i].valid, good) << listed[i];
    if (!good) continue;
    // Skips the 7 characters of "files/d", and stoi stops at the next slash: "files/d37/sub/a.txt"
    // gives 37, so a size of 38.
    const int d = std::stoi(listed[i].substr(7));
    EXPECT_EQ(files_[i].size, static_cast<uint64_t>(d + 1)) << listed[i];
    EXPECT_EQ(files_[i].full_path, dir / listed[i]);
    total += files_[i].size;
  }
  EXPECT_EQ(entry.total_bytes, total);
}

TEST_F(ModCheckTest, ReadFileLimited) {
  const fs::path dir = scratch_.path();
  write(dir / "exact.bin", std::string(70000, 'e'));
  // Starts with a byte in it, so the size check below also shows that a read replaces the old
  // contents and does not add to them.
  std::vector<uint8_t> out{1};
  EXPECT_TRUE(qstl::mods::read_file_limited(dir / "exact.bin", 70000, out));
  EXPECT_EQ(out.size(), 70000u);
  // One byte over the limit fails as a whole: out is emptied, not left with the first 69,999 bytes
  // or with the result of the call before.
  EXPECT_FALSE(qstl::mods::read_file_limited(dir / "exact.bin", 69999, out));
  EXPECT_TRUE(out.empty());
  fs::create_symlink("exact.bin", dir / "link.bin");
  // The target would fit the limit, so the refusal is due to the link itself.
  EXPECT_FALSE(qstl::mods::read_file_limited(dir / "link.bin", 70000, out));
  EXPECT_FALSE(qstl::mods::read_file_limited(dir / "none.bin", 70000, out));
  EXPECT_FALSE(qstl::mods::read_file_limited(dir, 70000, out));
  test_support::FifoGuard fifo(dir / "pipe");
  ASSERT_TRUE(fifo.created());
  EXPECT_FALSE(qstl::mods::read_file_limited(dir / "pipe", 70000, out));
  EXPECT_FALSE(fifo.unblocked_a_reader());
}

}  // namespace
