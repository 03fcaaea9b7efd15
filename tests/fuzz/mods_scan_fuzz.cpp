// Fuzz target: the mods folder is the user's, so the scan meets anything.
// The input is decoded into a small mods tree in a scratch folder (a
// "load_order.txt", mod folders, "mod.json" texts, files under files/ and
// archives/, symbolic links, FIFOs), which is scanned as the loader and as
// the mods window scan it. The scan must end, keep its records consistent
// and change nothing in the tree (nor outside it: links point out of it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz/scratch_root.h"
#include "qstl/mods/scan.h"

namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"a", "b", "c-2", "My_Mod", ".git", "load_order.txt"};
const char* const kPaths[] = {"files/x.txt", "files/sys/a.bin", "archives/user/arc.szs/t/y.bti", "files/X.TXT",
                              "files/dir", "mod.json"};
const char* const kTargets[] = {"/etc/hostname", "..", "../a", "files", "/", "../../outside"};

// Consumes the input front to back.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string text() {
    const size_t n = byte() % 64;
    std::string out;
    for (size_t i = 0; i < n && at < size; ++i) out.push_back(static_cast<char>(data[at++]));
    return out;
  }
};

// Writes a regular file of the tree. The tree holds FIFOs and links by now:
// writing through a link would change what it points at (outside the tree,
// for some), and opening a FIFO without a reader would wait forever, so
// neither is followed or opened.
void write(const fs::path& path, const std::string& bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  for (fs::path part = path.parent_path(); !part.empty() && part != part.root_path(); part = part.parent_path()) {
    struct stat st {};
    if (lstat(part.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  close(fd);
}

std::string listing(const std::string& id, uint8_t mask) {
  std::string files;
  for (size_t i = 0; i < std::size(kPaths); ++i) {
    if ((mask >> i & 1) == 0) continue;
    files += std::string(files.empty() ? "\"" : ",\"") + kPaths[i] + "\"";
  }
  return "{\"id\":\"" + id + "\",\"version\":\"1.0.0\",\"files\":[" + files + "]}";
}

void build_tree(const fs::path& mods, Reader& in) {
  std::error_code error;
  fs::create_directories(mods, error);
  for (int op = 0; op < 48 && !in.done(); ++op) {
    const uint8_t code = in.byte();
    const fs::path folder = mods / kFolders[(code >> 3) % std::size(kFolders)];
    const char* path = kPaths[in.byte() % std::size(kPaths)];
    switch (code & 7) {
      case 0: write(mods / "load_order.txt", in.text()); break;
      case 1: fs::create_directories(folder, error); break;
      case 2: write(folder / "mod.json", in.text()); break;
      case 3: write(folder / "mod.json", listing(folder.filename().string(), in.byte())); break;
      case 4: write(folder / path, in.text()); break;
      case 5:
        fs::create_directories((folder / path).parent_path(), error);
        fs::create_symlink(kTargets[in.byte() % std::size(kTargets)], folder / path, error);
        break;
      case 6:
        fs::create_directories((folder / path).parent_path(), error);
        mkfifo((in.byte() & 1 ? mods / "load_order.txt" : folder / path).c_str(), 0644);
        break;
      default: {
        std::string order;
        for (const char* name : kFolders) order += (in.byte() & 1 ? "-" : "") + std::string(name) + "\n";
        write(mods / "load_order.txt", order);
        break;
      }
    }
  }
}

// Kind, size and modification time of everything below the root.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> seen;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    struct stat st {};
    lstat(it->path().c_str(), &st);
    seen[it->path().string()] = std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" +
                                std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string pattern = (fuzz_support::scratch_root() / "mods-scan-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 0;
  const fs::path root(pattern);
  const fs::path mods = root / "mods";
  Reader in{data, size};
  build_tree(mods, in);
  const auto before = snapshot(root);
  for (bool hash_off : {false, true}) {
    const qstl::mods::ScanResult result =
        qstl::mods::scan_folder(mods, qstl::mods::kProgramVersion, {false, hash_off});
    if (result.files.size() != result.mods.size() && !result.mods.empty()) std::abort();
    if (result.on_count < 0 || static_cast<size_t>(result.on_count) > result.mods.size()) std::abort();
    if (result.mods.size() > 256 + 1024) std::abort();
    for (size_t i = 0; i < result.mods.size(); ++i) {
      const auto& entry = result.mods[i];
      if (entry.loadable && qstl::mods::has_error(entry.issues)) std::abort();
      for (const auto& file : result.files[i]) {
        if (file.hashed && !file.valid) std::abort();
      }
    }
    if ((result.on_count == 0) != (result.digest == std::array<uint8_t, 32>{})) std::abort();
  }
  if (snapshot(root) != before) std::abort();
  std::error_code error;
  fs::remove_all(root, error);
  return 0;
}
