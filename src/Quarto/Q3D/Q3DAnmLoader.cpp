// The animation loader: the file kind picks the class and loader, each
// block of that kind is read into the object, and every table and track is
// checked against the file first.
#include "Quarto/Q3D/Q3DAnmLoader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Q3D/Q3DAnmRead.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/convert/q3d.h"

namespace {

// Packs the first character into the top byte, so "ANK1" becomes 0x414E4B31. The array size of 5
// admits just four-character literals, and constexpr lets the result be a case label.
constexpr std::uint32_t tagOf(const char (&t)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8 |
         static_cast<unsigned char>(t[3]);
}

// One block of the file, with checked reads of its fields and tables.
// Fields of converted blocks read in host order; `big` blocks (left as
// stored by the conversion) in big-endian order.
class BlockReader {
 public:
  // readBlocks has checked that the block lies inside the file before it builds a reader, and the
  // field readers below depend on that.
  BlockReader(std::uint8_t* file, std::uint32_t fileSize, std::uint32_t start, std::uint32_t size,
              bool big)
      : mFile(file), mFileSize(fileSize), mStart(start), mSize(size), mBig(big) {}

  bool ok() const { return mOk; }
  // Must come before the fixed-offset field reads of a block, because u8, u16 and u32 test no
  // bounds themselves.
  bool requireHeader(std::uint32_t bytes) {
    if (mSize < bytes) fail("block of %u bytes is shorter than its %u-byte header", mSize, bytes);
    return mOk;
  }
  std::uint8_t u8(std::uint32_t at) const { return mFile[mStart + at]; }
  std::uint16_t u16(std::uint32_t at) const {
    return mBig ? q3d_anm::be16(mFile + mStart + at) : q3d_anm::host16(mFile + mStart + at);
  }
  std::int16_t s16(std::uint32_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::uint32_t at) const {
    return mBig ? q3d_anm::be32(mFile + mStart + at) : q3d_anm::host32(mFile + mStart + at);
  }

  // The table at the block offset held in field `at` (32-bit, or 64-bit
  // when `wide`), checked to hold `bytes` bytes inside the file; null for
  // offset 0 and for a refused table.
  std::uint8_t* table(std::uint32_t at, std::uint64_t bytes, const char* what, bool wide = false) {
    // Offsets are relative to the block start and signed, while the bounds are those of the whole
    // file, so a table may lie outside its own block. A block at 0x20 with offset 0x40 and 100
    // bytes covers file bytes 96 to 196.
    std::int64_t offset = 0;
    if (wide) {
      const std::uint64_t v = q3d_anm::be64(mFile + mStart + at);
      // Limiting the 64-bit offset first keeps the signed cast and the sum with the block start
      // from overflowing.
      if (v > 0x7FFFFFFFu) {
        fail("%s offset is beyond the file", what);
        return nullptr;
      }
      offset = static_cast<std::int64_t>(v);
    } else {
      offset = static_cast<std::int32_t>(u32(at));
    }
    // A zero offset means absent and is no failure here; callers whose tracks need the table
    // report that themselves.
    if (offset == 0) return nullptr;
    const std::int64_t first = static_cast<std::int64_t>(mStart) + offset;
    if (first < 0 || static_cast<std::uint64_t>(first) + bytes > mFileSize) {
      fail("%s (%llu bytes at block offset %lld) lies outside the file", what,
           static_cast<unsigned long long>(bytes), static_cast<long long>(offset));
      return nullptr;
    }
    // Remembers the range for checkOverlaps. Empty tables have no bytes to share and are left out.
    // The texture SRT block asks for the most tables, 16 at the most, well under the limit of 40.
    if (bytes != 0 && mRangeCount < kMaxRanges) {
      mRanges[mRangeCount++] = {static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(first) + bytes,
                                false, what};
    }
    return mFile + first;
  }

  // A table the kit writes into later (material indices): as table(),
  // and no table that is read may share its bytes.
  std::uint8_t* writableTable(std::uint32_t at, std::uint64_t bytes, const char* what) {
    const int before = mRangeCount;
    std::uint8_t* t = table(at, bytes, what);
    // The range count tells whether table() recorded anything: a null or empty table adds no
    // entry, and marking the last entry blindly would flag some other table as written.
    if (mRangeCount > before) mRanges[before].written = true;
    return t;
  }

  // Refuses a block where a written table overlaps another table.
  bool checkOverlaps() {
    // Runs after the whole block is read, since a written table may collide with one requested
    // later. Without it, binding material numbers could overwrite tracks or values that were
    // already checked.
    for (int i = 0; i < mRangeCount && mOk; ++i) {
      if (!mRanges[i].written) continue;
      for (int j = 0; j < mRangeCount; ++j) {
        if (i == j) continue;
        // Ranges are half open, so tables that merely touch, such as 100 to 120 and 120 to 140, do
        // not count as overlapping.
        if (mRanges[i].first < mRanges[j].end && mRanges[j].first < mRanges[i].end) {
          fail("%s overlaps %s", mRanges[i].what, mRanges[j].what);
          break;
        }
      }
    }
    return mOk;
  }

