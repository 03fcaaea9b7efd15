// Animation values at the current frame: key interpolation, the track
// rules of each quantity and the material-number binding.
#include "Quarto/Q3D/Q3DAnm.h"

#include "Q3D/Q3DAnmRead.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"

using q3d_anm::trunc32;

namespace {

// Element readers of the two byte orders and two element types.
struct HostF32 {
  // The index counts elements, not bytes, so element 5 of this table starts at byte 20. The
  // `first` field of a track is an element number too and can be added to it directly.
  static float at(const std::uint8_t* t, std::uint32_t i) { return q3d_anm::hostF32(t + 4 * i); }
};
struct HostS16 {
  static float at(const std::uint8_t* t, std::uint32_t i) {
    return static_cast<float>(q3d_anm::hostS16(t + 2 * i));
  }
};
struct BigF32 {
  static float at(const std::uint8_t* t, std::uint32_t i) { return q3d_anm::beF32(t + 4 * i); }
};

// One track's window into a value table that other tracks share. `first` is an element index,
// `count` is a number of keys for a key track and of frames for a full one, and `mode` matters
// just to interpolate, where 0 means one tangent per key.
struct Track {
  std::uint16_t count, first, mode;
};
Track hostTrack(const std::uint8_t* p) {
  return {q3d_anm::host16(p), q3d_anm::host16(p + 2), q3d_anm::host16(p + 4)};
}
Track bigTrack(const std::uint8_t* p) {
  return {q3d_anm::be16(p), q3d_anm::be16(p + 2), q3d_anm::be16(p + 4)};
}
// Full tracks are two fields (count, first); reading a third would pass
// the table's end.
Track hostFullTrack(const std::uint8_t* p) { return {q3d_anm::host16(p), q3d_anm::host16(p + 2), 0}; }
Track bigFullTrack(const std::uint8_t* p) { return {q3d_anm::be16(p), q3d_anm::be16(p + 2), 0}; }

// Cubic Hermite over keys of 3 (frame, value, tangent) or 4 (frame, value,
// in, out) elements; `direct` selects the textbook evaluation order used
// for 16-bit tables, else the factored one of the f32 tables.
template <typename R>
float interpolate(float x, Track tr, const std::uint8_t* table, bool direct) {
  // Mode 0 packs three elements a key, with one tangent serving both sides; other modes pack four.
  // With first 10 and mode 0, key 2 starts at element 16. BlockReader::keyEnd repeats this stride
  // when it sizes the tables, so the two must change together.
  const std::uint32_t stride = tr.mode == 0 ? 3 : 4;
  auto frameOf = [&](std::uint32_t k) { return R::at(table, tr.first + k * stride); };
  auto elem = [&](std::uint32_t k, std::uint32_t e) { return R::at(table, tr.first + k * stride + e); };
  const std::uint32_t n = tr.count;
  // Frames outside the keys hold the nearest end value. These two tests also set up the search
  // below: past them x lies in [first frame, last frame), so a key after the found one exists. The
  // count must be at least 1, or n - 1 wraps.
  if (x < frameOf(0)) return elem(0, 1);
  if (x >= frameOf(n - 1)) return elem(n - 1, 1);
  std::uint32_t base = 0;
  std::uint32_t c = n;
  // Binary search for the last key at or before x, which needs the frames in ascending order. The
  // key at `base` stays at or before x while `c` shrinks to 1. With 5 keys and x between keys 3
  // and 4, base goes 0, 2, 3 and c goes 5, 3, 2, 1.
  while (c > 1) {
    const std::uint32_t h = c / 2;
    if (x >= frameOf(base + h)) {
      base += h;
      c -= h;
    } else {
      c = h;
    }
  }
  const float t0 = frameOf(base), y0 = elem(base, 1);
  // A segment leaves its first key on that key's out tangent and enters the next key on its in
  // tangent. With three elements a key both are element 2; with four, in is element 2 and out is
  // element 3.
  const float out0 = elem(base, stride == 3 ? 2 : 3);
  const float t1 = frameOf(base + 1), y1 = elem(base + 1, 1), in1 = elem(base + 1, 2);
  // Not zero, because the search leaves t0 <= x < t1.
  const float d = t1 - t0;
  const float u = (x - t0) / d;
  const float u2 = u * u;
  if (direct) {
    const float u3 = u2 * u;
    // With both tangents 0 and u = 0.5 the blend factor is 0.25 - 0.75 = -0.5, which gives the
    // midpoint of y0 and y1.
    return y0 + (y0 - y1) * (2.0f * u3 - 3.0f * u2) + d * out0 * (u3 - 2.0f * u2 + u) +
           d * in1 * (u3 - u2);
  }
  const float uu = u2 - u;
  // Algebraically the same curve as the direct form, but the operations round in a different
  // order, so the last bits of a result can differ. Merging the two branches would change values.
  const float a = (2.0f * u * uu - u2) * (y0 - y1) + y0;
  const float b = u * out0 - (uu * in1 + out0 * uu + out0);
  return a - (x - t0) * b;
}

// A key track's value: the default for no keys, the one element, or the
// interpolation.
template <typename R>
float keyValue(float x, Track tr, const std::uint8_t* table, float fallback) {
  if (tr.count == 0 || table == nullptr) return fallback;
  // A single-key track stores a bare value with no frame or tangent, so it must not reach
  // interpolate, which would take the value for a frame number and read past it.
  if (tr.count == 1) return R::at(table, tr.first);
  return interpolate<R>(x, tr, table, false);
}

std::int16_t keyRotation(float x, const std::uint8_t* track, const std::uint8_t* table,
                         std::uint32_t shift) {
  const Track tr = hostTrack(track);
  if (tr.count == 0 || table == nullptr) return 0;
  // A lone value skips the float path. An interpolated one is evaluated in table units and cut to
  // an integer before the shift, so the result moves in steps of 1 << shift.
  std::int32_t v = tr.count == 1 ? q3d_anm::hostS16(table + 2 * tr.first)
                                 : trunc32(interpolate<HostS16>(x, tr, table, true));
  // Shifting as unsigned keeps negative values well defined, and the cast keeps the low 16 bits,
  // so large results wrap: 20000 with shift 2 is 80000, which becomes 14464.
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) << (shift & 31));
}

