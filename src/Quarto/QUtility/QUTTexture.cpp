// Texture objects over texture images in the console's format.
#include "Quarto/QUtility/QUTTexture.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTImageCheck.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/shadow.h"
#include "support/QSUBytes.h"

namespace {

using qsu::be16;
using qsu::be32;

// Header fields.
constexpr int kFormat = 0, kTransparency = 1, kWidth = 2, kHeight = 4, kWrapS = 6, kWrapT = 7,
              kPaletteFlag = 8, kPaletteFormat = 9, kPaletteCount = 10, kPaletteOffset = 12,
              kMipmap = 16, kEdgeLod = 17, kBiasClamp = 18, kMaxAniso = 19, kMinFilter = 20,
              kMagFilter = 21, kMinLod = 22, kMaxLod = 23, kLodBias = 26, kImageOffset = 28;

// The stored offset counts from the start of the header, and zero stands for pixels that begin
// right behind the 32-byte header.
const std::uint8_t* imageOf(const std::uint8_t* header) {
  const std::uint32_t offset = be32(header + kImageOffset);
  return header + (offset == 0 ? 32 : offset);
}

// Whether the image and palette a header names lie within `size` bytes.
bool fits(const std::uint8_t* header, std::uint32_t size) {
  // The header itself must fit before any of its fields may be read.
  if (size < 32) return false;
  const std::uint32_t offset = be32(header + kImageOffset);
  // Kept in 64 bits so that a huge offset plus the image size cannot wrap round to a small sum and
  // pass the test below.
  const std::uint64_t start = offset == 0 ? 32 : offset;
  const bool mipmap = header[kMipmap] != 0;
  // A mipmapped image is measured with up to 11 levels, enough to halve 1024 texels down to 1;
  // without mipmaps only the base level counts.
  const std::uint64_t image = vesper::vx::get_tex_buffer_size(
      be16(header + kWidth), be16(header + kHeight), header[kFormat], mipmap,
      static_cast<std::uint8_t>(mipmap ? 11 : 1));
  // An all-ones size counts as a failure, not as a length. Otherwise an image of 8192 bytes at
  // offset zero needs a `size` of at least 32 + 8192 = 8224.
  if (image == 0xFFFFFFFFu || start + image > size) return false;
  const std::uint32_t count = be16(header + kPaletteCount);
  // Palette entries take two bytes each: 256 entries at offset 32 end at byte 544. With a count of
  // zero the palette offset is ignored.
  return count == 0 || std::uint64_t{be32(header + kPaletteOffset)} + 2u * count <= size;
}

}  // namespace

bool QUTImageFits(const void* header, std::uint32_t size) {
  return header != nullptr && fits(static_cast<const std::uint8_t*>(header), size);
}

std::uint16_t QUTTexture::getWidth() const { return mHeader != nullptr ? be16(mHeader + kWidth) : 0; }
std::uint16_t QUTTexture::getHeight() const {
  return mHeader != nullptr ? be16(mHeader + kHeight) : 0;
}

// Takes the sampling settings out of the header so that the init methods can work from the
// members. The LOD limits and the bias are signed, hence the casts. `mHeader` must be set.
void QUTTexture::copyHeaderFields() {
  mWrapS = mHeader[kWrapS];
  mWrapT = mHeader[kWrapT];
  mMinFilter = mHeader[kMinFilter];
  mMagFilter = mHeader[kMagFilter];
  mMinLod = static_cast<std::int8_t>(mHeader[kMinLod]);
  mMaxLod = static_cast<std::int8_t>(mHeader[kMaxLod]);
  mLodBias = static_cast<std::int16_t>(be16(mHeader + kLodBias));
}

// Header units become floats here: LOD limits are in eighths and the bias in hundredths, so a
// minimum of -8 gives -1.0 and a bias of 150 gives 1.5. Both init methods call this once the
// object has its image.
void QUTTexture::setUpLod() {
  vesper::vx::init_tex_obj_lod(&mTexObj, mMinFilter, mMagFilter, mMinLod / 8.0f, mMaxLod / 8.0f,
                               mLodBias / 100.0f, mHeader[kBiasClamp] != 0,
                               mHeader[kEdgeLod] != 0, mHeader[kMaxAniso]);
}

// Needs `mHeader`, `mImage` and the copied wrap modes in place, so callers run `copyHeaderFields`
// first.
void QUTTexture::initDirect() {
  vesper::vx::init_tex_obj(&mTexObj, const_cast<std::uint8_t*>(mImage), be16(mHeader + kWidth),
                           be16(mHeader + kHeight), mHeader[kFormat], mWrapS, mWrapT,
                           mHeader[kMipmap] != 0);
  setUpLod();
}

