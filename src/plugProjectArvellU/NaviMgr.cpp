// The captain manager: the array of captains, their resources, births,
// the dead list and the per-frame hooks.
#include <cstdio>
#include <new>

#include "Game/CollPart.h"
#include "Game/GameStateSound.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "TSM/Navi.h"
#include "qstl/game/nplayer.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

// Owns the captains and the resources they share. The constructor allocates the captains up front;
// a birth merely marks a slot as used and gives it an index, and getAt hides unused slots, which
// is how the per-frame hooks skip them. The dead list is kept apart from the slots: killAll and
// forgetAll leave it alone, and a later birth applies it again. loadArchive has to run before
// loadSecondModel and setupNavi, which take the archive and the model data from it.
NaviMgr* naviMgr = nullptr;

namespace {

constexpr const char* kFile = "naviMgr";
constexpr const char* kParmsPath = "user/Tresh/tuff/naviParms.txt";

// Bits 12..15 of every material's flag word become 2.
void markMaterials(Q3DModelData* data) {
  if (data == nullptr) return;
  Q3DMaterialTable& table = data->getMaterialTable();
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    if (Q3DMaterial* material = table.getMaterialNodePointer(i)) {
      // The other bits are kept: 0xF0A5 becomes 0x00A5 after the mask and 0x20A5 after the or.
      material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
    }
  }
}

// A missing archive, a missing file and a size of zero or less all end in a null model, so callers
// need a single null test.
Q3DModelData* loadModel(QKRArchive* archive, const char* path, std::uint32_t flags) {
  if (archive == nullptr) return nullptr;
  void* file = archive->loadByPath(path);
  const std::int32_t bytes = file != nullptr ? archive->dataSize(file) : 0;
  return bytes > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), flags) : nullptr;
}

// Hands back an animation object even when there is nothing to attach, so the caller has one to
// own and delete in either case.
Sys::MatTevRegAnimation* loadAnim(QKRArchive* archive, const char* path, Q3DModelData* data) {
  auto* anim = new Sys::MatTevRegAnimation();
  if (anim == nullptr || archive == nullptr || data == nullptr) return anim;
  void* file = archive->loadByPath(path);
  const std::int32_t bytes = file != nullptr ? archive->dataSize(file) : 0;
  if (bytes > 0) anim->attachResource(file, static_cast<std::uint32_t>(bytes), data);
  return anim;
}

// The list "animMgr.txt" of the texts, each motion from the folder
// "motion" of the models' archive (which stays mounted).
SysShape::AnimMgr* loadMotions(QKRArchive* texts, QKRArchive* models, Q3DModelData* data) {
  if (texts == nullptr || models == nullptr) return nullptr;
  void* image = texts->loadByPath("/animMgr.txt");
  if (image == nullptr) return nullptr;
  const std::int32_t size = texts->dataSize(image);
  auto* mgr = new SysShape::AnimMgr();
  if (mgr == nullptr) return nullptr;
  RamStream stream(image, size > 0 ? size : 0);
  stream.setTextMode();
  mgr->read(stream);
  char path[SysShape::AnimInfo::kNameCapacity * 2];
  for (SysShape::AnimInfo* info = mgr->getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
    SysShape::AnimMgr::makePath(path, sizeof path, "/motion", info->mFileName);
    void* file = models->loadByPath(path);
    const std::int32_t bytes = file != nullptr ? models->dataSize(file) : 0;
    // A missing or empty motion is still passed to attach, with the size 0xFFFFFFFF in place of a
    // real one, so no entry of the list is skipped.
    mgr->attach(*info, data, file, bytes > 0 ? static_cast<std::uint32_t>(bytes) : 0xFFFFFFFFu);
  }
  return mgr;
}

}  // namespace

NaviMgr::NaviMgr(int count) {
  naviMgr = this;
  mParms = new NaviParms();
  // The count is held between kNaviCount and kMaxNavis, which keeps the loops over mCount inside
  // the arrays; a request of 0 or less gives kNaviCount.
  mCount = count < kNaviCount ? kNaviCount : (count > kMaxNavis ? kMaxNavis : count);
  for (int i = 0; i < mCount; ++i) {
    mNavis[i] = new Navi(i);
    mUsed[i] = 0;
  }
  mUsedCount = 0;
  clearDeadList();
  // The voter has kMaxNavis seats and not mCount, because directLowLifeMusic votes for the full
  // range of slots.
  mLifeVoter = new TSM::DirectorVoter(kMaxNavis, nullptr, TSM::DirectorVoter::kAny);
}

