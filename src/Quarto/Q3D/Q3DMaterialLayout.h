// File: Quarto/Q3D/Q3DMaterialLayout.h
//
// Where the two material-block versions (MAT3, MAT2) keep their sub-tables
// and entry fields, shared by the material factories and the model
// loader's file check. Private to the kit's 3D module.
#pragma once

#include <cstdint>
#include <cstring>

enum Q3DMatTable : std::uint32_t {
  kMatCull,
  kMatColor,
  kMatChanNum,
  kMatChan,
  kMatAmbColor,
  kMatTexGenNum,
  kMatTexCoord,
  kMatTexMtx,
  kMatTexNo,
  kMatTevOrder,
  kMatTevColor,
  kMatTevKColor,
  kMatTevStageNum,
  kMatTevStage,
  kMatSwapMode,
  kMatSwapTable,
  kMatFog,
  kMatAlphaComp,
  kMatBlend,
  kMatZMode,
  kMatZCompLoc,
  kMatDither,
  kMatNBTScale,
  kMatTableCount,
};

// One indexed setting of an entry: its field offset, how many indices it
// holds, their width (1 or 2 bytes) and the sub-table they select.
struct Q3DMatField {
  std::uint16_t offset;
  std::uint8_t count;
  std::uint8_t width;
  Q3DMatTable table;
};

struct Q3DMaterialLayout {
  std::uint32_t headerSize;
  std::uint32_t entrySize;
  // Header offset of each sub-table's offset field (0: the version has
  // none) and its element size.
  std::uint16_t tableField[kMatTableCount];
  std::uint8_t elementSize[kMatTableCount];
  // Entry fields.
  std::uint16_t mode, cull, chanNum, texGenNum, stageNum, zCompLoc, zMode, dither;
  std::uint16_t matColor, chan, ambColor, texCoord, texMtx, texNo, kColor, kColorSel,
      kAlphaSel, tevOrder, tevColor, tevStage, swapMode, swapTable, fog, alphaComp, blend,
      nbtScale;
  // Every indexed field, for the file check.
  const Q3DMatField* fields;
  std::uint32_t fieldCount;
};

extern const Q3DMaterialLayout kQ3DMat3Layout;
extern const Q3DMaterialLayout kQ3DMat2Layout;

// MAT3's indirect entries: one per material index, 312 bytes.
constexpr std::uint32_t kQ3DIndirectField = 24;
constexpr std::uint32_t kQ3DIndirectSize = 312;
constexpr std::uint32_t kQ3DMaterialNameField = 20;

inline std::uint16_t q3dU16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline std::uint32_t q3dU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline float q3dF32(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
// Big-endian reads (file headers, MDL3, display lists).
inline std::uint16_t q3dBE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t q3dBE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
