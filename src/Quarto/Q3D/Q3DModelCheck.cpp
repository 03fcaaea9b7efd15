// File: Quarto/Q3D/Q3DModelCheck.cpp
//
// Checks a converted model image before the loader allocates anything.
#include "Q3D/Q3DModelCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Q3D/Q3DMaterialLayout.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DTextureFit.h"
#include "vesper/vx/texture_object.h"

namespace {

// Limits the recursion in walkLevel(). A descend takes only 4 bytes, so without a limit a script
// full of them could exhaust the call stack.
constexpr std::uint32_t kMaxDepth = 1024;

// A view into the image that owns nothing; a null pointer means the block is absent. u16() and
// u32() do no range check, so the caller must have tested the block's size or the table first.
struct Block {
  const std::uint8_t* p = nullptr;
  std::uint32_t size = 0;
  std::uint32_t tag = 0;
  bool present() const { return p != nullptr; }
  std::uint16_t u16(std::uint32_t at) const { return q3dU16(p + at); }
  std::uint32_t u32(std::uint32_t at) const { return q3dU32(p + at); }
};

// Checks one image, once. walkBlocks() fills the block views, then the checks run in file-format
// order, because later ones use counts left by earlier ones: envelopes bound the draw matrices,
// draw matrices bound the shapes, and joints and shapes bound the script. The first failure writes
// its message and ends the run. Most blocks may be absent, which leaves their counts at 0.
class Checker {
 public:
  Checker(const Q3DModelCheck& how, const std::uint8_t* image, std::uint32_t size, char* error,
          std::uint32_t errorSize)
      : mHow(how), mImage(image), mSize(size), mError(error), mErrorSize(errorSize) {}

  bool run();

 private:
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // [offset, offset + bytes) lies inside the block.
  bool inside(const Block& b, std::uint64_t offset, std::uint64_t bytes) const {
    // Subtracting after the first test avoids a sum that could wrap. With size 16, offset 8 and
    // bytes 2^64 - 4, the sum would wrap to 4 and seem to fit, while 16 - 8 = 8 refuses it.
    return offset <= b.size && bytes <= b.size - offset;
  }
  // The table at the offset stored at `field` holds `bytes`; an absent
  // table (offset 0) is fine only when nothing is read from it.
  // Tables the model data points at as typed arrays are `align`-aligned.
  bool table(const Block& b, std::uint32_t field, std::uint64_t bytes, const char* what,
             std::uint32_t align = 1);
  bool nameTable(const Block& b, std::uint32_t field);

  bool walkBlocks();
  bool checkInfo();
  bool checkVertices();
  bool checkEnvelopes();
  bool checkDrawMatrices();
  bool checkJoints();
  bool checkShapes();
  bool checkShape(std::uint16_t entry);
  bool checkTextures();
  bool checkMaterials(const Block& b, const Q3DMaterialLayout& layout, bool indirect);
  bool checkDisplayLists();
  bool checkScript();
  bool walkLevel(std::int32_t parent, std::uint32_t& cursor, std::uint32_t depth);
  std::uint32_t materialCount() const;

  const Q3DModelCheck& mHow;
  const std::uint8_t* mImage;
  std::uint32_t mSize;
  char* mError;
  std::uint32_t mErrorSize;

  // Filled by walkBlocks(), at most one of each kind; a kind the file lacks stays not present.
  Block mInf, mVtx, mEvp, mDrw, mJnt, mShp, mMat3, mMat2, mMdl, mTex;
  // mDrawMatrices leaves out the envelope entries that DRW1 also counts, so it is the limit for
  // matrix numbers used by shapes.
  std::uint32_t mJoints = 0, mEnvelopes = 0, mDrawMatrices = 0, mShapes = 0;
  // Sized by checkScript() and marked by walkLevel() to catch joints and materials that are named
  // twice.
  std::vector<bool> mJointSeen, mMaterialSeen, mMaterialAtJoint;
  std::vector<std::int32_t> mJointHasMaterial;
};

// Returns false so that a check can report and leave in one statement. A long message is cut to
// the buffer and still ends in a zero. With an error size of 0 nothing is written, so the buffer
// may then be null.
bool Checker::fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (mErrorSize != 0) std::vsnprintf(mError, mErrorSize, format, args);
  va_end(args);
  return false;
}

