// File: Quarto/Q2D/Q2DAnimation.h
//
// The 2D animations: read-only views into a loaded animation resource
// (Q2DAnmLoader builds them) that answer what value an entry has at the
// current frame. Kinds: 0 pane transform, 1 material colour, 2 texture
// pattern, 4 texture SRT, 5 TEV registers, 6 visibility, 7 vertex colours.
// The owner keeps the resource alive, sets the frame each tick and wraps
// it itself; frames outside the stored range clamp. Every table a view
// reads was checked against its block by the loader, and an entry at or
// beyond the entry count gives the defaults. Material kinds are bound to a
// screen by name (resolveMaterials), which writes the screen's material
// indices into the resource: one loaded resource serves one screen at a
// time. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QUtility/QUTNameTab.h"

class Q2DScreen;
class QUTPalette;

class Q2DAnmBase {
 public:
  enum Kind : std::int32_t {
    kTransform = 0,
    kColor = 1,
    kTexPattern = 2,
    kTextureSRT = 4,
    kTevReg = 5,
    kVisibility = 6,
    kVtxColor = 7,
  };

  explicit Q2DAnmBase(std::int32_t kind) : mKind(kind) {}
  virtual ~Q2DAnmBase();
  // Looks the entries' material names up in the screen (material kinds).
  virtual void resolveMaterials(Q2DScreen* screen);

  std::int32_t getKind() const { return mKind; }
  std::uint8_t getLoopMode() const { return mLoopMode; }
  std::int16_t getFrameMax() const { return mFrameMax; }
  float getFrame() const { return mFrame; }
  void setFrame(float frame) { mFrame = frame; }

  std::uint8_t mLoopMode = 0;  // carried from the file, not interpreted
  std::int16_t mFrameMax = 0;
  float mFrame = 0.0f;

 private:
  std::int32_t mKind;
};

// Key track: count, first index, tangent mode (0: keys of frame, value,
// tangent; else frame, value, incoming and outgoing tangent).
struct Q2DKeyTrack {
  std::uint16_t count, first, tangentMode;
};

// The Hermite evaluation of a key track with two or more keys over f32 or
// host-order s16 keys; `big` reads big-endian s16 keys.
float Q2DInterpolateKeys(float frame, const Q2DKeyTrack& track, const float* keys);
float Q2DInterpolateKeys(float frame, const Q2DKeyTrack& track, const std::uint8_t* keys16,
                         bool big = false);

// One pane's transform at the current frame: scale, rotation (16-bit
// angles, 65535 a turn) and translation in three axes.
struct Q2DTransformRecord {
  float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
  std::int16_t rotationX = 0, rotationY = 0, rotationZ = 0;
  float translationX = 0.0f, translationY = 0.0f, translationZ = 0.0f;
};

class Q2DAnmTransform : public Q2DAnmBase {
 public:
  Q2DAnmTransform() : Q2DAnmBase(kTransform) {}
  ~Q2DAnmTransform() override;

  // Fills the record of the entry at `index`; the default leaves it as is.
  virtual void getTransform(std::uint16_t index, Q2DTransformRecord* record) const;

  const std::uint8_t* mScaleValues = nullptr;        // f32
  const std::uint8_t* mRotationValues = nullptr;     // s16
  const std::uint8_t* mTranslationValues = nullptr;  // f32
  std::uint16_t mEntryCount = 0;
  const std::uint8_t* mEntries = nullptr;  // nine tracks per entry: X S R T, Y S R T, Z S R T
};

class Q2DAnmTransformKey : public Q2DAnmTransform {
 public:
  ~Q2DAnmTransformKey() override;
  void getTransform(std::uint16_t index, Q2DTransformRecord* record) const override;
  virtual void calcTransform(float frame, std::uint16_t index, Q2DTransformRecord* record) const;

  std::uint32_t mRotationShift = 0;
};

class Q2DAnmTransformFull : public Q2DAnmTransform {
 public:
  ~Q2DAnmTransformFull() override;
  void getTransform(std::uint16_t index, Q2DTransformRecord* record) const override;
};

// Material colour: four bytes red, green, blue, alpha per entry.
class Q2DAnmColor : public Q2DAnmBase {
 public:
  Q2DAnmColor() : Q2DAnmBase(kColor) {}
  ~Q2DAnmColor() override;
  void resolveMaterials(Q2DScreen* screen) override;
  virtual void getColor(std::uint16_t index, std::uint8_t out[4]) const;

