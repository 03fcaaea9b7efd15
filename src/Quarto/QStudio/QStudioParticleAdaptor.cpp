// The studio's particle adaptor, its emitter callback and the creator of
// particle objects.
#include "Quarto/QStudio/QStudioParticleAdaptor.h"

#include <cstring>

#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QStudio/QStudioStageAdaptor.h"
#include "support/QSUBytes.h"

namespace QStudio_QParticle {
namespace {

// A colour channel: clamped to 0..255 and truncated.
float channel(float v) {
  // The negated test also sends NaN to 0, so the cast in channelByte only meets values from 0 to
  // 255.
  if (!(v > 0)) return 0;
  return v < 255 ? v : 255;
}

std::uint8_t channelByte(float v) { return static_cast<std::uint8_t>(channel(v)); }

// Degrees to the particle system's 16-bit angle units.
std::int16_t angle16(float degrees) { return QPAMath::truncS16(degrees / 360.0f * 65536.0f); }

}  // namespace

// The emitter holds a pointer to mCallback, which lives inside this adaptor, so it has to go
// before the adaptor does.
TAdaptor_particle::~TAdaptor_particle() { deleteEmitter(); }

// Has to run before the emitter is placed: place finds the studio control through
// mCallback.mObject. The list gives a neutral start, with no move, no turn, scale 1 and 255 for
// variables 9 to 16; index -1 ends it.
void TAdaptor_particle::prepare(const QStudio::TObject* object) {
  mCallback.mObject = object;
  const TImmediate list[] = {{0, 0.0f},   {1, 0.0f},   {2, 0.0f},   {3, 0.0f},   {4, 0.0f},   {5, 0.0f},
                             {6, 1.0f},   {7, 1.0f},   {8, 1.0f},   {9, 255.0f}, {10, 255.0f}, {11, 255.0f},
                             {12, 255.0f}, {13, 255.0f}, {14, 255.0f}, {15, 255.0f}, {16, 255.0f}, {-1, 0}};
  setVariableImmediates(list);
}

// Forgets the emitter even when there is no manager to delete it. The fade fields are left alone,
// so callers that end a fade reset them on their own.
void TAdaptor_particle::deleteEmitter() {
  if (mEmitter != nullptr && mManager != nullptr) mManager->forceDeleteEmitter(mEmitter);
  mEmitter = nullptr;
}

void TAdaptor_particle::createEmitter(std::uint32_t fadeFrames) {
  // The old emitter goes first, so a repeated begin restarts the effect and the adaptor holds one
  // emitter at most.
  deleteEmitter();
  if (mManager == nullptr) return;
  const float origin[3] = {0, 0, 0};
  // The code is split into the low 16 bits, the top byte and bits 16 to 23, in that order:
  // 0x02010005 is passed on as 0x0005, 0x02 and 0x01.
  mEmitter = mManager->createEmitter(origin, static_cast<std::uint16_t>(mEmitterCode),
                                     static_cast<std::uint8_t>(mEmitterCode >> 24),
                                     static_cast<std::uint8_t>(mEmitterCode >> 16), &mCallback, nullptr);
  if (mEmitter == nullptr) return;
  // Removal is done in beforeCalc, once the emitter has finished and its last particle is gone.
  mEmitter->mFlags |= QPAEmitter::kImmortal;
  mFadeMode = fadeFrames == 0 ? kFadeOn : kFadingIn;
  mFadeLength = fadeFrames;
  mFadeElapsed = 0;
}

// The level that place multiplies into alpha. A fade in of 60 frames gives 20/60 after 20 frames,
// a fade out of the same length 40/60. A length of 0 means no fade is running and also keeps the
// divisions below valid.
float TAdaptor_particle::fadeFactor() const {
  if (mFadeLength == 0) return 1.0f;
  const float length = static_cast<float>(mFadeLength);
  if (mFadeMode == kFadingOut) return static_cast<float>(mFadeLength - mFadeElapsed) / length;
  if (mFadeMode == kFadingIn) return static_cast<float>(mFadeElapsed) / length;
  return 1.0f;
}

void TAdaptor_particle::update(const QStudio::TObject*, std::uint32_t frames) {
  if ((mFadeMode != kFadingIn && mFadeMode != kFadingOut) || mFadeLength == 0 || mFadeElapsed >= mFadeLength) {
    return;
  }
  // The count may step past the length when several frames pass at once; the fields are reset
  // below before fadeFactor can see such a value.
  mFadeElapsed += frames;
  if (mFadeElapsed < mFadeLength) return;
  if (mFadeMode == kFadingIn) {
    mFadeMode = kFadeOn;
  } else {
    // A finished fade out removes the emitter with any particles still alive, which are at level 0
    // by now.
    deleteEmitter();
    mFadeMode = kFadeNone;
  }
  mFadeLength = 0;
  mFadeElapsed = 0;
}

void TAdaptor_particle::setEmitter(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataNumber && size >= 4) mEmitterCode = qsu::be32(data);
}

