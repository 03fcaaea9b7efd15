// File: Quarto/QPA/QPAResource.h
//
// The particle resource manager: reads a "QPAC" container (converted to
// host order in place on the first load) into effect definitions
// (`QPAResource`) and textures, all allocated from the manager's heap and
// never freed one by one. Every count, offset and size of the container
// is checked before anything is built; a damaged container, or one that
// breaks the rules the steps rely on (volume type, field kind, block
// counts, key counts, divisors), leaves the manager empty and says why in
// one report line. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QPA/QPABlocks.h"
#include "Quarto/QUtility/QUTTexture.h"

class QKRHeap;
class QPAFieldBase;
struct QPAEmitterWork;
struct QPAParticle;

using QPAEmitterStep = void (*)(QPAEmitterWork*);
using QPAParticleStep = void (*)(QPAEmitterWork*, QPAParticle*);
using QPAVolumeStep = void (*)(QPAEmitterWork*);

class QPAEmitterBlock {
 public:
  explicit QPAEmitterBlock(const QPAEmitterData* data);
  std::uint32_t volumeType() const { return (mData->flags >> 8) & 7; }
  const QPAEmitterData* mData;
  QPAVolumeStep mVolume;
};

class QPAShapeBlock {
 public:
  QPAShapeBlock(const QPABaseShapeData* data, QKRHeap* heap);
  std::uint32_t shape() const { return mData->flags & 0xF; }
  bool texAnimated() const { return (mData->texAnmFlags & 1) != 0; }
  std::uint32_t texType() const { return (mData->texAnmFlags >> 2) & 7; }
  bool prmAnimated() const { return (mData->colourAnmFlags & 0x02) != 0; }
  bool envAnimated() const { return (mData->colourAnmFlags & 0x08) != 0; }
  std::uint32_t colourType() const { return (mData->colourAnmFlags >> 4) & 7; }

  const QPABaseShapeData* mData;
  const float* mTexScroll = nullptr;          // ten values, or null
  const std::uint8_t* mTexIndices = nullptr;  // texKeyCount entries, or null
  std::uint8_t (*mPrmTable)[4] = nullptr;     // colourLastFrame + 1 entries
  std::uint8_t (*mEnvTable)[4] = nullptr;
};

class QPAExtraShapeBlock {
 public:
  explicit QPAExtraShapeBlock(const QPAExtraShapeData* data);
  const QPAExtraShapeData* mData;
  float mAlphaInRate, mAlphaOutRate;
  float mScaleInRateX, mScaleInRateY, mScaleOutRateX, mScaleOutRateY;
};

class QPAChildShapeBlock {
 public:
  explicit QPAChildShapeBlock(const QPAChildShapeData* data) : mData(data) {}
  const QPAChildShapeData* mData;
};

class QPAExtraTextureBlock {
 public:
  explicit QPAExtraTextureBlock(const QPAExtraTextureData* data) : mData(data) {}
  const QPAExtraTextureData* mData;
};

class QPAFieldBlock {
 public:
  QPAFieldBlock(const QPAFieldData* data, QKRHeap* heap);
  std::uint32_t kind() const { return mData->flags & 0xF; }
  // Copies position, direction and magnitude from the block again.
  void refresh();
  const QPAFieldData* mData;
  QPAFieldBase* mField;
  float mFadeInRate, mFadeOutRate;
  float mPosition[3], mDirection[3], mMagnitude;
};

class QPAKeyBlock {
 public:
  explicit QPAKeyBlock(const QPAKeyData* data)
      : mData(data), mKeys(reinterpret_cast<const QPAKeyFrame*>(data + 1)) {}
  // The curve's value at an emitter frame (loop applied).
  float calc(float frame) const;
  const QPAKeyData* mData;
  const QPAKeyFrame* mKeys;
};