  std::uint16_t getUpdateMaterialNum() const { return mEntryCount; }
  // The bound material index of the entry (0xFFFF: none).
  std::uint16_t getUpdateMaterialID(std::uint16_t index) const;

  std::uint16_t mValueCount[4] = {};
  std::uint16_t mEntryCount = 0;
  std::uint8_t* mUpdateMaterial = nullptr;  // u16 per entry, rewritten by binding
  QUTNameTab mNameTab;
  const std::uint8_t* mEntries = nullptr;
  const std::uint8_t* mValues[4] = {};  // s16 keys (key form) or u8 values (full form)
};

class Q2DAnmColorKey : public Q2DAnmColor {
 public:
  ~Q2DAnmColorKey() override;
  void getColor(std::uint16_t index, std::uint8_t out[4]) const override;
};

class Q2DAnmColorFull : public Q2DAnmColor {
 public:
  ~Q2DAnmColorFull() override;
  void getColor(std::uint16_t index, std::uint8_t out[4]) const override;
};

struct Q2DTexSrtRecord {
  float scaleS = 1.0f, scaleT = 1.0f;
  std::int16_t rotation = 0;
  float translationS = 0.0f, translationT = 0.0f;
};

class Q2DAnmTextureSRTKey : public Q2DAnmBase {
 public:
  Q2DAnmTextureSRTKey() : Q2DAnmBase(kTextureSRT) {}
  ~Q2DAnmTextureSRTKey() override;
  void resolveMaterials(Q2DScreen* screen) override;
  void calcTransform(float frame, std::uint16_t index, Q2DTexSrtRecord* record) const;

  // Three track groups make one entry.
  std::uint16_t getUpdateMaterialNum() const { return mTrackGroupCount / 3; }
  std::uint16_t getUpdateMaterialID(std::uint16_t index) const;
  // Which of the material's texture matrices the entry drives.
  std::uint8_t getUpdateTexMtxID(std::uint16_t index) const;

  std::uint32_t mRotationShift = 0;
  std::uint16_t mTrackGroupCount = 0;
  std::uint16_t mValueCount[3] = {};
  const std::uint8_t* mEntries = nullptr;
  const std::uint8_t* mScaleValues = nullptr;        // f32
  const std::uint8_t* mRotationValues = nullptr;     // s16
  const std::uint8_t* mTranslationValues = nullptr;  // f32
  const std::uint8_t* mTexMtxSlots = nullptr;        // u8 per entry
  std::uint8_t* mUpdateMaterial = nullptr;
  QUTNameTab mNameTab;
  const std::uint8_t* mAuxTable = nullptr;
  // The second set of tables, carried but not evaluated.
  std::uint16_t mTrackGroupCount2 = 0;
  std::uint16_t mValueCount2[3] = {};
  const std::uint8_t* mEntries2 = nullptr;
  const std::uint8_t* mUpdateMaterial2 = nullptr;
  QUTNameTab mNameTab2;
  const std::uint8_t* mTexMtxSlots2 = nullptr;
  const std::uint8_t* mAuxTable2 = nullptr;
  const std::uint8_t* mScaleValues2 = nullptr;
  const std::uint8_t* mRotationValues2 = nullptr;
  const std::uint8_t* mTranslationValues2 = nullptr;
  std::uint32_t mCalcFlag = 0;
};

// TEV colour registers (s16 components, -1024 to 1023) and konst colours.
// An entry is four key tracks and the register number at byte 24.
class Q2DAnmTevRegKey : public Q2DAnmBase {
 public:
  Q2DAnmTevRegKey() : Q2DAnmBase(kTevReg) {}
  ~Q2DAnmTevRegKey() override;
  void resolveMaterials(Q2DScreen* screen) override;
  void getTevColorReg(std::uint16_t index, std::int16_t out[4]) const;
  void getTevKonstReg(std::uint16_t index, std::uint8_t out[4]) const;

  std::uint16_t getCRegUpdateMaterialNum() const { return mCRegCount; }
  std::uint16_t getKRegUpdateMaterialNum() const { return mKRegCount; }
  std::uint16_t getCRegUpdateMaterialID(std::uint16_t index) const;
  std::uint16_t getKRegUpdateMaterialID(std::uint16_t index) const;
  // The register number of an entry; 0xFF beyond the count.
  std::uint8_t getCRegNumber(std::uint16_t index) const;
  std::uint8_t getKRegNumber(std::uint16_t index) const;

