// Material display-list sizing and the worst-case build.
#include "Quarto/Q3D/Q3DMaterial.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DIndBlock.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "vesper/vd/vd.h"

namespace {

int gOverflows = 0;
void countOverflow() {
  ++gOverflows;
  // Keep writing harmlessly: send the rest into a scratch list.
  static std::uint8_t scratch[8192];
  static VDLObj sink;
  vesper::vd::init_vdl_obj(&sink, scratch, sizeof(scratch));
  vesper::vd::current_dl = &sink;
}

class Q3DMaterialTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    mRoot = kit().createRoot();
    QKRHeap::makeCurrent(mRoot);
    q3dSys.reset();
    gOverflows = 0;
    mOld = vesper::vd::get_overflow_callback();
    vesper::vd::set_overflow_callback(countOverflow);
  }
  void TearDown() override {
    vesper::vd::set_overflow_callback(mOld);
    vesper::vd::current_dl = nullptr;
    q3dSys.reset();
    KitTest::TearDown();
  }
  QKRExpHeap* mRoot = nullptr;
  vesper::vd::OverflowCallback mOld = nullptr;
};

TEST_F(Q3DMaterialTest, SizeCountsTheBuilderBytesAndRoundsUp) {
  Q3DMaterial m;
  EXPECT_EQ(m.countDisplayListSize(), 32u);  // 28 alone
  Q3DColorBlockLightOff off;
  Q3DTexGenBlock4 tg;
  Q3DTevBlock1 tev;
  Q3DPEBlockOpa pe;
  m.mColorBlock = &off;
  m.mTexGenBlock = &tg;
  m.mTevBlock = &tev;
  m.mPEBlock = &pe;
  // 34 + 254 + 168 + 30 = 486, plus 28 = 514 -> 544.
  EXPECT_EQ(m.countDisplayListSize(), 544u);
}

// Every block at its worst case: the display list sized by the material's
// own count holds the whole build.
TEST_F(Q3DMaterialTest, WorstCaseMaterialBuildsWithoutOverflow) {
  // Eight palettised textures in emulated memory.
  auto* block = static_cast<std::uint8_t*>(mRoot->allocBlock(8 * 32 + 256, 32));
  std::memset(block, 0, 8 * 32 + 256);
  for (int i = 0; i < 8; ++i) {
    std::uint8_t* h = block + 32 * i;
    h[3] = 8, h[5] = 4, h[8] = 1, h[10] = 1;
    const int image = 8 * 32 - 32 * i;
    h[30] = static_cast<std::uint8_t>(image >> 8), h[31] = static_cast<std::uint8_t>(image);
    h[14] = h[30], h[15] = h[31];
  }
  Q3DTexture table(8, block);
  q3dSys.mTexture = &table;

  Q3DLightObj lights[8]{};
  Q3DTexMtx mtx[8];
  Q3DTexCoordGen gen{1, 4, 30, 0};
  struct Case {
    Q3DColorBlock* color;
    Q3DTexGenBlock* texgen;
    Q3DTevBlock* tev;
  } cases[] = {
      {new (4) Q3DColorBlockLightOff, new (4) Q3DTexGenBlock4, new (4) Q3DTevBlock1},
      {new (4) Q3DColorBlockLightOn, new (4) Q3DTexGenBlockBasic, new (4) Q3DTevBlock16},
      {new (4) Q3DColorBlockAmbientOn, new (4) Q3DTexGenBlockBasic, new (4) Q3DTevBlock4},
  };
  for (const Case& c : cases) {
    Q3DMaterial m;
    m.mColorBlock = c.color;
    m.mTexGenBlock = c.texgen;
    m.mTevBlock = c.tev;
    auto* ind = new (4) Q3DIndBlockFull;
    ind->setIndTexStageNum(4);
    m.mIndBlock = ind;
    auto* pe = new (4) Q3DPEBlockFull;
    pe->getFog()->mAdjEnable = 1;
    m.mPEBlock = pe;
    for (std::uint32_t i = 0; i < 8; ++i) {
      c.color->setLight(i, &lights[i]);
      c.texgen->setTexMtx(i, &mtx[i]);
      c.texgen->setTexCoord(i, &gen);
      c.tev->setTexNo(i, static_cast<std::uint16_t>(i));
    }
    c.color->setColorChannelNum(2);
    c.texgen->setTexGenNum(8);
    c.tev->setTevStageNum(16);

    Q3DDisplayListObj list;
    list.allocDouble(m.countDisplayListSize());
    const std::uint32_t size = m.makeDisplayListInto(&list);
    EXPECT_EQ(gOverflows, 0) << c.tev->getType();
    EXPECT_LE(size, list.getCapacity());
    EXPECT_EQ(size % 32, 0u);
    // The build ends with the two XF counts: channels 2, texgens 8.
    const std::uint8_t* bytes = list.getDisplayList(0);
    const std::uint8_t counts[18] = {0x10, 0, 0, 0x10, 0x09, 0, 0, 0, 2,
                                     0x10, 0, 0, 0x10, 0x3F, 0, 0, 0, 8};
    bool found = false;
    for (std::uint32_t at = 0; at + 18 <= size && !found; ++at) {
      found = std::memcmp(bytes + at, counts, 18) == 0 && at + 18 + 31 >= size;
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