// `single` reports that the track holds one bare value, since getTevColorReg limits interpolated
// results but passes a lone value through. It is set before the early returns, so the caller can
// read it in each case.
std::int32_t keyS16Value(float x, const std::uint8_t* track, const std::uint8_t* table,
                         bool* single) {
  const Track tr = hostTrack(track);
  *single = tr.count == 1;
  if (tr.count == 0 || table == nullptr) return 0;
  if (tr.count == 1) return q3d_anm::hostS16(table + 2 * tr.first);
  const float v = interpolate<HostS16>(x, tr, table, true);
  return trunc32(v);
}

// A colour component 0-255 from a 16-bit key table.
std::uint8_t keyColour(float x, const std::uint8_t* track, const std::uint8_t* table) {
  const Track tr = hostTrack(track);
  if (tr.count == 0 || table == nullptr) return 0;
  // A lone value keeps its low byte with no limiting, so 300 gives 44, while an interpolated 300
  // becomes 255 below.
  if (tr.count == 1) return static_cast<std::uint8_t>(q3d_anm::host16(table + 2 * tr.first));
  const float v = interpolate<HostS16>(x, tr, table, true);
  // A Hermite curve can overshoot its keys, so the result is limited before the narrowing cast.
  // Otherwise 260 would wrap to 4 and flash dark.
  if (v < 0.0f) return 0;
  if (v > 255.0f) return 255;
  return static_cast<std::uint8_t>(trunc32(v));
}

// The element index a full track of `count` gives at frame x.
std::uint32_t fullIndex(float x, std::uint32_t count) {
  // The negated comparison also catches NaN, which would fail a plain x < 0 test and go on to the
  // integer cast.
  if (!(x >= 0.0f) || count == 0) return 0;
  // Rounds to the nearest frame and holds the last one. With 4 frames, 1.4 gives index 1, 1.5
  // gives 2, and 3.5 reaches 4.0 and is held at 3.
  const float y = x + 0.5f;
  if (y >= static_cast<float>(count)) return count - 1;
  return static_cast<std::uint32_t>(y);
}