  // Bytes of the file from `p` to its end (for name tables).
  std::uint32_t rest(const std::uint8_t* p) const {
    // Name tables are requested without a known length, so this distance is the upper bound handed
    // to their parser.
    return p == nullptr ? 0 : mFileSize - static_cast<std::uint32_t>(p - mFile);
  }

  // A value table whose tracks reach element `needed`: with a count field
  // the tracks must stay below the count and the table hold it, without
  // one the table must hold what the tracks reach.
  const std::uint8_t* values(std::uint32_t at, std::uint32_t width, std::uint64_t needed,
                             std::int64_t count, const char* what) {
    // A negative count means that the block has no count field. Otherwise tracks reaching element
    // 12 of a 10-element table are refused here, before a getter can index past the end.
    if (count >= 0 && needed > static_cast<std::uint64_t>(count)) {
      fail("%s tracks reach element %llu of %lld", what, static_cast<unsigned long long>(needed),
           static_cast<long long>(count));
      return nullptr;
    }
    // A stated count sizes the table even when the tracks use less of it, so the whole declared
    // table has to lie inside the file.
    const std::uint64_t elements = count >= 0 ? static_cast<std::uint64_t>(count) : needed;
    const std::uint8_t* t = table(at, elements * width, what);
    if (t == nullptr && needed > 0 && mOk) fail("%s is missing but its tracks use it", what);
    return t;
  }

  // Highest element end of a key track (count, first, tangent mode) or a
  // full track (count, first) at `p`.
  std::uint64_t keyEnd(const std::uint8_t* p) const {
    // Mirrors what keyValue and interpolate read: nothing for no keys, one bare element for one
    // key, else 3 or 4 elements a key. First 10 with 3 keys ends at 19 in mode 0 and at 22 in
    // other modes.
    const std::uint64_t count = read16(p), first = read16(p + 2);
    if (count == 0) return 0;
    if (count == 1) return first + 1;
    return first + count * (read16(p + 4) == 0 ? 3 : 4);
  }
  std::uint64_t fullEnd(const std::uint8_t* p) const {
    const std::uint64_t count = read16(p), first = read16(p + 2);
    // One element a frame; fullIndex stays below the count, so first + count bounds each access.
    return count == 0 ? 0 : first + count;
  }
  std::uint16_t read16(const std::uint8_t* p) const {
    return mBig ? q3d_anm::be16(p) : q3d_anm::host16(p);
  }

  // The format attribute counts the hidden object argument as number 1, so the format string is 2
  // and its values start at 3.
  void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  struct Range {
    std::uint64_t first, end;
    bool written;
    const char* what;
  };
  static constexpr int kMaxRanges = 40;

  std::uint8_t* mFile;
  std::uint32_t mFileSize;
  std::uint32_t mStart;
  std::uint32_t mSize;
  bool mBig;
  // Goes from true to false once and is never set back, so a reader can run several requests and
  // test the outcome afterwards.
  bool mOk = true;
  Range mRanges[kMaxRanges] = {};
  int mRangeCount = 0;
};

void BlockReader::fail(const char* format, ...) {
  // Keeps the first failure, as later ones are often its consequences and would bury the cause.
  // Long messages are cut to the 200-byte buffer.
  if (!mOk) return;
  mOk = false;
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The block's tag is in host order even for blocks whose contents stay big-endian, so this read
  // ignores mBig.
  const std::uint32_t tag = q3d_anm::host32(mFile + mStart);
  QUTReport("Q3DAnmLoader: %c%c%c%c block at 0x%x: %s\n", tag >> 24, tag >> 16 & 0xFF,
            tag >> 8 & 0xFF, tag & 0xFF, mStart, text);
}

// Maximum element end over `count` records of `stride` bytes at `records`,
// for the track at `offset` within each record.
template <typename End>
std::uint64_t maxEnd(const std::uint8_t* records, std::uint32_t count, std::uint32_t stride,
                     std::uint32_t offset, End end) {
  std::uint64_t most = 0;
  // Without records nothing is needed, so the result is 0 and values() then accepts an absent
  // value table. `offset` picks one track inside the record, and `end` says how far that track
  // reaches.
  if (records == nullptr) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t e = end(records + i * stride + offset);
    if (e > most) most = e;
  }
  return most;
}

