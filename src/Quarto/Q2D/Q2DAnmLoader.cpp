// The 2D animation loader: the file kind picks the class and the key or
// full loader, each block of the object's own tag is read into it, and
// every table and track is checked against its block first.
#include "Quarto/Q2D/Q2DAnmLoader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/convert/q3d.h"
#include "support/QSUBytes.h"

namespace {

// Packs four characters with the first in the top byte: "ANK1" becomes 0x414E4B31. Being
// constexpr, it can supply the case labels in readBlock and the kind table.
constexpr std::uint32_t tagOf(const char (&t)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8 |
         static_cast<unsigned char>(t[3]);
}

using qsu::be32;
using qsu::be16;
using qsu::host32;
using qsu::host16;

// One block, with checked tables. Converted blocks read in host order;
// `big` blocks (left as stored by the conversion) big-endian.
class BlockReader {
 public:
  BlockReader(std::uint8_t* block, std::uint32_t size, std::uint32_t tag, bool big)
      : mBlock(block), mSize(size), mTag(tag), mBig(big) {}

  // Once a check fails this stays false, so a reader can make several calls and test the result at
  // the end.
  bool ok() const { return mOk; }
  // The u8, u16 and u32 accessors do no bounds check of their own. Each reader therefore calls
  // this first, with a size that covers every header field it reads.
  bool requireHeader(std::uint32_t bytes) {
    if (mSize < bytes) fail("block of %u bytes is shorter than its %u-byte header", mSize, bytes);
    return mOk;
  }
  std::uint8_t u8(std::uint32_t at) const { return mBlock[at]; }
  std::uint16_t u16(std::uint32_t at) const { return mBig ? be16(mBlock + at) : host16(mBlock + at); }
  std::uint32_t u32(std::uint32_t at) const { return mBig ? be32(mBlock + at) : host32(mBlock + at); }
  const std::uint8_t* base() const { return mBlock; }
  bool big() const { return mBig; }

  // The table at the offset held in field `at`, checked to hold `bytes`
  // bytes inside the block; null for offset 0 and for a refused table.
  std::uint8_t* table(std::uint32_t at, std::uint64_t bytes, const char* what, bool written = false) {
    const std::uint32_t offset = u32(at);
    // Offset 0 means the table is absent, which is not an error here; values and entries decide
    // whether it was needed.
    if (offset == 0 || !mOk) return nullptr;
    // The offset is compared first so that mSize - offset cannot wrap. In a block of 0x100 bytes,
    // a table at 0xF0 may hold at most 16 bytes.
    if (offset >= mSize || bytes > mSize - offset) {
      fail("%s (%llu bytes at offset 0x%x) lies outside the block of %u bytes", what,
           static_cast<unsigned long long>(bytes), offset, mSize);
      return nullptr;
    }
    // Tables checked with zero bytes are not recorded, so they take no part in the overlap check.
    if (bytes != 0 && mRangeCount < kMaxRanges) mRanges[mRangeCount++] = {offset, offset + bytes, written, what};
    return mBlock + offset;
  }
  // A table the tracks need `needed` elements of (missing only when none
  // are needed).
  const std::uint8_t* values(std::uint32_t at, std::uint32_t width, std::uint64_t needed, const char* what) {
    // The product is formed in 64 bits, so a large element count cannot wrap to a small size and
    // pass the check.
    const std::uint8_t* t = table(at, needed * width, what);
    if (t == nullptr && needed != 0 && mOk) fail("%s are missing but tracks use %llu of them", what,
                                                 static_cast<unsigned long long>(needed));
    return t;
  }
  // An entry table that must be present when there are entries.
  const std::uint8_t* entries(std::uint32_t at, std::uint32_t count, std::uint32_t stride, const char* what) {
    const std::uint8_t* t = table(at, std::uint64_t{count} * stride, what);
    if (t == nullptr && count != 0 && mOk) fail("%s are missing for %u entries", what, count);
    return t;
  }
  // Only the first two bytes are checked here. The name table is also given the bytes left in the
  // block as its limit: at offset 0x80 in a block of 0x200 bytes, that is 0x180.
  void names(std::uint32_t at, QUTNameTab* tab) {
    const std::uint8_t* t = table(at, 2, "material name table");
    tab->setResource(t, t == nullptr ? 0 : mSize - static_cast<std::uint32_t>(t - mBlock));
  }

