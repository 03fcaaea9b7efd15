// VX render pipelines on lavapipe: seeded keys build for the scene layout,
// resolution builds each id once, a stress run builds 200 pipelines on the
// worker while frames record and another thread creates textures, and a
// second start finds every key in the cache, builds them before the first
// request and writes no new rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pipeline/pipelines.h"
#include "gfx/pipeline/vx_render_pipeline.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/shader/config_corpus.h"
#include "vesper/gpu/gpu_fixture.h"

namespace vesper::gfx {
namespace {

// Runs VX pipeline builds on a real device in two ways: directly through build_vx_pipelines, to
// see which pipelines a key yields, and through request_pipeline and resolve_pipeline, to see how
// often ids are built and what reaches the cache file. Keys come from a seeded corpus. The built
// counter in pipeline_progress() and the row count read here from SQLite are the evidence, so a
// test waits for outstanding builds before it reads the counter for its final check.
int64_t rows(const std::filesystem::path& db) {
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  sqlite3_stmt* st = nullptr;
  // Stays -1 when the statement can't be prepared or gives no row, so a failed read never looks
  // like an empty table.
  int64_t n = -1;
  if (sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM pipeline_cache", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    n = sqlite3_column_int64(st, 0);
  }
  // The statement has to be finalized before the close, because sqlite3_close refuses a connection
  // that still has one.
  sqlite3_finalize(st);
  sqlite3_close(handle);
  return n;
}

class VxPipelinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = test::vulkan_config();
    // Kept in a member because the config takes only a raw pointer; a temporary string would leave
    // both paths dangling.
    config_path_ = dir_.path().string();
    config_.configPath = config_path_.c_str();
    config_.resourcePath = config_path_.c_str();
    test::initialize_vulkan(config_);
    ASSERT_NE(gpu::device(), nullptr);
  }
  void TearDown() override { vesper::shutdown(); }
  std::filesystem::path db() const { return dir_ / "pipeline_cache.db"; }

  test_support::ScratchDir dir_{"vx-pipelines"};
  std::string config_path_;
  VesperConfig config_{};
  // The fixed seed gives the same key sequence in each run, and as each test has its own fixture,
  // each starts again at the first key.
  test::ConfigCorpus corpus_{424242};
};

TEST_F(VxPipelinesTest, SeededKeysBuildForTheSceneLayout) {
  const RenderTargetLayout scene = scene_render_target_layout();
  RenderTargetLayout no_depth = scene;
  // The hash is a stored field, so it must be computed again after any change to the layout.
  no_depth.depth_format = 0;
  no_depth.hash = hash_render_target_layout(no_depth);
  for (int i = 0; i < 150; ++i) {
    vx::PipelineConfig c = corpus_.next();
    // Cull mode 3 yields no main pipeline, which would fail the assertion below; that case is
    // checked by itself after the loop.
    if (c.cullMode == 3) c.cullMode = 0;
    // Every fifth key, 30 of the 150, is built for the layout without depth.
    const CompiledPipeline p = build_vx_pipelines(c, i % 5 == 0 ? no_depth : scene, i);
    ASSERT_TRUE(p.main) << "key " << i;
  }
  // Culling every face needs no pipeline and draws nothing.
  vx::PipelineConfig all = corpus_.next();
  all.cullMode = 3;
  EXPECT_FALSE(build_vx_pipelines(all, scene, 1).main);
}

// The blend reads source alpha while a different constant alpha, 0x80, is to be written. One
// shader output can't serve as both, so the build needs either a second blend source or a prepass.
TEST_F(VxPipelinesTest, DestinationAlphaWithSourceAlphaBlendingUsesDualSourceOrAPrepass) {
  vx::PipelineConfig base = corpus_.next();
  base.cullMode = 0;
  base.alphaUpdate = base.colorUpdate = 1;
  base.dstAlpha = 0x80;
  base.blendMode = 1;
  base.srcFactor = 4;
  base.dstFactor = 5;
  base.logicOp = 3;
  RenderTargetLayout scene = scene_render_target_layout();
  const CompiledPipeline p = build_vx_pipelines(base, scene, 7);
  ASSERT_TRUE(p.main);
  // Dual-source blending also needs a single colour attachment, so the capability alone does not
  // rule out a prepass.
  const bool dual = gpu::capabilities().dual_source_blending && scene.color_count == 1;
  EXPECT_EQ(static_cast<bool>(p.prepass), !dual);

  // Without dual-source blending only a destination alpha written through
  // source-alpha blending takes the prepass.
  gpu::state().caps.dual_source_blending = false;
  const struct {
    const char* what;
    void (*change)(vx::PipelineConfig&);
    bool prepass;
  } rows[] = {
      {"as set", [](vx::PipelineConfig&) {}, true},
      {"alpha not written", [](vx::PipelineConfig& c) { c.alphaUpdate = 0; }, false},
      {"destination alpha 0", [](vx::PipelineConfig& c) { c.dstAlpha = 0; }, false},
      {"destination alpha off", [](vx::PipelineConfig& c) { c.dstAlpha = 0xFFFFFFFFu; }, false},
      {"colour not written", [](vx::PipelineConfig& c) { c.colorUpdate = 0; }, false},
      {"blending off", [](vx::PipelineConfig& c) { c.blendMode = 0; }, false},
      {"logic operation", [](vx::PipelineConfig& c) { c.blendMode = 2; }, false},
      {"subtraction", [](vx::PipelineConfig& c) { c.blendMode = 3; }, false},
      {"no source-alpha factor", [](vx::PipelineConfig& c) { c.srcFactor = 2; c.dstFactor = 3; }, false},
      {"source factor only", [](vx::PipelineConfig& c) { c.dstFactor = 3; }, true},
      {"destination factor only", [](vx::PipelineConfig& c) { c.srcFactor = 2; }, true},
      {"factors the other way", [](vx::PipelineConfig& c) { c.srcFactor = 5; c.dstFactor = 4; }, true},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Each row changes a fresh copy of the base, so the outcome belongs to that change alone. One
    // source-alpha factor is enough: with dstFactor 3 the srcFactor of 4 remains and the prepass
    // stays, but with factors 2 and 3 it goes.
    vx::PipelineConfig c = base;
    rows[i].change(c);
    const CompiledPipeline built = build_vx_pipelines(c, scene, 100 + i);
    ASSERT_TRUE(built.main) << rows[i].what;
    EXPECT_EQ(static_cast<bool>(built.prepass), rows[i].prepass) << rows[i].what;
  }
}