void setCommon(Q3DAnmBase* anm, const BlockReader& r, std::uint32_t frameAt) {
  // The attribute sits at byte 8 in each kind, but the frame count moves: colour blocks keep it at
  // 12, the others at 10, so the caller passes its place. Playback starts at frame 0.
  anm->mAttribute = r.u8(8);
  anm->mFrameMax = r.s16(frameAt);
  anm->mFrame = 0.0f;
}

void setNames(QUTNameTab& names, BlockReader& r, std::uint32_t at, const char* what) {
  // Four bytes must be present before the table is handed over. The object keeps its old names
  // when the offset is 0 or the table is refused.
  const std::uint8_t* t = r.table(at, 4, what);
  if (t != nullptr) names.setResource(t, r.rest(t));
}

// Joint transforms: three axis groups of scale, rotation and translation
// tracks a joint, key (18 bytes a group) or full (12).
void readTransform(Q3DAnmTransform* anm, BlockReader& r, bool key) {
  if (!r.requireHeader(0x24)) return;
  const std::uint32_t joints = r.u16(12);
  const std::uint32_t group = key ? 18 : 12, track = key ? 6 : 4;
  // The 64-bit product cannot wrap. Two joints in key form need 2 * 18 * 3 = 108 bytes.
  const std::uint8_t* table = r.table(20, std::uint64_t{joints} * group * 3, "joint table");
  if (!r.ok()) return;
  // A zero offset passes table() quietly, so a joint count without a table has to be refused here.
  if (table == nullptr && joints != 0) return r.fail("joint table is missing for %u joints", joints);
  auto end = [&](const std::uint8_t* p) { return key ? r.keyEnd(p) : r.fullEnd(p); };
  // Each axis group counts as one record, so a single scan over joints * 3 groups covers the X, Y
  // and Z tracks that share a value table.
  const std::uint32_t n = joints * 3;
  // The three value counts sit at 14, 16 and 18, in the order of the tracks inside a group. Scale
  // and translation elements are 4 bytes wide, rotations 2, matching the readers in the getters.
  anm->mScaleValues = r.values(24, 4, maxEnd(table, n, group, 0, end), r.u16(14), "scale values");
  anm->mRotationValues =
      r.values(28, 2, maxEnd(table, n, group, track, end), r.u16(16), "rotation values");
  anm->mTranslationValues =
      r.values(32, 4, maxEnd(table, n, group, 2 * track, end), r.u16(18), "translation values");
  anm->mJointCount = static_cast<std::uint16_t>(joints);
  setCommon(anm, r, 10);
  if (key) {
    // These casts rely on `key` matching the object's class, which holds because readBlocks
    // compares the block tag with the object's own kind first.
    auto* k = static_cast<Q3DAnmTransformKey*>(anm);
    k->mRotationShift = r.u8(9);
    k->mJointTable = table;
  } else {
    static_cast<Q3DAnmTransformFull*>(anm)->mJointTable = table;
  }
}

// Material colours: four tracks a material, key (24 bytes, s16 values with
// counts) or full (16 bytes, byte values).
void readColor(Q3DAnmColor* anm, BlockReader& r, bool key) {
  if (!r.requireHeader(0x34)) return;
  const std::uint32_t materials = r.u16(14);
  const std::uint32_t stride = key ? 24 : 16, track = key ? 6 : 4;
  const std::uint8_t* table = r.table(24, std::uint64_t{materials} * stride, "material tracks");
  if (table == nullptr && materials != 0 && r.ok()) r.fail("material tracks are missing");
  auto end = [&](const std::uint8_t* p) { return key ? r.keyEnd(p) : r.fullEnd(p); };
  static const char* const kNames[4] = {"red values", "green values", "blue values", "alpha values"};
  for (std::uint32_t c = 0; c < 4 && r.ok(); ++c) {
    const std::uint64_t needed = maxEnd(table, materials, stride, c * track, end);
    // Full blocks carry no value counts, so -1 makes values() size each table from the tracks,
    // with 1 byte an element. Key blocks have four counts from 16 on, so blue's is at 20.
    anm->mValues[c] = r.values(36 + 4 * c, key ? 2 : 1, needed, key ? r.u16(16 + 2 * c) : -1, kNames[c]);
    anm->mValueCount[c] = key ? r.u16(16 + 2 * c) : 0;
  }
  // One 16-bit slot a material, filled later by searchUpdateMaterialID; it must go through
  // writableTable to take part in the overlap test.
  anm->mMaterialIndex = r.writableTable(28, std::uint64_t{materials} * 2, "material index table");
  if (!r.ok()) return;
  setNames(anm->mMaterialNames, r, 32, "material name table");
  anm->mMaterialCount = static_cast<std::uint16_t>(materials);
  anm->mTrackTable = table;
  setCommon(anm, r, 12);
}