  // Refuses a block whose bound material table overlaps another table:
  // binding writes into it.
  bool checkOverlaps() {
    // Only tables marked as written are compared with the rest, so read-only tables may share
    // data. Ends are exclusive: [0x40, 0x50) and [0x50, 0x60) touch but do not overlap.
    for (int i = 0; i < mRangeCount && mOk; ++i) {
      if (!mRanges[i].written) continue;
      for (int j = 0; j < mRangeCount && mOk; ++j) {
        if (i != j && mRanges[i].first < mRanges[j].end && mRanges[j].first < mRanges[i].end) {
          fail("%s overlaps %s", mRanges[i].what, mRanges[j].what);
        }
      }
    }
    return mOk;
  }

  // Reports the first failure of a block and ignores later ones, which often follow from it. The
  // format attribute counts the implicit object as argument 1, hence 2 and 3.
  void fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (!mOk) return;
    mOk = false;
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char tag[5] = {static_cast<char>(mTag >> 24), static_cast<char>(mTag >> 16), static_cast<char>(mTag >> 8),
                   static_cast<char>(mTag), 0};
    // The tag comes from the file, so bytes outside printable ASCII are shown as question marks.
    for (int i = 0; i < 4; ++i) {
      if (tag[i] < 0x20 || tag[i] > 0x7E) tag[i] = '?';
    }
    QUTReport("Q2DAnmLoader: %s: %s\n", tag, text);
  }

 private:
  // A recorded table as block offsets, with the end exclusive and kept in 64 bits.
  struct Range {
    std::uint64_t first, end;
    bool written;
    const char* what;
  };
  // The reader that records the most, readTevReg, reaches 14: entries, materials, names and four
  // value tables for each of two sets. A reader with more tables has to stay within this limit for
  // checkOverlaps to see them all.
  static constexpr int kMaxRanges = 24;
  std::uint8_t* mBlock;
  std::uint32_t mSize, mTag;
  bool mBig;
  bool mOk = true;
  Range mRanges[kMaxRanges] = {};
  int mRangeCount = 0;
};

// The value elements a track reaches: a key track of n >= 2 keys uses n
// keys of 3 or 4 numbers, one key a single number; a full track n values.
std::uint64_t keyEnd(const BlockReader& r, const std::uint8_t* entry, std::uint32_t track) {
  // A key track takes six bytes: key count, first value index and mode. With first 10 and 5 keys,
  // mode 0 ends at 10 + 15 = 25 and another mode at 10 + 20 = 30; a single key ends at 11.
  const std::uint8_t* p = entry + 6 * track;
  const std::uint64_t n = r.big() ? be16(p) : host16(p);
  const std::uint64_t first = r.big() ? be16(p + 2) : host16(p + 2);
  const std::uint64_t mode = r.big() ? be16(p + 4) : host16(p + 4);
  // An empty track reaches no values, whatever its first index says, so it must not enlarge the
  // needed size.
  if (n == 0) return 0;
  return first + (n == 1 ? 1 : n * (mode == 0 ? 3 : 4));
}
std::uint64_t fullEnd(const BlockReader& r, const std::uint8_t* entry, std::uint32_t track) {
  // A full track takes four bytes, count then first index: 8 values from index 20 end at 28.
  const std::uint8_t* p = entry + 4 * track;
  const std::uint64_t n = r.big() ? be16(p) : host16(p);
  return n == 0 ? 0 : (r.big() ? be16(p + 2) : host16(p + 2)) + n;
}

