// The VMF picture decoder: marker segments (quantisation and Huffman
// tables, frame and scan headers, restart interval), then the entropy-coded
// macroblocks of a 4:2:0 picture, each block through a floating-point AAN
// inverse DCT straight into the tiled planes. Every segment and every bit
// read is bounded by the payload size. The working state lives on the
// stack and is cleared for every picture.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "sysVTU/VMFDecode.h"

namespace {

// Natural (row-major) index of the k-th coefficient in zigzag order.
constexpr std::uint8_t kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// s(0) = 1, s(k) = cos(k pi / 16) x sqrt(2): the scale of the AAN inverse DCT.
constexpr double kAanScale[8] = {1.0,       1.387039845, 1.306562965, 1.175875602,
                                 1.0,       0.785694958, 0.541196100, 0.275899379};

struct QuantTable {
  float values[64];  // natural order, pre-scaled
  bool defined;
};

struct HuffmanTable {
  std::uint8_t counts[17];       // codes of length 1..16
  std::int32_t firstCode[17];
  std::int32_t firstSymbol[17];
  std::uint8_t symbols[256];
  bool defined;
};

struct ComponentState {
  int quant;
  int dcTable;
  int acTable;
  std::int32_t predictor;
};

struct BitReader {
  const std::uint8_t* data;
  std::uint32_t size;
  std::uint32_t pos;
  std::uint32_t current;
  int bitsLeft;

