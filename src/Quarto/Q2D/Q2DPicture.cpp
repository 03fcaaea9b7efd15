// The picture pane: layout readers, texture slots, texture coordinates,
// mixing constants, the TEV set-up and the quad.
#include "Quarto/Q2D/Q2DPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Q2D/Q2DStreamRead.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DNamedResource.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Q2D/Q2DTexUtil.h"
#include "qstl/runtime/widescreen.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

// Gives texture i its share of the running total ratios[0] to ratios[i], scaled to 0..255 and
// truncated. With all ratios at 1, i = 1 gives (1 - 1/2) * 255 = 127 and i = 3 gives (1 - 3/4) *
// 255 = 63. The share is taken of the textures so far, not of all of them, because setupTev blends
// one texture at a time into the result of the previous stages.
std::uint8_t mixFactor(const float ratios[4], int i) {
  float s = 0.0f;
  for (int k = 0; k < i; ++k) s += ratios[k];
  const float t = s + ratios[i];
  // With zero ratios up to and including i there is no share to compute, and the division below
  // would be 0 / 0.
  if (t == 0.0f) return 0;
  return static_cast<std::uint8_t>(static_cast<int>((1.0f - s / t) * 255.0f));
}

// The constant's colour as VX reads it: factor 1 in alpha, 2 in blue, 3
// in green.
std::uint32_t mixConstant(const float ratios[4], int count) {
  // A single texture is shown unmixed, so there is no factor to pack. Two textures with equal
  // ratios give 0x0000007F.
  if (count < 2) return 0;
  std::uint8_t f[4] = {};
  for (int i = 1; i < count && i < 4; ++i) f[i] = mixFactor(ratios, i);
  return static_cast<std::uint32_t>(f[3]) << 16 | static_cast<std::uint32_t>(f[2]) << 8 | f[1];
}

// Picks the texture range along one axis, where k is the pane size divided by the texture size.
// Held at both ends, the texture stretches over 0..1; held at one end, that edge stays fixed and
// the other runs k away; held at neither, the range is centred on 0.5. For a pane of 64 and a
// texture of 32, k is 2: start alone gives 0..2, end alone gives -1..1, neither gives -0.5..1.5.
void axisRange(bool start, bool end, float k, float out[2]) {
  if (start && end) {
    out[0] = 0.0f, out[1] = 1.0f;
  } else if (start) {
    out[0] = 0.0f, out[1] = k;
  } else if (end) {
    out[0] = 1.0f - k, out[1] = 1.0f;
  } else {
    out[0] = 0.5f - k / 2.0f, out[1] = 0.5f + k / 2.0f;
  }
}

}  // namespace

// Converts to signed fixed point with the given number of fractional bits, truncating toward zero
// because the magnitude is scaled first and the sign put back last. With 8 bits, 1.0 becomes 256,
// 0.3 becomes 76 and -0.3 becomes -76. Magnitudes that do not fit saturate: 200.0 would scale to
// 51200 and returns 0x7FFF, and -200.0 returns -0x8000. More than 14 fractional bits yields 0.
std::int16_t Q2DToFixed(float value, int bits) {
  if (bits > 14) return 0;
  const float scaled = std::trunc(std::fabs(value) * static_cast<float>(1 << bits));
  if (scaled > 32767.0f) return value > 0.0f ? std::int16_t{0x7FFF} : std::int16_t{-0x8000};
  const auto v = static_cast<std::int16_t>(scaled);
  return value < 0.0f ? static_cast<std::int16_t>(-v) : v;
}

// Moves a palette to the second bank of slots when the big-endian 16-bit count at header offset 10
// is above 256: slot 2 becomes 2 | 0x10 = 18. findFreePaletteSlot undoes this by subtracting 16,
// so the two must keep the same numbering. A null image leaves the slot as it is.
std::uint8_t Q2DPaletteSlotFor(const void* image, std::uint8_t slot) {
  const auto* h = static_cast<const std::uint8_t*>(image);
  if (h == nullptr || q2d::be16(h + 10) <= 256) return slot;
  return static_cast<std::uint8_t>((slot & 3) | 0x10);
}

// The file loader has priority; the named resources are searched only when it finds nothing, so a
// name known to both resolves to the loader's copy. The result is null when neither has it.
void* Q2DFindResource(const char* name) {
  void* found = QKRFileLoader::findResource(name, nullptr);
  return found != nullptr ? found : Q2DNamedResources::find(name);
}

Q2DPicture::Q2DPicture() : Q2DPane() { setup(); }

// insertTexture runs on an empty picture here, so it also sizes the pane to the image. setup can
// follow because it leaves the slots and the count alone, and its setMixRatios recomputes the
// constants for the count that insertTexture left.
Q2DPicture::Q2DPicture(const void* image) : Q2DPane() {
  insertTexture(image, nullptr, 0, 1.0f);
  setup();
}

Q2DPicture::Q2DPicture(QUTTexture* texture) : Q2DPane() {
  insertTexture(texture, 0, 1.0f);
  setup();
}

Q2DPicture::Q2DPicture(std::uint64_t tag, const Q2DBox& box) : Q2DPane(tag, box) { setup(); }

