// The movie picture decoder: libjpeg-turbo pictures made stuffing-free
// decode within 1 of libjpeg's own floating-point decode into the tiled
// planes; hand-built pictures show the error codes, the 0xFF 0x00 data
// bytes, the restart realignment, edge blocks left unwritten and
// truncation of pixel values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/vmf_writer.h"
#include "sysVTU/VMFDecode.h"

namespace {

using test_support::Bytes;

struct Planes {
  std::uint32_t width, height;
  Bytes y, u, v;
  static constexpr std::size_t kGuard = 64;
  Planes(std::uint32_t w, std::uint32_t h)
      : width(w),
        height(h),
        y(VMFTiledPlaneBytes(w, h) + kGuard, 0xA5),
        u(VMFTiledPlaneBytes((w + 1) / 2, (h + 1) / 2) + kGuard, 0xA5),
        v(u.size(), 0xA5) {}
  int decode(const Bytes& data) {
    return VMFDecodePicture(data.data(), static_cast<std::uint32_t>(data.size()), y.data(), u.data(),
                            v.data(), width, height);
  }
  std::uint8_t at(const Bytes& plane, std::uint32_t x, std::uint32_t yy, std::uint32_t w) const {
    return plane[VMFTiledOffset(x, yy, w)];
  }
  bool guardsIntact() const {
    for (const Bytes* p : {&y, &u, &v})
      for (std::size_t i = p->size() - kGuard; i < p->size(); ++i)
        if ((*p)[i] != 0xA5) return false;
    return true;
  }
};

int maxDifference(const Planes& got, const test_support::PlanarPicture& want) {
  int worst = 0;
  const std::uint32_t cw = (got.width + 1) / 2, ch = (got.height + 1) / 2;
  for (std::uint32_t y = 0; y < got.height; ++y)
    for (std::uint32_t x = 0; x < got.width; ++x)
      worst = std::max(worst, std::abs(got.at(got.y, x, y, got.width) - want.y[y * got.width + x]));
  for (std::uint32_t y = 0; y < ch; ++y)
    for (std::uint32_t x = 0; x < cw; ++x) {
      worst = std::max(worst, std::abs(got.at(got.u, x, y, cw) - want.u[y * cw + x]));
      worst = std::max(worst, std::abs(got.at(got.v, x, y, cw) - want.v[y * cw + x]));
    }
  return worst;
}

struct LibjpegCase {
  int width, height, quality;
};

TEST(VMFPictureDecoder, MatchesLibjpegFloatDecodeWithinOne) {
  const LibjpegCase cases[] = {{16, 8, 75}, {32, 24, 50}, {64, 48, 95}, {48, 32, 100}, {608, 448, 85}};
  for (const LibjpegCase& c : cases) {
    const auto picture = test_support::gradient_picture(c.width, c.height, c.quality);
    const Bytes jpeg = test_support::encode_jpeg(picture, c.quality);
    Planes planes(c.width, c.height);
    ASSERT_EQ(planes.decode(test_support::strip_stuffing(jpeg)), kVMFPictureOk) << c.width << "x" << c.height;
    EXPECT_LE(maxDifference(planes, test_support::decode_reference(jpeg)), 1)
        << c.width << "x" << c.height << " q" << c.quality;
    EXPECT_TRUE(planes.guardsIntact());
  }
}

TEST(VMFPictureDecoder, ThirtyTwoByTwentyFourFillsTheTilesAndNoMore) {
  // 2 x 2 macroblocks. Y: 4 tiles a row, 6 tile rows (768 bytes); the lower
  // macroblocks' rows 24-31 fall outside. U and V: 16 x 12, 2 tiles a row,
  // 3 tile rows (192 bytes); their rows 12-15 fall outside.
  EXPECT_EQ(VMFTiledPlaneBytes(32, 24), 768u);
  EXPECT_EQ(VMFTiledPlaneBytes(16, 12), 192u);
  const auto picture = test_support::gradient_picture(32, 24, 5);
  const Bytes jpeg = test_support::encode_jpeg(picture, 80);
  Planes planes(32, 24);
  ASSERT_EQ(planes.decode(test_support::strip_stuffing(jpeg)), kVMFPictureOk);
  EXPECT_TRUE(planes.guardsIntact());
  const auto want = test_support::decode_reference(jpeg);
  // Pixel (13, 22): tile row 5, tile 1, row 2 in the tile, column 5.
  EXPECT_EQ(VMFTiledOffset(13, 22, 32), (5u * 4 + 1) * 32 + 2 * 8 + 5);
  EXPECT_LE(std::abs(planes.y[(5 * 4 + 1) * 32 + 2 * 8 + 5] - want.y[22 * 32 + 13]), 1);
  // Chroma (9, 11): tile row 2, tile 1, row 3, column 1.
  EXPECT_LE(std::abs(planes.v[(2 * 2 + 1) * 32 + 3 * 8 + 1] - want.v[11 * 16 + 9]), 1);
  EXPECT_LE(maxDifference(planes, want), 1);
}

// Hand-built pictures: 16 x 16 (one macroblock) or 32 x 16, quantisation
// table 0 of all ones except the DC entry, DC table 0 with the codes
// 00 -> category 0, 01 -> 4, 10 -> 8, 110 -> 10 and AC table 0 with 00 ->
// end of block, 01 -> run 0 size 8. Both leave the all-ones code unused,
// as libjpeg requires.
struct BitWriter {
  Bytes bytes;
  int used = 8;
  void put(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      if ((value >> i) & 1) bytes.back() |= static_cast<std::uint8_t>(0x80 >> used);
      ++used;
    }
  }
  Bytes finish() {  // pad with ones, as encoders do
    if (used != 8) put((1u << (8 - used)) - 1, 8 - used);
    return bytes;
  }
};

