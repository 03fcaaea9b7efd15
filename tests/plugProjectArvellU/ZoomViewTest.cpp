// The appraisal zoom view: the zoom camera's C-stick turn with its pitch
// limit, wrap and turn sound, the growth of the subject, the picture book
// drawing nothing, and the appraisal record with its amounts and the
// second pad of the two-player modes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/PelletMgr.h"
#include "Game/ZoomCamera.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "cw/DispMembers.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

using namespace Game;
using ZoomCamera = BaseGameSection::ZoomCamera;

// Both overrides do nothing, so the zoom state changes only when a test calls the zoom methods
// itself.
struct ZoomSection : public BaseGameSection {
  explicit ZoomSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
};

class ZoomViewTest : public item_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    PelletList::clear();
    PelletList::Mgr::createEmpty();
    // One entry, crown, worth 30. `treasure` asks for it by that name and the appraisal test
    // expects the 30, so all three change together.
    std::string text = "1 name crown money 30 dictionary 1 end\n";
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    // List 3 is the one `treasure` names in `mListKind`; read into another list, the crown would
    // not be where the birth looks for it.
    PelletList::Mgr::sInstance->mLists[3].read(stream);
    pellets_ = new PelletMgr();
    pelletMgr = pellets_;
    pellets_->setupResources();
    QKRHeap* previous = QKRHeap::getCurrentHeap();
    heap_ = QKRExpHeap::create(1u << 20, previous, false);
    section_ = new ZoomSection(heap_);
    // Puts back the heap that was current before the section's heap was made, whatever making the
    // heap and the section did to it.
    QKRHeap::makeCurrent(previous);
    pads_[0] = new Controller(0);
    pads_[1] = new Controller(1);
    section_->mControllers[0] = pads_[0];
    section_->mControllers[1] = pads_[1];
    // The growth test counts frames by this step: 15 frames are a quarter second, 30 a half.
    sys->mDeltaTime = 1.0f / 60.0f;
  }
  void TearDown() override {
    // The section lets go of the pads before they are deleted, so its destructor finds null and
    // not freed pads.
    section_->mControllers[0] = section_->mControllers[1] = nullptr;
    delete pads_[0];
    delete pads_[1];
    // The section takes the pellet and update managers along; they are the
    // fixture's.
    UpdateMgr* updates = updateMgr;
    updateMgr = nullptr;
    pelletMgr = nullptr;
    // The game system outlives the section here, until the base TearDown, so its pointer is
    // cleared first.
    gameSystem->mSection = nullptr;
    delete section_;
    updateMgr = updates;
    // The section was built on this heap, so the heap goes only after the section is deleted.
    heap_->destroy();
    delete pellets_;
    PelletList::clear();
    ItemWorldTest::TearDown();
  }
  Pellet* treasure() {
    PelletInitArg arg;
    arg.mListKind = 3;
    arg.mConfigName = "crown";
    return pellets_->birth(arg);
  }

  PelletMgr* pellets_ = nullptr;
  QKRExpHeap* heap_ = nullptr;
  ZoomSection* section_ = nullptr;
  Controller* pads_[2] = {};
};

TEST_F(ZoomViewTest, TheCStickTurnsTheCameraWithinItsPitchRangeAndWrapsTheYaw) {
  ZoomCamera camera;
  const Vector3f target(0.0f, 12.0f, 0.0f);
  // The second argument is 100 sin(π/4), about 70.7 against the distance of 100, and comes back as
  // a pitch of π/4. The orbit radius is three quarters of the distance.
  camera.start(100.0f, sinByTable(kPi / 4.0f) * 100.0f, target, pads_[0]);
  EXPECT_FLOAT_EQ(camera.mYaw, kPi / 2.0f);
  EXPECT_NEAR(camera.mPitch, kPi / 4.0f, 0.002f);
  EXPECT_FLOAT_EQ(camera.mBasePitch, camera.mPitch);
  EXPECT_FLOAT_EQ(camera.mOrbitRadius, 75.0f);
  EXPECT_FLOAT_EQ(camera.mDistance, 100.0f);
  // Yaw π/2: the eye lies along +z from the target, raised by cos(pitch).
  EXPECT_NEAR(camera.mPosition.x, 0.0f, 0.05f);
  // The pitch is measured from the vertical, so the cosine gives the height: at π/4 the eye is
  // about 53 above the target and 53 along z.
  EXPECT_NEAR(camera.mPosition.y, 12.0f + 75.0f * cosByTable(camera.mPitch), 0.01f);
  EXPECT_NEAR(camera.mPosition.z, 75.0f * sinByTable(camera.mPitch), 0.01f);

  // y = 1: 2π/100 a frame down to the base − 0.5340708, the sound each
  // frame it moved and none once it stays clamped.
  pads_[0]->mSubStick.mY = 1.0f;
  const float base = camera.mBasePitch;
  std::vector<int> sounds;
  for (int frame = 0; frame < 12; ++frame) {
    camera.doUpdate();
    sounds.push_back(camera.mTurnSounds);
  }
  EXPECT_FLOAT_EQ(camera.mPitch, base - ZoomCamera::kPitchRange);
  // Eight steps of 0.0628 make 0.503; a ninth would make 0.565, past the 0.534 limit, so that
  // frame ends on the limit and the count stays at 8.
  EXPECT_EQ(sounds, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8}));
  pads_[0]->mSubStick.mY = 0.19f;
  camera.doUpdate();
  EXPECT_EQ(camera.mTurnSounds, 8) << "inside the dead zone";

  // Yaw 0.05 turned by 0.12566371 wraps to 2π − 0.07566371.
  pads_[0]->mSubStick.mY = 0.0f;
  pads_[0]->mSubStick.mX = 1.0f;
  // Stick right lowers the yaw: 0.05 − 0.12566 is −0.07566, and adding 2π brings it back into
  // range.
  camera.mYaw = 0.05f;
  camera.doUpdate();
  EXPECT_NEAR(camera.mYaw, kTwoPi - 0.07566371f, 1e-6f);
  EXPECT_EQ(camera.mTurnSounds, 9) << "a yaw turn sounds too";
  pads_[0]->mSubStick.mX = -1.0f;
  // The other way round: 2π − 0.05 + 0.12566 passes 2π by 0.07566, which is what remains after the
  // wrap.
  camera.mYaw = kTwoPi - 0.05f;
  camera.doUpdate();
  EXPECT_NEAR(camera.mYaw, 0.07566371f, 1e-5f);
}