// The largest end over entries of `stride` bytes, tracks t with t % every
// == which (every 0: only track `which`).
std::uint64_t maxEnd(const BlockReader& r, const std::uint8_t* table, std::uint32_t count, std::uint32_t stride,
                     bool key, std::uint32_t which, std::uint32_t every, std::uint32_t tracks) {
  std::uint64_t most = 0;
  // A missing table gives 0, so values then asks for nothing and the failure already noted by
  // entries remains the one reported.
  if (table == nullptr) return 0;
  for (std::uint32_t e = 0; e < count; ++e) {
    // With 9 tracks and a step of 3, component 1 visits tracks 1, 4 and 7. A step of 0 is replaced
    // by the track count, which ends the loop after one pass.
    for (std::uint32_t t = which; t < tracks; t += every == 0 ? tracks : every) {
      const std::uint64_t end = key ? keyEnd(r, table + e * stride, t) : fullEnd(r, table + e * stride, t);
      if (end > most) most = end;
    }
  }
  return most;
}

// Readers call this last, once their block has passed its checks. The position of the frame count
// is a parameter because colour blocks hold it at 0x0C and the others at 0x0A.
void setCommon(Q2DAnmBase* anm, const BlockReader& r, std::uint32_t frameAt) {
  anm->mLoopMode = r.u8(8);
  anm->mFrameMax = static_cast<std::int16_t>(r.u16(frameAt));
  anm->mFrame = 0.0f;
}

void readTransform(Q2DAnmTransform* anm, BlockReader& r, bool key) {
  if (!r.requireHeader(0x24)) return;
  // An entry is nine tracks, three axes of scale, rotation and translation: 9 * 6 = 54 bytes with
  // keys, 9 * 4 = 36 without.
  const std::uint32_t count = r.u16(0x0C), stride = key ? 54 : 36;
  const std::uint8_t* table = r.entries(0x14, count, stride, "transform entries");
  if (!r.ok()) return;
  const char* const kNames[3] = {"scale values", "rotation values", "translation values"};
  const std::uint8_t* values[3];
  for (std::uint32_t c = 0; c < 3; ++c) {
    // The value tables are sized by what the tracks reach, so the entries must be checked first.
    // Rotation values take two bytes, scale and translation four.
    values[c] = r.values(0x18 + 4 * c, c == 1 ? 2 : 4, maxEnd(r, table, count, stride, key, c, 3, 9), kNames[c]);
  }
  if (!r.ok() || !r.checkOverlaps()) return;
  // Fields are assigned only after the checks, so a refused block leaves the entry count and table
  // pointers as they were.
  anm->mEntryCount = static_cast<std::uint16_t>(count);
  anm->mEntries = table;
  anm->mScaleValues = values[0];
  anm->mRotationValues = values[1];
  anm->mTranslationValues = values[2];
  // The cast holds because key is true only for ANK1, the tag ownTag gives to Q2DAnmTransformKey
  // alone.
  if (key) static_cast<Q2DAnmTransformKey*>(anm)->mRotationShift = r.u8(9);
  setCommon(anm, r, 0x0A);
}

void readColor(Q2DAnmColor* anm, BlockReader& r, bool key) {
  if (!r.requireHeader(0x34)) return;
  // Four tracks, one per channel, make an entry: 24 bytes with keys, 16 without.
  const std::uint32_t count = r.u16(0x0E), stride = key ? 24 : 16;
  const std::uint8_t* table = r.entries(0x18, count, stride, "colour entries");
  // Marked as written because resolveMaterials later stores material indices into it;
  // checkOverlaps then makes sure that cannot alter the entries, names or values.
  std::uint8_t* update = r.table(0x1C, std::uint64_t{count} * 2, "material table", true);
  r.names(0x20, &anm->mNameTab);
  const char* const kNames[4] = {"red values", "green values", "blue values", "alpha values"};
  const std::uint8_t* values[4];
  // Stopping at a failure can leave later elements of values unset, which is fine only because the
  // check below returns before they are used.
  for (std::uint32_t c = 0; c < 4 && r.ok(); ++c) {
    values[c] = r.values(0x24 + 4 * c, key ? 2 : 1, maxEnd(r, table, count, stride, key, c, 0, 4), kNames[c]);
  }
  if (!r.ok() || !r.checkOverlaps()) return;
  anm->mEntryCount = static_cast<std::uint16_t>(count);
  anm->mEntries = table;
  anm->mUpdateMaterial = update;
  for (std::uint32_t c = 0; c < 4; ++c) {
    anm->mValues[c] = values[c];
    // The channel counts are taken from the header for key animations only; full ones store 0.
    anm->mValueCount[c] = key ? r.u16(0x10 + 2 * c) : 0;
  }
  setCommon(anm, r, 0x0C);
}

