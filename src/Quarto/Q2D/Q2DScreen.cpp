// The layout loader (header, information block, block loop, reference
// lists, pane factory), the screen's own drawing and its resources.
#include "Quarto/Q2D/Q2DScreen.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Q2D/Q2DStreamRead.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DPictureEx.h"
#include "Quarto/Q2D/Q2DTextBoxEx.h"
#include "Quarto/Q2D/Q2DWindowEx.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/Q2D/Q2DWindow.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Quarto/support/QSUInputStream.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

// One flag settles both which pane classes are built and how long the loaded lists stay, so the
// tests on it in allocList, setResource, createPane and readMaterials have to agree.
bool materialPanes(std::uint32_t flags) { return (flags & kQ2DMaterialPanes) != 0; }

// Temporary and unkept buffers come from the heap tail.
std::uint8_t* allocList(std::uint32_t size, std::uint32_t flags) {
  // An empty list still gets a one-byte buffer, because the callers take a null result as a failed
  // allocation.
  return static_cast<std::uint8_t*>(
      QKRHeap::alloc(size == 0 ? 1 : size, materialPanes(flags) ? 4 : -4, nullptr));
}

// A pane block's view of the layout stream: positions stay those of the
// file (pane bodies align from the file's start), but nothing before the
// block or past its end can be read or reached, and a read that the block
// cannot satisfy is remembered even after later seeks.
class BlockStream : public QSURandomInputStream {
 public:
  BlockStream(QSURandomInputStream* file, std::int32_t start, std::int32_t end)
      : mFile(file), mStart(start), mEnd(end) {}
  ~BlockStream() override = default;

  // A read is cut at the block's end. With the end at 100 and the position at 96, a request for 8
  // bytes delivers 4 and sets the overrun flag. A short read from the file itself sets it too.
  std::int32_t readRaw(void* destination, std::int32_t count) override {
    const std::int32_t room = std::max(0, mEnd - mFile->streamPosition());
    const std::int32_t n = std::min(count, room);
    const std::int32_t got = n > 0 ? mFile->readRaw(destination, n) : 0;
    if (got < count) mOverrun = true;
    return got;
  }
  // The block's end serves as the length because positions are counted from the file's start.
  // Returning the block's size here would mix two coordinate systems.
  std::int32_t streamLength() override { return mEnd; }
  std::int32_t streamPosition() override { return mFile->streamPosition(); }
  // The target is clamped to the block, and the result is the distance really moved. In a block
  // from 64 to 96, moving 20 forward from 90 lands on 96 and returns 6. The sum is formed in 64
  // bits so that a large offset from a broken file cannot overflow before the clamp.
  std::int32_t seekRaw(std::int32_t offset, int origin) override {
    const std::int64_t base = origin == kFromStart ? 0 : origin == kFromCurrent ? mFile->streamPosition() : mEnd;
    const std::int64_t target = std::clamp<std::int64_t>(base + offset, mStart, mEnd);
    const std::int32_t before = mFile->streamPosition();
    mFile->seekRaw(static_cast<std::int32_t>(target), kFromStart);
    return mFile->streamPosition() - before;
  }
  bool overrun() const { return mOverrun; }

 private:
  QSURandomInputStream* mFile;
  std::int32_t mStart, mEnd;
  bool mOverrun = false;
};

}  // namespace

// A list starts with a 16-bit count, followed by one 16-bit offset per record, measured from the
// list's start. A record's second byte gives the number of bytes after its first two. In a 12-byte
// list, a record at offset 4 may have a length of at most 6, as 4 + 2 + 6 = 12; a length of 7
// yields null.
const std::uint8_t* Q2DListRecord(const std::uint8_t* list, std::uint32_t listSize,
                                  std::uint32_t index) {
  if (list == nullptr || listSize < 2) return nullptr;
  const std::uint32_t count = q2d::be16(list);
  // The index is compared with the count first, which keeps it below 65536, so the arithmetic in
  // the second test cannot wrap.
  if (index >= count || 2 + 2 * index + 2 > listSize) return nullptr;
  const std::uint32_t offset = q2d::be16(list + 2 + 2 * index);
  if (offset + 2 > listSize) return nullptr;
  if (offset + 2 + list[offset + 1] > listSize) return nullptr;
  return list + offset;
}