bool Checker::table(const Block& b, std::uint32_t field, std::uint64_t bytes, const char* what,
                    std::uint32_t align) {
  // An empty table passes whatever its offset holds, so a caller must not read through that offset
  // when the count is 0.
  if (bytes == 0) return true;
  const std::uint32_t offset = b.u32(field);
  if (offset == 0) return fail("Q3D model: %s table is missing", what);
  // The real address is tested, not the offset, because typed reads need an aligned address and
  // the image itself may start anywhere.
  if (reinterpret_cast<std::uintptr_t>(b.p + offset) % align != 0) {
    return fail("Q3D model: %s table at 0x%x is misaligned", what, offset);
  }
  if (!inside(b, offset, bytes)) {
    return fail("Q3D model: %s table (%llu bytes at 0x%x) passes its block end 0x%x", what,
                static_cast<unsigned long long>(bytes), offset, b.size);
  }
  return true;
}

// Offset 0 means the block has no names. Otherwise only the start of the table is tested against
// the block.
bool Checker::nameTable(const Block& b, std::uint32_t field) {
  const std::uint32_t offset = b.u32(field);
  if (offset != 0 && offset >= b.size) return fail("Q3D model: name table lies past its block");
  return true;
}

// Files each known block in its slot and steps over unknown tags by their size. Tag and size are
// read with q3dU32, while the block count in the file header is big-endian.
bool Checker::walkBlocks() {
  if (mSize < 32) return fail("Q3D model: %u bytes hold no file header", mSize);
  const std::uint32_t count = q3dBE32(mImage + 12);
  std::uint64_t at = 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The position is 64 bits wide, so adding 8 cannot wrap even near the largest file size. This
    // test also keeps the subtraction below from going negative.
    if (at + 8 > mSize) return fail("Q3D model: block %u of %u starts past the file end", i, count);
    Block b{mImage + at, q3dU32(mImage + at + 4), q3dU32(mImage + at)};
    // The 8-byte minimum covers the tag and size words and makes the walk move forward. A size of
    // 0 would leave it on the same block.
    if (b.size < 8 || b.size > mSize - at) {
      return fail("Q3D model: block %u (size %u) does not fit the file", i, b.size);
    }
    Block* slot = nullptr;
    switch (b.tag) {
      case Q3DBlockTag("INF1"): slot = &mInf; break;
      case Q3DBlockTag("VTX1"): slot = &mVtx; break;
      case Q3DBlockTag("EVP1"): slot = &mEvp; break;
      case Q3DBlockTag("DRW1"): slot = &mDrw; break;
      case Q3DBlockTag("JNT1"): slot = &mJnt; break;
      case Q3DBlockTag("SHP1"): slot = &mShp; break;
      case Q3DBlockTag("MAT3"): slot = &mMat3; break;
      case Q3DBlockTag("MAT2"): slot = &mMat2; break;
      case Q3DBlockTag("MDL3"): slot = &mMdl; break;
      case Q3DBlockTag("TEX1"): slot = &mTex; break;
      default: break;
    }
    if (slot != nullptr) {
      // The views hold one block per kind, so a second one would silently replace the first.
      if (slot->present()) return fail("Q3D model: a second block of one kind (block %u)", i);
      // Blocks that read earlier ones must come after them.
      if (b.tag == Q3DBlockTag("SHP1") && !mInf.present()) {
        return fail("Q3D model: SHP1 comes before INF1");
      }
      if (b.tag == Q3DBlockTag("EVP1") && mDrw.present()) {
        return fail("Q3D model: EVP1 comes after DRW1");
      }
      *slot = b;
    }
    at += b.size;
  }
  return true;
}

bool Checker::checkInfo() {
  if (!mInf.present()) return fail("Q3D model: no INF1 block");
  // The script's offset is read from byte 20, so 24 bytes are the least the header can have.
  if (mInf.size < 24) return fail("Q3D model: INF1 is shorter than its header");
  return true;
}