// A null or unknown name still gives a usable picture, with no texture in it; the draw methods
// return early while mCount is 0.
Q2DPicture::Q2DPicture(const char* name) : Q2DPane() {
  if (const void* image = name != nullptr ? Q2DFindResource(name) : nullptr) {
    insertTexture(image, nullptr, 0, 1.0f);
  }
  setup();
}

// Gives a code-made picture its neutral look: the texture stretched over the whole pane, equal mix
// ratios, and black, white and corner colours that change nothing. setupTev compares against
// exactly these colour values to leave out stages, so the defaults here and the tests there have
// to agree.
void Q2DPicture::setup() {
  mKind = Q2DKind("PIC1");
  setTextureLayout(nullptr, 15, 0, false);
  const float ones[4] = {1, 1, 1, 1};
  setMixRatios(ones, ones);
  mWhite = 0xFFFFFFFF;
  mBlack = 0;
  for (std::uint32_t& c : mCorner) c = 0xFFFFFFFF;
}

// Reads a picture block whose optional trailing fields depend on the count byte m. Images and
// palettes come through readResource, and the picture builds and owns the texture and palette
// objects around them. The pane body is read before the layout is set, since the texture
// coordinates depend on the pane's size.
Q2DPicture::Q2DPicture(Q2DPane* parent, QSURandomInputStream* stream, QKRArchive* archive) : Q2DPane() {
  const std::int32_t start = stream->streamPosition();
  mKind = q2d::readU32(stream);
  const std::uint32_t size = q2d::readU32(stream);
  readPaneBody(parent, stream);
  const std::uint8_t m = q2d::readU8(stream);
  // Counts outside 3..10 mean that all fields are present; within that range each further step
  // adds one optional field, in the order read below. The reads must stay in this order, because a
  // skipped field takes no bytes in the stream.
  const bool all = m < 3 || m > 10;
  const void* image = readResource(stream, Q2DKind("TIMG"), archive);
  const void* palette = readResource(stream, Q2DKind("TLUT"), archive);
  const std::uint8_t binding = q2d::readU8(stream);
  const std::uint8_t mirror = (all || m >= 4) ? q2d::readU8(stream) : 0;
  // This byte is read and dropped so that the colours after it are read from the right position.
  if (all || m >= 5) q2d::readU8(stream);
  mBlack = (all || m >= 6) ? q2d::readU32(stream) : 0;
  mWhite = (all || m >= 7) ? q2d::readU32(stream) : 0xFFFFFFFF;
  // Counts 8, 9 and 10 bring one, two and three corner colours. With m = 9, corners 0 and 1 are
  // read and corners 2 and 3 become opaque white.
  const int corners = all ? 4 : (m >= 8 ? m - 7 : 0);
  for (int i = 0; i < 4; ++i) mCorner[i] = i < corners ? q2d::readU32(stream) : 0xFFFFFFFF;
  // Jumps to the end given by the block's size, whatever number of bytes the fields above took, so
  // the next block starts in the right place.
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
  mOwned = 1;
  if (image != nullptr) {
    mTextures[0] = q2d::newTexture(image, 0);
    if (mTextures[0] != nullptr) mCount = 1;
  }
  if (palette != nullptr) {
    // The picture keeps the palette in mPalette and deletes it in its destructor; the texture is
    // only attached to it.
    mPalette = q2d::newPalette(0, palette);
    if (mTextures[0] != nullptr && mPalette != nullptr) mTextures[0]->attachPalette(mPalette);
  }
  // The low two bits of the mirror byte flip the axes and bit 4 asks for rotation.
  setTextureLayout(mTextures[0], binding, mirror & 3, (mirror & 4) != 0);
  const float ones[4] = {1, 1, 1, 1};
  setMixRatios(ones, ones);
}