// The root pane has no parent. Its 640 by 480 box is a starting value that readInfoBlock replaces
// with the layout's own size.
Q2DScreen::Q2DScreen() : Q2DPane(nullptr, true, Q2DTag("root"), Q2DBox{0, 0, 640, 480}) {}

Q2DScreen::~Q2DScreen() { releaseResources(); }

bool Q2DScreen::set(const char* name, std::uint32_t flags, QKRArchive* archive) {
  if (archive == nullptr) return false;
  void* resource = QKRFileLoader::findResource(name, archive);
  if (resource == nullptr) return false;
  const std::int32_t size = archive->dataSize(resource);
  if (size <= 0) return false;
  QSUMemoryInputStream stream(resource, size);
  // The stream lives on this stack frame, so panes may use it only while they are being
  // constructed.
  return setResource(&stream, flags, nullptr);
}

// The three readers share the stream position, so they must run in this order: 32 bytes of header,
// then the information block, then the pane blocks up to the end marker.
bool Q2DScreen::setResource(QSURandomInputStream* stream, std::uint32_t flags, QKRArchive* archive) {
  if (stream == nullptr) return false;
  if (!checkSignature(stream) || !readInfoBlock(stream)) return false;
  const int r = readBlocks(this, stream, flags, archive, 0);
  // Without material panes the lists, materials and names serve only during the load and are
  // dropped at once, even after a failed load. With them they stay until releaseResources runs
  // again, since the panes refer to the material table.
  if (!materialPanes(flags)) releaseResources();
  // Both 0 and 1 count as a finished layout, so an END1 at the top level closes the load just as
  // EXT1 does. Only 2 marks a broken file.
  if (r == 2) return false;
  return stream->isGood();
}

// All 32 bytes are consumed although only the first eight are compared, which leaves the stream at
// the information block.
bool Q2DScreen::checkSignature(QSURandomInputStream* stream) {
  std::uint8_t header[32] = {};
  if (stream->read(header, 32) != 32) return false;
  if (std::memcmp(header, "SCRN", 4) != 0) return false;
  return std::memcmp(header + 4, "blo1", 4) == 0 || std::memcmp(header + 4, "blo2", 4) == 0;
}

bool Q2DScreen::readInfoBlock(QSURandomInputStream* stream) {
  std::uint8_t block[16] = {};
  if (stream->read(block, 16) != 16) return false;
  if (std::memcmp(block, "INF1", 4) != 0) return false;
  // The block holds its tag, its size, a 16-bit width and height, and a 32-bit colour whose low
  // byte is alpha. Anything beyond these 16 bytes is skipped: a size of 24 skips 8.
  const std::uint32_t size = q2d::be32(block + 4);
  Q2DPane::place(Q2DBox{0, 0, static_cast<float>(q2d::be16(block + 8)),
                        static_cast<float>(q2d::be16(block + 10))});
  mColor = q2d::be32(block + 12);
  if (size > 16) {
    // Comparing with the bytes left also keeps the value small enough for the signed cast in the
    // skip.
    if (size - 16 > static_cast<std::uint32_t>(stream->bytesLeft())) return false;
    stream->skipBytes(static_cast<std::int32_t>(size - 16));
  }
  return true;
}

