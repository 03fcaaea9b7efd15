// Evaluation of the 2D animations: full-frame lookups that clamp and
// truncate, key tracks interpolated by a cubic Hermite in single
// precision, and the per-kind defaults, clamps and rotation shifts.
#include "Quarto/Q2D/Q2DAnimation.h"

#include <cstring>

#include "Quarto/math/QMathTrunc.h"

namespace {

// Evaluates animation tables at the current frame. An entry is a row of small track headers, each
// naming a count and a first position in a separate value array; a getter finds the entry by
// index, decodes its tracks and samples the values. Full tracks store one value per frame and are
// looked up by fullIndex, while key tracks go through keyF32 or keyS16 to hermite. Getters that
// fill a record or colour write its defaults first, so a bad index or missing table leaves those.
// Numbers are read bytewise or by memcpy, so the tables need no alignment.
std::uint16_t host16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint16_t read16(const std::uint8_t* p, bool big) { return big ? be16(p) : host16(p); }
float hostF32(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Truncation towards zero, defined for every float (NaN and values out of
// range give INT32_MIN).
std::int32_t trunc32(float v) { return QMath::truncInt32(v, QMath::kTruncOutsideToMin); }

// Track n starts 6 * n bytes into the entry and takes three 16-bit words, so an entry of nine
// tracks is 54 bytes long.
Q2DKeyTrack keyTrack(const std::uint8_t* entry, std::uint32_t n, bool big = false) {
  const std::uint8_t* p = entry + 6 * n;
  return {read16(p, big), read16(p + 2, big), read16(p + 4, big)};
}

struct FullTrack {
  std::uint16_t count, first;
};
// A full track takes two words, 4 bytes, so nine of them make an entry of 36 bytes.
FullTrack fullTrack(const std::uint8_t* entry, std::uint32_t n, bool big = false) {
  const std::uint8_t* p = entry + 4 * n;
  return {read16(p, big), read16(p + 2, big)};
}

// The stored frame of a full track at `frame`; an empty track has none.
bool fullIndex(float frame, FullTrack t, std::uint32_t* at) {
  if (t.count == 0) return false;
  // With count 5 and first 10, frame -1 gives 10, frame 3.9 gives 13 and frame 5 gives 14. The
  // negated comparison below also sends NaN to the last frame.
  if (frame < 0.0f) {
    *at = t.first;
  } else if (!(frame < static_cast<float>(t.count))) {
    *at = t.first + t.count - 1u;
  } else {
    *at = t.first + static_cast<std::uint32_t>(trunc32(frame));
  }
  return true;
}

// The index is used only when fullIndex returned true, as an empty track leaves it unset. The
// fallback is 1 for scales and 0 for translations.
float fullF32(float frame, FullTrack t, const std::uint8_t* values, float fallback) {
  std::uint32_t at;
  return fullIndex(frame, t, &at) && values != nullptr ? hostF32(values + 4 * at) : fallback;
}
std::int16_t fullS16(float frame, FullTrack t, const std::uint8_t* values) {
  std::uint32_t at;
  return fullIndex(frame, t, &at) && values != nullptr ? static_cast<std::int16_t>(host16(values + 2 * at))
                                                       : 0;
}
std::uint8_t fullU8(float frame, FullTrack t, const std::uint8_t* values) {
  std::uint32_t at;
  return fullIndex(frame, t, &at) && values != nullptr ? values[at] : 0;
}

// Key tracks with their one-key and no-key cases. For 16-bit keys
// `single` receives the stored number of a one-key track.
float keyF32(float frame, const Q2DKeyTrack& t, const std::uint8_t* values, float fallback) {
  if (t.count == 0 || values == nullptr) return fallback;
  // A one-key track stores just its value, with no time or tangents, so it must not reach the
  // interpolation.
  if (t.count == 1) return hostF32(values + 4u * t.first);
  // The float pointer is only a carrier: Q2DInterpolateKeys turns it back into bytes and never
  // reads a float through it.
  return Q2DInterpolateKeys(frame, t, reinterpret_cast<const float*>(values));
}

// Tells the callers which output holds the result, as they treat the two differently: a single key
// is taken as stored, while an interpolated value still has to be clamped or truncated.
enum class KeyCase { none, single, interpolated };
KeyCase keyS16(float frame, const Q2DKeyTrack& t, const std::uint8_t* values, bool big,
               std::int16_t* single, float* value) {
  // Only the output that belongs to the returned case is written; for none, both keep the caller's
  // initial values.
  if (t.count == 0 || values == nullptr) return KeyCase::none;
  if (t.count == 1) {
    *single = static_cast<std::int16_t>(read16(values + 2u * t.first, big));
    return KeyCase::single;
  }
  *value = Q2DInterpolateKeys(frame, t, values, big);
  return KeyCase::interpolated;
}

// Rotations may be stored scaled down: the shift brings them back to full scale after truncation,
// so the fraction of an interpolated value is lost before it is multiplied.
std::int16_t rotation(float frame, const Q2DKeyTrack& t, const std::uint8_t* values, std::uint32_t shift) {
  std::int16_t single = 0;
  float v = 0.0f;
  std::int32_t r = 0;
  switch (keyS16(frame, t, values, false, &single, &v)) {
    case KeyCase::none: return 0;
    case KeyCase::single: r = single; break;
    case KeyCase::interpolated: r = trunc32(v); break;
  }
  // The shift is done unsigned, so negative values are well defined, and the mask keeps the shift
  // count below 32. The cast keeps the low 16 bits: 300 shifted by 2 is 1200, while 20000 shifted
  // by 1 wraps to -25536.
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(r) << (shift & 31));
}

// A colour component from 16-bit keys: the low byte of a single key,
// interpolated values clamped to 0..255.
std::uint8_t colourByte(float frame, const Q2DKeyTrack& t, const std::uint8_t* values, bool big) {
  std::int16_t single = 0;
  float v = 0.0f;
  switch (keyS16(frame, t, values, big, &single, &v)) {
    case KeyCase::none: return 0;
    // A single key is not clamped: 300 gives 44 here, but an interpolated 300 gives 255.
    case KeyCase::single: return static_cast<std::uint8_t>(single);
    case KeyCase::interpolated:
      if (v < 0.0f) return 0;
      if (v > 255.0f) return 255;
      // The fraction is dropped, so 127.9 gives 127. NaN passes both comparisons, becomes
      // INT32_MIN and ends as 0.
      return static_cast<std::uint8_t>(trunc32(v));
  }
  return 0;
}

// Shared by the float and 16-bit forms; Sample turns an element index into a float. The track must
// have at least one full key, since last would wrap for a count of 0, and key times must ascend
// for the search to work. The callers in this file handle tracks of no key or one key before they
// get here.
template <class Sample>
float hermite(float frame, const Q2DKeyTrack& t, Sample at) {
  // A key is time, value and one tangent used on both sides, or, in any other mode, time, value,
  // incoming and outgoing tangent.
  const std::uint32_t stride = t.tangentMode == 0 ? 3 : 4;
  const std::uint32_t last = t.count - 1u;
  auto key = [&](std::uint32_t k, std::uint32_t n) { return at(t.first + k * stride + n); };
  // Outside the keys the end values are held, not extrapolated. The test for the last key is
  // negated, so a NaN frame also gives the last value. Past these two lines a later key always
  // exists, so c + 1 stays in range.
  if (frame < key(0, 0)) return key(0, 1);
  if (!(frame < key(last, 0))) return key(last, 1);
  std::uint32_t c = 0, span = t.count;
  // Binary search for the last key at or before the frame; key c always satisfies that. With times
  // 0, 10, 20, 30 and frame 15, key 2 is too late and span becomes 2, then key 1 fits and c ends
  // at 1.
  while (span > 1) {
    const std::uint32_t half = span / 2;
    if (!(frame < key(c + half, 0))) {
      c += half;
      span -= half;
    } else {
      span = half;
    }
  }
  const std::uint32_t b = c + 1;
  // Never 0 for ascending times: the search takes the last of several keys with equal times, so
  // key b lies strictly after the frame.
  const float d = key(b, 0) - key(c, 0);
  const float u = (frame - key(c, 0)) / d;
  // The segment leaves key c by its outgoing tangent and reaches key b by its incoming one.
  const float t0 = stride == 3 ? key(c, 2) : key(c, 3);
  const float t1 = key(b, 2);
  const float u2 = u * u, u3 = u2 * u;
  // Tangents are slopes per frame, so they are multiplied by the segment length d. For values 0
  // and 8, d = 10 and u = 0.5, the value terms give 4; an outgoing tangent of 1 adds 10 * 0.125 =
  // 1.25.
  return key(c, 1) * (2.0f * u3 - 3.0f * u2 + 1.0f) + key(b, 1) * (3.0f * u2 - 2.0f * u3) +
         t0 * d * (u3 - 2.0f * u2 + u) + t1 * d * (u3 - u2);
}

// 0xFFFF stands for no table or an index past the end.
std::uint16_t tableU16(const std::uint8_t* table, std::uint16_t count, std::uint16_t index) {
  return table != nullptr && index < count ? host16(table + 2u * index) : 0xFFFF;
}

}  // namespace

float Q2DInterpolateKeys(float frame, const Q2DKeyTrack& track, const float* keys) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(keys);
  return hermite(frame, track, [bytes](std::uint32_t i) { return hostF32(bytes + 4u * i); });
}

