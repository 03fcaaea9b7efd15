// File: Quarto/Q3D/Q3DMaterialFactory.cpp
//
// Materials from MAT3 and MAT2 entries: block choice, the sub-table
// defaults and the packed forms the blocks keep.
#include "Quarto/Q3D/Q3DMaterialFactory.h"

#include <algorithm>

#include "Q3D/Q3DMaterialLayout.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DIndBlock.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace {

// Builds materials from a block of binary tables that is read in place. A material index goes
// through a remap table to an entry, whose fields are mostly indices into sub-tables, with 0xFF or
// 0xFFFF standing for a built-in default. create picks a route by kind: buildNormal allocates the
// blocks and fills them field by field, while createLocked attaches a display list from the file
// image and its patch offsets. The layout object supplies the offsets that differ between the two
// versions, so one set of readers serves both. The block has to outlive the factory and the locked
// materials made from it.
constexpr std::uint16_t kNone16 = 0xFFFF;
constexpr std::uint8_t kNone8 = 0xFF;

// The TEV stage a default index selects: rasterised colour and alpha added
// to the previous register, clamped.
constexpr std::uint8_t kDefaultTevStage[20] = {4, 10, 15, 15, 0, 0, 0, 0, 1, 0,
                                               5, 7,  7,  0,  0, 0, 0, 1, 0, 0};
constexpr std::uint8_t kDefaultChannel[8] = {0, 0, 0, 2, 2, 0, 0, 0};
constexpr std::uint8_t kDefaultTexCoord[4] = {1, 4, 60, 0};
constexpr std::uint32_t kMaxTevStages = 16;

// One half (colour or alpha) of a combiner value's top byte.
std::uint8_t packTevOp(std::uint8_t op, std::uint8_t bias, std::uint8_t scale, std::uint8_t clamp,
                       std::uint8_t out) {
  // Ops 0 and 1 keep bias in bits 0-1, the op in bit 2 and scale in bits 4-5. Higher ops drop bias
  // and scale: bits 0-1 are set to 3, op bit 0 goes to bit 2 and op bits 1-2 to bits 4-5, so op 9
  // gives 0x07 and op 10 gives 0x13. The final mask 0x37 keeps bit 3 free for clamp.
  const std::uint32_t low =
      op <= 1 ? (scale << 4 | bias | op << 2) : (3u | (op << 2 & 0xCCu) | (op << 3 & 0x30u));
  return static_cast<std::uint8_t>(out << 6 | clamp << 3 | (low & 0x37u));
}

// Turns a 20-byte table element into the packed stage; s[0] and s[19] are not used, and bytes 0
// and 4 of the result stay 0. The default stage gives 0x08, 0xAF, 0xF0 in bytes 1-3 and 0x08,
// 0xBF, 0x80 in bytes 5-7.
Q3DTevStage packTevStage(const std::uint8_t* s) {
  Q3DTevStage stage{};
  stage.mBytes[1] = packTevOp(s[5], s[6], s[7], s[8], s[9]);
  stage.mBytes[2] = static_cast<std::uint8_t>(s[1] << 4 | (s[2] & 0xF));
  stage.mBytes[3] = static_cast<std::uint8_t>(s[3] << 4 | (s[4] & 0xF));
  stage.mBytes[5] = packTevOp(s[14], s[15] & 0xCF, s[16], s[17], s[18]);
  // The alpha inputs are three bits wide, so the third one straddles two bytes: its upper two bits
  // end this byte and its lowest bit becomes bit 7 of the next.
  stage.mBytes[6] = static_cast<std::uint8_t>(s[10] << 5 | (s[11] & 7) << 2 | (s[12] & 7) >> 1);
  // The default swap selectors are 0; an entry's swap mode replaces them.
  stage.mBytes[7] = static_cast<std::uint8_t>(s[12] << 7 | (s[13] & 7) << 4);
  return stage;
}

// The fields are not packed in byte order: s[8] sits at bit 7, between s[2] and s[3], and s[7] at
// bit 19 comes before s[6] at bit 20. The masks keep an oversized value from spilling into its
// neighbour.
std::uint32_t packIndTevStage(const std::uint8_t* s) {
  return (s[0] & 3u) | (s[1] & 3u) << 2 | (s[2] & 7u) << 4 | (s[8] & 3u) << 7 |
         (s[3] & 0xFu) << 9 | (s[4] & 7u) << 13 | (s[5] & 7u) << 16 | (s[7] & 1u) << 19 |
         (s[6] & 1u) << 20;
}

