// Read-backs of the vertex descriptor and formats, line and point sizes,
// processor status and FIFO objects.
#include "vesper/vx/query.h"

#include <gtest/gtest.h>

#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

// Sets state through the API and reads it back through the getters. No case runs the decoder, so
// the answers come from what the setters keep on the calling side. The list getters fill an array
// owned by the caller; the arrays here are one entry longer than needed, with a marker in the last
// entry that an overrun would destroy.
class QueryTest : public VxApiTest {};

VXAttrType desc(VXAttr attr) {
  VXAttrType t;
  get_vtx_desc(attr, &t);
  return t;
}

TEST_F(QueryTest, ClearedDescriptorReportsOnlyThePosition) {
  clear_vtx_desc();
  VXVtxDescList list[24];
  list[23].attr = VX_VA_PNMTXIDX;  // must stay untouched
  get_vtx_descv(list);
  // Entry i holds attribute i from 0 to 20. The binormal attribute follows at 21 and VX_VA_NULL
  // closes the list at 22, so a caller can loop until it meets the null attribute.
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(list[i].attr, static_cast<VXAttr>(i));
    EXPECT_EQ(list[i].type, i == VX_VA_POS ? VX_DIRECT : VX_NONE) << "attribute " << i;
  }
  EXPECT_EQ(list[21].attr, VX_VA_NBT);
  EXPECT_EQ(list[21].type, VX_NONE);
  EXPECT_EQ(list[22].attr, VX_VA_NULL);
  EXPECT_EQ(list[23].attr, VX_VA_PNMTXIDX) << "23 entries, no more";
}

TEST_F(QueryTest, DescriptorReportsEachAttributesField) {
  clear_vtx_desc();
  set_vtx_desc(VX_VA_PNMTXIDX, VX_DIRECT);
  set_vtx_desc(VX_VA_TEX7MTXIDX, VX_DIRECT);
  set_vtx_desc(VX_VA_POS, VX_INDEX16);
  set_vtx_desc(VX_VA_NRM, VX_INDEX8);
  set_vtx_desc(VX_VA_CLR1, VX_INDEX8);
  set_vtx_desc(VX_VA_TEX7, VX_INDEX16);
  struct Case {
    VXAttr attr;
    VXAttrType type;
  };
  // Attributes left unset sit next to ones that were set, so a field read one place off gives a
  // wrong type. A matrix array has no descriptor field and reports VX_NONE.
  for (const Case c : {Case{VX_VA_PNMTXIDX, VX_DIRECT}, Case{VX_VA_TEX0MTXIDX, VX_NONE},
                       Case{VX_VA_TEX7MTXIDX, VX_DIRECT}, Case{VX_VA_POS, VX_INDEX16},
                       Case{VX_VA_NRM, VX_INDEX8}, Case{VX_VA_NBT, VX_NONE},
                       Case{VX_VA_CLR0, VX_NONE}, Case{VX_VA_CLR1, VX_INDEX8},
                       Case{VX_VA_TEX7, VX_INDEX16}, Case{VX_POS_MTX_ARRAY, VX_NONE}}) {
    EXPECT_EQ(desc(c.attr), c.type) << "attribute " << c.attr;
  }
  // The binormal attribute shares the normal's field but reports it only
  // when it is declared itself.
  set_vtx_desc(VX_VA_NRM, VX_NONE);
  set_vtx_desc(VX_VA_NBT, VX_DIRECT);
  EXPECT_EQ(desc(VX_VA_NRM), VX_NONE);
  EXPECT_EQ(desc(VX_VA_NBT), VX_DIRECT);
}