void readTexPattern(Q3DAnmTexPattern* anm, BlockReader& r) {
  if (!r.requireHeader(0x20)) return;
  const std::uint32_t slots = r.u16(12);
  const std::uint8_t* table = r.table(16, std::uint64_t{slots} * 8, "slot table");
  if (table == nullptr && slots != 0 && r.ok()) r.fail("slot table is missing");
  // Only the first 4 bytes of an 8-byte slot form the track, so the scan steps by 8 but reads with
  // fullEnd.
  auto end = [&](const std::uint8_t* p) { return r.fullEnd(p); };
  anm->mTexNoTable = r.values(20, 2, maxEnd(table, slots, 8, 0, end), r.u16(14), "texture numbers");
  anm->mMaterialIndex = r.writableTable(24, std::uint64_t{slots} * 2, "material index table");
  if (!r.ok()) return;
  setNames(anm->mMaterialNames, r, 28, "material name table");
  anm->mSlotTable = table;
  anm->mSlotCount = static_cast<std::uint16_t>(slots);
  anm->mValueCount = r.u16(14);
  setCommon(anm, r, 10);
}

// One list of texture SRT tracks (main or post) with its tables.
struct SrtList {
  std::uint16_t tracks = 0, counts[3] = {};
  const std::uint8_t* trackTable = nullptr;
  const std::uint8_t* values[3] = {};
  std::uint8_t* index = nullptr;
  const std::uint8_t* slots = nullptr;
  const std::uint8_t* centres = nullptr;
};

// Both lists share one layout, so the two offsets are all that differs. For the main list at 20
// the value tables come out at 40, 44 and 48; for the post list at 60 they are at 80, 84 and 88.
SrtList readSrtList(BlockReader& r, std::uint32_t counts, std::uint32_t tables) {
  SrtList list;
  list.tracks = r.u16(counts);
  // Three track groups make one matrix, and the index, slot and centre tables have one entry a
  // matrix, not one a group.
  const std::uint32_t matrices = list.tracks / 3u;
  list.trackTable = r.table(tables, std::uint64_t{list.tracks} * 18, "texture tracks");
  if (list.trackTable == nullptr && list.tracks != 0 && r.ok()) r.fail("texture tracks are missing");
  auto end = [&](const std::uint8_t* p) { return r.keyEnd(p); };
  static const char* const kNames[3] = {"scale values", "rotation values", "translation values"};
  static const std::uint32_t kWidth[3] = {4, 2, 4};
  static const std::uint32_t kTables[3] = {0x14, 0x18, 0x1C};
  for (std::uint32_t v = 0; v < 3 && r.ok(); ++v) {
    list.counts[v] = r.u16(counts + 2 + 2 * v);
    // The scan covers all groups, including rotation and third-axis tracks that calcTransform
    // never evaluates, so an unused track that reaches too far still refuses the file.
    list.values[v] = r.values(tables + kTables[v], kWidth[v],
                              maxEnd(list.trackTable, list.tracks, 18, 6 * v, end),
                              list.counts[v], kNames[v]);
  }
  list.index = r.writableTable(tables + 4, std::uint64_t{matrices} * 2, "material index table");
  list.slots = r.table(tables + 12, matrices, "texture matrix slots");
  list.centres = r.table(tables + 16, std::uint64_t{matrices} * 12, "centres");
  return list;
}

void readTextureSRT(Q3DAnmTextureSRTKey* anm, BlockReader& r) {
  if (!r.requireHeader(0x60)) return;
  const SrtList main = readSrtList(r, 12, 20);
  const SrtList post = readSrtList(r, 52, 60);
  // readSrtList returns a partly filled list after a failure, so neither list may be used before
  // this test.
  if (!r.ok()) return;
  setNames(anm->mMaterialNames, r, 28, "material name table");
  if (r.u32(68) != 0) setNames(anm->mPostMaterialNames, r, 68, "post material name table");
  if (!r.ok()) return;
  anm->mTrackCount = main.tracks;
  anm->mScaleCount = main.counts[0];
  anm->mRotationCount = main.counts[1];
  anm->mTranslationCount = main.counts[2];
  anm->mTrackTable = main.trackTable;
  anm->mScaleValues = main.values[0];
  anm->mRotationValues = main.values[1];
  anm->mTranslationValues = main.values[2];
  anm->mMaterialIndex = main.index;
  anm->mSlotTable = main.slots;
  anm->mCentres = main.centres;
  anm->mPostTrackCount = post.tracks;
  anm->mPostScaleCount = post.counts[0];
  anm->mPostRotationCount = post.counts[1];
  anm->mPostTranslationCount = post.counts[2];
  anm->mPostTrackTable = post.trackTable;
  anm->mPostScaleValues = post.values[0];
  anm->mPostRotationValues = post.values[1];
  anm->mPostTranslationValues = post.values[2];
  anm->mPostMaterialIndex = post.index;
  anm->mPostSlotTable = post.slots;
  anm->mPostCentres = post.centres;
  anm->mRotationShift = r.u8(9);
  const std::uint32_t mode = r.u32(92);
  // Any stored mode other than 1 is treated as 0.
  anm->mTexMtxCalcType = mode == 1 ? 1 : 0;
  setCommon(anm, r, 10);
}

