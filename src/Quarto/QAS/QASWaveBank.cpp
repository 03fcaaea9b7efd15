// Wave-bank files, wave archives and their loading into auxiliary RAM.
#include "Quarto/QAS/QASWaveBank.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "QASBigEndian.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/dvd/dvd.h"
#include "qstl/os/interrupt.h"
#include "vesper/ar/aram.h"
#include "vesper/dvd/dvd.h"

namespace {

// Bytes in the name field that opens an archive record. The list of wave record offsets starts
// right behind it.
constexpr std::uint32_t kNameLimit = 0x74;
// Bytes in one wave record: the last field read starts at byte 34 and is two bytes wide.
constexpr std::uint32_t kWaveRecord = 36;

using qstl::os::InterruptsOff;

// The archive and wave-id layout of one group, checked against the file.
struct GroupView {
  std::uint32_t mArchive;  // offset of the archive record
  std::uint32_t mIds;      // offset of the wave-id list
  // Read from the id list but used for the archive's wave offsets as well, so index j means the
  // same wave in both lists.
  std::uint32_t mCount;
};

// One range check covers the whole record, so the reads below need none of their own. When this
// returns false, *out may be partly filled and must not be used.
bool readWave(const QASBE::Reader& r, std::uint32_t at, QASWaveInfo* out) {
  if (!r.has(at, kWaveRecord)) return false;
  const std::uint8_t format = r.u8(at + 1);
  if (format > 7) return false;
  out->mFormat = format;
  out->mBaseKey = r.u8(at + 2);
  out->mSampleRate = r.f32(at + 4);
  out->mDataOffset = r.u32(at + 8);
  out->mDataSize = r.u32(at + 12);
  out->mLoopFlag = r.u32(at + 16);
  out->mLoopStart = r.u32(at + 20);
  out->mLoopEnd = r.u32(at + 24);
  out->mSampleCount = r.u32(at + 28);
  // The cast restores the sign: a stored 0xFFFF becomes -1.
  out->mHistory[0] = static_cast<std::int16_t>(r.u16(at + 32));
  out->mHistory[1] = static_cast<std::int16_t>(r.u16(at + 34));
  // The file holds no such pointer. setWaveInfo later points it at the flag of the archive that
  // owns the wave.
  out->mLoadedFlag = nullptr;
  // A rate that is not a positive finite number would poison every pitch.
  return out->mSampleRate > 0.0f && out->mSampleRate < 1.0e7f;
}

// Group i: its archive record and wave-id list; false when any offset or
// count runs outside the file or the name has no end within its field.
bool readGroup(const QASBE::Reader& r, std::uint32_t i, GroupView* out) {
  // These two reads are not range checked here. Both parsers run getGroupCount first, which makes
  // sure the first 0x18 bytes exist.
  const std::uint32_t archives = r.u32(0x10);
  const std::uint32_t groups = r.u32(0x14);
  // The check reaches the end of entry i. For i = 2 the archive list needs 8 + 12 = 20 bytes, and
  // the entry itself sits at bytes 16 to 19.
  if (!r.has(archives, 8 + 4 * (i + 1)) || !r.has(groups, 12 + 4 * (i + 1))) return false;
  out->mArchive = r.u32(archives + 8 + 4 * i);
  const std::uint32_t group = r.u32(groups + 12 + 4 * i);
  if (!r.has(out->mArchive, kNameLimit) || !r.has(group, 16)) return false;
  // The name is later handed to setFileName as a C string, so a zero byte must lie within the
  // field or the reader would run on into the offsets.
  if (std::memchr(r.at(out->mArchive), 0, kNameLimit) == nullptr) return false;
  out->mIds = r.u32(group + 12);
  if (!r.has(out->mIds, 8)) return false;
  out->mCount = r.u32(out->mIds + 4);
  // Comparing the count with size / 4 first keeps 4 * mCount from wrapping. A count of 0x40000001
  // would otherwise ask for just 4 bytes and pass.
  if (out->mCount > (r.size() / 4) || !r.has(out->mIds + 8, 4 * out->mCount)) return false;
  if (!r.has(out->mArchive + kNameLimit, 4 * out->mCount)) return false;
  return true;
}

// Reads wave j of a group that readGroup has accepted; j must be below g.mCount, since the list
// positions are not checked again. The id is 16 bits wide, so it is at most 65535 and "largest +
// 1" in the parsers cannot overflow.
bool waveAt(const QASBE::Reader& r, const GroupView& g, std::uint32_t j, std::uint32_t* id,
            QASWaveInfo* info) {
  const std::uint32_t idRecord = r.u32(g.mIds + 8 + 4 * j);
  if (!r.has(idRecord, 4)) return false;
  *id = r.u16(idRecord + 2);
  return readWave(r, r.u32(g.mArchive + kNameLimit + 4 * j), info);
}

}  // namespace