// Builds a plain picture out of a block made for a material. The textures are taken from the
// material's TEV block through shares, and black, white, alpha and the mix ratios are recovered
// from the material's colours, so that setupTev can draw it without the material.
Q2DPicture::Q2DPicture(Q2DPane* parent, QSURandomInputStream* stream, Q2DMaterial* materials,
                       std::uint16_t materialCount)
    : Q2DPane() {
  const std::int32_t start = stream->streamPosition();
  stream->skipBytes(4);
  const std::uint32_t size = q2d::readU32(stream);
  const std::int32_t sub = stream->streamPosition();
  std::uint8_t head[8] = {};
  // The nested pane block's header is peeked, not consumed, because readPaneBodyEx reads from the
  // same position. Its size then locates the picture record, independent of how far the pane
  // reader went.
  stream->peekBytes(head, 8);
  readPaneBodyEx(parent, stream);
  stream->seekTo(sub + static_cast<std::int32_t>(q2d::be32(head + 4)), QSURandomInputStream::kFromStart);
  std::uint8_t record[48] = {};
  stream->read(record, 48);
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
  mKind = Q2DKind("PIC1");
  mAlpha = 255;
  for (int i = 0; i < 4; ++i) {
    mCoords[i][0] = static_cast<std::int16_t>(q2d::be16(record + 16 + 4 * i));
    mCoords[i][1] = static_cast<std::int16_t>(q2d::be16(record + 18 + 4 * i));
    mCorner[i] = q2d::be32(record + 32 + 4 * i);
  }
  const std::uint16_t index = q2d::be16(record + 4);
  // An index outside the material list leaves the picture without textures, and so undrawn, but
  // with its coordinates and corner colours loaded.
  Q2DMaterial* material = materials != nullptr && index < materialCount ? &materials[index] : nullptr;
  float colour[4] = {255, 255, 255, 255}, alpha[4] = {255, 255, 255, 255};
  mBlack = 0, mWhite = 0xFFFFFFFF;
  mCount = 0;
  mOwned = 0;
  if (material != nullptr) {
    mAlpha = static_cast<std::uint8_t>(material->mColorBlock.mMatColor[0]);
    if (Q2DTevBlock* tev = material->mTevBlock) {
      const std::uint32_t n = material->mTexGenBlock.mCount;
      const std::uint32_t s = tev->getStageCount();
      // Black and white are taken from the registers only for certain stage counts. One texture
      // with one stage, or two textures with three stages, keeps the defaults; one texture with
      // two stages, or two textures with four, reads registers 0 and 1. Those are the registers
      // that setupTev later fills with mBlack and mWhite.
      if ((n == 1 && s != 1) || (n != 1 && n + 1 != s)) {
        auto pack = [](const Q2DRegisterColor* c) {
          return static_cast<std::uint32_t>(c->r & 0xFF) << 24 | static_cast<std::uint32_t>(c->g & 0xFF) << 16 |
                 static_cast<std::uint32_t>(c->b & 0xFF) << 8 | static_cast<std::uint32_t>(c->a & 0xFF);
        };
        mBlack = pack(tev->getRegisterColor(0));
        mWhite = pack(tev->getRegisterColor(1));
      }
      // The texture generator count is capped at the four slots a picture has.
      mCount = static_cast<std::uint8_t>(std::min<std::uint32_t>(n, 4));
      for (std::uint8_t i = 0; i < 4; ++i) {
        mTextures[i] = tev->shareTexture(i, &mShares[i]);
        // The owned bit follows the share handle, so a slot that came back without a share is
        // released later as not owned.
        if (mShares[i] != nullptr) mOwned |= static_cast<std::uint8_t>(1u << i);
      }
      // Only loaded textures count.
      while (mCount > 0 && mTextures[mCount - 1] == nullptr) --mCount;
      // Each byte of a constant is one texture's ratio, lowest byte first. Only the proportions
      // matter to mixFactor, so the range 0..255 works as well as 0..1: 0x00008080 gives 128, 128,
      // 0, 0 and a factor of 127 for texture 1.
      const std::uint32_t k3 = tev->getKonstColor(3), k1 = tev->getKonstColor(1);
      for (int i = 0; i < 4; ++i) {
        colour[i] = static_cast<float>((k3 >> (8 * i)) & 0xFF);
        alpha[i] = static_cast<float>((k1 >> (8 * i)) & 0xFF);
      }
    }
  }
  // The ratios are set last because the mixing constants are computed from mCount, which is final
  // only after the empty slots have been trimmed.
  setColorMixRatios(colour);
  setAlphaMixRatios(alpha);
}

// All four slots are released, not just the counted ones, since reserved or shared textures can
// sit beyond mCount. The palette goes last because the texture in slot 0 may be attached to it.
Q2DPicture::~Q2DPicture() {
  for (std::uint8_t i = 0; i < 4; ++i) releaseSlot(i);
  QKRDelete(mPalette);
}

// Gives up one slot's texture and share according to its owned bit, then clears all three so that
// a second release finds an empty slot. It neither moves the other slots nor changes mCount;
// callers do that.
void Q2DPicture::releaseSlot(std::uint8_t slot) {
  Q2DReleaseShared(mTextures[slot], mShares[slot], (mOwned >> slot & 1) != 0);
  mTextures[slot] = nullptr;
  mShares[slot] = nullptr;
  mOwned &= static_cast<std::uint8_t>(~(1u << slot));
}

// Images are compared by address, so an equal copy elsewhere in memory does not match. Reserved
// slots beyond mCount are not looked at.
bool Q2DPicture::usesTexture(const void* image) const {
  for (std::uint8_t i = 0; i < mCount; ++i) {
    if (q2d::hasImage(mTextures[i]) && mTextures[i]->getHeader() == image) return true;
  }
  return Q2DPane::usesTexture(image);
}

// Uses the pane's size at the time of the call and keeps just the resulting coordinates, so the
// size must be set first.
void Q2DPicture::setTextureLayout(const QUTTexture* texture, std::uint8_t binding, std::uint8_t mirror,
                                  bool rotate) {
  computeCoords(texture, binding, mirror, rotate, getWidth(), getHeight(), mCoords);
}

void Q2DPicture::setTexCoords(const std::int16_t coords[8]) {
  for (int i = 0; i < 4; ++i) mCoords[i][0] = coords[2 * i], mCoords[i][1] = coords[2 * i + 1];
}