// Full tracks store a value per frame, so there is no blending between neighbours; the element
// comes straight from fullIndex.
template <typename R>
float fullValue(float x, Track tr, const std::uint8_t* table, float fallback) {
  if (tr.count == 0 || table == nullptr) return fallback;
  return R::at(table, tr.first + fullIndex(x, tr.count));
}

// Vertex colour tables stay in stored byte order after loading, so their 16-bit keys need a reader
// of their own beside HostS16.
struct BigS16 {
  static float at(const std::uint8_t* t, std::uint32_t k) {
    return static_cast<float>(static_cast<std::int16_t>(q3d_anm::be16(t + 2 * k)));
  }
};

std::uint8_t fullByte(float x, std::uint16_t count, std::uint16_t first, const std::uint8_t* t) {
  if (count == 0 || t == nullptr) return 0;
  return t[first + fullIndex(x, count)];
}

}  // namespace

// Goes straight to the key search without the count checks of keyValue, so the track must hold
// full keys and at least one of them.
float Q3DGetKeyFrameInterpolation(float frame, const std::uint8_t* track, const float* values) {
  return interpolate<HostF32>(frame, hostTrack(track),
                              reinterpret_cast<const std::uint8_t*>(values), false);
}

float Q3DGetKeyFrameInterpolation(float frame, const std::uint8_t* track,
                                  const std::int16_t* values) {
  return interpolate<HostS16>(frame, hostTrack(track),
                              reinterpret_cast<const std::uint8_t*>(values), true);
}

Q3DAnmBase::~Q3DAnmBase() = default;
Q3DAnmTransformKey::~Q3DAnmTransformKey() = default;
Q3DAnmTransformFull::~Q3DAnmTransformFull() = default;
Q3DAnmColor::~Q3DAnmColor() = default;
Q3DAnmColorKey::~Q3DAnmColorKey() = default;
Q3DAnmColorFull::~Q3DAnmColorFull() = default;
Q3DAnmTexPattern::~Q3DAnmTexPattern() = default;
Q3DAnmCluster::~Q3DAnmCluster() = default;
Q3DAnmClusterKey::~Q3DAnmClusterKey() = default;
Q3DAnmClusterFull::~Q3DAnmClusterFull() = default;
Q3DAnmTextureSRTKey::~Q3DAnmTextureSRTKey() = default;
Q3DAnmTevRegKey::~Q3DAnmTevRegKey() = default;
Q3DAnmVisibilityFull::~Q3DAnmVisibilityFull() = default;
Q3DAnmVtxColor::~Q3DAnmVtxColor() = default;
Q3DAnmVtxColorKey::~Q3DAnmVtxColorKey() = default;
Q3DAnmVtxColorFull::~Q3DAnmVtxColorFull() = default;

void Q3DAnmTransformKey::calcTransform(float frame, std::uint16_t joint,
                                       Q3DTransformInfo* out) const {
  // An unknown joint leaves `out` as the caller filled it. The per-track defaults further down
  // apply just to joints that exist but have empty tracks.
  if (joint >= mJointCount || mJointTable == nullptr) return;
  // A joint record is three axis groups of 18 bytes, and each group holds three 6-byte tracks:
  // scale at 0, rotation at 6, translation at 12. The Y rotation of joint 2 is thus at 108 + 18 +
  // 6 = 132.
  const std::uint8_t* rec = mJointTable + 54u * joint;
  float* scale[3] = {&out->scaleX, &out->scaleY, &out->scaleZ};
  std::int16_t* rot[3] = {&out->rotX, &out->rotY, &out->rotZ};
  float* trans[3] = {&out->transX, &out->transY, &out->transZ};
  for (int axis = 0; axis < 3; ++axis) {
    const std::uint8_t* g = rec + 18 * axis;
    *scale[axis] = keyValue<HostF32>(frame, hostTrack(g), mScaleValues, 1.0f);
    *rot[axis] = keyRotation(frame, g + 6, mRotationValues, mRotationShift);
    *trans[axis] = keyValue<HostF32>(frame, hostTrack(g + 12), mTranslationValues, 0.0f);
  }
}