  // -1 past the end of the payload.
  int bit() {
    if (bitsLeft == 0) {
      if (pos >= size) return -1;
      current = data[pos++];
      bitsLeft = 8;
    }
    --bitsLeft;
    return static_cast<int>((current >> bitsLeft) & 1);
  }
  // -1 past the end.
  std::int32_t bits(int count) {
    std::int32_t value = 0;
    for (int i = 0; i < count; ++i) {
      const int b = bit();
      if (b < 0) return -1;
      value = (value << 1) | b;
    }
    return value;
  }
  void alignToByte() { bitsLeft = 0; }
};

struct Decoder {
  QuantTable quant[3];
  HuffmanTable huffman[4];  // slot = class + 2 x index: DC0, AC0, DC1, AC1
  ComponentState components[3];
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t restartInterval;
  bool frameSeen;
};

int readQuantTables(Decoder& d, const std::uint8_t* p, std::uint32_t length) {
  std::uint32_t at = 0;
  while (at < length) {
    if (length - at < 65) return kVMFPictureMalformed;
    const std::uint8_t which = p[at];
    if (which > 2) return kVMFPictureMalformed;
    QuantTable& table = d.quant[which];
    for (int k = 0; k < 64; ++k) {
      const int natural = kZigzag[k];
      const double scaled = static_cast<double>(p[at + 1 + k]) * kAanScale[natural / 8] *
                            kAanScale[natural % 8];
      table.values[natural] = static_cast<float>(scaled);
    }
    table.defined = true;
    at += 65;
  }
  return kVMFPictureOk;
}

int readHuffmanTables(Decoder& d, const std::uint8_t* p, std::uint32_t length) {
  std::uint32_t at = 0;
  while (at < length) {
    if (length - at < 17) return kVMFPictureMalformed;
    const int tableClass = p[at] >> 4;
    const int index = p[at] & 15;
    if (tableClass > 1 || index > 1) return kVMFPictureMalformed;
    HuffmanTable& table = d.huffman[tableClass + 2 * index];
    std::uint32_t total = 0;
    std::uint32_t space = 0;  // codes used, counted at the current length
    table.counts[0] = 0;
    for (int k = 1; k <= 16; ++k) {
      table.counts[k] = p[at + k];
      total += table.counts[k];
      space = space * 2 + table.counts[k];
      if (space > (1u << k)) return kVMFPictureMalformed;
    }
    at += 17;
    if (total > 256 || total > length - at) return kVMFPictureMalformed;
    std::memcpy(table.symbols, p + at, total);
    at += total;
    std::int32_t code = 0;
    std::int32_t symbol = 0;
    for (int k = 1; k <= 16; ++k) {
      table.firstCode[k] = code;
      table.firstSymbol[k] = symbol;
      code = (code + table.counts[k]) * 2;
      symbol += table.counts[k];
    }
    table.defined = true;
  }
  return kVMFPictureOk;
}

int readFrameHeader(Decoder& d, const std::uint8_t* p, std::uint32_t length) {
  if (length < 6) return kVMFPictureMalformed;
  if (p[0] != 8) return kVMFPicturePrecision;
  d.height = (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
  d.width = (static_cast<std::uint32_t>(p[3]) << 8) | p[4];
  if (p[5] != 3) return kVMFPictureComponents;
  if (length < 15 || d.width == 0 || d.height == 0) return kVMFPictureMalformed;
  for (int c = 0; c < 3; ++c) {
    const std::uint8_t sampling = p[6 + 3 * c + 1];
    const std::uint8_t quant = p[6 + 3 * c + 2];
    if (sampling != (c == 0 ? 0x22 : 0x11)) return kVMFPictureSampling;
    if (quant > 2) return kVMFPictureMalformed;
    d.components[c].quant = quant;
  }
  d.frameSeen = true;
  return kVMFPictureOk;
}

int readScanHeader(Decoder& d, const std::uint8_t* p, std::uint32_t length) {
  if (length == 0) return kVMFPictureMalformed;
  if (p[0] != 3) return kVMFPictureComponents;
  if (length < 10) return kVMFPictureMalformed;
  for (int c = 0; c < 3; ++c) {
    const int dc = p[1 + 2 * c + 1] >> 4;
    const int ac = p[1 + 2 * c + 1] & 15;
    if (dc > 1 || ac > 1 || !d.huffman[2 * dc].defined || !d.huffman[1 + 2 * ac].defined)
      return kVMFPictureHuffmanSelect;
    d.components[c].dcTable = 2 * dc;
    d.components[c].acTable = 1 + 2 * ac;
    d.components[c].predictor = 0;
  }
  if (p[7] != 0 || p[8] != 63 || p[9] != 0) return kVMFPictureMalformed;
  // Tables may follow the frame header but a scan needs one.
  if (!d.frameSeen) return kVMFPictureMalformed;
  return kVMFPictureOk;
}

// The symbol, or -1 when no code of up to 16 bits matches or the data ends.
int decodeSymbol(const HuffmanTable& table, BitReader& in) {
  std::int32_t code = 0;
  for (int k = 1; k <= 16; ++k) {
    const int b = in.bit();
    if (b < 0) return -1;
    code = (code << 1) | b;
    const std::int32_t offset = code - table.firstCode[k];
    if (code >= table.firstCode[k] && offset < table.counts[k])
      return table.symbols[table.firstSymbol[k] + offset];
  }
  return -1;
}

std::int32_t extend(std::int32_t value, int size) {
  if (size == 0) return 0;
  return value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
}

// One-dimensional 8-point AAN inverse DCT over in[0], in[step] ...
// `bias` is added to the even part's two sums (1024 in the column pass:
// the level shift of 128, times 8). A product that meets a sum is one
// fused multiply-add, rounded once.
void inverseDct8(const float* in, float* out, int step, float bias) {
  const float t0 = in[0 * step], t1 = in[2 * step], t2 = in[4 * step], t3 = in[6 * step];
  const float e10 = t0 + t2 + bias;
  const float e11 = t0 - t2 + bias;
  const float e13 = t1 + t3;
  const float e12 = std::fma(t1 - t3, 1.414213562f, -e13);
  const float e0 = e10 + e13, e3 = e10 - e13, e1 = e11 + e12, e2 = e11 - e12;

  const float t4 = in[1 * step], t5 = in[3 * step], t6 = in[5 * step], t7 = in[7 * step];
  const float z13 = t6 + t5, z10 = t6 - t5, z11 = t4 + t7, z12 = t4 - t7;
  const float o7 = z11 + z13;
  const float o11 = (z11 - z13) * 1.414213562f;
  const float z5 = (z10 + z12) * 1.847759065f;
  const float o10 = std::fma(-z12, 1.082392200f, z5);
  const float o12 = std::fma(-z10, 2.613125930f, z5);
  const float o6 = o12 - o7;
  const float o5 = o11 - o6;
  const float o4 = o10 - o5;

  out[0 * step] = e0 + o7;
  out[7 * step] = e0 - o7;
  out[1 * step] = e1 + o6;
  out[6 * step] = e1 - o6;
  out[2 * step] = e2 + o5;
  out[5 * step] = e2 - o5;
  out[3 * step] = e3 + o4;
  out[4 * step] = e3 - o4;
}

std::uint8_t toPixel(float v) {
  const float scaled = v * 0.125f;
  if (scaled <= 0.0f) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

// Decodes one block of component `c` and stores it at (x0, y0) of a plane
// width x height.
bool decodeBlock(Decoder& d, BitReader& in, int c, std::uint8_t* plane, std::uint32_t x0,
                 std::uint32_t y0, std::uint32_t planeWidth, std::uint32_t planeHeight) {
  ComponentState& component = d.components[c];
  const QuantTable& quant = d.quant[component.quant];
  if (!quant.defined) return false;
  std::int32_t coefficients[64] = {};
  const int category = decodeSymbol(d.huffman[component.dcTable], in);
  if (category < 0 || category > 16) return false;
  const std::int32_t dcBits = in.bits(category);
  if (dcBits < 0) return false;
  // Wrapping addition: a hostile run of differences must not overflow.
  component.predictor = static_cast<std::int32_t>(static_cast<std::uint32_t>(component.predictor) +
                                                  static_cast<std::uint32_t>(extend(dcBits, category)));
  coefficients[0] = component.predictor;
  const HuffmanTable& ac = d.huffman[component.acTable];
  for (int k = 1; k <= 63;) {
    const int symbol = decodeSymbol(ac, in);
    if (symbol < 0) return false;
    const int run = symbol >> 4;
    const int size = symbol & 15;
    if (size == 0) {
      if (symbol != 0xF0) break;
      k += 16;
      continue;
    }
    if (k + run > 63) return false;
    const std::int32_t value = in.bits(size);
    if (value < 0) return false;
    coefficients[kZigzag[k + run]] = extend(value, size);
    k += run + 1;
  }

  float work[64];
  for (int i = 0; i < 64; ++i) work[i] = static_cast<float>(coefficients[i]) * quant.values[i];
  float rows[64];
  for (int r = 0; r < 8; ++r) inverseDct8(work + 8 * r, rows + 8 * r, 1, 0.0f);
  float result[64];
  for (int col = 0; col < 8; ++col) inverseDct8(rows + col, result + col, 8, 1024.0f);
  for (std::uint32_t y = 0; y < 8; ++y) {
    const std::uint32_t py = y0 + y;
    if (py >= planeHeight) break;
    for (std::uint32_t x = 0; x < 8; ++x) {
      const std::uint32_t px = x0 + x;
      if (px >= planeWidth) break;
      plane[VMFTiledOffset(px, py, planeWidth)] = toPixel(result[8 * y + x]);
    }
  }
  return true;
}

int decodeScan(Decoder& d, BitReader& in, std::uint8_t* yPlane, std::uint8_t* uPlane,
               std::uint8_t* vPlane) {
  const std::uint32_t columns = (d.width + 15) / 16;
  const std::uint32_t rows = (d.height + 15) / 16;
  const std::uint32_t chromaWidth = (d.width + 1) / 2;
  const std::uint32_t chromaHeight = (d.height + 1) / 2;
  std::uint32_t sinceRestart = 0;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < columns; ++c) {
      if (d.restartInterval != 0 && sinceRestart == d.restartInterval) {
        in.alignToByte();
        for (ComponentState& component : d.components) component.predictor = 0;
        sinceRestart = 0;
      }
      const std::uint32_t x = 16 * c, y = 16 * r;
      const bool ok = decodeBlock(d, in, 0, yPlane, x, y, d.width, d.height) &&
                      decodeBlock(d, in, 0, yPlane, x + 8, y, d.width, d.height) &&
                      decodeBlock(d, in, 0, yPlane, x, y + 8, d.width, d.height) &&
                      decodeBlock(d, in, 0, yPlane, x + 8, y + 8, d.width, d.height) &&
                      decodeBlock(d, in, 1, uPlane, 8 * c, 8 * r, chromaWidth, chromaHeight) &&
                      decodeBlock(d, in, 2, vPlane, 8 * c, 8 * r, chromaWidth, chromaHeight);
      if (!ok) return kVMFPictureMalformed;
      ++sinceRestart;
    }
  }
  return kVMFPictureOk;
}

}  // namespace

