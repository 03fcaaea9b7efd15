// File: tests/Quarto/harness/KitHarness.h
//
// The headless kit harness: a fresh emulated OS per test on a fake clock
// (the test body runs as the boot thread), a test arena in host memory in
// place of the console's main memory, no window, and the kit's process-wide
// state cleared before and after each test. Kit tests derive their fixture
// from KitTest; `captureReports` installs a console that collects what the
// kit reports, so tests can read the exact lines; `insertDisc` opens a disc
// image of the test's files; ARAM (16 MiB) is made once and freed for every
// harness. No retrace clock runs: code that waits for a retrace (a disc read
// retried after an error) would wait for ever, so fixtures must not fail
// reads that the code under test retries.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "os/host_clock.h"

class QUTConsole;
class QKRExpHeap;

namespace kit_test {

// Time moves only when the test advances it or the emulation waits on it.
class FakeHostClock final : public qstl::os::HostClock {
 public:
  static constexpr std::int64_t kStart = 1'000'000'000'000;
  std::int64_t now_ns() override { return now_.load(); }
  std::int64_t console_ticks() override;
  void wait_until(std::unique_lock<std::mutex>&, std::condition_variable&,
                  std::int64_t deadline_ns) override;
  void sleep_ns(std::int64_t ns) override;
  void advance(std::int64_t ns) { now_.fetch_add(ns); }

 private:
  std::atomic<std::int64_t> now_{kStart};
};

// Starts and ends a fresh emulation and kit; usable outside gtest fixtures
// (the benchmark uses it too).
class KitHarness {
 public:
  static constexpr std::uint32_t kAramSize = 16u << 20;
  // 16 MiB of arena unless the test asks for more.
  explicit KitHarness(std::uint32_t arenaSize = 16u << 20);
  ~KitHarness();
  KitHarness(const KitHarness&) = delete;
  KitHarness& operator=(const KitHarness&) = delete;

  char* arenaStart() const { return arena_; }
  std::uint32_t arenaSize() const { return size_; }
  FakeHostClock& clock() { return clock_; }

  // A root heap over the whole arena (2 console allocator descriptors).
  QKRExpHeap* createRoot();
  // Takes a head block of `heap` so that its largest free block holds
  // exactly `bytes` data bytes (a multiple of 32); a child created with size
  // 0xFFFFFFFF then gets a block of exactly that size.
  static void leaveLargestFree(QKRExpHeap* heap, std::uint32_t bytes);
  // A root heap and an expandable child managing exactly `managed` bytes
  // (a multiple of 32) that starts 32-byte aligned.
  QKRExpHeap* exactExpHeap(std::uint32_t managed, bool errorFlag = false);

  // Writes a disc image holding these files (path, bytes) and opens it as
  // the game disc until the harness ends.
  void insertDisc(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files);

  // Counts the next retrace (the fake clock jumps to it) from a host
  // thread, as the retrace clock would; the test's thread delivers it at
  // its next safe point (any OS call), or at once when it is blocked.
  static void countRetrace();

  // A retrace clock on a host thread for the life of the object: retraces
  // come one after another (the fake clock jumping to each) and wake the
  // threads that wait for them. For code that waits for retraces without
  // caring how many pass.
  class RetraceClock {
   public:
    RetraceClock();
    ~RetraceClock();
    RetraceClock(const RetraceClock&) = delete;
    RetraceClock& operator=(const RetraceClock&) = delete;

   private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
  };

  // A report console of 200 columns x 400 lines in host memory.
  QUTConsole* captureReports();
  // Every stored line from the oldest to the current one, each line
  // followed by "\n" except the (possibly partial) current line.
  std::string reports() const;
  void clearReports();

 private:
  void resetKit();

  FakeHostClock clock_;
  char* arena_ = nullptr;
  std::uint32_t size_ = 0;
  std::vector<std::uint64_t> consoleMemory_;
  QUTConsole* console_ = nullptr;
  bool disc_ = false;
};

class KitTest : public ::testing::Test {
 protected:
  explicit KitTest(std::uint32_t arenaSize = 16u << 20) : arenaSize_(arenaSize) {}
  void SetUp() override { harness_ = new KitHarness(arenaSize_); }
  void TearDown() override {
    delete harness_;
    harness_ = nullptr;
  }

  KitHarness& kit() { return *harness_; }

 private:
  std::uint32_t arenaSize_;
  KitHarness* harness_ = nullptr;
};

// A kit test whose set-up also creates the root heap and an expandable
// heap of `heapSize` bytes in it (heap_), the current heap from then on.
class KitHeapTest : public KitTest {
 protected:
  explicit KitHeapTest(std::uint32_t heapSize = 4u << 20) : heapSize_(heapSize) {}
  void SetUp() override;

  QKRExpHeap* heap_ = nullptr;

 private:
  std::uint32_t heapSize_;
};

}  // namespace kit_test