// Times and tangents are signed 16-bit numbers here just like the values, so a key time cannot
// exceed 32767.
float Q2DInterpolateKeys(float frame, const Q2DKeyTrack& track, const std::uint8_t* keys16, bool big) {
  return hermite(frame, track, [keys16, big](std::uint32_t i) {
    return static_cast<float>(static_cast<std::int16_t>(read16(keys16 + 2u * i, big)));
  });
}

Q2DAnmBase::~Q2DAnmBase() = default;
void Q2DAnmBase::resolveMaterials(Q2DScreen*) {}

Q2DAnmTransform::~Q2DAnmTransform() = default;
// The base version leaves the record untouched, so a caller cannot count on defaults from it.
void Q2DAnmTransform::getTransform(std::uint16_t, Q2DTransformRecord*) const {}

Q2DAnmTransformKey::~Q2DAnmTransformKey() = default;

void Q2DAnmTransformKey::getTransform(std::uint16_t index, Q2DTransformRecord* record) const {
  calcTransform(mFrame, index, record);
}

void Q2DAnmTransformKey::calcTransform(float frame, std::uint16_t index, Q2DTransformRecord* record) const {
  *record = Q2DTransformRecord{};
  if (index >= mEntryCount || mEntries == nullptr) return;
  // Each axis has three tracks in a row, for scale, rotation and translation. Entry 2 starts at
  // byte 108, and its Y rotation is track 4, at 108 + 24 = 132.
  const std::uint8_t* e = mEntries + 54u * index;
  float* scale[3] = {&record->scaleX, &record->scaleY, &record->scaleZ};
  std::int16_t* rot[3] = {&record->rotationX, &record->rotationY, &record->rotationZ};
  float* trans[3] = {&record->translationX, &record->translationY, &record->translationZ};
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    *scale[axis] = keyF32(frame, keyTrack(e, 3 * axis), mScaleValues, 1.0f);
    *rot[axis] = rotation(frame, keyTrack(e, 3 * axis + 1), mRotationValues, mRotationShift);
    *trans[axis] = keyF32(frame, keyTrack(e, 3 * axis + 2), mTranslationValues, 0.0f);
  }
}

