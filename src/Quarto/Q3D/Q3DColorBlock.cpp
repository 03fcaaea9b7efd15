// File: Quarto/Q3D/Q3DColorBlock.cpp
//
// Colour blocks: material and ambient colours, channel controls, lights.
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "vesper/vd/vd.h"

namespace {

constexpr Q3DColor kWhite{255, 255, 255, 255};
constexpr Q3DColor kAmbient{50, 50, 50, 50};
// The same word as encode(0, 0, 0, 2, 2, 0): diffuse 2 gives 0x0100, and attenuation 2 sets bit 10
// but leaves bit 9 clear.
constexpr std::uint16_t kDefaultChannel = 0x0500;

// Returns an offset and not a pointer, so it still fits once Q3DDisplayListObj has swapped to its
// other buffer. With no current list it is 0.
std::uint32_t position() {
  VDLObj* dl = vesper::vd::current_dl;
  return dl != nullptr ? static_cast<std::uint32_t>(dl->cursor - dl->start) : 0;
}

// An offset past the list's length leaves the cursor where it was.
void seek(std::uint32_t offset) {
  VDLObj* dl = vesper::vd::current_dl;
  if (dl != nullptr && offset <= dl->length) dl->cursor = dl->start + offset;
}

void writeMatColors(const Q3DColor colors[2]) {
  // 13 bytes: a 5-byte XF header and two 4-byte colours.
  Q3DVDRoom(13);
  Q3DVDWriteXFHeader(0x100C, 2);
  vesper::vd::write_u32(colors[0].word());
  vesper::vd::write_u32(colors[1].word());
}

// Asks for no room itself: its 13 bytes are part of the 47 that the load methods ask for first.
void writeAmbColors(const Q3DColor colors[2]) {
  Q3DVDWriteXFHeader(0x100A, 2);
  vesper::vd::write_u32(colors[0].word());
  vesper::vd::write_u32(colors[1].word());
}

// XF registers colour 0, colour 1, alpha 0, alpha 1 from channels stored as
// colour 0, alpha 0, colour 1, alpha 1.
void writeChannels(const Q3DColorChannel ch[4]) {
  Q3DVDRoom(21);
  Q3DVDWriteXFHeader(0x100E, 4);
  vesper::vd::write_u32(ch[0].written());
  vesper::vd::write_u32(ch[2].written());
  vesper::vd::write_u32(ch[1].written());
  vesper::vd::write_u32(ch[3].written());
}

// The common part of every colour copy, through the source's getters.
void copyColors(Q3DColorBlock* self, Q3DColorBlock* other, bool ambient) {
  // A getter that returns null leaves that slot of self unchanged, so the two blocks need not hold
  // the same parts. Lights are not copied.
  self->setColorChannelNum(other->getColorChannelNum());
  for (std::uint32_t i = 0; i < 2; ++i) {
    if (const Q3DColor* c = other->getMaterialColor(i)) self->setMaterialColor(i, *c);
  }
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (const Q3DColorChannel* c = other->getColorChannel(i)) self->setColorChannel(i, *c);
  }
  if (ambient) {
    for (std::uint32_t i = 0; i < 2; ++i) {
      if (const Q3DColor* c = other->getAmbientColor(i)) self->setAmbientColor(i, *c);
    }
  }
}

}  // namespace

// Packs one channel word; light mask bits 0-3 land in bits 2-5, and bits 4-7 in bits 11-14.
// encode(1, 0, 0x81, 2, 1, 0) joins 0x0002, 0x0004, 0x0100, 0x0200, 0x0400 and 0x4000 into 0x4706.
// An attnFn of 0 drops the diffuse function.
std::uint16_t Q3DColorChannel::encode(std::uint8_t enable, std::uint8_t matSrc,
                                      std::uint8_t lightMask, std::uint8_t diffuseFn,
                                      std::uint8_t attnFn, std::uint8_t ambSrc) {
  const std::uint32_t w = (matSrc & 1u) | (enable & 1u) << 1 | (lightMask & 0xFu) << 2 |
                          (ambSrc & 1u) << 6 | (attnFn != 0 ? diffuseFn & 3u : 0u) << 7 |
                          (attnFn != 2 ? 1u : 0u) << 9 | (attnFn != 0 ? 1u : 0u) << 10 |
                          (static_cast<std::uint32_t>(lightMask) >> 4) << 11;
  return static_cast<std::uint16_t>(w);
}

std::uint32_t Q3DColorChannel::written() const {
  const std::uint32_t w = mValue;
  // Bit 9 without bit 10 is what encode makes of attnFn 0; bits 7, 8 and 10 are then cleared.
  // Otherwise bit 10 is forced on, so a stored 0 goes out as 0x0400.
  return (w & 0x0600) == 0x0200 ? (w & 0x7A7F) : ((w & 0x7BFF) | 0x0400);
}