class QPATexture {
 public:
  // The image's palette, if it has one, is made in `heap`.
  QPATexture(const std::uint8_t* entry, std::uint32_t imageSize, QKRHeap* heap);
  virtual ~QPATexture();
  const char* getName() const { return reinterpret_cast<const char*>(mEntry + 12); }
  QUTTexture mTexture;
  const std::uint8_t* mEntry;
};

// The seven step lists of a resource; each runs from its last entry.
enum QPAStepList : std::uint8_t {
  kQPAEmitterCalc,
  kQPAParticleCalc,
  kQPAChildCalc,
  kQPAEmitterDraw,
  kQPAParticleDraw,
  kQPAEmitterChildDraw,
  kQPAChildDraw,
};

class QPAResource {
 public:
  // One frame of an emitter; true when it has ended.
  bool calc(QPAEmitterWork* work, class QPAEmitter* emitter);
  void calcKey(QPAEmitterWork* work);
  void calcField(QPAEmitterWork* work, QPAParticle* particle);
  void draw(QPAEmitterWork* work, class QPAEmitter* emitter);
  void drawParticles(QPAEmitterWork* work);
  void drawChildren(QPAEmitterWork* work);
  void setParticleTev(QPAEmitterWork* work);
  void setChildTev(QPAEmitterWork* work);
  // Chooses the seven lists from the blocks (done by the reader).
  void buildSteps(QKRHeap* heap);

  QPAEmitterStep* mEmitterCalc = nullptr;
  QPAParticleStep* mParticleCalc = nullptr;
  QPAParticleStep* mChildCalc = nullptr;
  QPAEmitterStep* mEmitterDraw = nullptr;
  QPAParticleStep* mParticleDraw = nullptr;
  QPAEmitterStep* mEmitterChildDraw = nullptr;
  QPAParticleStep* mChildDraw = nullptr;
  std::uint8_t mEmitterCalcCount = 0, mParticleCalcCount = 0, mChildCalcCount = 0;
  std::uint8_t mEmitterDrawCount = 0, mParticleDrawCount = 0, mEmitterChildDrawCount = 0;
  std::uint8_t mChildDrawCount = 0;

  QPAShapeBlock* mBaseShape = nullptr;
  QPAExtraShapeBlock* mExtraShape = nullptr;
  QPAChildShapeBlock* mChildShape = nullptr;
  QPAExtraTextureBlock* mExtraTexture = nullptr;
  QPAEmitterBlock* mEmitter = nullptr;
  QPAFieldBlock** mFields = nullptr;
  QPAKeyBlock** mKeys = nullptr;
  const std::uint16_t* mTexTable = nullptr;
  std::uint16_t mTexTableCount = 0;
  std::uint8_t mFieldCount = 0, mKeyCount = 0;
  std::uint8_t mRecorded = 0;
  std::int16_t mId = 0;
};

class QPAResourceManager {
 public:
  static constexpr std::uint32_t kVersion = 0x322D3130;

  // Reads the container of `size` bytes (converting it in place first).
  QPAResourceManager(void* container, std::uint32_t size, QKRHeap* heap);
  void load(void* container, std::uint32_t size);

  QPAResource* getResource(std::uint16_t id) const;
  std::uint32_t getUserWord(std::uint16_t id) const;
  const void* swapTexture(const void* header, const char* name);
  void registerResource(QPAResource* resource);
  void registerTexture(QPATexture* texture);
  // The texture of a resource's texture index; null when the index or the
  // texture number it names is out of range.
  QPATexture* getTexture(const QPAResource* resource, std::uint32_t index) const;

  std::uint16_t getResourceCount() const { return mResourceCount; }
  std::uint16_t getTextureCount() const { return mTextureCount; }

  QKRHeap* mHeap;
  QPAResource** mResources = nullptr;
  QPATexture** mTextures = nullptr;
  std::uint16_t mResourceCapacity = 0, mResourceCount = 0;
  std::uint16_t mTextureCapacity = 0, mTextureCount = 0;
};
