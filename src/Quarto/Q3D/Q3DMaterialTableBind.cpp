// File: Quarto/Q3D/Q3DMaterialTableBind.cpp
//
// Binding material animations to the holders of a model's materials.
#include <cstring>
#include <new>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace {

// The byte of a texture-pattern slot record (after its full track) that
// names the material's texture map the entry drives.
constexpr std::uint32_t kTexMapByte = 4;

// The table arrives as a byte pointer with no promise of 2-byte alignment, so the value is copied
// out with memcpy and taken in the host's own byte order. Entry 3 comes from bytes 6 and 7.
std::uint16_t host16(const std::uint8_t* table, std::uint32_t i) {
  std::uint16_t v;
  std::memcpy(&v, table + 2 * i, 2);
  return v;
}

// The material's animation holder, or null: none set, or a reference in
// the top quarter of the console's address space.
Q3DMaterialAnm* holderOf(const Q3DMaterial* m) {
  // The reference is judged as a number before it is used as a pointer, so a marker value is not
  // dereferenced. 0xC0000000 and 0xFFFFFFFF themselves are rejected; 0xBFFFFFFF passes.
  const auto ref = reinterpret_cast<std::uintptr_t>(m->mMaterialAnm);
  if (ref == 0 || (ref >= 0xC0000000u && ref <= 0xFFFFFFFFu)) return nullptr;
  return static_cast<Q3DMaterialAnm*>(m->mMaterialAnm);
}

// Slot k starts enabled and refers to entry k of the animation. A count of zero gives null without
// allocating. The array belongs to whoever receives the pointer; nothing here frees it.
template <typename Record, typename Anm>
Record* makeSlots(Anm* anm, std::uint32_t count) {
  if (count == 0) return nullptr;
  auto* slots = new (4) Record[count];
  if (slots == nullptr) return nullptr;
  for (std::uint32_t k = 0; k < count; ++k) {
    slots[k].mAnmIndex = static_cast<std::uint16_t>(k);
    slots[k].mEnabled = 1;
    slots[k].mAnm = anm;
  }
  return slots;
}

}  // namespace

// The out pointer is overwritten without a look at its old value, and becomes null when the
// animation names no materials.
void Q3DMaterialTable::makeColorAnmSlots(Q3DAnmColor* anm, Q3DMaterialAnmEntry<Q3DAnmColor>** out) {
  *out = makeSlots<Q3DMaterialAnmEntry<Q3DAnmColor>>(anm, anm->mMaterialCount);
}

void Q3DMaterialTable::makeTexNoAnmSlots(Q3DAnmTexPattern* anm, Q3DTexNoAnm** out) {
  *out = makeSlots<Q3DTexNoAnm>(anm, anm->mSlotCount);
}

// Three tracks make one texture-matrix entry, so the count is divided by three and rounded down: 7
// tracks give 2 slots.
void Q3DMaterialTable::makeTexMtxAnmSlots(Q3DAnmTextureSRTKey* anm,
                                          Q3DMaterialAnmEntry<Q3DAnmTextureSRTKey>** out) {
  *out = makeSlots<Q3DMaterialAnmEntry<Q3DAnmTextureSRTKey>>(anm, anm->mTrackCount / 3u);
}

// The two register kinds have their own counts, so one array can be null while the other is not.
void Q3DMaterialTable::makeTevRegAnmSlots(Q3DAnmTevRegKey* anm,
                                          Q3DMaterialAnmEntry<Q3DAnmTevRegKey>** colors,
                                          Q3DMaterialAnmEntry<Q3DAnmTevRegKey>** konsts) {
  *colors = makeSlots<Q3DMaterialAnmEntry<Q3DAnmTevRegKey>>(anm, anm->mCRegCount);
  *konsts = makeSlots<Q3DMaterialAnmEntry<Q3DAnmTevRegKey>>(anm, anm->mKRegCount);
}

// A locked table is refused before anything is written. kNoHolder means that at least one material
// that was found had no holder; the others are bound all the same. A material that cannot be found
// is passed over without changing the result.
int Q3DMaterialTable::bindColorAnimation(Q3DAnmColor* anm) {
  if (isLocked()) return kLockedTable;
  int result = kBound;
  for (std::uint16_t k = 0; k < anm->mMaterialCount && anm->mMaterialIndex != nullptr; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mMaterialIndex, k));
    if (m == nullptr) continue;
    if (Q3DMaterialAnm* holder = holderOf(m)) {
      // The index stored is the position in the animation's table, not the material number,
      // because that position selects the animated values. With the table {5, 2}, material 2 gets
      // index 1. An earlier binding in this entry is replaced.
      holder->mColor[0] = Q3DMaterialAnmEntry<Q3DAnmColor>{k, 1, anm};
    } else {
      result = kNoHolder;
    }
  }
  return result;
}