NaviMgr::~NaviMgr() {
  // Walks the whole array and not just the first mCount slots, so the slots past the count have to
  // be null by now.
  for (Navi*& navi : mNavis) {
    delete navi;
    navi = nullptr;
  }
  for (int i = 0; i < 2; ++i) {
    delete mRingAnims[i];
    delete mArrowAnims[i];
  }
  delete mCollFactory;
  delete mParms;
  delete mLifeVoter;
  // The global is cleared only while it still points here, so destroying an older manager does not
  // unregister a newer one.
  if (naviMgr == this) naviMgr = nullptr;
  // loadArchive reads the motions only when this pointer is null, so clearing it makes the next
  // manager load its own list.
  FakeTuff::sAnimMgr = nullptr;
}

// An index out of range and a slot without a birth both give null, which lets callers pass
// unchecked indices and test the result.
Navi* NaviMgr::getAt(int index) const {
  return index >= 0 && index < mCount && mUsed[index] != 0 ? mNavis[index] : nullptr;
}

// Searches the first two slots and returns the lower one if both have a controller.
Navi* NaviMgr::getActiveNavi() const {
  for (int i = 0; i < 2 && i < mCount; ++i) {
    if (mUsed[i] != 0 && mNavis[i]->mController != nullptr) return mNavis[i];
  }
  return nullptr;
}

// Ranks the living captains. Above two captains the ranking is left to alive_order, fed with who
// lives and who has a controller; with two it is worked out here from the dead list.
Navi* NaviMgr::getAliveOrder(int order) const {
  if (mCount > 2) {
    std::uint8_t alive[kMaxNavis] = {};
    std::uint8_t pads[kMaxNavis] = {};
    for (int i = 0; i < mCount; ++i) {
      Navi* navi = getAt(i);
      alive[i] = navi != nullptr && navi->isAlive() ? 1 : 0;
      pads[i] = navi != nullptr && navi->mController != nullptr ? 1 : 0;
    }
    return getAt(qstl::nplayer::alive_order(order, alive, pads, mCount));
  }
  if (mDeadCount > 0) {
    // With one captain dead the survivor is order 0: if captain 0 died, 1 - 0 picks captain 1.
    // Other orders, or two deaths, give null.
    if (mDeadCount == 1 && order == 0) return getAt(1 - mDeadIndices[0]);
    return nullptr;
  }
  Navi* first = getAt(0);
  Navi* second = getAt(1);
  // The captain with a controller comes first: if that is captain 1, order 0 gives 1 and order 1
  // gives 0. With no controller on captain 0, captain 1 leads even if he has none himself.
  const bool firstLeads = first != nullptr && first->mController != nullptr;
  if (order == 0) return firstLeads ? first : second;
  return firstLeads ? second : first;
}

// Follows the order of the deaths, so 0 is the captain who died first. A dead captain whose slot
// is not in use gives null.
Navi* NaviMgr::getDeadOrder(int i) const {
  if (i < 0 || i >= mDeadCount) return nullptr;
  return getAt(mDeadIndices[i]);
}

int NaviMgr::countAlive() const {
  int count = 0;
  for (int i = 0; i < mCount; ++i) count += getAt(i) != nullptr && mNavis[i]->isAlive() ? 1 : 0;
  return count;
}

Navi* NaviMgr::birth() {
  for (int i = 0; i < mCount; ++i) {
    // The index is the number of captains born so far, passed by value before bornAt raises it:
    // the first birth takes slot 0 and index 0, the next slot 1 and index 1.
    if (mUsed[i] == 0) return bornAt(i, mUsedCount);
  }
  return nullptr;
}

// Here slot and index are the same number. A slot already in use is refused, so a captain is not
// born twice.
Navi* NaviMgr::birth(int index) {
  if (index < 0 || index >= mCount || mUsed[index] != 0) return nullptr;
  return bornAt(index, index);
}

