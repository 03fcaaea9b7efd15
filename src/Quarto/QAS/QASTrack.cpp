// Sequence tracks: the pool and tree, ticks, ramped parameters and their
// outputs, ports, pause and mute, and notes.
#include "Quarto/QAS/QASTrack.h"

#include <cmath>
#include <cstring>
#include <new>

#include "QASState.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/math/QMathTrunc.h"

namespace {

// The free tracks form a singly linked queue through mNextFree: openChild() takes from the head
// and close() appends at the tail. Head and tail are null together when the queue is empty.
QASTrack* gFreeHead = nullptr;
QASTrack* gFreeTail = nullptr;
std::uint32_t gFreeCount = 0;
QASTrack::SeqCallback gSeqCallback = nullptr;

// Indexed by parameter number, as computeParams() and stepParams() use it: 0 volume, 1 pitch, 2
// fx, 3 pan, 4 surround, 5 the extra output, 6 to 8 scale, rate and offset of override 0, 9 to 11
// the same for override 1, 12 to 15 filter coefficients, 16 the volume factor while paused, 17 the
// two aux outputs.
constexpr float kInitialParams[QASTrack::kParams] = {1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f,
                                                     1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                     1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f};

// Built-in tables, stored big-endian like the tables in sequence data.
#define QAS_BE(v) static_cast<std::uint8_t>((v) >> 8 & 0xFF), static_cast<std::uint8_t>((v) & 0xFF)
#define QAS_PT(c, t, v) QAS_BE(c), QAS_BE(t), QAS_BE(v)
const std::uint8_t kDefaultRelease[] = {QAS_PT(0, 10, 0), QAS_PT(15, 0, 0)};
// Six points, as in kVolumeModTable; setModulator() sets that count by hand for both tables.
const std::uint8_t kPitchModTable[] = {QAS_PT(0, 0, 0),       QAS_PT(0, 12, 32767),
                                       QAS_PT(0, 12, 0),      QAS_PT(0, 12, 0xC000),
                                       QAS_PT(0, 12, 0),      QAS_PT(13, 0, 1)};
const std::uint8_t kVolumeModTable[] = {QAS_PT(0, 0, 32767),  QAS_PT(0, 20, 0),
                                        QAS_PT(0, 20, 0x8001), QAS_PT(0, 20, 0),
                                        QAS_PT(0, 20, 32767), QAS_PT(13, 0, 1)};
#undef QAS_PT
#undef QAS_BE

const QASOscPoint* asPoints(const std::uint8_t* bytes) {
  return reinterpret_cast<const QASOscPoint*>(bytes);
}

void putBE16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 8);
  at[1] = static_cast<std::uint8_t>(v);
}

// In mode 2, own 0.5, other 1.0 and w 0.25 give 0.25 + 0.375 = 0.625. The modes come from command
// EF, and one beyond 2 yields 0.
float mixValue(float own, float other, float w, std::uint8_t mode) {
  switch (mode) {
    case 0: return own;
    case 1: return other;
    case 2: return other * w + own * (1.0f - w);
    default: return 0.0f;
  }
}

}  // namespace

namespace QASState {
void resetTracks() {
  gFreeHead = gFreeTail = nullptr;
  gFreeCount = 0;
  gSeqCallback = nullptr;
  QASSeq::resetRandom();
}
}  // namespace QASState

// Marking a value as changed makes the track recompute that output, but the value takes part only
// if its bit is also set in mEnable. An unknown bit leaves the block untouched.
void QASTrackParamBlock::setValue(std::uint16_t bit, float value) {
  switch (bit) {
    case 1: mVolume = value; break;
    case 2: mPitch = value; break;
    case 4: mFx = value; break;
    case 8: mPan = value; break;
    case 16: mSurround = value; break;
    case 64: mTempo = value; break;
    default: return;
  }
  mChanged |= bit;
}

std::uint32_t QASTrackParamBlock::setFlags(std::uint16_t bits) {
  const std::uint32_t previous = (std::uint32_t{mEnable} << 16) | mChanged;
  mEnable |= bits;
  mChanged |= bits;
  return previous;
}

QASTrack::QASTrack() { reset(); }

bool QASTrack::initPool(std::uint32_t count) {
  QKRHeap* heap = QASKernel::getEngineHeap() != nullptr ? QASKernel::getEngineHeap()
                                                        : QKRHeap::getCurrentHeap();
  void* tracks = heap->allocBlock(sizeof(QASTrack) * count, 8);
  void* blocks = heap->allocBlock(sizeof(QASTrackParamBlock) * count, 4);
  if (tracks == nullptr || blocks == nullptr) return false;
  QASTrack* t = static_cast<QASTrack*>(tracks);
  QASTrackParamBlock* b = static_cast<QASTrackParamBlock*>(blocks);
  for (std::uint32_t i = 0; i < count; ++i) {
    new (&t[i]) QASTrack();
    std::memset(&b[i], 0, sizeof(QASTrackParamBlock));
    t[i].mParamBlock = &b[i];
    t[i].mNextFree = nullptr;
    if (gFreeTail != nullptr) {
      gFreeTail->mNextFree = &t[i];
    } else {
      gFreeHead = &t[i];
    }
    gFreeTail = &t[i];
    ++gFreeCount;
  }
  return true;
}

