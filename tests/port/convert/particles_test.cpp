// Particle container conversion: header, resources and their blocks, the
// texture block heads, the BSP1 colour tables and the KFA1 key bound.
#include "qstl/convert/particles.h"

#include <cstring>

#include <gtest/gtest.h>

#include "support/resource_builders.h"

namespace {

using qstl::byteswap::convert_particles;
using qstl::byteswap::Outcome;
using test_support::BeWriter;
using test_support::block_head;
using test_support::finish_block;
using test_support::Swap;
using test_support::with_swaps;

void fill(BeWriter& b, size_t bytes, uint8_t seed) {
  for (size_t i = 0; i < bytes; ++i) b.u8(static_cast<uint8_t>(seed + i * 3));
}

struct Resource {
  uint16_t id;
  std::vector<std::vector<uint8_t>> blocks;
};

// A container: header, resources, then the texture blocks.
std::vector<uint8_t> container(const std::vector<Resource>& resources,
                               const std::vector<std::vector<uint8_t>>& textures) {
  BeWriter c;
  c.text("QPAC").text("2-10").u16(uint16_t(resources.size())).u16(uint16_t(textures.size())).u32(0);
  for (const Resource& r : resources) {
    c.u16(r.id).u16(uint16_t(r.blocks.size())).u8(1).u8(2).u8(3).u8(4);
    for (const auto& block : r.blocks) c.bytes(block);
  }
  c.put32(12, uint32_t(c.size()));
  for (const auto& t : textures) c.bytes(t);
  return std::move(c.data());
}

std::vector<uint8_t> texture_block() {
  BeWriter t = block_head("TEX1");
  fill(t, 24, 0x90);  // texture data stays
  return finish_block(t);
}

std::vector<uint8_t> key_block(uint8_t keys, size_t body) {
  BeWriter b = block_head("KFA1");
  b.u8(0).u8(keys).u8(0).u8(0);
  fill(b, body, 0x30);
  return finish_block(b);
}

void expect_container(std::vector<uint8_t> file, const std::vector<uint8_t>& expected) {
  auto result = convert_particles(file);
  ASSERT_EQ(result.outcome, Outcome::converted) << result.message;
  EXPECT_EQ(file, expected);
  EXPECT_EQ(convert_particles(file).outcome, Outcome::already_converted);
  EXPECT_EQ(file, expected);
  // The kit's reader accepts the container once the version reads "2-10"
  // as a host word.
  uint32_t version;
  std::memcpy(&version, file.data() + 4, 4);
  EXPECT_EQ(version, test_support::be32(std::vector<uint8_t>{'2', '-', '1', '0'}, 0));
}

// Header: version, R and T, texture offset.
constexpr std::initializer_list<Swap> kHeader = {{4, 4}, {8, 2, 2}, {12, 4}};

TEST(ConvertParticles, ResourcesBlocksAndTextureHeadsAreConverted) {
  BeWriter etx = block_head("ETX1");
  fill(etx, 0x1C + 4, 0x01);  // seven values, then four bytes that stay
  auto etx_block = finish_block(etx);
  auto key = key_block(1, 20);  // bound 12 + 16 = 28: values at 0x0C..0x1B
  auto file = container({{0x0102, {etx_block, key}}, {0x0304, {}}}, {texture_block()});
  size_t r0 = 16, etx_at = r0 + 8, key_at = etx_at + etx_block.size(),
         r1 = key_at + key.size(), tex_at = r1 + 8;
  auto expected = with_swaps(file, kHeader);
  expected = with_swaps(expected, {{r0, 2, 2}, {r1, 2, 2}, {tex_at, 4, 2}});
  expected = with_swaps(expected, etx_at, {{0, 4, 2}, {0x08, 4, 7}});
  expected = with_swaps(expected, key_at, {{0, 4, 2}, {0x0C, 4, 4}});
  expect_container(file, expected);
}

// Blocks whose bodies have a fixed layout, each alone in one resource.
struct FixedBlock {
  const char* tag;
  size_t size;  // whole block, head included
  std::vector<Swap> body;
};

TEST(ConvertParticles, FixedLayoutBlocksConvertTheirFields) {
  const FixedBlock cases[] = {
      {"BEM1", 0x78, {{0x08, 4, 24}, {0x68, 2, 8}}},
      {"ESP1", 0x60, {{0x08, 4, 8}, {0x2C, 4, 13}, {0x28, 2, 2}}},
      {"ETX1", 0x28, {{0x08, 4, 7}}},
      {"FLD1", 0x40, {{0x08, 4, 14}}},
      {"SSP1", 0x48, {{0x08, 4, 11}, {0x3C, 4}, {0x40, 2, 2}, {0x46, 2}}},
      {"TDB1", 0x0D, {{0x08, 2, 2}}},  // the odd last byte stays
      {"TDB1", 0x09, {}},              // shorter than 10 bytes: nothing
      {"XYZ1", 0x20, {}},              // unknown: head only
  };
  for (const FixedBlock& c : cases) {
    SCOPED_TRACE(c.tag);
    BeWriter b = block_head(c.tag);
    fill(b, c.size - 8, 0x11);
    auto file = container({{7, {finish_block(b)}}}, {});
    auto expected = with_swaps(file, kHeader);
    expected = with_swaps(expected, {{16, 2, 2}, {24, 4, 2}});
    for (const Swap& swap : c.body) expected = with_swaps(expected, 24, {swap});
    expect_container(file, expected);
  }
}

TEST(ConvertParticles, KeyFramesStopAtTheBlockEnd) {
  auto key = key_block(9, 24);  // 9 keys would reach 0x9C; the block ends at 0x24
  auto file = container({{1, {key}}}, {});
  auto expected = with_swaps(file, kHeader);
  expected = with_swaps(expected, {{16, 2, 2}});
  expected = with_swaps(expected, 24, {{0, 4, 2}, {0x0C, 4, 6}});
  expect_container(file, expected);
}

// BSP1 with both colour tables selected: when their offsets are equal the
// table is converted once (a second swap would undo the first).
TEST(ConvertParticles, BaseShapeColourTablesSharingAnOffsetConvertOnce) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared table" : "two tables");
    BeWriter b = block_head("BSP1");
    b.u8(0x01).u8(0x02).u8(0x03).u8(0x04);  // flags: extended values follow
    b.u16(0x5C).u16(shared ? 0x5C : 0x68);
    fill(b, 0x21 - 0x10, 0x40);
    b.u8(0x02 | 0x08).u8(2).u8(2);           // 0x21: both tables, two entries each
    fill(b, 0x5C - 0x24, 0x60);
    fill(b, 24, 0xA0);                       // 0x5C and 0x68: tables of 6-byte entries
    auto block = finish_block(b);
    auto file = container({{1, {block}}}, {});
    auto expected = with_swaps(file, kHeader);
    expected = with_swaps(expected, {{16, 2, 2}});
    expected = with_swaps(expected, 24,
                          {{0, 4, 2}, {0x08, 4}, {0x10, 4, 2}, {0x0C, 2, 2}, {0x18, 2}, {0x24, 2},
                           {0x34, 4, 10}, {0x5C, 2}, {0x62, 2}});
    if (!shared) expected = with_swaps(expected, 24, {{0x68, 2}, {0x6E, 2}});
    expect_container(file, expected);
  }
}

