// The headless kit harness: emulated OS, test arena, clean kit state.
#include "Quarto/harness/KitHarness.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "os/testing.h"
#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"
#include "vesper/ar/aram.h"
#include "vesper/dvd/dvd.h"
#include "vesper/os/memory.h"
#include "vesper/os/time.h"

namespace kit_test {

// Gives tests an emulated system: time that moves only on request, a zeroed arena of a chosen
// size, and kit globals reset before and after. The harness constructor installs the fake clock,
// the arena and an empty ARAM before it resets the kit, and the destructor resets the kit while
// the arena still exists. KitHeapTest adds a root heap and a test heap. The other helpers deliver
// retraces from a host thread, trim free memory, mount a disc image and collect the kit's reports.
std::int64_t FakeHostClock::console_ticks() { return vesper::os::ns_to_ticks(now_.load()); }

void FakeHostClock::wait_until(std::unique_lock<std::mutex>&, std::condition_variable&,
                               std::int64_t deadline_ns) {
  // A wait jumps straight to its deadline. One already past leaves the time alone: at 800, a
  // deadline of 500 keeps 800.
  if (deadline_ns > now_.load()) now_.store(deadline_ns);
}

void FakeHostClock::sleep_ns(std::int64_t ns) {
  now_.fetch_add(ns);
  // Hardly any host time passes in this sleep, so the yield offers other threads a turn.
  std::this_thread::yield();
}

KitHarness::KitHarness(std::uint32_t arenaSize) : size_(arenaSize) {
  qstl::os::testing::reset(&clock_);
  // aligned_alloc expects a size that is a multiple of the alignment, so arenaSize has to be a
  // multiple of 4096.
  arena_ = static_cast<char*>(std::aligned_alloc(4096, size_));
  std::memset(arena_, 0, size_);
  vesper::os::set_arena_lo(arena_);
  vesper::os::set_arena_hi(arena_ + size_);
  // 16 MiB of ARAM, made once per process; every harness starts with all of
  // it free again.
  static std::uint32_t aramStack[8];
  vesper::ar::Aram& aram = vesper::ar::aram();
  if (!aram.initialized()) aram.init(aramStack, 8, kAramSize);
  while (aram.top() > vesper::ar::kFirstAddress) aram.free(nullptr);
  resetKit();
}

KitHarness::~KitHarness() {
  resetKit();
  if (disc_) vesper::dvd::shutdown();
  vesper::os::set_arena_lo(nullptr);
  vesper::os::set_arena_hi(nullptr);
  // Detaches the emulated OS from clock_, a member that is destroyed once this body ends.
  qstl::os::testing::reset(nullptr);
  std::free(arena_);
}

void KitHarness::resetKit() {
  QKRTestHooks::resetProcessState();
  QASKernel::resetProcessState();
  QAInter::resetProcessState();
  // From here reports() returns an empty text until captureReports() is called again.
  console_ = nullptr;
}

void KitHarness::countRetrace() {
  std::thread host([] { qstl::os::testing::retrace_pass(); });
  // Joining makes the call synchronous: the retrace pass has finished when this returns.
  host.join();
}

KitHarness::RetraceClock::RetraceClock()
    : thread_([this] {
        while (!stop_.load()) {
          qstl::os::testing::retrace_pass();
          // On the fake clock a pass does not wait: a short pause lets the
          // threads waiting for the scheduler lock have it.
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      }) {}

KitHarness::RetraceClock::~RetraceClock() {
  // Must precede the join, which would otherwise wait for a loop that never ends.
  stop_.store(true);
  thread_.join();
}

QKRExpHeap* KitHarness::createRoot() { return QKRExpHeap::createRoot(2, false); }

void KitHeapTest::SetUp() {
  KitTest::SetUp();
  kit().createRoot();
  heap_ = QKRExpHeap::create(heapSize_, nullptr, false);
}

void KitHarness::leaveLargestFree(QKRExpHeap* heap, std::uint32_t bytes) {
  const std::uint32_t free = heap->getFreeSize();
  EXPECT_GE(free, bytes + 64);
  // With 4096 bytes free and 1024 wanted this allocates 3040. The 32 bytes held back cover the
  // cost of the split, and the next check confirms that exactly 1024 remain.
  EXPECT_NE(heap->allocBlock(free - bytes - 32, 16), nullptr);
  EXPECT_EQ(heap->getFreeSize(), bytes);
}

QKRExpHeap* KitHarness::exactExpHeap(std::uint32_t managed, bool errorFlag) {
  QKRExpHeap* root = QKRHeap::getRootHeap() != nullptr
                         ? static_cast<QKRExpHeap*>(QKRHeap::getRootHeap())
                         : createRoot();
  // The create() below asks for the largest possible size and so takes what is left. Trimming the
  // root to the managed size plus the reserve for the heap object therefore fixes the result
  // exactly.
  leaveLargestFree(root, managed + QKRExpHeap::kObjectReserve);
  QKRExpHeap* heap = QKRExpHeap::create(0xFFFF'FFFF, root, errorFlag);
  EXPECT_NE(heap, nullptr);
  if (heap != nullptr) {
    EXPECT_EQ(heap->getHeapSize(), managed);
  }
  return heap;
}

void KitHarness::insertDisc(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
  test_support::DiscImageBuilder builder;
  for (const auto& [path, bytes] : files) builder.add_file(path, bytes);
  static int serial = 0;
  // Test processes run side by side: the pid keeps their images apart.
  const std::string path = ::testing::TempDir() + "kit-disc-" + std::to_string(::getpid()) + "-" +
                           std::to_string(serial++) + ".iso";
  ASSERT_TRUE(test_support::write_file(path, builder.build_iso()));
  test_support::ScratchDir::remove_at_exit(path);
  ASSERT_TRUE(vesper::dvd::initialize(path.c_str()));
  // Set only after both assertions have passed, so the destructor shuts the disc down only if it
  // was mounted.
  disc_ = true;
}

QUTConsole* KitHarness::captureReports() {
  constexpr std::uint32_t kColumns = 200;
  constexpr std::uint32_t kLines = 400;
  const std::size_t bytes = sizeof(QUTConsole) + kLines * (kColumns + 2) + 64;
  // Storage is counted in units of 8 bytes; the extra one covers the remainder of the division.
  consoleMemory_.assign(bytes / 8 + 1, 0);
  console_ = QUTConsole::createInPlace(kColumns, consoleMemory_.data(),
                                       static_cast<std::uint32_t>(bytes));
  QUTConsoleRegistry::setReportConsole(console_);
  return console_;
}

std::string KitHarness::reports() const {
  std::string text;
  if (console_ == nullptr) return text;
  // The lines form a ring, so with 400 lines the one after 399 is 0. The end test follows the
  // append because the current line belongs to the text, even when it is also the oldest. A report
  // ending in a newline leaves the current line empty, which makes the text end in that newline.
  for (std::uint32_t line = console_->getOldestLine();; line = (line + 1) % console_->getLines()) {
    text += console_->getLineText(line);
    if (line == console_->getCurrentLine()) break;
    text += '\n';
  }
  return text;
}

void KitHarness::clearReports() {
  if (console_ != nullptr) console_->clear();
}

}  // namespace kit_test
