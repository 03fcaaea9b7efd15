// The attract demo: one recorded demo movie under the game logo.
#include "Game/VMFPlayer.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFrameTimeBar.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "qstl/os/rng.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/TitleSection.h"

namespace Demo {
namespace {

// Plays one recorded movie with the game logo drawn over it and ends when the movie is over or a
// button is pressed. init() must come first, as it creates the player that startLoading() and the
// later calls use. The movie and the logo load separately: isLoading() covers the logo request,
// while doUpdate() itself waits for the movie. The static demo index outlives the section, so each
// visit shows the next slot.
constexpr const char* kFile = "src\\sysVTU\\demoSection";
constexpr std::uint32_t kSoundCancel = 0x1801;

}  // namespace

// Row 0 fills slots 3 and 7, so it comes up twice in each round of eight.
const int Section::kDemoRows[8] = {5, 6, 7, 0, 8, 9, 10, 0};
std::int8_t Section::sDemoIndex = -1;

Section::Section(QKRHeap* heap) : Game::BaseHIOSection(nullptr, heap, true) {}

Section::~Section() = default;

void Section::init() {
  mController = new Controller(0);
  sys->setFrameRate(2);
  mPlayer = new Game::VMFPlayer();
  mPlayer->createHeap(mHeap);
  mFadeTime = 0.5f;
  if (QUTFrameTimeBar* meter = QUTFrameTimeBar::get()) {
    meter->mVisible = false;
    meter->mMemoryBarVisible = false;
  }
  // Only the first demo is random; later sections find the index that onExit() advanced. A draw of
  // 32767 scales to just under 8 and is cut to 7.
  if (sDemoIndex < 0) {
    sDemoIndex = static_cast<std::int8_t>(static_cast<float>(qstl::rng::rand()) / 32768.0f * 8.0f);
  }
}

void Section::loadLogo() {
  QKRArchive* archive =
      QKRArchive::mount("/user/gorvath/arc/demoMovieLogo_us.szs", QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  T2_ASSERT(kFile, archive != nullptr);
  // Any failure here leaves mLogo unset, and doDraw() then shows the movie alone.
  if (archive == nullptr) return;
  void* image = QKRFileLoader::loadGlobal("/data/timg/tufflet2_logo.bti");
  T2_ASSERT(kFile, image != nullptr);
  if (image == nullptr) return;
  auto* texture = new (QKRHeap::getCurrentHeap(), 0) QUTTexture();
  texture->storeImage(image, 0);
  mLogo = new (QKRHeap::getCurrentHeap(), 0) Q2DPicture(texture);
}

void Section::startLoading() {
  // The mask keeps the index inside the eight-entry table.
  mPlayer->load(kDemoRows[sDemoIndex & 7]);
  sys->runOnDvdThread(&mRequest, &mLogoJob);
}

bool Section::isLoading() { return !sys->isDvdRequestDone(&mRequest); }

bool Section::doUpdate() {
  mElapsed += sys->mDeltaTime;
  if (mPlayer->isFinished()) mIsMainActive = 0;
  // The active flag is checked too, so a press on the update where the movie ends plays no cancel
  // sound.
  if (mController->mButton.mTrigger != 0 && mIsMainActive != 0) {
    TSSystem::playSystemSe(kSoundCancel);
    mIsMainActive = 0;
  }
  // start() is tried again on the next update if it returns false.
  if (!mStarted && mPlayer->isLoadFinished()) mStarted = mPlayer->start();
  mPlayer->update();
  return mIsMainActive != 0;
}

void Section::doDraw(Graphics& graphics) {
  mPlayer->draw(graphics);
  if (mLogo == nullptr) return;
  graphics.setOrtho2D();
  // Slots 3 and 7 are the two that play row 0; the logo sits 25 lower over that movie.
  const float y = sDemoIndex == 3 || sDemoIndex == 7 ? 40.0f : 15.0f;
  QUTTexture* texture = mLogo->getTexture(0);
  const float w = texture != nullptr ? texture->getWidth() : 0.0f;
  const float h = texture != nullptr ? texture->getHeight() : 0.0f;
  mLogo->drawAt(370.0f, y, w, h, false, false, false);
}

void Section::onExit() {
  if (TSSystem::SceneMgr::sInstance != nullptr) TSSystem::SceneMgr::sInstance->deleteCurrentScene();
  // Moves on to the next slot, with 7 wrapping to 0.
  sDemoIndex = static_cast<std::int8_t>(sDemoIndex >= 7 ? 0 : sDemoIndex + 1);
  mPlayer->stopAndRelease();
}

}  // namespace Demo
