// The audio system: engine and interface start-up, the controls it owns
// and drives, start and stop by id, delayed stops, the listener table, the
// banks and the final fade before a reset.
#include "Quarto/QAI/QAIBasic.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAISoundId.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAIStream.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASEffectLine.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "qstl/audio/output.h"
#include "qstl/dvd/dvd.h"

using QAInter::AudioSettings;

namespace {

QAIBasic::AudioSwitch gAudioSwitch = &qstl::audio::is_enabled;
QAIBasic::Hook gRegisterBanksHook = &QAIBasic::registerBanks;
QAIBasic::Hook gStartBanksHook = &QAIBasic::loadBanksAtStart;
QAIBasic::Hook gFrameBanksHook = &QAIBasic::loadBanksLater;
QAIBasic::Hook gStartSequenceHook = &QAInter::SeqControl::startEffectSequence;
QAIBasic::Starter gStarters[4] = {};
// Mounted once, by the audio system that finds none mounted; that system
// unmounts it when it goes.
QKRArchive* gSequenceArchive = nullptr;
const QAIBasic* gArchiveOwner = nullptr;

constexpr float kSilentLevel = std::numeric_limits<float>::min();
constexpr std::uint32_t kBankTableSize = 256;
// Written by the fade callback on the audio thread; single stores.
volatile std::uint8_t gSystemState = QAIBasic::kFinished;

// Every listener starts at the same place: 50 units in front of the origin,
// looking at it.
const Vec kDefaultPosition{0.0f, 0.0f, -50.0f};
const Vec kDefaultSecond{0.0f, 0.0f, -50.0f};
Mtx gDefaultView;

char* joinPath(const char* a, const char* b, QKRHeap* heap) {
  const std::size_t length = std::strlen(a) + std::strlen(b) + 1;
  auto* out = static_cast<char*>(QKRHeap::allocFrom(static_cast<std::uint32_t>(length), 0, heap));
  if (out != nullptr) std::snprintf(out, length, "%s%s", a, b);
  return out;
}

template <typename T>
T* makeOn(QKRHeap* heap) {
  void* block = QKRHeap::allocFrom(static_cast<std::uint32_t>(sizeof(T)), 32, heap);
  return block != nullptr ? new (block) T() : nullptr;
}

template <typename T>
void destroy(T*& object) {
  if (object == nullptr) return;
  object->~T();
  QKRHeap::free(object, nullptr);
  object = nullptr;
}

// Handles: on the audio heap, or on the engine heap when there is none.
template <typename T>
T* makeHandle() {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) heap = QASKernel::getEngineHeap();
  return heap != nullptr ? makeOn<T>(heap) : nullptr;
}

// The controls' handles come from the current audio system's factories,
// which may make handles of derived classes: the block to give back starts
// at the whole object.
QAISe* makeSe() {
  QAIBasic* system = QAIBasic::getCurrent();
  return system != nullptr ? system->newSe() : nullptr;
}
QAISequence* makeSequence() {
  QAIBasic* system = QAIBasic::getCurrent();
  return system != nullptr ? system->newSequence() : nullptr;
}
QAIStream* makeStream() {
  QAIBasic* system = QAIBasic::getCurrent();
  return system != nullptr ? system->newStream() : nullptr;
}
template <typename T>
void dropHandle(T* handle) {
  void* block = dynamic_cast<void*>(handle);
  handle->~T();
  QKRHeap::free(block, nullptr);
}

float actorFx(std::uint32_t actorInfo) {
  QAIBasic* system = QAIBasic::getCurrent();
  return system != nullptr ? system->getActorFx(actorInfo) : 0.0f;
}

}  // namespace

QAIBasic* QAIBasic::sCurrent = nullptr;

QAIBasic::QAIBasic() {
  sCurrent = this;
  AudioSettings::setAudioHeap(QASKernel::getEngineHeap());
}

QAIBasic::~QAIBasic() {
  destroyControls();
  if (gArchiveOwner == this) {
    if (gSequenceArchive != nullptr) gSequenceArchive->dismount();
    gSequenceArchive = nullptr;
    gArchiveOwner = nullptr;
  }
  if (sCurrent == this) sCurrent = nullptr;
}

