// The block objects a resource is built from: the emitter block's volume
// step, the base shape's colour tables, the extra shape's rates and the
// field blocks.
#include <cstddef>
#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QPA/QPAField.h"
#include "Quarto/QPA/QPASteps.h"

// These checks tie the structs to the byte layout of the resource, since the blocks cast raw data
// to them and read the fields in place. A field added or resized without keeping the offsets would
// make later reads take the wrong bytes.
static_assert(offsetof(QPAEmitterData, initVelOmni) == 52);
static_assert(offsetof(QPAEmitterData, rotation) == 104);
static_assert(offsetof(QPAEmitterData, rateStep) == 120);
static_assert(offsetof(QPABaseShapeData, blend) == 24);
static_assert(offsetof(QPABaseShapeData, colourLastFrame) == 36);
static_assert(offsetof(QPABaseShapeData, animOffsetRange) == 46);
// The optional scroll block begins right after this struct, which is why QPAShapeBlock starts its
// offset at 52.
static_assert(sizeof(QPABaseShapeData) == 52);
static_assert(offsetof(QPAExtraShapeData, cycleX) == 40);
static_assert(offsetof(QPAExtraShapeData, rotDirRatio) == 92);
static_assert(offsetof(QPAChildShapeData, prmColour) == 52);
static_assert(offsetof(QPAChildShapeData, timing) == 60);
static_assert(offsetof(QPAChildShapeData, rotSpeed) == 70);
static_assert(offsetof(QPAExtraTextureData, scaleExp) == 36);
static_assert(offsetof(QPAFieldData, cycle) == 64);
static_assert(sizeof(QPAKeyData) == 12 && sizeof(QPAKeyFrame) == 16);

namespace {

// Indexed directly by the emitter's volume type, so the order is part of the data format: 0 is the
// cube, 6 the line.
constexpr QPAVolumeStep kVolumeSteps[7] = {QPAVolumeCube,  QPAVolumeSphere, QPAVolumeCylinder,
                                           QPAVolumeTorus, QPAVolumePoint,  QPAVolumeCircle,
                                           QPAVolumeLine};

// The negated test sends NaN to 0 along with zero and negatives, so the cast to int sees only
// values between 0 and 255. Fractions are dropped: 127.9 gives 127.
std::uint8_t clampColour(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(v));
}

// A key of a colour list: frame, then R, G, B, A.
struct ColourKey {
  std::uint16_t frame;
  std::uint8_t rgba[4];
};

// Offset counts bytes from the start of the base shape data and keys lie 6 bytes apart, so key 2
// of a list at offset 60 is read at 72. Copying by memcpy makes no demand on the alignment of the
// list.
ColourKey readKey(const QPABaseShapeData* data, std::int16_t offset, std::uint32_t index) {
  ColourKey key;
  const auto* at = reinterpret_cast<const std::uint8_t*>(data) + offset + 6 * index;
  std::memcpy(&key.frame, at, 2);
  std::memcpy(key.rgba, at + 2, 4);
  return key;
}

// The table of last frame + 1 colours from a key list (see the header of
// QPAResource.h for the ownership of what is allocated here).
std::uint8_t (*buildColourTable(const QPABaseShapeData* data, std::int16_t offset, std::uint8_t count,
                                QKRHeap* heap))[4] {
  // Frames run from 0 to last inclusive. A negative last frame or an empty key list yields no
  // table, as does a failed allocation, so a caller can be left with null.
  const std::int32_t last = data->colourLastFrame;
  if (last < 0 || count == 0) return nullptr;
  auto* table = static_cast<std::uint8_t(*)[4]>(
      QKRHeap::alloc(static_cast<std::uint32_t>(last + 1) * 4, 4, heap));
  if (table == nullptr) return nullptr;
  ColourKey key = readKey(data, offset, 0);
  // The running colour starts at the first key with zero slope, so frames ahead of that key hold
  // its colour.
  float c[4], s[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) c[i] = key.rgba[i];
  std::uint32_t next = 0;
  for (std::int32_t f = 0; f <= last; ++f) {
    // Once the keys run out, k is a zeroed placeholder; the second test of next against count
    // keeps its frame 0 from counting as a key.
    ColourKey k = next < count ? readKey(data, offset, next) : ColourKey{};
    // A key is taken only when f lands exactly on its frame, so the list has to be in strictly
    // ascending order. Copying the key's bytes into c also drops the rounding error gathered since
    // the previous key.
    if (next < count && f == k.frame) {
      for (int i = 0; i < 4; ++i) {
        table[f][i] = k.rgba[i];
        c[i] = k.rgba[i];
      }
      ++next;
      if (next < count) {
        const ColourKey n = readKey(data, offset, next);
        // Slope per frame to the next key. With red 100 at frame 10 and 200 at frame 20, inv is
        // 0.1 and the slope 10, so frame 11 stores 110.
        const float inv = 1.0f / static_cast<float>(static_cast<int>(n.frame) - static_cast<int>(k.frame));
        for (int i = 0; i < 4; ++i) {
          s[i] = (static_cast<float>(n.rgba[i]) - static_cast<float>(k.rgba[i])) * inv;
        }
      } else {
        // After the last key the slope is zero, which holds its colour to the end of the table.
        for (float& v : s) v = 0.0f;
      }
    } else {
      for (int i = 0; i < 4; ++i) {
        c[i] += s[i];
        table[f][i] = clampColour(c[i]);
      }
    }
  }
  return table;
}

}  // namespace