Q3DColor colorAt(const std::uint8_t* p) { return Q3DColor{p[0], p[1], p[2], p[3]}; }

}  // namespace

Q3DMaterialFactory::Q3DMaterialFactory(const std::uint8_t* block, bool displayLists)
    : Q3DMaterialFactory(block, kQ3DMat3Layout) {
  mDisplayLists = displayLists;
  // The delegated constructor has read the count in host order, so it is read again as big-endian.
  // Bytes 00 05 give 5 here but 1280 on a little-endian host.
  if (displayLists) mMaterialNum = q3dBE16(block + 8);
}

Q3DMaterialFactory::Q3DMaterialFactory(const std::uint8_t* block, const Q3DMaterialLayout& layout)
    : mBlock(block), mLayout(&layout), mMaterialNum(q3dU16(block + 8)), mDisplayLists(false) {}

Q3DMaterialFactory::~Q3DMaterialFactory() = default;

Q3DMaterialFactoryV21::Q3DMaterialFactoryV21(const std::uint8_t* block)
    : Q3DMaterialFactory(block, kQ3DMat2Layout) {}

Q3DMaterialFactoryV21::~Q3DMaterialFactoryV21() = default;

// Maps a material index to its entry through the u16 table whose offset is at header byte 16.
// Several materials may share one entry, so the result must not be used where data is kept per
// material. There is no range check: index must be below mMaterialNum.
std::uint16_t Q3DMaterialFactory::getEntryIndex(std::uint32_t index) const {
  return q3dU16(mBlock + q3dU32(mBlock + 16) + 2 * index);
}

const std::uint8_t* Q3DMaterialFactory::entry(std::uint32_t index) const {
  return mBlock + q3dU32(mBlock + 12) + mLayout->entrySize * getEntryIndex(index);
}

std::uint8_t Q3DMaterialFactory::entryU8(std::uint32_t index, std::uint32_t field) const {
  return entry(index)[field];
}

std::uint16_t Q3DMaterialFactory::entryU16(std::uint32_t index, std::uint32_t field) const {
  return q3dU16(entry(index) + field);
}

// Does not test for the "none" markers, so callers compare the index with 0xFF or 0xFFFF first. A
// sub-table the layout marks with 0 must not be asked for, since the offset would then be read
// from the start of the block.
const std::uint8_t* Q3DMaterialFactory::table(std::uint32_t t, std::uint32_t element,
                                              std::uint32_t size) const {
  return mBlock + q3dU32(mBlock + mLayout->tableField[t]) + size * element;
}

// Counts how often the entry index rises above all earlier ones: 0, 1, 1, 0, 2 gives 3. This
// equals the number of distinct entries when new entries first appear in ascending order. Starting
// from -1 lets entry 0 count.
std::uint16_t Q3DMaterialFactory::countUniqueEntries() const {
  std::uint16_t unique = 0;
  std::int32_t largest = -1;
  for (std::uint32_t i = 0; i < mMaterialNum; ++i) {
    const std::int32_t e = getEntryIndex(i);
    if (e > largest) {
      largest = e;
      ++unique;
    }
  }
  return unique;
}

// Chooses the stage capacity of the TEV block: the largest of the declared stage count, the number
// of texture slots in use and the minimum in flag bits 16-20. With 2 stages, 3 textures and flags
// 0x00050000 the result is 5.
std::uint32_t Q3DMaterialFactory::countStages(std::uint32_t index, std::uint32_t flags) const {
  const Q3DMaterialLayout& l = *mLayout;
  const std::uint8_t stageIndex = entryU8(index, l.stageNum);
  const std::uint32_t s = stageIndex == kNone8 ? 0 : *table(kMatTevStageNum, stageIndex, 1);
  std::uint32_t u = 0;
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (entryU16(index, l.texNo + 2 * i) != kNone16) ++u;
  }
  const std::uint32_t t = u == 0 ? s : std::max(s, u);
  // Sixteen stages is the largest TEV block.
  return std::min(std::max(t, (flags >> 16) & 0x1Fu), kMaxTevStages);
}

