// The challenge stage select: set-up from its layouts and the record,
// the frame with the cursor, the windows and the seeds' dive, the tiles,
// the seed showers, the spray gauges and the record's results.
#include "Delvane/challengeSelect2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "Game/TuffContainer.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QAI/QAISound.h"
#include "TSSystem/TSGame.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenTags.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "src/plugProjectDelvaneU/challengeSelect2D";
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

using vesper::input::kButtonLeft;
using vesper::input::kButtonRight;
using vesper::input::kButtonDown;
using vesper::input::kButtonUp;
using vesper::input::kButtonZ;
using vesper::input::kButtonA;
using vesper::input::kButtonB;
using vesper::input::kButtonStart;
constexpr std::uint32_t kStickLeft = 0x01000000, kStickRight = 0x02000000, kStickDown = 0x04000000,
                        kStickUp = 0x08000000;

constexpr std::uint32_t kSoundChosen = 6144, kSoundMove = 6146, kSoundRefused = 6151, kSoundWindow = 6161,
                        kSoundChange = 6192, kSoundLaunch = 10287, kSoundLand = 10263;

// Seed flight.
constexpr float kSeedPhaseStep = 0.15f;
constexpr float kSeedTop = 100.0f;
constexpr float kSeedSpeed = 12.0f;

float randomFraction() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

float wrapPhase(float phase) { return phase > kTwoPi ? phase - kTwoPi : phase; }

std::uint64_t numberedTag(const char* prefix, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%02d", prefix, n);
  return Q2DTag(text);
}

// A seed sound through the throttled player, which keeps quiet while it
// still holds its last one.
void playSeedSound(std::uint32_t id, float volume) {
  TSGame::SeMgr* mgr = TSGame::SeMgr::sInstance;
  if (mgr == nullptr) return;
  if (QAISound* sound = mgr->startSystemWithGuard(0, id, 0)) sound->setVolume(volume, 0, 0);
}

// The alpha of the first colour of a colour animation at its frame (255
// when the animation is none).
std::uint8_t firstColourAlpha(const cw::Screen::AnimBaseBase* anim) {
  if (anim == nullptr || anim->mAnimation == nullptr || anim->mAnimation->getKind() != Q2DAnmBase::kColor) return 255;
  const auto* colour = static_cast<const Q2DAnmColor*>(anim->mAnimation);
  if (colour->getUpdateMaterialNum() == 0) return 255;
  std::uint8_t out[4] = {255, 255, 255, 255};
  colour->getColor(0, out);
  return out[3];
}

void fillScreen(Q2DGrafContext& graph, std::uint32_t rgb, std::uint8_t alpha) {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DBox box;
  box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  graph.setPort();
  vesper::vx::set_alpha_update(false);
  graph.setColor(rgb << 8 | alpha);
  graph.fillBox(box);
  vesper::vx::set_alpha_update(true);
}

Q2DPoint3 corner(const Q2DPane* pane, int index) {
  return pane != nullptr ? pane->getGlobalCorner(static_cast<std::uint8_t>(index)) : Q2DPoint3{0.0f, 0.0f, 0.0f};
}

// A value from a file held to 0 ... bound.
std::uint32_t bounded(std::int32_t value, std::int32_t bound) {
  return static_cast<std::uint32_t>(std::clamp(value, 0, bound));
}
}  // namespace

const void* TChallengeSelect::sTileTextures[4] = {};
int TChallengeSelect::sCursorColumn = 0;
int TChallengeSelect::sCursorRow = 0;
std::int32_t TChallengeSelect::sSeedsLanded = 0;
std::uint8_t TChallengeSelect::sTileAlpha = 255;

// --- tiles ---

void TStageTile::init(Q2DPane* icon, Q2DPane* frame, Q2DPane* hole, int index) {
  mIconPane = icon;
  mFramePane = frame;
  mHolePane = hole;
  mIndex = index;
  Q2DPane* panes[3] = {icon, frame, hole};
  for (int i = 0; i < 3; ++i) {
    if (panes[i] == nullptr) continue;
    panes[i]->setBasePosition(4);
    mHome[i][0] = panes[i]->getTranslateX();
    mHome[i][1] = panes[i]->getTranslateY();
  }
}

void TStageTile::setKind(int kind) {
  mKind = std::clamp(kind, 0, 3);
  if (mIconPane != nullptr && mIconPane->getTypeId() == Q2DPicture::kTypeId &&
      TChallengeSelect::sTileTextures[mKind] != nullptr) {
    static_cast<Q2DPicture*>(mIconPane)->replaceTexture(TChallengeSelect::sTileTextures[mKind], 0);
  }
}

bool TStageTile::grow() {
  mScale = kPulseScale;
  if (mHighlight >= 1.0f) return false;
  mHighlight += kHighlightStep;
  if (mHighlight < 1.0f) return false;
  mHighlight = 1.0f;
  if (!mIsNew) return false;
  pop();
  mIsNew = false;
  if (mKind >= 3) return false;
  setKind(mFinalKind);
  return true;
}

void TStageTile::shrink() {
  mScale = std::max(1.0f, mScale * 0.95f);
  mHighlight = mHighlight <= kHighlightStep ? 0.0f : mHighlight - kHighlightStep;
}

void TStageTile::setFrameAlpha(float f, std::uint8_t tileAlpha) {
  if (mFramePane == nullptr) return;
  const int alpha = static_cast<int>(f * mHighlight * static_cast<float>(tileAlpha));
  mFramePane->setAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0, 255)));
}

