// Fruit: the rot timer and the material colours.
#include "Game/PelletMgr.h"

#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Game/ItemPlant.h"
#include "Game/WorkItem.h"
#include "efx/efxItem.h"
#include "sysVTU/System.h"

namespace Game {
namespace PelletFruit {

namespace {
constexpr PelletColour kColourTable[kColours] = {
    {192, 68, 68, 255}, {92, 68, 116, 255}, {150, 110, 0, 255}, {20, 0, 40, 255}};

// The fallback of 1/60 s keeps the rot timer running when there is no usable frame time.
float frameTime() { return sys != nullptr && sys->mDeltaTime > 0.0f ? sys->mDeltaTime : 1.0f / 60.0f; }
}  // namespace

// The default is set first, so the timer has a value even when the plant parameters cannot be
// used. They count only in story mode on a course.
void Object::onKindInit(PelletInitArg*) {
  mRotTimer = kDefaultRotTime;
  const bool story = gameSystem != nullptr && gameSystem->isMode(kModeStory);
  const bool course = gameSystem != nullptr && gameSystem->mSection != nullptr &&
                      gameSystem->mSection->getCourseInfo() != nullptr;
  if (story && course && ItemPlant::mgr != nullptr && ItemPlant::mgr->mParms != nullptr) {
    mRotTimer = ItemPlant::mgr->mParms->mPlantParms.mRotTime();
  }
}

// Returning before the subtraction pauses the timer without resetting it: a fruit put down again
// goes on rotting from where it stopped.
void Object::onSimulated(float) {
  // Held by a plant or a creature, carried, or on its way into a nest.
  if (mCaptureMatrix != nullptr || mStickerHead != nullptr || getStateID() == PELSTATE_Goal ||
      getStateID() == PELSTATE_GoalWait) {
    return;
  }
  mRotTimer -= frameTime();
  if (mRotTimer > 0.0f) return;
  efx::Arg arg(mPosition);
  if (mColour != 0) {
    efx::TFruitsDownP fx;
    fx.create(&arg);
    recordItemEffect("TFruitsDownP");
  } else {
    efx::TFruitsDownR fx;
    fx.create(&arg);
    recordItemEffect("TFruitsDownR");
  }
  // The effect and the sound start before the kill, while the pellet's position and sound object
  // are still in use.
  if (mSoundObj != nullptr) startSound(kRotSound);
  kill(nullptr);
}

PelletColour Object::getMaterialColour() {
  // The cast turns a negative colour into a large number, so one comparison covers both ends of
  // the table.
  if (static_cast<unsigned>(mColour) >= kColours) return PelletColour{};
  return kColourTable[mColour];
}

void Object::onEntryShape() { setMaterialColour(mModel, 0, getMaterialColour()); }

}  // namespace PelletFruit
}  // namespace Game