void readTextureSRT(Q2DAnmTextureSRTKey* anm, BlockReader& r) {
  if (!r.requireHeader(0x60)) return;
  // The header counts groups of three tracks, and an entry holds three such groups: 12 groups make
  // 4 entries of 54 bytes.
  const std::uint32_t groups = r.u16(0x0C), count = groups / 3;
  const std::uint8_t* table = r.entries(0x14, count, 54, "texture SRT entries");
  std::uint8_t* update = r.table(0x18, std::uint64_t{count} * 2, "material table", true);
  r.names(0x1C, &anm->mNameTab);
  const std::uint8_t* slots = r.table(0x20, count, "texture matrix slots");
  // The table call accepts offset 0 without complaint, so a missing slot table has to be refused
  // here when there are entries. It needs one byte per entry.
  if (slots == nullptr && count != 0 && r.ok()) r.fail("texture matrix slots are missing");
  // Asking for zero bytes checks only that the offset falls inside the block, because no length
  // for this table is worked out here.
  const std::uint8_t* aux = r.table(0x24, 0, "auxiliary table");
  const char* const kNames[3] = {"scale keys", "rotation keys", "translation keys"};
  const std::uint8_t* values[3];
  for (std::uint32_t c = 0; c < 3 && r.ok(); ++c) {
    values[c] = r.values(0x28 + 4 * c, c == 1 ? 2 : 4, maxEnd(r, table, count, 54, true, c, 3, 9), kNames[c]);
  }
  // The second set is carried for completeness; its tables only have to
  // lie inside the block.
  const std::uint32_t groups2 = r.u16(0x34);
  const std::uint8_t* table2 = r.table(0x3C, std::uint64_t{groups2 / 3} * 54, "second entries");
  const std::uint8_t* second[6];
  for (std::uint32_t c = 0; c < 6; ++c) {
    // The six offsets come out as 0x40, 0x48, 0x4C, 0x50, 0x54 and 0x58. The gap at 0x44 is the
    // second name table, handled below.
    const std::uint32_t at = c < 1 ? 0x40 : c < 2 ? 0x48 : 0x4C + 4 * (c - 2);
    second[c] = r.table(at, 0, "second-set table");
  }
  if (r.u32(0x44) != 0) r.names(0x44, &anm->mNameTab2);
  if (!r.ok() || !r.checkOverlaps()) return;
  anm->mRotationShift = r.u8(9);
  anm->mTrackGroupCount = static_cast<std::uint16_t>(groups);
  for (std::uint32_t c = 0; c < 3; ++c) {
    anm->mValueCount[c] = r.u16(0x0E + 2 * c);
    anm->mValueCount2[c] = r.u16(0x36 + 2 * c);
  }
  anm->mEntries = table;
  anm->mUpdateMaterial = update;
  anm->mTexMtxSlots = slots;
  anm->mAuxTable = aux;
  anm->mScaleValues = values[0];
  anm->mRotationValues = values[1];
  anm->mTranslationValues = values[2];
  anm->mTrackGroupCount2 = static_cast<std::uint16_t>(groups2);
  anm->mEntries2 = table2;
  anm->mUpdateMaterial2 = second[0];
  anm->mTexMtxSlots2 = second[1];
  anm->mAuxTable2 = second[2];
  anm->mScaleValues2 = second[3];
  anm->mRotationValues2 = second[4];
  anm->mTranslationValues2 = second[5];
  // Exactly 1 turns the flag on; any other value counts as off.
  anm->mCalcFlag = r.u32(0x5C) == 1 ? 1 : 0;
  setCommon(anm, r, 0x0A);
}

