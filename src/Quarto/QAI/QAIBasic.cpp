// The audio system's start-up: engine and interface start-up, the
// sequence archive, the controls it owns and the handles they use, the
// listener defaults and the hooks the game may replace.
#include "Quarto/QAI/QAIBasic.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "QAI/QAIBasicShared.h"
#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAI/QAIStream.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASEffectLine.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "qstl/audio/output.h"
#include "qstl/dvd/dvd.h"

using QAInter::AudioSettings;

namespace QAInter::basic {

// Brings the audio system up and takes it down. The constructor makes its object the current one,
// initDriver starts memory, tracks, disc task and audio thread, and initInterface then builds
// heap, paths, archive, setup data, banks, controls and listeners, in an order where later steps
// read what earlier ones left. The controls get their handles through static factories, which go
// through sCurrent to the object's own methods. Hooks, state and archive are globals shared by all
// systems in the process, so a replaced hook has to be set before the step that calls it.
QAIBasic::Hook gRegisterBanksHook = &QAIBasic::registerBanks;
QAIBasic::Hook gFrameBanksHook = &QAIBasic::loadBanksLater;
QAIBasic::Starter gStarters[4] = {};
volatile std::uint8_t gSystemState = QAIBasic::kFinished;

}  // namespace QAInter::basic

using QAInter::basic::gFrameBanksHook;
using QAInter::basic::gRegisterBanksHook;
using QAInter::basic::gStarters;
using QAInter::basic::gSystemState;

namespace {

QAIBasic::AudioSwitch gAudioSwitch = &qstl::audio::is_enabled;
QAIBasic::Hook gStartBanksHook = &QAIBasic::loadBanksAtStart;
QAIBasic::Hook gStartSequenceHook = &QAInter::SeqControl::startEffectSequence;
// Mounted once, by the audio system that finds none mounted; that system
// unmounts it when it goes.
QKRArchive* gSequenceArchive = nullptr;
// Tells the destructor whether this object mounted the archive. A second system that finds it
// mounted uses it but leaves it in place when it goes.
const QAIBasic* gArchiveOwner = nullptr;

// Every listener starts at the same place: 50 units in front of the origin,
// looking at it.
const Vec kDefaultPosition{0.0f, 0.0f, -50.0f};
const Vec kDefaultSecond{0.0f, 0.0f, -50.0f};
Mtx gDefaultView;

// No separator is put between the parts, so the first has to end in one if the path needs it: "a/"
// and "b" give "a/b", in 2 + 1 + 1 = 4 bytes with the terminator. Returns null when the heap gives
// no block.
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

// Takes the pointer by reference and clears it, so a second call does nothing. destroyControls
// relies on this when only some controls were made and when the destructor calls it again after a
// failed start.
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
  // Found before the destructor runs: dynamic_cast to void* needs a live object to tell where the
  // whole object starts, and in a derived class that may differ from the handle.
  void* block = dynamic_cast<void*>(handle);
  handle->~T();
  QKRHeap::free(block, nullptr);
}

float actorFx(std::uint32_t actorInfo) {
  QAIBasic* system = QAIBasic::getCurrent();
  return system != nullptr ? system->getActorFx(actorInfo) : 0.0f;
}

}  // namespace

// The system constructed last. Static callbacks and handle factories that get no object argument
// reach their system through this.
QAIBasic* QAIBasic::sCurrent = nullptr;

QAIBasic::QAIBasic() {
  sCurrent = this;
  AudioSettings::setAudioHeap(QASKernel::getEngineHeap());
}

QAIBasic::~QAIBasic() {
  // The controls go before the archive, because initControls handed the archive pointer to the
  // sequence control.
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
  // Cleared after the controls are gone, so the factories are still set while the controls'
  // destructors run.
  QAInter::SeControl::setFactory(nullptr, nullptr);
  QAInter::SeqControl::setFactory(nullptr, nullptr);
  QAInter::StreamControl::setFactory(nullptr, nullptr);
}

void QAIBasic::setAudioSwitch(AudioSwitch audioSwitch) {
  gAudioSwitch = audioSwitch != nullptr ? audioSwitch : &qstl::audio::is_enabled;
}
bool QAIBasic::isAudioEnabled() { return gAudioSwitch(); }

// Null brings the default back instead of switching the step off, as in the other setters here. To
// skip the step, pass a function that does nothing.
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
  // Modes 0 and 2 pass through and everything else becomes 1, so 5 reaches the driver as 1. The
  // copy keeps the raw value, and seqCallback compares that with 2.
  QASDriver::setOutputMode(mode == 0 ? 0 : (mode == 2 ? 2 : 1));
}

void QAIBasic::setOptionFlag(bool on) {
  mSystemFlags = static_cast<std::uint8_t>(on ? (mSystemFlags | 0x10) : (mSystemFlags & ~0x10));
}

// Has to come before initInterface, which parses the block because of mode 4. Only the pointer is
// kept, so the data must stay valid until then.
void QAIBasic::setSetupData(void* data, std::uint32_t size) {
  mSetupData = data;
  mSetupSize = size;
  mLoadMode = 4;
}

QAISequence* QAIBasic::newSequence() { return makeHandle<QAISequence>(); }
QAISe* QAIBasic::newSe() { return makeHandle<QAISe>(); }
QAIStream* QAIBasic::newStream() { return makeHandle<QAIStream>(); }

void QAIBasic::setSeqCallback() { QASTrack::setSeqCallback(&QAIBasic::seqCallback); }

bool QAIBasic::getActorFlag(std::uint32_t actorInfo) { return actorInfo != 0; }
std::uint32_t QAIBasic::getVariantOffset(std::uint32_t actorInfo) { return actorInfo != 0 ? 1 : 0; }
float QAIBasic::getActorFx(std::uint32_t actorInfo) { return actorInfo != 0 ? 1.0f : 0.0f; }

// A failing step returns false at once and leaves the steps before it in place. The state turns to
// running only after the last one, so a first start that stops midway does not let processFrame
// drive the controls.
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

// A failure returns false where it happens and keeps what was made so far. The destructor later
// drops the controls and, if this object mounted it, the archive.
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
  // Set before load or parse, because the hook runs at the end of the setup file. A hook installed
  // earlier is kept, and then registering the banks is up to that hook.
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
      // Links the entries in both directions. With 3 stops, entry 0 has no prev, entry 1 points to
      // 0 and 2, and entry 2 has no next, which is how addDelayedStop comes to find the free list
      // empty.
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
  // The effect control stands for all three: they are made and destroyed together, so a repeat
  // call returns true and a call after a failure tries again.
  if (mSeControl != nullptr) return true;
  QKRHeap* audio = AudioSettings::getAudioHeap();
  mSeqControl = makeOn<QAInter::SeqControl>(audio);
  mSeControl = makeOn<QAInter::SeControl>(audio);
  mStreamControl = makeOn<QAInter::StreamControl>(audio);
  if (mSeqControl == nullptr || mSeControl == nullptr || mStreamControl == nullptr) {
    destroyControls();
    return false;
  }
  // Has to precede the init calls below, which take their handles from these factories.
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