// Turns edge bindings into fixed-point coordinates for the corners, stored as top-left, top-right,
// bottom-left, bottom-right. Unrotated, bits 8 and 4 hold the start and end of s and bits 2 and 1
// those of t. For a 64 wide pane, a 32 wide texture and bit 8 alone on that axis, s runs 0..2 and
// is stored as 0 and 512.
void Q2DPicture::computeCoords(const QUTTexture* texture, std::uint8_t binding, std::uint8_t mirror,
                               bool rotate, float width, float height, std::int16_t out[4][2]) const {
  // A missing or zero-sized texture leaves the scale at 1 further down, which avoids dividing by
  // zero.
  const float tw = texture != nullptr && texture->getWidth() != 0 ? texture->getWidth() : 0.0f;
  const float th = texture != nullptr && texture->getHeight() != 0 ? texture->getHeight() : 0.0f;
  bool sStart, sEnd, tStart, tEnd;
  float ks, kt;
  if (!rotate) {
    sStart = (binding & 8) != 0, sEnd = (binding & 4) != 0;
    tStart = (binding & 2) != 0, tEnd = (binding & 1) != 0;
    ks = tw != 0.0f ? width / tw : 1.0f;
    kt = th != 0.0f ? height / th : 1.0f;
  } else {
    // When rotated, s runs along the pane's height and t along its width, so the binding bits and
    // the size ratios change axes together.
    sStart = (binding & 2) != 0, sEnd = (binding & 1) != 0;
    tStart = (binding & 4) != 0, tEnd = (binding & 8) != 0;
    ks = tw != 0.0f ? height / tw : 1.0f;
    kt = th != 0.0f ? width / th : 1.0f;
  }
  // Mirroring swaps the held ends before the range is chosen and the range's ends afterwards.
  // Doing both keeps the bound pane edge in place while the image flips: start alone with k = 2
  // becomes end alone, giving -1..1, and is then reversed to 1..-1. Swapping just once would flip
  // the image but hold it at the opposite edge.
  if (mirror & 2) std::swap(sStart, sEnd);
  if (mirror & 1) std::swap(tStart, tEnd);
  float s[2], t[2];
  axisRange(sStart, sEnd, ks, s);
  axisRange(tStart, tEnd, kt, t);
  if (mirror & 2) std::swap(s[0], s[1]);
  if (mirror & 1) std::swap(t[0], t[1]);
  // The 8 fractional bits must match the texture format that emitQuad and drawAt set, where 256
  // stands for 1.0.
  const std::int16_t s0 = Q2DToFixed(s[0], 8), s1 = Q2DToFixed(s[1], 8);
  const std::int16_t t0 = Q2DToFixed(t[0], 8), t1 = Q2DToFixed(t[1], 8);
  if (!rotate) {
    out[0][0] = s0, out[0][1] = t0, out[1][0] = s1, out[1][1] = t0;
    out[2][0] = s0, out[2][1] = t1, out[3][0] = s1, out[3][1] = t1;
  } else {
    // A quarter turn: s now grows from top to bottom and t from right to left, so the top-left
    // corner takes s0 with t1.
    out[0][0] = s0, out[0][1] = t1, out[1][0] = s0, out[1][1] = t0;
    out[2][0] = s1, out[2][1] = t1, out[3][0] = s1, out[3][1] = t0;
  }
}

// Must run after each change of mCount, because the constants hold factors only for textures below
// the count.
void Q2DPicture::updateMix() {
  mColorMix = mixConstant(mColorRatio, mCount);
  mAlphaMix = mixConstant(mAlphaRatio, mCount);
}

void Q2DPicture::setMixRatios(const float colour[4], const float alpha[4]) {
  setColorMixRatios(colour);
  setAlphaMixRatios(alpha);
}

void Q2DPicture::setColorMixRatios(const float ratios[4]) {
  std::copy(ratios, ratios + 4, mColorRatio);
  mColorMix = mixConstant(mColorRatio, mCount);
}

void Q2DPicture::setAlphaMixRatios(const float ratios[4]) {
  std::copy(ratios, ratios + 4, mAlphaRatio);
  mAlphaMix = mixConstant(mAlphaRatio, mCount);
}

// Finds a palette slot from 0 to 3 that no counted, colour-indexed texture uses, leaving out the
// texture at excluded so that a replacement may reuse its own slot. Large palettes in slots 16 to
// 19 count against 0 to 3: with slots 0 and 17 in use, the answer is 2. If all are taken it falls
// back to 0, which is then shared.
std::uint8_t Q2DPicture::findFreePaletteSlot(std::uint8_t excluded) const {
  if (mCount == 0) return 0;
  bool used[4] = {};
  for (std::uint8_t i = 0; i < mCount; ++i) {
    if (i == excluded || !q2d::isIndexed(mTextures[i])) continue;
    std::uint8_t slot = mTextures[i]->getPaletteSlot();
    if (slot >= 16) slot = static_cast<std::uint8_t>(slot - 16);
    if (slot < 4) used[slot] = true;
  }
  for (std::uint8_t s = 0; s < 4; ++s) {
    if (!used[s]) return s;
  }
  return 0;
}