Navi* NaviMgr::bornAt(int slot, int index) {
  mUsed[slot] = 1;
  ++mUsedCount;
  Navi* navi = mNavis[slot];
  navi->mNaviIndex = index;
  navi->mKind = t2_navi_kind(navi->mNaviIndex) == 1 ? 1 : 0;
  navi->mPortIndex = static_cast<std::uint8_t>(navi->mNaviIndex);
  navi->mPortTeam = static_cast<std::uint8_t>(t2_navi_team(navi->mNaviIndex));
  if (navi->mSoundObj == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  } else {
    navi->mSoundObj->setKind(navi->mKind);
    // With more than two captains the sound layer keeps following the
    // stock captain of each kind (0 for kind 0, 1 for kind 1): a later
    // captain's birth hands its kind's reference back to that captain.
    if (t2_navi_count() > 2 && navi->mNaviIndex >= 2) {
      Navi* stock = getAt(navi->mKind);
      if (stock != nullptr && stock != navi && stock->mSoundObj != nullptr) stock->mSoundObj->setKind(navi->mKind);
    }
    // The same bit makes loadSecondModel pick the other model for kind 1, so voice and model
    // change together. It is applied after setKind.
    if (playData != nullptr && (playData->mByte87 & 1) != 0 && navi->mKind == 1) {
      navi->mSoundObj->setThirdCharacter();
    }
  }
  // A captain on the dead list is born not alive, so a death outlasts killAll until clearDeadList
  // runs.
  if (isDead(navi->mNaviIndex)) navi->setAlive(false);
  return navi;
}

// The captain objects stay allocated; just their slots are released, and a later birth uses them
// again.
void NaviMgr::killAll() {
  for (int i = 0; i < mCount; ++i) {
    if (mUsed[i] == 0) continue;
    mNavis[i]->kill(nullptr);
    mUsed[i] = 0;
  }
  mUsedCount = 0;
}

// Unlike killAll, this runs no kill and also covers slots not in use. Nothing is deleted: the
// pointers are dropped so that none is left to memory that goes away with the heap.
void NaviMgr::forgetAll() {
  for (int i = 0; i < mCount; ++i) {
    mUsed[i] = 0;
    Navi* navi = mNavis[i];
    navi->setAlive(false);
    navi->mController = nullptr;
    navi->mCamera = nullptr;
    navi->mWhistle = nullptr;
    navi->mModel = nullptr;
    navi->mCursorModel = nullptr;
    navi->mMarkerModel = nullptr;
    navi->mCollTree = nullptr;
    navi->mLeafJoint = nullptr;
    navi->mHeadJoint = nullptr;
    navi->mWaterBox = nullptr;
    navi->mPartyCount = 0;
    // The floor's cells, the partners met on it and the tufflets following
    // go with the float heap.
    navi->forgetCells();
    if (navi->mPlate != nullptr) navi->mPlate->forgetFollowers();
  }
  mUsedCount = 0;
}

// Goes through mNavis directly and not getAt, so captains not yet born get their holder too;
// releaseSoundHolders covers the same set.
void NaviMgr::createSoundHolders() {
  for (int i = 0; i < mCount; ++i) {
    if (mNavis[i]->mSoundObj != nullptr) mNavis[i]->mSoundObj->createHolder();
  }
}

void NaviMgr::releaseSoundHolders() {
  for (int i = 0; i < mCount; ++i) {
    if (mNavis[i]->mSoundObj != nullptr) mNavis[i]->mSoundObj->releaseHolder();
  }
}

bool NaviMgr::isDead(int index) const {
  for (int i = 0; i < mDeadCount && i < kDeadCapacity; ++i) {
    if (mDeadIndices[i] == index) return true;
  }
  return false;
}

// A repeated report and a full list are ignored, so an index appears once. It is stored before the
// squad disbands, so code run by the disbanding already finds the captain dead.
void NaviMgr::informDeath(int index) {
  if (isDead(index) || mDeadCount >= kDeadCapacity) return;
  mDeadIndices[mDeadCount++] = index;
  if (Navi* navi = getAt(index)) navi->disbandSquad();
}

void NaviMgr::clearDeadList() {
  mDeadCount = 0;
  // -1 matches no captain's slot, so a stale entry cannot be taken for a real one.
  for (int& index : mDeadIndices) index = -1;
}

void NaviMgr::setMovieDraw(bool on) {
  // The flag is stored inverted: the bit is set while drawing is off. doAnimation then skips
  // captains outside the movie.
  mFlags = on ? static_cast<std::uint8_t>(mFlags & ~kMovieDrawOff) : static_cast<std::uint8_t>(mFlags | kMovieDrawOff);
  mMovieHidden = !on;
  for (int i = 0; i < mCount; ++i) {
    if (Navi* navi = getAt(i)) navi->onMovieDraw(on);
  }
}

