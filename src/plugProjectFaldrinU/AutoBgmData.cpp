// Adaptive music's conductor data: the conductor, track and module records
// as parameter sets, the check of a conductor file against its counts, the
// conductor manager and the load from the conductor archive.
#include <cstring>

#include "Quarto/QAS/QASTask.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/support/QSUInputStream.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/ObjectHandles.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"

namespace TSAutoBgm {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSAutoBgm";
constexpr std::uint32_t kNameLength = 8;

void readConductorDone(std::uint32_t size, void* user) { static_cast<AutoBgm*>(user)->onConductorRead(size); }

std::int32_t archiveIndex(QKRArchive* archive, const char* name) {
  if (archive == nullptr || name == nullptr) return -1;
  const QKRArchive::SEntry* entry = archive->findNamedEntry(name);
  if (entry == nullptr) return -1;
  // The disc calls take an index, not an entry, so the found entry is located again by comparing
  // pointers. A null archive or name, or an unknown name, gives -1.
  for (std::uint32_t i = 0; i < archive->getFileCount(); ++i) {
    if (archive->entryAt(i) == entry) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace

Module::Module() {
  mSkipAfter = 21;
  addParam(&mLength);
  addParam(&mMinUnits);
  addParam(&mSpare);
  addParam(&mPhraseMode);
  addParam(&mReg3High);
  addParam(&mReg3Low);
  addParam(&mPatternList);
  addParam(&mPhraseList);
  addParam(&mOnLength);
  addParam(&mOffLength);
  addParam(&mTranspose);
  addParam(&mVolume);
  addParam(&mPan);
  addParam(&mHalf);
}

// Track::startModule hands out a handle to this module through ObjectHandles, so the handle is
// dropped before the object goes.
Module::~Module() { TSSystem::ObjectHandles::forget(this); }

Track* Module::getOwnerTrack() const { return static_cast<Track*>(getParentSet()); }

// A change climbs from module to track to conductor and ends in AutoBgm::stopAndReset, which stops
// the sequence. A missing parent ends the climb quietly.
void Module::onChanged() {
  if (Track* track = getOwnerTrack()) track->onChanged();
}

Track::Track() : mName(nullptr, mNameText, static_cast<std::int32_t>(kNameLength), sizeof mNameText) {
  mSkipBefore = 3;
  mSkipAfter = 3;
  // A track follows no master unless its data names one.
  mMaster.set(kNoMaster);
  // The module count comes first after three skipped bytes, which agrees with checkConductorFile
  // reading it at byte 3 of a track record. Keep the two in step.
  addParam(&mCount);
  addParam(&mLength);
  addParam(&mHalf);
  addParam(&mName);
  addParam(&mMaster);
  addParam(&mVolume);
}

Conductor* Track::getConductor() const { return static_cast<Conductor*>(getParentSet()); }

void Track::onChanged() {
  if (Conductor* conductor = getConductor()) conductor->onChanged();
}

Conductor::Conductor(AutoBgm* owner) : mOwner(owner) {
  mSkipAfter = 17;
  addParam(&mBeatInterval);
  addParam(&mTempo);
  // The track count is the third parameter; checkConductorFile takes it from byte 2 of the file.
  addParam(&mCount);
}

void Conductor::onChanged() {
  if (mOwner != nullptr) mOwner->stopAndReset();
}

bool checkConductorFile(const void* data, std::uint32_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes == nullptr || size < Conductor::kFileSize) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  // The walk follows the file's layout: the conductor record, then each track record directly
  // followed by its modules.
  std::uint32_t at = Conductor::kFileSize;
  const std::uint32_t tracks = bytes[2];
  for (std::uint32_t t = 0; t < tracks; ++t) {
    // The checks keep `at` from passing `size`, so this unsigned subtraction cannot wrap.
    if (size - at < Track::kFileSize) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return false;
    }
    const std::uint32_t modules = bytes[at + 3];
    at += Track::kFileSize;
    // Compares the whole module records that still fit with the announced count: with room for 2
    // and 3 announced, the file is refused.
    if ((size - at) / Module::kFileSize < modules) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return false;
    }
    at += modules * Module::kFileSize;
  }
  return true;
}

void ConductorMgr::loadData(const void* data, std::uint32_t size) {
  // A conductor that already exists is kept, so a second load changes nothing.
  if (getConductor() != nullptr) return;
  // Every record the counts announce must lie in the file before anything
  // is read or made.
  if (!checkConductorFile(data, size)) return;
  if (!createConductor()) {
    TS_ASSERT(kFile, getConductor() != nullptr);
    return;
  }
  // The tracks and modules are made on the manager's heap.
  QKRHeap* previous = QKRHeap::makeCurrent(getParseHeap());
  const bool read = parse(const_cast<void*>(data), size);
  // The caller's heap is restored before the result is looked at, so a short read does not leave
  // the manager's heap current.
  QKRHeap::makeCurrent(previous);
  Conductor* conductor = getConductor();
  for (std::uint32_t i = 0; i < conductor->getTrackCount(); ++i) {
    // The number is the track's place in the conductor. Track::start compares master numbers with
    // it, and the melody arrangers use it to pick a mask bit.
    conductor->getTrack(i)->mNumber = static_cast<std::uint8_t>(i);
  }
  // A read that came short (the heap full, or the file cut) is fatal.
  TS_ASSERT(kFile, read);
}