// Puts a new image at index and moves later textures up one slot. The index may equal mCount,
// which appends, but may not leave a gap. Failure returns false before any texture, ratio or owned
// bit has been shifted. A palette passed in is used as given; otherwise an indexed image gets a
// free palette slot.
bool Q2DPicture::insertTexture(const void* image, QUTPalette* palette, std::uint8_t index, float ratio) {
  if (image == nullptr || index > mCount || mCount >= 4) return false;
  const auto* h = static_cast<const std::uint8_t*>(image);
  const bool indexed = h[8] != 0;
  QUTTexture* texture = mTextures[mCount];  // a reserved object, or null
  Q2DShare* share = mShares[mCount];
  // Passing mCount excludes nothing, as the search covers only slots below it.
  const std::uint8_t slot = (palette == nullptr && indexed) ? findFreePaletteSlot(mCount) : 0;
  // An object set aside by reserveTextures is filled in place, so this path creates no new texture
  // object. A slot beyond the count that already holds an image is released instead.
  if (texture != nullptr && !q2d::hasImage(texture)) {
    if (palette != nullptr) {
      texture->replaceImage(image, palette);
    } else {
      texture->storeImage(image, slot);
    }
  } else {
    if (texture != nullptr) releaseSlot(mCount);
    texture = q2d::newTexture(image, slot);
    if (texture == nullptr) return false;
    if (palette != nullptr) texture->attachPalette(palette);
    share = nullptr;
  }
  const bool wasEmpty = mCount == 0;
  // Runs from the top down so that each entry is copied before it is overwritten. The texture,
  // share, ratios and owned bit have to move together: inserting at 0 with two textures and mOwned
  // = 0b01 moves the bit to slot 1, and marking the new slot 0 gives 0b011.
  for (int i = mCount; i > index; --i) {
    mTextures[i] = mTextures[i - 1];
    mShares[i] = mShares[i - 1];
    mColorRatio[i] = mColorRatio[i - 1];
    mAlphaRatio[i] = mAlphaRatio[i - 1];
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
    mOwned = static_cast<std::uint8_t>((mOwned & ~bit) | ((mOwned >> (i - 1) & 1) != 0 ? bit : 0));
  }
  mTextures[index] = texture;
  mShares[index] = share;
  mOwned |= static_cast<std::uint8_t>(1u << index);
  mColorRatio[index] = mAlphaRatio[index] = ratio;
  ++mCount;
  // The first texture decides the pane's size and resets the coordinates to a full stretch; later
  // ones are fitted to the pane as it stands.
  if (wasEmpty) {
    Q2DPane::place(Q2DBox{0, 0, static_cast<float>(mTextures[0]->getWidth()),
                          static_cast<float>(mTextures[0]->getHeight())});
    setTextureLayout(nullptr, 15, 0, false);
  }
  updateMix();
  return true;
}

// Inserts a texture object that stays the caller's: its owned bit is cleared, so the caller must
// keep it alive for as long as the picture uses it. Index rules and first-texture sizing are the
// same as for images.
bool Q2DPicture::insertTexture(QUTTexture* texture, std::uint8_t index, float ratio) {
  if (texture == nullptr || index > mCount || mCount >= 4) return false;
  if (mTextures[3] != nullptr) releaseSlot(3);
  const bool wasEmpty = mCount == 0;
  for (int i = mCount; i > index; --i) {
    mTextures[i] = mTextures[i - 1];
    mShares[i] = mShares[i - 1];
    mColorRatio[i] = mColorRatio[i - 1];
    mAlphaRatio[i] = mAlphaRatio[i - 1];
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
    mOwned = static_cast<std::uint8_t>((mOwned & ~bit) | ((mOwned >> (i - 1) & 1) != 0 ? bit : 0));
  }
  mTextures[index] = texture;
  mShares[index] = nullptr;
  mOwned &= static_cast<std::uint8_t>(~(1u << index));
  mColorRatio[index] = mAlphaRatio[index] = ratio;
  ++mCount;
  if (wasEmpty) {
    Q2DPane::place(Q2DBox{0, 0, static_cast<float>(texture->getWidth()), static_cast<float>(texture->getHeight())});
    setTextureLayout(nullptr, 15, 0, false);
  }
  updateMix();
  return true;
}

// Removes one texture and closes the gap, but refuses to remove the last one. The pane's size and
// coordinates stay unchanged.
bool Q2DPicture::removeTexture(std::uint8_t index) {
  if (mCount <= 1 || index >= mCount) return false;
  releaseSlot(index);
  // Shifts all slots up to the last, not just counted ones, so reserved textures move down too. If
  // slots 0, 2 and 3 are owned (0b1101) and slot 1 is removed, the bits end as 0b0111.
  for (int i = index; i + 1 < 4; ++i) {
    mTextures[i] = mTextures[i + 1];
    mShares[i] = mShares[i + 1];
    mColorRatio[i] = mColorRatio[i + 1];
    mAlphaRatio[i] = mAlphaRatio[i + 1];
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
    mOwned = static_cast<std::uint8_t>((mOwned & ~bit) | ((mOwned >> (i + 1) & 1) != 0 ? bit : 0));
  }
  mTextures[3] = nullptr;
  mShares[3] = nullptr;
  mOwned &= 0x07;
  --mCount;
  updateMix();
  return true;
}

bool Q2DPicture::removeTexture(QUTTexture* texture) {
  std::uint8_t i = 0;
  while (i < mCount && mTextures[i] != texture) ++i;
  // When the texture is not found, i equals mCount and the index overload rejects it.
  return removeTexture(i);
}

