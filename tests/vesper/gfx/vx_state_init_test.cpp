// The initial decoded VX state.
#include "gfx/vx_state_init.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/pipeline/vx_config.h"
#include "vx/command_ids.h"

namespace vesper::gfx {
namespace {

// Writes odd values into a VxState, runs init_vx_state over it and compares the result with the
// expected start values. The first test samples single fields, while the second sweeps whole
// arrays through a table of getters and then spot-checks a default-constructed record. The last
// test works on the shared record behind vx::state() instead of a local one, carries it into a
// pipeline configuration and passes that to check_pipeline_config. Because that record outlives
// the test, it is reset at both ends.
TEST(VxStateInit, InitialValues) {
  vx::VxState s;
  s.fog.a = 3;
  s.tex_maps[2].format = 4;
  init_vx_state(s);
  EXPECT_EQ(s.fog.b, 0.5f);
  EXPECT_EQ(s.fog.a, 0.0f);
  EXPECT_EQ(s.cull_mode, 2u);
  EXPECT_EQ(s.blend_src, 4u);
  EXPECT_EQ(s.blend_dst, 5u);
  EXPECT_EQ(s.depth_func, 3u);
  EXPECT_EQ(s.clear_color[3], 1.0f);
  EXPECT_EQ(s.clear_depth, 0xFFFFFFu);
  EXPECT_EQ(s.alpha_func0, 7u);
  EXPECT_EQ(s.alpha_func1, 7u);
  EXPECT_EQ(s.channel_ctrl[3].atten_fn, 2u);
  EXPECT_EQ(s.tev_stages[15].color_in[3], 15u);
  EXPECT_EQ(s.tev_stages[15].alpha_in[0], 7u);
  EXPECT_EQ(s.tev_stages[0].color_clamp, 1);
  EXPECT_EQ(s.swap_tables[2], (std::array<uint32_t, 4>{1, 1, 1, 3}));
  EXPECT_EQ(s.arrays[25].host_order, 1);
  EXPECT_EQ(s.depth_test + s.depth_update + s.color_update + s.alpha_update, 4);
  EXPECT_EQ(s.game_viewport[3], 480.0f);
  EXPECT_EQ(s.game_viewport[5], 1.0f);
  EXPECT_EQ(s.game_scissor[2], 640);
  EXPECT_EQ(s.vtx_size_cache_fmt, vx::kNoVertexFormat);
  EXPECT_EQ(s.dirty, 0x0F);
  EXPECT_EQ(s.bp_regs[vx::BP_REG_MASK_ID], 0x00FFFFFFu);
  EXPECT_EQ(s.bp_regs[0], 0u);
  // Goes through the whole array, so it also reaches tex_maps[2], whose format was set to 4 before
  // the call and has to read 0xFFFFFFFF now.
  for (const vx::TexMap& m : s.tex_maps) {
    EXPECT_EQ(m.image0, 0xFFFFFFFFu);
    EXPECT_EQ(m.format, 0xFFFFFFFFu);
    EXPECT_EQ(m.id, 0u);
  }
  EXPECT_EQ(s.tluts[19].address, 0u);
}

// Selectors, generators and vertex formats start at "none", the 2x4
// identity and zero, whatever the record held before.
TEST(VxStateInit, SelectorGeneratorAndVertexFormatDefaults) {
  vx::VxState s;
  // The value 3 differs from the expected 0xFF, so a stage that init_vx_state skipped would fail
  // the sweep below.
  for (vx::TevStage& t : s.tev_stages) t.tex_coord = t.tex_map = t.channel = 3;
  for (vx::TexGen& g : s.tex_gens) g = {0, 4, 30, 67, 1, 2};
  // The attribute rows reach this entry at flat index 7 * VX_VA_MAX_ATTR + VX_VA_TEX7, where
  // count, type and fraction must all be back at 0.
  s.vtx_fmts[7][VX_VA_TEX7] = {1, 4, 7};
  init_vx_state(s);
  struct Field {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. Returning uint32_t
    // lets one loop compare members of different types.
    uint32_t (*get)(const vx::VxState&, size_t);
    size_t count;
    uint32_t expected;
  };
  const Field fields[] = {
      {"stage texture coordinate",
       [](const vx::VxState& v, size_t i) { return v.tev_stages[i].tex_coord; }, 16, 0xFF},
      {"stage texture map", [](const vx::VxState& v, size_t i) { return v.tev_stages[i].tex_map; },
       16, 0xFF},
      {"stage channel", [](const vx::VxState& v, size_t i) { return v.tev_stages[i].channel; }, 16,
       0xFF},
      {"generator type", [](const vx::VxState& v, size_t i) { return v.tex_gens[i].kind; }, 8, 1},
      {"generator source", [](const vx::VxState& v, size_t i) { return v.tex_gens[i].source; }, 8,
       21},
      {"generator matrix", [](const vx::VxState& v, size_t i) { return v.tex_gens[i].mtx_row; }, 8,
       60},
      {"generator post matrix",
       [](const vx::VxState& v, size_t i) { return v.tex_gens[i].post_row; }, 8, 125},
      {"generator normalise",
       [](const vx::VxState& v, size_t i) { return uint32_t{v.tex_gens[i].normalize}; }, 8, 0},
      {"generator emboss row",
       [](const vx::VxState& v, size_t i) { return uint32_t{v.tex_gens[i].emboss_row}; }, 8, 0},
      {"attribute count",
       [](const vx::VxState& v, size_t i) {
         // One flat index covers both dimensions: the quotient picks the format and the remainder
         // the attribute. For example, i = VX_VA_MAX_ATTR + 2 reads attribute 2 of format 1.
         return v.vtx_fmts[i / VX_VA_MAX_ATTR][i % VX_VA_MAX_ATTR].count;
       },
       8 * VX_VA_MAX_ATTR, 0},
      {"attribute type",
       [](const vx::VxState& v, size_t i) {
         return v.vtx_fmts[i / VX_VA_MAX_ATTR][i % VX_VA_MAX_ATTR].type;
       },
       8 * VX_VA_MAX_ATTR, 0},
      {"attribute fraction",
       [](const vx::VxState& v, size_t i) {
         return uint32_t{v.vtx_fmts[i / VX_VA_MAX_ATTR][i % VX_VA_MAX_ATTR].frac};
       },
       8 * VX_VA_MAX_ATTR, 0},
  };
  for (const Field& f : fields) {
    for (size_t i = 0; i < f.count; ++i) EXPECT_EQ(f.get(s, i), f.expected) << f.what << " " << i;
  }
  // A fresh record means the same as the struct's own defaults.
  const vx::VxState fresh;
  EXPECT_EQ(fresh.tev_stages[9].channel, s.tev_stages[9].channel);
  EXPECT_EQ(fresh.tev_stages[9].tex_coord, s.tev_stages[9].tex_coord);
  EXPECT_EQ(fresh.tex_gens[5].post_row, s.tex_gens[5].post_row);
  EXPECT_EQ(fresh.tex_gens[5].mtx_row, s.tex_gens[5].mtx_row);
}

// The pipeline key of the initial state (one stage, one generator, both
// untouched) is the same as the key's own defaults for them, and keys
// stored with the earlier selector values (coordinate 0, channel "zero")
// are still accepted when read back.
TEST(VxStateInit, PipelineKeysOfTheInitialStateAndStoredOnesAreAccepted) {
  vx::reset_state();
  vx::VxState& s = vx::state();
  // populate_pipeline_config is handed no state, so these settings must be in the shared record
  // before it is called.
  s.num_tev_stages = 1;
  s.num_tex_gens = 1;
  s.vtx_desc[VX_VA_POS] = VX_DIRECT;
  s.vtx_fmts[0][VX_VA_POS] = {1, 4, 0};  // three f32
  vx::PipelineConfig c;
  vx::populate_pipeline_config(c, VX_TRIANGLES, 0);
  const vx::PipelineConfig def = vx::default_pipeline_config();
  // memcmp compares the whole object representation, padding included, so a stray byte fails even
  // when all members are equal.
  EXPECT_EQ(
      std::memcmp(&c.shader.tevStages[0], &def.shader.tevStages[0], sizeof c.shader.tevStages[0]),
      0);
  EXPECT_EQ(std::memcmp(&c.shader.texGens[0], &def.shader.texGens[0], sizeof c.shader.texGens[0]),
            0);
  EXPECT_EQ(vx::check_pipeline_config(c), "");
  vx::PipelineConfig stored = c;
  stored.shader.tevStages[0].texCoord = 0;
  stored.shader.tevStages[0].channel = VX_COLOR_ZERO;
  // Against the start values swept above (1, 21, 60, 125, 0, 0), just the second number differs: 4
  // in place of 21.
  stored.shader.texGens[0] = {1, 4, 60, 125, 0, 0, {}};
  EXPECT_EQ(vx::check_pipeline_config(stored), "");
  // Leaves no stage, generator or position setting behind for a later test in the same process.
  vx::reset_state();
}

}  // namespace
}  // namespace vesper::gfx
