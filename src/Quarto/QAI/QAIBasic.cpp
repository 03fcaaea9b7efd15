// The audio system: engine and interface start-up, the per-frame drive,
// delayed stops, the listener table and the final fade before a reset.
#include "Quarto/QAI/QAIBasic.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAISoundId.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "qstl/audio/output.h"

using QAInter::AudioSettings;

namespace {

QAIBasic::AudioSwitch gAudioSwitch = &qstl::audio::is_enabled;
QAIBasic::Hook gStartBanksHook = nullptr;
QAIBasic::Hook gFrameBanksHook = nullptr;
QAIBasic::Starter gStarters[4] = {};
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

}  // namespace

QAIBasic* QAIBasic::sCurrent = nullptr;

QAIBasic::QAIBasic() {
  sCurrent = this;
  AudioSettings::setAudioHeap(QASKernel::getEngineHeap());
}

QAIBasic::~QAIBasic() {
  if (sCurrent == this) sCurrent = nullptr;
}

void QAIBasic::setAudioSwitch(AudioSwitch audioSwitch) {
  gAudioSwitch = audioSwitch != nullptr ? audioSwitch : &qstl::audio::is_enabled;
}
bool QAIBasic::isAudioEnabled() { return gAudioSwitch(); }

void QAIBasic::setStartBanksHook(Hook hook) { gStartBanksHook = hook; }
void QAIBasic::setFrameBanksHook(Hook hook) { gFrameBanksHook = hook; }

void QAIBasic::resetProcessState() {
  sCurrent = nullptr;
  gAudioSwitch = &qstl::audio::is_enabled;
  gStartBanksHook = nullptr;
  gFrameBanksHook = nullptr;
  gSystemState = kFinished;
  for (QAIBasic::Starter& s : gStarters) s = nullptr;
}

void QAIBasic::setStarter(std::uint32_t kind, Starter starter) {
  if (kind < 4 && kind != 1) gStarters[kind] = starter;
}

bool QAIBasic::startSoundById(std::uint32_t id, QAISound** handleSlot, const QAISoundActor* actor,
                              std::uint32_t fadeFrames, std::uint8_t listener) {
  if (!isAudioEnabled()) return false;
  const std::uint32_t kind = id >> 30;
  if (kind == 1) return false;
  if (kind == 2 && (mSystemFlags & 2) != 0) return false;
  if (kind == 3 && (mSystemFlags & 4) != 0) return false;
  Starter starter = gStarters[kind];
  return starter != nullptr && starter(this, id, handleSlot, actor, fadeFrames, listener);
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
  // 2. The bank and stream folders under the resource folder.
  mBankPath = joinPath(AudioSettings::getAudioResPath(), AudioSettings::getBankPath(), engine);
  mStreamPath = joinPath(AudioSettings::getAudioResPath(), AudioSettings::getStreamPath(), engine);
  if (mBankPath == nullptr || mStreamPath == nullptr) return false;
  // 4. The setup file.
  if (!isAudioEnabled()) return false;
  if (mLoadMode == 2) {
    QAInter::AudioSetupFile setup;
    if (!setup.load()) return false;
  }
  // 5. The start-up bank loader.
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
  return true;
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
  const auto subFrames = static_cast<std::uint32_t>((frames - 8) * 7);
  mLevelStep = mLevel / static_cast<float>(subFrames);
  mDirectStep = mDirect / static_cast<float>(subFrames);
  QASDriver::registerSubFrameCallback(&QAIBasic::fadeCallback, this);
}

std::int32_t QAIBasic::fadeCallback(void* user) {
  auto* self = static_cast<QAIBasic*>(user);
  if (self->mFrameCount == self->mFadeTarget) {
    gSystemState = kFinished;
    if (self->mStopThread == 1) QASAudioThread::stop();
    return -1;
  }
  if (self->mFrameCount == self->mFadeTarget - 4 && gSystemState == kFading) {
    for (int i = 0; i < QASVoice::kSlots; ++i) {
      QASVoiceSlot* slot = QASVoiceSlot::get(i);
      if (slot != nullptr && slot->mState == QASVoiceSlot::kPlaying) slot->drop();
    }
    gSystemState = kSilenced;
    return 0;
  }
  if (gSystemState == kFading) {
    self->mLevel -= self->mLevelStep;
    if (self->mLevel < 0.0f) self->mLevel = 0.0f;
    self->mDirect -= self->mDirectStep;
    if (self->mDirect < 0.0f) self->mDirect = 0.0f;
    QASDriver::setMixerLevel(self->mLevel);
    QASDriver::setDirectVolume(self->mDirect);
  }
  return 0;
}