// Swaps the image inside an existing texture object and returns the image it held before. An index
// equal to mCount appends instead and returns null, so null does not by itself mean failure.
const void* Q2DPicture::replaceTexture(const void* image, std::uint8_t index) {
  if (image == nullptr || index > 3 || index > mCount) return nullptr;
  if (index == mCount) {
    appendTexture(image, 1.0f);
    return nullptr;
  }
  QUTTexture* t = mTextures[index];
  if (t == nullptr) return nullptr;
  const void* previous = t->getHeader();
  const auto* h = static_cast<const std::uint8_t*>(image);
  // A palette the texture makes for a colour-indexed image goes in the
  // texture's own heap: the heap current now may go before the picture.
  t->storeImage(image, h[8] != 0 ? findFreePaletteSlot(index) : 0, QUTTexture::kUnchecked, QKRHeap::findFromRoot(t));
  return previous;
}

// As above, but with the caller's palette; without one it hands over to the other overload.
const void* Q2DPicture::replaceTexture(const void* image, std::uint8_t index, QUTPalette* palette) {
  if (palette == nullptr) return replaceTexture(image, index);
  if (image == nullptr || index > 3 || index > mCount) return nullptr;
  if (index == mCount) {
    insertTexture(image, palette, mCount, 1.0f);
    return nullptr;
  }
  QUTTexture* t = mTextures[index];
  if (t == nullptr) return nullptr;
  const void* previous = t->getHeader();
  // The palette goes on the slot the other textures leave free, renamed
  // when it was made for another.
  const std::uint8_t slot = static_cast<const std::uint8_t*>(image)[8] != 0 ? findFreePaletteSlot(index) : 0;
  t->replaceImage(image, palette, Q2DPaletteSlotFor(image, slot));
  return previous;
}

// Sets aside empty texture objects that insertTexture can fill later. mCount does not change, so
// they are not drawn, and slots already holding a texture are left alone. Asking for more than
// four still reserves up to four but returns false.
bool Q2DPicture::reserveTextures(std::uint32_t count) {
  if (count == 0) return true;
  const std::uint32_t n = std::min<std::uint32_t>(count, 4);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (mTextures[i] != nullptr) continue;
    mTextures[i] = q2d::newTexture(nullptr, 0);
    if (mTextures[i] != nullptr) mOwned |= static_cast<std::uint8_t>(1u << i);
  }
  return count <= 4;
}

// Fills the picture only when it has no texture yet, but resizes the pane to slot 0's texture in
// either case. The texture coordinates are left as they are.
void Q2DPicture::initFromImage(const void* image, const void* paletteResource) {
  if (mCount == 0 && image != nullptr) {
    if (mTextures[0] == nullptr) {
      mTextures[0] = q2d::newTexture(image, 0);
    } else {
      mTextures[0]->storeImage(image, 0);
    }
    if (mTextures[0] != nullptr) {
      mCount = 1;
      mOwned |= 1;
    }
    QKRDelete(mPalette);
    mPalette = nullptr;
    if (paletteResource != nullptr) {
      mPalette = q2d::newPalette(0, paletteResource);
      if (mTextures[0] != nullptr && mPalette != nullptr) mTextures[0]->attachPalette(mPalette);
    }
  }
  if (mTextures[0] != nullptr) {
    Q2DPane::place(Q2DBox{0, 0, static_cast<float>(mTextures[0]->getWidth()),
                          static_cast<float>(mTextures[0]->getHeight())});
  }
}

void Q2DPicture::loadTexture(std::uint32_t map, std::uint8_t index) {
  if (index <= 3 && index < mCount && mTextures[index] != nullptr) mTextures[index]->load(map);
}

// Multiplies the pane's effective alpha into each corner's alpha and leaves the colour bytes
// alone. A corner alpha of 128 at effective alpha 128 gives 128 * 128 / 255 = 64.
void Q2DPicture::cornerColorsWithAlpha(std::uint32_t out[4]) const {
  for (int i = 0; i < 4; ++i) {
    out[i] = mCorner[i];
    if (mEffectiveAlpha != 255) {
      out[i] = (mCorner[i] & 0xFFFFFF00u) | ((mCorner[i] & 0xFF) * mEffectiveAlpha / 255);
    }
  }
}