// A type of 7 or more leaves mVolume null instead of reading past the step table.
QPAEmitterBlock::QPAEmitterBlock(const QPAEmitterData* data) : mData(data), mVolume(nullptr) {
  const std::uint32_t type = volumeType();
  if (type < 7) mVolume = kVolumeSteps[type];
}

QPAShapeBlock::QPAShapeBlock(const QPABaseShapeData* data, QKRHeap* heap) : mData(data) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  std::uint32_t at = 52;
  // Bit 24 marks a scroll block of ten floats, 40 bytes, which pushes the texture index list from
  // 52 to 92.
  if (data->flags & (1u << 24)) {
    mTexScroll = reinterpret_cast<const float*>(bytes + 52);
    at = 92;
  }
  if (texAnimated()) mTexIndices = bytes + at;
  if (prmAnimated()) mPrmTable = buildColourTable(data, data->prmKeyOffset, data->prmKeyCount, heap);
  if (envAnimated()) mEnvTable = buildColourTable(data, data->envKeyOffset, data->envKeyCount, heap);
}

// Turns each ramp into a slope once, so the per-particle steps only multiply and add. A ramp of
// zero length takes the rate 1 to avoid a division by zero. Fading in from 0.2 to a base of 1.0 by
// ratio 0.25 gives 0.8 / 0.25 = 3.2.
QPAExtraShapeBlock::QPAExtraShapeBlock(const QPAExtraShapeData* d) : mData(d) {
  mAlphaInRate = d->alphaInEnd == 0.0f ? 1.0f : (d->alphaBase - d->alphaInStart) / d->alphaInEnd;
  mAlphaOutRate =
      d->alphaOutStart == 1.0f ? 1.0f : (d->alphaOutEnd - d->alphaBase) / (1.0f - d->alphaOutStart);
  if (d->scaleInEnd == 0.0f) {
    mScaleInRateX = mScaleInRateY = 1.0f;
  } else {
    mScaleInRateX = (1.0f - d->scaleInStartX) / d->scaleInEnd;
    mScaleInRateY = (1.0f - d->scaleInStartY) / d->scaleInEnd;
  }
  if (d->scaleOutStart == 1.0f) {
    mScaleOutRateX = mScaleOutRateY = 1.0f;
  } else {
    // Scale leaves 1 at scaleOutStart and reaches the end value at ratio 1: an end of 0 with a
    // start of 0.75 gives -4, and 0.25 * -4 + 1 = 0.
    mScaleOutRateX = (d->scaleOutEndX - 1.0f) / (1.0f - d->scaleOutStart);
    mScaleOutRateY = (d->scaleOutEndY - 1.0f) / (1.0f - d->scaleOutStart);
  }
}

QPAFieldBlock::QPAFieldBlock(const QPAFieldData* data, QKRHeap* heap) : mData(data) {
  const float in = data->fadeInEnd - data->enterTime;
  const float out = data->leaveTime - data->fadeOutStart;
  // Reciprocal of the fade's length: entering at 0.25 with the fade ending at 0.5 gives 4. An
  // empty span takes 1 instead of dividing by zero.
  mFadeInRate = in == 0.0f ? 1.0f : 1.0f / in;
  mFadeOutRate = out == 0.0f ? 1.0f : 1.0f / out;
  refresh();
  mField = QPAFieldBase::create(kind(), heap);
}

// Reloads the working position, direction and magnitude from the resource data, which discards
// changes made to these copies and leaves the fade rates alone.
void QPAFieldBlock::refresh() {
  for (int i = 0; i < 3; ++i) {
    mPosition[i] = mData->position[i];
    mDirection[i] = mData->direction[i];
  }
  mMagnitude = mData->magnitude;
}

QPATexture::QPATexture(const std::uint8_t* entry, std::uint32_t imageSize, QKRHeap* heap) : mEntry(entry) {
  // The image starts 32 bytes into the entry, after its header.
  mTexture.storeImage(entry + 32, 0, imageSize, heap);
}

QPATexture::~QPATexture() { mTexture.releaseOwned(); }
