// File: Quarto/Q3D/Q3DAnm.h
//
// Animation objects made by Q3DAnmLoader from "Q3D1" animation files: joint
// transforms, material colours, texture patterns, texture SRT keys, TEV
// register keys, shape visibility, cluster weights and vertex colours. Each
// answers what its quantity is at the animation's current frame, which the
// user sets; they never advance it. The objects point into the loaded
// resource, which must outlive them; they own nothing, so the destructors
// free only the object. The tables are reached through byte pointers and
// read with unaligned loads: joint, colour, pattern, texture SRT, TEV and
// visibility tables are in host order after the file's conversion, the
// cluster and vertex-colour tables stay in the file's big-endian order.
// Q3DFrameCtrl advances a frame under one of five loop modes. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DTransformInfo.h"
#include "Quarto/QUtility/QUTNameTab.h"

struct Q3DColor;
struct Q3DColorS10;
struct Q3DTextureSRTInfo;
class Q3DMaterialTable;
class Q3DModelData;

// Loop modes of animations and of Q3DFrameCtrl.
enum : std::uint8_t {
  kQ3DLoopOnce = 0,
  kQ3DLoopOnceReset = 1,
  kQ3DLoopRepeat = 2,
  kQ3DLoopMirrorOnce = 3,
  kQ3DLoopMirrorRepeat = 4,
};

// Value tables a key track reads: f32 elements or s16 elements.
enum class Q3DKeyTable : std::uint8_t { kF32, kS16 };

// The value of a key track with count >= 2 at `frame`: the cubic Hermite
// between the two keys around it, the first or last key's value outside
// them. `track` is the track's three u16 (count, first index, tangent mode)
// and `values` the table's first element, both host order.
float Q3DGetKeyFrameInterpolation(float frame, const std::uint8_t* track, const float* values);
float Q3DGetKeyFrameInterpolation(float frame, const std::uint8_t* track,
                                  const std::int16_t* values);

class Q3DAnmBase {
 public:
  enum Kind : std::int32_t {
    kTransform = 0,
    kColor = 1,
    kTexPattern = 2,
    kCluster = 3,
    kTextureSRTKey = 4,
    kTevRegKey = 5,
    kVisibilityFull = 6,
    kVtxColor = 7,
    kTransformKey = 8,
    kTransformFull = 9,
    kColorFull = 10,
    kColorKey = 11,
    kClusterFull = 12,
    kClusterKey = 13,
    kVtxColorFull = 14,
    kVtxColorKey = 15,
  };

  virtual ~Q3DAnmBase();
  virtual std::int32_t getKind() const = 0;

  std::uint8_t getAttribute() const { return mAttribute; }
  std::int16_t getFrameMax() const { return mFrameMax; }
  float getFrame() const { return mFrame; }
  void setFrame(float frame) { mFrame = frame; }

  std::uint8_t mAttribute = 0;  // loop mode
  std::uint8_t mUnused = 0;
  std::int16_t mFrameMax = 0;
  float mFrame = 0.0f;
};

class Q3DAnmTransform : public Q3DAnmBase {
 public:
  std::int32_t getKind() const override { return kTransform; }
  virtual void getTransform(std::uint16_t joint, Q3DTransformInfo* out) const = 0;

  const std::uint8_t* mScaleValues = nullptr;        // f32
  const std::uint8_t* mRotationValues = nullptr;     // s16
  const std::uint8_t* mTranslationValues = nullptr;  // f32
  std::uint16_t mUnused16[3] = {};
  std::uint16_t mJointCount = 0;
};

class Q3DAnmTransformKey : public Q3DAnmTransform {
 public:
  ~Q3DAnmTransformKey() override;
  std::int32_t getKind() const override { return kTransformKey; }
  void getTransform(std::uint16_t joint, Q3DTransformInfo* out) const override {
    calcTransform(mFrame, joint, out);
  }
  void calcTransform(float frame, std::uint16_t joint, Q3DTransformInfo* out) const;

  std::uint32_t mRotationShift = 0;
  const std::uint8_t* mJointTable = nullptr;  // 54 bytes a joint
};

class Q3DAnmTransformFull : public Q3DAnmTransform {
 public:
  ~Q3DAnmTransformFull() override;
  std::int32_t getKind() const override { return kTransformFull; }
  void getTransform(std::uint16_t joint, Q3DTransformInfo* out) const override;