// ---- archives -----------------------------------------------------------------

QASWaveArc::QASWaveArc() : mBlock(this) {}
QASWaveArc::~QASWaveArc() = default;
// Empty default. loadTask calls it with interrupts off, after mLoaded and mLoadState have been
// set.
void QASWaveArc::onLoadDone() {}
void QASWaveArc::onEraseDone() {}

// Returns the archive to state 0, from which load may start again. The states are 0 for empty, 1
// for loading and 2 for loaded. onEraseDone runs just for state 2, so it pairs with an earlier
// onLoadDone.
void QASWaveArc::onDispose() {
  InterruptsOff off;
  if (mLoadState == 2) {
    mLoaded = 0;
    mLoadState = 0;
    onEraseDone();
  } else if (mLoadState == 1) {
    // A load task that finishes after this finds a state other than 1 and does not mark the
    // archive loaded.
    mLoadState = 0;
  }
}

// Returning true means the load was queued, not that the data has arrived; mLoadState becomes 2
// when it has. It fails if no file has been set, a load is under way or done, or ARAM has no room.
bool QASWaveArc::load(QASAramHeap* heap) {
  if (mEntry < 0) return false;
  {
    InterruptsOff off;
    if (mLoadState != 0) return false;
  }
  if (heap == nullptr) heap = QASBankRegistry::getDefaultAramHeap();
  if (heap == nullptr || !mBlock.alloc(heap, mFileSize)) return false;
  return startLoad();
}

// Follows the same steps and rules as load, but takes the block with allocTail.
bool QASWaveArc::loadTail(QASAramHeap* heap) {
  if (mEntry < 0) return false;
  {
    InterruptsOff off;
    if (mLoadState != 0) return false;
  }
  if (heap == nullptr) heap = QASBankRegistry::getDefaultAramHeap();
  if (heap == nullptr || !mBlock.allocTail(heap, mFileSize)) return false;
  return startLoad();
}

bool QASWaveArc::erase() { return mBlock.free(); }

// Expects mBlock to be allocated already. The state is set before the task is posted, because the
// disc thread may run it at once and loadTask accepts the result just in state 1.
bool QASWaveArc::startLoad() {
  LoadTask task{};
  {
    InterruptsOff off;
    mLoaded = 0;
    mLoadState = 1;
    // Each load gets its own number, which loadTask compares at the end to recognise a load that
    // has been replaced.
    task = LoadTask{this, mEntry, mBlock.getBase(), ++mLoadCounter};
  }
  QASTaskThread* thread = QASDiscTask::getThread();
  // With no thread or no place in its queue nothing would run the load, so the block taken by the
  // caller is given back.
  if (thread == nullptr || !thread->postCopy(&QASWaveArc::loadTask, &task, sizeof(task))) {
    mBlock.free();
    return false;
  }
  return true;
}