bool Checker::checkVertices() {
  if (!mVtx.present()) return true;
  const Block& b = mVtx;
  if (b.size < 64) return fail("Q3D model: VTX1 is shorter than its header");
  // The list has 16-byte entries and ends at one whose first word is 255. The range test comes
  // before each read, so a list without an end is stopped at the block's end.
  if (const std::uint32_t list = b.u32(8); list != 0) {
    // Read as 32-bit fields by the vertex set-up.
    if (reinterpret_cast<std::uintptr_t>(b.p + list) % 4 != 0) {
      return fail("Q3D model: vertex format list at 0x%x is misaligned", list);
    }
    std::uint64_t at = list;
    while (true) {
      if (!inside(b, at, 16)) return fail("Q3D model: vertex format list has no end entry");
      if (b.u32(static_cast<std::uint32_t>(at)) == 255) break;
      at += 16;
    }
  }
  // Covers the thirteen offsets from byte 12 to byte 60. Zero means the array is absent; only the
  // start of each array is tested.
  for (std::uint32_t field = 12; field < 64; field += 4) {
    if (b.u32(field) >= b.size && b.u32(field) != 0) {
      return fail("Q3D model: vertex array at 0x%x lies past VTX1's end", b.u32(field));
    }
  }
  // The counts measure arrays up to the next one, so arrays follow each
  // other in the order normals, NBT, colours, texture coordinates.
  std::uint32_t last = 0;
  for (std::uint32_t field : {16u, 20u, 24u, 28u, 32u}) {
    const std::uint32_t offset = b.u32(field);
    // Absent arrays do not take part in the order. Offsets 0x40, 0, 0x100, 0xC0 fail at the
    // fourth, which lies before the third. Equal offsets pass.
    if (offset == 0) continue;
    if (offset < last) return fail("Q3D model: vertex arrays are out of order");
    last = offset;
  }
  return true;
}

bool Checker::checkEnvelopes() {
  if (!mEvp.present()) return true;
  const Block& b = mEvp;
  if (b.size < 28) return fail("Q3D model: EVP1 is shorter than its header");
  mEnvelopes = b.u16(8);
  // The count table must be known to fit before the loop below reads from it.
  if (!table(b, 12, mEnvelopes, "envelope mix count")) return false;
  std::uint64_t mixes = 0;
  // An envelope with mix count 0 still has one joint and weight in the
  // tables: the matrix buffer reads it as a single mix.
  for (std::uint32_t k = 0; k < mEnvelopes; ++k) mixes += std::max<std::uint8_t>(b.p[b.u32(12) + k], 1);
  if (!table(b, 16, mixes * 2, "envelope joint", 2) ||
      !table(b, 20, mixes * 4, "envelope weight", 4)) {
    return false;
  }
  // The inverse bind matrices have no count of their own, so the highest joint number sets the
  // size: joint 9 needs 10 matrices of 48 bytes, 480 in all. The numbers are compared with the
  // joint count in run(), once that is known.
  std::uint32_t largest = 0;
  for (std::uint64_t i = 0; i < mixes; ++i) {
    largest = std::max<std::uint32_t>(largest, b.u16(static_cast<std::uint32_t>(b.u32(16) + 2 * i)));
  }
  if (mixes != 0 && !table(b, 24, (std::uint64_t{largest} + 1) * 48, "inverse bind matrix", 4)) {
    return false;
  }
  return true;
}

bool Checker::checkDrawMatrices() {
  if (!mDrw.present()) return true;
  const Block& b = mDrw;
  if (b.size < 20) return fail("Q3D model: DRW1 is shorter than its header");
  const std::uint32_t count = b.u16(8);
  // Keeps the subtraction that gives mDrawMatrices from going below zero.
  if (count < mEnvelopes) {
    return fail("Q3D model: %u draw-matrix entries for %u envelopes", count, mEnvelopes);
  }
  if (!table(b, 12, count, "draw-matrix kind") || !table(b, 16, count * 2u, "draw-matrix index", 2)) {
    return false;
  }
  mDrawMatrices = count - mEnvelopes;
  const std::uint8_t* kinds = count != 0 ? b.p + b.u32(12) : nullptr;
  // Becomes the position of the first envelope entry, or the full count when there is none. That
  // is the number of single joints at the front.
  std::uint32_t single = mDrawMatrices;
  for (std::uint32_t i = 0; i < mDrawMatrices; ++i) {
    if (kinds[i] > 1) return fail("Q3D model: draw matrix %u has kind %u", i, kinds[i]);
    if (kinds[i] == 1 && single == mDrawMatrices) single = i;
  }
  // The matrix buffer holds the single joints' and then the envelopes'
  // matrices among the draw matrices.
  if (std::uint64_t{single} + mEnvelopes > mDrawMatrices) {
    return fail("Q3D model: %u single joints and %u envelopes exceed %u draw matrices", single,
                mEnvelopes, mDrawMatrices);
  }
  return true;
}

