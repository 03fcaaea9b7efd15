// The game section's faders and draw-buffer selection as the world uses them.
#include "Game/BaseGameSection.h"

#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {
constexpr const char* kFile = "baseGameSection";
}  // namespace

BaseGameSection::BaseGameSection(QKRHeap* heap, bool makeDisplay)
    : BaseHIOSection(nullptr, heap, makeDisplay) {}

BaseGameSection::~BaseGameSection() = default;

void BaseGameSection::startWipeOutFader(float duration) {
  mCurrentFader = kWipeOutFader;
  mFaderDuration = duration;
}

void BaseGameSection::startWipeInFader(float duration) {
  mCurrentFader = kWipeInFader;
  mFaderDuration = duration;
}

void BaseGameSection::startWipeOutInFader(float duration) {
  mCurrentFader = kWipeOutInFader;
  mFaderDuration = duration;
}

void BaseGameSection::setBlackFaderOpaque(float duration) {
  mCurrentFader = kBlackFader;
  mFaderDuration = duration;
  mBlackOpaque = 1;
}

void BaseGameSection::setBlackFaderTransparent(float duration) {
  mCurrentFader = kBlackFader;
  mFaderDuration = duration;
  mBlackOpaque = 0;
}

void BaseGameSection::setDrawBuffer(int index) {
  if (index < 0 || index >= kDrawBufferCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mDrawBufferIndex = index;
}

}  // namespace Game