TEST_F(QueryTest, FormatsReportCountTypeAndFraction) {
  set_vtx_attr_fmt(3, VX_VA_POS, VX_POS_XYZ, VX_S16, 5);
  set_vtx_attr_fmt(3, VX_VA_CLR1, VX_CLR_RGBA, VX_RGBA8, 0);
  set_vtx_attr_fmt(3, VX_VA_TEX5, VX_TEX_ST, VX_S16, 8);
  set_vtx_attr_fmt(3, VX_VA_TEX0, VX_TEX_S, VX_U8, 31);
  // The normals use formats of their own because a format has a single normal field, shared by
  // VX_VA_NRM and VX_VA_NBT. Format 5 is therefore set through one name and read back through
  // both.
  set_vtx_attr_fmt(4, VX_VA_NRM, VX_NRM_XYZ, VX_S16, 0);
  set_vtx_attr_fmt(5, VX_VA_NBT, VX_NRM_NBT3, VX_S8, 0);
  set_vtx_attr_fmt(6, VX_VA_NRM, VX_NRM_NBT, VX_F32, 0);
  struct Case {
    uint32_t format;
    VXAttr attr;
    uint32_t cnt, type, frac;
  };
  // The fraction passed for a normal is not what comes back: S16 implies 14 bits, so 1.0 is stored
  // as 16384, and S8 implies 6, so 1.0 is 64.
  const Case cases[] = {
      {3, VX_VA_POS, VX_POS_XYZ, VX_S16, 5},
      {3, VX_VA_CLR1, VX_CLR_RGBA, VX_RGBA8, 0},
      {3, VX_VA_TEX5, VX_TEX_ST, VX_S16, 8},
      {3, VX_VA_TEX0, VX_TEX_S, VX_U8, 31},
      {4, VX_VA_NRM, VX_NRM_XYZ, VX_S16, 14},  // fraction implied by the type
      {5, VX_VA_NBT, VX_NRM_NBT3, VX_S8, 6},
      {5, VX_VA_NRM, VX_NRM_NBT3, VX_S8, 6},
      {6, VX_VA_NRM, VX_NRM_NBT, VX_F32, 0},
      {3, VX_VA_PNMTXIDX, 1, 0, 0},  // no format field
  };
  for (const Case& c : cases) {
    // Left uninitialised on purpose: the getter must fill all three, even for an attribute without
    // a format field.
    VXCompCnt cnt;
    VXCompType type;
    uint8_t frac;
    get_vtx_attr_fmt(c.format, c.attr, &cnt, &type, &frac);
    EXPECT_EQ(cnt, c.cnt) << "format " << c.format << " attribute " << c.attr;
    EXPECT_EQ(type, c.type) << "format " << c.format << " attribute " << c.attr;
    EXPECT_EQ(frac, c.frac) << "format " << c.format << " attribute " << c.attr;
  }

  VXVtxAttrFmtList list[14];
  list[13].attr = VX_VA_PNMTXIDX;
  get_vtx_attr_fmtv(3, list);
  // The list starts at the position, followed by the normal, two colours and eight texture
  // coordinates, so texture 5 is entry 4 + 5 = 9 and the null entry is 12.
  EXPECT_EQ(list[0].attr, VX_VA_POS);
  EXPECT_EQ(list[0].frac, 5);
  EXPECT_EQ(list[9].attr, VX_VA_TEX5);
  EXPECT_EQ(list[9].type, VX_S16);
  EXPECT_EQ(list[12].attr, VX_VA_NULL);
  EXPECT_EQ(list[13].attr, VX_VA_PNMTXIDX) << "13 entries, no more";
}

TEST_F(QueryTest, LineAndPointSizesReadBack) {
  // Both sizes live in one register word, so setting the point size must leave the line's fields
  // alone. Four different values make a mix-up visible.
  set_line_width(9, 3);
  set_point_size(12, 5);
  uint8_t width, size;
  uint32_t line_offset, point_offset;
  get_line_width(&width, &line_offset);
  get_point_size(&size, &point_offset);
  EXPECT_EQ(width, 9);
  EXPECT_EQ(line_offset, 3u);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(point_offset, 5u);
}

TEST_F(QueryTest, ProcessorIsIdleAndFifoObjectsAreOnlyKept) {
  start_clean();
  // Each flag starts as the opposite of the expected answer, so an output that is never written
  // fails the check.
  bool overflow = true, underflow = true, read_idle = false, cmd_idle = true, brk = true;
  get_gp_status(&overflow, &underflow, &read_idle, &cmd_idle, &brk);
  EXPECT_FALSE(overflow);
  EXPECT_FALSE(underflow);
  EXPECT_TRUE(read_idle);
  EXPECT_FALSE(cmd_idle);
  EXPECT_FALSE(brk);

  // The addresses are mere numbers with no memory behind them, so none of these calls may
  // dereference them.
  VXFifoObj fifo{reinterpret_cast<void*>(0x1000), 64};
  init_fifo_base(&fifo, reinterpret_cast<void*>(0x2000), 128);
  init_fifo_ptrs(&fifo, &fifo, &fifo);
  save_cpu_fifo(&fifo);
  EXPECT_EQ(fifo.base, reinterpret_cast<void*>(0x1000)) << "never touched";
  void* read = &fifo;
  void* write = &fifo;
  get_fifo_ptrs(&fifo, &read, &write);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(write, nullptr);
  // The two pointers are kept apart and handed back as given, null included.
  set_cpu_fifo(&fifo);
  set_gp_fifo(nullptr);
  EXPECT_EQ(get_cpu_fifo(), &fifo);
  EXPECT_EQ(get_gp_fifo(), nullptr);
  EXPECT_TRUE(written().empty());
}

}  // namespace
}  // namespace vesper::vx::test