void readTevReg(Q3DAnmTevRegKey* anm, BlockReader& r) {
  if (!r.requireHeader(0x58)) return;
  const std::uint16_t counts[2] = {r.u16(12), r.u16(14)};
  const std::uint8_t* tables[2] = {};
  auto end = [&](const std::uint8_t* p) { return r.keyEnd(p); };
  static const char* const kNames[2][4] = {
      {"colour red values", "colour green values", "colour blue values", "colour alpha values"},
      {"konst red values", "konst green values", "konst blue values", "konst alpha values"}};
  for (std::uint32_t l = 0; l < 2 && r.ok(); ++l) {
    tables[l] = r.table(32 + 4 * l, std::uint64_t{counts[l]} * 28, "register entries");
    if (tables[l] == nullptr && counts[l] != 0 && r.ok()) r.fail("register entries are missing");
    // The colour and konst lists differ just in their destination fields and offsets, so one loop
    // serves both. Counts and values are written as they are checked, before the block as a whole
    // is accepted.
    const std::uint8_t** values = l == 0 ? anm->mCValues : anm->mKValues;
    std::uint16_t* valueCounts = l == 0 ? anm->mCValueCount : anm->mKValueCount;
    for (std::uint32_t c = 0; c < 4 && r.ok(); ++c) {
      // Each list has four 2-byte counts and four 4-byte offsets. For konst blue, l = 1 and c = 2,
      // the count is at 16 + 8 + 4 = 28 and the offset at 56 + 16 + 8 = 80.
      valueCounts[c] = r.u16(16 + 8 * l + 2 * c);
      values[c] = r.values(56 + 16 * l + 4 * c, 2, maxEnd(tables[l], counts[l], 28, 6 * c, end),
                           valueCounts[c], kNames[l][c]);
    }
  }
  // These tables are requested after the tracks and values, but the order does not matter, because
  // checkOverlaps compares the complete set at the end.
  anm->mCRegMaterialIndex = r.writableTable(40, std::uint64_t{counts[0]} * 2, "colour material indices");
  anm->mKRegMaterialIndex = r.writableTable(44, std::uint64_t{counts[1]} * 2, "konst material indices");
  if (!r.ok()) return;
  setNames(anm->mCRegNames, r, 48, "colour name table");
  setNames(anm->mKRegNames, r, 52, "konst name table");
  anm->mCRegCount = counts[0];
  anm->mKRegCount = counts[1];
  anm->mCRegTable = tables[0];
  anm->mKRegTable = tables[1];
  setCommon(anm, r, 10);
}

void readVisibility(Q3DAnmVisibilityFull* anm, BlockReader& r) {
  if (!r.requireHeader(0x18)) return;
  const std::uint32_t shapes = r.u16(12);
  const std::uint8_t* table = r.table(16, std::uint64_t{shapes} * 4, "shape table");
  if (table == nullptr && shapes != 0 && r.ok()) r.fail("shape table is missing");
  auto end = [&](const std::uint8_t* p) { return r.fullEnd(p); };
  // Visibility is one byte a frame, and the count at 14 bounds the tracks of all shapes.
  anm->mValues = r.values(20, 1, maxEnd(table, shapes, 4, 0, end), r.u16(14), "visibility values");
  if (!r.ok()) return;
  anm->mShapeTable = table;
  anm->mShapeCount = static_cast<std::uint16_t>(shapes);
  anm->mValueCount = r.u16(14);
  setCommon(anm, r, 10);
}

// Cluster weights (stored order): u16 track count at 12, u16 weight count
// at 14, 64-bit offsets of the cluster table at 16 and the weights at 24.
void readCluster(Q3DAnmCluster* anm, BlockReader& r, bool key) {
  if (!r.requireHeader(0x20)) return;
  const std::uint32_t tracks = r.u16(12);
  const std::uint32_t stride = key ? 6 : 4;
  const std::uint8_t* table = r.table(16, std::uint64_t{tracks} * stride, "cluster table", true);
  if (table == nullptr && tracks != 0 && r.ok()) r.fail("cluster table is missing");
  // The scan below reads the cluster table, so a refused one has to stop the function here.
  if (!r.ok()) return;
  auto end = [&](const std::uint8_t* p) { return key ? r.keyEnd(p) : r.fullEnd(p); };
  const std::uint64_t needed = maxEnd(table, tracks, stride, 0, end);
  const std::uint32_t weights = r.u16(14);
  // The check that values() makes elsewhere is spelled out because the weights use a 64-bit
  // offset, which values() cannot request.
  if (needed > weights) return r.fail("cluster tracks reach weight %llu of %u",
                                      static_cast<unsigned long long>(needed), weights);
  anm->mWeights = r.table(24, std::uint64_t{weights} * 4, "weights", true);
  if (anm->mWeights == nullptr && needed > 0 && r.ok()) r.fail("weights are missing");
  if (!r.ok()) return;
  anm->mClusterTable = table;
  anm->mTrackCount = static_cast<std::uint16_t>(tracks);
  setCommon(anm, r, 10);
}