TEST(ConvertParticles, MalformedContainersAreRefusedAndLeftAsStored) {
  BeWriter short_bem = block_head("BEM1");
  fill(short_bem, 16, 1);  // far shorter than its 0x78-byte body
  BeWriter bsp = block_head("BSP1");
  bsp.u8(0).u8(0).u8(0).u8(0).u16(0x7F00).u16(0);
  fill(bsp, 0x21 - 0x10, 0);
  bsp.u8(0x02).u8(5).u8(0);
  fill(bsp, 2, 0);  // a colour table far past the block
  auto good = container({{1, {key_block(1, 20)}}}, {texture_block()});
  BeWriter texture_past_end;
  texture_past_end.bytes(good);
  texture_past_end.put16(10, 3);  // three texture blocks, one there
  BeWriter resource_count;
  resource_count.bytes(good);
  resource_count.put16(8, 0xFFFF);
  struct Case {
    const char* why;
    std::vector<uint8_t> file;
  } cases[] = {
      {"block shorter than its body", container({{1, {finish_block(short_bem)}}}, {})},
      {"colour table outside the block", container({{1, {finish_block(bsp)}}}, {})},
      {"texture count past the last block", texture_past_end.data()},
      {"resource count past the end", resource_count.data()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto copy = c.file;
    EXPECT_EQ(convert_particles(copy).outcome, Outcome::refused);
    EXPECT_EQ(copy, c.file);
  }
  std::vector<uint8_t> other_version = good;
  std::memcpy(other_version.data() + 4, "2-11", 4);
  EXPECT_EQ(convert_particles(other_version).outcome, Outcome::not_recognised);
  EXPECT_EQ(convert_particles({}).outcome, Outcome::not_recognised);
}

}  // namespace