  const std::uint8_t* mJointTable = nullptr;  // 36 bytes a joint
};

class Q3DAnmColor : public Q3DAnmBase {
 public:
  ~Q3DAnmColor() override;
  std::int32_t getKind() const override { return kColor; }
  virtual void getColor(std::uint16_t entry, Q3DColor* out) const;
  // Writes each animated material's number in the model's material names
  // into the material index table (0xFFFF for an absent name).
  void searchUpdateMaterialID(const QUTNameTab& materialNames);
  void searchUpdateMaterialID(const Q3DModelData* data);

  std::uint16_t mValueCount[4] = {};  // red, green, blue, alpha
  std::uint16_t mMaterialCount = 0;
  std::uint8_t* mMaterialIndex = nullptr;  // u16 per material, written here
  QUTNameTab mMaterialNames;
  const std::uint8_t* mValues[4] = {};
  const std::uint8_t* mTrackTable = nullptr;
};

class Q3DAnmColorKey : public Q3DAnmColor {
 public:
  ~Q3DAnmColorKey() override;
  std::int32_t getKind() const override { return kColorKey; }
  void getColor(std::uint16_t entry, Q3DColor* out) const override;
};

class Q3DAnmColorFull : public Q3DAnmColor {
 public:
  ~Q3DAnmColorFull() override;
  std::int32_t getKind() const override { return kColorFull; }
  void getColor(std::uint16_t entry, Q3DColor* out) const override;
};

class Q3DAnmTexPattern : public Q3DAnmBase {
 public:
  ~Q3DAnmTexPattern() override;
  std::int32_t getKind() const override { return kTexPattern; }
  void getTexNo(std::uint16_t slot, std::uint16_t* out) const;
  void searchUpdateMaterialID(const QUTNameTab& materialNames);

  const std::uint8_t* mTexNoTable = nullptr;  // u16
  const std::uint8_t* mSlotTable = nullptr;   // 8 bytes a slot
  std::uint16_t mValueCount = 0;
  std::uint16_t mSlotCount = 0;
  std::uint8_t* mMaterialIndex = nullptr;
  QUTNameTab mMaterialNames;
};

class Q3DAnmCluster : public Q3DAnmBase {
 public:
  ~Q3DAnmCluster() override;
  std::int32_t getKind() const override { return kCluster; }
  virtual float getWeight(std::uint16_t key) const;

  const std::uint8_t* mWeights = nullptr;  // f32, big-endian
  const std::uint8_t* mClusterTable = nullptr;
  // Set by the loader: tracks in the cluster table, for range checks.
  std::uint16_t mTrackCount = 0;
};

class Q3DAnmClusterKey : public Q3DAnmCluster {
 public:
  ~Q3DAnmClusterKey() override;
  std::int32_t getKind() const override { return kClusterKey; }
  float getWeight(std::uint16_t key) const override;
};

class Q3DAnmClusterFull : public Q3DAnmCluster {
 public:
  ~Q3DAnmClusterFull() override;
  std::int32_t getKind() const override { return kClusterFull; }
  float getWeight(std::uint16_t key) const override;
};

class Q3DAnmTextureSRTKey : public Q3DAnmBase {
 public:
  ~Q3DAnmTextureSRTKey() override;
  std::int32_t getKind() const override { return kTextureSRTKey; }
  // Matrix `entry`'s scale s and t, rotation and translation s and t.
  void calcTransform(float frame, std::uint16_t entry, Q3DTextureSRTInfo* out) const;
  void searchUpdateMaterialID(const QUTNameTab& materialNames);
  void searchUpdateMaterialID(const Q3DMaterialTable* table);
  void searchUpdateMaterialID(const Q3DModelData* data);

  std::uint32_t mRotationShift = 0;
  const std::uint8_t* mTrackTable = nullptr;
  std::uint16_t mTrackCount = 0;
  std::uint16_t mScaleCount = 0, mRotationCount = 0, mTranslationCount = 0;
  const std::uint8_t* mScaleValues = nullptr;
  const std::uint8_t* mRotationValues = nullptr;
  const std::uint8_t* mTranslationValues = nullptr;
  const std::uint8_t* mSlotTable = nullptr;
  std::uint8_t* mMaterialIndex = nullptr;
  QUTNameTab mMaterialNames;
  const std::uint8_t* mCentres = nullptr;
  std::uint16_t mPostScaleCount = 0, mPostRotationCount = 0, mPostTranslationCount = 0;
  std::uint16_t mPostTrackCount = 0;
  const std::uint8_t* mPostScaleValues = nullptr;
  const std::uint8_t* mPostRotationValues = nullptr;
  const std::uint8_t* mPostTranslationValues = nullptr;
  const std::uint8_t* mPostTrackTable = nullptr;
  const std::uint8_t* mPostSlotTable = nullptr;
  std::uint8_t* mPostMaterialIndex = nullptr;
  QUTNameTab mPostMaterialNames;
  const std::uint8_t* mPostCentres = nullptr;
  std::uint32_t mTexMtxCalcType = 0;
};