// Builds the stage chain and returns its length: one stage per texture, one more if black or white
// differ from the defaults, and one more for corner colours or fading. Two textures, tinted and
// faded, take 4 stages. With three equal ratios, stage 1 mixes textures 0 and 1 half and half and
// stage 2 gives texture 2 a third, leaving a third for each.
std::uint32_t Q2DPicture::setupTev() {
  // Entry i must select the component in which mixConstant packs factor i; changing the packing
  // means changing both tables.
  static const std::uint32_t kColorSel[4] = {0, 28, 24, 20};
  static const std::uint32_t kAlphaSel[4] = {0, 30, 26, 22};
  std::uint32_t stage = 0;
  for (std::uint32_t i = 0; i < mCount; ++i) vx::set_tev_order(i, i, i, 0xFF);
  vx::set_tev_color(3, q2d::toVX(0xFFFFFFFF));  // register 2: white, the alpha of images without one
  auto texAlpha = [this](std::uint32_t i) {
    return q2d::hasAlpha(mTextures[i]) ? 4u : 3u;
  };
  auto ops = [](std::uint32_t s) {
    vx::set_tev_color_op(s, 0, 0, 0, true, 0);
    vx::set_tev_alpha_op(s, 0, 0, 0, true, 0);
  };
  vx::set_tev_color_in(0, 8, 15, 15, 15);
  vx::set_tev_alpha_in(0, texAlpha(0), 7, 7, 7);
  ops(0);
  stage = 1;
  for (std::uint32_t i = 1; i < mCount; ++i, ++stage) {
    vx::set_tev_k_color_sel(i, kColorSel[i]);
    vx::set_tev_k_alpha_sel(i, kAlphaSel[i]);
    vx::set_tev_color_in(i, 0, 8, 14, 15);
    vx::set_tev_alpha_in(i, 0, texAlpha(i), 6, 7);
    ops(i);
  }
  // Black at 0 and white at full would map the mixed colour onto itself, so the stage is left out.
  if (mBlack != 0x00000000 || mWhite != 0xFFFFFFFF) {
    vx::set_tev_order(stage, 0xFF, 0xFF, 0xFF);
    vx::set_tev_color(1, q2d::toVX(mBlack));
    vx::set_tev_color(2, q2d::toVX(mWhite));
    vx::set_tev_color_in(stage, 2, 4, 0, 15);
    vx::set_tev_alpha_in(stage, 1, 2, 0, 7);
    ops(stage);
    ++stage;
  }
  // Fading needs this stage even with white corners, because cornerColorsWithAlpha delivers the
  // pane's alpha through the vertex colours. Without it the fade would have no effect.
  bool corners = mEffectiveAlpha != 255;
  for (std::uint32_t c : mCorner) corners |= c != 0xFFFFFFFF;
  if (corners) {
    vx::set_tev_order(stage, 0xFF, 0xFF, VX_COLOR0A0);
    vx::set_tev_color_in(stage, 15, 0, 10, 15);
    vx::set_tev_alpha_in(stage, 7, 0, 5, 7);
    ops(stage);
    ++stage;
  }
  vx::set_num_tev_stages(stage);
  vx::set_tev_k_color(0, q2d::toVX(mColorMix));
  vx::set_tev_k_color(2, q2d::toVX(mAlphaMix));
  vx::set_blend_mode(1, 4, 5, 15);
  for (std::uint32_t j = 0; j < mCount; ++j) vx::set_tex_coord_gen2(j, 1, 4, 60, false, 125);
  vx::set_num_tex_gens(mCount);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  vx::set_num_ind_stages(0);
  // Resets all 16 stages, so that indirect settings from an earlier draw do not carry over.
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_direct(s);
  return stage;
}

// The common path for drawing in the pane tree: load textures, fold alpha into the corners, set up
// the stages, load the combined matrix, then hand the quad to emitQuad.
void Q2DPicture::drawQuad(float x, float y, float width, float height, const std::int16_t coords[4][2],
                          const float (*viewMtx)[4]) {
  if (mCount == 0) return;
  for (std::uint8_t i = 0; i < mCount; ++i) loadTexture(i, i);
  std::uint32_t colours[4];
  cornerColorsWithAlpha(colours);
  setupTev();
  Mtx m;
  vesper::mtx::concat(viewMtx, mGlobalMtx, m);
  vx::load_pos_mtx_imm(m, 0);
  float x1 = x + width;
  // Works on a copy of the s values, because picture_begin receives pointers to them and to both x
  // edges; the stored coordinates must not change from frame to frame.
  std::int16_t s[4] = {coords[0][0], coords[1][0], coords[2][0], coords[3][0]};
  const QUTTexture* t0 = mTextures[0];
  const bool anchored = qstl::widescreen::picture_begin(
      m, &x, &x1, &s[0], &s[1], &s[2], &s[3], t0 != nullptr ? t0->getWidth() : 0,
      q2d::wrapS(t0));
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  emitQuad(x, x1, y, height, colours, s, coords, anchored);
}

// Sends the quad clockwise from the top-left. Corners are stored as top-left, top-right,
// bottom-left, bottom-right, hence the order 0, 1, 3, 2. Vertex descriptors and state must already
// be set by the caller.
void Q2DPicture::emitQuad(float x, float x1, float y, float height, const std::uint32_t colours[4],
                          const std::int16_t s[4], const std::int16_t coords[4][2], bool anchored) {
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_S16, 8);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(x, y, 0);
  vx::color1u32(colours[0]);
  vx::tex_coord2s16(s[0], coords[0][1]);
  vx::position3f32(x1, y, 0);
  vx::color1u32(colours[1]);
  vx::tex_coord2s16(s[1], coords[1][1]);
  vx::position3f32(x1, y + height, 0);
  vx::color1u32(colours[3]);
  vx::tex_coord2s16(s[3], coords[3][1]);
  vx::position3f32(x, y + height, 0);
  vx::color1u32(colours[2]);
  vx::tex_coord2s16(s[2], coords[2][1]);
  VXEnd();
  // Puts vertex format 0 back to its usual layout. Q2DPictureEx::drawAt sends texture coordinates
  // in this 15-bit fraction format without setting it again.
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  // picture_end pairs with a picture_begin that returned true.
  if (anchored) qstl::widescreen::picture_end();
}