bool Checker::checkJoints() {
  if (!mJnt.present()) return true;
  const Block& b = mJnt;
  if (b.size < 24) return fail("Q3D model: JNT1 is shorter than its header");
  mJoints = b.u16(8);
  if (!table(b, 16, mJoints * 2u, "joint index")) return false;
  for (std::uint32_t i = 0; i < mJoints; ++i) {
    // Joints reach their 64-byte entries through the index table, so the joint count does not
    // bound the joint table. Entry 4 needs 5 * 64 = 320 bytes. Several joints may share an entry.
    const std::uint32_t entry = b.u16(b.u32(16) + 2 * i);
    if (!table(b, 12, (std::uint64_t{entry} + 1) * 64, "joint")) return false;
  }
  return nameTable(b, 20);
}

// The caller has already checked that the 40 bytes of this entry lie inside the block. The tables
// tested here are shared by the shapes; each shape is checked for the part it uses.
bool Checker::checkShape(std::uint16_t entry) {
  const Block& b = mShp;
  const std::uint8_t* e = b.p + b.u32(12) + 40u * entry;
  const std::uint8_t type = e[0];
  const std::uint16_t groups = q3dU16(e + 2);
  const std::uint16_t desc = q3dU16(e + 4);
  const std::uint32_t firstGroup = q3dU16(e + 6);
  const std::uint32_t firstDraw = q3dU16(e + 8);
  if (!table(b, 24, std::uint64_t{desc} + 8, "vertex descriptor", 4)) return false;
  // desc is a byte offset into a table that is 4-byte aligned, so a multiple of 4 keeps the list
  // itself aligned.
  if (desc % 4 != 0) return fail("Q3D model: a vertex descriptor list is misaligned");
  for (std::uint64_t at = std::uint64_t{b.u32(24)} + desc;; at += 8) {
    if (!inside(b, at, 8)) return fail("Q3D model: a vertex descriptor list has no end entry");
    if (b.u32(static_cast<std::uint32_t>(at)) == 255) break;
  }
  // A shape without groups uses no matrices and no draws, so the remaining tables may be missing.
  if (groups == 0) return true;
  // Each matrix group has one draw record, so the same group count sizes both tables.
  if (!table(b, 36, (firstGroup + groups) * 8ull, "matrix group") ||
      !table(b, 40, (firstDraw + groups) * 8ull, "shape draw")) {
    return false;
  }
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint8_t* group = b.p + b.u32(36) + 8 * (firstGroup + g);
    const std::uint16_t index = q3dU16(group);
    const std::uint16_t slots = q3dU16(group + 2);
    const std::uint32_t firstSlot = q3dU32(group + 4);
    // Types 0 to 2 take one draw matrix, named in the group itself. Type 3 instead names a run of
    // slots in the matrix index table.
    if (type <= 2 && index >= mDrawMatrices) {
      return fail("Q3D model: a shape uses draw matrix %u of %u", index, mDrawMatrices);
    }
    if (type == 3) {
      if (slots > Q3DShapeMtxMulti::kMaxSlots) {
        return fail("Q3D model: a matrix group has %u slots (at most %u)", slots,
                    Q3DShapeMtxMulti::kMaxSlots);
      }
      // firstSlot is a full 32-bit value, so the sum is made in 64 bits. Once it has passed, the
      // narrower offsets used in the loop fit.
      if (!table(b, 28, (std::uint64_t{firstSlot} + slots) * 2, "matrix index", 2)) return false;
      for (std::uint32_t k = 0; k < slots; ++k) {
        const std::uint16_t d = b.u16(static_cast<std::uint32_t>(b.u32(28) + 2 * (firstSlot + k)));
        // 0xFFFF marks a slot that names no matrix.
        if (d != 0xFFFF && d >= mDrawMatrices) {
          return fail("Q3D model: a matrix slot uses draw matrix %u of %u", d, mDrawMatrices);
        }
      }
    }
    const std::uint8_t* draw = b.p + b.u32(40) + 8 * (firstDraw + g);
    // A draw record has its length first and then its offset into the display-list table. Offset
    // plus length is the part of the table that must exist.
    if (!table(b, 32, std::uint64_t{q3dU32(draw + 4)} + q3dU32(draw), "shape display-list")) {
      return false;
    }
  }
  return true;
}