Q2DAnmTransformFull::~Q2DAnmTransformFull() = default;

void Q2DAnmTransformFull::getTransform(std::uint16_t index, Q2DTransformRecord* record) const {
  *record = Q2DTransformRecord{};
  if (index >= mEntryCount || mEntries == nullptr) return;
  // The tracks come in the same order as in the key form but take 4 bytes each. Values are stepped
  // per frame without blending, and rotations are used as stored, with no shift.
  const std::uint8_t* e = mEntries + 36u * index;
  float* scale[3] = {&record->scaleX, &record->scaleY, &record->scaleZ};
  std::int16_t* rot[3] = {&record->rotationX, &record->rotationY, &record->rotationZ};
  float* trans[3] = {&record->translationX, &record->translationY, &record->translationZ};
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    *scale[axis] = fullF32(mFrame, fullTrack(e, 3 * axis), mScaleValues, 1.0f);
    *rot[axis] = fullS16(mFrame, fullTrack(e, 3 * axis + 1), mRotationValues);
    *trans[axis] = fullF32(mFrame, fullTrack(e, 3 * axis + 2), mTranslationValues, 0.0f);
  }
}

Q2DAnmColor::~Q2DAnmColor() = default;
void Q2DAnmColor::getColor(std::uint16_t, std::uint8_t[4]) const {}
std::uint16_t Q2DAnmColor::getUpdateMaterialID(std::uint16_t index) const {
  return tableU16(mUpdateMaterial, mEntryCount, index);
}