void Q2DPicture::drawSelf(float, float, const float (*parentMtx)[4]) {
  if (mTextures[0] == nullptr || mCount == 0) return;
  drawQuad(mBounds.x0, mBounds.y0, getWidth(), getHeight(), mCoords, parentMtx);
}

// Prepares a draw outside the pane tree. No parent has supplied an effective alpha, so the pane's
// own alpha is used. On false nothing has been set up and endDirect is not needed.
bool Q2DPicture::beginDirect(std::uint32_t colours[4]) {
  if (!mVisible || mCount == 0 || mTextures[0] == nullptr) return false;
  for (std::uint8_t i = 0; i < mCount; ++i) loadTexture(i, i);
  mEffectiveAlpha = mAlpha;
  cornerColorsWithAlpha(colours);
  setupTev();
  return true;
}

// Restores vertex format 0 and a single untextured stage after a direct draw. resetMatrix is for
// callers that loaded a position matrix of their own.
void Q2DPicture::endDirect(bool resetMatrix) {
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  vx::set_num_tex_gens(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_op(0, 4);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  if (resetMatrix) {
    Mtx identity;
    vesper::mtx::identity(identity);
    vx::load_pos_mtx_imm(identity, 0);
  }
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  vx::set_vtx_desc(VX_VA_TEX0, VX_NONE);
}

// Draws at a free position: the matrix carries x and y, so the vertices start at 0. With binding
// 15 the whole texture is spread over the given size, and the pane's own size does not affect the
// coordinates.
void Q2DPicture::drawAt(float x, float y, float width, float height, bool mirrorX, bool mirrorY,
                        bool rotate) {
  std::uint32_t colours[4];
  if (!beginDirect(colours)) return;
  makeMatrix(x, y, 0.0f, 0.0f);
  vx::load_pos_mtx_imm(mLocalMtx, 0);
  vx::set_current_mtx(0);
  std::int16_t coords[4][2];
  computeCoords(mTextures[0], 15, static_cast<std::uint8_t>((mirrorX ? 2 : 0) | (mirrorY ? 1 : 0)), rotate,
                getWidth(), getHeight(), coords);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_S16, 8);
  const float xs[4] = {0, width, width, 0}, ys[4] = {0, 0, height, height};
  // Maps the clockwise drawing order to the stored corner order.
  const int corner[4] = {0, 1, 3, 2};
  VXBegin(VX_QUADS, 0, 4);
  for (int v = 0; v < 4; ++v) {
    vx::position3f32(xs[v], ys[v], 0);
    vx::color1u32(colours[corner[v]]);
    vx::tex_coord2s16(coords[corner[v]][0], coords[corner[v]][1]);
  }
  VXEnd();
  endDirect(true);
}

// The index picks whose size the quad takes; the picture is still drawn with all its textures
// mixed.
void Q2DPicture::drawAt(float x, float y, std::uint8_t index, bool mirrorX, bool mirrorY, bool rotate) {
  if (index >= mCount || mTextures[index] == nullptr) return;
  drawAt(x, y, mTextures[index]->getWidth(), mTextures[index]->getHeight(), mirrorX, mirrorY, rotate);
}

// Draws the part dst of a picture whose whole texture covers src, both in the same space. With src
// from 0 to 100 and dst from 25 to 75, the coordinates run from 0.25 to (75 - 100) / 100 + 1 =
// 0.75. An empty src is rejected first, as its size is the divisor.
void Q2DPicture::drawRegion(const Q2DBox& dst, const Q2DBox& src) {
  std::uint32_t colours[4];
  if (src.width() == 0.0f || src.height() == 0.0f) return;
  if (!beginDirect(colours)) return;
  const float sl = (dst.x0 - src.x0) / src.width(), sr = (dst.x1 - src.x1) / src.width() + 1.0f;
  const float tt = (dst.y0 - src.y0) / src.height(), tb = (dst.y1 - src.y1) / src.height() + 1.0f;
  // The edges are cut to whole units only after the texture coordinates were computed from the
  // exact ones.
  const float x0 = std::trunc(dst.x0), y0 = std::trunc(dst.y0);
  const float x1 = std::trunc(dst.x1), y1 = std::trunc(dst.y1);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(x0, y0, 0);
  vx::color1u32(colours[0]);
  vx::tex_coord2f32(sl, tt);
  vx::position3f32(x1, y0, 0);
  vx::color1u32(colours[1]);
  vx::tex_coord2f32(sr, tt);
  vx::position3f32(x1, y1, 0);
  vx::color1u32(colours[3]);
  vx::tex_coord2f32(sr, tb);
  vx::position3f32(x0, y1, 0);
  vx::color1u32(colours[2]);
  vx::tex_coord2f32(sl, tb);
  VXEnd();
  // No matrix was loaded here, so the current one is left in place.
  endDirect(false);
}

// Places the texture at its natural size with its top-left at (sx, sy) and shows the window at (x,
// y) of it.
void Q2DPicture::drawRegion(float x, float y, float width, float height, float sx, float sy) {
  if (mTextures[0] == nullptr) return;
  drawRegion(Q2DBox{x, y, x + width, y + height},
             Q2DBox{sx, sy, sx + mTextures[0]->getWidth(), sy + mTextures[0]->getHeight()});
}
