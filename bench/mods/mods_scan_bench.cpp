// The mods folder scan on real trees, for scripts/bench-mods and
// scripts/check-mods-limit:
//
//   mods_scan_bench data DIR    400 MiB in 4 enabled mods: the scan (reads
//                               and hashes every file), then the loader's
//                               second read and hash of every file
//   mods_scan_bench meta DIR    50 mods x 500 small files, all off: the
//                               scan's checks without reading
//   mods_scan_bench limit DIR   sparse mods of 250, 250, 100 and 12 MiB: the
//                               512 MiB limit keeps a, b and d
//
// Each mode writes its tree into DIR (created; reused when it is there) and
// prints seconds; the script times sha256sum and find over the same tree.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qstl/mods/mod_check.h"
#include "qstl/mods/scan.h"
#include "qstl/sha256.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr uint64_t kMiB = 1024 * 1024;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Ids and paths go into the JSON without escaping, so they must hold no quotes or backslashes; the
// names generated below have none. The mod's folder must already exist.
void write_json(const fs::path& mod, const std::string& id, const std::vector<std::string>& files) {
  std::string list;
  // The first name gets only its opening quote and later ones a comma before it: a and b give
  // "a","b".
  for (const std::string& f : files) list += (list.empty() ? "\"" : ",\"") + f + "\"";
  std::ofstream(mod / "mod.json") << "{\"id\":\"" << id << "\",\"version\":\"1.0.0\",\"files\":[" << list << "]}";
}

// One line per mod, in the order given. The stream is closed on return, so the scan finds the file
// complete.
void write_order(const fs::path& dir, const std::vector<std::string>& lines) {
  std::ofstream out(dir / "load_order.txt");
  for (const std::string& line : lines) out << line << "\n";
}

void make_data(const fs::path& dir) {
  // The order file is written last, so its presence marks a finished tree; a run stopped halfway
  // is written again. It doesn't say which mode made the tree, so each mode needs a DIR of its
  // own.
  if (fs::exists(dir / "load_order.txt")) return;
  std::mt19937_64 rng(7);
  std::vector<uint64_t> block(kMiB / 8);
  std::vector<std::string> order;
  // 4 mods x 10 files x 10 blocks of 1 MiB make the 400 MiB.
  for (int m = 0; m < 4; ++m) {
    const std::string id = "mod" + std::to_string(m);
    std::vector<std::string> files;
    for (int f = 0; f < 10; ++f) {
      const std::string path = "files/data/f" + std::to_string(f) + ".bin";
      fs::create_directories(dir / id / "files" / "data");
      std::ofstream out(dir / id / path, std::ios::binary);
      for (int i = 0; i < 10; ++i) {
        // Each block is filled anew, so no two files share their content.
        for (auto& v : block) v = rng();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kMiB));
      }
      files.push_back(path);
    }
    write_json(dir / id, id, files);
    order.push_back(id);
  }
  write_order(dir, order);
}

void make_meta(const fs::path& dir) {
  if (fs::exists(dir / "load_order.txt")) return;
  std::vector<std::string> order;
  for (int m = 0; m < 50; ++m) {
    const std::string id = "meta" + std::to_string(m);
    std::vector<std::string> files;
    for (int f = 0; f < 500; ++f) {
      // Spreads the files over ten folders of 50 each: file 123 becomes files/d3/f123.txt.
      const std::string path = "files/d" + std::to_string(f % 10) + "/f" + std::to_string(f) + ".txt";
      fs::create_directories((dir / id / path).parent_path());
      std::ofstream(dir / id / path) << "file " << f;
      files.push_back(path);
    }
    write_json(dir / id, id, files);
    // The leading minus lists the mod as off, so the scan doesn't read its files.
    order.push_back("-" + id);
  }
  write_order(dir, order);
}