void Q3DColorBlock::load() {}
void Q3DColorBlock::reset(Q3DColorBlock*) {}
void Q3DColorBlock::patch() {}
void Q3DColorBlock::patchMaterialColor() {}
void Q3DColorBlock::patchLight() {}
void Q3DColorBlock::diff(std::uint32_t) {}
void Q3DColorBlock::diffMaterialColor() {}
void Q3DColorBlock::diffLight() {}
std::uint32_t Q3DColorBlock::countDisplayListSize() { return 0; }
Q3DColorBlock::~Q3DColorBlock() = default;
Q3DColorBlockNull::~Q3DColorBlockNull() = default;

Q3DColorBlockLightOff::Q3DColorBlockLightOff() {
  mMatColor[0] = mMatColor[1] = kWhite;
  for (Q3DColorChannel& c : mColorChannel) c.mValue = kDefaultChannel;
}

Q3DColorBlockLightOff::~Q3DColorBlockLightOff() = default;

void Q3DColorBlockLightOff::load() {
  Q3DVDRoom(34);
  // Each offset is taken just before its part is written, so that the patch methods can return to
  // it.
  mMatColorOffset = position();
  writeMatColors(mMatColor);
  mColorChanOffset = position();
  writeChannels(mColorChannel);
}

void Q3DColorBlockLightOff::reset(Q3DColorBlock* other) { copyColors(this, other, false); }

void Q3DColorBlockLightOff::patch() {
  patchMaterialColor();
  patchLight();
}

void Q3DColorBlockLightOff::patchMaterialColor() {
  // The rewrite has the same length as the part load() wrote here, so the bytes behind it stay
  // intact.
  seek(mMatColorOffset);
  writeMatColors(mMatColor);
}

void Q3DColorBlockLightOff::patchLight() {
  seek(mColorChanOffset);
  writeChannels(mColorChannel);
}

// Unlike patch(), this does not seek: the parts go to the current position of whatever list is
// open.
void Q3DColorBlockLightOff::diff(std::uint32_t flags) {
  if (flags & 0x1) diffMaterialColor();
  if (flags & 0x2) diffLight();
}

void Q3DColorBlockLightOff::diffMaterialColor() { writeMatColors(mMatColor); }
void Q3DColorBlockLightOff::diffLight() { writeChannels(mColorChannel); }

Q3DColorBlockAmbientOn::Q3DColorBlockAmbientOn() { mAmbColor[0] = mAmbColor[1] = kAmbient; }
Q3DColorBlockAmbientOn::~Q3DColorBlockAmbientOn() = default;

void Q3DColorBlockAmbientOn::load() {
  // 13 bytes each for material and ambient colours, 21 for the channels.
  Q3DVDRoom(47);
  mMatColorOffset = position();
  writeMatColors(mMatColor);
  writeAmbColors(mAmbColor);
  mColorChanOffset = position();
  writeChannels(mColorChannel);
}

void Q3DColorBlockAmbientOn::reset(Q3DColorBlock* other) { copyColors(this, other, true); }

Q3DColorBlockLightOn::Q3DColorBlockLightOn() {
  mMatColor[0] = mMatColor[1] = kWhite;
  mAmbColor[0] = mAmbColor[1] = kAmbient;
  for (Q3DColorChannel& c : mColorChannel) c.mValue = kDefaultChannel;
}

Q3DColorBlockLightOn::~Q3DColorBlockLightOn() = default;

void Q3DColorBlockLightOn::loadLights() {
  for (std::uint32_t i = 0; i < 8; ++i) {
    // The array index is also the slot the light is loaded into; a null entry leaves its slot as
    // it was.
    if (mLight[i] != nullptr) mLight[i]->load(i);
  }
}

void Q3DColorBlockLightOn::load() {
  Q3DVDRoom(47);
  mMatColorOffset = position();
  writeMatColors(mMatColor);
  writeAmbColors(mAmbColor);
  mColorChanOffset = position();
  writeChannels(mColorChannel);
  loadLights();
}

void Q3DColorBlockLightOn::reset(Q3DColorBlock* other) { copyColors(this, other, true); }

void Q3DColorBlockLightOn::patch() {
  patchMaterialColor();
  patchLight();
}

void Q3DColorBlockLightOn::patchMaterialColor() {
  seek(mMatColorOffset);
  writeMatColors(mMatColor);
}

void Q3DColorBlockLightOn::patchLight() {
  seek(mColorChanOffset);
  writeChannels(mColorChannel);
  // load() puts the lights right behind the channels, so the cursor already stands at the first
  // one. The same entries must be non-null as at load time for the bytes to line up.
  loadLights();
}

void Q3DColorBlockLightOn::diff(std::uint32_t flags) {
  if (flags & 0x1) diffMaterialColor();
  // Bit 0x02 or any of the bits 0xF0 rewrites the channels and all lights together.
  if (flags & 0xF2) diffLight();
}

void Q3DColorBlockLightOn::diffMaterialColor() { writeMatColors(mMatColor); }

void Q3DColorBlockLightOn::diffLight() {
  writeChannels(mColorChannel);
  loadLights();
}
