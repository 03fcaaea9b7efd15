// The text box pane: layout readers, text, fonts shared from materials,
// connecting to a window, and drawing through the printer.
#include "Quarto/Q2D/Q2DTextBox.h"

#include <algorithm>
#include <cstring>

#include "Q2D/Q2DStreamRead.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPrint.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Q2D/Q2DTexUtil.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTFont.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

// Builds a pane that holds one string, one font and their colours, and hands them to a Q2DPrint
// made afresh for each draw. The constructors fill the same fields either from arguments, through
// setup, or from a layout block, seeking to the block's end when done. mText and mTextSize, and
// the trio mFont, mFontShare and mOwnsFont, are state that setText, setFont and the destructor
// must keep consistent. drawSelf places text by the parent's matrix and the pane's global one; the
// two draw overloads need just a position, and leave an identity matrix loaded.
constexpr std::uint32_t kWindowTypeId = 17;

// Resets indirect stages, all 16 TEV stages and the texture coordinate set-up, so that state left
// by whatever was drawn before does not reach the glyphs.
void textBoxTextureSetup() {
  vx::set_num_ind_stages(0);
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_direct(s);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, 1, 4, 60, false, 125);
}

}  // namespace

Q2DTextBox::Q2DTextBox() : Q2DPane() { setup(nullptr, nullptr, 0, 2, 2); }

Q2DTextBox::Q2DTextBox(std::uint64_t tag, const Q2DBox& box, const void* fontResource, const char* text,
                       std::uint16_t length, std::uint8_t hBinding, std::uint8_t vBinding)
    : Q2DPane(tag, box) {
  setup(fontResource, text, length, hBinding, vBinding);
}

Q2DTextBox::~Q2DTextBox() {
  dropFont();
  QKRHeap::freeFromAnyHeap(mText);
}

// The release takes all three font fields together, so mOwnsFont must still describe the old font
// here. Clearing both pointers afterwards keeps a later call, such as the destructor's, from
// releasing the same font again.
void Q2DTextBox::dropFont() {
  Q2DReleaseShared(mFont, mFontShare, mOwnsFont);
  mFont = nullptr;
  mFontShare = nullptr;
}

void Q2DTextBox::setup(const void* fontResource, const char* text, std::uint16_t length,
                       std::uint8_t hBinding, std::uint8_t vBinding) {
  if (fontResource != nullptr) mFont = q2d::newResFont(fontResource);
  mCharColor = mGradColor = 0xFFFFFFFF;
  mWhite = 0xFFFFFFFF;
  mBlack = 0;
  // Horizontal binding sits in bits 2-3 and vertical in bits 0-1; the default 2, 2 packs to 10.
  // The draw code unpacks it the same way.
  mBinding = static_cast<std::uint8_t>((hBinding & 3) << 2 | (vBinding & 3));
  mText = nullptr;
  mTextSize = 0;
  if (text != nullptr && length != 0) {
    // A length of 0xFFFF means "measure the text": "Hello" gives 6 with its terminator. The cap of
    // 65534 keeps the sum within 16 bits. Any other length is the buffer size, so longer text is
    // cut: length 4 stores "Hel".
    if (length == 0xFFFF) {
      length = static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(text), 65534) + 1);
    }
    mText = static_cast<char*>(QKRHeap::alloc(length, 4, nullptr));
    if (mText != nullptr) {
      std::memset(mText, 0, length);
      std::strncpy(mText, text, length - 1u);
      mText[length - 1] = 0;
      mTextSize = length;
    }
  }
  mTextX = mTextY = 0;
  mCharSpace = 0;
  // The font supplies the starting line spacing and glyph size; with no font they are zero. A
  // later setFont leaves these values alone.
  if (mFont != nullptr) {
    mLineSpace = static_cast<float>(mFont->getLeading());
    mFontWidth = static_cast<float>(mFont->getWidth());
    mFontHeight = static_cast<float>(mFont->getHeight());
  } else {
    mLineSpace = mFontWidth = mFontHeight = 0;
  }
  mKind = Q2DKind("TBX1");
  mOwnsFont = true;
}

