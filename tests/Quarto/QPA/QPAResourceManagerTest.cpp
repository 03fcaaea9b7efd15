// Particle containers read into resources: lookups, the loading rules,
// colour tables, precomputed rates, textures, and the data refused.
#include "Quarto/QPA/QPAResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QPA/QPAField.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/harness/KitHarness.h"
#include "support/qpa_writer.h"
#include "support/resource_builders.h"

namespace {

using namespace test_support;

// Builds particle containers in memory, loads them through QPAResourceManager and checks the
// resources, tables and rates that result. Loading does nearly all the work: it converts the
// buffer in place, computes colour tables and rates up front, and on a refusal leaves a manager
// without resources, whose lookups still work and return null or 0. That is why load() takes the
// buffer as a non-const reference, and why the tests keep it alive while they use the manager.
// Broken data shows up as a report caught by the harness, not as a failed construction.
class QPAResourceManagerTest : public kit_test::KitHeapTest {
 protected:
  QPAResourceManager* load(QpaBytes& file) {
    return new (heap_, 4) QPAResourceManager(file.data(), static_cast<std::uint32_t>(file.size()), heap_);
  }
  // Loading refuses a resource that lacks its emitter or base shape block, so both are put in
  // first and the extra blocks appended.
  QpaResource basic(std::uint16_t id, std::vector<QpaBytes> extra = {}, QpaEmitter e = {}) {
    QpaResource r{id, {qpa_emitter(e), qpa_base_shape()}};
    for (auto& b : extra) r.blocks.push_back(b);
    return r;
  }
};

TEST_F(QPAResourceManagerTest, FirstOfDuplicateIdsWinsAndUserWordsAreRead) {
  QpaEmitter a, b, c;
  a.user_word = 0x11111111;
  b.user_word = 0x22222222;
  c.user_word = 0x33333333;
  QpaBytes file = qpa_container({basic(7, {}, a), basic(7, {}, b), basic(0x8001, {}, c)});
  QPAResourceManager* m = load(file);
  // The duplicate stays in the table and is counted, but a lookup by id stops at the first match.
  ASSERT_EQ(m->getResourceCount(), 3);
  EXPECT_EQ(m->getResource(7), m->mResources[0]);
  EXPECT_EQ(m->getUserWord(7), 0x11111111u);
  // The id has its top bit set and must not turn negative on the way from the file to the
  // comparison.
  EXPECT_EQ(m->getUserWord(0x8001), 0x33333333u);
  EXPECT_EQ(m->getResource(0x8001)->mRecorded, 0x5A);
  EXPECT_EQ(m->getResource(9), nullptr);
  // An unknown id also gives 0, so the user word alone cannot tell a missing resource from one
  // that stores 0.
  EXPECT_EQ(m->getUserWord(9), 0u);
  ASSERT_NE(m->getResource(7)->mEmitter, nullptr);
  EXPECT_NE(m->getResource(7)->mEmitter->mVolume, nullptr);
  // Optional blocks that the container does not hold leave null pointers, which code using the
  // resource has to expect.
  EXPECT_EQ(m->getResource(7)->mExtraShape, nullptr);
  EXPECT_EQ(m->getResource(7)->mFields, nullptr);
}

TEST_F(QPAResourceManagerTest, AnotherVersionGivesAnEmptyManagerWithoutAMessage) {
  kit().captureReports();
  QpaBytes file = qpa_container({basic(1)}, {{"tex"}}, "2-11");
  QPAResourceManager* m = load(file);
  EXPECT_EQ(m->getResourceCount(), 0);
  EXPECT_EQ(m->getResource(1), nullptr);
  EXPECT_EQ(m->getUserWord(1), 0u);
  // The name is in the container, yet nothing matches because no texture was taken over.
  EXPECT_EQ(m->swapTexture(nullptr, "tex"), nullptr);
  // The silence sets this case apart from broken data, which leaves the manager just as empty but
  // reports why.
  EXPECT_EQ(kit().reports(), "");
}

TEST_F(QPAResourceManagerTest, ASecondLoadLeavesTheConvertedDataAlone) {
  QpaEmitter e;
  e.user_word = 0xCAFE;
  QpaBytes file = qpa_container({basic(3, {}, e)}, {{"tex"}});
  QPAResourceManager* first = load(file);
  // Copied after the first load, so it holds the converted bytes. Converting them once more would
  // reorder them again and turn 0x0000CAFE into 0xFECA0000.
  const QpaBytes converted = file;
  QPAResourceManager* second = load(file);
  EXPECT_EQ(file, converted);
  EXPECT_EQ(first->getUserWord(3), 0xCAFEu);
  EXPECT_EQ(second->getUserWord(3), 0xCAFEu);
  EXPECT_EQ(second->getTextureCount(), 1);
}

TEST_F(QPAResourceManagerTest, ColourTablesHoldKeysAndTheSlopesBetween) {
  QpaShape late;
  late.colour_anim = 0x02;
  late.colour_last = 10;
  late.prm_keys = {{5, 10, 20, 30, 40}, {10, 60, 70, 80, 90}};
  QpaShape ramp;
  // Bit 0x02 animates the primary colour and 0x08 the environment colour, so 0x0A asks for both
  // tables, while 0x02 alone leaves mEnvTable null.
  ramp.colour_anim = 0x0A;
  ramp.colour_last = 20;
  ramp.prm_keys = {{0, 0, 0, 0, 0}, {10, 255, 255, 255, 255}};
  ramp.env_keys = {{0, 9, 9, 9, 9}};
  QpaShape shared = ramp;
  shared.shared_keys = true;
  QpaBytes file = qpa_container({{1, {qpa_emitter(), qpa_base_shape(late)}},
                                 {2, {qpa_emitter(), qpa_base_shape(ramp)}},
                                 {3, {qpa_emitter(), qpa_base_shape(shared)}}});
  QPAResourceManager* m = load(file);
  ASSERT_EQ(m->getResourceCount(), 3);
  const QPAShapeBlock* a = m->getResource(1)->mBaseShape;
  // The first key lies at frame 5, and the frames before it hold its colour instead of running up
  // from zero.
  for (int f = 0; f <= 5; ++f) EXPECT_EQ(a->mPrmTable[f][3], 40) << f;
  EXPECT_EQ(a->mPrmTable[10][0], 60);
  EXPECT_EQ(a->mEnvTable, nullptr);

  const QPAShapeBlock* b = m->getResource(2)->mBaseShape;
  EXPECT_EQ(b->mPrmTable[5][0], 127);  // 127.5 truncated
  // After the last key, at frame 10, its colour holds up to colour_last. The single environment
  // key fills its whole table in the same way.
  for (int f = 10; f <= 20; ++f) EXPECT_EQ(b->mPrmTable[f][2], 255) << f;
  EXPECT_EQ(b->mEnvTable[20][1], 9);

  const QPAShapeBlock* c = m->getResource(3)->mBaseShape;
  // colour_last is the last frame and not a count: 20 means frames 0 to 20, which makes 21 entries
  // of four bytes.
  EXPECT_EQ(std::memcmp(c->mPrmTable, c->mEnvTable, 21 * 4), 0);
  // With shared keys the environment table is made from the primary keys, so frame 5 holds 127 and
  // not the 9 from env_keys.
  EXPECT_EQ(c->mEnvTable[5][0], 127);
}

TEST_F(QPAResourceManagerTest, ExtraShapeRatesAndFieldFadesAreComputedWithTheirGuards) {
  QpaExtraShape zero;  // alpha-in end 0, alpha-out start 1, scale-in end 0, scale-out start 1
  QpaExtraShape some;
  some.alpha_in_end = 0.25f;
  some.alpha_in = 0.5f;
  some.alpha_base = 1.0f;
  some.alpha_out_start = 0.5f;
  some.alpha_out = 0.0f;
  some.scale_in_end = 0.5f;
  some.scale_in_x = 0.0f;
  some.scale_in_y = 0.5f;
  some.scale_out_start = 0.75f;
  some.scale_out_x = 2.0f;
  some.scale_out_y = 0.0f;
  QpaField fade;
  fade.flags = 4;  // vortex
  fade.enter = 0.25f;
  fade.fade_in_end = 0.5f;
  fade.fade_out_start = 0.5f;
  fade.leave = 0.5f;
  QpaBytes file = qpa_container({basic(1, {qpa_extra_shape(zero)}), basic(2, {qpa_extra_shape(some), qpa_field(fade)})});
  QPAResourceManager* m = load(file);
  ASSERT_EQ(m->getResourceCount(), 2);
  const QPAExtraShapeBlock* z = m->getResource(1)->mExtraShape;
  for (float rate : {z->mAlphaInRate, z->mAlphaOutRate, z->mScaleInRateX, z->mScaleInRateY, z->mScaleOutRateX,
                     z->mScaleOutRateY}) {
    // A rate is a change divided by its span of the lifetime. The spans here have length zero, so
    // each rate falls back to 1 instead of dividing by zero.
    EXPECT_EQ(rate, 1.0f);
  }
  const QPAExtraShapeBlock* s = m->getResource(2)->mExtraShape;
  // Alpha rises from 0.5 to the base of 1.0 within 0.25 of the life: 0.5 / 0.25 = 2. On the way
  // out it is (0 - 1) / (1 - 0.5) = -2.
  EXPECT_FLOAT_EQ(s->mAlphaInRate, 2.0f);
  EXPECT_FLOAT_EQ(s->mAlphaOutRate, -2.0f);
  // Scales run to and from 1: in X (1 - 0) / 0.5 = 2, in Y (1 - 0.5) / 0.5 = 1, out X (2 - 1) / (1
  // - 0.75) = 4, out Y (0 - 1) / 0.25 = -4.
  EXPECT_FLOAT_EQ(s->mScaleInRateX, 2.0f);
  EXPECT_FLOAT_EQ(s->mScaleInRateY, 1.0f);
  EXPECT_FLOAT_EQ(s->mScaleOutRateX, 4.0f);
  EXPECT_FLOAT_EQ(s->mScaleOutRateY, -4.0f);
  const QPAResource* r = m->getResource(2);
  ASSERT_EQ(r->mFieldCount, 1);
  // The fade-in lasts from the enter time to its end: 1 / (0.5 - 0.25) = 4.
  EXPECT_FLOAT_EQ(r->mFields[0]->mFadeInRate, 4.0f);
  EXPECT_EQ(r->mFields[0]->mFadeOutRate, 1.0f);  // leave - fade-out start = 0
  EXPECT_NE(dynamic_cast<QPAFieldVortex*>(r->mFields[0]->mField), nullptr);
  EXPECT_EQ(r->mFields[0]->mDirection[1], -1.0f);
}

TEST_F(QPAResourceManagerTest, SwapTextureReplacesByNameAndReturnsTheImageInUse) {
  QpaBytes file = qpa_container({basic(1, {qpa_texture_table({1, 0})})}, {{"placeholder"}, {"spark"}});
  QPAResourceManager* m = load(file);
  ASSERT_EQ(m->getTextureCount(), 2);
  const QPAResource* r = m->getResource(1);
  // The table {1, 0} translates the resource's own texture numbers into the manager's, so 0 leads
  // to the second texture. Number 2 lies past the end of the table and gives null.
  EXPECT_EQ(m->getTexture(r, 0), m->mTextures[1]);
  EXPECT_EQ(m->getTexture(r, 1), m->mTextures[0]);
  EXPECT_EQ(m->getTexture(r, 2), nullptr);
  const std::uint8_t* original = m->mTextures[1]->mTexture.getHeader();
  ASSERT_NE(original, nullptr);

  EXPECT_EQ(m->swapTexture(original, "Spark"), nullptr);  // case matters
  EXPECT_EQ(m->mTextures[1]->mTexture.getHeader(), original);

  QpaBytes own = qpa_container({}, {{"x"}});
  // With no resources in the container the first image starts 48 bytes in. The manager keeps this
  // pointer and not a copy, so the buffer has to stay alive while it is swapped in.
  const std::uint8_t* mine = own.data() + 16 + 32;
  EXPECT_EQ(m->swapTexture(mine, "spark"), original);
  EXPECT_EQ(m->mTextures[1]->mTexture.getHeader(), mine);
  // Each swap returns the image it displaced, which is all a caller needs to put it back.
  EXPECT_EQ(m->swapTexture(original, "spark"), mine);
  EXPECT_EQ(m->mTextures[1]->mTexture.getHeader(), original);
}

// An 8x4 colour-indexed image (8-bit indices) with 16 palette entries
// behind it.
QpaBytes indexedImage() {
  BeWriter h;
  // The header takes 32 bytes and the 8 x 4 one-byte indices another 32, hence the palette offset
  // of 64 written here. The 16 palette entries of two bytes each then end at 96, where the last
  // padding stops.
  h.u8(9).u8(0).u16(8).u16(4).u8(0).u8(0).u8(1).u8(1).u16(16).u32(64);
  h.pad_to(20);
  h.u8(1).u8(1).u8(0).u8(0).u8(1).u8(0).u16(0).u32(0);  // image right after the header
  h.pad_to(64 + 2 * 16);
  return h.data();
}

TEST_F(QPAResourceManagerTest, PalettesOfIndexedTexturesLiveInTheManagersHeap) {
  QKRExpHeap* particles = QKRExpHeap::create(64u << 10, heap_, false);
  ASSERT_NE(particles, nullptr);
  // If both heaps were the same, a palette wrongly made in the current heap would go unnoticed
  // below.
  ASSERT_EQ(QKRHeap::getCurrentHeap(), heap_);  // the manager's heap is not the current one
  QpaBytes file = qpa_container({basic(1)}, {{"plain"}, {"indexed", indexedImage()}});
  auto* m = new (particles, 4) QPAResourceManager(file.data(), static_cast<std::uint32_t>(file.size()), particles);
  ASSERT_EQ(m->getTextureCount(), 2);
  EXPECT_EQ(m->mTextures[0]->mTexture.getPalette(), nullptr);
  const QUTPalette* palette = m->mTextures[1]->mTexture.getPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(QKRHeap::findFromRoot(palette), particles);
  EXPECT_EQ(palette->getCount(), 16);

  // An indexed image put in place of a direct one gets its palette there
  // too, so dropping the heap whole takes every palette with it.
  const std::uint8_t* indexed = m->mTextures[1]->mTexture.getHeader();
  ASSERT_NE(m->swapTexture(indexed, "plain"), nullptr);
  ASSERT_NE(m->mTextures[0]->mTexture.getPalette(), nullptr);
  // Both textures now use the same image, but each has a palette object of its own.
  EXPECT_NE(m->mTextures[0]->mTexture.getPalette(), palette);
  EXPECT_EQ(QKRHeap::findFromRoot(m->mTextures[0]->mTexture.getPalette()), particles);
  // The manager is not deleted first: it lives in this heap along with its palettes and goes with
  // it.
  particles->destroy();
}

// The report is a piece of the expected message, searched for as a substring, so a row fixes the
// telling words and not the full text.
struct Refusal {
  const char* name;
  std::vector<QpaResource> resources;
  const char* report;
};

TEST_F(QPAResourceManagerTest, BrokenDataLeavesTheManagerEmptyAndSaysWhy) {
  QpaEmitter volume7;
  volume7.flags = 7u << 8;
  QpaEmitter line1;
  // Volume 6 is the line and 2 asks for fixed intervals. A single point leaves no interval,
  // because spacing needs two ends.
  line1.flags = 6u << 8 | 2;
  line1.divisions = 1;
  QpaField kind9;
  kind9.flags = 9;
  QpaShape reverse1;
  // The lowest bit turns the texture animation on, and the type, here 2, starts at bit 2.
  reverse1.tex_anim = 1 | 2 << 2;
  reverse1.tex_keys = {0};
  QpaShape shape11;
  shape11.flags = 11;
  QpaShape colourKeys;
  colourKeys.colour_anim = 0x02;
  colourKeys.colour_last = 4;
  QpaExtraShape cycle0;
  // The X scale is animated with a cycle of 0 frames, in which no position can be worked out.
  cycle0.flags = 1 | 1u << 8;
  cycle0.cycle_x = 0;
  // A number after the block list is the count of fields given in the resource's head, and a
  // second one that of key curves; both are set below the blocks really present. A block of size 0
  // has to be refused because a walk that advances by block size would never move on. The short
  // block has 40 bytes of data behind an 8-byte head, hence the 48.
  const std::vector<Refusal> rows = {
      {"volume type 7", {{1, {qpa_emitter(volume7), qpa_base_shape()}}}, "volume type 7 (0 to 6)"},
      {"field kind 9", {basic(1, {qpa_field(kind9)})}, "field kind 9 (0 to 8)"},
      {"fields above the head", {{1, {qpa_emitter(), qpa_base_shape(), qpa_field(), qpa_field()}, 1}},
       "more than the 1 field blocks"},
      {"keys above the head", {{1, {qpa_emitter(), qpa_base_shape(), qpa_key(0, {{0, 1, 0, 0}})}, 0, 0}},
       "more than the 0 key curves"},
      {"block size 0", {basic(1, {QpaBytes{'F', 'O', 'O', '1', 0, 0, 0, 0}})}, "has size 0"},
      {"fixed-interval line of one", {{1, {qpa_emitter(line1), qpa_base_shape()}}}, "division count of 1"},
      {"no emitter block", {{1, {qpa_base_shape()}}}, "lacks its BEM1 block"},
      {"no shape block", {{1, {qpa_emitter()}}}, "lacks its BSP1 block"},
      {"key curve without keys", {basic(1, {qpa_key(0, {})})}, "key curve with 0 keys"},
      {"reverse texture of one key", {{1, {qpa_emitter(), qpa_base_shape(reverse1)}}}, "type 2 with 1 keys"},
      {"shape 11", {{1, {qpa_emitter(), qpa_base_shape(shape11)}}}, "BSP1 shape 11"},
      {"colour animation without keys", {{1, {qpa_emitter(), qpa_base_shape(colourKeys)}}},
       "animated primary colour without keys"},
      {"scale cycle 0", {basic(1, {qpa_extra_shape(cycle0)})}, "X scale cycle 0"},
      {"short emitter block", {basic(1, {qpa_block("BEM1", QpaBytes(40))})}, "is 48 bytes, shorter than its"},
  };
  for (const Refusal& row : rows) {
    kit().captureReports();
    QpaBytes file = qpa_container(row.resources);
    QPAResourceManager* m = load(file);
    EXPECT_EQ(m->getResourceCount(), 0) << row.name;
    EXPECT_EQ(m->getResource(1), nullptr) << row.name;
    EXPECT_NE(kit().reports().find(row.report), std::string::npos) << row.name << ": " << kit().reports();
  }
}

TEST_F(QPAResourceManagerTest, UnknownBlocksAreSkippedAndTruncatedContainersRefused) {
  QpaBytes file = qpa_container({basic(1, {qpa_block("ZZZ9", QpaBytes(12, 0xEE))})}, {{"t"}});
  // Taken before loading, which rewrites the buffer: the truncated copies must start from
  // unconverted data.
  QpaBytes whole = file;
  QPAResourceManager* m = load(file);
  EXPECT_NE(m->getResource(1), nullptr);
  // The last cut drops a single byte, so even the smallest loss at the end has to be noticed.
  for (std::size_t cut : {std::size_t(20), std::size_t(100), whole.size() - 1}) {
    kit().captureReports();
    QpaBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    QPAResourceManager* p = load(part);
    EXPECT_EQ(p->getResourceCount(), 0) << cut;
    EXPECT_NE(kit().reports().find("QPAResourceManager: "), std::string::npos) << cut;
  }
}

}  // namespace
