// The output pipeline, the mix cycle, callback tables and one-shot commands.
#include "Quarto/QAS/QASDriver.h"

#include <gtest/gtest.h>

#include "Quarto/QAS/QASTestEngine.h"

namespace {

using qas_test::fake;

// Drives the output driver by hand against a fake device and compares what it hands over with
// known input. Each pumpBlock() stands for one step of the device, after which the tests look at
// the three output blocks, the mix buffers or the counters. Other tests register callbacks and
// queue commands, then call updateSubFrame() directly to see when they run and when their entries
// are given up. The callbacks report through file-level variables, so a test that reads those
// resets them first.
class QASDriverTest : public qas_test::EngineTest {};

int gCalls = 0;
// The negative result tells the driver to drop the entry after this call.
std::int32_t countOnce(void*) {
  ++gCalls;
  return -1;
}
std::int32_t countForever(void*) {
  ++gCalls;
  return 0;
}

TEST_F(QASDriverTest, SetUpHandsSilenceToTheDeviceAt32kHz) {
  startVoices();
  ASSERT_EQ(fake().submitted.size(), 1u);
  // 1120 samples are 560 stereo pairs.
  EXPECT_EQ(fake().submitted[0].size(), 1120u);
  for (std::int16_t s : fake().submitted[0]) EXPECT_EQ(s, 0);
  EXPECT_EQ(fake().rateCode, 0);
  EXPECT_NE(fake().voiceBlocks, nullptr);
  EXPECT_EQ(QASChannelPool::count(), 72);
}

TEST_F(QASDriverTest, BlockIsTheMixInterleavedRightThenLeft) {
  startVoices();
  // The two values differ in size and sign, so swapped channels or a lost sign would show.
  fake().leftValue = 111;
  fake().rightValue = -222;
  // Mixes run ahead until the ring is full; the third block carries the
  // first rendered buffer.
  for (int i = 0; i < 4; ++i) pumpBlock();
  // Adding 2 modulo 3 steps back one block in the ring of three: index 0 gives block 2, the one
  // before it.
  std::int16_t* block = QASDriver::getOutputBlock((QASDriver::getBlockIndex() + 2) % 3);
  for (int i = 0; i < 560; ++i) {
    ASSERT_EQ(block[2 * i], -222) << i;
    ASSERT_EQ(block[2 * i + 1], 111) << i;
  }
  // The device always gets the block filled one interrupt earlier.
  EXPECT_EQ(fake().submitted.size(), 4u);
}

TEST_F(QASDriverTest, SevenSubFrameUpdatesPerRenderedBuffer) {
  startVoices();
  for (int i = 0; i < 10; ++i) pumpBlock();
  EXPECT_EQ(static_cast<int>(QASDriver::getSubFrameCount()), fake().mixes * 7);
  EXPECT_EQ(fake().subFramesRequested, fake().mixes * 7);
  // The first update runs with the mix start, before any mail.
  const std::uint32_t before = QASDriver::getSubFrameCount();
  QASDriver::startDspMix();
  // A mix need not start, for instance when the ring is full, so the extra update is expected only
  // if one is running.
  EXPECT_EQ(QASDriver::getSubFrameCount(), before + (QASDriver::isMixRunning() ? 1u : 0u));
}

TEST_F(QASDriverTest, StarvedRendererReplaysHeldValuesFromTheLeftPlane) {
  startVoices();
  // Read 0, write 2: the first fill moves on to buffer 1.
  std::int16_t block[1120];
  QASDriver::fillDmaBlock(block);
  ASSERT_EQ(QASDriver::getReadIndex(), 1);
  std::int16_t* held = QASDriver::getMixBuffer(1);
  // The ramp makes each value name its own position: 1279 can only have come from index 279 and
  // 1559 from index 559. Both lie in the first 560 samples, the left plane, even though the second
  // feeds the right output.
  for (int i = 0; i < 1120; ++i) held[i] = static_cast<std::int16_t>(1000 + i);
  // Buffer 2 is still being rendered: the renderer is behind.
  QASDriver::fillDmaBlock(block);
  // The read index stays put, so the same buffer is still next once the renderer catches up.
  EXPECT_EQ(QASDriver::getReadIndex(), 1);
  for (int i = 0; i < 560; ++i) {
    ASSERT_EQ(block[2 * i + 1], 1000 + 279);
    ASSERT_EQ(block[2 * i], 1000 + 559);
  }
}

// `base` is the rendered level of both channels and `hook` the sample added to it; `right` and
// `left` are the results expected in output order.
struct HookCase {
  const char* name;
  std::int32_t mode;
  std::int16_t base;
  std::int16_t hook;
  std::int16_t right;
  std::int16_t left;
};

std::int16_t gHookBuffer[1120];
std::int16_t* hookSamples(std::int32_t) { return gHookBuffer; }

class QASDriverHookTest : public QASDriverTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(QASDriverHookTest, AddsHookSamplesByModeWithSaturation) {
  const HookCase& c = GetParam();
  startVoices();
  fake().leftValue = c.base;
  fake().rightValue = c.base;
  // The rendered level needs these steps to travel through the ring before the hook is switched
  // on.
  for (int i = 0; i < 3; ++i) pumpBlock();
  for (std::int16_t& s : gHookBuffer) s = c.hook;
  QASDriver::setMixHook(hookSamples, c.mode);
  pumpBlock();
  // The hook belongs to the driver and not to the fixture, so it is taken out again before the
  // results are checked.
  QASDriver::setMixHook(nullptr, 0);
  std::int16_t* block = QASDriver::getOutputBlock((QASDriver::getBlockIndex() + 2) % 3);
  EXPECT_EQ(block[0], c.right);
  EXPECT_EQ(block[1], c.left);
  EXPECT_EQ(block[1118], c.right);
  EXPECT_EQ(block[1119], c.left);
}

// In the saturating rows 32000 + 1000 = 33000 is held at 32767, and -32000 - 1000 = -33000 at
// -32768. Mode 1 adds the sample on the right and subtracts it on the left, hence 1000 and -1000.
INSTANTIATE_TEST_SUITE_P(
    Modes, QASDriverHookTest,
    ::testing::Values(HookCase{"mono", 0, 0, 1000, 1000, 1000},
                      HookCase{"monoW", 1, 0, 1000, 1000, -1000},
                      HookCase{"planes", 2, 0, 1000, 1000, 1000},
                      HookCase{"interleaved", 3, 0, 1000, 1000, 1000},
                      HookCase{"saturateHigh", 0, 32000, 1000, 32767, 32767},
                      HookCase{"saturateLow", 0, -32000, -1000, -32768, -32768}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QASDriverTest, SeventeenthRegistrationFailsAndRejectClearsEveryTable) {
  // The user pointers serve only to make the 16 entries distinct; the callback ignores them.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(QASDriver::registerSubFrameCallback(countForever, &gCalls + i));
  EXPECT_FALSE(QASDriver::registerSubFrameCallback(countForever, nullptr));
  EXPECT_TRUE(QASDriver::registerPostChannelCallback(countOnce, &gCalls));
  EXPECT_TRUE(QASDriver::registerDacCallback(countOnce, &gCalls));
  // One call removes the pair of function and user pointer from both tables it was put in, so the
  // second call finds nothing.
  EXPECT_TRUE(QASDriver::rejectCallback(countOnce, &gCalls));
  EXPECT_FALSE(QASDriver::rejectCallback(countOnce, &gCalls));
  // Both tables have room again.
  EXPECT_TRUE(QASDriver::registerPostChannelCallback(countOnce, nullptr));
  EXPECT_TRUE(QASDriver::registerDacCallback(countOnce, nullptr));
}

TEST_F(QASDriverTest, NegativeResultRunsOnceAndFreesTheSlot) {
  gCalls = 0;
  ASSERT_TRUE(QASDriver::registerSubFrameCallback(countOnce, nullptr));
  QASDriver::updateSubFrame();
  QASDriver::updateSubFrame();
  EXPECT_EQ(gCalls, 1);
  // The driver has already dropped the entry, so there is nothing left to reject.
  EXPECT_FALSE(QASDriver::rejectCallback(countOnce, nullptr));
}

int gOrder[4];
int gOrderCount = 0;
// The user pointer carries a small number and is never followed.
void recordCommand(void* user) { gOrder[gOrderCount++] = static_cast<int>(reinterpret_cast<std::intptr_t>(user)); }

TEST_F(QASDriverTest, CommandsRunOnceInQueueOrder) {
  gOrderCount = 0;
  QASCommand a;
  QASCommand b;
  ASSERT_TRUE(a.setFunction(recordCommand, reinterpret_cast<void*>(1)));
  ASSERT_TRUE(b.setFunction(recordCommand, reinterpret_cast<void*>(2)));
  // b goes in first, so the expected order is 2 then 1: queueing decides it, not the order of
  // setFunction().
  EXPECT_TRUE(QASDriver::queueCommand(&b));
  EXPECT_TRUE(QASDriver::queueCommand(&a));
  EXPECT_FALSE(QASDriver::queueCommand(&a));  // already queued
  // A waiting command cannot be given a new function; once it has run, the same call succeeds
  // again.
  EXPECT_FALSE(a.setFunction(recordCommand, nullptr));
  QASDriver::updateSubFrame();
  // A second update would bring the count to 4 if commands stayed queued.
  QASDriver::updateSubFrame();
  ASSERT_EQ(gOrderCount, 2);
  EXPECT_EQ(gOrder[0], 2);
  EXPECT_EQ(gOrder[1], 1);
  EXPECT_TRUE(a.setFunction(recordCommand, nullptr));
}

TEST_F(QASDriverTest, VolumesAreScaledBy16383Point5) {
  QASDriver::setOutputVolumes(0.5f, 1.0f, 1.25f);
  // The product is cut, not rounded: 0.5 x 16383.5 = 8191.75 gives 8191, and 1.0 gives 16383. The
  // loss is why the volume read back as a float is compared with a tolerance.
  EXPECT_EQ(QASDriver::getOutputVolume(), 8191);
  EXPECT_EQ(QASDriver::getDirectVolume(), 16383);
  EXPECT_FLOAT_EQ(QASDriver::getMixerLevel(), 1.25f);
  EXPECT_FLOAT_EQ(fake().mixerLevel, 1.25f);
  EXPECT_NEAR(QASDriver::getOutputVolumeF(), 0.5f, 1e-4f);
}

}  // namespace