// Builds the captain's own model instances over shared data, so the model data must be loaded
// first; data that is missing leaves a null model. The parameters are one shared object, and a
// change to them reaches each captain set up here.
void NaviMgr::setupNavi(Navi* navi) {
  if (navi == nullptr) return;
  Q3DModelData* data = mNaviModels[navi->mKind == 1 ? 1 : 0];
  navi->mModel = data != nullptr ? new SysShape::Model(data, 0x20000, 2) : nullptr;
  navi->mParms = mParms;
  navi->mCursorModel = mCursorModel != nullptr ? new SysShape::Model(mCursorModel, 0, 2) : nullptr;
  navi->mMarkerModel = mMarkerModel != nullptr ? new SysShape::Model(mMarkerModel, 0x80000, 2) : nullptr;
}

// ---- Resources ----

bool NaviMgr::readParms(Stream& stream) {
  if (mParms == nullptr) return false;
  mParms->read(stream);
  return true;
}

// The parameter file is optional: without it the values set by the constructors stand. The buffer
// is freed right after the read.
void NaviMgr::loadResources() {
  std::uint32_t size = 0;
  if (void* file = QKRDvdRipper::loadToMainRam(kParmsPath, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size)) {
    RamStream stream(file, static_cast<int>(size));
    stream.setTextMode();
    readParms(stream);
    QKRHeap::freeFromAnyHeap(file);
  }
  loadArchive();
}

void NaviMgr::loadArchive() {
  // The texts are read in the system heap: unmounting them leaves no hole
  // in the section's heap, which keeps the lists made from them.
  QKRArchive* texts =
      QKRArchive::mount("/user/Arvell/tuff/texts.szs", QKRArchive::kMountMem, QKRHeap::getSystemHeap(), 1);
  mTuffsArchive = QKRArchive::mount("/user/Arvell/tuff/tuffs.szs", QKRArchive::kMountMem, QKRHeap::getSystemHeap(), 1);
  mNaviModels[0] = loadModel(mTuffsArchive, "/vesk_model/vesk1.bmd", 0x20000030);
  markMaterials(mNaviModels[0]);
  // The first captain's model data lives as long as the section: its
  // shared display lists are made with it here, not by the first model of
  // a day in that day's memory (which a later day would find freed).
  if (mNaviModels[0] != nullptr) mNaviModels[0]->allocSharedDisplayLists(0);
  // Needs the first captain's model data, loaded above. A list that already exists is kept, so a
  // second call does not read the motions again.
  if (FakeTuff::sAnimMgr == nullptr) FakeTuff::sAnimMgr = loadMotions(texts, mTuffsArchive, mNaviModels[0]);
  delete mCollFactory;
  mCollFactory = CollPartFactory::load(texts, "/naviColl.txt");
  mCollRequired = texts != nullptr ? 1 : 0;
  mCursorModel = loadModel(mTuffsArchive, "/cursor/cursor.bmd", 0x240000);
  mMarkerModel = loadModel(mTuffsArchive, "/cursor/marker.bmd", 0x240000);
  // The ring and arrow colour animations play on the cursor's materials.
  if (mCursorModel != nullptr) SysShape::Model::enableMaterialAnimStatic(mCursorModel, 0);
  static constexpr const char* kRings[2] = {"/cursor/wakka_vesk.brk", "/cursor/wakka_vorn.brk"};
  static constexpr const char* kArrows[2] = {"/cursor/arrow_vesk.brk", "/cursor/arrow_vorn.brk"};
  for (int i = 0; i < 2; ++i) {
    delete mRingAnims[i];
    delete mArrowAnims[i];
    mRingAnims[i] = loadAnim(mTuffsArchive, kRings[i], mCursorModel);
    mArrowAnims[i] = loadAnim(mTuffsArchive, kArrows[i], mCursorModel);
  }
  // The texts go last, after the motion list and the collision parts have been read from them. The
  // other archive stays mounted, since loadSecondModel reads from it later.
  if (texts != nullptr) texts->dismount();
}

void NaviMgr::loadSecondModel() {
  const bool president = playData != nullptr && (playData->mByte87 & 1) != 0;
  mNaviModels[1] = loadModel(mTuffsArchive, president ? "/vesk_model/syatyou.bmd" : "/vesk_model/vesk3.bmd", 0x20000030);
  markMaterials(mNaviModels[1]);
}