// The slot is recorded in the object as well as in `mPaletteSlot`; it has to be the one the
// palette is loaded into, or the image would look up its colours elsewhere.
void QUTTexture::initIndexed(std::uint8_t slot) {
  mPaletteSlot = slot;
  vesper::vx::init_tex_obj_ci(&mTexObj, const_cast<std::uint8_t*>(mImage), be16(mHeader + kWidth),
                              be16(mHeader + kHeight), mHeader[kFormat], mWrapS, mWrapT,
                              mHeader[kMipmap] != 0, slot);
  setUpLod();
}

// Points the texture at an image and, for a colour-indexed one, builds a palette of its own. The
// image is used in place, so the header's memory must outlive its use here. A null header or a
// slot of 16 or more changes nothing.
void QUTTexture::storeImage(const void* header, std::uint8_t paletteSlot, std::uint32_t size, QKRHeap* heap) {
  if (header == nullptr || paletteSlot >= 16) return;
  const auto* h = static_cast<const std::uint8_t*>(header);
  // Checked before any member is touched, so a refused image leaves the previous one in force.
  // `kUnchecked` skips the test for callers that have no size to give.
  if (size != kUnchecked && !fits(h, size)) {
    QUTReport("QUTTexture: image or palette lies outside the %u-byte texture\n", size);
    return;
  }
  mHeader = h;
  mImage = imageOf(h);
  // Without this, `load` would go on loading the palette of the previous image in front of a
  // direct-colour one.
  mPalette = nullptr;
  mPaletteSlot = 0;
  copyHeaderFields();
  const std::uint16_t count = be16(h + kPaletteCount);
  if (count == 0) {
    initDirect();
    return;
  }
  // Palettes of more than 256 entries go to slots 16 to 19: the low two bits pick one of the four,
  // so slot 5 becomes (5 & 3) | 16 = 17.
  const std::uint8_t slot =
      count <= 256 ? paletteSlot : static_cast<std::uint8_t>((paletteSlot & 3) | 0x10);
  // A palette the texture already owns is filled again. One that is merely borrowed is left
  // untouched and a new one takes its place.
  if ((mFlags & kOwnsPalette) == 0 || mOwnPalette == nullptr) {
    mOwnPalette = new (heap, 4) QUTPalette();
    if (mOwnPalette == nullptr) {
      QUTReport("QUTTexture: no memory for the palette of a colour-indexed image\n");
      // Without a palette the image cannot be drawn, so the texture goes back to empty and its
      // width and height read as zero.
      mFlags &= static_cast<std::uint8_t>(~kOwnsPalette);
      mHeader = nullptr;
      mImage = nullptr;
      mTexObj = {};
      return;
    }
    mFlags |= kOwnsPalette;
  }
  mOwnPalette->storeTLUT(slot, h[kPaletteFormat], h[kTransparency], count,
                         const_cast<std::uint8_t*>(h) + be32(h + kPaletteOffset));
  // Null selects the palette just filled; this call also sets up the texture object, which has not
  // been done yet on this path.
  attachPalette(nullptr);
}

// Switches the palette without taking ownership; null returns to `mOwnPalette`. The object is set
// up again because it carries the slot number.
void QUTTexture::attachPalette(QUTPalette* palette) {
  if (mHeader == nullptr || mHeader[kPaletteFlag] == 0) return;
  if (palette == nullptr) palette = mOwnPalette;
  if (palette == nullptr) return;
  mPalette = palette;
  initIndexed(palette->getSlot());
}

void QUTTexture::replaceImage(const void* header, QUTPalette* palette) {
  replaceImage(header, palette, palette != nullptr ? palette->getSlot() : 0);
}

// Does no size check, unlike `storeImage`. The palette passed in is borrowed: `kOwnsPalette` is
// clear afterwards, so `releaseOwned` will not delete it.
void QUTTexture::replaceImage(const void* header, QUTPalette* palette, std::uint8_t slot) {
  if (header == nullptr) return;
  mHeader = static_cast<const std::uint8_t*>(header);
  mImage = imageOf(mHeader);
  if ((mFlags & kOwnsPalette) != 0) {
    QKRDelete(mOwnPalette);
    mFlags &= static_cast<std::uint8_t>(~kOwnsPalette);
  }
  mOwnPalette = palette;
  mPalette = nullptr;
  if (palette != nullptr) {
    mPaletteSlot = slot;
    // The palette is stored again with its own data only when it must move to another slot; the
    // overload without a slot never gets here.
    if (slot != palette->getSlot()) {
      palette->storeTLUT(slot, palette->getFormat(), palette->getTransparency(),
                         palette->getCount(), palette->getData());
    }
  }
  copyHeaderFields();
  if (be16(mHeader + kPaletteCount) == 0) {
    initDirect();
  } else if (mOwnPalette != nullptr) {
    mPalette = mOwnPalette;
    initIndexed(mOwnPalette->getSlot());
  }
}