std::uint32_t QASTrack::freeCount() { return gFreeCount; }
void QASTrack::setSeqCallback(SeqCallback callback) { gSeqCallback = callback; }
QASTrack::SeqCallback QASTrack::getSeqCallback() { return gSeqCallback; }

void QASTrack::resetOverride(int k) {
  QASOscData& d = mOverride[k];
  d = QASOscData{0, 1.0f, nullptr, asPoints(kDefaultRelease), 1.0f, 0.0f};
  d.mReleaseCount = 2;
  d.mReleaseBigEndian = true;
}

void QASTrack::setModulator(int k, bool pitch) {
  QASOscData& d = mOverride[k];
  const std::uint8_t* table = pitch ? kPitchModTable : kVolumeModTable;
  d = QASOscData{pitch ? 1u : 0u, 0.5f, asPoints(table), asPoints(table), 0.0f, 1.0f};
  d.mAttackCount = d.mReleaseCount = 6;
  d.mAttackBigEndian = d.mReleaseBigEndian = true;
}

// Restores the playing state but leaves the pool link, parent, children, mState, channel list and
// slot mask alone. The slots are forgotten, not released, so sounding notes have to be released
// before.
void QASTrack::reset() {
  mData = nullptr;
  mSize = 0;
  mBase = mCursor = 0;
  mFault = false;
  mWait = 0;
  mDepth = 0;
  std::memset(mStack, 0, sizeof mStack);
  std::memset(mLoop, 0, sizeof mLoop);
  mSavedWait = 0;
  mSavedCursor = 0;
  mInterrupted = false;
  std::memset(mPortGame, 0, sizeof mPortGame);
  std::memset(mPortTrack, 0, sizeof mPortTrack);
  std::memset(mPorts, 0, sizeof mPorts);
  mIntEnabled = 1;
  mIntPending = mIntPresent = 0;
  mTimerRepeat = 0;
  mTimerCount = mTimerReload = 0;
  std::memset(mHandlers, 0, sizeof mHandlers);
  for (QASChannel*& s : mSlots) s = nullptr;
  mLastLength = 0;
  mLastFlags = 0;
  mLastKey = 0;
  mTie = 0;
  mVibPhase = 0.0f;
  mVibDepth = 0.0f;
  // The vibrato phase runs from 0 to 4, so 1/18 a call makes one cycle in 72 calls of
  // applyParams().
  const std::uint32_t rateBits = 0x3D638E39u;  // 1/18
  std::memcpy(&mVibRate, &rateBits, 4);
  mChannelParams.init();
  for (int i = 0; i < kParams; ++i) mParams[i] = Param{kInitialParams[i], kInitialParams[i], 0, 0};
  if (mParamBlock != nullptr) mParamBlock->mEnable = mParamBlock->mChanged = 0;
  const std::uint16_t keep14 = mRegs[14];
  const std::uint16_t keep15 = mRegs[15];
  std::memset(mRegs, 0, sizeof mRegs);
  mRegs[6] = 240;
  mRegs[7] = 12;
  mRegs[9] = 1;
  mRegs[10] = 1;
  mRegs[11] = 32767;
  mRegs[12] = 16384;
  mRegs[13] = 64;
  mRegs[14] = keep14;
  mRegs[15] = keep15;
  resetOverride(0);
  resetOverride(1);
  mOverrideMode[0] = mOverrideMode[1] = 15;
  const std::uint16_t adsr[12] = {0, 0, 32767, 0, 0, 32767, 0, 0, 0, 14, 0, 0};
  for (int i = 0; i < 12; ++i) putBE16(&mAdsr[2 * i], adsr[i]);
  mTickAcc = 0.0f;
  mTickRate = 1.0f;
  mId = 0;
  mDirty = 0;
  mNoteRelease = 0;
  mTempo = 120;
  mTimebase = 48;
  mTranspose = 0;
  // Pause flag bits as this class tests them: 1 scales the volume by parameter 16, 2 holds
  // commands and ramps, 4 releases the notes, 8 pauses the channels, 0x10 blocks new notes; for a
  // mute, 0x20 releases the notes and 0x40 refuses new ones. The default 10 is 2 + 8.
  mPauseFlags = 10;
  mVolumeCurve = 0;
  std::memset(mMixModes, 0, sizeof mMixModes);
  mPauseState = 0;
  mMute = 0;
  mGateMode = 1;
  mOwnTempo = 0;
  // Has to follow the tempo and timebase above: 120 and 48 give a root about 0.24 ticks per
  // sub-frame.
  computeTickRate();
}