// ---- Per frame ----

bool Navi::isMovieStopped() { return naviMgr != nullptr && (naviMgr->mFlags & NaviMgr::kMovieDrawOff) != 0; }

void NaviMgr::doAnimation() {
  const bool movieOnly = (mFlags & kMovieDrawOff) != 0;
  for (int i = 0; i < mCount; ++i) {
    Navi* navi = getAt(i);
    if (navi == nullptr || (movieOnly && !navi->isInMovie())) continue;
    // The old facing is saved before update can turn the captain; saved later, it would equal the
    // new one.
    navi->mOldFaceDir = navi->mFaceDir;
    navi->update();
    navi->doAnimation();
  }
}

void NaviMgr::doEntry() {
  const bool movieOnly = (mFlags & kMovieDrawOff) != 0;
  for (int i = 0; i < mCount; ++i) {
    Navi* navi = getAt(i);
    if (navi == nullptr) continue;
    if (navi->isInMovie()) {
      // A captain in the movie gets these bits, and one outside it loses them while movie drawing
      // is off: 0x35 becomes 0x01. In normal play they are left as they are.
      navi->mLod |= 0x34;
    } else if (movieOnly) {
      navi->mLod &= static_cast<std::uint8_t>(~0x34u);
    }
    if (gameSystem != nullptr && gameSystem->isVersusMode() && tuffMgr != nullptr) {
      const int team = t2_navi_team(navi->mNaviIndex);
      // The bits are crossed with the team numbers: bit 0 goes with team 1 and bit 1 with team 0.
      // This runs after the movie step, so it can clear bits just set there.
      if ((team == 1 && (tuffMgr->mTeamHideFlags & 1) != 0) || (team == 0 && (tuffMgr->mTeamHideFlags & 2) != 0)) {
        navi->mLod &= static_cast<std::uint8_t>(~static_cast<unsigned>(qstl::nplayer::ghost_hook(team)));
      }
    }
    navi->doEntry();
  }
}

void NaviMgr::doSetView(int viewportNo) {
  for (int i = 0; i < mCount; ++i) {
    if (Navi* navi = getAt(i)) navi->doSetView(viewportNo);
  }
}

void NaviMgr::doViewCalc() {
  for (int i = 0; i < mCount; ++i) {
    if (Navi* navi = getAt(i)) navi->doViewCalc();
  }
}

void NaviMgr::doSimulation(float frameTime) {
  for (int i = 0; i < mCount; ++i) {
    if (Navi* navi = getAt(i)) navi->doSimulation(frameTime);
  }
  // Runs after the captains have been simulated, so the music follows the life they have at the
  // end of this step.
  directLowLifeMusic();
}

void NaviMgr::directLowLifeMusic() {
  TSSystem::DirectorBase* tempo = TSM::hasCurrentSoundScene() ? TSM::getTempoDirector() : nullptr;
  // Read before the voting or switching below, so that the trace can compare the old state with
  // the new one.
  const bool wasOn = tempo != nullptr && tempo->isOn();
  if (mLifeAlarm != 0) {
    // The ratio, not the life value: a living captain never holds 0.5.
    mLifeVoter->mDirector = tempo;
    // Slots past mCount and unborn captains come back null from getAt and vote off, so no old vote
    // stays behind. A ratio of exactly 0.5, such as 50 of 100, already counts as low.
    for (int i = 0; i < kMaxNavis; ++i) {
      Navi* navi = getAt(i);
      if (navi != nullptr && navi->isAlive() && navi->getLifeRatio() <= 0.5f) {
        mLifeVoter->voteOn(i);
      } else {
        mLifeVoter->voteOff(i);
      }
    }
    mLifeVoter->decide();
  } else if (tempo != nullptr) {
    // Without the alarm setting the captain with a controller decides alone, and having none
    // switches the director off.
    Navi* active = getActiveNavi();
    if (active != nullptr && active->getLifeRatio() <= 0.5f) {
      tempo->directOn();
    } else {
      tempo->directOff();
    }
  }
  traceMusicSwitch("tempo", tempo, wasOn);
}

void NaviMgr::doDirectDraw(Graphics& graphics) {
  for (int i = 0; i < mCount; ++i) {
    if (Navi* navi = getAt(i)) navi->doDirectDraw(graphics);
  }
}

}  // namespace Game