// The 32-byte header of a buffer made by `createBuffer`: one image of the
// size and format given, its pixels right behind the header.
void QUTTexture::writeBufferHeader(std::uint8_t* h, std::uint16_t width, std::uint16_t height, std::uint8_t format) {
  // Writes only the non-zero fields, so the caller must have zeroed all 32 bytes. Sizes are stored
  // high byte first: 640 becomes 2, 128.
  h[kFormat] = format;
  h[kWidth] = static_cast<std::uint8_t>(width >> 8);
  h[kWidth + 1] = static_cast<std::uint8_t>(width);
  h[kHeight] = static_cast<std::uint8_t>(height >> 8);
  h[kHeight + 1] = static_cast<std::uint8_t>(height);
  h[kMinFilter] = 1;
  h[kMagFilter] = 1;
  h[24] = 1;  // image count
  // The low byte of the four-byte image offset, which then reads as 32.
  h[kImageOffset + 3] = 32;
}

void QUTTexture::createBuffer(std::uint16_t width, std::uint16_t height, std::uint8_t format) {
  mFlags |= kOwnsBuffer;
  const std::uint32_t size = vesper::vx::get_tex_buffer_size(width, height, format, false, 1);
  // From the current kit heap, like every allocation of the kit.
  mOwnBuffer = static_cast<std::uint8_t*>(QKRHeap::alloc(size + 32, 32, nullptr));
  if (mOwnBuffer == nullptr) return;
  // Only the header is zeroed here; the pixels stay undefined until something such as `capture`
  // fills them.
  std::memset(mOwnBuffer, 0, 32);
  writeBufferHeader(mOwnBuffer, width, height, format);
  mOwnPalette = nullptr;
  storeImage(mOwnBuffer, 0);
}

void QUTTexture::createBuffer(std::uint16_t width, std::uint16_t height, std::uint8_t format, QKRHeap* heap) {
  const std::uint32_t size = vesper::vx::get_tex_buffer_size(width, height, format, false, 1);
  auto* h = static_cast<std::uint8_t*>(QKRHeap::alloc(size + 32, 32, heap));
  if (h == nullptr) return;
  // This overload clears the pixels too, so the image starts as all zero bytes.
  std::memset(h, 0, size + 32);
  writeBufferHeader(h, width, height, format);
  mFlags |= kOwnsBuffer;
  mOwnPalette = nullptr;
  storeImage(h, 0);
}

void QUTTexture::capture(int x, int y, std::uint32_t format, bool mipmap, bool clear) {
  // Only a buffer made by `createBuffer` may be overwritten; images handed in by others are left
  // alone.
  if ((mFlags & kOwnsBuffer) == 0 || mHeader == nullptr) return;
  const std::uint16_t width = getWidth();
  const std::uint16_t height = getHeight();
  // With `mipmap` the copy halves the picture, so the source area is twice as large: a 320 x 240
  // texture takes in 640 x 480 pixels.
  const int scale = mipmap ? 2 : 1;
  vesper::vx::set_tex_copy_src(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                               static_cast<std::uint16_t>(width * scale),
                               static_cast<std::uint16_t>(height * scale));
  vesper::vx::set_tex_copy_dst(width, height, format, mipmap);
  vesper::vx::copy_tex(const_cast<std::uint8_t*>(mImage), clear);
  // Keeps later drawing from overtaking the copy and using the texture before it is complete.
  vesper::vx::pix_mode_sync();
}

void QUTTexture::load(std::uint32_t map) {
  // The palette goes first so that its entries are in place when the texture is used;
  // direct-colour images have none.
  if (mPalette != nullptr) mPalette->load();
  vesper::vx::load_tex_obj(&mTexObj, map);
}

// Frees what the flags mark as owned and clears the pointers into it. With the flags at zero a
// second call does nothing.
void QUTTexture::releaseOwned() {
  if ((mFlags & kOwnsBuffer) != 0 && mOwnBuffer != nullptr) {
    QKRHeap::freeFromAnyHeap(mOwnBuffer);
    mOwnBuffer = nullptr;
    mHeader = nullptr;
    mImage = nullptr;
  }
  if ((mFlags & kOwnsPalette) != 0 && mOwnPalette != nullptr) {
    QKRDelete(mOwnPalette);
    mOwnPalette = nullptr;
    mPalette = nullptr;
  }
  mFlags = 0;
}
