// The panic and the exception screen. The paths that end the program run in
// a child process: this binary again, running one of the child tests below
// (they skip themselves unless the parent asked for them).
#include "Quarto/QUtility/QUTException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/harness/KitHarness.h"
#include "os/testing.h"
#include "qstl/bindings/game_config.h"
#include "qstl/os/thread.h"
#include "qstl/os/video_interface.h"
#include "support/process.h"

namespace {

// Checks panics from outside the process and the rest of the exception object from inside. A
// parent test starts this binary again with the variable set to a role, and the child test that
// matches it panics; the parent then judges the exit status and the filtered output. With the
// screen off the child ends by SIGABRT, with it on by a callback that prints the console and exits
// with 0. The remaining tests call the exception object directly for its printed information, map
// files, callbacks and pad reset.
constexpr const char* kChildVariable = "QUISTAL_KIT_PANIC_CHILD";

// An unset variable gives false, so in an ordinary run of the whole binary the child tests skip
// instead of killing it.
bool childFor(const char* role) {
  const char* value = std::getenv(kChildVariable);
  return value != nullptr && std::string(value) == role;
}

// The lines the child printed, without the test framework's own.
std::vector<std::string> kitLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // Text after the last newline still counts as a line; start then moves past the end of the
    // output and the loop stops.
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    // rfind with position 0 is a starts-with test, so a '[' further into a line does not drop it.
    // Blank console lines survive as well, because the child prefixes them with "console: ".
    const bool framework = line.rfind("[", 0) == 0 || line.rfind("Running main", 0) == 0 ||
                           line.rfind("Note: ", 0) == 0 || line.empty();
    if (!framework) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The filter names a single child test, and the role must be the one that test passes to
// childFor(). With a mismatch the child skips, exits normally and the parent's checks fail.
test_support::ProcessResult runChild(const char* role, const char* test) {
  return test_support::run_process(
      {"/proc/self/exe", std::string("--gtest_filter=QUTExceptionChild.") + test},
      {{kChildVariable, role}}, {}, 60);
}

class QUTExceptionTest : public kit_test::KitHeapTest {};

TEST(QUTException, APanicWithTheScreenOffPrintsOneLineAndAborts) {
  const test_support::ProcessResult child = runChild("off", "PanicsWithTheScreenOff");
  EXPECT_EQ(child.signal, SIGABRT) << test_support::ending(child) << child.err;
  EXPECT_EQ(kitLines(child.out),
            std::vector<std::string>{"PANIC: heap 3 is broken in \"src/Quarto/QKernel/QKRHeap\" on line 77"});
}

TEST(QUTException, APanicWithTheScreenOnShowsTheUserHaltScreen) {
  const test_support::ProcessResult child = runChild("on", "PanicsWithTheScreenOn");
  // Exit code 0 shows that the post-screen callback ran to its _exit(0). A panic that aborted
  // instead would end the child by a signal.
  ASSERT_EQ(child.exit_code, 0) << test_support::ending(child) << child.err << child.out;
  const std::vector<std::string> lines = kitLines(child.out);
  // The report line, then the console from its oldest line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "PANIC: forced halt in \"src/Quarto/Test\" on line 42");
  std::vector<std::string> console(lines.begin() + 1, lines.end());
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console[0], "console: forced halt in \"src/Quarto/Test\" on line 42");
  EXPECT_EQ(console[1], "console: ******** USER HALT ********");
  // Just the label is compared on this line and the next; what follows it is left open.
  EXPECT_EQ(console[2].rfind("console: FrameMemory:", 0), 0u);
  EXPECT_EQ(console[3].rfind("console: CONTEXT:", 0), 0u);
  EXPECT_EQ(console[4], "console: SRR0:   00000000H   SRR1:00000000H");
  EXPECT_EQ(console[5], "console: DSISR:  00000000H   DAR: 00000000H");
  std::vector<std::string> sections;
  for (const std::string& line : console) {
    // "console: " is nine characters, so substr(9) leaves the bare rule with its section title.
    // The closing rule has no title and comes last in the list.
    if (line.rfind("console: --------------------------------", 0) == 0) sections.push_back(line.substr(9));
  }
  EXPECT_EQ(sections, (std::vector<std::string>{
                          "-------------------------------- GPR",
                          "-------------------------------- SRR0MAP",
                          "-------------------------------- GPRMAP",
                          "-------------------------------- FPR",
                          "-------------------------------- TRACE",
                          "--------------------------------",
                      }));
  EXPECT_EQ(console.back(), "console: --------------------------------");
}