void Q3DAnmTransformFull::getTransform(std::uint16_t joint, Q3DTransformInfo* out) const {
  if (joint >= mJointCount || mJointTable == nullptr) return;
  // The same three axis groups as in the key form, but a track is 4 bytes, so a group is 12 and a
  // joint 36. Rotations are stored at full size here and take no shift.
  const std::uint8_t* rec = mJointTable + 36u * joint;
  float* scale[3] = {&out->scaleX, &out->scaleY, &out->scaleZ};
  std::int16_t* rot[3] = {&out->rotX, &out->rotY, &out->rotZ};
  float* trans[3] = {&out->transX, &out->transY, &out->transZ};
  // The frame comes from the object, unlike calcTransform, which is handed one, so mFrame has to
  // be set before this call.
  const float x = mFrame;
  for (int axis = 0; axis < 3; ++axis) {
    const std::uint8_t* g = rec + 12 * axis;
    *scale[axis] = fullValue<HostF32>(x, hostFullTrack(g), mScaleValues, 1.0f);
    *rot[axis] = static_cast<std::int16_t>(fullValue<HostS16>(x, hostFullTrack(g + 4), mRotationValues, 0.0f));
    *trans[axis] = fullValue<HostF32>(x, hostFullTrack(g + 8), mTranslationValues, 0.0f);
  }
}

void Q3DAnmColor::getColor(std::uint16_t, Q3DColor*) const {}

void Q3DAnmColorKey::getColor(std::uint16_t entry, Q3DColor* out) const {
  if (entry >= mMaterialCount || mTrackTable == nullptr) return;
  const std::uint8_t* rec = mTrackTable + 24u * entry;
  std::uint8_t* c[4] = {&out->r, &out->g, &out->b, &out->a};
  // Each channel has its own value table, and the tracks sit in r, g, b, a order, 6 bytes apart. A
  // channel without keys becomes 0, alpha included.
  for (int i = 0; i < 4; ++i) *c[i] = keyColour(mFrame, rec + 6 * i, mValues[i]);
}

void Q3DAnmColorFull::getColor(std::uint16_t entry, Q3DColor* out) const {
  if (entry >= mMaterialCount || mTrackTable == nullptr) return;
  const std::uint8_t* rec = mTrackTable + 16u * entry;
  std::uint8_t* c[4] = {&out->r, &out->g, &out->b, &out->a};
  for (int i = 0; i < 4; ++i) {
    const Track tr = hostFullTrack(rec + 4 * i);
    *c[i] = fullByte(mFrame, tr.count, tr.first, mValues[i]);
  }
}

namespace {

// Rebinds entries by name: slot i of the index table receives the position of the entry's name in
// the model's material table, or 0xFFFF when the name is absent. The writes land in the loaded
// file's memory, which is why the loader obtains these tables through writableTable.
void updateMaterialIds(const QUTNameTab& names, std::uint8_t* indices, std::uint32_t count,
                       const QUTNameTab& materialNames) {
  if (indices == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* name = names.getName(static_cast<std::uint16_t>(i));
    const std::int32_t index = name != nullptr ? materialNames.getIndex(name) : -1;
    q3d_anm::putHost16(indices + 2 * i, index < 0 ? 0xFFFF : static_cast<std::uint16_t>(index));
  }
}

}  // namespace

void Q3DAnmColor::searchUpdateMaterialID(const QUTNameTab& materialNames) {
  updateMaterialIds(mMaterialNames, mMaterialIndex, mMaterialCount, materialNames);
}

void Q3DAnmTexPattern::getTexNo(std::uint16_t slot, std::uint16_t* out) const {
  if (slot >= mSlotCount || mSlotTable == nullptr || mTexNoTable == nullptr) return;
  const Track tr = hostFullTrack(mSlotTable + 8u * slot);
  if (tr.count == 0) return;
  const float x = mFrame;
  // Cuts the frame down instead of rounding as fullIndex does, so a texture changes when its frame
  // is reached: 1.9 still shows index 1, where fullIndex would give 2. Negative frames and NaN
  // show the first entry.
  std::uint32_t i = 0;
  if (!(x >= 0.0f)) {
    i = 0;
  } else if (x >= static_cast<float>(tr.count)) {
    i = tr.count - 1u;
  } else {
    i = static_cast<std::uint32_t>(x);
  }
  *out = q3d_anm::host16(mTexNoTable + 2 * (tr.first + i));
}