void readTevReg(Q2DAnmTevRegKey* anm, BlockReader& r) {
  if (!r.requireHeader(0x58)) return;
  // Index 0 is the colour register set and index 1 the konst set. Their header fields lie side by
  // side, so one loop reads both by stepping the offsets with s.
  const std::uint32_t counts[2] = {r.u16(0x0C), r.u16(0x0E)};
  const std::uint8_t* tables[2];
  std::uint8_t* updates[2];
  const std::uint8_t* values[2][4] = {};
  static const char* const kNames[4] = {"red keys", "green keys", "blue keys", "alpha keys"};
  for (std::uint32_t s = 0; s < 2 && r.ok(); ++s) {
    // Four 6-byte key tracks fill the first 24 bytes of each 28-byte entry; the last four are not
    // examined here.
    tables[s] = r.entries(0x20 + 4 * s, counts[s], 28, s == 0 ? "colour register entries" : "konst entries");
    updates[s] = r.table(0x28 + 4 * s, std::uint64_t{counts[s]} * 2, "material table", true);
    r.names(0x30 + 4 * s, s == 0 ? &anm->mCRegNameTab : &anm->mKRegNameTab);
    for (std::uint32_t c = 0; c < 4 && r.ok(); ++c) {
      // The value offsets run from 0x38 to 0x44 for set 0 and 0x48 to 0x54 for set 1, which is why
      // the header must reach 0x58.
      values[s][c] = r.values(0x38 + 0x10 * s + 4 * c, 2, maxEnd(r, tables[s], counts[s], 28, true, c, 0, 4),
                              kNames[c]);
    }
  }
  // If the loop stopped early, the arrays for set 1 may be unset, so this return has to come
  // before any of them is read.
  if (!r.ok() || !r.checkOverlaps()) return;
  anm->mCRegCount = static_cast<std::uint16_t>(counts[0]);
  anm->mKRegCount = static_cast<std::uint16_t>(counts[1]);
  anm->mCRegEntries = tables[0];
  anm->mKRegEntries = tables[1];
  anm->mCRegUpdateMaterial = updates[0];
  anm->mKRegUpdateMaterial = updates[1];
  for (std::uint32_t c = 0; c < 4; ++c) {
    anm->mCRegValues[c] = values[0][c];
    anm->mKRegValues[c] = values[1][c];
    anm->mCRegValueCount[c] = r.u16(0x10 + 2 * c);
    anm->mKRegValueCount[c] = r.u16(0x18 + 2 * c);
  }
  setCommon(anm, r, 0x0A);
}

void readTexPattern(Q2DAnmTexPattern* anm, BlockReader& r) {
  if (!r.requireHeader(0x20)) return;
  const std::uint32_t count = r.u16(0x0C);
  const std::uint8_t* table = r.entries(0x10, count, 8, "texture pattern entries");
  // Each 8-byte entry starts with one full track, so only track 0 is measured. Its values are
  // 16-bit texture numbers: an entry with 6 frames from index 4 needs 10 of them, or 20 bytes.
  const std::uint8_t* values = r.values(0x14, 2, maxEnd(r, table, count, 8, false, 0, 0, 1), "texture numbers");
  std::uint8_t* update = r.table(0x18, std::uint64_t{count} * 2, "material table", true);
  r.names(0x1C, &anm->mNameTab);
  if (!r.ok() || !r.checkOverlaps()) return;
  anm->mEntryCount = static_cast<std::uint16_t>(count);
  anm->mValueCount = r.u16(0x0E);
  anm->mEntries = table;
  anm->mValues = values;
  anm->mUpdateMaterial = update;
  setCommon(anm, r, 0x0A);
}

void readVisibility(Q2DAnmVisibilityFull* anm, BlockReader& r) {
  if (!r.requireHeader(0x18)) return;
  const std::uint32_t count = r.u16(0x0C);
  const std::uint8_t* table = r.entries(0x10, count, 4, "visibility entries");
  // One byte per value here. No table of this kind is written by binding, so the reader needs no
  // overlap check.
  const std::uint8_t* values = r.values(0x14, 1, maxEnd(r, table, count, 4, false, 0, 0, 1), "visibility values");
  if (!r.ok()) return;
  anm->mEntryCount = static_cast<std::uint16_t>(count);
  anm->mValueCount = r.u16(0x0E);
  anm->mEntries = table;
  anm->mValues = values;
  setCommon(anm, r, 0x0A);
}

