// The 2D particle manager's global.
#include "Game/Particle2dMgr.h"

TParticle2dMgr* TParticle2dMgr::sInstance = nullptr;

TParticle2dMgr::~TParticle2dMgr() {
  if (sInstance == this) sInstance = nullptr;
}

namespace {
std::uint32_t gHeapSize = 0;
}  // namespace

void TParticle2dMgr::createHeap(std::uint32_t size) { gHeapSize = size; }

TParticle2dMgr* TParticle2dMgr::createMgr(const char* path, int emitters, int groups) {
  if (sInstance == nullptr) sInstance = new TParticle2dMgr();
  if (sInstance == nullptr) return nullptr;
  sInstance->mPath = path;
  sInstance->mEmitterLimit = emitters;
  sInstance->mGroupLimit = groups;
  sInstance->mHeapSize = gHeapSize;
  return sInstance;
}