void QAIBasic::destroyControls() {
  destroy(mStreamControl);
  destroy(mSeqControl);
  destroy(mSeControl);
  QAInter::SeControl::setFactory(nullptr, nullptr);
  QAInter::SeqControl::setFactory(nullptr, nullptr);
  QAInter::StreamControl::setFactory(nullptr, nullptr);
}

void QAIBasic::setAudioSwitch(AudioSwitch audioSwitch) {
  gAudioSwitch = audioSwitch != nullptr ? audioSwitch : &qstl::audio::is_enabled;
}
bool QAIBasic::isAudioEnabled() { return gAudioSwitch(); }

void QAIBasic::setRegisterBanksHook(Hook hook) {
  gRegisterBanksHook = hook != nullptr ? hook : &QAIBasic::registerBanks;
}
void QAIBasic::setStartBanksHook(Hook hook) {
  gStartBanksHook = hook != nullptr ? hook : &QAIBasic::loadBanksAtStart;
}
void QAIBasic::setFrameBanksHook(Hook hook) {
  gFrameBanksHook = hook != nullptr ? hook : &QAIBasic::loadBanksLater;
}
void QAIBasic::setStartSequenceHook(Hook hook) {
  gStartSequenceHook = hook != nullptr ? hook : &QAInter::SeqControl::startEffectSequence;
}

void QAIBasic::resetProcessState() {
  sCurrent = nullptr;
  gAudioSwitch = &qstl::audio::is_enabled;
  gRegisterBanksHook = &QAIBasic::registerBanks;
  gStartBanksHook = &QAIBasic::loadBanksAtStart;
  gFrameBanksHook = &QAIBasic::loadBanksLater;
  gStartSequenceHook = &QAInter::SeqControl::startEffectSequence;
  gSystemState = kFinished;
  gSequenceArchive = nullptr;
  gArchiveOwner = nullptr;
  for (QAIBasic::Starter& s : gStarters) s = nullptr;
  QAInter::SeControl::setFactory(nullptr, nullptr);
  QAInter::SeqControl::setFactory(nullptr, nullptr);
  QAInter::StreamControl::setFactory(nullptr, nullptr);
}

QKRArchive* QAIBasic::getSequenceArchive() { return gSequenceArchive; }

QAISound** QAIBasic::getEffectSequenceSlot() {
  return mSeqControl != nullptr ? mSeqControl->getEffectSequenceSlot() : nullptr;
}

QAISound** QAIBasic::getDefaultSequenceSlot(std::uint32_t player) {
  return mSeqControl != nullptr && player < QAInter::SeqControl::kPlayers
             ? mSeqControl->getDefaultSlot(player)
             : nullptr;
}

void QAIBasic::setOutputMode(std::uint8_t mode) {
  mOutputModeCopy = mode;
  QASDriver::setOutputMode(mode == 0 ? 0 : (mode == 2 ? 2 : 1));
}

void QAIBasic::setOptionFlag(bool on) {
  mSystemFlags = static_cast<std::uint8_t>(on ? (mSystemFlags | 0x10) : (mSystemFlags & ~0x10));
}

void QAIBasic::setSetupData(void* data, std::uint32_t size) {
  mSetupData = data;
  mSetupSize = size;
  mLoadMode = 4;
}

void QAIBasic::setStarter(std::uint32_t kind, Starter starter) {
  if (kind < 4 && kind != 1) gStarters[kind] = starter;
}

