// Shared pieces of the disc tests: a small disc image written to a
// temporary file, its open/close around each test, overlay callbacks over
// memory buffers, a log capture, and a one-shot completion signal for
// callbacks that run on the disc worker.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"
#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"
#include "vesper/log.h"

namespace dvd_test {

// Bytes 0, 1, 2, ... of a given length, offset by a seed, so reads show
// which part of which file they returned.
inline std::vector<uint8_t> pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<uint8_t>(seed + i);
  }
  return bytes;
}

struct DiscFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

// The header bytes 0-9 the tests expect back in the disc identifier.
inline constexpr char kHeaderId[10] = {'G', 'T', 'F', 'E', '0', '1', 2, 3, 1, 7};

// Writes a raw image holding these files (their directories implied) and
// returns its path; the image is removed when the test program ends.
inline std::string write_disc(const std::string& name, const std::vector<DiscFile>& files) {
  test_support::DiscImageBuilder builder;
  builder.set_header_id(kHeaderId);
  for (const DiscFile& file : files) {
    builder.add_file(file.path, file.bytes);
  }
  // ctest runs every test in a process of its own, many at once: the pid
  // keeps one process from rewriting the image another is reading. A death
  // test's child, which ends without cleaning up, reads its parent's.
  const bool child = test_support::in_death_test_child();
  const std::string path =
      testing::TempDir() + std::to_string(child ? ::getppid() : ::getpid()) + "-" + name;
  if (child && std::filesystem::exists(path)) return path;
  EXPECT_TRUE(test_support::write_file(path, builder.build_iso()));
  if (!child) test_support::ScratchDir::remove_at_exit(path);
  return path;
}

// The disc most tests use, written in this order (not sorted):
//   /sys/x  /a.bin  /Data.bin  /ab  /sys/deep/y  /zeta/z  /a
inline std::vector<DiscFile> standard_files() {
  return {
      {"/sys/x", pattern(0x40, 0x10)},      {"/a.bin", pattern(0x100, 0)},
      {"/Data.bin", pattern(0x30, 0x80)},   {"/ab", pattern(8, 0x40)},
      {"/sys/deep/y", pattern(0x20, 0x20)}, {"/zeta/z", pattern(4, 0x60)},
      {"/a", pattern(2, 0x70)},
  };
}

// Opens the standard disc before each test and closes it after.
class DiscTest : public testing::Test {
 protected:
  void SetUp() override {
    static const std::string path = write_disc("dvd_standard.iso", standard_files());
    ASSERT_TRUE(vesper::dvd::initialize(path.c_str()));
  }
  void TearDown() override { vesper::dvd::shutdown(); }
};

// Records every log line of the disc while it lives.
class LogCapture {
 public:
  // Lets every level through while it lives: tests that ran before in the
  // same process may have raised the threshold.
  LogCapture() : saved_level_(vesper::log_level()) {
    lines().clear();
    vesper::set_log_level(0);
    vesper::set_log_callback(&LogCapture::capture);
  }
  ~LogCapture() {
    vesper::set_log_callback(nullptr);
    vesper::set_log_level(saved_level_);
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> captured;
    return captured;
  }

 private:
  int32_t saved_level_;

  static void capture(int32_t, const char* module, const char* message, uint32_t length) {
    if (std::string_view(module) == "vesper::dvd") {
      lines().emplace_back(message, length);
    }
  }
};

// A completion that a worker callback signals and the test awaits; the
// wait gives up after a generous timeout instead of hanging the suite.
class Signal {
 public:
  void notify() {
    std::lock_guard lock(mutex_);
    ++count_;
    cv_.notify_all();
  }
  bool wait(int count = 1) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_ = 0;
};

// Overlay callbacks over buffers: a user value points to a MemoryFile.
// A file with a gate blocks its reads until the gate opens, which holds the
// disc worker inside a command.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  Signal* entered = nullptr;  // notified when a read starts
  Signal* gate = nullptr;     // awaited before a read returns
};

struct MemoryCursor {
  MemoryFile* file;
  int64_t position;
};

inline void* memory_open(uint64_t user, uint32_t) {
  return user != 0 ? new MemoryCursor{reinterpret_cast<MemoryFile*>(user), 0} : nullptr;
}
inline void memory_close(void* cursor) {
  delete static_cast<MemoryCursor*>(cursor);
}
inline int64_t memory_read(void* handle, void* buffer, uint32_t length) {
  auto* c = static_cast<MemoryCursor*>(handle);
  if (c->file->entered != nullptr) c->file->entered->notify();
  if (c->file->gate != nullptr) c->file->gate->wait();
  const int64_t size = static_cast<int64_t>(c->file->bytes.size());
  const int64_t n = std::min<int64_t>(length, std::max<int64_t>(0, size - c->position));
  std::copy_n(c->file->bytes.data() + c->position, n, static_cast<uint8_t*>(buffer));
  c->position += n;
  return n;
}
inline int64_t memory_seek(void* handle, int64_t offset, int32_t whence) {
  auto* c = static_cast<MemoryCursor*>(handle);
  const int64_t base = whence == 0 ? 0 : whence == 1 ? c->position : static_cast<int64_t>(c->file->bytes.size());
  c->position = base + offset;
  return c->position;
}

// Registers the memory callbacks (once per process) and removes every
// overlay after the test.
class OverlayTest : public DiscTest {
 protected:
  void SetUp() override {
    static const VesperDvdOverlayCallbacks callbacks{memory_open, memory_close, memory_read,
                                                     memory_seek};
    vesper_dvd_overlay_callbacks(&callbacks);
    DiscTest::SetUp();
  }
  void TearDown() override {
    vesper_dvd_overlay_files(nullptr, 0, nullptr);
    DiscTest::TearDown();
  }
  static uint64_t user(MemoryFile& file) { return reinterpret_cast<uint64_t>(&file); }
};

}  // namespace dvd_test