// An unknown kind changes nothing and hands back the pointer it was given, which may be null.
Q3DMaterial* Q3DMaterialFactory::create(Q3DMaterial* material, std::uint32_t kind,
                                        std::uint32_t index, std::uint32_t flags) {
  switch (kind) {
    case kNormal: return createNormal(material, index, flags);
    case kLocked: return createLocked(material, index);
    case kPatched: return createPatched(material, index, flags);
    default: return material;
  }
}

Q3DMaterial* Q3DMaterialFactory::createNormal(Q3DMaterial* material, std::uint32_t index,
                                              std::uint32_t flags) {
  // A factory over display lists has no entries in the MAT3 form to decode, so a normal request is
  // served as a locked one and flags are ignored.
  if (mDisplayLists) return createLocked(material, index);
  return buildNormal(material, index, flags, true, true);
}

Q3DMaterial* Q3DMaterialFactoryV21::createNormal(Q3DMaterial* material, std::uint32_t index,
                                                 std::uint32_t flags) {
  // The MAT2 layout has neither ambient colours nor an indirect table, so both steps are switched
  // off.
  return buildNormal(material, index, flags, false, false);
}

Q3DMaterial* Q3DMaterialFactory::createPatched(Q3DMaterial* material, std::uint32_t index,
                                               std::uint32_t flags) {
  return buildNormal(material, index, flags, false, true, true);
}