// Closing the old child first can put a track back into an empty pool, which lets this open
// succeed. The new child is not ticked until startChild() sets it playing.
QASTrack* QASTrack::openChild(std::uint32_t i, std::uint8_t openFlags) {
  i &= 15;
  if (mChildren[i] != nullptr) {
    mChildren[i]->close();
    mChildren[i] = nullptr;
  }
  QASTrack* child = gFreeHead;
  if (child == nullptr) return nullptr;  // an empty pool refuses the open
  gFreeHead = child->mNextFree;
  // The tail must not keep pointing at the track that just left, or close() would link behind it.
  if (gFreeHead == nullptr) gFreeTail = nullptr;
  --gFreeCount;
  child->mNextFree = nullptr;
  QASTrackParamBlock* block = child->mParamBlock;
  child->mChannels.reset();
  child->reset();
  child->mParamBlock = block;
  if (block != nullptr) block->mEnable = block->mChanged = 0;
  // A track taken from the pool starts as a new one: what a reset keeps
  // (registers 14 and 15, the slot mask) is cleared here, so nothing of the
  // track that used it before carries over.
  child->mRegs[14] = child->mRegs[15] = 0;
  child->mSlotMask = 0;
  child->mPooled = 1;
  child->mParent = this;
  child->mOpenFlags = openFlags;
  // The top nibble counts the depth and the child index enters at the bottom: child 3 of a root
  // with id 0 gets 0x10000003, and child 5 of that one gets 0x20000035.
  child->mId = (((mId << 4) & 0x0FFFFFF0u) | i | (mId & 0xF0000000u)) + 0x10000000u;
  for (QASTrack*& c : child->mChildren) c = nullptr;
  mChildren[i] = child;
  child->inheritFromParent();
  return child;
}

// Timing, pause and mute state are taken over in any case. Open flag 2 keeps the registers and mix
// modes that reset() gave the child instead of copying the parent's.
void QASTrack::inheritFromParent() {
  if (mParent == nullptr) return;
  const QASTrack* p = mParent;
  mTempo = p->mTempo;
  mTickRate = p->mTickRate;
  mTimebase = p->mTimebase;
  mGateMode = p->mGateMode;
  mPauseState = p->mPauseState;
  mPauseFlags = p->mPauseFlags;
  mVolumeCurve = p->mVolumeCurve;
  mMute = p->mMute;
  mOwnTempo = 0;
  if ((mOpenFlags & 2) == 0) {
    for (int r = 0; r < 6; ++r) mRegs[r] = 0;
    for (int r = 6; r <= 13; ++r) mRegs[r] = p->mRegs[r];
    for (int r = 16; r < 24; ++r) mRegs[r] = 0;
    std::memcpy(mMixModes, p->mMixModes, sizeof mMixModes);
    mChannelParams.mPanCalc = p->mChannelParams.mPanCalc;
    mChannelParams.mFxCalc = p->mChannelParams.mFxCalc;
    mChannelParams.mSurroundCalc = p->mChannelParams.mSurroundCalc;
  }
}

// The callback and user pointers are cleared before the release, so a channel that fades on cannot
// reach a track that may already serve another part of the tree.
void QASTrack::releaseChannelsOnList() {
  while (QSUPtrLink* link = mChannels.getFirst()) {
    QASChannel* channel = static_cast<QASChannel*>(link->getObject());
    mChannels.remove(link);
    channel->mCallback = nullptr;
    channel->mUser = nullptr;
    channel->release(0);
  }
}

void QASTrack::close() {
  // Queuing a track that is already stopped a second time would break the free list.
  if (mState == kStopped) return;
  const std::uint16_t time = mParent == nullptr ? 10 : 0;
  for (std::uint32_t s = 0; s < kSlots; ++s) {
    if (mSlots[s] != nullptr) {
      mSlots[s]->release(time);
      mSlots[s] = nullptr;
    }
  }
  mState = kStopped;
  for (QASTrack*& c : mChildren) {
    if (c != nullptr) {
      c->close();
      c = nullptr;
    }
  }
  mMute = 0;
  // Also catches channels their slots no longer point at, such as notes released earlier that
  // still fade.
  releaseChannelsOnList();
  if (mPooled != 0) {
    mPooled = 0;
    mParent = nullptr;
    mNextFree = nullptr;
    if (gFreeTail != nullptr) {
      gFreeTail->mNextFree = this;
    } else {
      gFreeHead = this;
    }
    gFreeTail = this;
    ++gFreeCount;
  }
}

void QASTrack::closeFinal() {
  applyParams(0, true);
  close();
}