// Vertex colours (stored order): per colour set a track table, 16-byte
// index records (u16 count, 64-bit first index at 8) and u16 index values;
// four value tables shared by both sets.
void readVtxColor(Q3DAnmVtxColor* anm, BlockReader& r, bool key) {
  if (!r.requireHeader(0x40)) return;
  const std::uint32_t stride = key ? 24 : 16, track = key ? 6 : 4;
  auto end = [&](const std::uint8_t* p) { return key ? r.keyEnd(p) : r.fullEnd(p); };
  // Highest element reached in each channel over both sets, since the sets share the value tables.
  // If red tracks reach 30 in set 0 and 50 in set 1, the red table must hold 50.
  std::uint64_t needed[4] = {};
  for (std::uint32_t s = 0; s < 2 && r.ok(); ++s) {
    const std::uint32_t tracks = r.u16(12 + 2 * s);
    const std::uint8_t* table = r.table(24 + 4 * s, std::uint64_t{tracks} * stride, "colour tracks");
    const std::uint8_t* records = r.table(32 + 4 * s, std::uint64_t{tracks} * 16, "index records");
    // Past this test a set with tracks has both tables, so the record loop never reads through
    // null. An empty set may lack them.
    if ((table == nullptr || records == nullptr) && tracks != 0 && r.ok()) {
      r.fail("colour set %u has %u tracks but no tables", s, tracks);
    }
    if (!r.ok()) return;
    std::uint64_t indexEnd = 0;
    for (std::uint32_t t = 0; t < tracks; ++t) {
      const std::uint64_t first = q3d_anm::be64(records + 16 * t + 8);
      // Refusing huge starts before the addition keeps first + count from wrapping to a small
      // number that would pass the bound.
      if (first > 0xFFFFFFFFu) return r.fail("colour set %u track %u starts beyond the file", s, t);
      const std::uint64_t e = first + q3d_anm::be16(records + 16 * t);
      if (e > indexEnd) indexEnd = e;
    }
    // Asks for 0 bytes because the block states no length for the indices. The next test measures
    // the real reach against the file's remaining bytes, two an index.
    const std::uint8_t* indices = r.table(40 + 4 * s, 0, "index values");
    if (indexEnd > 0 && (indices == nullptr || indexEnd > r.rest(indices) / 2)) {
      return r.fail("colour set %u indices reach element %llu beyond the file", s,
                    static_cast<unsigned long long>(indexEnd));
    }
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::uint64_t e = maxEnd(table, tracks, stride, c * track, end);
      if (e > needed[c]) needed[c] = e;
    }
    anm->mTrackCount[s] = static_cast<std::uint16_t>(tracks);
    anm->mTrackTable[s] = table;
    anm->mIndexRecords[s] = records;
    anm->mIndexValues[s] = indices;
  }
  static const char* const kNames[4] = {"red values", "green values", "blue values", "alpha values"};
  for (std::uint32_t c = 0; c < 4 && r.ok(); ++c) {
    // The sizes are known once both sets are scanned, so the value tables come last.
    anm->mValues[c] = r.values(48 + 4 * c, key ? 2 : 1, needed[c], -1, kNames[c]);
  }
  if (r.ok()) setCommon(anm, r, 10);
}

// A file kind: its tag, the block it reads and how to make its object.
struct KindEntry {
  std::uint32_t kind;
  std::uint32_t block;
  bool key;
  Q3DAnmBase* (*make)();
};

template <typename T>
Q3DAnmBase* makeAnm() {
  return new (4) T;
}