void TAdaptor_particle::beginEmitter(std::uint32_t dataType, const void*, std::uint32_t) {
  if (dataType == QStudio::kDataNone) createEmitter(0);
}

void TAdaptor_particle::beginEmitterFadeIn(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue) createEmitter(QStudio_QStage::frameCount(dataType, data, size));
}

// A soft end: emission stops but the emitter stays, and place still moves it, until beforeCalc
// finds it finished and empty. Only then is mEmitter cleared.
void TAdaptor_particle::endEmitter(std::uint32_t dataType, const void*, std::uint32_t) {
  if (dataType != QStudio::kDataNone || mEmitter == nullptr) return;
  mEmitter->mFlags |= QPAEmitter::kStopEmit;
  mEmitter->mMaxFrame = 1;
}

void TAdaptor_particle::endEmitterFadeOut(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataValue) return;
  const std::uint32_t frames = QStudio_QStage::frameCount(dataType, data, size);
  // With no frames to fade over, the emitter is deleted at once, unlike in endEmitter, which lets
  // living particles run out.
  if (frames == 0) {
    deleteEmitter();
    mFadeMode = kFadeNone;
    mFadeLength = 0;
    mFadeElapsed = 0;
    return;
  }
  const std::uint32_t mode = mFadeMode;
  mFadeMode = kFadingOut;
  // Continue from the level reached: the part k of the old fade that is
  // done maps onto the new length so that `frames` remain.
  const std::uint32_t k = mode == kFadingIn ? mFadeElapsed : mFadeLength - mFadeElapsed;
  // With no partly done fade to continue, the fade out runs its whole length from full level.
  if (mFadeElapsed == 0 || k == 0 || (mode != kFadingIn && mode != kFadingOut)) {
    mFadeLength = frames;
    mFadeElapsed = 0;
    return;
  }
  // A fade in of 60 stopped at 20 has k = 20. Fading out over 10 gives length 60 * 10 / 20 = 30
  // and elapsed 20, so the level starts at 10/30, the same third as before, with 10 frames left.
  // The product is taken in 64 bits because two 32-bit counts can overflow. As k is at most the
  // old length, the new length is at least `frames` and the subtraction cannot wrap.
  mFadeLength = static_cast<std::uint32_t>(std::uint64_t{mFadeLength} * frames / k);
  mFadeElapsed = mFadeLength - frames;
}

void TAdaptor_particle::setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataName) mParent = QStudio_QStage::findObjectByName(mSystem, data, size);
}

void TAdaptor_particle::setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) {
  QStudio_QStage::readNodeIndex(mParent, dataType, data, size, &mParentNode);
}

void TAdaptor_particle::enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType == QStudio::kDataValue) mParentOn = QStudio_QStage::switchValue(data, size);
}