TEST_F(VxPipelinesTest, ResolutionBuildsEachIdOnce) {
  const vx::PipelineConfig c = corpus_.next();
  RenderTargetLayout a = scene_render_target_layout();
  RenderTargetLayout b = a;
  // Flips between 1 and 4 samples, so the second layout differs whatever the scene uses.
  b.sample_count = a.sample_count == 1 ? 4 : 1;
  b.hash = hash_render_target_layout(b);
  const uint32_t before = (*pipeline_progress())[1].load();
  const uint64_t id = request_pipeline(c, a);
  EXPECT_EQ(request_pipeline(c, a), id);
  CompiledPipeline p;
  // A key that culls every face has no pipeline to hand out, so readiness depends on the key drawn
  // from the corpus.
  EXPECT_EQ(try_get_pipeline(id, p), c.cullMode != 3);
  const uint64_t other = resolve_pipeline(ShaderType::VX, &c, sizeof c, b, PipelinePriority::Prewarm);
  EXPECT_NE(other, id);
  // The second layout was only queued as a prewarm, so the counter is settled only after this
  // wait.
  wait_for_pipelines();
  const uint32_t built = (*pipeline_progress())[1].load() - before;
  EXPECT_LE(built, 4u);
  // The two ids share one config: the layout is part of the id but does not make another known
  // config.
  EXPECT_EQ(known_pipeline_configs(), 1u);
}

TEST_F(VxPipelinesTest, StressThenASecondStartFromTheCache) {
  std::vector<vx::PipelineConfig> keys;
  for (int i = 0; i < 200; ++i) {
    vx::PipelineConfig c = corpus_.next();
    if (c.cullMode == 3) c.cullMode = 0;
    keys.push_back(c);
  }
  // Requests now return without waiting for their build, so builds overlap with the frames and the
  // texture thread.
  set_blocking_pipelines(false);
  const RenderTargetLayout scene = scene_render_target_layout();
  std::atomic<bool> done{false};
  std::thread textures([&] {
    while (!done) {
      // Taken anew for each texture, so the lock is free between iterations and builds that need
      // it can get in.
      std::lock_guard lock(device_mutex());
      WGPUTextureDescriptor d{};
      d.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
      d.dimension = WGPUTextureDimension_2D;
      d.size = {16, 16, 1};
      d.format = WGPUTextureFormat_RGBA8Unorm;
      d.mipLevelCount = 1;
      d.sampleCount = 1;
      wgpuTextureRelease(wgpuDeviceCreateTexture(gpu::device(), &d));
    }
  });
  std::vector<uint64_t> ids;
  for (size_t i = 0; i < keys.size(); ++i) {
    // A frame is tried before every 20th request, at most 10 in all; when begin_frame() declines,
    // the requests carry on without it.
    if (i % 20 == 0) {
      if (begin_frame()) {
        finish();
        end_frame({});
      }
    }
    ids.push_back(request_pipeline(keys[i], scene));
  }
  // Waiting before the texture thread is stopped keeps it creating textures until the last build
  // is done.
  wait_for_pipelines();
  done = true;
  textures.join();
  for (uint64_t id : ids) {
    CompiledPipeline p;
    EXPECT_TRUE(try_get_pipeline(id, p));
  }
  // The pipeline layer is shut down before the rows are counted, so no cache write is still
  // pending. The device stays up for the restart below.
  shutdown_pipelines();
  EXPECT_EQ(rows(db()), 200);

  // Second start: every key comes from the cache and is built before asked.
  set_blocking_pipelines(true);
  initialize_pipelines();
  EXPECT_EQ(known_pipeline_configs(), 200u);
  wait_for_pipelines();
  // Read after the wait, so it includes the builds started from the cache, and any later rise must
  // come from the requests below.
  const uint32_t built = (*pipeline_progress())[1].load();
  // These lookups must come before the requests: a request would build a missing pipeline and hide
  // a key that the cache failed to bring back.
  for (size_t i = 0; i < keys.size(); ++i) {
    CompiledPipeline p;
    EXPECT_TRUE(try_get_pipeline(ids[i], p)) << i;
  }
  for (const vx::PipelineConfig& c : keys) request_pipeline(c, scene);
  EXPECT_EQ((*pipeline_progress())[1].load(), built);  // nothing new to build
  EXPECT_EQ(rows(db()), 200);
}

}  // namespace
}  // namespace vesper::gfx