// A new kind needs a row here and matching cases in blockOf and readBlock. If its block stays in
// stored byte order, it also has to join the list of such tags in readBlocks.
const KindEntry kKinds[] = {
    {tagOf("bck1"), tagOf("ANK1"), true, makeAnm<Q3DAnmTransformKey>},
    {tagOf("bca1"), tagOf("ANF1"), false, makeAnm<Q3DAnmTransformFull>},
    {tagOf("bpk1"), tagOf("PAK1"), true, makeAnm<Q3DAnmColorKey>},
    {tagOf("bpa1"), tagOf("PAF1"), false, makeAnm<Q3DAnmColorFull>},
    {tagOf("btp1"), tagOf("TPT1"), false, makeAnm<Q3DAnmTexPattern>},
    {tagOf("btk1"), tagOf("TTK1"), true, makeAnm<Q3DAnmTextureSRTKey>},
    {tagOf("brk1"), tagOf("TRK1"), true, makeAnm<Q3DAnmTevRegKey>},
    {tagOf("bva1"), tagOf("VAF1"), false, makeAnm<Q3DAnmVisibilityFull>},
    {tagOf("bla1"), tagOf("CLF1"), false, makeAnm<Q3DAnmClusterFull>},
    {tagOf("blk1"), tagOf("CLK1"), true, makeAnm<Q3DAnmClusterKey>},
    {tagOf("bxk1"), tagOf("VCK1"), true, makeAnm<Q3DAnmVtxColorKey>},
    {tagOf("bxa1"), tagOf("VCF1"), false, makeAnm<Q3DAnmVtxColorFull>},
};

// The block tag an object of this kind reads, 0 for none.
std::uint32_t blockOf(const Q3DAnmBase* anm) {
  // The block is derived from the object and not from the file, so setResource can be given an
  // existing animation and still refuse a file of another kind.
  switch (anm->getKind()) {
    case Q3DAnmBase::kTransformKey: return tagOf("ANK1");
    case Q3DAnmBase::kTransformFull: return tagOf("ANF1");
    case Q3DAnmBase::kColorKey: return tagOf("PAK1");
    case Q3DAnmBase::kColorFull: return tagOf("PAF1");
    case Q3DAnmBase::kTexPattern: return tagOf("TPT1");
    case Q3DAnmBase::kTextureSRTKey: return tagOf("TTK1");
    case Q3DAnmBase::kTevRegKey: return tagOf("TRK1");
    case Q3DAnmBase::kVisibilityFull: return tagOf("VAF1");
    case Q3DAnmBase::kClusterFull: return tagOf("CLF1");
    case Q3DAnmBase::kClusterKey: return tagOf("CLK1");
    case Q3DAnmBase::kVtxColorKey: return tagOf("VCK1");
    case Q3DAnmBase::kVtxColorFull: return tagOf("VCF1");
    default: return 0;
  }
}

bool isHandled(std::uint32_t tag, bool key) {
  for (const KindEntry& k : kKinds) {
    if (k.block == tag && k.key == key) return true;
  }
  return false;
}

// The casts are unchecked: the tag must already equal blockOf(anm), or a reader would write fields
// into an object of another class.
void readBlock(Q3DAnmBase* anm, std::uint32_t tag, BlockReader& r) {
  switch (tag) {
    case tagOf("ANK1"): return readTransform(static_cast<Q3DAnmTransform*>(anm), r, true);
    case tagOf("ANF1"): return readTransform(static_cast<Q3DAnmTransform*>(anm), r, false);
    case tagOf("PAK1"): return readColor(static_cast<Q3DAnmColor*>(anm), r, true);
    case tagOf("PAF1"): return readColor(static_cast<Q3DAnmColor*>(anm), r, false);
    case tagOf("TPT1"): return readTexPattern(static_cast<Q3DAnmTexPattern*>(anm), r);
    case tagOf("TTK1"): return readTextureSRT(static_cast<Q3DAnmTextureSRTKey*>(anm), r);
    case tagOf("TRK1"): return readTevReg(static_cast<Q3DAnmTevRegKey*>(anm), r);
    case tagOf("VAF1"): return readVisibility(static_cast<Q3DAnmVisibilityFull*>(anm), r);
    case tagOf("CLK1"): return readCluster(static_cast<Q3DAnmCluster*>(anm), r, true);
    case tagOf("CLF1"): return readCluster(static_cast<Q3DAnmCluster*>(anm), r, false);
    case tagOf("VCK1"): return readVtxColor(static_cast<Q3DAnmVtxColor*>(anm), r, true);
    case tagOf("VCF1"): return readVtxColor(static_cast<Q3DAnmVtxColor*>(anm), r, false);
    default: return;
  }
}