// Returns 0 when END1 closes the group, 1 when EXT1 ends the layout and 2 for a broken file. For
// the sequence PAN1, BGN1, PIC1, END1, PIC1, the first picture becomes a child of the panel and
// the second a sibling of it, because BGN1 recurses with the last pane made as the new parent.
int Q2DScreen::readBlocks(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags,
                          QKRArchive* archive, int depth) {
  Q2DPane* last = parent;
  for (;;) {
    std::uint8_t header[8] = {};
    const std::int32_t start = stream->streamPosition();
    // The header is only peeked at, since each block reader starts from the block's first byte and
    // measures offsets from there. Running out of data before EXT1 is a failure.
    if (stream->peekBytes(header, 8) != 8) {
      stream->setState(QSUIosBase::kShort);
      return 2;
    }
    const std::uint32_t tag = q2d::be32(header);
    const std::uint32_t size = q2d::be32(header + 4);
    // Every block holds at least its header and lies inside the file, so
    // the loop always moves forward and never seeks past the end.
    if (size < 8 || size > static_cast<std::uint32_t>(stream->bytesLeft())) return 2;
    const std::int32_t end = start + static_cast<std::int32_t>(size);
    switch (tag) {
      case Q2DKind("BGN1"): {
        // Groups nest through recursion, so this limit bounds the stack depth that a file can
        // demand.
        if (depth >= kMaxDepth) return 2;
        // The BGN1 block must be passed before recursing, or the nested call would meet it again
        // as its own first block.
        stream->seekTo(end, QSURandomInputStream::kFromStart);
        const int r = readBlocks(last, stream, flags, archive, depth + 1);
        // A 1 is handed up through every level, so EXT1 inside nested groups ends the whole load.
        // Only a 0 lets this level go on with its next block.
        if (r != 0) return r;
        break;
      }
      case Q2DKind("END1"):
        stream->seekTo(end, QSURandomInputStream::kFromStart);
        return 0;
      case Q2DKind("EXT1"):
        stream->seekTo(end, QSURandomInputStream::kFromStart);
        return 1;
      case Q2DKind("FNT1"):
        if (!readResourceList(stream, size, flags, &mFontList, &mFontListSize)) return 2;
        stream->seekTo(end, QSURandomInputStream::kFromStart);
        break;
      case Q2DKind("TEX1"):
        if (!readResourceList(stream, size, flags, &mTextureList, &mTextureListSize)) return 2;
        stream->seekTo(end, QSURandomInputStream::kFromStart);
        break;
      case Q2DKind("MAT1"):
        if (!readMaterials(stream, size, flags, archive)) return 2;
        stream->seekTo(end, QSURandomInputStream::kFromStart);
        break;
      default: {
        BlockStream block(stream, start, end);
        Q2DPane* pane = archive != nullptr ? createPane(header, &block, parent, flags, archive)
                                           : createPane(header, &block, parent, flags);
        if (pane == nullptr) return 2;
        // A pane whose fields run past its block is a broken file.
        if (block.overrun()) {
          QKRDelete(pane);
          return 2;
        }
        // This is set only after the overrun test, so a following BGN1 cannot attach children to a
        // deleted pane.
        last = pane;
        // A pane reader never leaves its block, whatever its fields say.
        stream->seekTo(end, QSURandomInputStream::kFromStart);
        break;
      }
    }
  }
}

// The word at byte 12 is the list's offset from the block's start, and the list runs from there to
// the block's end. A 64-byte block with offset 16 gives a 48-byte list. The caller has already
// checked that size fits in the file.
bool Q2DScreen::readResourceList(QSURandomInputStream* stream, std::uint32_t size,
                                 std::uint32_t flags, std::uint8_t** list,
                                 std::uint32_t* listSize) {
  const std::int32_t start = stream->streamPosition();
  std::uint8_t head[16] = {};
  if (size < 16 || stream->read(head, 16) != 16) return false;
  const std::uint32_t offset = q2d::be32(head + 12);
  if (offset < 16 || offset > size) return false;
  const std::uint32_t bytes = size - offset;
  std::uint8_t* buffer = allocList(bytes, flags);
  // The old list is still in place here, so a failed allocation does not lose it.
  if (buffer == nullptr) return false;
  stream->seekTo(start + static_cast<std::int32_t>(offset), QSURandomInputStream::kFromStart);
  stream->read(buffer, static_cast<std::int32_t>(bytes));
  // A second list of the same kind replaces the first.
  QKRHeap::freeFromAnyHeap(*list);
  *list = buffer;
  *listSize = bytes;
  return true;
}