void TStageTile::wobbleUpdate(int selected, bool moved) {
  mPhase = wrapPhase((moved ? 0.0f : mPhase) + kWobblePhaseStep);
  const int column = mIndex % TChallengeSelect::kColumns, row = mIndex / TChallengeSelect::kColumns;
  const int selColumn = selected % TChallengeSelect::kColumns, selRow = selected / TChallengeSelect::kColumns;
  const float swing = std::fabs(sinByTable(mPhase));
  if (mIndex != selected && column == selColumn) {
    mWobbleY += (swing * (selRow > row ? -1.0f : 1.0f) - mWobbleY) * 0.2f;
    mWobbleX *= 0.9f;
  } else if (mIndex != selected && row == selRow) {
    mWobbleX += (swing * (selColumn < column ? -1.0f : 1.0f) - mWobbleX) * 0.2f;
    mWobbleY *= 0.9f;
  } else {
    mWobbleX *= 0.9f;
    mWobbleY *= 0.9f;
  }
  const float p = mPop.calc();
  Q2DPane* panes[3] = {mIconPane, mFramePane, mHolePane};
  for (int i = 0; i < 3; ++i) {
    if (panes[i] == nullptr) continue;
    panes[i]->moveTo(mHome[i][0] + mWobbleX, mHome[i][1] + mWobbleY);
    const float s = i == 1 ? p : mScale * p;
    panes[i]->setScale(s, s);
  }
}

// --- seed showers ---

void TSeedShower::clear() {
  mLandingX = mLandingY = 0.0f;
  mPacketSpeed = 0.0f;
  for (Seed& seed : mSeeds) seed.mState = kDone;
}

void TSeedShower::launch(float startPhase) {
  const Q2DPoint3 left = corner(mLeftPane, 0);
  const Q2DPoint3 right = corner(mRightPane, 1);
  const Q2DPoint3 flower = corner(mFlowerPane, 0);
  mRightOffsetX = left.x - right.x;
  mRightOffsetY = left.y - right.y;
  mFlowerOffsetX = left.x - flower.x;
  mFlowerOffsetY = left.y - flower.y;
  mPacketSpeed = -500.0f;
  for (int k = 0; k < kSeeds; ++k) {
    Seed& seed = mSeeds[k];
    seed.mPhase = randomFraction() * 0.1f - 0.1f * static_cast<float>(k) + startPhase;
    seed.mX = seed.mOriginX = left.x;
    seed.mY = seed.mOriginY = left.y;
    seed.mColumn = k % 3;
    seed.mSwing = randomFraction() * 30.0f;
    if (randomFraction() < 0.5f) seed.mSwing = -seed.mSwing;
    seed.mHop = randomFraction() * 10.0f + 15.0f;
    seed.mState = kArc;
  }
}

void TSeedShower::update(std::int32_t* landed) {
  if (mCount <= 0) return;
  for (Q2DPane* pane : {mLeftPane, mRightPane, mFlowerPane}) {
    if (pane != nullptr) pane->moveBy(0.0f, mPacketSpeed);
  }
  const int n = flying();
  for (int k = 0; k < n; ++k) {
    Seed& seed = mSeeds[k];
    const float before = seed.mPhase;
    seed.mPhase += kSeedPhaseStep;
    if (before < 0.0f && seed.mPhase > 0.0f) playSeedSound(kSoundLaunch, 0.7f);
    seed.mPhase = wrapPhase(seed.mPhase);
    switch (seed.mState) {
      case kArc:
        if (seed.mPhase >= 0.0f) {
          seed.mX = seed.mOriginX - seed.mSwing * sinByTable(seed.mPhase);
          seed.mY = seed.mOriginY - std::fabs(seed.mHop * sinByTable(2.0f * seed.mPhase));
          if (seed.mPhase > kHalfPi) seed.mState = kRise;
        }
        break;
      case kRise:
        if (seed.mY > kSeedTop) {
          seed.mY -= kSeedSpeed;
        } else {
          seed.mOriginX = seed.mX;
          seed.mOriginY = seed.mY;
          seed.mState = kFly;
        }
        break;
      case kFly: {
        if (seed.mPhase > kPi) {
          seed.mState = kDrop;
          seed.mPhase = kPi;
        }
        const float offsets[3] = {-8.0f, 8.0f, 0.0f};
        seed.mX = seed.mOriginX + (mLandingX - seed.mOriginX + offsets[seed.mColumn]) * seed.mPhase / kPi;
        seed.mY = seed.mOriginY - 70.0f * sinByTable(seed.mPhase);
        break;
      }
      case kDrop:
        if (seed.mY < mLandingY - 40.0f) {
          seed.mY += kSeedSpeed;
        } else {
          playSeedSound(kSoundLand, 0.3f);
          seed.mY = -100.0f;
          if (landed != nullptr) ++*landed;
          seed.mState = kDone;
        }
        break;
      default:
        break;
    }
  }
}

bool TSeedShower::isDone() const {
  if (mCount < 1) return true;
  const int n = flying();
  for (int k = 0; k < n; ++k) {
    if (mSeeds[k].mState != kDone) return false;
  }
  return true;
}