// Returns the characters kept, without the terminator that mTextSize counts: "Hi" returns 2 and
// stores 3. Null text, or a failed allocation, leaves the box with no text and returns 0.
std::uint32_t Q2DTextBox::setText(const char* text) {
  QKRHeap::freeFromAnyHeap(mText);
  mText = nullptr;
  mTextSize = 0;
  if (text == nullptr) return 0;
  const std::size_t n = std::min<std::size_t>(std::strlen(text), 65534);
  mText = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(n + 1), 4, nullptr));
  if (mText == nullptr) return 0;
  std::memcpy(mText, text, n);
  mText[n] = 0;
  mTextSize = static_cast<std::uint16_t>(n + 1);
  return static_cast<std::uint32_t>(n);
}

Q2DTextBox::Q2DTextBox(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t, QKRArchive* archive)
    : Q2DPane() {
  const std::int32_t start = stream->streamPosition();
  mKind = q2d::readU32(stream);
  const std::uint32_t size = q2d::readU32(stream);
  // The size covers the block from its first byte, header included, so the end is measured from
  // start and not from the current position.
  const std::int32_t end = start + static_cast<std::int32_t>(size);
  readPaneBody(parent, stream);
  // This byte tells which optional fields follow the text: 10 means none, 11 the connect flag, 12
  // the flag and black; any other value means flag, black and white.
  const std::uint8_t count = q2d::readU8(stream);
  if (void* resource = readResource(stream, Q2DKind("FONT"), archive)) mFont = q2d::newResFont(resource);
  mCharColor = q2d::readU32(stream);
  mGradColor = q2d::readU32(stream);
  mBinding = q2d::readU8(stream);
  mCharSpace = static_cast<std::int16_t>(q2d::readU16(stream));
  mLineSpace = static_cast<std::int16_t>(q2d::readU16(stream));
  mFontWidth = q2d::readU16(stream);
  mFontHeight = q2d::readU16(stream);
  const std::uint16_t length = q2d::readU16(stream);
  // The text must lie inside the block: a longer count is a broken file,
  // which the short read reports.
  if (static_cast<std::int32_t>(length) > end - stream->streamPosition()) {
    char probe;
    stream->skipBytes(end - stream->streamPosition());
    stream->read(&probe, 1);
  } else {
    mText = static_cast<char*>(QKRHeap::alloc(length + 1u, 4, nullptr));
    if (mText != nullptr) {
      stream->read(mText, length);
      mText[length] = 0;
      // A length of 0xFFFF needs a 65536-byte buffer, one more than mTextSize can hold, so the
      // recorded size stops at 65535.
      mTextSize = static_cast<std::uint16_t>(std::min<std::uint32_t>(length + 1u, 0xFFFF));
    }
  }
  mWhite = 0xFFFFFFFF;
  mBlack = 0;
  if (count != 10) {
    // setConnectParent looks at the pane's parent, so this has to come after readPaneBody has been
    // given it.
    if (q2d::readU8(stream) != 0) setConnectParent(true);
    if (count != 11) mBlack = q2d::readU32(stream);
    if (count != 11 && count != 12) mWhite = q2d::readU32(stream);
  }
  mTextX = mTextY = 0;
  stream->seekTo(end, QSURandomInputStream::kFromStart);
  mOwnsFont = true;
}