// The stream must stand at the block's first byte, because start is taken from its position and
// the header is passed separately. The first-generation kinds receive the archive, while PIC2,
// WIN2 and TBX2 receive the material table. If no MAT1 came before them, they get a null array and
// a count of zero.
Q2DPane* Q2DScreen::createPane(const std::uint8_t header[8], QSURandomInputStream* stream,
                               Q2DPane* parent, std::uint32_t flags, QKRArchive* archive) {
  const std::uint32_t tag = q2d::be32(header);
  const std::int32_t start = stream->streamPosition();
  const std::uint32_t size = q2d::be32(header + 4);
  Q2DPane* pane = nullptr;
  switch (tag) {
    case Q2DKind("PAN1"):
      pane = new (4) Q2DPane(parent, stream, false);
      break;
    case Q2DKind("PAN2"):
      pane = new (4) Q2DPane(parent, stream, true);
      break;
    case Q2DKind("PIC1"):
      pane = new (4) Q2DPicture(parent, stream, archive);
      break;
    case Q2DKind("WIN1"):
      pane = new (4) Q2DWindow(parent, stream, archive);
      break;
    case Q2DKind("TBX1"):
      pane = new (4) Q2DTextBox(parent, stream, flags, archive);
      break;
    // With material panes these blocks draw through their materials;
    // otherwise the plain classes take what they need of them.
    case Q2DKind("PIC2"):
      if ((flags & kQ2DMaterialPanes) != 0) {
        pane = new (4) Q2DPictureEx(parent, stream, flags, mMaterials, mMaterialCount);
      } else {
        pane = new (4) Q2DPicture(parent, stream, mMaterials, mMaterialCount);
      }
      break;
    case Q2DKind("WIN2"):
      if ((flags & kQ2DMaterialPanes) != 0) {
        pane = new (4) Q2DWindowEx(parent, stream, flags, mMaterials, mMaterialCount);
      } else {
        pane = new (4) Q2DWindow(parent, stream, mMaterials, mMaterialCount);
      }
      break;
    case Q2DKind("TBX2"):
      if ((flags & kQ2DMaterialPanes) != 0) {
        pane = new (4) Q2DTextBoxEx(parent, stream, flags, mMaterials, mMaterialCount);
      } else {
        pane = new (4) Q2DTextBox(parent, stream, flags, mMaterials, mMaterialCount);
      }
      break;
    default:
      // Unknown blocks become plain panes read from their first bytes.
      pane = new (4) Q2DPane(parent, stream, false);
      break;
  }
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
  return pane;
}

// Draws the pane tree, then puts VX into a fixed simple state. The scissor is saved and restored
// only when clipping is on, since that is when the tree is drawn with clipping.
void Q2DScreen::draw(float x, float y, const Q2DGrafContext* context) {
  std::uint32_t scissor[4] = {};
  if (mClipFlag) vx::get_scissor(&scissor[0], &scissor[1], &scissor[2], &scissor[3]);
  // The default context is built only when none is given: building one
  // loads its line width and view matrix into VX.
  std::optional<Q2DOrthoGraph> fallback;
  if (context == nullptr) {
    fallback.emplace(0, 0, 640, 480, -1, 1);
    fallback->setPort();
    context = &*fallback;
  }
  Q2DPane::draw(x, y, context, mClipFlag, true);
  if (mClipFlag) vx::set_scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  // Materials may have left indirect stages, several TEV stages, texture coordinates or changed
  // swap tables behind. Setting them back here keeps them from leaking into whatever is drawn
  // next.
  vx::set_num_ind_stages(0);
  for (std::uint32_t stage = 0; stage < 16; ++stage) vx::set_tev_direct(stage);
  vx::set_num_tev_stages(1);
  vx::set_tev_op(0, 4);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_vtx_desc(VX_VA_TEX0, VX_NONE);
  vx::set_cull_mode(0);
  vx::set_num_tex_gens(0);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  for (std::uint32_t table = 0; table < 4; ++table) vx::set_tev_swap_mode_table(table, 0, 1, 2, 3);
}

