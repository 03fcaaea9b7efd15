// VX enumeration names and the attribute-size lookups.
#include "vesper/vx/enums.h"

#include <gtest/gtest.h>

#include "vx/enum_format.h"

namespace vesper::vx {
namespace {

TEST(VxEnums, ComponentSizesAndCounts) {
  EXPECT_EQ(comp_type_size(VX_VA_CLR0, VX_RGB8), 3);
  EXPECT_EQ(comp_type_size(VX_VA_CLR1, VX_RGBA8), 4);
  EXPECT_EQ(comp_type_size(VX_VA_POS, VX_S16), 2);
  EXPECT_EQ(comp_type_size(VX_VA_TEX0MTXIDX, static_cast<VXCompType>(99)), 1);
  EXPECT_EQ(comp_type_size(VX_VA_TEX3, VX_F32), 4);
  EXPECT_EQ(comp_cnt_count(VX_VA_NRM, VX_NRM_NBT3), 9);
  EXPECT_EQ(comp_cnt_count(VX_VA_NRM, VX_NRM_XYZ), 3);
  EXPECT_EQ(comp_cnt_count(VX_VA_POS, VX_POS_XY), 2);
  EXPECT_EQ(comp_cnt_count(VX_VA_TEX7, VX_TEX_ST), 2);
  EXPECT_EQ(comp_cnt_count(VX_VA_CLR1, static_cast<VXCompCnt>(7)), 1);
  EXPECT_EQ(color_channel_index(VX_ALPHA1), 1);
  EXPECT_EQ(color_channel_index(VX_COLOR0A0), 0);
}

TEST(VxEnums, UnsupportedValuesAreFatalAndNamed) {
  EXPECT_DEATH(comp_type_size(VX_VA_POS, VX_RGBA8),
               "comp_type_size: Unsupported component type VX_RGBA8");
  EXPECT_DEATH(comp_cnt_count(VX_VA_POS, VX_NRM_NBT3),
               "comp_cnt_count: Unsupported attr/cnt VX_VA_POS VX_NRM_NBT3");
  EXPECT_DEATH(comp_cnt_count(VX_VA_NBT, VX_NRM_NBT), "Unsupported attr/cnt VX_VA_NBT");
  EXPECT_DEATH(color_channel_index(VX_COLOR_ZERO), "unimplemented color channel 6");
}

TEST(VxEnums, FormattersUseNamesFallbacksAndWidths) {
  EXPECT_EQ(fmt::format("{}", static_cast<VXAttr>(30)), "VXAttr(30)");
  EXPECT_EQ(fmt::format("{}", VX_VA_NULL), "VX_VA_NULL");
  EXPECT_EQ(fmt::format("{:>12}", VX_VA_NRM), "   VX_VA_NRM");
  EXPECT_EQ(fmt::format("{:*<{}}", VX_VA_POS, 11), "VX_VA_POS**");
  EXPECT_EQ(fmt::format("{}", VX_POS_XYZ), "VX_POS_XYZ|VX_NRM_NBT|VX_CLR_RGBA|VX_TEX_ST");
  EXPECT_EQ(fmt::format("{}", static_cast<VXCompType>(6)), "VXCompType(6)");
  EXPECT_EQ(fmt::format("{}", VX_COLOR_NULL), "VX_COLOR_NULL");
  EXPECT_EQ(fmt::format("{}", static_cast<VXChannelID>(9)), "VXChannelID(9)");
}

}  // namespace
}  // namespace vesper::vx