// Writes the variables into the emitter before each calculation. With the parent switch on they
// are relative to the parent's node, and the control's set transform is not applied.
void TAdaptor_particle::place(QPAEmitter* e) {
  QStage::TVec3 t{value(0), value(1), value(2)};
  QStage::TVec3 r{value(3), value(4), value(5)};
  const QStage::TVec3 s{value(6), value(7), value(8)};
  if (mParentOn) {
    QStage::TMatrix34 node, local, world;
    if (mParent == nullptr || !mParent->getNodeMatrix(mParentNode, node)) {
      // Without a node matrix the place is unknown, so the emitter is hidden and keeps its old
      // transform. The flag is cleared again below as soon as a later call finds the node.
      e->mFlags |= QPAEmitter::kNotDrawn;
      return;
    }
    QStudio_QStage::composeMatrix(t, r, s, local);
    QStudio_QStage::multiplyMatrix(node, local, world);
    QPADecomposeMtx(world, e->mGlobalRotation, e->mGlobalScale, e->mGlobalTranslate);
  } else {
    const QStudio::TObject* object = mCallback.mObject;
    const QStudio::TControl* control = object != nullptr ? object->getStudioControl() : nullptr;
    if (control != nullptr && control->mTransformOnSet) {
      const float in[3] = {t.x, t.y, t.z};
      float out[3];
      QStudio::TControl::transformPosition(control->mSetMatrix, in, out);
      t = {out[0], out[1], out[2]};
      // The set transform turns the scene about y only, so its angle is added to that one
      // rotation.
      r.y += control->mSetAngle;
    }
    e->mGlobalTranslate[0] = t.x;
    e->mGlobalTranslate[1] = t.y;
    e->mGlobalTranslate[2] = t.z;
    QPAGetXYZRotateMtx(angle16(r.x), angle16(r.y), angle16(r.z), e->mGlobalRotation);
    e->mGlobalScale[0] = s.x;
    e->mGlobalScale[1] = s.y;
    e->mGlobalScale[2] = s.z;
  }
  e->mFlags &= ~QPAEmitter::kNotDrawn;
  e->mGlobalParticleScale[0] = e->mGlobalScale[0];
  e->mGlobalParticleScale[1] = e->mGlobalScale[1];
  // Alpha is cut to a whole number before the fade and again after it: 255 at half level is 127.5
  // and is stored as 127.
  const float alpha = static_cast<float>(channelByte(value(12))) * fadeFactor();
  for (int i = 0; i < 3; ++i) {
    e->mGlobalPrmColour[i] = channelByte(value(9 + i));
    e->mGlobalEnvColour[i] = channelByte(value(9 + i));
  }
  e->mGlobalPrmColour[3] = channelByte(alpha);
}

void TAdaptor_particle::TQPACallback_::beforeCalc(QPAEmitter* emitter) {
  TAdaptor_particle* a = mAdaptor;
  if ((emitter->mFlags & QPAEmitter::kEmitFinished) && emitter->getParticleCount() == 0 &&
      emitter->getChildCount() == 0) {
    if (a->mManager != nullptr) a->mManager->forceDeleteEmitter(emitter);
    // The fade state belongs to the current emitter, so it is reset only if that is the one just
    // deleted. The comparison uses the pointer's value alone; the emitter is not read after its
    // deletion.
    if (a->mEmitter == emitter) {
      a->mEmitter = nullptr;
      a->mFadeMode = kFadeNone;
      a->mFadeLength = 0;
      a->mFadeElapsed = 0;
    }
    return;
  }
  a->place(emitter);
}

bool TCreateObject::create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) {
  *object = nullptr;
  // False tells the caller that the block is of another type.
  if (block.type() != 0x51505443u) return false;  // "QPTC"
  auto* adaptor = new TAdaptor_particle(mManager, mSystem);
  if (adaptor == nullptr) return true;
  auto* made = new QStudio::TObject_particle(block, adaptor);
  if (made == nullptr) {
    delete adaptor;
    return true;
  }
  // Comes after the object is built, because prepare stores the object's address in the callback.
  adaptor->prepare(made);
  *object = made;
  return true;
}

}  // namespace QStudio_QParticle