void Q2DScreen::drawSelf(float, float, const float (*)[4]) {
  // The pane's alpha and the colour's low byte are multiplied, then divided by 255. 128 with 255
  // gives 128. 10 with 25 gives 250, which would round down to zero, so nothing is drawn.
  const std::uint32_t a = static_cast<std::uint32_t>(mAlpha) * (mColor & 0xFF);
  if (a < 255) return;
  const std::uint32_t colour = (mColor & 0xFFFFFF00u) | ((a / 255) & 0xFF);
  vx::set_blend_mode(1, 4, 5, 15);
  // Width and height are floats, so positions are switched to F32 for this quad. The S16 format is
  // put back at the end because later drawing may count on it.
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  const float w = getWidth(), h = getHeight();
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(0, 0, 0);
  vx::color1u32(colour);
  vx::position3f32(w, 0, 0);
  vx::color1u32(colour);
  vx::position3f32(w, h, 0);
  vx::color1u32(colour);
  vx::position3f32(0, h, 0);
  vx::color1u32(colour);
  VXEnd();
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

// A tag of zero never matches here; the tree is not searched for it.
Q2DPane* Q2DScreen::findByTag(std::uint64_t tag) {
  return tag == 0 ? nullptr : Q2DPane::findByTag(tag);
}

Q2DPane* Q2DScreen::findByUserInfo(std::uint64_t value) {
  return value == 0 ? nullptr : Q2DPane::findByUserInfo(value);
}

std::int32_t Q2DScreen::gatherByTagRange(Q2DPane** array, std::uint64_t low, std::uint64_t high,
                                         std::int32_t capacity) {
  // The base version walks the tree and counts through this pointer, so it has to start at zero.
  std::int32_t counter = 0;
  Q2DPane::gatherByTagRange(array, low, high, capacity, &counter);
  return counter;
}

void Q2DScreen::animateAll() {
  animatePane(mTransformAnm);
  // Each table entry is animated once, however many panes draw with it. After a load without
  // material panes the count is zero and only the panes are animated.
  for (std::uint16_t i = 0; i < mMaterialCount; ++i) Q2DMaterialAnimate(&mMaterials[i]);
}

Q2DMaterial* Q2DScreen::getMaterial(std::uint16_t index) const {
  if (mMaterials == nullptr || index >= mMaterialCount) return nullptr;
  return &mMaterials[index];
}

// Every pointer and count is cleared after its release, so the destructor can run this again after
// setResource has done so.
void Q2DScreen::releaseResources() {
  if (mMaterials != nullptr) {
    Q2DMaterialDestroyArray(mMaterials, mMaterialCount);
    mMaterials = nullptr;
  }
  mMaterialCount = 0;
  QKRHeap::freeFromAnyHeap(mTextureList);
  mTextureList = nullptr;
  mTextureListSize = 0;
  QKRHeap::freeFromAnyHeap(mFontList);
  mFontList = nullptr;
  mFontListSize = 0;
  // The name table was built over the bytes in mNameTableData, so it goes before them.
  QKRDelete(mNameTable);
  mNameTable = nullptr;
  QKRHeap::freeFromAnyHeap(mNameTableData);
  mNameTableData = nullptr;
}

bool Q2DScreen::readMaterials(QSURandomInputStream* stream, std::uint32_t size, std::uint32_t flags,
                              QKRArchive* archive) {
  const std::int32_t start = stream->streamPosition();
  // The 24 bytes cover the fields used later: the material count at byte 8 and the name table's
  // offset at byte 20.
  if (size < 24) return false;
  // A layout has one material table, and the material panes read so far
  // point into it: a second table is a broken file, never a replacement.
  if (mMaterials != nullptr) return false;
  std::uint8_t* block = allocList(size, 0);  // a temporary: always the tail
  if (block == nullptr) return false;
  if (stream->read(block, static_cast<std::int32_t>(size)) != static_cast<std::int32_t>(size)) {
    QKRHeap::freeFromAnyHeap(block);
    return false;
  }
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
  Q2DMaterialDestroyArray(mMaterials, mMaterialCount);
  mMaterials = nullptr;
  mMaterialCount = 0;
  const std::uint16_t count = q2d::be16(block + 8);
  // Materials are built against the texture and font lists as they stand now, so TEX1 and FNT1
  // must come before MAT1 in the layout for their entries to be found.
  Q2DMaterial* materials = Q2DMaterialBuildArray(block, size, count, flags, mTextureList,
                                                 mTextureListSize, mFontList, mFontListSize,
                                                 archive);
  // A null array is a failure only when the block announced materials; a count of zero is a valid,
  // empty table.
  bool ok = count == 0 || materials != nullptr;
  if (ok) {
    mMaterials = materials;
    mMaterialCount = materials != nullptr ? count : 0;
  }
  if (ok && materialPanes(flags)) ok = copyNameTable(block, size);
  // The temporary block goes away here, so nothing that lasts may point into it. That is why
  // copyNameTable makes its own copy of the names.
  QKRHeap::freeFromAnyHeap(block);
  // A failure drops the texture and font lists as well as the materials.
  if (!ok) releaseResources();
  return ok;
}

// The table has a 16-bit count at its start, entries of four bytes from byte 4 and then the
// strings. An entry's last two bytes give its name's offset from the table's start. With two
// entries, the last name's offset is at byte 10; if it says 20 and the name is "abc", the NUL is
// at 23 and 24 bytes are copied.
bool Q2DScreen::copyNameTable(const std::uint8_t* block, std::uint32_t size) {
  const std::uint32_t offset = q2d::be32(block + 20);
  // The old table is dropped before the test for zero, so a block without names leaves none
  // behind.
  QKRDelete(mNameTable);
  mNameTable = nullptr;
  QKRHeap::freeFromAnyHeap(mNameTableData);
  mNameTableData = nullptr;
  if (offset == 0) return true;
  // The first comparison protects the subtraction in the second from wrapping below zero.
  if (offset > size || size - offset < 4) return false;
  const std::uint8_t* table = block + offset;
  const std::uint32_t room = size - offset;
  const std::uint32_t count = q2d::be16(table);
  std::uint32_t length = 4 + 4 * count;
  if (length > room) return false;
  if (count != 0) {
    // The strings end at the NUL after the last entry's name, which must
    // lie inside the block.
    const std::uint32_t last = q2d::be16(table + 4 + 4 * (count - 1) + 2);
    if (last >= room) return false;
    const void* nul = std::memchr(table + last, 0, room - last);
    if (nul == nullptr) return false;
    length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - table) + 1;
    // If the last name's offset points into the entries, the length found could cut them short, so
    // it never falls below their full size.
    length = std::max(length, 4 + 4 * count);
  }
  mNameTableData = static_cast<std::uint8_t*>(QKRHeap::alloc(length, 4, nullptr));
  if (mNameTableData == nullptr) return false;
  std::memcpy(mNameTableData, table, length);
  mNameTable = new (4) QUTNameTab(mNameTableData, length);
  return mNameTable != nullptr;
}