void readVtxColor(Q2DAnmVtxColor* anm, BlockReader& r, bool key) {
  if (!r.requireHeader(0x40)) return;
  const std::uint32_t stride = key ? 24 : 16;
  // Both entry tables draw on the same four value arrays, so the larger reach counts: if red ends
  // at 40 in one table and 65 in the other, 65 values must be present.
  std::uint64_t needed[4] = {};
  const std::uint8_t *tables[2] = {}, *records[2] = {}, *lists[2] = {};
  std::uint32_t counts[2] = {};
  for (std::uint32_t s = 0; s < 2 && r.ok(); ++s) {
    counts[s] = r.u16(0x0C + 2 * s);
    tables[s] = r.entries(0x18 + 4 * s, counts[s], stride, "vertex colour entries");
    records[s] = r.entries(0x20 + 4 * s, counts[s], 16, "index records");
    if (!r.ok()) return;
    std::uint64_t listEnd = 0;
    for (std::uint32_t e = 0; e < counts[s]; ++e) {
      std::uint64_t first = 0;
      // The start index is a 64-bit big-endian number in bytes 8 to 15 of the 16-byte record, put
      // together byte by byte.
      for (int b = 0; b < 8; ++b) first = first << 8 | records[s][16 * e + 8 + b];
      // Holding the start to 32 bits keeps the sums and the later doubling to bytes far from
      // overflowing 64 bits.
      if (first > 0xFFFFFFFFu) return r.fail("index record %u of table %u starts beyond the block", e, s);
      // The record's first two bytes are the number of indices, so the furthest end over all
      // records tells how long the shared list must be.
      const std::uint64_t end = first + be16(records[s] + 16 * e);
      if (end > listEnd) listEnd = end;
    }
    lists[s] = r.values(0x28 + 4 * s, 2, listEnd, "index lists");
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::uint64_t end = maxEnd(r, tables[s], counts[s], stride, key, c, 0, 4);
      if (end > needed[c]) needed[c] = end;
    }
  }
  static const char* const kNames[4] = {"red values", "green values", "blue values", "alpha values"};
  const std::uint8_t* values[4] = {};
  for (std::uint32_t c = 0; c < 4 && r.ok(); ++c) values[c] = r.values(0x30 + 4 * c, key ? 2 : 1, needed[c], kNames[c]);
  if (!r.ok()) return;
  for (std::uint32_t s = 0; s < 2; ++s) {
    anm->mEntryCount[s] = static_cast<std::uint16_t>(counts[s]);
    anm->mEntries[s] = tables[s];
    anm->mIndexRecords[s] = records[s];
    anm->mIndexLists[s] = lists[s];
  }
  for (std::uint32_t c = 0; c < 4; ++c) anm->mValues[c] = values[c];
  setCommon(anm, r, 0x0A);
}

// The block tag an animation object reads.
std::uint32_t ownTag(Q2DAnmBase* anm) {
  // Tests concrete classes, so key and full variants get different tags. An object that matches
  // none, or a null one, gives 0, for which readBlock has no reader.
  if (dynamic_cast<Q2DAnmTransformKey*>(anm)) return tagOf("ANK1");
  if (dynamic_cast<Q2DAnmTransformFull*>(anm)) return tagOf("ANF1");
  if (dynamic_cast<Q2DAnmColorKey*>(anm)) return tagOf("PAK1");
  if (dynamic_cast<Q2DAnmColorFull*>(anm)) return tagOf("PAF1");
  if (dynamic_cast<Q2DAnmTexPattern*>(anm)) return tagOf("TPT1");
  if (dynamic_cast<Q2DAnmTextureSRTKey*>(anm)) return tagOf("TTK1");
  if (dynamic_cast<Q2DAnmTevRegKey*>(anm)) return tagOf("TRK1");
  if (dynamic_cast<Q2DAnmVisibilityFull*>(anm)) return tagOf("VAF1");
  if (dynamic_cast<Q2DAnmVtxColorKey*>(anm)) return tagOf("VCK1");
  if (dynamic_cast<Q2DAnmVtxColorFull*>(anm)) return tagOf("VCF1");
  return 0;
}