bool QAIBasic::startSoundById(std::uint32_t id, QAISound** handleSlot, const QAISoundActor* actor,
                              std::uint32_t fadeFrames, std::uint8_t listener) {
  if (!isAudioEnabled()) return false;
  const std::uint32_t kind = id >> 30;
  if (kind == 0) return startSe(id, handleSlot, actor, fadeFrames, listener);
  if (kind == 1) return false;
  if (kind == 2) {
    if ((mSystemFlags & 2) != 0) return false;
    // The effect sequence's own number is not started a second time.
    const QAISound* effects = mSeqControl != nullptr ? mSeqControl->getEffectSequence() : nullptr;
    if (effects != nullptr && QAInter::soundNumber(effects->mSoundId) == QAInter::soundNumber(id)) {
      return false;
    }
    if (handleSlot == nullptr) {
      if (const QAInter::SoundInfo* info = QAInter::soundInfoTable().find(id)) {
        handleSlot = getDefaultSequenceSlot(info->playerIndex());
      }
    }
  }
  if (kind == 3 &&
      ((mSystemFlags & 4) != 0 || (mStreamControl != nullptr && mStreamControl->isDisabled()))) {
    return false;
  }
  Starter starter = gStarters[kind];
  return starter != nullptr && starter(this, id, handleSlot, actor, fadeFrames, listener);
}

bool QAIBasic::startSe(std::uint32_t id, QAISound** handleSlot, const QAISoundActor* actor,
                       std::uint32_t fadeFrames, std::uint8_t listener) {
  if (!isAudioEnabled()) return false;
  Starter starter = gStarters[0];
  return starter != nullptr && starter(this, id, handleSlot, actor, fadeFrames, listener);
}

void QAIBasic::haltSound(QAISound* sound, std::uint32_t fadeFrames) {
  if (!isAudioEnabled() || sound == nullptr) return;
  switch (sound->mSoundId >> 30) {
    case 0:
      if (mSeControl != nullptr) mSeControl->stopEffect(static_cast<QAISe*>(sound), fadeFrames);
      break;
    case 2:
      if (mSeqControl != nullptr) {
        mSeqControl->stopSequence(static_cast<QAISequence*>(sound), fadeFrames);
      }
      break;
    case 3:
      if (mStreamControl != nullptr) {
        mStreamControl->stopStream(static_cast<QAIStream*>(sound), fadeFrames);
      }
      break;
    default:
      break;
  }
}

void QAIBasic::stopSeCategory(std::uint32_t category) {
  if (!isAudioEnabled() || mSeControl == nullptr) return;
  mSeControl->stopCategory(category);
}

void QAIBasic::haltSoundsWithId(std::uint32_t id) {
  if (!isAudioEnabled()) return;
  switch (id >> 30) {
    case 0:
      if (mSeControl != nullptr) mSeControl->stopCategory(QAInter::soundCategory(id), id);
      break;
    case 2:
      if (mSeqControl != nullptr) {
        for (std::uint32_t p = 0; p < QAInter::SeqControl::kPlayers; ++p) {
          QAISequence* s = mSeqControl->getPlayer(p).handle;
          if (s != nullptr && s->mSoundId == id) mSeqControl->stopSequence(s, 0);
        }
      }
      break;
    case 3:
      if (mStreamControl != nullptr) {
        QAIStream* s = mStreamControl->getStreamHandle();
        if (s != nullptr && s->mState != QAInter::StreamControl::kFree && s->mSoundId == id) {
          mStreamControl->stopStream(s, 0);
        }
      }
      break;
    default:
      break;
  }
}

void* QAIBasic::copyToAudioHeap(const void* data, std::uint32_t size) {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr || data == nullptr) return nullptr;
  void* block = QKRHeap::allocFrom(size, 32, heap);
  if (block != nullptr) std::memcpy(block, data, size);
  return block;
}

void QAIBasic::loadFileToHeapTail(const char* path, void** out, std::uint32_t* sizeOut) {
  *out = nullptr;
  if (sizeOut != nullptr) *sizeOut = 0;
  QKRHeap* engine = QASKernel::getEngineHeap();
  if (engine == nullptr || path == nullptr) return;
  QKRDvdFile file;
  if (!file.open(path)) return;
  const auto length = static_cast<std::uint32_t>(file.fileSize());
  file.close();
  if (length == 0) return;
  // Disc reads come in 32-byte units: the block holds the rounded length.
  const std::uint32_t rounded = (length + 31u) & ~31u;
  void* block = QKRHeap::allocFrom(rounded, -32, engine);
  if (block == nullptr) return;
  if (QKRDvdRipper::loadToMainRam(path, block, 0, rounded, engine, 2, 0, nullptr, nullptr) ==
      nullptr) {
    QKRHeap::free(block, engine);
    return;
  }
  *out = block;
  if (sizeOut != nullptr) *sizeOut = length;
}