  std::uint16_t mCRegCount = 0, mKRegCount = 0;
  std::uint16_t mCRegValueCount[4] = {}, mKRegValueCount[4] = {};
  std::uint8_t* mCRegUpdateMaterial = nullptr;
  QUTNameTab mCRegNameTab;
  std::uint8_t* mKRegUpdateMaterial = nullptr;
  QUTNameTab mKRegNameTab;
  const std::uint8_t* mCRegEntries = nullptr;
  const std::uint8_t* mKRegEntries = nullptr;
  const std::uint8_t* mCRegValues[4] = {};  // s16
  const std::uint8_t* mKRegValues[4] = {};  // s16
};

// The texture a texture number stands for in the bound screen.
struct Q2DAnmTexture {
  const void* image = nullptr;     // texture image header, not owned
  QUTPalette* palette = nullptr;   // owned
};

class Q2DAnmTexPattern : public Q2DAnmBase {
 public:
  Q2DAnmTexPattern() : Q2DAnmBase(kTexPattern) {}
  // Frees the texture table and its palettes.
  ~Q2DAnmTexPattern() override;
  void resolveMaterials(Q2DScreen* screen) override;

  void getTexNo(std::uint16_t index, std::uint16_t* out) const;
  // The texture of the entry's current number; null without a table or
  // for a number beyond it.
  const void* getImage(std::uint16_t index) const;
  QUTPalette* getPalette(std::uint16_t index) const;

  std::uint16_t getUpdateMaterialNum() const { return mEntryCount; }
  std::uint16_t getUpdateMaterialID(std::uint16_t index) const;
  // The texture-map slot of the material the entry drives.
  std::uint8_t getTexMapSlot(std::uint16_t index) const;
  std::uint16_t getTextureCount() const { return mTextureCount; }

  const std::uint8_t* mValues = nullptr;   // u16 texture numbers
  const std::uint8_t* mEntries = nullptr;  // full track, slot byte, padding
  std::uint16_t mValueCount = 0;
  std::uint16_t mEntryCount = 0;
  std::uint8_t* mUpdateMaterial = nullptr;
  QUTNameTab mNameTab;
  Q2DAnmTexture* mTextures = nullptr;
  std::uint16_t mTextureCount = 0;

 private:
  void freeTextures();
};

class Q2DAnmVisibilityFull : public Q2DAnmBase {
 public:
  Q2DAnmVisibilityFull() : Q2DAnmBase(kVisibility) {}
  ~Q2DAnmVisibilityFull() override;
  // Non-zero: shown.
  void getVisibility(std::uint16_t index, std::uint8_t* out) const;

  std::uint16_t mEntryCount = 0;
  std::uint16_t mValueCount = 0;
  const std::uint8_t* mEntries = nullptr;
  const std::uint8_t* mValues = nullptr;  // u8
};

// Pane corner colours in two tables; an entry's index record (u16 count,
// u64 first position at byte 8, 16 bytes) names the corners it drives.
// These blocks stay in file order (big-endian) through the conversion and
// are read as stored.
class Q2DAnmVtxColor : public Q2DAnmBase {
 public:
  Q2DAnmVtxColor() : Q2DAnmBase(kVtxColor) {}
  ~Q2DAnmVtxColor() override;
  virtual void getColor(std::uint8_t table, std::uint16_t index, std::uint8_t out[4]) const;

  std::uint16_t getEntryCount(std::uint8_t table) const { return table < 2 ? mEntryCount[table] : 0; }
  // The corners an entry drives: their number, and corner `i` of them.
  std::uint16_t getIndexCount(std::uint8_t table, std::uint16_t index) const;
  std::uint16_t getIndex(std::uint8_t table, std::uint16_t index, std::uint16_t i) const;

  std::uint16_t mEntryCount[2] = {};
  const std::uint8_t* mIndexRecords[2] = {};
  const std::uint8_t* mIndexLists[2] = {};
  const std::uint8_t* mEntries[2] = {};
  const std::uint8_t* mValues[4] = {};
};

class Q2DAnmVtxColorKey : public Q2DAnmVtxColor {
 public:
  ~Q2DAnmVtxColorKey() override;
  void getColor(std::uint8_t table, std::uint16_t index, std::uint8_t out[4]) const override;
};

class Q2DAnmVtxColorFull : public Q2DAnmVtxColor {
 public:
  ~Q2DAnmVtxColorFull() override;
  void getColor(std::uint8_t table, std::uint16_t index, std::uint8_t out[4]) const override;
};