// Keeps the pointer without copying the data, so the block has to stay valid while the track
// plays. Open flags 3 mean no mixing with a parent and no inherited registers.
void QASTrack::startRoot(const void* data, std::uint32_t size) {
  reset();
  mOpenFlags = 3;
  mData = static_cast<const std::uint8_t*>(data);
  mSize = data != nullptr ? size : 0;
  mBase = mCursor = 0;
  computeAllParams();
  mState = kPrepared;
}

void QASTrack::startPlaying() {
  if (mState != kPrepared) return;
  mState = kPlaying;
  QASDriver::registerPostChannelCallback(&QASTrack::onSubFrame, this);
}

// A playing track is merely marked, and onSubFrame() closes it at its next call, so the tree is
// not torn down in the middle of a tick.
void QASTrack::requestStop() {
  switch (mState) {
    case kPrepared:
      mState = kStopped;
      if (mPooled != 0) {
        // close() returns at once for a stopped track, so a running state has to be set first.
        mState = kPlaying;  // close() returns it to the pool
        close();
      }
      break;
    case kPlaying:
    case kStopRequested:
      mState = kStopRequested;
      break;
    default:
      break;
  }
}

// A child opened by command C1 gets its first tick together with that command, because the
// parent's tick() visits its children after running its own commands.
void QASTrack::startChild(const std::uint8_t* data, std::uint32_t size, std::uint32_t base,
                          std::uint32_t offset) {
  mData = data;
  mSize = size;
  mBase = base;
  mCursor = base + offset;
  mState = kPlaying;
  computeAllParams();
}

// ---- the game's side ---------------------------------------------------------------

QASTrack* QASTrack::findByPath(QASTrack* root, std::uint32_t path) {
  // The top nibble is the depth, and the lowest nibble picks the first step: 0x20000053 goes to
  // child 3 of the root and on to its child 5. Depth 0 is the root itself, and an empty place on
  // the way gives null.
  std::uint32_t depth = path >> 28;
  if (depth > 4) return nullptr;  // deeper paths are not part of the format
  QASTrack* t = root;
  for (std::uint32_t level = 0; level < depth && t != nullptr; ++level) {
    t = t->mChildren[(path >> (4 * level)) & 15];
  }
  return t;
}

bool QASTrack::writePortByPath(QASTrack* root, std::uint32_t path, std::uint16_t value) {
  QASTrack* t = findByPath(root, path);
  return t != nullptr && t->writePortExt((path >> 16) & 0xFF, value);
}

bool QASTrack::readPortByPath(QASTrack* root, std::uint32_t path, std::uint16_t* out) {
  QASTrack* t = findByPath(root, path);
  if (t == nullptr || ((path >> 16) & 0xFF) >= kPorts) return false;
  *out = t->readPortExt((path >> 16) & 0xFF);
  return true;
}

// mPortGame marks a value the sequence has not fetched yet: command CD tests it and CB clears it.
// Ports 0 and 1 raise interrupts 3 and 4 after the value is stored, so a handler finds it in
// place.
bool QASTrack::writePortExt(std::uint32_t port, std::uint16_t value) {
  if (port >= kPorts) return false;
  mPorts[port] = value;
  mPortGame[port] = 1;
  if (port == 0) raiseInterrupt(3);
  if (port == 1) raiseInterrupt(4);
  return true;
}

std::uint16_t QASTrack::readPortExt(std::uint32_t port) {
  if (port >= kPorts) return 0;
  mPortTrack[port] = 0;
  return mPorts[port];
}

// An interrupt without an installed handler is dropped rather than kept, and several of one kind
// count as one until the handler starts.
void QASTrack::raiseInterrupt(std::uint32_t n) {
  if (n < 8 && (mIntPresent & (1u << n)) != 0) mIntPending |= static_cast<std::uint8_t>(1u << n);
}

void QASTrack::setPause(bool paused, bool recursive) {
  mPauseState = paused ? 1 : 0;
  if (paused) {
    if ((mPauseFlags & 1) != 0) mDirty |= 1;
    if ((mPauseFlags & 4) != 0) {
      for (std::uint32_t s = 0; s < kSlots; ++s) noteOff(s, 10);
    }
  } else {
    mDirty |= 1;
  }
  // A resume reaches the channels whatever the flags say, because command DE may have changed them
  // since the pause.
  if (paused ? (mPauseFlags & 8) != 0 : true) {
    const std::uint8_t flag = paused ? 1 : 0;
    if (mSlots[0] != nullptr) mSlots[0]->setPause(flag);
    for (QSUPtrLink* l = mChannels.getFirst(); l != nullptr; l = l->getNext()) {
      static_cast<QASChannel*>(l->getObject())->setPause(flag);
    }
  }
  raiseInterrupt(paused ? 0 : 1);
  if (recursive) {
    for (QASTrack* c : mChildren) {
      if (c != nullptr && c->mState == kPlaying) c->setPause(paused, true);
    }
  }
}