void QAIBasic::freeHeapTail(void* block) {
  QKRHeap* engine = QASKernel::getEngineHeap();
  if (block != nullptr && engine != nullptr) engine->freeTail();
}

QAISequence* QAIBasic::newSequence() { return makeHandle<QAISequence>(); }
QAISe* QAIBasic::newSe() { return makeHandle<QAISe>(); }
QAIStream* QAIBasic::newStream() { return makeHandle<QAIStream>(); }

void QAIBasic::setSeqCallback() { QASTrack::setSeqCallback(&QAIBasic::seqCallback); }

bool QAIBasic::getActorFlag(std::uint32_t actorInfo) { return actorInfo != 0; }
std::uint32_t QAIBasic::getVariantOffset(std::uint32_t actorInfo) { return actorInfo != 0 ? 1 : 0; }
float QAIBasic::getActorFx(std::uint32_t actorInfo) { return actorInfo != 0 ? 1.0f : 0.0f; }

void QAIBasic::applyTableEntry(QAISound* sound) {
  if (sound == nullptr || sound->mInfo == nullptr) return;
  const std::uint8_t flags = QAInter::soundInfoTable().getTableFlags(sound->mSoundId);
  const QAInter::SoundInfo& info = *sound->mInfo;
  if ((flags & QAInter::kTableVolume) != 0) {
    sound->setVolume(static_cast<float>(info.volume()) / 127.0f, 0, 1);
  }
  if ((flags & QAInter::kTableFx) != 0) {
    sound->setFxMix(static_cast<float>(info.fx()) / 127.0f, 0, 1);
  }
  if ((flags & QAInter::kTablePitch) != 0) sound->setPitch(info.pitch(), 0, 1);
}

bool QAIBasic::initDriver(QKRHeap* heap, std::uint32_t auxiliarySize) {
  if (!QASKernel::initMemory(heap, 8192)) return false;
  QASKernel::getAramRoot()->setRange(0x4000, auxiliarySize);
  if (!QASTrack::initPool(AudioSettings::getTrackPoolSize())) return false;
  if (!QASDiscTask::createThread(AudioSettings::getTaskThreadPriority(), 128, 4096)) return false;
  if (!QASAudioThread::create(AudioSettings::getAudioThreadPriority())) return false;
  setSeqCallback();
  QASDriver::setOutputVolumeAndLevel(AudioSettings::getInitialOutputVolume(),
                                     AudioSettings::getInitialMixerLevel());
  markRunning();
  return true;
}

void QAIBasic::markRunning() { gSystemState = kRunning; }