class Q3DAnmTevRegKey : public Q3DAnmBase {
 public:
  ~Q3DAnmTevRegKey() override;
  std::int32_t getKind() const override { return kTevRegKey; }
  void getTevColorReg(std::uint16_t entry, Q3DColorS10* out) const;
  void getTevKonstReg(std::uint16_t entry, Q3DColor* out) const;
  void searchUpdateMaterialID(const QUTNameTab& materialNames);
  void searchUpdateMaterialID(const Q3DModelData* data);

  std::uint16_t mCRegCount = 0, mKRegCount = 0;
  std::uint16_t mCValueCount[4] = {}, mKValueCount[4] = {};
  std::uint8_t* mCRegMaterialIndex = nullptr;
  QUTNameTab mCRegNames;
  std::uint8_t* mKRegMaterialIndex = nullptr;
  QUTNameTab mKRegNames;
  const std::uint8_t* mCRegTable = nullptr;  // 28 bytes an entry
  const std::uint8_t* mKRegTable = nullptr;
  const std::uint8_t* mCValues[4] = {};
  const std::uint8_t* mKValues[4] = {};
};

class Q3DAnmVisibilityFull : public Q3DAnmBase {
 public:
  ~Q3DAnmVisibilityFull() override;
  std::int32_t getKind() const override { return kVisibilityFull; }
  // The shape's visibility byte at the current frame (full-track rule).
  std::uint8_t getVisibility(std::uint16_t shape) const;

  std::uint16_t mShapeCount = 0;
  std::uint16_t mValueCount = 0;
  const std::uint8_t* mShapeTable = nullptr;
  const std::uint8_t* mValues = nullptr;
};

class Q3DAnmVtxColor : public Q3DAnmBase {
 public:
  ~Q3DAnmVtxColor() override;
  std::int32_t getKind() const override { return kVtxColor; }
  virtual void getColor(std::uint8_t set, std::uint16_t track, Q3DColor* out) const;
  // Track `track` of colour set `set`: how many vertex-colour indices it
  // writes and where they start (big-endian u16s); 0 and null outside.
  std::uint16_t getIndexCount(std::uint8_t set, std::uint16_t track) const;
  const std::uint8_t* getIndices(std::uint8_t set, std::uint16_t track) const;

  std::uint16_t mTrackCount[2] = {};
  const std::uint8_t* mIndexRecords[2] = {};  // 16 bytes a track
  const std::uint8_t* mIndexValues[2] = {};
  const std::uint8_t* mTrackTable[2] = {};
  const std::uint8_t* mValues[4] = {};
};

class Q3DAnmVtxColorKey : public Q3DAnmVtxColor {
 public:
  ~Q3DAnmVtxColorKey() override;
  std::int32_t getKind() const override { return kVtxColorKey; }
  void getColor(std::uint8_t set, std::uint16_t track, Q3DColor* out) const override;
};

class Q3DAnmVtxColorFull : public Q3DAnmVtxColor {
 public:
  ~Q3DAnmVtxColorFull() override;
  std::int32_t getKind() const override { return kVtxColorFull; }
  void getColor(std::uint8_t set, std::uint16_t track, Q3DColor* out) const override;
};

// Advances a frame by a rate each update under a loop mode.
class Q3DFrameCtrl {
 public:
  enum State : std::uint8_t { kRunning = 0, kStopped = 1, kWrapped = 2 };

  Q3DFrameCtrl() { init(0); }
  virtual ~Q3DFrameCtrl();
  // Loop mode 2, start and loop start 0, end `end`, rate 1, frame 0.
  void init(std::int16_t end);
  void update();

  std::uint8_t mAttribute;
  std::uint8_t mState;
  std::int16_t mStart;
  std::int16_t mEnd;
  std::int16_t mLoop;
  float mRate;
  float mFrame;
};