Q2DAnmColorKey::~Q2DAnmColorKey() = default;
void Q2DAnmColorKey::getColor(std::uint16_t index, std::uint8_t out[4]) const {
  std::memset(out, 0, 4);
  if (index >= mEntryCount || mEntries == nullptr) return;
  const std::uint8_t* e = mEntries + 24u * index;
  // Each component has its own value array, so a track's first position counts within mValues[c]
  // alone.
  for (std::uint32_t c = 0; c < 4; ++c) out[c] = colourByte(mFrame, keyTrack(e, c), mValues[c], false);
}

Q2DAnmColorFull::~Q2DAnmColorFull() = default;
void Q2DAnmColorFull::getColor(std::uint16_t index, std::uint8_t out[4]) const {
  std::memset(out, 0, 4);
  if (index >= mEntryCount || mEntries == nullptr) return;
  const std::uint8_t* e = mEntries + 16u * index;
  for (std::uint32_t c = 0; c < 4; ++c) out[c] = fullU8(mFrame, fullTrack(e, c), mValues[c]);
}

Q2DAnmTextureSRTKey::~Q2DAnmTextureSRTKey() = default;

void Q2DAnmTextureSRTKey::calcTransform(float frame, std::uint16_t index, Q2DTexSrtRecord* record) const {
  *record = Q2DTexSrtRecord{};
  if (index >= getUpdateMaterialNum() || mEntries == nullptr) return;
  // The entry has the same nine-track layout as a transform, of which five are used: the first
  // triple serves S, the second T, and the rotation comes from the middle track of the third.
  const std::uint8_t* e = mEntries + 54u * index;
  record->scaleS = keyF32(frame, keyTrack(e, 0), mScaleValues, 1.0f);
  record->scaleT = keyF32(frame, keyTrack(e, 3), mScaleValues, 1.0f);
  record->rotation = rotation(frame, keyTrack(e, 7), mRotationValues, mRotationShift);
  record->translationS = keyF32(frame, keyTrack(e, 2), mTranslationValues, 0.0f);
  record->translationT = keyF32(frame, keyTrack(e, 5), mTranslationValues, 0.0f);
}

std::uint16_t Q2DAnmTextureSRTKey::getUpdateMaterialID(std::uint16_t index) const {
  return tableU16(mUpdateMaterial, getUpdateMaterialNum(), index);
}

