// File: Quarto/Q3D/Q3DVD.h
//
// Writers of material and texture state as console command bytes appended
// to the current display list (vesper::vd::current_dl): BP, XF and CP
// register loads in the console's big-endian encoding, and the program's
// own escapes that hand textures and palettes to the renderer by host
// address. A second family writes matrices and texture cache regions
// straight into the command FIFO.
//
// Writers that take a room check ask for their whole size first and report
// a shortfall to vesper::vd::overflowed (fatal "VDWrite: display list
// overflowed" without a callback); the others rely on their caller's check.
// Out-of-range maps, masks and ids are folded as the console folds them.
// Game thread only.
#pragma once

#include <cstdint>

// A texgen record: generation type, source, matrix (60 = identity) and the
// matrix slot it uses at draw time.
struct Q3DTexCoordGen {
  std::uint8_t type;
  std::uint8_t source;
  std::uint8_t matrix;
  std::uint16_t loadedMtx;
};

// One entry of a vertex attribute format list; attribute 0xFF ends a list.
struct Q3DVtxAttrFmt {
  std::uint32_t attr;
  std::uint32_t count;
  std::uint32_t type;
  std::uint8_t frac;
};

struct Q3DColorS10 {
  std::int16_t r, g, b, a;
};

// Asks for `bytes` of room in the current display list.
void Q3DVDRoom(std::uint32_t bytes);
void Q3DVDWriteBP(std::uint8_t reg, std::uint32_t value);
void Q3DVDWriteXFHeader(std::uint16_t address, std::uint16_t words);
void Q3DVDWriteU64(std::uint64_t value);

// Index of the light a mask selects: its highest set bit, 0 for an empty
// mask or a bit of 8 or more.
std::uint32_t Q3DLightIndex(std::uint32_t mask);

void Q3DVDSetGenMode(std::uint8_t texGens, std::uint8_t channels, std::uint8_t tevStages,
                     std::uint8_t indStages, std::uint32_t cullMode);
void Q3DVDSetGenModeCounts(std::uint8_t texGens, std::uint8_t tevStages, std::uint8_t indStages);
void Q3DVDSetLightPos(std::uint32_t mask, float x, float y, float z);
void Q3DVDSetLightDir(std::uint32_t mask, float x, float y, float z);
void Q3DVDSetLightColor(std::uint32_t mask, std::uint32_t rgba);
void Q3DVDSetLightAttn(std::uint32_t mask, float a0, float a1, float a2, float k0, float k1,
                       float k2);
void Q3DVDSetVtxAttrFmtv(std::uint32_t format, const Q3DVtxAttrFmt* list, bool nbt);
std::uint32_t Q3DVDTexCoordGenWord(std::uint32_t type, std::uint32_t source);
void Q3DVDSetTexCoordGen(std::uint32_t type, std::uint32_t source);
void Q3DVDLoadTexCoordGens(std::uint32_t count, const Q3DTexCoordGen* coords);
void Q3DVDSetTexCoordScale(std::uint32_t coord, std::uint16_t sSize, std::uint8_t sBias,
                           std::uint8_t sWrap, std::uint16_t tSize, std::uint8_t tBias,
                           std::uint8_t tWrap);
void Q3DVDSetTexLookupMode(std::uint32_t map, std::uint32_t wrapS, std::uint32_t wrapT,
                           std::uint32_t minFilter, std::uint32_t magFilter, float minLod,
                           float maxLod, float lodBias, std::uint8_t biasClamp,
                           std::uint8_t edgeLod, std::uint32_t maxAniso);
void Q3DVDSetTexImgAttr(std::uint32_t map, std::uint16_t width, std::uint16_t height,
                        std::uint32_t format);
void Q3DVDSetTexImgPtr(std::uint32_t map, const void* image);
void Q3DVDSetTexImgPtrRaw(std::uint32_t map, std::uint32_t value);
void Q3DVDPatchTexNo(std::uint32_t map, std::uint32_t texNo);
void Q3DVDSetTexTlut(std::uint32_t map, std::uint32_t tmemAddress, std::uint32_t format);
void Q3DVDLoadTlut(const void* palette, std::uint32_t tmemAddress, std::uint32_t sizeCode);
void Q3DVDSetIndTexMtx(std::uint32_t id, const float matrix[2][3], std::int8_t scaleExp);
void Q3DVDSetIndTexCoordScale(std::uint32_t stage, std::uint8_t s0, std::uint8_t t0,
                              std::uint8_t s1, std::uint8_t t1);
// `orders` holds (coordinate, map) of stages 0-3.
void Q3DVDSetIndTexOrder(std::uint32_t count, const std::uint8_t orders[4][2]);
void Q3DVDSetTevOrder(std::uint32_t stage, std::uint32_t coord0, std::uint32_t map0,
                      std::uint32_t channel0, std::uint32_t coord1, std::uint32_t map1,
                      std::uint32_t channel1);
void Q3DVDSetTevKColor(std::uint32_t reg, std::uint32_t rgba);
void Q3DVDSetTevColorS10(std::uint32_t reg, Q3DColorS10 color);
void Q3DVDSetFog(std::uint32_t type, float startZ, float endZ, float nearZ, float farZ,
                 std::uint32_t rgba);
void Q3DVDSetFogRangeAdj(std::uint8_t enable, std::uint16_t center, const std::uint16_t factors[10]);
void Q3DVDLoadPostTexMtx(const float matrix[3][4], std::uint32_t slot);
void Q3DVDLoadTexMtx(const float matrix[3][4], std::uint32_t slot, std::uint32_t projection);

// Texture state from the 3D state's current texture table: the registers
// (20 bytes, 55 with a palette) and the escapes (37, plus 26 with a
// palette). A texture number past the table loads nothing.
void Q3DVDLoadTexNo(std::uint32_t map, std::uint32_t texNo);
// `header` is a 32-byte big-endian texture image header.
void Q3DVDWriteTextureEscapes(std::uint32_t map, const std::uint8_t* header);

bool Q3DVDIsTexRegister(const std::uint8_t* command);
std::uint32_t Q3DVDReadBPWord(const std::uint8_t* command);

std::uint32_t Q3DHashPointer(const void* pointer);
std::uint32_t Q3DHashTextureContent(const void* data, std::uint32_t key, std::uint32_t format);

// FIFO matrix writers (never into a display list).
void Q3DFifoLoadPosMtxImm(const float matrix[3][4], std::uint32_t id);
void Q3DFifoLoadNrmMtxImm(const float matrix[3][4], std::uint32_t id);
void Q3DFifoLoadNrmMtxImm3x3(const float matrix[3][3], std::uint32_t id);
void Q3DFifoLoadRotMtxImm(const float matrix[3][4], std::uint32_t id);
void Q3DFifoLoadRotMtxImm3x3(const float matrix[3][3], std::uint32_t id);
// Indexed matrix loads from the position (array 21) and normal (22)
// matrix arrays into matrix slot `slot`.
void Q3DFifoLoadPosMtxIndx(std::uint32_t slot, std::uint16_t index);
void Q3DFifoLoadNrmMtxIndx3x3(std::uint32_t slot, std::uint16_t index);
void Q3DFifoSetTexCacheRegion(std::uint32_t map, std::uint32_t evenAddress, std::uint32_t evenCode,
                              std::uint32_t oddAddress, std::uint32_t oddCode);