// Child: the default setting.
TEST(QUTExceptionChild, PanicsWithTheScreenOff) {
  if (!childFor("off")) GTEST_SKIP() << "runs as a child of the panic tests";
  kit_test::KitHarness kit;
  kit.createRoot();
  QKRExpHeap::create(1 << 20, nullptr, false);
  // Set explicitly, and in the child process alone, so the parent's configuration is not touched.
  qstl::game_config().panic_screen = false;
  QUTException::panic("src/Quarto/QKernel/QKRHeap", 77, "heap %d is broken", 3);
}

// Child: the screen on, a kit thread panics; the post-screen callback
// prints the console and ends the child.
TEST(QUTExceptionChild, PanicsWithTheScreenOn) {
  if (!childFor("on")) GTEST_SKIP() << "runs as a child of the panic tests";
  kit_test::KitHarness kit;
  kit.createRoot();
  QKRExpHeap::create(4 << 20, nullptr, false);
  ASSERT_NE(QKRHeap::getSystemHeap(), nullptr);
  qstl::game_config().panic_screen = true;
  QUTConsoleRegistry::create(nullptr);
  // Static storage keeps the pixels valid for the other threads that may use them until the
  // process ends.
  static std::vector<std::uint16_t> frame(320 * 240);
  QUTFrameBufferPrint* print = QUTFrameBufferPrint::start();
  print->changeFrameBuffer(frame.data(), 320, 240);
  qstl::os::set_next_frame_buffer(frame.data());
  QUTException* exception = QUTException::create(print);
  ASSERT_NE(exception, nullptr);
  exception->mPrintWait0 = 0;
  exception->mPrintWait1 = 0;
  void* block = QKRHeap::alloc(9468, 4, QKRHeap::getSystemHeap());
  QUTException::setExceptionConsole(block, 9468);
  ASSERT_NE(QUTException::getConsole(), nullptr);
  QUTException::setPostUserCallback([](std::uint16_t, qstl::os::Context*, std::uint32_t,
                                       std::uint32_t) {
    QUTConsole* console = QUTException::getConsole();
    // The ring may have wrapped, so the walk goes from the oldest slot to the current one modulo
    // the line count; a plain "less than" loop would print nothing when the current index is the
    // smaller. The current, still open line is not printed.
    for (std::uint32_t line = console->getOldestLine(); line != console->getCurrentLine();
         line = (line + 1) % console->getLines()) {
      std::printf("console: %s\n", console->getLineText(line));
    }
    // _exit() does not flush stdio, and output to a pipe is buffered, so without this the parent
    // could lose the console lines.
    std::fflush(stdout);
    // Leaves without running static destructors, which the detached retrace thread and the kit
    // threads could otherwise race with.
    _exit(0);
  });
  // The direct console waits for retraces: a retrace clock on a host thread.
  // Each pass takes the scheduler lock; the pause between passes lets the
  // kit threads waiting for that lock have it (on the fake clock a pass
  // does not wait, and a loop that only relocks can starve them for good).
  std::thread([] {
    for (;;) {
      qstl::os::testing::retrace_pass();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }).detach();
  // Raises the panic on a kit thread of its own, so the test's thread stays free to yield. The
  // format and "halt" give the "forced halt" the parent looks for.
  class Panicker : public QKRThread {
   public:
    Panicker() : QKRThread(nullptr, 16 * 1024, 4, 10) {}
    void* run() override { QUTException::panic("src/Quarto/Test", 42, "forced %s", "halt"); }
  };
  auto* panicker = new (QKRHeap::alloc(sizeof(Panicker), 0, nullptr)) Panicker();
  panicker->resume();
  // The body never returns; the way out is the callback's _exit(0). Yielding gives the panicking
  // thread and the others their turn.
  for (;;) qstl::os::yield_thread();
}

TEST_F(QUTExceptionTest, PrintFlagsZeroLeaveTheMainInformationAndTheClosingLine) {
  QUTException* exception = QUTException::create(nullptr);
  ASSERT_NE(exception, nullptr);
  // A second create() hands back the existing object, so settings made through either pointer are
  // shared.
  EXPECT_EQ(QUTException::create(nullptr), exception);
  EXPECT_EQ(exception->mPrintFlags, 31u);
  EXPECT_EQ(exception->mPadPort, -1);
  EXPECT_EQ(exception->mTraceLimit, 0xFFFFFFFFu);
  void* block = QKRHeap::alloc(9468, 4, heap_);
  QUTException::setExceptionConsole(block, 9468);
  QUTConsole* console = QUTException::getConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->getColumns(), 50u);
  EXPECT_EQ(console->mVisibleLines, 23u);
  EXPECT_EQ(console->mOutputFlags, 3u);
  // 31 is the five low bits set; clearing them removes the optional sections, and what is left is
  // the part printed regardless of flags.
  exception->mPrintFlags = 0;
  exception->mPrintWait0 = exception->mPrintWait1 = 0;
  // The null context prints as zero for its address and both SRR values, while the last two
  // arguments still show up as DSISR and DAR, in eight hex digits.
  exception->printInformation(QUTException::kUserHalt, nullptr, 0x12, 0x34);
  std::vector<std::string> lines;
  // Counting up from 0 is enough here: the expected four lines do not come near wrapping the ring.
  for (std::uint32_t line = 0; line < console->getCurrentLine(); ++line) {
    lines.push_back(console->getLineText(line));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"CONTEXT:00000000H",
                                             "SRR0:   00000000H   SRR1:00000000H",
                                             "DSISR:  00000012H   DAR: 00000034H",
                                             "--------------------------------"}));
  // A block without room for one 50-column line builds nothing.
  QUTException::sConsole = nullptr;
  // The size argument alone makes this fail; the block behind it is still the full 9468 bytes.
  QUTException::setExceptionConsole(block, 60);
  EXPECT_EQ(QUTException::getConsole(), nullptr);
}