// 0xFF marks a missing table or an index past the end; a valid index gives the stored byte.
std::uint8_t Q2DAnmTextureSRTKey::getUpdateTexMtxID(std::uint16_t index) const {
  return mTexMtxSlots != nullptr && index < getUpdateMaterialNum() ? mTexMtxSlots[index] : 0xFF;
}

Q2DAnmTevRegKey::~Q2DAnmTevRegKey() = default;

void Q2DAnmTevRegKey::getTevColorReg(std::uint16_t index, std::int16_t out[4]) const {
  for (std::uint32_t c = 0; c < 4; ++c) out[c] = 0;
  if (index >= mCRegCount || mCRegEntries == nullptr) return;
  // An entry is four 6-byte key tracks followed by the register number at byte 24, padded to 28
  // bytes.
  const std::uint8_t* e = mCRegEntries + 28u * index;
  for (std::uint32_t c = 0; c < 4; ++c) {
    std::int16_t single = 0;
    float v = 0.0f;
    switch (keyS16(mFrame, keyTrack(e, c), mCRegValues[c], false, &single, &v)) {
      case KeyCase::none: break;
      // A single key is passed on as stored; the clamp below applies to interpolated values alone.
      case KeyCase::single: out[c] = single; break;
      case KeyCase::interpolated:
        // Clamped to the signed 11-bit range, then truncated towards zero: 1500.5 gives 1023 and
        // -3.7 gives -3.
        out[c] = v < -1024.0f ? std::int16_t{-1024}
                 : v > 1023.0f ? std::int16_t{1023}
                               : static_cast<std::int16_t>(trunc32(v));
        break;
    }
  }
}

void Q2DAnmTevRegKey::getTevKonstReg(std::uint16_t index, std::uint8_t out[4]) const {
  std::memset(out, 0, 4);
  if (index >= mKRegCount || mKRegEntries == nullptr) return;
  const std::uint8_t* e = mKRegEntries + 28u * index;
  // These components go through colourByte, so they are bytes from 0 to 255, unlike the signed
  // ones of getTevColorReg.
  for (std::uint32_t c = 0; c < 4; ++c) out[c] = colourByte(mFrame, keyTrack(e, c), mKRegValues[c], false);
}

std::uint16_t Q2DAnmTevRegKey::getCRegUpdateMaterialID(std::uint16_t index) const {
  return tableU16(mCRegUpdateMaterial, mCRegCount, index);
}
std::uint16_t Q2DAnmTevRegKey::getKRegUpdateMaterialID(std::uint16_t index) const {
  return tableU16(mKRegUpdateMaterial, mKRegCount, index);
}
std::uint8_t Q2DAnmTevRegKey::getCRegNumber(std::uint16_t index) const {
  return mCRegEntries != nullptr && index < mCRegCount ? mCRegEntries[28u * index + 24] : 0xFF;
}
std::uint8_t Q2DAnmTevRegKey::getKRegNumber(std::uint16_t index) const {
  return mKRegEntries != nullptr && index < mKRegCount ? mKRegEntries[28u * index + 24] : 0xFF;
}

void Q2DAnmTexPattern::getTexNo(std::uint16_t index, std::uint16_t* out) const {
  *out = 0;
  if (index >= mEntryCount || mEntries == nullptr) return;
  std::uint32_t at;
  // An 8-byte entry holds one full track and, at byte 4, the slot that getTexMapSlot returns.
  if (fullIndex(mFrame, fullTrack(mEntries + 8u * index, 0), &at) && mValues != nullptr) {
    *out = host16(mValues + 2 * at);
  }
}

const void* Q2DAnmTexPattern::getImage(std::uint16_t index) const {
  std::uint16_t n = 0;
  getTexNo(index, &n);
  // getTexNo gives 0 when it finds no entry or value, so an index past the end yields the first
  // texture, not null, as long as there is one.
  return mTextures != nullptr && n < mTextureCount ? mTextures[n].image : nullptr;
}