void QASTrack::setMute(bool muted) {
  mMute = muted ? 1 : 0;
  mDirty |= 1;
  if (muted && (mPauseFlags & 0x20) != 0) {
    for (std::uint32_t s = 0; s < kSlots; ++s) noteOff(s, 10);
  }
  for (QASTrack* c : mChildren) {
    if (c != nullptr) c->setMute(muted);
  }
}

void QASTrack::setSlotMask(std::uint8_t mask) {
  mSlotMask = mask;
  for (std::uint32_t s = 0; s < kSlots; ++s) {
    if ((mask & (1u << s)) != 0) noteOff(s, 10);
  }
}

// In a child the value does not touch the tick rate, which comes from the root; tick() compares it
// with the parent's tempo instead.
void QASTrack::setTempo(std::uint16_t tempo) {
  mTempo = tempo;
  if (mParent == nullptr) {
    computeTickRate();
  } else {
    mOwnTempo = 1;
  }
}

void QASTrack::setTimebase(std::uint16_t timebase) {
  mTimebase = timebase;
  if (mParent == nullptr) computeTickRate();
}

// ---- notes -----------------------------------------------------------------------

std::int32_t QASTrack::channelCallback(std::uint32_t code, QASChannel* channel,
                                       QASVoiceBlock* block, void* user) {
  // Codes 0 and 1 put the track's outputs on the channel at an update and at its start, 2 takes
  // the channel out of the track, and 3 releases it with time 0.
  QASTrack* track = static_cast<QASTrack*>(user);
  switch (code) {
    case 0:
      track->mChannelParams.applyOnUpdate(channel, block);
      break;
    case 1:
      track->mChannelParams.applyAtStart(channel, block);
      break;
    case 2:
      for (QASChannel*& s : track->mSlots) {
        if (s == channel) s = nullptr;
      }
      track->mChannels.remove(&channel->mLink);
      break;
    case 3:
      channel->release(0);
      break;
    default:
      break;
  }
  return 0;
}

// The slot's old note is released before a new channel is asked for, so it is gone even when the
// bank yields none and -1 is returned. A held note comes with duration -1.
int QASTrack::noteOn(std::uint32_t slot, int key, int velocity, std::int32_t duration,
                     std::uint32_t startOffset) {
  slot &= 7;
  if ((mMute != 0 && (mPauseFlags & 0x40) != 0) || (mSlotMask & (1u << slot)) != 0) return -1;
  noteOff(slot, 0);
  const std::uint16_t bankSlot = QASBankRegistry::getBankSlot(mRegs[6] >> 8);
  QASChannel* channel = QASBankRegistry::noteOn(bankSlot, mRegs[6] & 0xFF, key, velocity, mRegs[13],
                                                &QASTrack::channelCallback, this);
  if (channel == nullptr) return -1;
  channel->mCountdown = static_cast<std::uint32_t>(duration);
  mChannels.append(&channel->mLink);
  mSlots[slot] = channel;
  channel->mStartOffset = startOffset;
  channel->setMixWeights(mRegs[8], mRegs[9], mRegs[10]);
  applyOverrides(channel);
  if (mNoteRelease != 0) channel->setDirectRelease(mNoteRelease);
  return 0;
}

// This frees the slot alone; the channel stays on mChannels until its callback reports code 2.
bool QASTrack::noteOff(std::uint32_t slot, std::uint16_t releaseTime) {
  slot &= 7;
  QASChannel* channel = mSlots[slot];
  if (channel == nullptr) return false;
  mSlots[slot] = nullptr;
  channel->release(releaseTime);
  return true;
}

int QASTrack::updateNote(std::uint32_t slot, int key, int velocity, std::int32_t duration) {
  QASChannel* channel = mSlots[slot & 7];
  if (channel == nullptr) return -1;
  channel->setKeyVelocity(key, velocity);
  channel->mCountdown = static_cast<std::uint32_t>(duration);
  return 0;
}

// The low two bits of a mode name the channel's oscillator. Bit 8 copies its definition into the
// override, bit 4 copies it but keeps the override's release, and with neither the override is
// used as it stands. Mode 5 thus takes oscillator 1 with the track's release.
void QASTrack::applyOverrides(QASChannel* channel) {
  for (int k = 0; k < 2; ++k) {
    const std::int32_t m = mOverrideMode[k];
    if (m == 15) continue;
    QASOscData copy{};
    if ((m & 8) != 0) {
      if (channel->getOscillatorDef(m & 3, &copy)) mOverride[k] = copy;
    } else if ((m & 4) != 0) {
      if (channel->getOscillatorDef(m & 3, &copy)) {
        copy.mRelease = mOverride[k].mRelease;
        copy.mReleaseCount = mOverride[k].mReleaseCount;
        copy.mReleaseBigEndian = mOverride[k].mReleaseBigEndian;
        mOverride[k] = copy;
      }
    }
    channel->setOscillator(m & 3, &mOverride[k]);
  }
}