Q2DTextBox::Q2DTextBox(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags,
                       Q2DMaterial* materials, std::uint16_t materialCount)
    : Q2DPane() {
  const std::int32_t start = stream->streamPosition();
  stream->skipBytes(4);
  const std::uint32_t size = q2d::readU32(stream);
  const std::int32_t end = start + static_cast<std::int32_t>(size);
  mKind = Q2DKind("TBX1");
  const std::int32_t sub = stream->streamPosition();
  std::uint8_t head[8] = {};
  stream->peekBytes(head, 8);
  readPaneBodyEx(parent, stream);
  // The pane sub-block's own size, at bytes 4-7 of its header, locates the text record, however
  // much readPaneBodyEx consumed. A sub-block at 0x108 of size 0x48 puts the record at 0x150.
  stream->seekTo(sub + static_cast<std::int32_t>(q2d::be32(head + 4)), QSURandomInputStream::kFromStart);
  std::uint8_t r[32] = {};
  stream->read(r, 32);
  const std::uint16_t index = q2d::be16(r + 4);
  // An index outside the material array gives no material: the font stays null and black and white
  // keep their defaults.
  Q2DMaterial* material = materials != nullptr && index < materialCount ? &materials[index] : nullptr;
  if (material != nullptr) {
    if (material->mTevBlock != nullptr) mFont = material->mTevBlock->shareFont(&mFontShare);
    mAlpha = static_cast<std::uint8_t>(material->mColorBlock.mMatColor[0]);
  }
  mCharSpace = static_cast<std::int16_t>(q2d::be16(r + 6));
  mLineSpace = static_cast<std::int16_t>(q2d::be16(r + 8));
  mFontWidth = q2d::be16(r + 10);
  mFontHeight = q2d::be16(r + 12);
  mBinding = static_cast<std::uint8_t>((r[14] & 3) << 2 | (r[15] & 3));
  mCharColor = q2d::be32(r + 16);
  mGradColor = q2d::be32(r + 20);
  setConnectParent(r[24] != 0);
  const std::uint16_t stored = q2d::be16(r + 28);
  const std::uint16_t length = q2d::be16(r + 30);
  if ((flags & kQ2DNoText) == 0) {
    // A stored size of 0xFFFF asks for a buffer that just fits: length 5 gives 6 bytes. Otherwise
    // stored is the buffer size, so stored 64 with length 5 leaves spare room. Sizes of 0 or above
    // 0xFFFF give no text.
    const std::uint32_t bufferSize = stored == 0xFFFF ? length + 1u : stored;
    // Text bytes past the block are not read.
    const std::int32_t room = std::max(0, end - stream->streamPosition());
    if (bufferSize > 0 && bufferSize <= 0xFFFF) {
      mText = static_cast<char*>(QKRHeap::alloc(bufferSize, 4, nullptr));
      if (mText != nullptr) {
        // The smallest of the text length, the buffer less its terminator, and the bytes left in
        // the block.
        const std::int32_t take = std::min<std::int32_t>({length, static_cast<std::int32_t>(bufferSize) - 1, room});
        std::memset(mText, 0, bufferSize);
        stream->peekBytes(mText, take);
        mText[take] = 0;
        mTextSize = static_cast<std::uint16_t>(bufferSize);
      }
    }
  }
  stream->seekTo(end, QSURandomInputStream::kFromStart);
  mWhite = 0xFFFFFFFF;
  mBlack = 0;
  // With more than one stage, registers 0 and 1 hold black and white; a single stage keeps the
  // defaults set above.
  if (material != nullptr && material->mTevBlock != nullptr && material->mTevBlock->getStageCount() != 1) {
    auto pack = [](const Q2DRegisterColor* c) {
      return static_cast<std::uint32_t>(c->r & 0xFF) << 24 | static_cast<std::uint32_t>(c->g & 0xFF) << 16 |
             static_cast<std::uint32_t>(c->b & 0xFF) << 8 | static_cast<std::uint32_t>(c->a & 0xFF);
    };
    mBlack = pack(material->mTevBlock->getRegisterColor(0));
    mWhite = pack(material->mTevBlock->getRegisterColor(1));
  }
  mTextX = mTextY = 0;
  // A font taken from a material is held through its share, not owned alone.
  mOwnsFont = false;
}