QUTPalette* Q2DAnmTexPattern::getPalette(std::uint16_t index) const {
  std::uint16_t n = 0;
  getTexNo(index, &n);
  return mTextures != nullptr && n < mTextureCount ? mTextures[n].palette : nullptr;
}

std::uint16_t Q2DAnmTexPattern::getUpdateMaterialID(std::uint16_t index) const {
  return tableU16(mUpdateMaterial, mEntryCount, index);
}

std::uint8_t Q2DAnmTexPattern::getTexMapSlot(std::uint16_t index) const {
  return mEntries != nullptr && index < mEntryCount ? mEntries[8u * index + 4] : 0xFF;
}

Q2DAnmVisibilityFull::~Q2DAnmVisibilityFull() = default;

void Q2DAnmVisibilityFull::getVisibility(std::uint16_t index, std::uint8_t* out) const {
  *out = 0;
  if (index >= mEntryCount || mEntries == nullptr) return;
  *out = fullU8(mFrame, fullTrack(mEntries + 4u * index, 0), mValues);
}

Q2DAnmVtxColor::~Q2DAnmVtxColor() = default;
void Q2DAnmVtxColor::getColor(std::uint8_t, std::uint16_t, std::uint8_t[4]) const {}

std::uint16_t Q2DAnmVtxColor::getIndexCount(std::uint8_t table, std::uint16_t index) const {
  if (table > 1 || index >= mEntryCount[table] || mIndexRecords[table] == nullptr) return 0;
  // Index records are 16 bytes and big-endian: the count is in the first two bytes and the list
  // position in the last eight.
  return be16(mIndexRecords[table] + 16u * index);
}

std::uint16_t Q2DAnmVtxColor::getIndex(std::uint8_t table, std::uint16_t index, std::uint16_t i) const {
  // getIndexCount runs first and returns 0 for a bad table, entry or record array, so mIndexLists
  // is never indexed with a table above 1.
  if (i >= getIndexCount(table, index) || mIndexLists[table] == nullptr) return 0xFFFF;
  const std::uint8_t* r = mIndexRecords[table] + 16u * index + 8;
  std::uint64_t first = 0;
  // Builds the 64-bit position with the highest byte first. It counts 16-bit indices, not bytes:
  // position 256 with i = 3 reads at byte 2 * 259 = 518.
  for (int b = 0; b < 8; ++b) first = first << 8 | r[b];
  return be16(mIndexLists[table] + 2u * (first + i));
}

Q2DAnmVtxColorKey::~Q2DAnmVtxColorKey() = default;
void Q2DAnmVtxColorKey::getColor(std::uint8_t table, std::uint16_t index, std::uint8_t out[4]) const {
  std::memset(out, 0, 4);
  if (table > 1 || index >= mEntryCount[table] || mEntries[table] == nullptr) return;
  const std::uint8_t* e = mEntries[table] + 24u * index;
  for (std::uint32_t c = 0; c < 4; ++c) {
    // Both the track headers and the 16-bit keys are big-endian here, unlike in Q2DAnmColorKey.
    // The value arrays are chosen by component and shared by the two tables.
    out[c] = colourByte(mFrame, keyTrack(e, c, true), mValues[c], true);
  }
}

Q2DAnmVtxColorFull::~Q2DAnmVtxColorFull() = default;
void Q2DAnmVtxColorFull::getColor(std::uint8_t table, std::uint16_t index, std::uint8_t out[4]) const {
  std::memset(out, 0, 4);
  if (table > 1 || index >= mEntryCount[table] || mEntries[table] == nullptr) return;
  const std::uint8_t* e = mEntries[table] + 16u * index;
  // Only the track headers need the big-endian flag, as the values are single bytes.
  for (std::uint32_t c = 0; c < 4; ++c) out[c] = fullU8(mFrame, fullTrack(e, c, true), mValues[c]);
}