// First pass of the texture-matrix binding: it gives a matrix to the slots the animation drives
// that have none yet. The result is that of the last entry that set it, so a mix of made matrices
// and missing holders reports whichever came later.
int Q3DMaterialTable::createTexMatricesForAnimation(Q3DAnmTextureSRTKey* anm) {
  if (isLocked()) return kLockedTable;
  int result = kBound;
  if (anm->mMaterialIndex == nullptr || anm->mSlotTable == nullptr) return result;
  for (std::uint16_t k = 0; k < anm->mTrackCount / 3u; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mMaterialIndex, k));
    const std::uint8_t slot = anm->mSlotTable[k];
    // Slot 0xFF marks an entry that drives nothing. It is skipped before the holder test, so it
    // cannot turn the result into kNoHolder.
    if (m == nullptr || slot == 0xFF) continue;
    if (holderOf(m) == nullptr) {
      result = kNoHolder;
      continue;
    }
    // Slots run from 0 to 7. A matrix that is already there is kept with its settings, so two
    // entries naming the same slot of one material create just one.
    if (m->mTexGenBlock == nullptr || slot >= 8 || m->mTexGenBlock->getTexMtx(slot) != nullptr) {
      continue;
    }
    auto* mtx = new (4) Q3DTexMtx;
    if (mtx == nullptr) continue;
    mtx->mProjection = 1;
    mtx->mMode = 0;
    for (float& c : mtx->mCenter) c = 0.0f;
    // The new matrix starts neutral, with unit scale, the rest zero and an identity effect matrix
    // below, so it changes nothing until values are set.
    mtx->mSRT = Q3DTextureSRTInfo{1.0f, 1.0f, 0, 0, 0.0f, 0.0f};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) mtx->mEffect[r][c] = r == c ? 1.0f : 0.0f;
    }
    m->mTexGenBlock->setTexMtx(slot, mtx);
    result = kMadeTexMtx;
  }
  return result;
}

int Q3DMaterialTable::bindTexMtxAnimation(Q3DAnmTextureSRTKey* anm) {
  // Binding goes on only when the first pass reports kBound. Any other result, kMadeTexMtx
  // included, is handed back before a slot is touched.
  if (const int made = createTexMatricesForAnimation(anm); made != kBound) return made;
  if (anm->mTrackCount < 3 || anm->mMaterialIndex == nullptr || anm->mSlotTable == nullptr) {
    return kBound;
  }
  int result = kBound;
  for (std::uint16_t k = 0; k < anm->mTrackCount / 3u; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mMaterialIndex, k));
    const std::uint8_t slot = anm->mSlotTable[k];
    if (m == nullptr || slot == 0xFF) continue;
    Q3DMaterialAnm* holder = holderOf(m);
    if (holder == nullptr) {
      result = kNoHolder;
      continue;
    }
    if (slot >= 8 || m->mTexGenBlock == nullptr) continue;
    if (Q3DTexCoordGen* gen = m->mTexGenBlock->getTexCoord(slot)) {
      // The matrix numbers lie three apart: slot 0 gives 30, slot 2 gives 36 and slot 7 gives 51.
      gen->matrix = static_cast<std::uint8_t>(slot * 3 + 30);
    }
    if (Q3DTexMtx* mtx = m->mTexGenBlock->getTexMtx(slot)) {
      // Bit 7 is taken from the low bit of the animation's calculation type, bits 0 to 5 are kept
      // and bit 6 is cleared. Mode 0x45 with type 1 becomes 0x85.
      mtx->mMode = static_cast<std::uint8_t>((anm->mTexMtxCalcType & 1u) << 7 | (mtx->mMode & 0x3Fu));
      // Each entry has three floats, 12 bytes, of centre, so entry 2 starts at byte 24. Without a
      // centre table the matrix keeps the centre it had.
      if (anm->mCentres != nullptr) std::memcpy(mtx->mCenter, anm->mCentres + 12u * k, 12);
    }
    holder->mTexMtx[slot] = Q3DMaterialAnmEntry<Q3DAnmTextureSRTKey>{k, 1, anm};
  }
  return result;
}

