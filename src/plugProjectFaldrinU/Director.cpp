// The director manager of directed music.
#include "TSSystem/Director.h"

#include "TSSystem/Seq.h"
#include "TSSystem/TSCommon.h"

namespace TSSystem {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSDirectorMgr";

}  // namespace

DirectorMgrBase::DirectorMgrBase() : QADHioNode("ディレクターマネージャ") {}

void DirectorMgrBase::reset(DirectedBgm* music) {
  TS_ASSERT(kFile, music != nullptr);
  if (music == nullptr) return;
  if (SeqTrackRoot* root = music->getRootTrack()) root->reset();
  for (int i = 0; i < DirectedBgm::kChildTracks; ++i) {
    if (SeqTrackChild* child = music->getChildTrack(i)) child->reset();
  }
}

}  // namespace TSSystem