// Blocks are allocated first, then stored in the material, then filled. Colour, pixel and indirect
// blocks may be null, and their settings are then skipped; the TEV and texgen blocks are required.
// A material passed in is reused, and null is returned when a required allocation fails.
Q3DMaterial* Q3DMaterialFactory::buildNormal(Q3DMaterial* material, std::uint32_t index,
                                             std::uint32_t flags, bool ambient, bool indirect,
                                             bool patched) {
  const Q3DMaterialLayout& l = *mLayout;
  if (material == nullptr) {
    material = patched ? new (4) Q3DPatchedMaterial : new (4) Q3DMaterial;
    if (material == nullptr) return nullptr;
  }
  material->mCurrentMtx[0] = Q3DShape::kDefaultMtxWord0;
  material->mCurrentMtx[1] = Q3DShape::kDefaultMtxWord1;

  auto u8At = [&](std::uint32_t field) { return entryU8(index, field); };
  auto u16At = [&](std::uint32_t field) { return entryU16(index, field); };
  // A byte-sized setting: the sub-table's byte, or `fallback`.
  auto byteOf = [&](std::uint32_t field, Q3DMatTable t, std::uint8_t fallback) {
    const std::uint8_t i = u8At(field);
    return i == kNone8 ? fallback : *table(t, i, 1);
  };
  // The sub-table element of u16 index field `field`, or `fallback`.
  auto elementOf = [&](std::uint32_t field, Q3DMatTable t, const std::uint8_t* fallback) {
    // The fallback must have the same byte layout as a sub-table element, because callers decode
    // the returned pointer without knowing which of the two they got.
    const std::uint16_t i = u16At(field);
    return i == kNone16 ? fallback : table(t, i, l.elementSize[t]);
  };

  const std::uint8_t mode = u8At(l.mode);
  const std::uint8_t texGenNum = byteOf(l.texGenNum, kMatTexGenNum, 0);
  std::uint32_t n = countStages(index, flags);

  Q3DColorBlock* color = nullptr;
  Q3DTexGenBlock* texGen = nullptr;
  Q3DTevBlock* tev = nullptr;
  Q3DIndBlock* ind = nullptr;
  Q3DPEBlock* pe = nullptr;
  if (patched) {
    // Patched materials use fixed kinds of colour and pixel block whatever the flags say; flags
    // only decide whether there is an indirect block, and here either of two bits is enough.
    color = Q3DMatBlockFactory::newColorBlock(0x40000000u);
    texGen = new (4) Q3DTexGenBlockPatched;
    tev = new (4) Q3DTevBlockPatched;
    ind = (flags & 0x03000000u) != 0 ? Q3DMatBlockFactory::newIndBlock(1) : nullptr;
    pe = Q3DMatBlockFactory::newPEBlock(0x10000000u, mode);
  } else {
    color = Q3DMatBlockFactory::newColorBlock(flags & 0xC0000000u);
    // The flag bits for the texgen block count only for fewer than five texgens; from five on, 0
    // is passed instead.
    texGen = Q3DMatBlockFactory::newTexGenBlock(texGenNum < 5 ? flags & 0x0C000000u : 0);
    tev = Q3DMatBlockFactory::newTevBlock(static_cast<std::int32_t>(n));
    ind = (flags & 0x01000000u) != 0 ? Q3DMatBlockFactory::newIndBlock(1) : nullptr;
    pe = Q3DMatBlockFactory::newPEBlock(flags & 0x30000000u, mode);
  }
  if (tev == nullptr || texGen == nullptr) return nullptr;
  material->mColorBlock = color;
  material->mTexGenBlock = texGen;
  material->mTevBlock = tev;
  material->mIndBlock = ind;
  material->mPEBlock = pe;
  material->mIndex = static_cast<std::uint16_t>(index);
  material->mMode = mode;

  if (color != nullptr) {
    color->setColorChannelNum(byteOf(l.chanNum, kMatChanNum, 0));
    const std::uint8_t cull = u8At(l.cull);
    color->setCullMode(cull == kNone8 ? kNone8 : *table(kMatCull, cull, 4));
  }
  texGen->setTexGenNum(texGenNum);
  static const std::uint8_t kDefaultNBT[16] = {};
  const std::uint8_t* nbt = elementOf(l.nbtScale, kMatNBTScale, kDefaultNBT);
  // The default is recognised by its address, not its content: decoding the sixteen zero bytes
  // would give scales of 0 instead of 1.
  texGen->setNBTScale(nbt == kDefaultNBT
                          ? Q3DNBTScale{0, 1.0f, 1.0f, 1.0f}
                          : Q3DNBTScale{nbt[0], q3dF32(nbt + 4), q3dF32(nbt + 8),
                                        q3dF32(nbt + 12)});
  if (pe != nullptr) {
    if (Q3DFogInfo* fog = pe->getFog()) {
      const std::uint16_t i = u16At(l.fog);
      if (i == kNone16) {
        *fog = Q3DFogInfo{0, 0, 320, 0.0f, 0.0f, 0.1f, 10000.0f, {255, 255, 255, 0}, {}};
      } else {
        const std::uint8_t* f = table(kMatFog, i, 44);
        fog->mType = f[0];
        fog->mAdjEnable = f[1];
        fog->mCenter = q3dU16(f + 2);
        fog->mStartZ = q3dF32(f + 4);
        fog->mEndZ = q3dF32(f + 8);
        fog->mNearZ = q3dF32(f + 12);
        fog->mFarZ = q3dF32(f + 16);
        fog->mColor = colorAt(f + 20);
        // Ten values from byte 24 on end exactly at the element size, 24 + 20 = 44.
        for (int k = 0; k < 10; ++k) fog->mAdjTable[k] = q3dU16(f + 24 + 2 * k);
      }
    }
    const std::uint16_t ac = u16At(l.alphaComp);
    if (ac == kNone16) {
      pe->setAlphaComp(Q3DAlphaComp{0xFFFF, 0, 0});
    } else {
      const std::uint8_t* a = table(kMatAlphaComp, ac, 8);
      // Packs both comparisons and the operator into one word and keeps the two reference values
      // apart: a[0] = 4, a[2] = 1, a[3] = 7 gives 128 + 8 + 7 = 0x8F.
      pe->setAlphaComp(Q3DAlphaComp{
          static_cast<std::uint16_t>(a[0] << 5 | a[2] << 3 | a[3]), a[1], a[4]});
    }
    static const std::uint8_t kDefaultBlend[4] = {1, 4, 5, 5};
    const std::uint8_t* b = elementOf(l.blend, kMatBlend, kDefaultBlend);
    pe->setBlend(Q3DBlend{b[0], b[1], b[2], b[3]});
    const std::uint8_t zm = u8At(l.zMode);
    if (zm == kNone8) {
      pe->setZMode(Q3DZMode{0x17});
    } else {
      const std::uint8_t* z = table(kMatZMode, zm, 4);
      // Bit 4 is z[0], bits 1-3 are z[1] and bit 0 is z[2]. The default 0x17 above is the element
      // 1, 3, 1: 16 + 6 + 1.
      pe->setZMode(Q3DZMode{static_cast<std::uint16_t>(z[0] * 16 + z[2] + z[1] * 2)});
    }
    pe->setZCompLoc(byteOf(l.zCompLoc, kMatZCompLoc, 0));
    pe->setDither(byteOf(l.dither, kMatDither, 1));
  }
  const std::uint8_t stageIndex = u8At(l.stageNum);
  // The block is told the declared count, not n, which may be larger because of textures or flags.
  // The loops below still fill n stages.
  tev->setTevStageNum(stageIndex == kNone8 ? kNone8 : *table(kMatTevStageNum, stageIndex, 1));
  // A patched block sets its eight texture slots and as many stages as it
  // holds (its count is kept at its capacity).
  if (patched) n = tev->getTevStageNum();

  // TEV block: texture numbers, orders, stages, colours and swap tables.
  for (std::uint32_t i = 0; i < (patched ? 8u : std::min<std::uint32_t>(n, 8)); ++i) {
    const std::uint16_t t = u16At(l.texNo + 2 * i);
    // The entry holds an index into a table of texture numbers, not the number itself, so two
    // lookups are needed.
    tev->setTexNo(i, t == kNone16 ? kNone16 : q3dU16(table(kMatTexNo, t, 2)));
  }
  static const std::uint8_t kNoOrder[4] = {0xFF, 0xFF, 0xFF, 0};
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* o = elementOf(l.tevOrder + 2 * i, kMatTevOrder, kNoOrder);
    tev->setTevOrder(i, Q3DTevOrder{o[0], o[1], o[2]});
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    tev->setTevStage(i, packTevStage(elementOf(l.tevStage + 2 * i, kMatTevStage,
                                               kDefaultTevStage)));
    // This has to follow setTevStage, because the packed stage carries zero swap selectors.
    const std::uint16_t sm = u16At(l.swapMode + 2 * i);
    if (sm != kNone16) {
      const std::uint8_t* m = table(kMatSwapMode, sm, 4);
      tev->setTevSwapMode(i, Q3DTevSwapMode{m[0], m[1]});
    }
  }
  static const std::uint8_t kWhite[4] = {255, 255, 255, 255};
  static const std::uint8_t kZeroColor[8] = {};
  for (std::uint32_t i = 0; i < 4; ++i) {
    tev->setTevKColor(i, colorAt(elementOf(l.kColor + 2 * i, kMatTevKColor, kWhite)));
    const std::uint8_t* c = elementOf(l.tevColor + 2 * i, kMatTevColor, kZeroColor);
    // The cast restores the sign of components read as unsigned: 0xFFF6 becomes -10.
    tev->setTevColor(i, Q3DColorS10{static_cast<std::int16_t>(q3dU16(c)),
                                    static_cast<std::int16_t>(q3dU16(c + 2)),
                                    static_cast<std::int16_t>(q3dU16(c + 4)),
                                    static_cast<std::int16_t>(q3dU16(c + 6))});
  }
  static const std::uint8_t kIdentitySwap[4] = {0, 1, 2, 3};
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::uint8_t* s = elementOf(l.swapTable + 2 * i, kMatSwapTable, kIdentitySwap);
    // Two bits per channel with the first one highest; the identity 0, 1, 2, 3 packs to 0x1B.
    tev->setTevSwapTable(i, static_cast<std::uint8_t>((s[0] & 3) << 6 | (s[1] & 3) << 4 |
                                                      (s[2] & 3) << 2 | (s[3] & 3)));
  }

  // Colour block: ambient and material colours, channels.
  if (color != nullptr) {
    static const std::uint8_t kAmbient[4] = {0x32, 0x32, 0x32, 0x32};
    // The flag is tested before the table is touched, as MAT2 has no ambient field or sub-table to
    // read.
    for (std::uint32_t i = 0; ambient && i < 2; ++i) {
      color->setAmbientColor(i, colorAt(elementOf(l.ambColor + 2 * i, kMatAmbColor, kAmbient)));
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
      color->setMaterialColor(i, colorAt(elementOf(l.matColor + 2 * i, kMatColor, kWhite)));
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
      const std::uint8_t* c = elementOf(l.chan + 2 * i, kMatChan, kDefaultChannel);
      color->setColorChannel(
          i, Q3DColorChannel{Q3DColorChannel::encode(c[0], c[1], c[2], c[3], c[4],
                                                     c[5] == kNone8 ? 0 : c[5])});
    }
  }

  // Texture-generation block: texgens and texture matrices.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(texGenNum, 8); ++i) {
    const std::uint8_t* g = elementOf(l.texCoord + 2 * i, kMatTexCoord, kDefaultTexCoord);
    const Q3DTexCoordGen gen{g[0], g[1], g[2], g[2]};
    texGen->setTexCoord(i, &gen);
    // Sets loadedMtx on the texgen the block holds, so it matches g[2] however setTexCoord treats
    // the last member. A block that holds no such texgen returns null and is left alone.
    if (Q3DTexCoordGen* held = texGen->getTexCoord(i)) held->loadedMtx = g[2];
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    const std::uint16_t m = u16At(l.texMtx + 2 * i);
    Q3DTexMtx* mtx = nullptr;
    if (m != kNone16) {
      mtx = new (4) Q3DTexMtx(table(kMatTexMtx, m, 100));
      if (mtx == nullptr) return nullptr;
    }
    // All eight slots are set, whatever the number of texgens, and an unused slot gets null.
    texGen->setTexMtx(i, mtx);
  }

  // Konst selectors.
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t kc = u8At(l.kColorSel + i);
    const std::uint8_t ka = u8At(l.kAlphaSel + i);
    // Selectors are stored in the entry directly, one byte per stage, with no sub-table; 0xFF
    // selects the default.
    tev->setTevKColorSel(i, kc == kNone8 ? 12 : kc);
    tev->setTevKAlphaSel(i, ka == kNone8 ? 28 : ka);
  }

  // Indirect texturing, from the entry of the material index itself.
  const std::uint32_t indOffset = q3dU32(mBlock + kQ3DIndirectField);
  const std::uint32_t nameOffset = q3dU32(mBlock + kQ3DMaterialNameField);
  // An indirect offset 0 to 4 bytes past the name table's counts as no table: names at 0x200 and
  // indirect at 0x204 means none. The subtraction is unsigned, so an indirect offset below the
  // name offset wraps to a huge value and passes.
  const bool hasIndirect =
      indirect && indOffset != 0 && std::uint64_t{indOffset} - std::uint64_t{nameOffset} >= 5;
  if (hasIndirect && ind != nullptr) {
    // Indexed by material, not by remapped entry, so materials that share an entry can still
    // differ here.
    const std::uint8_t* e = mBlock + indOffset + kQ3DIndirectSize * index;
    const bool used = e[0] == 1;
    const std::uint32_t stages = used ? std::min<std::uint32_t>(e[1], 4) : 0;
    ind->setIndTexStageNum(static_cast<std::uint8_t>(stages));
    for (std::uint32_t i = 0; i < stages; ++i) {
      // An entry has room for three matrices, at bytes 20 to 103, but for four orders and scales.
      // The fourth stage therefore gets no matrix, and reading one would run into the scales at
      // 104.
      if (i < 3) {
        const std::uint8_t* m = e + 20 + 28 * i;
        Q3DIndTexMtx mtx{};
        for (int k = 0; k < 6; ++k) mtx.mMtx[k / 3][k % 3] = q3dF32(m + 4 * k);
        mtx.mScaleExp = static_cast<std::int8_t>(m[24]);
        ind->setIndTexMtx(i, mtx);
      }
      ind->setIndTexOrder(i, Q3DIndTexOrder{e[4 + 4 * i], e[5 + 4 * i]});
      ind->setIndTexCoordScale(i, Q3DIndTexCoordScale{e[104 + 4 * i], e[105 + 4 * i]});
    }
    // Every stage is written even when the entry is unused, so those stages get 0. Sixteen stages
    // of 12 bytes from byte 120 end at 312, the entry size.
    for (std::uint32_t i = 0; i < n; ++i) {
      tev->setIndTevStage(i, used ? packIndTevStage(e + 120 + 12 * i) : 0);
    }
  }
  return material;
}