int Q3DMaterialTable::bindTevRegAnimation(Q3DAnmTevRegKey* anm) {
  if (isLocked()) return kLockedTable;
  int result = kBound;
  for (std::uint16_t k = 0; k < anm->mCRegCount && anm->mCRegMaterialIndex != nullptr; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mCRegMaterialIndex, k));
    if (m == nullptr || anm->mCRegTable == nullptr) continue;
    Q3DMaterialAnm* holder = holderOf(m);
    if (holder == nullptr) {
      result = kNoHolder;
      continue;
    }
    // Records are 28 bytes long and byte 24 names the register, so record 2 is read at byte 80.
    // The mask keeps the index within four registers: a value of 5 lands on 1.
    holder->mTevColor[anm->mCRegTable[28u * k + 24] & 3] =
        Q3DMaterialAnmEntry<Q3DAnmTevRegKey>{k, 1, anm};
  }
  for (std::uint16_t k = 0; k < anm->mKRegCount && anm->mKRegMaterialIndex != nullptr; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mKRegMaterialIndex, k));
    if (m == nullptr || anm->mKRegTable == nullptr) continue;
    Q3DMaterialAnm* holder = holderOf(m);
    if (holder == nullptr) {
      result = kNoHolder;
      continue;
    }
    holder->mTevKColor[anm->mKRegTable[28u * k + 24] & 3] =
        Q3DMaterialAnmEntry<Q3DAnmTevRegKey>{k, 1, anm};
  }
  return result;
}

int Q3DMaterialTable::bindTexNoAnimation(Q3DAnmTexPattern* anm) {
  if (isLocked()) return kLockedTable;
  int result = kBound;
  if (anm->mMaterialIndex == nullptr || anm->mSlotTable == nullptr) return result;
  for (std::uint16_t k = 0; k < anm->mSlotCount; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mMaterialIndex, k));
    const std::uint8_t map = anm->mSlotTable[8u * k + kTexMapByte];
    if (m == nullptr) continue;
    Q3DMaterialAnm* holder = holderOf(m);
    if (holder == nullptr) {
      result = kNoHolder;
      continue;
    }
    // A map number of 8 or more has no slot in the holder. The entry is dropped without changing
    // the result.
    if (map >= 8) continue;
    Q3DTexNoAnm& slot = holder->mTexNo[map];
    // Only these three members are written, so anything else the slot holds keeps its value.
    slot.mAnmIndex = k;
    slot.mEnabled = 1;
    slot.mAnm = anm;
  }
  return result;
}

// Clears the enable flag and leaves the index and pointer in place. The slot is found from this
// animation's tables and not by comparing mAnm, so whichever animation sits there is switched off.
// The table's lock is not consulted.
int Q3DMaterialTable::unbindTexNoAnimation(Q3DAnmTexPattern* anm) {
  int result = kBound;
  if (anm->mMaterialIndex == nullptr || anm->mSlotTable == nullptr) return result;
  for (std::uint16_t k = 0; k < anm->mSlotCount; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mMaterialIndex, k));
    const std::uint8_t map = anm->mSlotTable[8u * k + kTexMapByte];
    if (m == nullptr) continue;
    if (Q3DMaterialAnm* holder = holderOf(m)) {
      if (map < 8) holder->mTexNo[map].mEnabled = 0;
    } else {
      result = kNoHolder;
    }
  }
  return result;
}

// Only the holder's entry is disabled. A matrix made for the binding, its mode and centre, and the
// generator's matrix number stay as the binding left them.
int Q3DMaterialTable::unbindTexMtxAnimation(Q3DAnmTextureSRTKey* anm) {
  int result = kBound;
  if (anm->mMaterialIndex == nullptr || anm->mSlotTable == nullptr) return result;
  for (std::uint16_t k = 0; k < anm->mTrackCount / 3u; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mMaterialIndex, k));
    const std::uint8_t slot = anm->mSlotTable[k];
    if (m == nullptr || slot == 0xFF) continue;
    if (Q3DMaterialAnm* holder = holderOf(m)) {
      if (slot < 8) holder->mTexMtx[slot].mEnabled = 0;
    } else {
      result = kNoHolder;
    }
  }
  return result;
}

// Finds the registers with the same record size, byte and mask as bindTevRegAnimation. The two
// must change together, or the wrong register would be switched off.
int Q3DMaterialTable::unbindTevRegAnimation(Q3DAnmTevRegKey* anm) {
  int result = kBound;
  for (std::uint16_t k = 0; k < anm->mCRegCount && anm->mCRegMaterialIndex != nullptr; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mCRegMaterialIndex, k));
    if (m == nullptr || anm->mCRegTable == nullptr) continue;
    if (Q3DMaterialAnm* holder = holderOf(m)) {
      holder->mTevColor[anm->mCRegTable[28u * k + 24] & 3].mEnabled = 0;
    } else {
      result = kNoHolder;
    }
  }
  for (std::uint16_t k = 0; k < anm->mKRegCount && anm->mKRegMaterialIndex != nullptr; ++k) {
    Q3DMaterial* m = getMaterialNodePointer(host16(anm->mKRegMaterialIndex, k));
    if (m == nullptr || anm->mKRegTable == nullptr) continue;
    if (Q3DMaterialAnm* holder = holderOf(m)) {
      holder->mTevKColor[anm->mKRegTable[28u * k + 24] & 3].mEnabled = 0;
    } else {
      result = kNoHolder;
    }
  }
  return result;
}