// Needs mDrawMatrices, so it runs after checkDrawMatrices(). The shape count it leaves limits the
// shape numbers in the script.
bool Checker::checkShapes() {
  if (!mShp.present()) return true;
  const Block& b = mShp;
  if (b.size < 44) return fail("Q3D model: SHP1 is shorter than its header");
  mShapes = b.u16(8);
  if (!table(b, 16, mShapes * 2u, "shape index")) return false;
  for (std::uint32_t i = 0; i < mShapes; ++i) {
    const std::uint16_t entry = b.u16(b.u32(16) + 2 * i);
    if (!table(b, 12, (std::uint64_t{entry} + 1) * 40, "shape") || !checkShape(entry)) return false;
  }
  return nameTable(b, 20);
}

bool Checker::checkTextures() {
  if (!mTex.present()) return true;
  const Block& b = mTex;
  if (b.size < 20) return fail("Q3D model: TEX1 is shorter than its header");
  const std::uint32_t count = b.u16(8);
  if (!table(b, 12, count * 32ull, "texture header")) return false;
  for (std::uint32_t t = 0; t < count; ++t) {
    const std::uint8_t* h = b.p + b.u32(12) + 32 * t;
    // Image and palette are measured against the whole file and not the block, since a header's
    // offsets count from the header itself and may lead out of TEX1.
    switch (q3dTextureFit(h, h - mImage, mSize)) {
      case Q3DTextureFit::kInside: break;
      case Q3DTextureFit::kImageOutside: return fail("Q3D model: the image of texture %u lies outside the file", t);
      case Q3DTextureFit::kPaletteOutside:
        return fail("Q3D model: the palette of texture %u lies outside the file", t);
    }
  }
  return nameTable(b, 16);
}

// Serves MAT3 and MAT2 alike. The layout supplies the header and entry sizes, the fields that hold
// table indexes, and the table and element size for each.
bool Checker::checkMaterials(const Block& b, const Q3DMaterialLayout& l, bool indirect) {
  if (b.size < l.headerSize) return fail("Q3D model: a material block is shorter than its header");
  const std::uint32_t count = b.u16(8);
  if (!table(b, 16, count * 2u, "material index")) return false;
  std::vector<bool> checked;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t entry = b.u16(b.u32(16) + 2 * i);
    if (!table(b, 12, (std::uint64_t{entry} + 1) * l.entrySize, "material")) return false;
    // Materials may share an entry, which is then checked once. The list of seen entries grows as
    // higher numbers turn up.
    if (entry < checked.size() && checked[entry]) continue;
    if (entry >= checked.size()) checked.resize(entry + 1u, false);
    checked[entry] = true;
    const std::uint8_t* e = b.p + b.u32(12) + l.entrySize * entry;
    for (std::uint32_t f = 0; f < l.fieldCount; ++f) {
      const Q3DMatField& field = l.fields[f];
      for (std::uint32_t k = 0; k < field.count; ++k) {
        const std::uint32_t index =
            field.width == 1 ? e[field.offset + k] : q3dU16(e + field.offset + 2 * k);
        // An index with all bits set, 0xFF or 0xFFFF by field width, means the setting is not
        // used.
        if (index == (field.width == 1 ? 0xFFu : 0xFFFFu)) continue;
        // A zero in the layout means this block version has no such table, so there is no header
        // field to look at.
        if (l.tableField[field.table] == 0) {
          return fail("Q3D model: a material uses a table its block version lacks");
        }
        // The table has to reach the element used: index 3 with 8-byte elements needs 32 bytes.
        if (!table(b, l.tableField[field.table],
                   (std::uint64_t{index} + 1) * l.elementSize[field.table], "material setting")) {
          return false;
        }
      }
    }
    // Counts that size the blocks' loops.
    if (e[l.stageNum] != 0xFF && b.p[b.u32(l.tableField[kMatTevStageNum]) + e[l.stageNum]] > 16) {
      return fail("Q3D model: a material has more than 16 TEV stages");
    }
    if (e[l.texGenNum] != 0xFF && b.p[b.u32(l.tableField[kMatTexGenNum]) + e[l.texGenNum]] > 8) {
      return fail("Q3D model: a material has more than 8 texture generations");
    }
  }
  const std::uint32_t ind = b.u32(kQ3DIndirectField);
  // An indirect table less than 5 bytes past the name table counts as absent: names at 0x100 and
  // indirect at 0x104 differ by 4. If it lies before the names, the unsigned difference wraps to a
  // large number and the table is checked.
  if (indirect && ind != 0 &&
      std::uint64_t{ind} - std::uint64_t{b.u32(kQ3DMaterialNameField)} >= 5 &&
      !table(b, kQ3DIndirectField, count * std::uint64_t{kQ3DIndirectSize}, "indirect")) {
    return false;
  }
  return nameTable(b, kQ3DMaterialNameField);
}