void TSeedShower::draw() {
  const auto drawPane = [](Q2DPane* pane, float x, float y, bool mirror) {
    if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) return;
    const float w = pane->getWidth(), h = pane->getHeight();
    static_cast<Q2DPicture*>(pane)->drawAt(mirror ? x + w : x, y, mirror ? -w : w, h, false, false, false);
  };
  for (int k = flying() - 1; k >= 0; --k) {
    const Seed& seed = mSeeds[k];
    if (seed.mState == kDone) continue;
    drawPane(mLeftPane, seed.mX, seed.mY, false);
    drawPane(mRightPane, seed.mX - mRightOffsetX, seed.mY - mRightOffsetY, true);
    drawPane(mFlowerPane, seed.mX - mFlowerOffsetX, seed.mY - mFlowerOffsetY, false);
  }
}

// --- spray gauges ---

void TSprayGauge::setValue(int n) {
  mCurrent = mTarget;
  for (Q2DPane* icon : mIcons) {
    if (icon != nullptr) icon->hide();
  }
  mTarget = std::min(1.0f, static_cast<float>(n) / 3.0f);
}

void TSprayGauge::update() {
  float d = mTarget - mCurrent;
  if (std::fabs(d) > 0.05f) d *= 0.1f;
  mCurrent = std::clamp(mCurrent + d, 0.0f, 1.0f);
  if (mBarPane != nullptr) mBarPane->setScale(1.0f, mCurrent);
  const float thirds = mCurrent * 3.0f;
  const int shown = thirds >= 3.0f ? 3 : thirds >= 2.0f ? 2 : thirds >= 1.0f ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    if (mIcons[i] != nullptr) mIcons[i]->setVisible(shown == i + 1);
  }
}

// --- the screen ---

TChallengeSelect::TChallengeSelect() : TTestBase("challengeSelect") {
  sCursorColumn = 0;
  sCursorRow = 0;
  TChallengeSelectChoice::sOnePlayer = true;
  sSeedsLanded = 0;
  TChallengeSelectChoice::sTwoPlayerAvailable = true;
  sTileAlpha = 255;
}

TChallengeSelect::~TChallengeSelect() {
  delete mMainScreen;
  delete mPlayModeScreen;
  delete mRuleWindow;
  delete mStageNames;
  if (mDiveEffect != nullptr) mDiveEffect->forceKill();
  QKRDelete(mDiveEffect);
}