std::int32_t QASTrack::gateToFrames(std::int32_t length, std::int32_t gate) const {
  const float g = static_cast<float>(gate) * static_cast<float>(length) / 100.0f;
  float frames;
  if (mGateMode != 0) {
    frames = mTickRate > 0.0f ? g / mTickRate : 0.0f;
  } else {
    frames = mTimebase != 0 ? g * (120.0f / static_cast<float>(mTimebase)) * (7.0f / 10.0f) : 0.0f;
  }
  constexpr QMath::TruncLimits kLimits{INT32_MAX, INT32_MAX, 2147483520.0};
  return QMath::truncInt32(frames, kLimits);
}

bool QASTrack::isSlotIdle(std::uint32_t slot) const {
  const QASChannel* c = mSlots[slot & 7];
  return c == nullptr || c->mState == QASChannel::kCreated;
}

int QASTrack::getTranspose() const {
  int t = 0;
  for (const QASTrack* p = this; p != nullptr; p = p->mParent) t += p->mTranspose;
  return t;
}

// ---- time ------------------------------------------------------------------------

std::int32_t QASTrack::onSubFrame(void* user) {
  QASTrack* t = static_cast<QASTrack*>(user);
  if (t == nullptr || t->mState == kStopped) return -1;
  if (t->mState == kStopRequested) {
    t->closeFinal();
    return -1;
  }
  // At 0.24 a tick falls on every fourth or fifth call; the calls between still refresh the
  // outputs of the whole tree.
  t->mTickAcc += t->mTickRate;
  if (t->mTickAcc < 1.0f) {
    t->applyParams(0, true);
    return 0;
  }
  int ticks = 0;
  while (t->mTickAcc >= 1.0f) {
    // The backlog is thrown away at the limit, so a very high rate cannot keep one sub-frame busy
    // without end.
    if (++ticks > kMaxTicksPerSubFrame) {
      t->mTickAcc = 0.0f;
      break;
    }
    t->mTickAcc -= 1.0f;
    if (t->tick() == -1) {
      t->closeFinal();
      return -1;
    }
  }
  return 0;
}

void QASTrack::computeTickRate() {
  if (mParent == nullptr) {
    float rate = static_cast<float>(mTempo) * static_cast<float>(mTimebase) / 32028.5f * 1.3333334f;
    if (mParamBlock != nullptr && (mParamBlock->mEnable & 64) != 0) rate *= mParamBlock->mTempo;
    mTickRate = rate;
  } else {
    mTickRate = mParent->mTickRate;
    mTimebase = mParent->mTimebase;
  }
  for (QASTrack* c : mChildren) {
    if (c != nullptr && c->mState == kPlaying) c->computeTickRate();
  }
}

std::int32_t QASTrack::tick() {
  // onSubFrame() feeds the root's mTickAcc, so a child can use its own for the tempo ratio. Tempo
  // 60 under a parent at 120 adds 0.5 and runs every second tick. The ratio is held to 1, and the
  // early return holds back the child's own children too.
  if (mOwnTempo != 0 && mParent != nullptr) {
    const float ratio = mParent->mTempo != 0
                            ? static_cast<float>(mTempo) / static_cast<float>(mParent->mTempo)
                            : 1.0f;
    mTickAcc += ratio < 1.0f ? ratio : 1.0f;
    if (mTickAcc < 1.0f) return 0;
    mTickAcc -= 1.0f;
  }
  raiseInterrupt(7);
  // Repeat 2 fires twice and stops, while repeat 0 reloads without end.
  if (mTimerCount != 0) {
    if (--mTimerCount == 0) {
      raiseInterrupt(6);
      if (mTimerRepeat != 0) {
        if (--mTimerRepeat != 0) mTimerCount = mTimerReload;
      } else {
        mTimerCount = mTimerReload;
      }
    }
  }
  checkInterrupt();
  std::int32_t result = 0;
  // A held track still refreshes its outputs, and its children still get their tick; each of them
  // goes by its own pause flags.
  if (mPauseState == 1 && (mPauseFlags & 2) != 0) {
    applyParams(0, false);
  } else {
    bool runCode = true;
    // A note of length 0 sets -1, which waits until slot 0 is idle.
    if (mWait == -1) {
      if (!isSlotIdle(0)) {
        runCode = false;
      } else {
        mWait = 0;
      }
    }
    if (runCode) {
      // The interrupted wait runs on while a handler is busy, so the main code does not fall
      // behind.
      if (mSavedWait > 0) --mSavedWait;
      if (mWait > 0) {
        --mWait;
        if (mWait > 0) {
          runCode = false;
        } else if (mLastLength != -1 && mLastFlags == 0) {
          mSlots[0] = nullptr;  // the timed note ends by its own duration
        }
      }
    }
    if (runCode) result = run();
    stepParams();
    applyParams(0, false);
    if (result == -1) return -1;
  }
  for (QASTrack*& c : mChildren) {
    if (c == nullptr || c->mState != kPlaying) continue;
    if (c->tick() == -1) {
      c->close();
      c = nullptr;
    }
  }
  return 0;
}