bool Checker::checkDisplayLists() {
  if (!mMdl.present()) return true;
  // MDL3 keeps its header and tables big-endian.
  const Block& b = mMdl;
  if (b.size < 36) return fail("Q3D model: MDL3 is shorter than its header");
  const std::uint32_t count = q3dBE16(b.p + 8);
  // Does the work of table() for big-endian offsets, without an alignment test.
  auto bigTable = [&](std::uint32_t field, std::uint64_t bytes, const char* what) {
    if (bytes == 0) return true;
    const std::uint32_t offset = q3dBE32(b.p + field);
    if (offset == 0 || !inside(b, offset, bytes)) {
      return fail("Q3D model: MDL3 %s table is missing or passes the block end", what);
    }
    return true;
  };
  if (!bigTable(12, count * 8ull, "display-list") || !bigTable(16, count * 12ull, "patch") ||
      !bigTable(20, count * 8ull, "matrix-word") || !bigTable(24, count, "mode")) {
    return false;
  }
  for (std::uint32_t m = 0; m < count; ++m) {
    const std::uint64_t entry = std::uint64_t{q3dBE32(b.p + 12)} + 8 * m;
    // The list's offset counts from its own table entry, not from the block. With the table at
    // 0x40, entry 2 is at 0x50, and a stored 0x100 leads to 0x150.
    const std::uint64_t list = entry + q3dBE32(b.p + entry);
    const std::uint32_t size = q3dBE32(b.p + entry + 4);
    // The list is patched in place: its 32-byte rounded size stays inside.
    if (!inside(b, list, (std::uint64_t{size} + 31) & ~std::uint64_t{31})) {
      return fail("Q3D model: material display list %u passes the MDL3 block end", m);
    }
    const std::uint8_t* patch = b.p + q3dBE32(b.p + 16) + 12 * m;
    for (int k = 0; k < 6; ++k) {
      // Each record has six 16-bit patch offsets, counted from the start of the list. An offset
      // equal to the list's size is still accepted.
      if (q3dBE16(patch + 2 * k) > size) {
        return fail("Q3D model: a patch offset of material display list %u passes it", m);
      }
    }
  }
  const std::uint32_t names = q3dBE32(b.p + 32);
  if (names != 0 && names >= b.size) return fail("Q3D model: MDL3 name table lies past its block");
  // Materials from MAT3 take their display lists from MDL3, and the
  // matrix words come from MAT3 in modes 0x2000 and 0x3000.
  const std::uint32_t mode = mHow.flags & 0x3000;
  const std::uint32_t mat3 = mMat3.present() ? mMat3.u16(8) : 0;
  // In these modes each MAT3 material needs a list of its own. Spare lists are caught by the next
  // test when bit 0x2000 is set, so mode 0x2000 requires equal counts.
  if ((mode == 0 || mode == 0x2000) && mat3 > count) {
    return fail("Q3D model: %u materials but %u material display lists", mat3, count);
  }
  if ((mode & 0x2000) != 0 && count != 0 && (!mMat3.present() || mat3 < count)) {
    return fail("Q3D model: material display lists need MAT3 for their matrix words");
  }
  // Both pointers lead into the same image, so comparing them compares the blocks' places in the
  // file.
  if (mMat3.present() && mMat3.p > mMdl.p) return fail("Q3D model: MAT3 comes after MDL3");
  return true;
}

// Gives the count by which the hierarchy script numbers its materials. Display-list models with a
// mode bit set number them by MDL3, whose count is big-endian. Otherwise the version picks MAT3 or
// MAT2, and an absent block gives 0.
std::uint32_t Checker::materialCount() const {
  if (mHow.kind == Q3DModelCheck::kDisplayListModel && (mHow.flags & 0x3000) != 0) {
    return mMdl.present() ? q3dBE16(mMdl.p + 8) : 0;
  }
  const Block& b = mHow.version == Q3DModelCheck::kV26 ? mMat3 : mMat2;
  return b.present() ? b.u16(8) : 0;
}