AutoBgm::AutoBgm(const char* conductor, const char* name, const TSSystem::SeqInfo& info, std::uint8_t waveScene,
                 TSSystem::DirectorMgrBase* directors)
    : DirectedBgm(name, info, directors), mWaveScene(waveScene) {
  TS_ASSERT(kFile, ConductorArcMgr::sInstance != nullptr);
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  if (conductor != nullptr) {
    const std::size_t length = std::strlen(conductor);
    // The music keeps its own copy, terminator included, and frees it in the destructor. If the
    // allocation fails the name is null and loadConductor reports it as not found.
    mConductorName = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(length + 1), 4, heap));
    if (mConductorName != nullptr) std::memcpy(mConductorName, conductor, length + 1);
  }
  mConductors = new ConductorMgr(this, heap);
  mConductors->setName(conductor);
}

AutoBgm::~AutoBgm() {
  if (mLoadBuffer != nullptr) QKRHeap::freeFromAnyHeap(mLoadBuffer);
  mLoadBuffer = nullptr;
  while (QSUPtrLink* link = mMeloArr.mList.getFirst()) {
    // The link is a member of the arranger, so it must leave the list before the arranger is
    // deleted. The arrangers belong to this music: MeloArrMgr's own destructor unlinks without
    // deleting.
    mMeloArr.mList.remove(link);
    delete static_cast<MeloArrBase*>(link->getObject());
  }
  delete mConductors;
  mConductors = nullptr;
  if (mConductorName != nullptr) QKRHeap::freeFromAnyHeap(mConductorName);
}

void AutoBgm::loadSeqAsync(TSSystem::LoadStatus* status) {
  DirectedBgm::loadSeqAsync(status);
  // The sequence and the conductor report to the same status, each with its own count.
  loadConductor(status);
}

void AutoBgm::loadConductor(TSSystem::LoadStatus* status) {
  ConductorArcMgr* arc = ConductorArcMgr::sInstance;
  TS_ASSERT(kFile, arc != nullptr && arc->getArchive() != nullptr);
  if (arc == nullptr || arc->getArchive() == nullptr) return;
  QKRArchive* archive = arc->getArchive();
  const std::int32_t index = archiveIndex(archive, mConductorName);
  if (index < 0) {
    Sys::panic(kFile, __LINE__, "not find(%s)", mConductorName != nullptr ? mConductorName : "");
    return;
  }
  TS_ASSERT(kFile, mLoading == 0);
  // One read at a time: a second would replace the buffer the first is still filling.
  if (mLoading != 0) return;
  const std::uint32_t size = QASDiscTask::getResourceSize(archive, static_cast<std::uint32_t>(index));
  // Rounds up to a multiple of 32: 100 becomes 128, while 64 stays 64.
  const std::uint32_t rounded = (size + 31u) & ~31u;
  mLoadBuffer = QKRHeap::alloc(rounded, -32, QKRHeap::getCurrentHeap());
  TS_ASSERT(kFile, mLoadBuffer != nullptr);
  if (mLoadBuffer == nullptr) return;
  mLoading = 1;
  mLoadStatus = status;
  // Raised before the read is started, so a quick completion cannot lower the count before it went
  // up. onConductorRead lowers it again.
  if (status != nullptr) status->add(1);
  if (!QASDiscTask::loadResourceAsync(archive, static_cast<std::uint32_t>(index), mLoadBuffer, rounded,
                                      &readConductorDone, this)) {
    // A read that could not start is undone completely, leaving the music ready for another
    // attempt.
    if (status != nullptr) status->add(-1);
    mLoadStatus = nullptr;
    mLoading = 0;
    QKRHeap::freeFromAnyHeap(mLoadBuffer);
    mLoadBuffer = nullptr;
  }
}

void AutoBgm::stopAndReset() { stopSeq(0); }

void AutoBgm::onConductorRead(std::uint32_t size) {
  if (mConductors != nullptr && mLoadBuffer != nullptr) mConductors->loadData(mLoadBuffer, size);
  // The buffer goes as soon as it is parsed, so nothing made by loadData may keep a pointer into
  // it.
  if (mLoadBuffer != nullptr) QKRHeap::freeFromAnyHeap(mLoadBuffer);
  mLoadBuffer = nullptr;
  mLoading = 0;
  // The status is taken out and the members cleared before the count drops, so whoever waits on it
  // finds the load already finished.
  TSSystem::LoadStatus* status = mLoadStatus;
  mLoadStatus = nullptr;
  if (status != nullptr) status->add(-1);
}

}  // namespace TSAutoBgm