const Game::CourseInfo2D* TChallengeSelect::stage(int index) const {
  if (index < 0 || index >= kStages || mRecord == nullptr || mRecord->mCourses == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &mRecord->mCourses->mInfos[index];
}

int TChallengeSelect::iconKind(int index) const {
  const Game::CourseInfo2D* info = stage(index);
  if (info == nullptr) return 0;
  const std::uint8_t f = info->mFlags;
  if ((f & Game::CourseInfo2D::kNewlyPerfect) != 0) return (f & Game::CourseInfo2D::kNewlyCleared) != 0 ? 1 : 2;
  if ((f & Game::CourseInfo2D::kNewlyCleared) != 0) return 1;
  if ((f & Game::CourseInfo2D::kNewlyOpened) != 0) return 0;
  if ((f & Game::CourseInfo2D::kPerfect) != 0) return 3;
  if ((f & Game::CourseInfo2D::kCleared) != 0) return 2;
  return (f & Game::CourseInfo2D::kOpened) != 0 ? 1 : 0;
}

int TChallengeSelect::finalKind(int index) const {
  const Game::CourseInfo2D* info = stage(index);
  if (info == nullptr) return 0;
  const std::uint8_t f = info->mFlags;
  if ((f & Game::CourseInfo2D::kPerfect) != 0) return 3;
  if ((f & Game::CourseInfo2D::kCleared) != 0) return 2;
  return (f & Game::CourseInfo2D::kOpened) != 0 ? 1 : 0;
}

bool TChallengeSelect::isNewStage(int index) const {
  const Game::CourseInfo2D* info = stage(index);
  constexpr std::uint8_t kNew =
      Game::CourseInfo2D::kNewlyOpened | Game::CourseInfo2D::kNewlyCleared | Game::CourseInfo2D::kNewlyPerfect;
  return info != nullptr && (info->mFlags & kNew) != 0;
}

int TChallengeSelect::openCount() const {
  for (int i = 0; i < kStages; ++i) {
    const Game::CourseInfo2D* info = stage(i);
    if (info == nullptr) return i;
    if (mTiles[i].mKind == 0 && (info->mFlags & Game::CourseInfo2D::kNewlyOpened) == 0) return i;
  }
  return kStages;
}

void TChallengeSelect::setStageName(int index) {
  const Game::CourseInfo2D* info = stage(index);
  if (info == nullptr) return;
  // A course number from the stage list that no name exists for shows
  // the names' base id.
  const std::uint64_t id = mStageNames != nullptr && info->mNameNumber >= 1 && info->mNameNumber <= 99
                               ? mStageNames->getMsgId(info->mNameNumber - 1)
                               : Q2DTag("4900_00");
  for (Q2DPane* name : mNames) {
    if (name != nullptr) name->setUserInfo(id);
  }
}

void TChallengeSelect::fillInfo(int index) {
  const Game::CourseInfo2D* info = stage(index);
  if (info == nullptr) return;
  // The stage list's numbers: its reader refuses a stage beyond what the
  // panel shows, so one here is the game's own fault and stops it. The
  // scores come from the card: one beyond the bound shows the bound, one
  // below 0 (-1 an empty rank, anything else a damaged one) is blank.
  const Game::TuffContainer* creatures = info->mContainer;
  const int colours[kColours] = {1, 2, 0, 4, 3};
  std::uint32_t* values[kColours] = {&mRed, &mYellow, &mBlue, &mWhite, &mPurple};
  for (int c = 0; c < kColours; ++c) {
    *values[c] = creatures != nullptr ? static_cast<std::uint32_t>(creatures->getColorSum(colours[c])) : 0;
  }
  mSprayPCount = static_cast<std::uint32_t>(info->mDopeCount1);
  mSprayRCount = static_cast<std::uint32_t>(info->mDopeCount0);
  mFloors = static_cast<std::uint32_t>(info->mFloorCount);
  const Game::Highscore* tables[2] = {info->mScore1P, info->mScore2P};
  std::uint32_t* scores[2] = {&mHighScore1P, &mHighScore2P};
  TScaleUpCounter* counters[2] = {mHighScore1PCounter, mHighScore2PCounter};
  for (int t = 0; t < 2; ++t) {
    const Game::Highscore* table = tables[t];
    const std::int32_t best =
        table != nullptr && table->mCount > 0 && table->mScores != nullptr ? table->mScores[0] : -1;
    if (best >= 0) *scores[t] = bounded(best, kMaxScore);
    if (counters[t] != nullptr) counters[t]->setBlank(best < 0);
  }
  constexpr auto kCountBound = static_cast<std::uint32_t>(kMaxCount);
  for (int c = 0; c < kColours; ++c) {
    if (*values[c] > kCountBound) Sys::panic(kFile, __LINE__, "tuff(%d) = %d\n", c, static_cast<int>(*values[c]));
  }
  if (mSprayPCount > kCountBound) Sys::panic(kFile, __LINE__, "doping(%d) = %d\n", 0, static_cast<int>(mSprayPCount));
  if (mSprayRCount > kCountBound) Sys::panic(kFile, __LINE__, "doping(%d) = %d\n", 1, static_cast<int>(mSprayRCount));
  if (mFloors > kCountBound) Sys::panic(kFile, __LINE__, "floor = %d\n", static_cast<int>(mFloors));
  const auto pop = [](TScaleUpCounter* counter) {
    if (counter != nullptr) counter->requestScaleUp(true);
  };
  pop(mHighScore1PCounter);
  pop(mSprayPCounter);
  mSprayGauges[0].setValue(static_cast<int>(mSprayPCount));
  pop(mHighScore2PCounter);
  pop(mSprayRCounter);
  mSprayGauges[1].setValue(static_cast<int>(mSprayRCount));
  for (TScaleUpCounter* counter : mColourCounters) pop(counter);
  pop(mFloorCounter);
}

TConfirmEndWindow* TChallengeSelect::endWindow() const {
  auto* scene = dynamic_cast<TChallengeSelectScene*>(mOwner);
  return scene != nullptr ? scene->mEndWindow : nullptr;
}

bool TChallengeSelect::isPlayModeClosed() const {
  return mPlayModeScreen == nullptr || mPlayModeScreen->mState == TChallengePlayModeScreen::kClosed;
}

bool TChallengeSelect::isRuleWindowClosed() const {
  return mRuleWindow == nullptr || mRuleWindow->mWindowState == TSelectExplanationWindow::kClosed;
}

void TChallengeSelect::onCreate(QKRArchive* archive) {
  // 1: the record.
  mArchive = archive;
  mRecord = recordOf<DispMemberChallengeSelect>(getDispMember());
  if (mRecord == nullptr) {
    Sys::panic(kFile, __LINE__, "set DebugHeapParent. mail to delvun.\n");
    return;
  }
  if (mRecord->mCourses == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The stage played last comes from the save data: held to the stages.
  const int start = std::clamp(mRecord->mCursorStart, 0, kStages - 1);
  // 2: the confirm-end window's record.
  mConfirmRecord = new (4) cw::Screen::DispMemberWorldMapInfoWin0();
  if (mConfirmRecord == nullptr) return;
  mConfirmRecord->mAnswer = 0;
  mConfirmRecord->mMessageId1 = Q2DTag("4170_00");
  mConfirmRecord->mMessageId2 = Q2DTag("4171_00");
  mConfirmRecord->mValue = 180;
  mRecord->mEndWindowMember = mConfirmRecord;
  mRecord->addSubMember(mConfirmRecord);
  // 3: the cursor, the stage names, the controller and the tile textures.
  sCursorRow = start / kColumns;
  sCursorColumn = start % kColumns;
  mSelected = start;
  const std::uint64_t digits[2] = {Q2DTag("4901_00"), Q2DTag("4910_00")};
  mStageNames = new (4) TNumberMsgId(digits, Q2DTag("4900_00"), 2);
  mPad = getGamePad();
  const char* const textures[4] = {"/timg/flower_seed.bti", "/timg/leaf_icon.bti", "/timg/flower_icon.bti",
                                   "/timg/flower_p_icon.bti"};
  for (int k = 0; k < 4; ++k) {
    sTileTextures[k] = archive != nullptr ? archive->loadByPath(textures[k]) : nullptr;
    if (sTileTextures[k] == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
  }
  // 4: the play-mode window, the rules window and the dive effect.
  mPlayModeScreen = new (4) TChallengePlayModeScreen(archive);
  mPlayModeScreen->create("challenge_modo_1p_2p.blo", 0x20000);
  mRuleWindow = new (4) TChallengeSelectExplanationWindow(archive, 5);
  mRuleWindow->create("challenge_rule_window.blo", 0x1040000);
  mRuleWindow->addAnim("challenge_rule_window.btk");
  for (int k = 2; k <= 5; ++k) {
    char name[40];
    std::snprintf(name, sizeof name, "challenge_rule_window_%02d.btk", k);
    mRuleWindow->addAnim(name);
  }
  mDiveEffect = new (4) efx2d::T2DChalDive();
  // 5: the main screen, in the record's heap.
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  if (mRecord->mHeap != nullptr) QKRHeap::makeCurrent(mRecord->mHeap);
  mMainScreen = new (4) TChallengeScreen(archive, 10);
  mMainScreen->create("challengemodo_select.blo", 0x1040000);
  T2DScreen::Mgr_tuning* main = mMainScreen->mScreen;
  if (main == nullptr) {
    QKRHeap::makeCurrent(previous);
    return;
  }
  mMainScreen->createPaneAnims("challengemodo_select.bck");
  mMainScreen->addAnim("challengemodo_select.bck");
  mMainScreen->addAnim("challengemodo_select.bpk");
  mMainScreen->addAnim("challengemodo_select.btk");
  for (int k = 2; k <= 8; ++k) {
    char name[40];
    std::snprintf(name, sizeof name, "challengemodo_select_%02d.btk", k);
    mMainScreen->addAnim(name);
  }
  // 6: the showers, the names, the gauges and the counters.
  const char* const showers[kColours][3] = {{"Pr_pk_l", "Pr_pk_r", "Pr_fw"},
                                            {"Py_pk_l", "Py_pk_r", "Py_fw"},
                                            {"Pb_pk_l", "Pb_pk_r", "Pb_fw"},
                                            {"Pw_pk_r", "PICT_020", "Pw_fw"},
                                            {"Pbl_pk_l", "Pbl_pk_r", "Pbl_fw"}};
  for (int s = 0; s < kColours; ++s) {
    mShowers[s].mLeftPane = needPane(main, Q2DTag(showers[s][0]), kFile, __LINE__);
    mShowers[s].mRightPane = needPane(main, Q2DTag(showers[s][1]), kFile, __LINE__);
    mShowers[s].mFlowerPane = needPane(main, Q2DTag(showers[s][2]), kFile, __LINE__);
  }
  const char* const names[2] = {"Tyel1", "Tyel2"};
  for (int i = 0; i < 2; ++i) {
    mNames[i] = needPane(main, Q2DTag(names[i]), kFile, __LINE__);
    if (mNames[i] != nullptr) {
      mNameHome[i][0] = mNames[i]->getTranslateX();
      mNameHome[i][1] = mNames[i]->getTranslateY();
    }
  }
  const char* const gauges[2][4] = {{"PICT_013", "PICT_024", "PICT_022", "PICT_023"},
                                    {"PICT_007", "PICT_027", "PICT_025", "PICT_026"}};
  for (int g = 0; g < 2; ++g) {
    mSprayGauges[g].mBarPane = needPane(main, Q2DTag(gauges[g][0]), kFile, __LINE__);
    if (mSprayGauges[g].mBarPane != nullptr) mSprayGauges[g].mBarPane->setBasePosition(7);
    for (int k = 0; k < 3; ++k) mSprayGauges[g].mIcons[k] = needPane(main, Q2DTag(gauges[g][k + 1]), kFile, __LINE__);
  }
  if (Q2DPane* effect = needPane(main, Q2DTag("Peffect"), kFile, __LINE__)) effect->show();
  mFirstFrame = needPane(main, Q2DTag("Pselec00"), kFile, __LINE__);
  mHighScore1PCounter = attachScaleUpCounter(main, Q2DTag("Phs1p1"), &mHighScore1P, 5, archive);
  mHighScore2PCounter = attachScaleUpCounter(main, Q2DTag("Phs2p1"), &mHighScore2P, 5, archive);
  const char* const colourTags[kColours] = {"Prp1", "Pyp1", "Pbp1", "Pwp1", "Pblp1"};
  const std::uint32_t* colourValues[kColours] = {&mRed, &mYellow, &mBlue, &mWhite, &mPurple};
  for (int c = 0; c < kColours; ++c) {
    mColourCounters[c] = attachScaleUpCounter(main, Q2DTag(colourTags[c]), colourValues[c], 3, archive);
  }
  mSprayPCounter = attachScaleUpCounter(main, Q2DTag("Pekis_p1"), &mSprayPCount, 2, archive);
  mSprayRCounter = attachScaleUpCounter(main, Q2DTag("Pekis_r1"), &mSprayRCount, 2, archive);
  mFloorCounter = attachScaleUpCounter(main, Q2DTag("Pfloor1"), &mFloors, 2, archive);
  // 7: the tiles.
  for (int i = 0; i < kStages; ++i) {
    const int row = i / kColumns, column = i % kColumns;
    const int hole = row == 0 ? i : kColumns * row + (kColumns - 1 - column);
    mTiles[i].init(needPane(main, numberedTag("Pfl", i), kFile, __LINE__),
                   needPane(main, numberedTag("Pselec", i), kFile, __LINE__),
                   needPane(main, numberedTag("Pana", hole), kFile, __LINE__), i);
    mTiles[i].setKind(iconKind(i));
    mTiles[i].mFinalKind = finalKind(i);
  }
  // 8: the open stages; the cursor's stage, its panel and the new tiles.
  mLastIndex = std::max(openCount() - 1, 0);
  if (mSelected > mLastIndex) {
    mSelected = mLastIndex;
    sCursorRow = mLastIndex / kColumns;
    sCursorColumn = mLastIndex % kColumns;
  }
  fillInfo(mSelected);
  setStageName(mSelected);
  for (int j = 0; j <= mLastIndex; ++j) {
    if (isNewStage(j) && mTiles[j].mKind < 3) mTiles[j].mIsNew = true;
  }
  // 9: the play mode.
  TChallengeSelectChoice::sTwoPlayerAvailable = isSecondControllerConnected();
  TChallengeSelectChoice::sOnePlayer = !(TChallengeSelectChoice::sTwoPlayerAvailable && mRecord->mPlayType == 1);
  // 10.
  if (mPlayModeScreen->mScreen != nullptr) mPlayModeScreen->setSphere(archive->loadByPath("/timg/sphere.bti"));
  QKRHeap::makeCurrent(previous);
}

bool TChallengeSelect::moveCursor(int direction) {
  const int lastRow = mLastIndex / kColumns;
  switch (direction) {
    case kDown:
      sCursorRow = sCursorRow >= lastRow || (sCursorRow + 1) * kColumns + sCursorColumn > mLastIndex ? 0 : sCursorRow + 1;
      break;
    case kUp:
      if (sCursorRow > 0) {
        --sCursorRow;
      } else {
        sCursorRow = lastRow * kColumns + sCursorColumn > mLastIndex ? lastRow - 1 : lastRow;
      }
      break;
    case kRight:
      sCursorColumn = sCursorColumn < kColumns - 1 && sCursorRow * kColumns + sCursorColumn < mLastIndex
                          ? sCursorColumn + 1
                          : 0;
      break;
    case kLeft:
      sCursorColumn = sCursorColumn > 0 ? sCursorColumn - 1 : kColumns - 1;
      break;
    default:
      return false;
  }
  sCursorRow = std::max(sCursorRow, 0);
  return true;
}

void TChallengeSelect::readInput(bool& moved) {
  TConfirmEndWindow* window = endWindow();
  if (!mFadeInDone || mRecord == nullptr || mRecord->mState != 0 || (window != nullptr && window->mIsOpen)) return;
  const std::uint32_t held = mPad != nullptr ? mPad->mButton.mButton : 0;
  const std::uint32_t pressed = mPad != nullptr ? mPad->mButton.mTrigger : 0;
  const bool playClosed = isPlayModeClosed();
  const bool playOpen = mPlayModeScreen != nullptr && mPlayModeScreen->mState == TChallengePlayModeScreen::kOpen;
  const bool rulesClosed = isRuleWindowClosed();
  bool& onePlayer = TChallengeSelectChoice::sOnePlayer;
  if ((pressed & kButtonZ) != 0 && playClosed && mRuleWindow != nullptr) {
    if (mRuleWindow->mSlideProgress > 0.0f) {
      mRuleWindow->close();
    } else {
      mRuleWindow->open();
    }
    playScreenSe(kSoundWindow, kFile, __LINE__);
  }
  if ((pressed & (kButtonA | kButtonStart)) != 0 && rulesClosed && mPlayModeScreen != nullptr) {
    if (playClosed) {
      cw::Screen::AnimText_Screen* current = onePlayer ? mPlayModeScreen->mOneText : mPlayModeScreen->mTwoText;
      cw::Screen::AnimText_Screen* other = onePlayer ? mPlayModeScreen->mTwoText : mPlayModeScreen->mOneText;
      if (current != nullptr) current->setBlink(1.0f, 0.0f);
      if (other != nullptr) other->setBlink(0.0f, 0.0f);
      mPlayModeScreen->mWarning = false;
      mPlayModeScreen->setState(TChallengePlayModeScreen::kOpening);
      playScreenSe(kSoundWindow, kFile, __LINE__);
    } else if (playOpen) {
      if (!onePlayer && !TChallengeSelectChoice::sTwoPlayerAvailable) {
        mPlayModeScreen->mWarning = true;
        playScreenSe(kSoundRefused, kFile, __LINE__);
      } else {
        mPlayModeScreen->setState(TChallengePlayModeScreen::kClosing);
        mChosen = true;
        startDive();
        mRecord->mState = 1;
        mRecord->mCourse = mSelected;
        mRecord->mPlayType = onePlayer ? 0 : 1;
        playScreenSe(kSoundChosen, kFile, __LINE__);
      }
    }
  }
  if ((pressed & kButtonB) != 0) {
    if (playClosed && !rulesClosed) {
      mRuleWindow->close();
      playScreenSe(kSoundWindow, kFile, __LINE__);
    } else if (playClosed) {
      mDimAlpha = 0;
      if (window != nullptr) window->start(nullptr);
    } else if (playOpen) {
      mPlayModeScreen->setState(TChallengePlayModeScreen::kClosing);
      playScreenSe(kSoundWindow, kFile, __LINE__);
    }
  }
  const bool downHeld = (held & (kButtonDown | kStickDown)) != 0, upHeld = (held & (kButtonUp | kStickUp)) != 0;
  if (!isPlayModeClosed() && mRecord->mState == 0) {
    if (downHeld && onePlayer) {
      mPlayModeScreen->switchChoice(1.0f);
      playScreenSe(kSoundMove, kFile, __LINE__);
      onePlayer = false;
    } else if (upHeld && !onePlayer) {
      mPlayModeScreen->switchChoice(1.0f);
      playScreenSe(kSoundMove, kFile, __LINE__);
      onePlayer = true;
      mPlayModeScreen->mWarning = false;
    }
  }
  if (!isPlayModeClosed() || !isRuleWindowClosed()) return;
  int direction = kNone;
  if (upHeld) {
    direction = kUp;
  } else if (downHeld) {
    direction = kDown;
  } else if ((held & (kButtonLeft | kStickLeft)) != 0) {
    direction = kLeft;
  } else if ((held & (kButtonRight | kStickRight)) != 0) {
    direction = kRight;
  }
  if (direction == kNone) {
    mRepeatCount = 0;
    mRepeatScale = std::min(std::max(mRepeatScale, 1.0f) + 0.2f, 2.0f);
    return;
  }
  if (mRepeatCount == 0) moved = moveCursor(direction);
  ++mRepeatCount;
  if (mMoveDir == kNone) mMoveDir = direction;
}

bool TChallengeSelect::updateMain() {
  if (mRecord == nullptr || mMainScreen == nullptr || mMainScreen->mScreen == nullptr) return false;
  // 1: while the play-mode window is open, the second controller is
  // watched.
  if (mPlayModeScreen != nullptr && mPlayModeScreen->mState == TChallengePlayModeScreen::kOpen) {
    const bool was = TChallengeSelectChoice::sTwoPlayerAvailable;
    TChallengeSelectChoice::sTwoPlayerAvailable = isSecondControllerConnected();
    if (!was && TChallengeSelectChoice::sTwoPlayerAvailable) mPlayModeScreen->mWarning = false;
  }
  // 2-3: input and the cursor.
  const int before = mSelected;
  bool moved = false;
  readInput(moved);
  // 4: the player chose to end.
  if (mConfirmRecord != nullptr && mConfirmRecord->mAnswer == 1 && mRecord->mState == 0) {
    mChosen = false;
    mRecord->mState = 1;
    if (mOwner != nullptr) mOwner->endScene(nullptr);
  }
  // 5: the cursor stays on the open stages.
  if (sCursorRow * kColumns + sCursorColumn >= mLastIndex) {
    sCursorRow = mLastIndex / kColumns;
    sCursorColumn = mLastIndex % kColumns;
    mSelected = mLastIndex;
  }
  // 6: the key repeat.
  if (static_cast<float>(mRepeatCount) > 8.0f * mRepeatScale) {
    mRepeatCount = 0;
    mRepeatScale = std::max(mRepeatScale * 0.7f, 0.25f);
  }
  // 7.
  bool changed = false;
  if (moved) {
    mSelected = sCursorRow * kColumns + sCursorColumn;
    if (mSelected == before) {
      mRepeatCount = 0;
      mRepeatScale = 2.0f;
    } else {
      changed = true;
      mMoving = true;
      fillInfo(mSelected);
      playScreenSe(kSoundMove, kFile, __LINE__);
      mTiles[mSelected].pop();
    }
  }
  // 8: the screens.
  mMainScreen->update();
  if (mPlayModeScreen != nullptr) mPlayModeScreen->update();
  if (mRuleWindow != nullptr) mRuleWindow->update();
  // 9: the tiles' frames follow the colour animation.
  sTileAlpha = firstColourAlpha(mMainScreen->mAnimCount > 1 ? mMainScreen->mAnims[1] : nullptr);
  if (mDiving) sTileAlpha = std::max<std::uint8_t>(sTileAlpha, 150);
  // 10: the tiles.
  for (TStageTile& tile : mTiles) {
    tile.wobbleUpdate(mSelected, changed);
    if (tile.mIndex == mSelected || tile.mIsNew) {
      if (tile.grow()) {
        playScreenSe(kSoundChange, kFile, __LINE__);
        const Q2DPoint3 at = corner(tile.mIconPane, 0);
        efx2d::T2DChangesmoke smoke;
        efx2d::Arg arg(at.x, at.y);
        smoke.create(&arg);
      }
    } else {
      tile.shrink();
    }
    tile.setFrameAlpha(1.0f, sTileAlpha);
  }
  // 11.
  for (TSeedShower& shower : mShowers) shower.update(&sSeedsLanded);
  // 12-14.
  updateNameSlide();
  updateDive();
  return false;
}

void TChallengeSelect::updateNameSlide() {
  if (mMoving) {
    mNameSlide *= 0.65f;
    if (mNameSlide < 0.2f) {
      mMoving = false;
      setStageName(mSelected);
      const int reversed[4] = {kDown, kUp, kRight, kLeft};
      if (mMoveDir >= 0 && mMoveDir < 4) mMoveDir = reversed[mMoveDir];
    }
  } else if (mRepeatCount == 0 && mRepeatScale == 2.0f) {
    mNameSlide += mMoveDir == kLeft || mMoveDir == kRight ? 0.40f : 0.25f;
    if (mNameSlide > 1.0f) {
      mNameSlide = 1.0f;
      mMoveDir = kNone;
    }
  }
  for (TSprayGauge& gauge : mSprayGauges) gauge.update();
  const float factors[4][2] = {{0.0f, 1.3f}, {0.0f, -1.3f}, {1.25f, 0.0f}, {-1.25f, 0.0f}};
  const float fx = mMoveDir >= 0 && mMoveDir < 4 ? factors[mMoveDir][0] : 0.0f;
  const float fy = mMoveDir >= 0 && mMoveDir < 4 ? factors[mMoveDir][1] : 0.0f;
  for (int i = 0; i < 2; ++i) {
    Q2DPane* name = mNames[i];
    if (name == nullptr) continue;
    name->setAlpha(255);
    name->moveTo(mNameHome[i][0] + (1.0f - mNameSlide) * name->getWidth() * fx,
                 mNameHome[i][1] + (1.0f - mNameSlide) * name->getHeight() * fy);
  }
}

void TChallengeSelect::updateDive() {
  Q2DPane* frame = mTiles[mSelected].mFramePane;
  if (mDiving) {
    mDiveTilt = std::min(mDiveTilt + 5.0f, 90.0f - 5.0f * static_cast<float>(sCursorRow));
  }
  if (frame != nullptr) frame->rotateAbout(frame->getWidth() * 0.5f, frame->getHeight() * 0.5f, 'x', mDiveTilt);
  if (mDiving) {
    bool done = true;
    for (const TSeedShower& shower : mShowers) done = done && shower.isDone();
    if (done) {
      if (mDiveEffect != nullptr) mDiveEffect->fade();
      if (sSeedsLanded > 0) {
        const Q2DPoint3 at = corner(frame, 0);
        efx2d::T2DChalDiveEnd end;
        efx2d::Arg arg(at.x, at.y);
        end.create(&arg);
      }
      mDiving = false;
      if (mOwner != nullptr) mOwner->endScene(nullptr);
    }
  }
  if (!mDiveStarted && sSeedsLanded != 0) {
    mDiveStarted = true;
    if (mDiveEffect != nullptr) {
      const Q2DPoint3 at = corner(frame, 0);
      efx2d::Arg arg(at.x, at.y);
      mDiveEffect->create(&arg);
    }
  }
}

void TChallengeSelect::startDive() {
  resetShowers();
  mDiving = true;
  launchShowers();
}

void TChallengeSelect::resetShowers() {
  mDiving = false;
  mDiveTilt = 0.0f;
  const std::uint32_t counts[kColours] = {mRed, mYellow, mBlue, mWhite, mPurple};
  for (int s = 0; s < kColours; ++s) {
    mShowers[s].clear();
    mShowers[s].mCount = static_cast<std::int32_t>(counts[s]);
  }
  sSeedsLanded = 0;
  mDiveStarted = false;
}

void TChallengeSelect::launchShowers() {
  const Q2DPoint3 at = corner(mTiles[mSelected].mFramePane, 0);
  const float phases[kColours] = {0.0f, -0.5f, -1.0f, -1.5f, -2.0f};
  for (int s = 0; s < kColours; ++s) {
    mShowers[s].setLanding(at.x, at.y);
    mShowers[s].launch(phases[s]);
  }
}

void TChallengeSelect::finishFadeOut() {
  if (mRecord == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mRecord->mState = mChosen ? 3 : 2;
}

void TChallengeSelect::updateDim() {
  TConfirmEndWindow* window = endWindow();
  if (window != nullptr && window->mIsShown) {
    // Darker while the window is open, lighter again as it closes.
    mDimAlpha = static_cast<std::uint8_t>(window->mIsOpen ? std::min(mDimAlpha + 20, 200) : std::max(mDimAlpha - 20, 0));
    return;
  }
  const bool rulesClosed = isRuleWindowClosed();
  const bool playClosed = isPlayModeClosed();
  if (rulesClosed && playClosed) return;
  if (rulesClosed && mPlayModeScreen->mState == TChallengePlayModeScreen::kClosing) {
    mDimAlpha = static_cast<std::uint8_t>(std::max(mDimAlpha - 30, 0));
  } else if (mRuleWindow != nullptr && mRuleWindow->mWindowState == TSelectExplanationWindow::kClosing) {
    mDimAlpha = static_cast<std::uint8_t>(std::max(mDimAlpha - 25, 0));
  } else {
    mDimAlpha = static_cast<std::uint8_t>(std::min(mDimAlpha + 20, 200));
  }
}

void TChallengeSelect::onDraw(Graphics& graphics) {
  if (mMainScreen == nullptr) return;
  Q2DPerspGraph& persp = graphics.mPerspGraph;
  persp.setPort();
  mMainScreen->draw(graphics, persp);
  graphics.mOrthoGraph.setPort();
  for (TSeedShower& shower : mShowers) shower.draw();
  updateDim();
  TConfirmEndWindow* window = endWindow();
  const bool dimShown = (window != nullptr && window->mIsShown) || !isRuleWindowClosed() || !isPlayModeClosed();
  if (dimShown) fillScreen(persp, 0x000050, mDimAlpha);
  persp.setPort();
  if (mPlayModeScreen != nullptr) mPlayModeScreen->draw(graphics, persp);
  if (mRuleWindow != nullptr) mRuleWindow->draw(graphics, persp);
  fillScreen(persp, 0, static_cast<std::uint8_t>(255 - mFadeAlpha));
}

// --- the scene ---

void TChallengeSelectScene::doCreateObj(QKRArchive* archive) {
  mSelect = new (4) TChallengeSelect();
  if (mSelect != nullptr) addObject(mSelect, archive);
  mEndWindow = new (4) TConfirmEndWindow("endWindow");
  if (mEndWindow != nullptr) addObject(mEndWindow, archive);
}

bool TChallengeSelectScene::doStart(const ::Screen::StartSceneArg* arg) {
  if (mSelect != nullptr) mSelect->start(arg);
  return true;
}

}  // namespace Delvane
