// Registers arbitrary overlay lists over a small disc and looks up what
// the merge made of them. Input: lines of overlay paths; each line's first
// byte picks its size. Every lookup must stay inside the table.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"
#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"

namespace {

const uint8_t kBytes[256] = {};

// The handle is the user number itself, so nothing is allocated and closing has nothing to free.
void* open_cb(uint64_t user, uint32_t) { return reinterpret_cast<void*>(user); }
void close_cb(void*) {}
// No position is kept: a read starts at the front of the 256 bytes and comes back short past them,
// so asking for 300 returns 256, whatever size the file was registered with.
int64_t read_cb(void*, void* buffer, uint32_t length) {
  const uint32_t n = length < sizeof kBytes ? length : sizeof kBytes;
  __builtin_memcpy(buffer, kBytes, n);
  return n;
}
int64_t seek_cb(void*, int64_t offset, int32_t whence) { return whence == 2 ? 256 : offset; }

bool open_disc() {
  // Built once per process; the process id in the name keeps parallel runs off each other's image.
  static const std::string path = [] {
    test_support::DiscImageBuilder builder;
    builder.game_code("GTFE01");
    builder.add_file("/a.bin", {1, 2, 3});
    builder.add_file("/dir/b.bin", {4});
    builder.add_file("/dir/sub/c.bin", {5, 6});
    const std::string p = (std::filesystem::temp_directory_path() /
                           ("dvd_overlay_fuzz." + std::to_string(getpid()) + ".iso"))
                              .string();
    test_support::write_file(p, builder.build());
    test_support::ScratchDir::remove_at_exit(p);
    return p;
  }();
  static const VesperDvdOverlayCallbacks callbacks{open_cb, close_cb, read_cb, seek_cb};
  vesper_dvd_overlay_callbacks(&callbacks);
  // The disc stays open from one input to the next, so only the overlay list changes between them.
  return vesper::dvd::is_disc_ready() || vesper::dvd::initialize(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!open_disc()) {
    return 0;
  }
  std::vector<std::string> paths;
  std::vector<uint64_t> sizes;
  size_t start = 0;
  // Running to i == size closes a last line that has no newline; that test comes first, so
  // data[size] is not read.
  for (size_t i = 0; i <= size && paths.size() < 64; ++i) {
    if (i == size || data[i] == '\n') {
      if (i > start) {
        // The bytes 05 "/a.bin" give size 5 and path "/a.bin"; a line of one byte gives an empty
        // path.
        sizes.push_back(data[start] == 0xFF ? (1ull << 32) : data[start]);  // 0xFF: too big
        paths.emplace_back(reinterpret_cast<const char*>(data + start + 1), i - start - 1);
      }
      start = i + 1;
    }
  }
  // Filled only once paths is complete, because a growing vector moves its strings and would leave
  // earlier c_str() pointers dangling.
  std::vector<VesperDvdOverlayFile> files;
  for (size_t i = 0; i < paths.size(); ++i) {
    files.push_back({paths[i].c_str(), 1, sizes[i]});
  }
  std::vector<int32_t> entries(files.size());
  vesper_dvd_overlay_files(files.data(), files.size(), entries.data());
  vesper::dvd::change_dir(paths.empty() ? "/" : paths[0].c_str());
  for (size_t i = 0; i < paths.size(); ++i) {
    vesper::dvd::convert_path_to_entry(paths[i].c_str());
    // Input paths can be longer than this, so short buffers get tried too.
    char path[64];
    vesper::dvd::convert_entry_to_path(entries[i], path, sizeof path);
    vesper::dvd::FileInfo file;
    if (vesper::dvd::fast_open(entries[i], &file)) {
      uint8_t bytes[16];
      vesper::dvd::read_prio(&file, bytes, sizeof bytes, 0, 2);
      vesper::dvd::close(&file);
    }
    vesper::dvd::Dir dir;
    if (vesper::dvd::open_dir(paths[i].c_str(), &dir)) {
      vesper::dvd::DirEntry child;
      for (int n = 0; n < 256 && vesper::dvd::read_dir(&dir, &child); ++n) {
      }
    }
  }
  // Replaces the list while the strings it was given still exist.
  vesper_dvd_overlay_files(nullptr, 0, nullptr);
  return 0;
}