// Runs on the disc thread: copies the whole file to the ARAM address in the task, then marks the
// archive loaded if the request is still current.
void QASWaveArc::loadTask(void* argument) {
  const LoadTask task = *static_cast<const LoadTask*>(argument);
  vesper::dvd::FileInfo file{};
  if (!vesper::dvd::fast_open(task.mEntry, &file)) return;
  const std::uint32_t length = file.length;
  std::uint8_t* target = static_cast<std::uint8_t*>(vesper::ar::to_host(task.mAddress));
  // The file is opened anew, so its length is compared with the block that was really allocated.
  // The end address is summed in 64 bits so that it cannot wrap.
  bool ok = target != nullptr && length <= task.mArc->mBlock.getSize() &&
            static_cast<std::uint64_t>(task.mAddress) + length <= vesper::ar::aram().size();
  // An empty file needs no read and counts as loaded.
  if (ok && length != 0) {
    // A short read or a negative error code both differ from the length and count as failure.
    ok = vesper::dvd::read_prio(&file, target, length, 0, 1) == static_cast<std::int32_t>(length);
  }
  vesper::dvd::close(&file);
  if (!ok) return;  // the archive stays loading until it is erased
  // Taken after the disc read, so interrupts are off just for the check and the state change,
  // which must not be split by onDispose.
  InterruptsOff off;
  QASWaveArc* arc = task.mArc;
  // If load number 1 is erased and number 2 started, the late end of task 1 sees a counter of 2
  // and changes nothing.
  if (task.mId == arc->mLoadCounter && arc->mLoadState == 1) {
    arc->mLoaded = 1;
    arc->mLoadState = 2;
    arc->onLoadDone();
  }
}

// Directory and name are joined with no separator between them. If the path does not fit in 255
// characters or is not on the disc, the archive keeps its previous entry and the caller is not
// told.
void QASWaveArc::setFileName(const char* name) {
  char path[256];
  const int n = std::snprintf(path, sizeof path, "%s%s", QASBankRegistry::getWaveDir(), name);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) return;
  const std::int32_t entry = qstl::dvd::path_to_entry(path);
  if (entry >= 0) setEntryNum(entry);
}

// Opens the file just to learn its length, which load uses as the block size. Size and entry
// change together, or not at all when the open fails.
void QASWaveArc::setEntryNum(std::int32_t entry) {
  if (entry < 0) return;
  vesper::dvd::FileInfo file{};
  if (!vesper::dvd::fast_open(entry, &file)) return;
  mFileSize = file.length;
  vesper::dvd::close(&file);
  mEntry = entry;
}

// ---- handles and banks ----------------------------------------------------------

QASWaveHandle::~QASWaveHandle() = default;

// Gives the wave's ARAM address, or 0 when it has no archive or the archive has no address. With
// the archive at 0x8000 and a data offset of 0x200 the result is 0x8200.
std::uint32_t QASWaveHandle::getWavePtr() const {
  if (mArc == nullptr || mArc->getAddress() == 0) return 0;
  return mArc->getAddress() + mInfo.mDataOffset;
}

QASWaveBank::~QASWaveBank() = default;

QASSimpleWaveBank::~QASSimpleWaveBank() = default;

// The array is indexed by wave id, so an id below mCount gets a handle even if the file had no
// wave for it.
QASWaveHandle* QASSimpleWaveBank::getWaveHandle(std::uint32_t id) {
  return id < mCount ? &mHandles[id] : nullptr;
}

// The bank is its own single archive, so index 0 is the bank itself.
QASWaveArc* QASSimpleWaveBank::getWaveArc(std::uint32_t index) { return index == 0 ? this : nullptr; }

// The heap gives raw memory, so each handle is constructed in place. mCount is set last, so a
// failed allocation does not make ids look valid.
bool QASSimpleWaveBank::setHandleCount(std::uint32_t count, QKRHeap* heap) {
  mHandles = static_cast<QASWaveHandle*>(heap->allocBlock(sizeof(QASWaveHandle) * count, 0));
  if (mHandles == nullptr) return false;
  for (std::uint32_t i = 0; i < count; ++i) new (&mHandles[i]) QASWaveHandle();
  mCount = count;
  return true;
}

// If an id occurs twice in the file, the later wave replaces the earlier one.
void QASSimpleWaveBank::setWaveInfo(std::uint32_t id, const QASWaveInfo& info) {
  if (id >= mCount) return;
  mHandles[id].mInfo = info;
  mHandles[id].mInfo.mLoadedFlag = getLoadedFlag();
  mHandles[id].mArc = this;
}

// Loading a group makes its waves findable by id through the bank's table; erasing takes them out
// again.
void QASBasicWaveBank::TWaveGroup::onLoadDone() { mBank->incWaveTable(this); }
void QASBasicWaveBank::TWaveGroup::onEraseDone() { mBank->decWaveTable(this); }