struct Hand {
  std::uint16_t width = 16, height = 16;
  std::uint8_t dcQuant = 8;
  std::uint8_t acEndSymbol = 0x00;
  std::uint8_t dcTableIndex = 0;  // of the scan's components
  Bytes entropy;
  std::uint16_t restart = 0;

  static void segment(Bytes& out, std::uint8_t marker, const Bytes& payload) {
    out.push_back(0xFF);
    out.push_back(marker);
    const std::size_t length = payload.size() + 2;
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  Bytes dqt() const {
    Bytes q(65, 1);
    q[0] = 0;
    q[1] = dcQuant;
    return q;
  }
  Bytes dhtDc() const {
    Bytes t = {0x00, 0, 3, 1};
    t.resize(17, 0);
    t.insert(t.end(), {0, 4, 8, 10});
    return t;
  }
  Bytes dhtAc() const {
    Bytes t = {0x10, 0, 2};
    t.resize(17, 0);
    t.insert(t.end(), {acEndSymbol, 0x08});
    return t;
  }
  Bytes sof() const {
    return {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 3,
            1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0};
  }
  Bytes sos() const {
    const std::uint8_t t = static_cast<std::uint8_t>(dcTableIndex << 4);
    return {3, 1, t, 2, t, 3, t, 0, 63, 0};
  }
  Bytes build() const {
    Bytes out = {0xFF, 0xD8};
    segment(out, 0xE0, {'J', 'F', 'I', 'F', 0});
    segment(out, 0xDB, dqt());
    segment(out, 0xC4, dhtDc());
    segment(out, 0xC4, dhtAc());
    segment(out, 0xC0, sof());
    if (restart != 0) segment(out, 0xDD, {static_cast<std::uint8_t>(restart >> 8), static_cast<std::uint8_t>(restart)});
    segment(out, 0xDA, sos());
    out.insert(out.end(), entropy.begin(), entropy.end());
    return out;
  }
  // The same picture as a standard JPEG for libjpeg: stuffing and the end
  // marker added.
  Bytes buildStuffed() const {
    Hand plain = *this;
    plain.entropy.clear();
    Bytes out = plain.build();
    for (std::uint8_t b : entropy) {
      out.push_back(b);
      if (b == 0xFF) out.push_back(0x00);
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
  }
};

// One block with a DC difference of `category` (0, 4, 8 or 10) bits.
void dcOnly(BitWriter& bits, int category, std::uint32_t value) {
  switch (category) {
    case 0: bits.put(0, 2); break;
    case 4: bits.put(1, 2); break;
    case 8: bits.put(2, 2); break;
    default: bits.put(6, 3); break;
  }
  if (category != 0) bits.put(value, category);
  bits.put(0, 2);  // end of block
}

Bytes flatMacroblock() {
  BitWriter bits;
  for (int i = 0; i < 6; ++i) dcOnly(bits, 0, 0);
  return bits.finish();
}

TEST(VMFPictureDecoder, ZeroAfterFfIsEightDataBits) {
  // Y0 flat (bits 0-3); Y1 DC category 10 with the value 1 11111111 0
  // (bits 4-16): bits 8-15 are the byte FF; bit 16, Y1's end, Y2 and the
  // first bit of Y3 make the byte 00 that follows it. U and V carry DC
  // differences +13 and +9 behind it.
  BitWriter bits;
  dcOnly(bits, 0, 0);
  dcOnly(bits, 10, 0x3FE);
  dcOnly(bits, 0, 0);
  dcOnly(bits, 0, 0);
  dcOnly(bits, 4, 13);
  dcOnly(bits, 4, 9);
  Hand hand;
  hand.dcQuant = 1;
  hand.entropy = bits.finish();
  ASSERT_GE(hand.entropy.size(), 3u);
  EXPECT_EQ(hand.entropy[1], 0xFF);
  EXPECT_EQ(hand.entropy[2], 0x00);
  Planes planes(16, 16);
  ASSERT_EQ(planes.decode(hand.build()), kVMFPictureOk);
  EXPECT_LE(maxDifference(planes, test_support::decode_reference(hand.buildStuffed())), 1);
  // (1022 + 1024) / 8 = 255.75; U: (13 + 1024) / 8 = 129.6; V: 129.1.
  EXPECT_EQ(planes.at(planes.y, 12, 3, 16), 255);
  EXPECT_EQ(planes.at(planes.y, 3, 3, 16), 128);
  EXPECT_EQ(planes.at(planes.u, 4, 4, 8), 129);
  EXPECT_EQ(planes.at(planes.v, 4, 4, 8), 129);
}

TEST(VMFPictureDecoder, RestartIntervalRealignsAndResetsPredictors) {
  // Macroblock 0: Y0 DC +10, Y1-Y3 +0 (the Y predictor stays 10), U +14,
  // V +8: 8 + 3 x 4 + 8 + 8 = 36 bits, then four padding bits.
  // Macroblock 1, from the next byte: Y0 -12 and the rest +0. With the
  // predictors reset its Y blocks are -12 (pixel 116) and U and V 0 (128).
  BitWriter bits;
  dcOnly(bits, 4, 10);
  dcOnly(bits, 0, 0);
  dcOnly(bits, 0, 0);
  dcOnly(bits, 0, 0);
  dcOnly(bits, 4, 14);
  dcOnly(bits, 4, 8);
  Bytes entropy = bits.finish();
  BitWriter second;
  dcOnly(second, 4, 3);  // 0011: -12
  for (int i = 0; i < 5; ++i) dcOnly(second, 0, 0);
  const Bytes tail = second.finish();
  entropy.insert(entropy.end(), tail.begin(), tail.end());
  Hand hand;
  hand.width = 32;
  hand.restart = 1;
  hand.entropy = entropy;
  Planes planes(32, 16);
  ASSERT_EQ(planes.decode(hand.build()), kVMFPictureOk);
  EXPECT_EQ(planes.at(planes.y, 3, 3, 32), 138);
  EXPECT_EQ(planes.at(planes.y, 11, 12, 32), 138);
  EXPECT_EQ(planes.at(planes.u, 2, 2, 16), 142);
  EXPECT_EQ(planes.at(planes.v, 2, 2, 16), 136);
  EXPECT_EQ(planes.at(planes.y, 19, 5, 32), 116);
  EXPECT_EQ(planes.at(planes.y, 27, 13, 32), 116);
  EXPECT_EQ(planes.at(planes.u, 10, 2, 16), 128);
  EXPECT_EQ(planes.at(planes.v, 10, 2, 16), 128);
}

TEST(VMFPictureDecoder, PixelsTruncateAndAnAcRunSymbolEndsTheBlock) {
  // DC 1015 with quantisation 1: (1015 + 1024) / 8 = 254.875 is stored as
  // 254. The AC table's end symbol is 0x10 (run 1, size 0), which ends the
  // block like 0x00.
  BitWriter bits;
  dcOnly(bits, 10, 1015);
  dcOnly(bits, 8, 0x80 | 5);  // +133
  for (int i = 0; i < 4; ++i) dcOnly(bits, 0, 0);
  Hand hand;
  hand.dcQuant = 1;
  hand.acEndSymbol = 0x10;
  hand.entropy = bits.finish();
  Planes planes(16, 16);
  ASSERT_EQ(planes.decode(hand.build()), kVMFPictureOk);
  EXPECT_EQ(planes.at(planes.y, 0, 0, 16), 254);
  // Y1 adds 133 to the predictor: 1148 clamps to 255.
  EXPECT_EQ(planes.at(planes.y, 9, 0, 16), 255);
  EXPECT_EQ(planes.at(planes.y, 0, 9, 16), 255);
}

TEST(VMFPictureDecoder, TheInverseDctFusesItsMultiplyAdds) {
  // Y0: DC 0 and AC -189 and 189 at zigzag positions 1 and 2. Pixel (4, 4)
  // is 127 when each multiply-add of the transform is rounded once, 128
  // when its product is rounded before the sum.
  BitWriter bits;
  bits.put(0, 2);  // DC category 0
  bits.put(1, 2);  // run 0, size 8
  bits.put(255 - 189, 8);
  bits.put(1, 2);
  bits.put(189, 8);
  bits.put(0, 2);  // end of block
  for (int i = 0; i < 5; ++i) dcOnly(bits, 0, 0);
  Hand hand;
  hand.dcQuant = 1;
  hand.entropy = bits.finish();
  Planes planes(16, 16);
  ASSERT_EQ(planes.decode(hand.build()), kVMFPictureOk);
  EXPECT_EQ(planes.at(planes.y, 4, 4, 16), 127);
}

struct ErrorCase {
  const char* why;
  int expected;
  Bytes (*make)();
};

Bytes base() {
  Hand h;
  h.entropy = flatMacroblock();
  return h.build();
}

// Offsets in base(): SOI 0, APP0 2 (9 bytes), DQT 11 (69), DHT 80 (25),
// DHT 105 (23), SOF 128 (19), SOS 147 (14), entropy 161.
constexpr std::size_t kDqt = 11, kDhtDc = 80, kDhtAc = 105, kSof = 128, kSos = 147, kEntropy = 161;

Bytes with(std::size_t at, std::uint8_t value) {
  Bytes b = base();
  b.at(at) = value;
  return b;
}

const ErrorCase kErrors[] = {
    {"the base picture decodes", kVMFPictureOk, base},
    {"no 0xFF where a marker is due", kVMFPictureMalformed, [] { return with(2, 0x12); }},
    {"segment length below 2", kVMFPictureMalformed, [] { return with(kDqt + 3, 1); }},
    {"segment runs past the payload", kVMFPictureMalformed, [] { return with(kDqt + 2, 0x40); }},
    {"quantisation table index 3", kVMFPictureMalformed, [] { return with(kDqt + 4, 3); }},
    {"Huffman class 2", kVMFPictureMalformed, [] { return with(kDhtDc + 4, 0x20); }},
    {"Huffman counts overflow the code space", kVMFPictureMalformed, [] { return with(kDhtDc + 5, 3); }},
    {"frame width 0", kVMFPictureMalformed, [] {
       Bytes b = with(kSof + 7, 0);
       b[kSof + 8] = 0;
       return b;
     }},
    {"frame size differs from the planes", kVMFPictureMalformed, [] { return with(kSof + 6, 17); }},
    {"frame names an undefined quantisation table", kVMFPictureMalformed, [] { return with(kSof + 12, 1); }},
    {"scan spectral end 62", kVMFPictureMalformed, [] { return with(kSos + 12, 62); }},
    {"scan spectral start 1", kVMFPictureMalformed, [] { return with(kSos + 11, 1); }},
    {"scan successive approximation 1", kVMFPictureMalformed, [] { return with(kSos + 13, 0x01); }},
    {"entropy data ends early", kVMFPictureMalformed, [] {
       Bytes b = base();
       b.resize(kEntropy);
       return b;
     }},
    {"a code that matches no Huffman code", kVMFPictureMalformed, [] {
       // DC codes 00, 01, 100 and 101; the data starts with 16 ones.
       Bytes b = base();
       b[kDhtDc + 6] = 2;
       b[kDhtDc + 7] = 2;
       for (std::size_t i = kEntropy; i < b.size(); ++i) b[i] = 0xFF;
       return b;
     }},
    {"precision 12", kVMFPicturePrecision, [] { return with(kSof + 4, 12); }},
    {"end of image before the scan", kVMFPictureMarker, [] { return with(kSos + 1, 0xD9); }},
    {"progressive frame header", kVMFPictureMarker, [] { return with(kSof + 1, 0xC2); }},
    {"restart marker", kVMFPictureMarker, [] { return with(kDqt + 1, 0xD0); }},
    {"frame with one component", kVMFPictureComponents, [] { return with(kSof + 9, 1); }},
    {"scan with one component", kVMFPictureComponents, [] { return with(kSos + 4, 1); }},
    {"scan selects DC table 1, never defined", kVMFPictureHuffmanSelect, [] { return with(kSos + 6, 0x10); }},
    {"scan selects AC table 2", kVMFPictureHuffmanSelect, [] { return with(kSos + 8, 0x02); }},
    {"first component sampled 2 x 1", kVMFPictureSampling, [] { return with(kSof + 11, 0x21); }},
    {"chroma sampled 2 x 2", kVMFPictureSampling, [] { return with(kSof + 14, 0x22); }},
    {"second chroma sampled 2 x 2", kVMFPictureSampling, [] { return with(kSof + 17, 0x22); }},
};

TEST(VMFPictureDecoder, ErrorCodesFromHandBuiltPictures) {
  for (const ErrorCase& c : kErrors) {
    Planes planes(16, 16);
    EXPECT_EQ(planes.decode(c.make()), c.expected) << c.why;
    EXPECT_TRUE(planes.guardsIntact()) << c.why;
  }
  Planes planes(16, 16);
  const Bytes good = base();
  EXPECT_EQ(VMFDecodePicture(nullptr, 100, planes.y.data(), planes.u.data(), planes.v.data(), 16, 16),
            kVMFPictureNoData);
  EXPECT_EQ(VMFDecodePicture(good.data(), 0, planes.y.data(), planes.u.data(), planes.v.data(), 16, 16),
            kVMFPictureNoData);
  EXPECT_EQ(VMFDecodePicture(good.data(), static_cast<std::uint32_t>(good.size()), planes.y.data(), nullptr,
                             planes.v.data(), 16, 16),
            kVMFPictureNoPlane);
}

}  // namespace