int VMFDecodePicture(const void* data, std::uint32_t size, std::uint8_t* yPlane,
                     std::uint8_t* uPlane, std::uint8_t* vPlane, std::uint32_t width,
                     std::uint32_t height) {
  if (data == nullptr || size == 0) return kVMFPictureNoData;
  if (yPlane == nullptr || uPlane == nullptr || vPlane == nullptr) return kVMFPictureNoPlane;
  const auto* p = static_cast<const std::uint8_t*>(data);
  Decoder d;
  std::memset(&d, 0, sizeof d);
  std::uint32_t at = 0;
  for (;;) {
    if (at >= size) return kVMFPictureMalformed;
    if (p[at] != 0xFF) return kVMFPictureMalformed;
    while (at < size && p[at] == 0xFF) ++at;
    if (at >= size) return kVMFPictureMalformed;
    const std::uint8_t marker = p[at++];
    if (marker == 0xD8) continue;
    const bool known = marker == 0xDB || marker == 0xC4 || marker == 0xC0 || marker == 0xDD ||
                       marker == 0xDA || marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF);
    if (!known) return kVMFPictureMarker;
    if (size - at < 2) return kVMFPictureMalformed;
    const std::uint32_t length = (static_cast<std::uint32_t>(p[at]) << 8) | p[at + 1];
    if (length < 2 || length > size - at) return kVMFPictureMalformed;
    const std::uint8_t* payload = p + at + 2;
    const std::uint32_t payloadLength = length - 2;
    at += length;
    int result = kVMFPictureOk;
    switch (marker) {
      case 0xDB:
        result = readQuantTables(d, payload, payloadLength);
        break;
      case 0xC4:
        result = readHuffmanTables(d, payload, payloadLength);
        break;
      case 0xC0:
        result = readFrameHeader(d, payload, payloadLength);
        if (result == kVMFPictureOk && (d.width != width || d.height != height))
          result = kVMFPictureMalformed;
        break;
      case 0xDD:
        if (payloadLength != 2) return kVMFPictureMalformed;
        d.restartInterval = (static_cast<std::uint32_t>(payload[0]) << 8) | payload[1];
        break;
      case 0xDA: {
        result = readScanHeader(d, payload, payloadLength);
        if (result != kVMFPictureOk) return result;
        BitReader in{p, size, at, 0, 0};
        return decodeScan(d, in, yPlane, uPlane, vPlane);
      }
      default:
        break;  // application data and comments
    }
    if (result != kVMFPictureOk) return result;
  }
}