TEST_F(ZoomViewTest, TheSubjectGrowsToFullSizeInHalfASecondExceptInThePictureBook) {
  Graphics graphics;
  section_->setZoomSubject(treasure());
  Rectf window{100.0f, 120.0f, 300.0f, 280.0f};
  section_->openZoomView(window);
  EXPECT_EQ(section_->mAppraisalState, BaseGameSection::kZoomGrowing);
  ASSERT_NE(section_->mZoomViewport, nullptr);

  gameSystem->mMode = kModePictureBook;
  // Drawn once with a subject set, so a growth step would show as 1/30. The frame counts below
  // also rely on starting from 0.
  section_->drawZoomView(graphics);
  EXPECT_FLOAT_EQ(section_->mZoomScale, 0.0f) << "the picture book draws nothing";

  gameSystem->mMode = kModeStory;
  // Each frame adds 1/30, so 15 reach 0.5. The displayed scale is then 0.25, the square of that
  // and not the value itself.
  for (int frame = 0; frame < 15; ++frame) section_->drawZoomView(graphics);
  EXPECT_NEAR(section_->mZoomScale, 0.5f, 1e-5f);
  EXPECT_NEAR(section_->getZoomDisplayScale(), 0.25f, 1e-5f) << "a quarter of full size after a quarter second";
  EXPECT_EQ(section_->mAppraisalState, BaseGameSection::kZoomGrowing);
  for (int frame = 0; frame < 15; ++frame) section_->drawZoomView(graphics);
  EXPECT_EQ(section_->mAppraisalState, BaseGameSection::kZoomShown);
  EXPECT_FLOAT_EQ(section_->mZoomScale, 1.0f);
  // Comparing with the whole mask asks for all three of its bits; a plain non-zero test would pass
  // with one.
  EXPECT_EQ(section_->mAppraisalCreature->mLod & 0x34, 0x34) << "treated as visible";

  section_->setZoomSubject(nullptr);
  // A value between the ends shows both a further growth step and a reset.
  section_->mZoomScale = 0.5f;
  section_->drawZoomView(graphics);
  EXPECT_FLOAT_EQ(section_->mZoomScale, 0.5f) << "without a subject nothing runs";
}

TEST_F(ZoomViewTest, TheAppraisalRecordCarriesTheAmountsAndTheSecondPadOnlyInTwoPlayerModes) {
  playData->mMoney = 100;
  playData->mCaveMoney = 20;
  section_->setZoomSubject(treasure());
  const struct {
    std::uint32_t mode;
    bool secondPad;
  } modes[] = {{kModeStory, false}, {kModeVersus, true}, {kModeChallenge1P, false}, {kModeChallenge2P, true}};
  for (const auto& m : modes) {
    // The mode is set before the display opens, as the record's second pad is chosen by it.
    gameSystem->mMode = m.mode;
    section_->openAppraisalDisplay();
    ASSERT_NE(section_->mKanteiRecord, nullptr);
    const cw::Screen::DispMemberKantei& record = *section_->mKanteiRecord;
    EXPECT_EQ(record.mSecondPad, m.secondPad ? pads_[1] : nullptr) << m.mode;
    EXPECT_EQ(record.mValue, 30);
    // The total is 100 + 20, the money held and the cave's; the crown's own 30 is not in it.
    EXPECT_EQ(record.mTotal, 120);
    EXPECT_EQ(record.mExpeditionMoney, 20);
    EXPECT_EQ(record.mDrawDelegate, section_->mZoomDelegate);
    EXPECT_EQ(record.mFinished, 0);
  }
  // The delegate starts the view.
  Rectf window{0.0f, 0.0f, 10.0f, 10.0f};
  section_->mKanteiRecord->mDrawDelegate->invoke(window);
  EXPECT_EQ(section_->mAppraisalState, BaseGameSection::kZoomGrowing);
}

}  // namespace