// Creates a locked material, or refreshes the one passed in. An existing material keeps its
// blocks, index, mode and any display list it already has, while the matrix words and patch
// offsets are rewritten in both cases.
Q3DMaterial* Q3DMaterialFactory::createLocked(Q3DMaterial* material, std::uint32_t index) {
  // Only a factory over MDL3 holds display lists (big-endian tables).
  if (!mDisplayLists) return material;
  const std::uint8_t* modes = mBlock + q3dBE32(mBlock + 24);
  if (material == nullptr) {
    material = new (4) Q3DLockedMaterial;
    if (material == nullptr) return nullptr;
    // The blocks come from separate allocations and are checked together afterwards, before the
    // first one is used.
    material->mColorBlock = new (4) Q3DColorBlockNull;
    material->mTexGenBlock = new (4) Q3DTexGenBlockNull;
    material->mTevBlock = new (4) Q3DTevBlockNull;
    material->mIndBlock = new (4) Q3DIndBlockNull;
    material->mPEBlock = new (4) Q3DPEBlockNull;
    if (material->mColorBlock == nullptr || material->mTexGenBlock == nullptr ||
        material->mTevBlock == nullptr || material->mIndBlock == nullptr ||
        material->mPEBlock == nullptr) {
      return nullptr;
    }
    material->mTevBlock->setTexNoOffset(0);
    material->mIndex = static_cast<std::uint16_t>(index);
    material->mMode = modes[index];
  }
  const std::uint8_t* words = mBlock + q3dBE32(mBlock + 20) + 8 * index;
  material->mCurrentMtx[0] = q3dBE32(words);
  material->mCurrentMtx[1] = q3dBE32(words + 4);
  // Patch offsets: material colour, channels, texture matrices, texture
  // numbers, TEV registers, fog.
  const std::uint8_t* patch = mBlock + q3dBE32(mBlock + 16) + 12 * index;
  if (material->mColorBlock != nullptr) {
    material->mColorBlock->setMatColorOffset(q3dBE16(patch));
    material->mColorBlock->setColorChanOffset(q3dBE16(patch + 2));
  }
  if (material->mTexGenBlock != nullptr) material->mTexGenBlock->setTexMtxOffset(q3dBE16(patch + 4));
  if (material->mTevBlock != nullptr) {
    material->mTevBlock->setTexNoOffset(q3dBE16(patch + 6));
    material->mTevBlock->setTevRegOffset(q3dBE16(patch + 8));
  }
  if (material->mPEBlock != nullptr) material->mPEBlock->setFogOffset(q3dBE16(patch + 10));
  if (material->mSharedDisplayList == nullptr) {
    // The list stays in the file image; its offset is from its own entry.
    const std::uint8_t* entry = mBlock + q3dBE32(mBlock + 12) + 8 * index;
    auto* list = new (4) Q3DDisplayListObj;
    if (list == nullptr) return nullptr;
    // The list is not copied: an entry at 0x100 that holds offset 0x40 has its data at 0x140 in
    // the image. The image must stay loaded as long as the material is drawn.
    list->setSingle(const_cast<std::uint8_t*>(entry + q3dBE32(entry)), q3dBE32(entry + 4));
    material->mSharedDisplayList = list;
  }
  return material;
}