// Even without a duration one step of size 0 is scheduled, because stepParams() is what passes the
// new value on. From 0 to 1 over 4 ticks the step is 0.25.
void QASTrack::setParamRamp(std::uint32_t index, float target, std::int32_t duration) {
  if (index >= kParams) return;
  Param& p = mParams[index];
  p.mTarget = target;
  if (duration < 1) {
    p.mValue = target;
    p.mStep = 0.0f;
    p.mSteps = 1.0f;
  } else {
    p.mSteps = static_cast<float>(duration);
    p.mStep = (target - p.mValue) / static_cast<float>(duration);
  }
}

void QASTrack::stepParams() {
  for (int i = 0; i < kParams; ++i) {
    Param& p = mParams[i];
    if (!(p.mSteps > 0.0f)) continue;
    p.mValue += p.mStep;
    p.mSteps -= 1.0f;
    // Parameters 6 to 11 go straight into the overrides. They must not reach the default, where
    // bits 6 and 7 would be taken for the block's tempo and filter table.
    switch (i) {
      case 6: mOverride[0].mScale = p.mValue; break;
      case 7: mOverride[0].mRate = p.mValue; break;
      case 8: mOverride[0].mOffset = p.mValue; break;
      case 9: mOverride[1].mScale = p.mValue; break;
      case 10: mOverride[1].mRate = p.mValue; break;
      case 11: mOverride[1].mOffset = p.mValue; break;
      default: mDirty |= 1u << i; break;
    }
  }
  mDirty |= 2u;  // the vibrato moves the pitch every tick
}

// With wholeTree the children are recomputed now; without it the flags wait in their mDirty for
// their own tick. The parent is computed first because the children build on its results.
void QASTrack::applyParams(std::uint32_t flags, bool wholeTree) {
  flags |= mDirty;
  if (mParamBlock != nullptr) {
    flags |= mParamBlock->mChanged;
    mParamBlock->mChanged = 0;
  }
  mVibPhase += mVibRate;
  if (mVibPhase >= 4.0f) mVibPhase -= 4.0f;
  mDirty = 0;
  if (flags != 0) computeParams(flags);
  for (QASTrack* c : mChildren) {
    if (c == nullptr || c->mState != kPlaying) continue;
    if (wholeTree) {
      c->applyParams(flags, true);
    } else {
      c->mDirty |= flags;
    }
  }
}

// Splits semitones into a key around 60 and 64ths of a step: 1.5 becomes key 61 with fine step 32,
// and -0.25 becomes key 59 with step 48.
float QASTrack::pitchRatio(float x) {
  if (!(x > -1.0e6f && x < 1.0e6f)) x = 0.0f;
  const float n = std::floor(x);
  const float f = x - n;
  int k = static_cast<int>(n) + 60;
  if (k < 0) k = 0;
  if (k > 127) k = 127;
  int fi = static_cast<int>(f * 64.0f);
  if (fi < 0) fi = 0;
  if (fi > 63) fi = 63;
  return QASPitch::ratioForKey(k) * QASPitch::fineRatio(fi);
}