// Returns the resulting flag, so false means either refused or switched off. Without a window
// parent, mConnectParent is left as it was.
bool Q2DTextBox::setConnectParent(bool flag) {
  Q2DPane* parent = getParentPane();
  if (parent == nullptr || parent->getTypeId() != kWindowTypeId) return false;
  mConnectParent = flag;
  return flag;
}

void Q2DTextBox::resize(float width, float height) {
  Q2DPane* parent = getParentPane();
  if (mConnectParent && parent != nullptr && parent->getTypeId() == kWindowTypeId) {
    // The window changes by the same amount as the box was asked to: a box going from 100 to 120
    // takes a 140-wide window to 160.
    parent->resize(width - getWidth() + parent->getWidth(), height - getHeight() + parent->getHeight());
    return;
  }
  Q2DPane::resize(width, height);
}

bool Q2DTextBox::usesFont(const void* fontResource) const {
  if (mFont != nullptr && mFont->getResource() == fontResource) return true;
  return Q2DPane::usesFont(fontResource);
}

void Q2DTextBox::setFont(QUTFont* font) {
  if (font == nullptr) return;
  // Must run before mOwnsFont changes, since the release reads that flag for the old font. The new
  // font is then marked as not owned.
  dropFont();
  mFont = font;
  mOwnsFont = false;
}

void Q2DTextBox::drawSelf(float x, float y, const float (*parentMtx)[4]) {
  Q2DPrint printer(mFont, mCharSpace, mLineSpace, mCharColor, mGradColor, mBlack, mWhite);
  printer.setGlyphSize(std::max(mFontWidth, 0.0f), std::max(mFontHeight, 0.0f));
  Mtx m;
  vesper::mtx::concat(parentMtx, mGlobalMtx, m);
  vx::load_pos_mtx_imm(m, 0);
  textBoxTextureSetup();
  printer.setCursor(x + mBounds.x0, y + mBounds.y0);
  if (mText != nullptr) {
    printer.printBox(mText, getWidth() + 0.0001f, getHeight(), mBinding >> 2 & 3, mBinding & 3, mTextX,
                     mTextY, mEffectiveAlpha);
  }
}

void Q2DTextBox::draw(float x, float y, float width, std::uint8_t hBinding) {
  if (!mVisible) return;
  Q2DPrint printer(mFont, mCharSpace, mLineSpace, mCharColor, mGradColor, mBlack, mWhite);
  printer.setGlyphSize(std::max(mFontWidth, 0.0f), std::max(mFontHeight, 0.0f));
  makeMatrix(x, y, 0.0f, 0.0f);
  vx::load_pos_mtx_imm(mLocalMtx, 0);
  vx::set_current_mtx(0);
  textBoxTextureSetup();
  // Used outside the pane tree, this takes the pane's own mAlpha, not mEffectiveAlpha, and the
  // caller's width and binding in place of the stored ones.
  if (mText != nullptr) printer.printBox(mText, width, 0.0f, hBinding, 2, 0.0f, -mFontHeight, mAlpha);
  Mtx identity;
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
}

void Q2DTextBox::draw(float x, float y) {
  if (!mVisible) return;
  Q2DPrint printer(mFont, mCharSpace, mLineSpace, mCharColor, mGradColor, mBlack, mWhite);
  printer.setGlyphSize(std::max(mFontWidth, 0.0f), std::max(mFontHeight, 0.0f));
  makeMatrix(x, y, 0.0f, 0.0f);
  vx::load_pos_mtx_imm(mLocalMtx, 0);
  vx::set_current_mtx(0);
  textBoxTextureSetup();
  // The text is passed as an argument to "%s", so a percent sign in it is printed, not taken as a
  // format.
  if (mText != nullptr) printer.printAlpha(0.0f, 0.0f, mAlpha, "%s", mText);
  Mtx identity;
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
}