bool QAIBasic::initInterface() {
  QKRHeap* engine = QASKernel::getEngineHeap();
  if (engine == nullptr) return false;
  // 1. The audio heap.
  if (AudioSettings::getAudioHeapSize() != 0) {
    QKRHeap* audio = QKRSolidHeap::create(AudioSettings::getAudioHeapSize(), engine, false);
    if (audio == nullptr) return false;
    AudioSettings::setAudioHeap(audio);
  } else {
    AudioSettings::setAudioHeap(engine);
  }
  QKRHeap* audio = AudioSettings::getAudioHeap();
  // 2. The bank and stream folders under the resource folder.
  mBankPath = joinPath(AudioSettings::getAudioResPath(), AudioSettings::getBankPath(), engine);
  mStreamPath = joinPath(AudioSettings::getAudioResPath(), AudioSettings::getStreamPath(), engine);
  if (mBankPath == nullptr || mStreamPath == nullptr) return false;
  // 3. The sequence archive, read from the disc entry by entry. Without it
  // sequences find no data, and everything else still runs.
  if (gSequenceArchive == nullptr) {
    char path[256];
    if (QAInter::SeqControl::buildArchivePath(path, sizeof path) &&
        qstl::dvd::path_to_entry(path) >= 0) {
      gSequenceArchive = QKRArchive::mount(path, QKRArchive::kMountDvd, audio, 1);
      if (gSequenceArchive != nullptr) gArchiveOwner = this;
    }
  }
  // 4. The setup file; its end registers the banks while their data is in
  // memory.
  if (!isAudioEnabled()) return false;
  if (AudioSettings::getSetupEndHook() == nullptr) {
    AudioSettings::setSetupEndHook(&QAIBasic::onSetupEnd);
  }
  if (mLoadMode == 2) {
    if (!mSetup.load()) return false;
  } else if (mLoadMode == 4 && mSetupData != nullptr) {
    if (!mSetup.parse(mSetupData, mSetupSize)) return false;
  }
  // 5. The banks loaded at start-up.
  if ((mSystemFlags & 1) == 0 && gStartBanksHook != nullptr) gStartBanksHook(this);
  // 6. The delayed-stop table, all free.
  const std::uint32_t stops = AudioSettings::getDelayedStopCount();
  if (stops != 0) {
    mDelayedTable = static_cast<DelayedStop*>(
        QKRHeap::allocFrom(static_cast<std::uint32_t>(sizeof(DelayedStop)) * stops, 8, engine));
    if (mDelayedTable == nullptr) return false;
    for (std::uint32_t i = 0; i < stops; ++i) {
      mDelayedTable[i] = DelayedStop{i == 0 ? nullptr : &mDelayedTable[i - 1],
                                     i + 1 < stops ? &mDelayedTable[i + 1] : nullptr, nullptr, 0,
                                     {0.0f, 0.0f, 0.0f}};
    }
    mFreeStops = mDelayedTable;
  }
  // 7. The effect lines from the setup file's effect section (its block).
  const QAInter::SetupBlock& effects = mSetup.getSystemBlock();
  if (effects.data != nullptr) QASEffectLine::setUpFromSection(effects.data, effects.size, audio);
  // 8. The controls.
  if (!initControls()) return false;
  // 9. The listener table with its defaults.
  mListenerCount = AudioSettings::getListenerCount();
  if (mListenerCount != 0) {
    mListeners = static_cast<Listener*>(QKRHeap::allocFrom(
        static_cast<std::uint32_t>(sizeof(Listener)) * mListenerCount, 8, engine));
    if (mListeners == nullptr) return false;
    const Vec up{0.0f, 1.0f, 0.0f};
    const Vec target{0.0f, 0.0f, 0.0f};
    vesper::mtx::look_at(gDefaultView, &kDefaultPosition, &up, &target);
    for (std::uint32_t i = 0; i < mListenerCount; ++i) {
      mListeners[i] = Listener{&kDefaultPosition, &kDefaultSecond, gDefaultView};
    }
  }
  // 10. The start-up sequence.
  if (gStartSequenceHook != nullptr) gStartSequenceHook(this);
  return true;
}

bool QAIBasic::initControls() {
  if (mSeControl != nullptr) return true;
  QKRHeap* audio = AudioSettings::getAudioHeap();
  mSeqControl = makeOn<QAInter::SeqControl>(audio);
  mSeControl = makeOn<QAInter::SeControl>(audio);
  mStreamControl = makeOn<QAInter::StreamControl>(audio);
  if (mSeqControl == nullptr || mSeControl == nullptr || mStreamControl == nullptr) {
    destroyControls();
    return false;
  }
  QAInter::SeqControl::setFactory(&makeSequence, &dropHandle<QAISequence>);
  QAInter::SeControl::setFactory(&makeSe, &dropHandle<QAISe>);
  QAInter::StreamControl::setFactory(&makeStream, &dropHandle<QAIStream>);
  QAISe::setActorFxHook(&actorFx);
  const QAInter::SetupBlock& categories = mSetup.getCategoryTable();
  const QAInter::SetupBlock& streams = mSetup.getStreamTable();
  // A control that cannot get its handles or memory fails the start-up:
  // no control is left half made.
  bool ok = mSeqControl->init();
  mSeqControl->setArchiveCache(gSequenceArchive);
  ok = ok && mSeControl->init(categories.data, categories.size);
  ok = ok && mStreamControl->init();
  mStreamControl->setStreamTable(streams.data, streams.size);
  ok = ok && mSeqControl->initDataCache(
                 AudioSettings::getAutoDataSlots(), AudioSettings::getAutoDataSlotSize(),
                 AudioSettings::getStayDataSlots(), AudioSettings::getStayDataSize());
  if (!ok) destroyControls();
  return ok;
}