TEST_F(QUTExceptionTest, MapFilesAndCallbacksAreKeptOnce) {
  QUTException::appendMapFile("/game.map");
  QUTException::appendMapFile(nullptr);
  std::string same = "/game.map";
  // The same text at another address: the count stays 1 because names are compared by content, not
  // by pointer. The null name before it adds nothing either.
  QUTException::appendMapFile(same.c_str());
  EXPECT_EQ(QUTException::getMapFileCount(), 1);
  auto callback = [](std::uint16_t, qstl::os::Context*, std::uint32_t, std::uint32_t) {};
  EXPECT_EQ(QUTException::setPreUserCallback(callback), nullptr);
  // The setter returns the callback it replaces, and passing null here also leaves none installed
  // for later tests.
  EXPECT_EQ(QUTException::setPreUserCallback(nullptr), callback);
}

// At namespace scope so that the time source, a lambda without captures, can read it while the
// test moves it on.
std::int64_t gPadTicks = 1'000'000'000;  // any time but 0

TEST_F(QUTExceptionTest, HoldingTheResetCombinationOnAnyPortForHalfASecondResets) {
  QUTGamePad::init();
  QUTGamePad::sTimeSource = [] { return gPadTicks; };
  // B, X and Start held on port 2; the other ports empty.
  QUTGamePad::sReadSource = [](PadStatus* status) -> std::uint32_t {
    for (int port = 0; port < 4; ++port) {
      status[port] = PadStatus{};
      // An error of 0 marks port 2 as connected, and -1 marks the others as absent.
      status[port].err = port == 2 ? 0 : -1;
    }
    // Three bits, one for each held button: 0x1000 + 0x0400 + 0x0200.
    status[2].button = 0x1600;
    return 0;
  };
  QUTException* exception = QUTException::create(nullptr);
  exception->mPad = QUTException::allPads();
  std::uint32_t pressed = 0, held = 0;
  // The first poll starts the hold at 0 s and the second sees a quarter of a second, both short of
  // the limit. The third, after the loop, sees 2 x 10,125,000 ticks, which is the half second that
  // triggers the reset.
  for (int poll = 0; poll < 2; ++poll) {
    ASSERT_TRUE(exception->readPad(&pressed, &held));
    EXPECT_EQ(held, 0x1600u);
    EXPECT_EQ(QUTGamePad::mResetOccurred, 0) << poll;
    gPadTicks += 10'125'000;  // a quarter of a second
  }
  ASSERT_TRUE(exception->readPad(&pressed, &held));
  EXPECT_EQ(QUTGamePad::mResetOccurred, 1);
  EXPECT_EQ(QUTGamePad::mResetPort, 2);
  exception->mPad = nullptr;
  EXPECT_FALSE(exception->readPad(&pressed, &held));  // no pad: nothing read
}

}  // namespace