// Lets walkBlocks keep the two loaders apart: the key loader reads only these tags, the full
// loader only the others.
bool isKeyTag(std::uint32_t tag) {
  return tag == tagOf("ANK1") || tag == tagOf("PAK1") || tag == tagOf("TRK1") || tag == tagOf("TTK1") ||
         tag == tagOf("VCK1");
}

// The static casts rely on the caller passing the tag ownTag found for this same object; another
// tag would cast it to the wrong class.
void readBlock(Q2DAnmBase* anm, std::uint32_t tag, BlockReader& r) {
  switch (tag) {
    case tagOf("ANK1"): return readTransform(static_cast<Q2DAnmTransform*>(anm), r, true);
    case tagOf("ANF1"): return readTransform(static_cast<Q2DAnmTransform*>(anm), r, false);
    case tagOf("PAK1"): return readColor(static_cast<Q2DAnmColor*>(anm), r, true);
    case tagOf("PAF1"): return readColor(static_cast<Q2DAnmColor*>(anm), r, false);
    case tagOf("TPT1"): return readTexPattern(static_cast<Q2DAnmTexPattern*>(anm), r);
    case tagOf("TTK1"): return readTextureSRT(static_cast<Q2DAnmTextureSRTKey*>(anm), r);
    case tagOf("TRK1"): return readTevReg(static_cast<Q2DAnmTevRegKey*>(anm), r);
    case tagOf("VAF1"): return readVisibility(static_cast<Q2DAnmVisibilityFull*>(anm), r);
    case tagOf("VCK1"): return readVtxColor(static_cast<Q2DAnmVtxColor*>(anm), r, true);
    case tagOf("VCF1"): return readVtxColor(static_cast<Q2DAnmVtxColor*>(anm), r, false);
    default: return;
  }
}

// Walks the blocks of a converted file and reads those of the object's
// own tag; other blocks (unknown, another kind or the other loader's) are
// skipped by their size.
bool walkBlocks(Q2DAnmBase* anm, void* resource, std::uint32_t size, bool key) {
  auto* file = static_cast<std::uint8_t*>(resource);
  // The first 32 bytes are the file header. Refusing shorter files also keeps size - at from
  // wrapping on the first pass.
  if (anm == nullptr || file == nullptr || size < 32) return false;
  const std::uint32_t own = ownTag(anm);
  // The file header is still read big-endian after conversion, while the tag and size of each
  // block are in host order.
  const std::uint32_t count = be32(file + 12);
  std::uint32_t at = 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Because a block may not exceed the bytes left, at stays no greater than size. Eight bytes
    // are the least that hold a block's tag and size.
    if (size - at < 8) {
      QUTReport("Q2DAnmLoader: block %u of %u starts at 0x%x, beyond the file of %u bytes\n", i, count, at, size);
      return false;
    }
    const std::uint32_t tag = host32(file + at);
    const std::uint32_t blockSize = host32(file + at + 4);
    // The lower bound keeps the walk moving forward; a size of 0 would read the same block again
    // on every remaining pass.
    if (blockSize < 8 || blockSize > size - at) {
      QUTReport("Q2DAnmLoader: block %u at 0x%x has size %u (8 to %u)\n", i, at, blockSize, size - at);
      return false;
    }
    if (tag == own && isKeyTag(tag) == key) {
      // The two vertex colour kinds are the ones whose blocks stay big-endian after conversion, so
      // their reader must swap as it reads.
      BlockReader r(file + at, blockSize, tag, tag == tagOf("VCK1") || tag == tagOf("VCF1"));
      readBlock(anm, tag, r);
      // One refused block of the object's own tag fails the whole file. If several are accepted,
      // later ones replace the tables of earlier ones.
      if (!r.ok()) return false;
    }
    at += blockSize;
  }
  // Finding no block of the object's own tag also counts as success and leaves the object as
  // constructed.
  return true;
}

struct KindEntry {
  std::uint32_t kind;
  bool key;
  Q2DAnmBase* (*make)();
};

// Gives every class a function of the same type, so the kind table can hold them as plain
// pointers. The allocation may give null, which load checks.
template <class T>
Q2DAnmBase* make() {
  return new (4) T();
}