void make_limit(const fs::path& dir) {
  // In MiB. a and b make 500; c would bring that to 600 and is left out; d brings it to exactly
  // 512, so this also tests that the limit itself is still allowed.
  const uint64_t sizes[] = {250, 250, 100, 12};
  std::vector<std::string> order;
  for (int m = 0; m < 4; ++m) {
    const std::string id(1, static_cast<char>('a' + m));
    std::vector<std::string> files;
    // Cuts each mod into parts of at most 50 MiB: 250 gives five parts, 100 gives two, and 12 a
    // single part of 12. f shares the declaration's type, uint64_t.
    for (uint64_t left = sizes[m] * kMiB, f = 0; left > 0; ++f) {
      const uint64_t size = left < 50 * kMiB ? left : 50 * kMiB;
      const std::string path = "files/part" + std::to_string(f) + ".bin";
      fs::create_directories(dir / id / "files");
      { std::ofstream(dir / id / path, std::ios::binary); }
      // Growing the file writes no data, so where the file system supports holes the 612 MiB take
      // hardly any disk space; the contents read as zeros.
      fs::resize_file(dir / id / path, size);  // sparse
      files.push_back(path);
      left -= size;
    }
    write_json(dir / id, id, files);
    order.push_back(id);
  }
  write_order(dir, order);
}

}  // namespace

// Returns 0 when the scan gave the expected result, 1 when it did not, and 2 for a wrong command
// line.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mods_scan_bench data|meta|limit DIR\n");
    return 2;
  }
  const std::string mode = argv[1];
  const fs::path dir = argv[2];
  fs::create_directories(dir);
  if (mode == "data") {
    make_data(dir);
    // Started after make_data, so writing the tree is not counted.
    auto start = Clock::now();
    qstl::mods::ScanResult result = qstl::mods::scan_folder(dir, qstl::mods::kProgramVersion, {});
    const double scan = seconds(start);
    start = Clock::now();
    size_t again = 0;
    for (size_t i = 0; i < result.mods.size(); ++i) {
      // files runs parallel to mods: entry i holds the files of mod i.
      for (const qstl::mods::ModFile& file : result.files[i]) {
        std::vector<uint8_t> bytes;
        // Turns the full path back into the form used in mod.json, relative to the mod's folder
        // and with forward slashes, such as files/data/f0.bin.
        const std::string listed = file.full_path.lexically_relative(result.mods[i].folder).generic_string();
        // Hashes only what was read, and counts a file only if its digest equals the scan's. With
        // nothing changed in between, the count is 4 x 10 = 40; it is printed but does not affect
        // the exit code.
        if (qstl::mods::read_mod_file(result.mods[i].folder, listed, qstl::mods::kMaxFileBytes, bytes) &&
            qstl::sha256(bytes.data(), bytes.size()) == file.digest) {
          ++again;
        }
      }
    }
    const double load = seconds(start);
    std::printf("scan of 400 MiB in %d mods on: %.3f s; second read and hash of %zu files: %.3f s; together %.3f s\n",
                result.on_count, scan, again, load, scan + load);
    return result.on_count == 4 ? 0 : 1;
  }
  if (mode == "meta") {
    make_meta(dir);
    const auto start = Clock::now();
    const qstl::mods::ScanResult result = qstl::mods::scan_folder(dir, qstl::mods::kProgramVersion, {});
    std::printf("scan of %zu mods x 500 files (off, not read): %.3f s\n", result.mods.size(), seconds(start));
    // The mods are all off, so the check is on the number found, not on on_count.
    return result.mods.size() == 50 ? 0 : 1;
  }
  if (mode == "limit") {
    make_limit(dir);
    const qstl::mods::ScanResult result = qstl::mods::scan_folder(dir, qstl::mods::kProgramVersion, {});
    std::string used;
    for (const auto& entry : result.mods) {
      // Ids are joined in the order of result.mods, so the comparison with "abd" checks the order
      // as well as the choice.
      if (entry.enabled && entry.present && entry.loadable) used += entry.id;
      for (const auto& issue : entry.issues) std::printf("%s", qstl::mods::format_issue(entry.id, issue).c_str());
    }
    std::printf("in use: %s (%d)\n", used.c_str(), result.on_count);
    return used == "abd" ? 0 : 1;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
