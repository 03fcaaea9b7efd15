// The kit's start-up on the headless kit harness: the objects it makes, in
// order, without printing anything.
#include "Quarto/framework/QFWSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTException.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTGraphFifo.h"
#include "Quarto/QUtility/QUTOverlayPrint.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/QUtility/QUTVideo.h"
#include "Quarto/harness/KitHarness.h"

namespace {

// Runs the kit's start-up on an emulated system and checks the state it leaves: heaps, shared
// objects, consoles and memory sizes. The fixture provides only a 64 MiB arena and no heaps,
// because making the heaps is part of what init() does. One test starts with the defaults and
// starts up a second time, the other fills in sConfig first. The first init() of each test runs
// beside a RetraceClock, since the video object waits for retraces that must come from another
// thread.
class QFWSystemTest : public kit_test::KitTest {
 protected:
  QFWSystemTest() : KitTest(64u << 20) {}
};

// Addresses are compared as integers because the objects have unrelated types, and the language
// leaves the order of pointers to separate objects unspecified.
std::uintptr_t at(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST_F(QFWSystemTest, StartUpMakesItsObjectsInOrderAndPrintsNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    // The video object waits for two retraces while the screen is black.
    kit_test::KitHarness::RetraceClock retraces;
    QFWSystem::init();
  }
  // Both captures end before the first check, so they cover start-up alone and failure messages
  // are printed normally.
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");

  QKRExpHeap* root = QFWSystem::sRootHeap;
  QKRExpHeap* system = QFWSystem::sSystemHeap;
  ASSERT_NE(root, nullptr);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(QKRHeap::getRootHeap(), root);
  EXPECT_EQ(QKRHeap::getSystemHeap(), system);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), system);
  // A 64 MiB arena offers far more than four times 4 MiB: the system heap
  // is doubled by the child-heap rule.
  EXPECT_EQ(system->getHeapSize(), (8u << 20) - 256);
  EXPECT_EQ(system->getParent(), root);
  EXPECT_EQ(QFWSystem::sInitialised, 1);

  // Each object is a head block of the system heap, so their addresses
  // follow the order in which start-up made them.
  QKRAram* aram = QKRAram::getManager();
  // These assertions stop the test at a missing object, because the lines after them compare its
  // address or call through its pointer.
  ASSERT_NE(aram, nullptr);
  ASSERT_NE(QKRDecomp::getManager(), nullptr);
  ASSERT_NE(QFWSystem::sMainThread, nullptr);
  ASSERT_NE(QFWSystem::sConsoleManager, nullptr);
  ASSERT_NE(QFWSystem::sSystemConsole, nullptr);
  ASSERT_NE(QFWSystem::sExceptionConsoleMemory, nullptr);
  ASSERT_NE(QUTVideo::getManager(), nullptr);
  ASSERT_NE(QFWSystem::sGraphFifo, nullptr);
  ASSERT_NE(QUTFrameBufferPrint::get(), nullptr);
  ASSERT_NE(QUTException::get(), nullptr);
  ASSERT_NE(QFWSystem::sResidentFont, nullptr);
  ASSERT_NE(QFWSystem::sDebugPrint, nullptr);
  // This is the order under test, not that of the assertions above: the console manager, the
  // system console and the exception console's memory come after the debug print. Moving a step in
  // start-up means moving its entry here.
  const std::uintptr_t order[] = {at(aram), at(QKRDecomp::getManager()), at(QFWSystem::sMainThread),
                                  at(QUTVideo::getManager()), at(QFWSystem::sGraphFifo),
                                  at(QUTFrameBufferPrint::get()), at(QUTException::get()),
                                  at(QFWSystem::sResidentFont), at(QFWSystem::sDebugPrint),
                                  at(QFWSystem::sConsoleManager), at(QFWSystem::sSystemConsole),
                                  at(QFWSystem::sExceptionConsoleMemory)};
  // Compares each entry with the one before it; the index printed on failure is that of the later
  // object.
  for (std::size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
  EXPECT_EQ(QKRHeap::findFromRoot(QFWSystem::sExceptionConsoleMemory), system);
  EXPECT_EQ(system->getSize(QFWSystem::sExceptionConsoleMemory), 9468);

  EXPECT_EQ(QFWSystem::sMainThread->getThreadRecord(), qstl::os::get_current_thread());
  EXPECT_EQ(QKRThread::sMainThread, QFWSystem::sMainThread);
  EXPECT_EQ(aram->getGraphicsSize(), 0x600000u);

  EXPECT_EQ(QUTVideo::getManager()->getRenderMode(), &QFWSystem::kDefaultRenderMode);
  EXPECT_EQ(QFWSystem::sGraphFifo->getSize(), 262'144u);
  EXPECT_EQ(QUTGraphFifo::getCurrent(), QFWSystem::sGraphFifo);
  EXPECT_TRUE(QFWSystem::sResidentFont->isValid());
  EXPECT_EQ(QFWSystem::sDebugPrint->mFont, QFWSystem::sResidentFont);
  ASSERT_NE(QUTException::getConsole(), nullptr);
  EXPECT_EQ(QUTConsoleRegistry::getManager()->getDirectConsole(), QUTException::getConsole());
  // The console object sits at the very start of its memory block, so the two addresses are equal
  // although the pointer types differ.
  EXPECT_EQ(static_cast<void*>(QUTException::getConsole()), QFWSystem::sExceptionConsoleMemory);

  QUTConsole* console = QFWSystem::sSystemConsole;
  EXPECT_EQ(console->mFont, QFWSystem::sResidentFont);
  EXPECT_EQ(console->mCharWidth, 12.0f);
  EXPECT_EQ(console->mCharHeight, 12.0f);
  EXPECT_EQ(console->getColumns(), 60u);
  // The console stores 200 lines but shows 25 of them at a time.
  EXPECT_EQ(console->getLines(), 200u);
  EXPECT_EQ(console->mVisibleLines, 25u);
  EXPECT_EQ(console->mOutputFlags, 3u);
  // Hidden, yet it still takes text, as the report further down shows.
  EXPECT_FALSE(console->mVisible);
  EXPECT_EQ(console->mPositionX, 20u);
  EXPECT_EQ(console->mPositionY, 50u);
  EXPECT_EQ(QUTConsoleRegistry::getReportConsole(), console);
  EXPECT_EQ(QUTConsoleRegistry::getWarningConsole(), console);

  // The kit reports into the system console from now on.
  QUTReport("hello %d\n", 1);
  EXPECT_STREQ(console->getLineText(0), "hello 1");

  // A second start-up keeps the heaps and repeats the rest.
  QFWSystem::init();
  EXPECT_EQ(QFWSystem::sRootHeap, root);
  EXPECT_EQ(QKRAram::getManager(), aram);
}

TEST_F(QFWSystemTest, ConfigurationChosenBeforeStartUp) {
  // Static because sConfig holds only the address, which must stay valid after the test body
  // returns.
  static const vesper::vi::VideoMode kSmall = {0, 640, 240, 480, 0, 0, 640, 480, 0, 0, 0, {}, {}};
  // Both settings must be in place before init(). This one asks for more than exists, so the
  // graphics part is cut down to what is available.
  QFWSystem::sConfig.mAramGraphicsSize = 0xFFFF'FFFF;
  QFWSystem::sConfig.mRenderMode = &kSmall;
  {
    kit_test::KitHarness::RetraceClock retraces;
    QFWSystem::init();
  }
  QKRAram* aram = QKRAram::getManager();
  ASSERT_NE(aram, nullptr);
  // With 16 MiB of ARAM this is 0x1000000 - 0x4000 - 0x800000 = 0x7FC000 bytes, and nothing
  // remains for the user part.
  EXPECT_EQ(aram->getGraphicsSize(), kit_test::KitHarness::kAramSize - 0x4000u - 0x800000u);
  EXPECT_EQ(aram->getUserSize(), 0u);
  // The 240-line mode halves the vertical values of the default start-up: position 25 for 50,
  // character height 6 for 12. The width shrinks to 12 x 0.85 = 10.2.
  EXPECT_EQ(QFWSystem::sSystemConsole->mPositionY, 25u);
  EXPECT_FLOAT_EQ(QFWSystem::sSystemConsole->mCharWidth, 12.0f * 0.85f);
  EXPECT_FLOAT_EQ(QFWSystem::sSystemConsole->mCharHeight, 6.0f);
}

}  // namespace