void Q3DAnmTexPattern::searchUpdateMaterialID(const QUTNameTab& materialNames) {
  updateMaterialIds(mMaterialNames, mMaterialIndex, mSlotCount, materialNames);
}

float Q3DAnmCluster::getWeight(std::uint16_t) const { return 1.0f; }

// Missing tracks, tables or keys fall back to a full weight of 1. Cluster data stays in stored
// byte order, hence the big-endian readers here and in the full variant.
float Q3DAnmClusterKey::getWeight(std::uint16_t key) const {
  if (key >= mTrackCount || mClusterTable == nullptr) return 1.0f;
  return keyValue<BigF32>(mFrame, bigTrack(mClusterTable + 6u * key), mWeights, 1.0f);
}

float Q3DAnmClusterFull::getWeight(std::uint16_t key) const {
  if (key >= mTrackCount || mClusterTable == nullptr || mWeights == nullptr) return 1.0f;
  const Track tr = bigFullTrack(mClusterTable + 4u * key);
  if (tr.count == 0) return 1.0f;
  return BigF32::at(mWeights, tr.first + fullIndex(mFrame, tr.count));
}

void Q3DAnmTextureSRTKey::calcTransform(float frame, std::uint16_t entry,
                                        Q3DTextureSRTInfo* out) const {
  // mTrackCount counts 18-byte groups, and three consecutive groups make one texture matrix, so 7
  // groups give 2 usable entries.
  if (entry >= mTrackCount / 3 || mTrackTable == nullptr) return;
  const std::uint8_t* s = mTrackTable + 54u * entry;
  const std::uint8_t* t = s + 18;
  const std::uint8_t* r = t + 18;
  out->scaleS = keyValue<HostF32>(frame, hostTrack(s), mScaleValues, 1.0f);
  out->scaleT = keyValue<HostF32>(frame, hostTrack(t), mScaleValues, 1.0f);
  // Scale and translation come from the S and T groups, while the one rotation is the middle track
  // of the third group. The remaining tracks of the three groups are not evaluated.
  out->rotation = keyRotation(frame, r + 6, mRotationValues, mRotationShift);
  out->transS = keyValue<HostF32>(frame, hostTrack(s + 12), mTranslationValues, 0.0f);
  out->transT = keyValue<HostF32>(frame, hostTrack(t + 12), mTranslationValues, 0.0f);
}

void Q3DAnmTextureSRTKey::searchUpdateMaterialID(const QUTNameTab& materialNames) {
  updateMaterialIds(mMaterialNames, mMaterialIndex, mTrackCount / 3u, materialNames);
  // The post list has a name table and index table of its own, but both lists are resolved against
  // the same material names.
  updateMaterialIds(mPostMaterialNames, mPostMaterialIndex, mPostTrackCount / 3u, materialNames);
}

void Q3DAnmTevRegKey::getTevColorReg(std::uint16_t entry, Q3DColorS10* out) const {
  if (entry >= mCRegCount || mCRegTable == nullptr) return;
  // An entry takes 28 bytes, of which the four 6-byte tracks use the first 24.
  const std::uint8_t* rec = mCRegTable + 28u * entry;
  std::int16_t* c[4] = {&out->r, &out->g, &out->b, &out->a};
  for (int i = 0; i < 4; ++i) {
    bool single = false;
    std::int32_t v = keyS16Value(mFrame, rec + 6 * i, mCValues[i], &single);
    // Limits interpolated values to the signed 11-bit range, since a curve can overshoot its keys.
    // A lone stored value passes through unchanged.
    if (!single) v = v < -1024 ? -1024 : v > 1023 ? 1023 : v;
    *c[i] = static_cast<std::int16_t>(v);
  }
}

