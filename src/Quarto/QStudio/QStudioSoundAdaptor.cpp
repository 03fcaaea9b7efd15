// The studio's sound adaptor, the registered sound starter and the
// creator of sound objects.
#include "Quarto/QStudio/QStudioSoundAdaptor.h"

#include <functional>

#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAISoundId.h"
#include "Quarto/QStudio/QStudioStageAdaptor.h"
#include "support/QSUBytes.h"

namespace QStudio_QAudio {
namespace {

TSoundStarter gSilentStarter;
// Not null at any time, so start can call through it unchecked. Until a starter is registered, the
// silent one accepts each request and leaves the handle slot as it was.
TSoundStarter* gStarter = &gSilentStarter;

bool isEffect(std::uint32_t id) { return QAInter::soundKind(id) == QAInter::SoundKind::Effect; }

// Variables 5 to 9 go to the held sound at once.
using TSoundMove = void (QAISound::*)(float, std::uint32_t);
// The cast to TAdaptor_sound holds because prepare installs these outputs on that adaptor's own
// variables. A value that arrives while no sound is held is not passed on. The 0 is the move time,
// so there is no glide.
class TVVOSetValue_ : public QStudio::TVariableValue::TOutput {
 public:
  explicit TVVOSetValue_(TSoundMove move) : mMove(move) {}
  void apply(float value, QStudio::TAdaptor* adaptor) const override {
    auto* a = static_cast<TAdaptor_sound*>(adaptor);
    if (QAISound* handle = a->mHandle; handle != nullptr) std::invoke(mMove, handle, value, 0u);
  }

 private:
  TSoundMove mMove;
};

const TVVOSetValue_ kVolume{&QAISound::moveVolume};
const TVVOSetValue_ kPan{&QAISound::movePan};
const TVVOSetValue_ kPitch{&QAISound::movePitch};
const TVVOSetValue_ kTempo{&QAISound::setTempo};
const TVVOSetValue_ kFxMix{&QAISound::moveFxMix};

}  // namespace

TSoundStarter::~TSoundStarter() = default;

void TSoundStarter::startSoundAt(QAIBasic*, std::uint32_t, QAISound**, const float*, std::uint32_t) {}

// Passing null restores the silent starter. The starter is not owned here and has to outlive its
// registration.
void setSoundStarter(TSoundStarter* starter) { gStarter = starter != nullptr ? starter : &gSilentStarter; }

TSoundStarter* getSoundStarter() { return gStarter; }

TAdaptor_sound::~TAdaptor_sound() {
  if (mHandle == nullptr) return;
  // Stopping may clear mHandle through the slot, so the pointer is copied first and compared
  // afterwards.
  QAISound* sound = mHandle;
  sound->stop(0);
  // The slot lives in this adaptor: the sound must not clear it later.
  if (mHandle == sound) sound->releaseHandle();
}

// The position starts at the origin. Variables 5 to 9 get no start value here, so a sound keeps
// its own volume, pan, pitch, tempo and effect mix until the data sets them.
void TAdaptor_sound::prepare(const QStudio::TObject*) {
  const TImmediate list[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {-1, 0}};
  setVariableImmediates(list);
  mValues[5].setOutput(&kVolume);
  mValues[6].setOutput(&kPan);
  mValues[7].setOutput(&kPitch);
  mValues[8].setOutput(&kTempo);
  mValues[9].setOutput(&kFxMix);
}

// The starter is given the address of mHandle and fills or clears the slot itself. mLocation is
// either null or mPosition, as enableLocation left it.
void TAdaptor_sound::start(std::uint32_t frames) {
  gStarter->startSoundAt(mSoundSystem, mSoundId, &mHandle, mLocation, frames);
}

// Refreshes the position first and then drives the state, so a sound started below begins at this
// frame's place.
void TAdaptor_sound::update(const QStudio::TObject* object, std::uint32_t) {
  QStage::TVec3 p{value(0), value(1), value(2)};
  if (mParentOn) {
    QStage::TMatrix34 node;
    // Without the parent's node the old position stays, and the return also skips the start below
    // for this frame.
    if (mParent == nullptr || !mParent->getNodeMatrix(mParentNode, node)) return;
    p = QStudio_QStage::transformPoint(node, p);
  } else if (const QStudio::TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
             control != nullptr && control->mTransformOnSet) {
    const float in[3] = {p.x, p.y, p.z};
    float out[3];
    QStudio::TControl::transformPosition(control->mSetMatrix, in, out);
    p = {out[0], out[1], out[2]};
  }
  mPosition[0] = p.x;
  mPosition[1] = p.y;
  mPosition[2] = p.z;
  // Only effects that are not kept are started from here. Kept effects are started once in begin,
  // and other sounds were already started in setSound.
  if (!isEffect(mSoundId) || QAInter::soundIsKept(mSoundId)) return;
  // An ending is over once the handle slot has been cleared.
  if (mState == kEnding && mHandle == nullptr) {
    mState = kIdle;
  } else if (mState != kIdle) {
    start(mFadeFrames);
    // The fade is used for one start only: after begin(30) the first update passes 30 and the
    // following ones pass 0.
    mFadeFrames = 0;
  }
}

void TAdaptor_sound::setSound(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataNumber || size < 4) return;
  mSoundId = qsu::be32(data);
  // Ids below this bound are only stored, and starting waits for begin or update. Sounds above it
  // are started now but held, so that begin can release them without delay.
  if (mSoundId < 0x40000000u) return;
  if (mHandle != nullptr) mHandle->stop(0);
  // Idle is set before the attempt, so it remains the state if the starter returns no sound.
  mState = kIdle;
  start(0);
  if (mHandle != nullptr) {
    mHandle->setHold(1);
    mState = kPrepared;
  }
}