// Walks one level of the script. parent is the joint around this level, or -1 at the top, and
// current is the last joint named here, which becomes the parent of the next level opened. In
// joint 0, descend, material 0, shape 0, ascend, end, both the material and the shape belong to
// joint 0. The cursor is shared, so a level resumes where the one inside it stopped.
bool Checker::walkLevel(std::int32_t parent, std::uint32_t& cursor, std::uint32_t depth) {
  const std::uint32_t materials = materialCount();
  std::int32_t current = parent;
  while (true) {
    if (!inside(mInf, cursor, 4)) return fail("Q3D model: the hierarchy script has no end");
    const std::uint16_t op = mInf.u16(cursor);
    const std::uint16_t value = mInf.u16(cursor + 2);
    switch (op) {
      // The cursor is not moved past the end entry, so each enclosing level meets it too and
      // returns in turn.
      case 0: return true;
      case 1:
        cursor += 4;
        if (depth + 1 > kMaxDepth) return fail("Q3D model: the hierarchy nests too deep");
        if (!walkLevel(current, cursor, depth + 1)) return false;
        break;
      case 2: cursor += 4; return true;
      case 0x10:
        cursor += 4;
        if (value >= mJoints) return fail("Q3D model: the hierarchy names joint %u of %u", value, mJoints);
        // A joint named twice would have two places in the tree.
        if (mJointSeen[value]) return fail("Q3D model: the hierarchy names joint %u twice", value);
        mJointSeen[value] = true;
        current = value;
        break;
      case 0x11:
        cursor += 4;
        // Without materials for this loader (a MAT2 model read as MAT3, or
        // the reverse) the names resolve to nothing.
        if (materials == 0) break;
        if (value >= materials) {
          return fail("Q3D model: the hierarchy names material %u of %u", value, materials);
        }
        if (parent < 0) return fail("Q3D model: material %u outside a joint", value);
        if (mMaterialSeen[value]) return fail("Q3D model: the hierarchy names material %u twice", value);
        mMaterialSeen[value] = true;
        // Recorded per joint and not per level, so a shape in a deeper level under the same joint
        // still finds its material.
        mJointHasMaterial[parent] = 1;
        break;
      case 0x12:
        cursor += 4;
        if (value >= mShapes) return fail("Q3D model: the hierarchy names shape %u of %u", value, mShapes);
        // The order counts: a material must come before the shape at the same joint. The rule is
        // dropped when there are no materials at all.
        if (materials != 0 && (parent < 0 || mJointHasMaterial[parent] == 0)) {
          return fail("Q3D model: shape %u has no material before it", value);
        }
        break;
      default:
        return fail("Q3D model: the hierarchy script holds opcode %u", op);
    }
  }
}

// The seen lists are sized by the joint and material counts, so the joint, shape and material
// blocks must be checked first.
bool Checker::checkScript() {
  const std::uint32_t start = mInf.u32(20);
  if (start == 0) return fail("Q3D model: INF1 has no hierarchy script");
  mJointSeen.assign(mJoints, false);
  mMaterialSeen.assign(materialCount(), false);
  mJointHasMaterial.assign(mJoints, 0);
  std::uint32_t cursor = start;
  if (!walkLevel(-1, cursor, 0)) return false;
  // The shape reader walks on past a top-level ascend to the first end
  // entry: every shape it meets must exist.
  for (std::uint32_t at = cursor;; at += 4) {
    if (!inside(mInf, at, 4)) return fail("Q3D model: the hierarchy script has no end");
    const std::uint16_t op = mInf.u16(at);
    if (op == 0) return true;
    if (op != 1 && op != 2 && (op < 0x10 || op > 0x12)) {
      return fail("Q3D model: the hierarchy script holds opcode %u", op);
    }
    if (op == 0x12 && mInf.u16(at + 2) >= mShapes) {
      return fail("Q3D model: the hierarchy names shape %u of %u", mInf.u16(at + 2), mShapes);
    }
  }
}