bool QASBasicWaveBank::TWaveGroup::setWaveCount(std::uint32_t count, QKRHeap* heap) {
  if (count == 0) return true;
  mHandles = static_cast<TWaveHandle*>(heap->allocBlock(sizeof(TWaveHandle) * count, 0));
  if (mHandles == nullptr) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    new (&mHandles[i]) TWaveHandle();
    mHandles[i].mArc = this;
  }
  mCount = count;
  return true;
}

// Here j is the position within the group and id the number the bank's table is searched by.
// Several groups may use the same id.
void QASBasicWaveBank::TWaveGroup::setWaveInfo(std::uint32_t j, std::uint32_t id,
                                               const QASWaveInfo& info) {
  if (j >= mCount) return;
  mHandles[j].mInfo = info;
  mHandles[j].mInfo.mLoadedFlag = getLoadedFlag();
  mHandles[j].mId = id;
}

QASBasicWaveBank::QASBasicWaveBank() { qstl::os::init_mutex(&mMutex); }
QASBasicWaveBank::~QASBasicWaveBank() = default;

// Returns the head of the id's list, which is the wave linked last, or null while no loaded group
// offers that id.
QASWaveHandle* QASBasicWaveBank::getWaveHandle(std::uint32_t id) {
  return id < mTableSize ? mTable[id] : nullptr;
}

QASWaveArc* QASBasicWaveBank::getWaveArc(std::uint32_t index) { return getGroup(index); }

bool QASBasicWaveBank::setGroupCount(std::uint32_t count, QKRHeap* heap) {
  if (count == 0) return true;
  mGroups = static_cast<TWaveGroup*>(heap->allocBlock(sizeof(TWaveGroup) * count, 0));
  if (mGroups == nullptr) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    new (&mGroups[i]) TWaveGroup();
    // onLoadDone and onEraseDone reach the bank's table through this pointer.
    mGroups[i].mBank = this;
  }
  mGroupCount = count;
  return true;
}

// One list head per wave id, null while nothing is linked. No wave is in the table until its group
// has loaded.
bool QASBasicWaveBank::setWaveTableSize(std::uint32_t size, QKRHeap* heap) {
  mTable = static_cast<TWaveHandle**>(heap->allocBlock(sizeof(TWaveHandle*) * size, 0));
  if (mTable == nullptr) return false;
  for (std::uint32_t i = 0; i < size; ++i) mTable[i] = nullptr;
  mTableSize = size;
  return true;
}

// Puts each handle at the front of the list for its id. If groups A and B both hold wave 5 and
// load in that order, mTable[5] is B's handle with A's behind it; erasing B brings A's back.
void QASBasicWaveBank::incWaveTable(TWaveGroup* group) {
  qstl::os::lock_mutex(&mMutex);
  for (std::uint32_t j = 0; j < group->mCount; ++j) {
    TWaveHandle* h = &group->mHandles[j];
    // Linking a handle twice would make the list point to itself. The id check keeps the write
    // inside the table.
    if (h->mLinked || h->mId >= mTableSize) continue;
    h->mPrev = nullptr;
    h->mNext = mTable[h->mId];
    if (h->mNext != nullptr) h->mNext->mPrev = h;
    mTable[h->mId] = h;
    h->mLinked = true;
  }
  qstl::os::unlock_mutex(&mMutex);
}

// Takes the group's handles out of their lists, wherever they stand, so groups can be erased in
// any order.
void QASBasicWaveBank::decWaveTable(TWaveGroup* group) {
  qstl::os::lock_mutex(&mMutex);
  for (std::uint32_t j = 0; j < group->mCount; ++j) {
    TWaveHandle* h = &group->mHandles[j];
    if (!h->mLinked) continue;
    // Without a predecessor the handle is the head, so the table slot itself must move on to the
    // next one.
    if (h->mPrev != nullptr) {
      h->mPrev->mNext = h->mNext;
    } else {
      mTable[h->mId] = h->mNext;
    }
    if (h->mNext != nullptr) h->mNext->mPrev = h->mPrev;
    h->mNext = h->mPrev = nullptr;
    h->mLinked = false;
  }
  qstl::os::unlock_mutex(&mMutex);
}

// ---- parsers ----------------------------------------------------------------------