// Walks the blocks of a converted file: handled tags of the object's own
// kind are read, other handled tags refuse the file, unknown ones are
// skipped by their size.
bool readBlocks(Q3DAnmBase* anm, const void* resource, std::uint32_t size, bool key) {
  // Constness is dropped because the animation keeps pointers into this buffer and later writes
  // material numbers there. The buffer must therefore be writable and outlive the animation.
  auto* file = static_cast<std::uint8_t*>(const_cast<void*>(resource));
  if (file == nullptr || size < 32) return false;
  const std::uint32_t own = blockOf(anm);
  // The file header is still big-endian at this point, unlike the block tags and sizes below,
  // which are read in host order.
  const std::uint32_t count = q3d_anm::be32(file + 12);
  std::uint32_t at = 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    // `at` never exceeds `size`, so the subtraction cannot wrap. At least 8 bytes must remain for
    // the tag and size.
    if (size - at < 8) {
      QUTReport("Q3DAnmLoader: block %u of %u starts at 0x%x, beyond the file of %u bytes\n", i,
                count, at, size);
      return false;
    }
    const std::uint32_t tag = q3d_anm::host32(file + at);
    const std::uint32_t blockSize = q3d_anm::host32(file + at + 4);
    // A minimum of 8 makes the walk advance past each block header, and the upper limit keeps `at`
    // within the file. In a 200-byte file, the block at 32 can be at most 168 bytes.
    if (blockSize < 8 || blockSize > size - at) {
      QUTReport("Q3DAnmLoader: block %u at 0x%x has size %u (8 to %u)\n", i, at, blockSize,
                size - at);
      return false;
    }
    // The two calls together recognise a handled tag of either family, so a key block in a full
    // file is refused below instead of being skipped as unknown.
    if (isHandled(tag, key) || isHandled(tag, !key)) {
      // The cluster and vertex colour blocks keep their stored byte order after conversion, so
      // their reader is told to swap.
      BlockReader r(file, size, at, blockSize,
                    tag == tagOf("CLK1") || tag == tagOf("CLF1") || tag == tagOf("VCK1") ||
                        tag == tagOf("VCF1"));
      if (tag != own) {
        r.fail("belongs to another kind of animation");
        return false;
      }
      readBlock(anm, tag, r);
      // The overlap test comes last, when the reader has seen each table of the block.
      if (!r.ok() || !r.checkOverlaps()) return false;
    }
    at += blockSize;
  }
  return true;
}

}  // namespace

Q3DAnmLoader::~Q3DAnmLoader() = default;
// The destructor does not free the animation. After a successful load the object belongs to
// whoever receives the pointer from readResource.
Q3DAnmKeyLoader_v15::~Q3DAnmKeyLoader_v15() = default;
Q3DAnmFullLoader_v15::~Q3DAnmFullLoader_v15() = default;

Q3DAnmBase* Q3DAnmKeyLoader_v15::readResource(const void* resource, std::uint32_t size) {
  // A refused file deletes the half-filled object and clears the member, so the caller gets either
  // a loaded animation or null.
  if (!setResource(mAnm, resource, size)) {
    QKRDelete(mAnm);
    mAnm = nullptr;
  }
  return mAnm;
}

// Unlike readResource, a failure here deletes nothing: the object stays with the caller and may
// already hold some tables of the refused file.
bool Q3DAnmKeyLoader_v15::setResource(Q3DAnmBase* anm, const void* resource, std::uint32_t size) {
  return anm != nullptr && readBlocks(anm, resource, size, true);
}

Q3DAnmBase* Q3DAnmFullLoader_v15::readResource(const void* resource, std::uint32_t size) {
  if (!setResource(mAnm, resource, size)) {
    QKRDelete(mAnm);
    mAnm = nullptr;
  }
  return mAnm;
}

bool Q3DAnmFullLoader_v15::setResource(Q3DAnmBase* anm, const void* resource, std::uint32_t size) {
  // The flag names the loader's own family; which block is accepted depends on the object's kind.
  return anm != nullptr && readBlocks(anm, resource, size, false);
}

Q3DAnmBase* Q3DAnmLoader::load(void* resource, std::uint32_t size) {
  auto* file = static_cast<std::uint8_t*>(resource);
  if (file == nullptr || size < 32 || std::memcmp(file, "Q3D1", 4) != 0) return nullptr;
  // Read in stored byte order, because the conversion has not run yet.
  const std::uint32_t kind = q3d_anm::be32(file + 4);
  const KindEntry* entry = nullptr;
  for (const KindEntry& k : kKinds) {
    if (k.kind == kind) entry = &k;
  }
  // Unknown kinds are turned away before the conversion, so their buffer is left as it was.
  if (entry == nullptr) return nullptr;
  // Has to run before a loader reads the file: readBlocks takes block tags and sizes in host order
  // from this same buffer.
  const qstl::byteswap::Result converted = qstl::byteswap::convert_animation({file, size});
  if (!converted.ok()) {
    QUTReport("Q3DAnmLoader: %s\n", converted.message.c_str());
    return nullptr;
  }
  if (entry->key) {
    // The object is made after the header and conversion checks, so those early exits have nothing
    // to free. From here on readResource disposes of it if a block is refused.
    Q3DAnmKeyLoader_v15 loader(entry->make());
    return loader.readResource(file, size);
  }
  Q3DAnmFullLoader_v15 loader(entry->make());
  return loader.readResource(file, size);
}