void Q3DAnmTevRegKey::getTevKonstReg(std::uint16_t entry, Q3DColor* out) const {
  if (entry >= mKRegCount || mKRegTable == nullptr) return;
  const std::uint8_t* rec = mKRegTable + 28u * entry;
  std::uint8_t* c[4] = {&out->r, &out->g, &out->b, &out->a};
  for (int i = 0; i < 4; ++i) *c[i] = keyColour(mFrame, rec + 6 * i, mKValues[i]);
}

void Q3DAnmTevRegKey::searchUpdateMaterialID(const QUTNameTab& materialNames) {
  updateMaterialIds(mCRegNames, mCRegMaterialIndex, mCRegCount, materialNames);
  updateMaterialIds(mKRegNames, mKRegMaterialIndex, mKRegCount, materialNames);
}

std::uint8_t Q3DAnmVisibilityFull::getVisibility(std::uint16_t shape) const {
  // An unknown shape reads as 0, the same answer as a track with no frames.
  if (shape >= mShapeCount || mShapeTable == nullptr) return 0;
  const Track tr = hostFullTrack(mShapeTable + 4u * shape);
  return fullByte(mFrame, tr.count, tr.first, mValues);
}

void Q3DAnmVtxColor::getColor(std::uint8_t, std::uint16_t, Q3DColor*) const {}

std::uint16_t Q3DAnmVtxColor::getIndexCount(std::uint8_t set, std::uint16_t track) const {
  if (set > 1 || track >= mTrackCount[set] || mIndexRecords[set] == nullptr) return 0;
  return q3d_anm::be16(mIndexRecords[set] + 16u * track);
}

const std::uint8_t* Q3DAnmVtxColor::getIndices(std::uint8_t set, std::uint16_t track) const {
  // getIndexCount goes first because it also checks `set` and `track`; the short circuit keeps an
  // out-of-range set from indexing mIndexValues.
  if (getIndexCount(set, track) == 0 || mIndexValues[set] == nullptr) return nullptr;
  // The record's first index counts 16-bit elements, so a first index of 10 starts 20 bytes into
  // the set's index table. The returned values are still big-endian.
  return mIndexValues[set] + 2 * q3d_anm::be64(mIndexRecords[set] + 16u * track + 8);
}

void Q3DAnmVtxColorKey::getColor(std::uint8_t set, std::uint16_t track, Q3DColor* out) const {
  if (set > 1 || track >= mTrackCount[set] || mTrackTable[set] == nullptr) return;
  const std::uint8_t* rec = mTrackTable[set] + 24u * track;
  std::uint8_t* c[4] = {&out->r, &out->g, &out->b, &out->a};
  for (int i = 0; i < 4; ++i) {
    // Follows the rules of keyColour, with the same low byte for a lone value and the same limits
    // for a blend, but reads track and values in stored byte order.
    const Track tr = bigTrack(rec + 6 * i);
    const std::uint8_t* table = mValues[i];
    if (tr.count == 0 || table == nullptr) {
      *c[i] = 0;
    } else if (tr.count == 1) {
      *c[i] = static_cast<std::uint8_t>(q3d_anm::be16(table + 2 * tr.first));
    } else {
      const float v = interpolate<BigS16>(mFrame, tr, table, true);
      *c[i] = v < 0.0f ? 0 : v > 255.0f ? 255 : static_cast<std::uint8_t>(trunc32(v));
    }
  }
}

void Q3DAnmVtxColorFull::getColor(std::uint8_t set, std::uint16_t track, Q3DColor* out) const {
  if (set > 1 || track >= mTrackCount[set] || mTrackTable[set] == nullptr) return;
  const std::uint8_t* rec = mTrackTable[set] + 16u * track;
  std::uint8_t* c[4] = {&out->r, &out->g, &out->b, &out->a};
  for (int i = 0; i < 4; ++i) {
    // The track fields are big-endian, but the values are single bytes, so fullByte serves here as
    // it does for material colours.
    const Track tr = bigFullTrack(rec + 4 * i);
    *c[i] = fullByte(mFrame, tr.count, tr.first, mValues[i]);
  }
}