namespace QASWaveBankParser {

// Returns -1 for a file that is too short or inconsistent; 0 is a valid count.
std::int32_t getGroupCount(const void* file, std::uint32_t size) {
  const QASBE::Reader r(file, size);
  if (!r.has(0, 0x18)) return -1;
  const std::uint32_t groups = r.u32(0x14);
  if (!r.has(groups, 12)) return -1;
  const std::uint32_t count = r.u32(groups + 8);
  // The limit on the count also keeps 4 * count small, at most 262140, so the product cannot wrap.
  if (count > 0xFFFF || !r.has(groups + 12, 4 * count)) return -1;
  return static_cast<std::int32_t>(count);
}

// Walks the file twice: first to check each wave and find the largest id, then to build the groups
// and handles. The bank comes back with nothing loaded; each group has its file set and waits for
// load.
QASWaveBank* createBasicWaveBank(const void* file, std::uint32_t size, QKRHeap* heap) {
  const QASBE::Reader r(file, size);
  const std::int32_t groups = getGroupCount(file, size);
  if (groups < 0) return nullptr;
  // Everything is checked before anything is made.
  std::uint32_t largest = 0;
  for (std::int32_t i = 0; i < groups; ++i) {
    GroupView g{};
    if (!readGroup(r, static_cast<std::uint32_t>(i), &g)) return nullptr;
    for (std::uint32_t j = 0; j < g.mCount; ++j) {
      std::uint32_t id = 0;
      QASWaveInfo info{};
      if (!waveAt(r, g, j, &id, &info)) return nullptr;
      if (id > largest) largest = id;
    }
  }
  void* storage = heap->allocBlock(sizeof(QASBasicWaveBank), 0);
  if (storage == nullptr) return nullptr;
  QASBasicWaveBank* bank = new (storage) QASBasicWaveBank();
  if (!bank->setGroupCount(static_cast<std::uint32_t>(groups), heap)) return nullptr;
  for (std::int32_t i = 0; i < groups; ++i) {
    GroupView g{};
    // The result can be ignored, as the first pass accepted the same bytes.
    readGroup(r, static_cast<std::uint32_t>(i), &g);
    QASBasicWaveBank::TWaveGroup* group = bank->getGroup(static_cast<std::uint32_t>(i));
    if (!group->setWaveCount(g.mCount, heap)) return nullptr;
    for (std::uint32_t j = 0; j < g.mCount; ++j) {
      std::uint32_t id = 0;
      QASWaveInfo info{};
      waveAt(r, g, j, &id, &info);
      group->setWaveInfo(j, id, info);
    }
    group->setFileName(reinterpret_cast<const char*>(r.at(g.mArchive)));
  }
  // Ids index the table directly, so ids 3 and 9 need 10 slots. A bank without groups still gets
  // one slot.
  if (!bank->setWaveTableSize(groups == 0 ? 1 : largest + 1, heap)) return nullptr;
  return bank;
}

// Accepts just files with exactly one group, since the bank serves as the archive for all its
// waves.
QASWaveBank* createSimpleWaveBank(const void* file, std::uint32_t size, QKRHeap* heap) {
  const QASBE::Reader r(file, size);
  if (getGroupCount(file, size) != 1) return nullptr;
  GroupView g{};
  if (!readGroup(r, 0, &g)) return nullptr;
  std::uint32_t largest = 0;
  for (std::uint32_t j = 0; j < g.mCount; ++j) {
    std::uint32_t id = 0;
    QASWaveInfo info{};
    if (!waveAt(r, g, j, &id, &info)) return nullptr;
    if (id > largest) largest = id;
  }
  void* storage = heap->allocBlock(sizeof(QASSimpleWaveBank), 0);
  if (storage == nullptr) return nullptr;
  QASSimpleWaveBank* bank = new (storage) QASSimpleWaveBank();
  if (!bank->setHandleCount(g.mCount == 0 ? 1 : largest + 1, heap)) return nullptr;
  for (std::uint32_t j = 0; j < g.mCount; ++j) {
    std::uint32_t id = 0;
    QASWaveInfo info{};
    waveAt(r, g, j, &id, &info);
    // Stored by id rather than by position j, which is why the handle array is sized by the
    // largest id.
    bank->setWaveInfo(id, info);
  }
  bank->setFileName(reinterpret_cast<const char*>(r.at(g.mArchive)));
  return bank;
}

}  // namespace QASWaveBankParser