void QAIBasic::runDelayedStops() {
  DelayedStop* e = mUsedStops;
  while (e != nullptr) {
    DelayedStop* next = e->next;
    if (e->framesLeft != 0) --e->framesLeft;
    if (e->framesLeft == 0 || e->sound == nullptr) {
      if (e->framesLeft == 0 && e->sound != nullptr) e->sound->stop(0);
      // Unlink from the used list, back to the head of the free list.
      if (e->prev != nullptr) e->prev->next = e->next;
      if (e->next != nullptr) e->next->prev = e->prev;
      if (mUsedStops == e) mUsedStops = e->next;
      e->sound = nullptr;
      e->prev = nullptr;
      e->next = mFreeStops;
      if (mFreeStops != nullptr) mFreeStops->prev = e;
      mFreeStops = e;
    }
    e = next;
  }
}

void QAIBasic::processFrame() {
  if (!isAudioEnabled()) return;
  const std::uint8_t state = gSystemState;
  if (state == kRunning || state == kFading) {
    runDelayedStops();
    if (gFrameBanksHook != nullptr) gFrameBanksHook(this);
    if (mSeControl != nullptr) mSeControl->processFrame();
    if (mSeqControl != nullptr) mSeqControl->processFrame();
    if (mStreamControl != nullptr) mStreamControl->processFrame();
  }
  ++mFrameCount;
}

QAIBasic::DelayedStop* QAIBasic::addDelayedStop(std::uint32_t frames) {
  DelayedStop* e = mFreeStops;
  if (e == nullptr) return nullptr;
  mFreeStops = e->next;
  if (mFreeStops != nullptr) mFreeStops->prev = nullptr;
  e->prev = nullptr;
  e->next = mUsedStops;
  if (mUsedStops != nullptr) mUsedStops->prev = e;
  mUsedStops = e;
  e->sound = nullptr;
  e->framesLeft = frames;
  return e;
}

void QAIBasic::setListener(const Vec* pos, const Vec* second,
                           const float (*matrix)[4], std::uint32_t i) {
  if (mListeners == nullptr || i >= mListenerCount) return;
  mListeners[i] = Listener{pos, second, matrix};
}

const QAIBasic::Listener* QAIBasic::getListener(std::uint32_t i) const {
  return mListeners != nullptr && i < mListenerCount ? &mListeners[i] : nullptr;
}

std::uint32_t QAIBasic::getSubIndex(std::uint32_t id) {
  if (id < 0x10000000u) return 0;
  switch (id >> 28) {
    case 1: return id & 0xF;
    case 2: return id & 0xFF;
    default: return 0;
  }
}

std::uint32_t QAIBasic::getDataNumber(std::uint32_t id) {
  const QAInter::SoundInfoTable& table = QAInter::soundInfoTable();
  if ((table.getTableFlags(id) & QAInter::kTableUseDataNumber) != 0) {
    if (const QAInter::SoundInfo* info = table.find(id)) return info->dataNumber();
  }
  return QAInter::soundNumber(id);
}

std::uint8_t QAIBasic::getSystemState() const { return gSystemState; }

std::uint8_t QAIBasic::getStopState() const {
  switch (gSystemState) {
    case kRunning: return 0;
    case kFading:
    case kSilenced: return 1;
    default: return 2;
  }
}

void QAIBasic::stopAll(std::uint32_t frames, std::uint8_t stopThread) {
  if (!isAudioEnabled() || gSystemState != kRunning) return;
  if (frames < 6) frames = 5;
  mFadeTarget = mFrameCount + frames;
  mStopThread = stopThread;
  gSystemState = kFading;
  mLevel = QASDriver::getMixerLevel();
  mDirect = QASDriver::getDirectVolumeF();
  // One step per sub-frame of the fade: 7 sub-frames for each frame after
  // the first eight. For 5..7 frames the count wraps as an unsigned value.
  // With 8 frames there is no sub-frame to spread over: everything goes in
  // the first step.
  const auto subFrames = static_cast<std::uint32_t>((frames - 8) * 7);
  mLevelStep = subFrames != 0 ? mLevel / static_cast<float>(subFrames) : mLevel;
  mDirectStep = subFrames != 0 ? mDirect / static_cast<float>(subFrames) : mDirect;
  QASDriver::registerSubFrameCallback(&QAIBasic::fadeCallback, this);
}