// The key flag has to agree with isKeyTag for the tag of the class made: bck1 makes a
// Q2DAnmTransformKey, whose ANK1 is a key tag. On a mismatch walkBlocks would skip the block and
// return an empty animation.
constexpr KindEntry kKinds[] = {
    {tagOf("bck1"), true, make<Q2DAnmTransformKey>},  {tagOf("bca1"), false, make<Q2DAnmTransformFull>},
    {tagOf("bpk1"), true, make<Q2DAnmColorKey>},      {tagOf("bpa1"), false, make<Q2DAnmColorFull>},
    {tagOf("btp1"), false, make<Q2DAnmTexPattern>},   {tagOf("btk1"), true, make<Q2DAnmTextureSRTKey>},
    {tagOf("brk1"), true, make<Q2DAnmTevRegKey>},     {tagOf("bva1"), false, make<Q2DAnmVisibilityFull>},
    {tagOf("bxk1"), true, make<Q2DAnmVtxColorKey>},   {tagOf("bxa1"), false, make<Q2DAnmVtxColorFull>},
};

}  // namespace

Q2DAnmLoader::~Q2DAnmLoader() = default;
Q2DAnmKeyLoader_v15::~Q2DAnmKeyLoader_v15() = default;
Q2DAnmFullLoader_v15::~Q2DAnmFullLoader_v15() = default;

Q2DAnmBase* Q2DAnmKeyLoader_v15::readBlocks(void* resource, std::uint32_t size) {
  // On failure the object is deleted and forgotten, so the caller gets either a filled animation
  // or null, not one left half read.
  if (!setResource(mAnm, resource, size)) {
    QKRDelete(mAnm);
    mAnm = nullptr;
  }
  return mAnm;
}

// Fills an object the caller already has and does not delete it on failure. Given a full animation
// it reads nothing and still returns true, as long as the block sizes hold.
bool Q2DAnmKeyLoader_v15::setResource(Q2DAnmBase* anm, void* resource, std::uint32_t size) {
  return walkBlocks(anm, resource, size, true);
}

Q2DAnmBase* Q2DAnmFullLoader_v15::readBlocks(void* resource, std::uint32_t size) {
  if (!setResource(mAnm, resource, size)) {
    QKRDelete(mAnm);
    mAnm = nullptr;
  }
  return mAnm;
}

// Passing false makes the walk accept only tags that isKeyTag rejects; otherwise this works as in
// the key loader.
bool Q2DAnmFullLoader_v15::setResource(Q2DAnmBase* anm, void* resource, std::uint32_t size) {
  return walkBlocks(anm, resource, size, false);
}

// The conversion works on the caller's buffer, and the finished animation points into it. The
// buffer must therefore be writable, since binding also writes there, and must outlive the
// animation.
Q2DAnmBase* Q2DAnmLoader::load(void* resource, std::uint32_t size) {
  auto* file = static_cast<std::uint8_t*>(resource);
  // The size test comes before the comparison, so the header fields read here and in walkBlocks
  // are known to be present.
  if (file == nullptr || size < 32 || std::memcmp(file, "Q3D1", 4) != 0) return nullptr;
  const std::uint32_t kind = be32(file + 4);
  const KindEntry* entry = nullptr;
  for (const KindEntry& k : kKinds) {
    if (k.kind == kind) entry = &k;
  }
  // An unknown kind is turned away before the conversion, so its buffer is not changed.
  if (entry == nullptr) return nullptr;
  const qstl::byteswap::Result converted = qstl::byteswap::convert_animation({file, size});
  if (!converted.ok()) {
    QUTReport("Q2DAnmLoader: %s\n", converted.message.c_str());
    return nullptr;
  }
  // The object is made only after a successful conversion, so there is nothing to release on the
  // earlier returns.
  Q2DAnmBase* anm = entry->make();
  if (anm == nullptr) return nullptr;
  if (entry->key) {
    Q2DAnmKeyLoader_v15 loader(anm);
    return loader.readBlocks(file, size);
  }
  Q2DAnmFullLoader_v15 loader(anm);
  return loader.readBlocks(file, size);
}