// Rebuilds both matrix index words from the entry's texgens, replacing whatever was there. It
// reads through the layout in host order, so it needs a MAT3 or MAT2 block, not a display list
// one.
void Q3DMaterialFactory::patchTexGenMatrixWords(Q3DMaterial* material,
                                                std::uint32_t index) const {
  const Q3DMaterialLayout& l = *mLayout;
  const std::uint8_t k = entryU8(index, l.texGenNum) == kNone8
                             ? 0
                             : *table(kMatTexGenNum, entryU8(index, l.texGenNum), 1);
  std::uint32_t mtx[8];
  for (std::uint32_t j = 0; j < 8; ++j) {
    const std::uint16_t g = j < k ? entryU16(index, l.texCoord + 2 * j) : kNone16;
    // Texgens past the count and those without an element get 60, the same matrix as the default
    // texgen.
    mtx[j] = g == kNone16 ? 60 : table(kMatTexCoord, g, 4)[2];
  }
  // Each index takes six bits. The first word leaves its lowest six bits at 0 and holds texgens
  // 0-3, the second holds 4-7 from bit 0. With all at 60 the words are 0x3CF3CF00 and 0x00F3CF3C.
  material->mCurrentMtx[0] = mtx[0] << 6 | mtx[1] << 12 | mtx[2] << 18 | mtx[3] << 24;
  material->mCurrentMtx[1] = mtx[4] | mtx[5] << 6 | mtx[6] << 12 | mtx[7] << 18;
}