void QAIBasic::silenceSounds() {
  for (int i = 0; i < QASVoice::kSlots; ++i) {
    QASVoiceSlot* slot = QASVoiceSlot::get(i);
    if (slot != nullptr && slot->mState == QASVoiceSlot::kPlaying) slot->drop();
  }
  QASEffectLine::clearBuffers();
  if (mSeqControl != nullptr) {
    for (std::uint32_t p = 0; p < QAInter::SeqControl::kPlayers; ++p) {
      if (QAISequence* s = mSeqControl->getPlayer(p).handle) mSeqControl->stopSequence(s, 0);
    }
  }
  if (mStreamControl != nullptr) {
    QAIStream* s = mStreamControl->getStreamHandle();
    if (s != nullptr && s->mState != QAInter::StreamControl::kFree) {
      mStreamControl->stopStream(s, 0);
    }
  }
}

std::int32_t QAIBasic::fadeCallback(void* user) {
  auto* self = static_cast<QAIBasic*>(user);
  if (self->mFrameCount == self->mFadeTarget) {
    gSystemState = kFinished;
    if (self->mStopThread == 1) QASAudioThread::stop();
    return -1;
  }
  if (self->mFrameCount == self->mFadeTarget - 4 && gSystemState == kFading) {
    self->silenceSounds();
    gSystemState = kSilenced;
    return 0;
  }
  if (gSystemState == kFading) {
    // The mixer reads a level of 0 as full scale: the fade ends at the
    // smallest positive level, which is silence.
    self->mLevel -= self->mLevelStep;
    if (!(self->mLevel > kSilentLevel)) self->mLevel = kSilentLevel;
    self->mDirect -= self->mDirectStep;
    if (self->mDirect < 0.0f) self->mDirect = 0.0f;
    QASDriver::setMixerLevel(self->mLevel);
    QASDriver::setDirectVolume(self->mDirect);
  }
  return 0;
}

// ---- banks ----

void QAIBasic::onSetupEnd(QAInter::AudioSetupFile& file) {
  QAIBasic* system = sCurrent;
  if (system == nullptr) return;
  system->mInstBanks = file.getInstBanks();
  system->mWaveBanks = file.getWaveBanks();
  if (gRegisterBanksHook != nullptr) gRegisterBanksHook(system);
  // The entries point into the file, which is released after this.
  system->mInstBanks = QAInter::BankList{};
  system->mWaveBanks = QAInter::BankList{};
}

void QAIBasic::registerBanks(QAIBasic* system) {
  if (system == nullptr) return;
  QKRHeap* audio = AudioSettings::getAudioHeap();
  const QAInter::BankList& waves = system->mWaveBanks;
  const QAInter::BankList& insts = system->mInstBanks;
  const std::uint32_t count = waves.count < kBankTableSize ? waves.count : kBankTableSize;
  if (count != 0) {
    system->mBankGroups = static_cast<std::int32_t*>(QKRHeap::allocFrom(4 * count, 4, audio));
    system->mBankStates =
        static_cast<volatile std::uint8_t*>(QKRHeap::allocFrom(count, 4, audio));
    system->mWaveLoadTimes = static_cast<std::uint32_t*>(QKRHeap::allocFrom(4 * count, 4, audio));
    if (system->mBankGroups == nullptr || system->mBankStates == nullptr ||
        system->mWaveLoadTimes == nullptr) {
      return;
    }
  }
  system->mWaveBankCount = count;
  QASBankRegistry::setWaveDir(system->mBankPath != nullptr ? system->mBankPath : "");
  QASBankRegistry::initWaveBankTable(kBankTableSize);
  QASBankRegistry::setDefaultAramHeap(QASKernel::getAramRoot());
  for (std::uint32_t i = 0; i < count; ++i) {
    const QAInter::BankListEntry& e = waves.entries[i];
    QASBankRegistry::registerWaveBank(i, e.data, e.available);
    system->mBankGroups[i] = -1;
    system->mBankStates[i] = 0;
    system->mWaveLoadTimes[i] = e.word2;
  }
  QASBankRegistry::initBankTable(kBankTableSize);
  const std::uint32_t banks = insts.count < kBankTableSize ? insts.count : kBankTableSize;
  for (std::uint32_t j = 0; j < banks; ++j) {
    QASBankRegistry::registerBank(j, insts.entries[j].data, insts.entries[j].available);
  }
  for (std::uint32_t j = 0; j < banks; ++j) {
    QASBankRegistry::assignWaveBank(j, insts.entries[j].word2);
  }
}