bool Checker::run() {
  if (!walkBlocks()) return false;
  // A material table has no hierarchy, so just the materials of the requested version and the
  // textures are checked.
  if (mHow.kind == Q3DModelCheck::kMaterialTable) {
    if (mHow.version == Q3DModelCheck::kV26 && mMat3.present() &&
        !checkMaterials(mMat3, kQ3DMat3Layout, true)) {
      return false;
    }
    if (mHow.version == Q3DModelCheck::kV21 && mMat2.present() &&
        !checkMaterials(mMat2, kQ3DMat2Layout, false)) {
      return false;
    }
    return checkTextures();
  }
  if (!checkInfo() || !checkVertices() || !checkEnvelopes() || !checkDrawMatrices() ||
      !checkJoints() || !checkShapes() || !checkTextures()) {
    return false;
  }
  if (mHow.kind == Q3DModelCheck::kDisplayListModel) {
    // Goes before checkDisplayLists(), which reads the MAT3 material count and relies on that
    // header having been checked.
    if (mMat3.present() && !checkMaterials(mMat3, kQ3DMat3Layout, true)) return false;
    if (!checkDisplayLists()) return false;
  } else if (mHow.version == Q3DModelCheck::kV26) {
    if (mMat3.present() && !checkMaterials(mMat3, kQ3DMat3Layout, true)) return false;
  } else if (mMat2.present() && !checkMaterials(mMat2, kQ3DMat2Layout, false)) {
    return false;
  }
  // Envelope joints and single-joint draw matrices name joints.
  if (mEvp.present() && mEnvelopes != 0) {
    std::uint64_t mixes = 0;
    for (std::uint32_t k = 0; k < mEnvelopes; ++k) mixes += mEvp.p[mEvp.u32(12) + k];
    for (std::uint64_t i = 0; i < mixes; ++i) {
      if (mEvp.u16(static_cast<std::uint32_t>(mEvp.u32(16) + 2 * i)) >= mJoints) {
        return fail("Q3D model: an envelope mixes a joint past the %u joints", mJoints);
      }
    }
  }
  if (mDrw.present()) {
    for (std::uint32_t i = 0; i < mDrawMatrices; ++i) {
      // Kind 1 makes the index an envelope number and kind 0 a joint number, so the limit depends
      // on the kind. This waits until here because checkDrawMatrices() runs before the joint count
      // is known.
      const bool envelope = mDrw.p[mDrw.u32(12) + i] == 1;
      const std::uint16_t index = mDrw.u16(mDrw.u32(16) + 2 * i);
      if (index >= (envelope ? mEnvelopes : mJoints)) {
        return fail("Q3D model: draw matrix %u names %s %u", i, envelope ? "envelope" : "joint",
                    index);
      }
    }
  }
  return checkScript();
}

}  // namespace

// Texture headers stay big-endian. Loads read the whole image (at least
// the 32 bytes its content hash covers) and palette.
Q3DTextureFit q3dTextureFit(const std::uint8_t* h, std::int64_t at, std::uint64_t file) {
  const std::uint32_t width = q3dBE16(h + 2), height = q3dBE16(h + 4);
  // Mipmaps count only when the flag is 1 and there are at least two levels. The size function is
  // given the highest level, so 5 levels are passed as 4.
  const bool mipmap = h[16] == 1 && h[24] >= 2;
  std::uint64_t bytes = vesper::vx::get_tex_buffer_size(
      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), h[0] & 0xF, mipmap,
      static_cast<std::uint8_t>(mipmap ? h[24] - 1 : 0));
  bytes = std::max<std::uint64_t>(bytes, 32);
  // The offset is signed, so the data may lie before its header. The sum is 64-bit, and a negative
  // position is refused before the unsigned comparisons, where it would look huge.
  const std::int64_t image = at + static_cast<std::int32_t>(q3dBE32(h + 28));
  if (image < 0 || static_cast<std::uint64_t>(image) > file || bytes > file - image) {
    return Q3DTextureFit::kImageOutside;
  }
  if (h[8] == 1) {
    // Palette entries take 2 bytes, so 256 need 512 bytes, while 4 are still checked as 32.
    // Without the palette flag these fields are ignored.
    const std::uint64_t palette_bytes = std::max<std::uint64_t>(q3dBE16(h + 10) * 2ull, 32);
    const std::int64_t palette = at + static_cast<std::int32_t>(q3dBE32(h + 12));
    if (palette < 0 || static_cast<std::uint64_t>(palette) > file || palette_bytes > file - palette) {
      return Q3DTextureFit::kPaletteOutside;
    }
  }
  return Q3DTextureFit::kInside;
}

bool Q3DModelCheck::run(const std::uint8_t* image, std::uint32_t size, char* error,
                        std::uint32_t errorSize) const {
  // Clearing the message first leaves an empty string after a successful check. The working state
  // lives in a new Checker, so this object is unchanged and can check several images.
  if (errorSize != 0) error[0] = 0;
  return Checker(*this, image, size, error, errorSize).run();
}