// The flags pick the outputs to renew. Volume, pitch, pan, fx and surround each start from the
// ramped parameter, then take in the block where enabled, and the parent last.
void QASTrack::computeParams(std::uint32_t flags) {
  const QASTrackParamBlock* P = mParamBlock;
  const std::uint16_t enable = P != nullptr ? P->mEnable : 0;
  const float w1 = static_cast<float>(mRegs[11]) / 32767.0f;
  const float w2 = static_cast<float>(mRegs[12]) / 32767.0f;
  if ((flags & (1u << 17)) != 0) {
    const int c = static_cast<int>(mParams[17].mValue * 128.0f);
    const std::int8_t sc = static_cast<std::int8_t>(c);
    mChannelParams.mAux[0] = (c & 0x80) != 0 ? static_cast<std::uint8_t>(-c) : 0;
    mChannelParams.mAux[1] = sc > 0 ? static_cast<std::uint8_t>(c) : 0;
  }
  if ((flags & (1u << 6)) != 0 && mParent == nullptr) computeTickRate();
  float volume = mChannelParams.mVolume2;
  float pitch = mChannelParams.mPitchFactor;
  float pan = mChannelParams.mPan;
  float fx = mChannelParams.mFx;
  float surround = mChannelParams.mSurround;
  if ((flags & 1u) != 0) {
    float v = mParams[0].mValue;
    if (mVolumeCurve == 0) v *= v;
    if (mMute != 0) v = 0.0f;
    if ((enable & 1) != 0) v *= P->mVolume;
    if (mPauseState == 1 && (mPauseFlags & 1) != 0) v *= mParams[16].mValue;
    volume = v;
  }
  if ((flags & 2u) != 0) {
    // With register 7 at 12, a parameter of 1.0 is 48 semitones and 0.25 is an octave.
    float p = pitchRatio(mParams[1].mValue * 4.0f * static_cast<float>(mRegs[7]));
    if (mVibDepth != 0.0f) {
      const float s = QASMix::tableSin(mVibPhase * 1.5707964f);
      p *= pitchRatio(mVibDepth * s * 48.0f);
    }
    if ((enable & 2) != 0) p *= P->mPitch;
    pitch = p;
  }
  if ((flags & 8u) != 0) {
    pan = mParams[3].mValue;
    if ((enable & 8) != 0) pan = mixValue(pan, P->mPan, w1, mMixModes[0]);
  }
  if ((flags & 4u) != 0) {
    fx = mParams[2].mValue;
    if ((enable & 4) != 0) fx = mixValue(fx, P->mFx, w1, mMixModes[1]);
  }
  if ((flags & 16u) != 0) {
    surround = mParams[4].mValue;
    if ((enable & 16) != 0) surround = mixValue(surround, P->mSurround, w1, mMixModes[2]);
  }
  if ((flags & 0xF000u) != 0) {
    for (int i = 0; i < 4; ++i) {
      float c = mParams[12 + i].mValue * 32767.0f;
      if (c > 32767.0f) c = 32767.0f;
      if (c < -32768.0f) c = -32768.0f;
      if (!(c == c)) c = 0.0f;
      mChannelParams.mIir[i] = static_cast<std::int16_t>(c);
    }
    mChannelParams.mFilterFlags |= 0x20;
  }
  if ((flags & 0x80u) != 0 && (enable & 128) != 0) {
    std::memcpy(mChannelParams.mFir, P->mFir, sizeof mChannelParams.mFir);
    mChannelParams.mFilterFlags = static_cast<std::uint8_t>((mChannelParams.mFilterFlags & 0x20) | 0x08);
  }
  if ((flags & 0x20u) != 0) {
    const float e = mParams[5].mValue * 32767.0f;
    mChannelParams.mExtra = static_cast<std::uint16_t>(e > -1.0f && e < 65536.0f ? static_cast<int>(e) : 0);
  }
  // Open flag 1 cuts a child loose from its parent's outputs. Otherwise volume and pitch multiply,
  // and the other three mix by w2.
  if (mParent != nullptr && (mOpenFlags & 1) == 0) {
    const QASChannelParams& pp = mParent->mChannelParams;
    volume *= pp.mVolume2;
    pitch *= pp.mPitchFactor;
    pan = mixValue(pan, pp.mPan, w2, mMixModes[3]);
    fx = mixValue(fx, pp.mFx, w2, mMixModes[4]);
    surround = mixValue(surround, pp.mSurround, w2, mMixModes[5]);
  }
  // An output that was not asked for must not be written back: it was loaded from the last result
  // and may have been combined with the parent again.
  if ((flags & 1u) != 0) mChannelParams.mVolume2 = volume;
  if ((flags & 2u) != 0) mChannelParams.mPitchFactor = pitch;
  if ((flags & 8u) != 0) mChannelParams.mPan = pan;
  if ((flags & 4u) != 0) mChannelParams.mFx = fx;
  if ((flags & 16u) != 0) mChannelParams.mSurround = surround;
}

void QASTrack::computeAllParams() {
  // The start computes every output; a pause does not lower the volume.
  const std::uint8_t pauseState = mPauseState;
  mPauseState = 0;
  computeParams(0xFFFFFFFFu);
  mPauseState = pauseState;
  mChannelParams.mSourceMode = 16;
}

// Bit n of the mask stands for base[n], so block 5 sets 0x20. The blocks have to lie in one array
// for the subtraction, and an index beyond 63 does not fit the mask.
void QASTrack::collectVoices(const QASVoiceBlock* base, int depth, std::uint64_t* mask) const {
  if (depth > 4) return;
  for (QSUPtrLink* l = mChannels.getFirst(); l != nullptr; l = l->getNext()) {
    const auto* channel = static_cast<const QASChannel*>(l->getObject());
    if (channel->mVoiceSlot == nullptr || channel->mVoiceSlot->mBlock == nullptr) continue;
    const std::ptrdiff_t index = channel->mVoiceSlot->mBlock - base;
    if (index >= 0 && index < 64) *mask |= std::uint64_t{1} << index;
  }
  for (const QASTrack* child : mChildren) {
    if (child != nullptr) child->collectVoices(base, depth + 1, mask);
  }
}
