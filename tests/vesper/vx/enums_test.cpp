// VX enumeration names and the attribute-size lookups.
#include "vesper/vx/enums.h"

#include <gtest/gtest.h>

#include <vector>

#include "vx/enum_format.h"

namespace vesper::vx {
namespace {

// Checks the lookups and formatters for vertex attributes, whose type and count codes mean
// different things depending on the attribute. Code 1 as a type is VX_RGB8 with 3 bytes for a
// colour, but VX_S8 with 1 byte for a position. The lookups therefore need the attribute as well,
// while the formatters see only the code and print each name it can have. Unsupported pairs end
// the process in the lookups, whereas unknown codes are merely printed as numbers.
TEST(VxEnums, ComponentSizesAndCounts) {
  EXPECT_EQ(comp_type_size(VX_VA_CLR0, VX_RGB8), 3);
  EXPECT_EQ(comp_type_size(VX_VA_CLR1, VX_RGBA8), 4);
  EXPECT_EQ(comp_type_size(VX_VA_POS, VX_S16), 2);
  // A matrix index is one byte whatever the type, so even the undefined code 99 is accepted.
  EXPECT_EQ(comp_type_size(VX_VA_TEX0MTXIDX, static_cast<VXCompType>(99)), 1);
  EXPECT_EQ(comp_type_size(VX_VA_TEX3, VX_F32), 4);
  EXPECT_EQ(comp_cnt_count(VX_VA_NRM, VX_NRM_NBT3), 9);
  EXPECT_EQ(comp_cnt_count(VX_VA_NRM, VX_NRM_XYZ), 3);
  EXPECT_EQ(comp_cnt_count(VX_VA_POS, VX_POS_XY), 2);
  EXPECT_EQ(comp_cnt_count(VX_VA_TEX7, VX_TEX_ST), 2);
  // A colour counts as one packed component, so the count code is ignored here too.
  EXPECT_EQ(comp_cnt_count(VX_VA_CLR1, static_cast<VXCompCnt>(7)), 1);
  EXPECT_EQ(color_channel_index(VX_ALPHA1), 1);
  EXPECT_EQ(color_channel_index(VX_COLOR0A0), 0);
}

// Each EXPECT_DEATH runs its statement in a child process, so the checks after a fatal call still
// run.
TEST(VxEnums, UnsupportedValuesAreFatalAndNamed) {
  EXPECT_DEATH(comp_type_size(VX_VA_POS, VX_RGBA8),
               "comp_type_size: Unsupported component type VX_RGBA8");
  EXPECT_DEATH(comp_cnt_count(VX_VA_POS, VX_NRM_NBT3),
               "comp_cnt_count: Unsupported attr/cnt VX_VA_POS VX_NRM_NBT3");
  // VX_VA_NBT is a named attribute, but the count lookup has no case for it, even with a normal
  // count.
  EXPECT_DEATH(comp_cnt_count(VX_VA_NBT, VX_NRM_NBT), "Unsupported attr/cnt VX_VA_NBT");
  EXPECT_DEATH(color_channel_index(VX_COLOR_ZERO), "unimplemented color channel 6");
}

TEST(VxEnums, FormattersUseNamesFallbacksAndWidths) {
  EXPECT_EQ(fmt::format("{}", static_cast<VXAttr>(30)), "VXAttr(30)");
  EXPECT_EQ(fmt::format("{}", VX_VA_NULL), "VX_VA_NULL");
  EXPECT_EQ(fmt::format("{:>12}", VX_VA_NRM), "   VX_VA_NRM");
  // The width can itself be an argument: nine characters filled to 11 leave two asterisks.
  EXPECT_EQ(fmt::format("{:*<{}}", VX_VA_POS, 11), "VX_VA_POS**");
  // One code shared by four attribute kinds prints all four names, joined by bars.
  EXPECT_EQ(fmt::format("{}", VX_POS_XYZ), "VX_POS_XYZ|VX_NRM_NBT|VX_CLR_RGBA|VX_TEX_ST");
  EXPECT_EQ(fmt::format("{}", static_cast<VXCompType>(6)), "VXCompType(6)");
  EXPECT_EQ(fmt::format("{}", VX_COLOR_NULL), "VX_COLOR_NULL");
  EXPECT_EQ(fmt::format("{}", static_cast<VXChannelID>(9)), "VXChannelID(9)");
}

TEST(VxEnums, SizeAndCountTablesCoverEveryValue) {
  // Indexed by type code: 16-bit, 24-bit and 32-bit colours, then the 4-bit, 6-bit and 8-bit per
  // channel RGBA forms.
  const uint8_t color_sizes[6] = {2, 3, 4, 2, 3, 4};
  const uint8_t other_sizes[5] = {1, 1, 2, 2, 4};
  for (uint32_t t = 0; t < 6; ++t) {
    const auto type = static_cast<VXCompType>(t);
    // Even codes go through colour 0 and odd ones through colour 1, so both attributes are
    // exercised.
    EXPECT_EQ(comp_type_size(t % 2 == 0 ? VX_VA_CLR0 : VX_VA_CLR1, type), color_sizes[t]) << t;
    EXPECT_EQ(comp_type_size(VX_VA_PNMTXIDX, type), 1) << t;
    // Code 5 exists only as a colour format and is fatal for these attributes.
    if (t < 5) {
      for (VXAttr attr : {VX_VA_POS, VX_VA_NRM, VX_VA_TEX5}) {
        EXPECT_EQ(comp_type_size(attr, type), other_sizes[t]) << attr << " " << t;
      }
    }
  }
  struct Case {
    VXAttr attr;
    std::vector<uint8_t> counts;  // components for count 0, 1, ...
  };
  // Normal codes 1 and 2 both give nine components, because either way normal, binormal and
  // tangent are present.
  const Case cases[] = {
      {VX_VA_POS, {2, 3}},           {VX_VA_NRM, {3, 9, 9}},        {VX_VA_TEX0, {1, 2}},
      {VX_VA_TEX6, {1, 2}},          {VX_VA_PNMTXIDX, {1, 1, 1, 1}}, {VX_VA_TEX7MTXIDX, {1, 1}},
      {VX_VA_CLR0, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    for (uint32_t n = 0; n < c.counts.size(); ++n) {
      EXPECT_EQ(comp_cnt_count(c.attr, static_cast<VXCompCnt>(n)), c.counts[n]) << c.attr << " " << n;
    }
  }
  // Together with the two channels in the first test, this covers codes 0 to 5, those that map to
  // a colour register.
  EXPECT_EQ(color_channel_index(VX_COLOR0), 0);
  EXPECT_EQ(color_channel_index(VX_ALPHA0), 0);
  EXPECT_EQ(color_channel_index(VX_COLOR1), 1);
  EXPECT_EQ(color_channel_index(VX_COLOR1A1), 1);
}

TEST(VxEnums, EveryValueHasItsName) {
  // Position in the table is the numeric value, so inserting or reordering an attribute shifts the
  // names and fails here.
  const char* attrs[] = {
      "VX_VA_PNMTXIDX",   "VX_VA_TEX0MTXIDX", "VX_VA_TEX1MTXIDX", "VX_VA_TEX2MTXIDX",
      "VX_VA_TEX3MTXIDX", "VX_VA_TEX4MTXIDX", "VX_VA_TEX5MTXIDX", "VX_VA_TEX6MTXIDX",
      "VX_VA_TEX7MTXIDX", "VX_VA_POS",        "VX_VA_NRM",        "VX_VA_CLR0",
      "VX_VA_CLR1",       "VX_VA_TEX0",       "VX_VA_TEX1",       "VX_VA_TEX2",
      "VX_VA_TEX3",       "VX_VA_TEX4",       "VX_VA_TEX5",       "VX_VA_TEX6",
      "VX_VA_TEX7",       "VX_POS_MTX_ARRAY", "VX_NRM_MTX_ARRAY", "VX_TEX_MTX_ARRAY",
      "VX_LIGHT_ARRAY",   "VX_VA_NBT",
  };
  for (uint32_t v = 0; v < 26; ++v) EXPECT_EQ(fmt::format("{}", static_cast<VXAttr>(v)), attrs[v]);
  EXPECT_EQ(fmt::format("{}", static_cast<VXAttr>(26)), "VXAttr(26)");
  EXPECT_EQ(fmt::format("{}", VX_POS_XY), "VX_POS_XY|VX_NRM_XYZ|VX_CLR_RGB|VX_TEX_S");
  EXPECT_EQ(fmt::format("{}", VX_NRM_NBT3), "VX_NRM_NBT3");
  EXPECT_EQ(fmt::format("{}", static_cast<VXCompCnt>(3)), "VXCompCnt(3)");
  const char* types[] = {"VX_U8|VX_RGB565", "VX_S8|VX_RGB8",   "VX_U16|VX_RGBX8",
                         "VX_S16|VX_RGBA4", "VX_F32|VX_RGBA6", "VX_RGBA8"};
  for (uint32_t v = 0; v < 6; ++v) {
    EXPECT_EQ(fmt::format("{}", static_cast<VXCompType>(v)), types[v]);
  }
  const char* channels[] = {"VX_COLOR0",   "VX_COLOR1",     "VX_ALPHA0",     "VX_ALPHA1",
                            "VX_COLOR0A0", "VX_COLOR1A1",   "VX_COLOR_ZERO", "VX_ALPHA_BUMP",
                            "VX_ALPHA_BUMPN"};
  // Codes 6 to 8 have names even though the index lookup rejects code 6.
  for (uint32_t v = 0; v < 9; ++v) {
    EXPECT_EQ(fmt::format("{}", static_cast<VXChannelID>(v)), channels[v]);
  }
}

}  // namespace
}  // namespace vesper::vx