void QAIBasic::loadBanksAtStart(QAIBasic* system) {
  if (system == nullptr || system->mStartBanksDone) return;
  system->mStartBanksDone = true;
  for (std::uint32_t i = 0; i < system->mWaveBankCount; ++i) {
    if (system->mWaveLoadTimes[i] == 0) system->loadWaveBank(i, 0);
  }
}

void QAIBasic::loadBanksLater(QAIBasic* system) {
  if (system == nullptr || system->mLaterBanksDone) return;
  system->mLaterBanksDone = true;
  for (std::uint32_t i = 0; i < system->mWaveBankCount; ++i) {
    if (system->mWaveLoadTimes[i] == 1) system->loadWaveBank(i, 0);
  }
}

void QAIBasic::loadWaveBank(std::uint32_t bank, std::uint32_t group) {
  if (!isAudioEnabled() || bank >= mWaveBankCount) return;
  if (!QASBankRegistry::loadWaveArc(bank, group, nullptr)) return;
  mLastBankLoad = -1;
  mBankStates[bank] = 1;
  mBankGroups[bank] = static_cast<std::int32_t>(group);
  QASDiscTask::postNotify(static_cast<std::int32_t>((bank << 16) + group),
                          const_cast<std::int32_t*>(&mLastBankLoad), &QAIBasic::onBankLoaded);
}

void QAIBasic::onBankLoaded(std::int32_t value) {
  QAIBasic* system = sCurrent;
  if (system == nullptr || value < 0) return;
  const auto bank = static_cast<std::uint32_t>(value) >> 16;
  if (bank < system->mWaveBankCount) system->mBankStates[bank] = 2;
}

std::int32_t QAIBasic::getWaveBankGroup(std::uint32_t bank) const {
  return bank < mWaveBankCount ? mBankGroups[bank] : -1;
}

std::uint8_t QAIBasic::getWaveBankState(std::uint32_t bank) const {
  return bank < mWaveBankCount ? mBankStates[bank] : 0;
}

// ---- sequence callback ----

std::uint16_t QAIBasic::seqCallback(QASTrack* track, std::uint16_t code) {
  QAIBasic* system = sCurrent;
  if (system == nullptr || track == nullptr) return 0;
  switch (code) {
    case 127:
      if (system->mSeControl != nullptr) {
        QASTrack::writePortByPath(track, 0, system->mSeControl->getCurrentSet());
      }
      break;
    case 1: {
      if (system->mSeControl == nullptr || track->mParamBlock == nullptr) break;
      const QAInter::SeControl::LastSent* last =
          system->mSeControl->getLastSent(track->mId & 0xFF);
      if (last == nullptr) break;
      using P = QAInter::EffectTracks;
      QASTrackParamBlock& b = *track->mParamBlock;
      b.setValue(1, last->values[P::kVolume]);
      b.setValue(8, last->values[P::kPan]);
      b.setValue(2, last->values[P::kPitch]);
      b.setValue(4, last->values[P::kFx]);
      b.setValue(16, system->mOutputModeCopy == 2 ? last->values[P::kDolby] : 0.0f);
      break;
    }
    case 0:
      if (system->mSeqControl != nullptr) system->mSeqControl->registerTrack(track);
      break;
    default:
      break;
  }
  return 0;
}
