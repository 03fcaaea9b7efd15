// The world's AI constants (read from their tagged text file) and the
// optimise controller's switches.
#include "Game/AIConstants.h"

#include <cstdint>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"

namespace Game {

// Holds two parameter sets, each reached through a global pointer that its object sets when
// constructed and clears when destroyed. The AI constants also load their values from a text file.
AIConstants* aiConstants = nullptr;
OptimiseController* optimiseController = nullptr;

AIConstants::Parms::Parms()
    : TagParameters("aiConstants"),
      mGravity(this, "gravity", kDefaultGravity),
      mDopeCount(this, "dopecount", 2),
      mDebt(this, "debt", 10000),
      mCameraAngle(this, "camera_angle", 180.0f) {}

AIConstants::AIConstants() {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(kFileName, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  // If the file cannot be loaded, the values given in Parms stand, and the object is still
  // published.
  if (file != nullptr) {
    read(file, static_cast<int>(size));
    QKRHeap::freeFromAnyHeap(file);
  }
  aiConstants = this;
}

AIConstants::~AIConstants() {
  // Clears the pointer only if it is still this object's, so a newer instance stays reachable.
  if (aiConstants == this) aiConstants = nullptr;
}

void AIConstants::read(const void* text, int size) {
  if (text == nullptr || size <= 0) return;
  RamStream stream(const_cast<void*>(text), size);
  stream.setTextMode();
  mParms.read(stream);
}

// Takes degrees and returns radians: direction 0 with the default 180 gives pi. The sum is not
// wrapped.
float AIConstants::startCameraAngle(float startDirection) const {
  const float degrees = startDirection + const_cast<Parms&>(mParms).mCameraAngle();
  return degrees * (1.0f / 180.0f) * kPi;
}

OptimiseController::Parms::Parms()
    : Parameters("Dynamics"),
      mTuffNeck(this, makeFourCharId("c000"), "タフレット首", true, false, true),
      mCollisionBuffer(this, makeFourCharId("c001"), "コリジョンバッファ有効", false, false, true) {}

OptimiseController::OptimiseController() { optimiseController = this; }

OptimiseController::~OptimiseController() {
  if (optimiseController == this) optimiseController = nullptr;
}

}  // namespace Game