void TAdaptor_sound::begin(std::uint32_t frames) {
  mFadeFrames = frames;
  // A sound that is not an effect has to be prepared by setSound first; with no handle there is
  // nothing to release and the state stays as it is.
  if (!isEffect(mSoundId)) {
    if (mHandle == nullptr) return;
    mHandle->startPrepared(frames);
    mState = kBegun;
    return;
  }
  // Stops the previous sound at once. An effect that is not kept is then only marked as begun, and
  // the next update starts it with the stored fade.
  if (mHandle != nullptr) mHandle->stop(0);
  if (QAInter::soundIsKept(mSoundId)) {
    start(frames);
    if (mHandle == nullptr) return;
  }
  mState = kBegun;
}

// Asks the sound to stop over the given frames but keeps the handle; update returns the state to
// idle when an effect that is not kept has let go of it.
void TAdaptor_sound::finish(std::uint32_t frames) {
  mFadeFrames = frames;
  if (mHandle != nullptr) mHandle->stop(frames);
  mState = kEnding;
}

void TAdaptor_sound::beginSound(std::uint32_t dataType, const void*, std::uint32_t) {
  if (dataType == QStudio::kDataNone) begin(0);
}

void TAdaptor_sound::beginSoundFadeIn(std::uint32_t dataType, const void* data, std::uint32_t size) {
  // Data too short for a number gives 0 frames, which begins the sound without a fade.
  if (dataType == QStudio::kDataValue) begin(QStudio_QStage::frameCount(dataType, data, size));
}

void TAdaptor_sound::endSound(std::uint32_t dataType, const void*, std::uint32_t) {
  if (dataType == QStudio::kDataNone) finish(0);
}

void TAdaptor_sound::endSoundFadeOut(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue) finish(QStudio_QStage::frameCount(dataType, data, size));
}

void TAdaptor_sound::setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataName) mParent = QStudio_QStage::findObjectByName(mSystem, data, size);
}

void TAdaptor_sound::setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  QStudio_QStage::readNodeIndex(mParent, dataType, data, size, &mParentNode);
}

void TAdaptor_sound::enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue) mParentOn = QStudio_QStage::switchValue(data, size);
}

void TAdaptor_sound::enableLocation(std::uint32_t dataType, const void* data, std::uint32_t size) {
  // Points at the member that update rewrites, not at a copy. The switch takes effect with the
  // next start, since that is where the pointer is handed on.
  if (dataType == QStudio::kDataValue) mLocation = QStudio_QStage::switchValue(data, size) ? mPosition : nullptr;
}

bool TCreateObject::create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) {
  *object = nullptr;
  // False tells the caller that the block is of another type, with *object left null.
  if (block.type() != 0x51534E44u) return false;  // "QSND"
  auto* adaptor = new TAdaptor_sound(mSoundSystem, mSystem);
  if (adaptor == nullptr) return true;
  auto* made = new QStudio::TObject_sound(block, adaptor);
  if (made == nullptr) {
    delete adaptor;
    return true;
  }
  adaptor->prepare(made);
  *object = made;
  return true;
}

}  // namespace QStudio_QAudio
