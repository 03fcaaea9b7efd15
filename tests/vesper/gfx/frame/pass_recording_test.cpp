// The pass recorder's rules on the CPU: sealing, dropped commands, EFB
// copies and their clears, offscreen passes, custom draws and encoder
// tasks, and the fatal misuse texts.
#include <cstring>

#include "frame_fixture.h"
#include "gfx/frame/type_registry.h"
#include "gfx/pass/clear.h"
#include "gfx/pass/depth_peek.h"
#include "gfx/pass/encode.h"
#include "gfx/pipeline/pipelines.h"
#include "gfx/texture/tex_palette_conv.h"

namespace vesper::gfx::test {
namespace {

using detail::CommandType;

// Both callbacks do nothing: the tests check what the recorder stores, and these only give a
// registered type something to point at.
void noop_draw(const DrawContext*, WGPURenderPassEncoder, const void*, uint32_t, void*) {}
void noop_task(const EncoderContext*, WGPUCommandEncoder, const void*, uint32_t, void*) {}

// Adds the comparison result, 0 or 1, for each command, so an absent type gives 0.
size_t count_type(const detail::RenderPass& p, CommandType type) {
  size_t n = 0;
  for (const auto& c : p.commands) n += c.type == type;
  return n;
}

// The three clear flags are left untouched, so a test turns on just those it is about. The texture
// is new on each call, which lets a test recognise the destination by pointer. The colour 0.25 and
// depth 0.5 are values that the next pass can be checked against when the clear becomes a load
// operation.
EfbCopy copy_of(int32_t x, int32_t y, int32_t w, int32_t h) {
  EfbCopy copy;
  copy.texture = std::make_shared<Texture>();
  copy.rect[0] = x;
  copy.rect[1] = y;
  copy.rect[2] = w;
  copy.rect[3] = h;
  copy.color[0] = 0.25f;
  copy.color[3] = 1.0f;
  copy.depth = 0.5f;
  copy.copy_format = 6;
  copy.pixel_format = 1;
  return copy;
}

// A pass of a known size (no device gives the scene targets size 0).
void size_current_pass(uint32_t w, uint32_t h) {
  // Needs a current pass, so call it after begin_frame and before recording the copy, which is
  // measured against this size.
  detail::current_pass()->attachments[0].size = {w, h, 1};
}

TEST_F(FrameTest, FirstPassClearsAndStartsWithViewportAndScissor) {
  ASSERT_TRUE(begin_frame());
  ASSERT_EQ(packet().passes.size(), 1u);
  EXPECT_EQ(pass(0).name, "EFB");
  ASSERT_EQ(pass(0).commands.size(), 2u);
  EXPECT_EQ(pass(0).commands[0].type, CommandType::set_viewport);
  EXPECT_EQ(pass(0).commands[1].type, CommandType::set_scissor);
  EXPECT_TRUE(pass(0).attachments[0].clear);
  EXPECT_TRUE(pass(0).depth_clear);
  EXPECT_FALSE(pass(0).has_draws);
}

TEST_F(FrameTest, DuplicateViewportsAppendOneCommand) {
  ASSERT_TRUE(begin_frame());
  record_viewport(1, 2, 3, 4, 0, 1);
  record_viewport(1, 2, 3, 4, 0, 1);
  EXPECT_EQ(count_type(pass(0), CommandType::set_viewport), 2u);  // the first plus one
  // State commands do not count as draws, so a pass holding only these still reads as idle.
  EXPECT_FALSE(pass(0).has_draws);
}

TEST_F(FrameTest, ScissorAfterATextureCopyIsDroppedButBecomesCurrent) {
  ASSERT_TRUE(begin_frame());
  record_texture_copy(detail::TextureCopy{});
  // A texture copy ends the current pass and opens no new one. The scissor that follows therefore
  // has no command list to go into, yet it still updates the remembered state, which is why
  // repeating it gives no second warning.
  EXPECT_EQ(detail::current_pass(), nullptr);
  record_scissor(1, 2, 3, 4);
  EXPECT_EQ(count_lines("[warning] [vesper::gfx] Dropping command SetScissor"), 1u);
  record_scissor(1, 2, 3, 4);  // current already: nothing more
  EXPECT_EQ(count_lines("Dropping command SetScissor"), 1u);
  // The copy sits second, after the op of the pass it ended; the dropped scissor adds no op.
  ASSERT_EQ(packet().ops.size(), 2u);
  EXPECT_EQ(packet().ops[1].kind, detail::OpKind::texture_copy);
}

TEST_F(FrameTest, PreserveEfbOnlyWhileTheFirstPassHasNoDraws) {
  ASSERT_TRUE(begin_frame());
  EXPECT_TRUE(preserve_efb_if_idle());
  EXPECT_FALSE(pass(0).attachments[0].clear);
  EXPECT_FALSE(pass(0).depth_clear);
  // finish has to come before end_frame, which aborts while a render pass is still open.
  finish();
  end_frame({});
  ASSERT_TRUE(begin_frame());
  // One default draw is enough to make the pass non-idle. From then on the request to preserve is
  // refused and the clear flag stays as it was.
  push_vx_draw(vx::cmd::DrawRecord{});
  EXPECT_FALSE(preserve_efb_if_idle());
  EXPECT_TRUE(pass(0).attachments[0].clear);
}

TEST_F(FrameTest, MergedDrawsChangeTheLastVxRecord) {
  ASSERT_TRUE(begin_frame());
  // Null until a VX draw has been recorded, so a caller that wants to merge must check before
  // writing through it.
  EXPECT_EQ(last_vx_draw(), nullptr);
  vx::cmd::DrawRecord draw;
  draw.vertex_count = 3;
  push_vx_draw(draw);
  ASSERT_NE(last_vx_draw(), nullptr);
  // The pointer leads into the recorded command itself, so a merge is an edit in place: 3 vertices
  // become 6 with no second push. The edit cannot update the counter, hence the separate
  // count_merged_draw call.
  last_vx_draw()->vertex_count = 6;
  count_merged_draw();
  EXPECT_EQ(last_vx_draw()->vertex_count, 6u);
  EXPECT_EQ(merged_draw_count(), 1u);
  EXPECT_TRUE(pass(0).has_draws);
}

TEST_F(FrameTest, FullCopyWithAllClearsClearsTheNextPassByLoadOp) {
  ASSERT_TRUE(begin_frame());
  size_current_pass(640, 480);
  EfbCopy copy = copy_of(0, 0, 640, 480);
  // Covering the whole target and clearing colour, alpha and depth together is the case where the
  // next pass can clear through its load operations and needs no draw.
  copy.clear_color = copy.clear_alpha = copy.clear_depth = true;
  record_efb_copy(copy);
  ASSERT_EQ(packet().passes.size(), 2u);
  EXPECT_TRUE(pass(0).sealed);
  EXPECT_EQ(pass(0).copy_destination, copy.texture);
  EXPECT_NE(pass(0).copy_uniform, 0u);  // 32 bytes pushed before the seal
  // The high half holds the byte count, so the value is nonzero even if the low half is 0: 32 <<
  // 32 is 0x2000000000.
  EXPECT_EQ(static_cast<uint32_t>(pass(0).copy_uniform >> 32), 32u);
  const detail::RenderPass& next = pass(1);
  EXPECT_EQ(next.name, "EFB");
  EXPECT_TRUE(next.attachments[0].clear);
  EXPECT_EQ(next.attachments[0].clear_color[0], 0.25f);
  EXPECT_TRUE(next.depth_clear);
  EXPECT_EQ(next.depth_clear_value, 0.5f);
  EXPECT_EQ(count_type(next, CommandType::draw), 0u);
  // Viewport and scissor do not carry over between WebGPU render passes, so the new pass records
  // its own.
  EXPECT_EQ(count_type(next, CommandType::set_viewport), 1u);
  EXPECT_EQ(count_type(next, CommandType::set_scissor), 1u);
}

TEST_F(FrameTest, PartialColourCopyRecordsAClearDrawScissoredToTheClampedRectangle) {
  ASSERT_TRUE(begin_frame());
  size_current_pass(640, 480);
  // Overhangs the 640x480 target on two sides. Columns 600 to 700 are cut to 600 to 640, leaving
  // 40; rows -10 to 40 are cut to 0 to 40, also leaving 40.
  EfbCopy copy = copy_of(600, -10, 100, 50);
  copy.clear_color = true;
  record_efb_copy(copy);
  const detail::RenderPass& next = pass(1);
  // A load operation clears the whole attachment, so it would also wipe the pixels outside the
  // rectangle; both attachments load instead.
  EXPECT_FALSE(next.attachments[0].clear);
  EXPECT_FALSE(next.depth_clear);
  // The clear draw comes first, ahead of the usual viewport and scissor, and it counts as a draw
  // for has_draws.
  ASSERT_EQ(next.commands.size(), 3u);
  ASSERT_EQ(next.commands[0].type, CommandType::draw);
  EXPECT_TRUE(next.has_draws);
  // Clear draw data: pipeline id, colour (4 f64), depth, scissor. The id is
  // the clear key (colour only) resolved for the pass's layout.
  const auto* draw = reinterpret_cast<const detail::DrawPayload*>(next.commands[0].payload.data());
  clear::PipelineConfig key;
  key.color = true;
  uint64_t id;
  std::memcpy(&id, draw->data.data(), sizeof id);
  EXPECT_EQ(id, pipeline_id(ShaderType::Clear, pipeline_config_hash(ShaderType::Clear, &key, sizeof key),
                            pass_render_target_layout(next)));
  uint32_t scissor[4];
  // The scissor starts at byte 44: 8 for the id, 32 for the colour and 4 for the depth. Changing
  // the order or size of those fields means changing this sum.
  std::memcpy(scissor, draw->data.data() + 8 + 32 + 4, sizeof scissor);
  EXPECT_EQ(scissor[0], 600u);
  EXPECT_EQ(scissor[1], 0u);
  EXPECT_EQ(scissor[2], 40u);
  EXPECT_EQ(scissor[3], 40u);
  EXPECT_EQ(clear::pipeline_label(key), "EFB Clear Pipeline (color true, alpha false, depth false)");
}

TEST_F(FrameTest, CopyOutsideTheTargetRecordsNoClearDraw) {
  ASSERT_TRUE(begin_frame());
  size_current_pass(640, 480);
  // The left edge, 700, is already past the width of 640, so clamping leaves nothing to clear
  // although two clear flags are set.
  EfbCopy copy = copy_of(700, 0, 10, 10);
  copy.clear_color = copy.clear_depth = true;
  record_efb_copy(copy);
  EXPECT_EQ(count_type(pass(1), CommandType::draw), 0u);
}

TEST_F(FrameTest, CopyWithNoCurrentPassIsDroppedWithAWarning) {
  ASSERT_TRUE(begin_frame());
  record_texture_copy(detail::TextureCopy{});
  record_efb_copy(copy_of(0, 0, 8, 8));
  EXPECT_EQ(count_lines("record_efb_copy: no current render pass; dropping the copy"), 1u);
  // The dropped copy must not open a following pass either.
  EXPECT_EQ(packet().passes.size(), 1u);
}

TEST(ClearShader, WithoutOutputsTheFragmentStageIsEmpty) {
  clear::PipelineConfig key;
  // Only depth is cleared, so the colour target in the layout gets no fragment output.
  key.depth = true;
  RenderTargetLayout layout;
  layout.color_count = 1;
  const std::string wgsl = clear::shader_source(key, layout);
  EXPECT_NE(wgsl.find("\n@fragment\nfn fs_main() {\n}\n"), std::string::npos);
  layout.color_count = 2;
  // The output is named and placed by the target's index, giving normal1 at location 1. It is
  // written as zero although the key asks for depth only, while colour still stays out.
  layout.colors[1].role = 1;
  const std::string with_normal = clear::shader_source(key, layout);
  EXPECT_NE(with_normal.find("    @location(1) normal1: vec4f,\n"), std::string::npos);
  EXPECT_NE(with_normal.find("    out.normal1 = vec4f(0.0);\n"), std::string::npos);
  EXPECT_EQ(with_normal.find("color: vec4f"), std::string::npos);
}

TEST_F(FrameTest, OffscreenWithoutACopyIsSkippedAndTheEfbResumesAsOnePass) {
  ASSERT_TRUE(begin_frame());
  push_vx_draw(vx::cmd::DrawRecord{});
  // Taken now because indices shift: during the offscreen pass, index 0 is the offscreen one, and
  // the EFB pass comes back at index 1.
  const size_t efb_commands = pass(0).commands.size();
  begin_offscreen(64, 32);
  EXPECT_TRUE(detail::offscreen_recording());
  ASSERT_EQ(packet().passes.size(), 1u);  // the EFB pass moved aside
  EXPECT_EQ(pass(0).name, "Offscreen");
  EXPECT_EQ(pass(0).attachments[0].size.width, 64u);
  end_offscreen();
  EXPECT_FALSE(detail::offscreen_recording());
  ASSERT_EQ(packet().passes.size(), 2u);
  // No copy took the result of this pass, so there is no reason to encode it.
  EXPECT_TRUE(pass(0).skip);
  EXPECT_EQ(pass(1).name, "EFB");
  EXPECT_FALSE(pass(1).sealed);
  EXPECT_EQ(pass(1).commands.size(), efb_commands + 2);  // earlier commands kept
}

TEST_F(FrameTest, OffscreenPassesChainAndTheEfbIsRestoredOnce) {
  ASSERT_TRUE(begin_frame());
  begin_offscreen(16, 16);
  // Starting a second offscreen pass seals the first, and a single end_offscreen then leaves the
  // whole chain. That gives three passes: two offscreen and the one restored EFB pass.
  begin_offscreen(8, 8);
  end_offscreen();
  ASSERT_EQ(packet().passes.size(), 3u);
  EXPECT_EQ(pass(0).name, "Offscreen");
  EXPECT_EQ(pass(1).name, "Offscreen");
  EXPECT_TRUE(pass(0).sealed && pass(1).sealed);
  EXPECT_EQ(pass(2).name, "EFB");
}

TEST_F(FrameTest, CustomDrawPayloadLimits) {
  ASSERT_TRUE(begin_frame());
  // The unregistered id expected below, 0x100000001, is this one plus 1, so the test relies on
  // registration returning 0x100000000.
  const uint64_t type = register_draw_type({"t", noop_draw, nullptr});
  // One byte over the limit, so the refused push still points at a buffer of the size it claims.
  uint8_t payload[129] = {};
  EXPECT_TRUE(push_custom_draw(type, payload, 128));
  EXPECT_TRUE(push_custom_draw(type, nullptr, 0));
  EXPECT_FALSE(push_custom_draw(type, payload, 129));
  EXPECT_EQ(count_lines("push_custom_draw: payload size 129 exceeds inline payload size 128"), 1u);
  EXPECT_FALSE(push_custom_draw(type, nullptr, 4));
  EXPECT_EQ(count_lines("push_custom_draw: non-zero payload size with null payload"), 1u);
  EXPECT_FALSE(push_custom_draw(0, nullptr, 0));
  EXPECT_EQ(count_lines("push_custom_draw: invalid draw type"), 1u);
  EXPECT_FALSE(push_custom_draw(type + 1, nullptr, 0));
  EXPECT_EQ(count_lines("push_custom_draw: unregistered draw type 0x100000001"), 1u);
  // Just the two accepted pushes left a command; each refused one added nothing.
  EXPECT_EQ(count_type(pass(0), CommandType::custom_draw), 2u);
}

TEST_F(FrameTest, EncoderTaskFirstKeepsTheClearAndContinuesInALoadingPass) {
  ASSERT_TRUE(begin_frame());
  const uint64_t type = register_encoder_task_type({"t", noop_task, nullptr, nullptr});
  ASSERT_TRUE(push_encoder_task(type, "abc", 3));
  ASSERT_EQ(packet().passes.size(), 2u);
  EXPECT_FALSE(pass(0).skip);  // it clears
  EXPECT_TRUE(pass(0).sealed);
  ASSERT_EQ(packet().ops.size(), 2u);
  EXPECT_EQ(packet().ops[1].kind, detail::OpKind::encoder_task);
  EXPECT_EQ(pass(1).name, "EFB");
  // The sealed pass has already done the clear. Clearing again here would erase it along with
  // whatever the task wrote, so the continuation loads.
  EXPECT_FALSE(pass(1).attachments[0].clear);
  EXPECT_FALSE(pass(1).depth_clear);
  begin_offscreen(4, 4);
  EXPECT_FALSE(push_encoder_task(type, nullptr, 0));
  EXPECT_EQ(count_lines("push_encoder_task: unsupported while an offscreen pass is active"), 1u);
  end_offscreen();
}

TEST(DepthPeek, ParamsLetterboxStretchOrKeepTheSource) {
  // Mode 0 uses the smaller of 1280/640 = 2 and 720/480 = 1.5 on both axes. The picture is then
  // 960 wide, and half of the remaining 320 gives the offset of 160.
  const DepthPeekParams keep = depth_peek_params(1280, 720, 640, 480, 0);
  EXPECT_FLOAT_EQ(keep.scale[0], 1.5f);
  EXPECT_FLOAT_EQ(keep.scale[1], 1.5f);
  EXPECT_FLOAT_EQ(keep.offset[0], 160.0f);
  EXPECT_FLOAT_EQ(keep.offset[1], 0.0f);
  // Mode 1 scales each axis by its own ratio, 2 and 1.5, giving up the aspect ratio.
  const DepthPeekParams stretch = depth_peek_params(1280, 720, 640, 480, 1);
  EXPECT_FLOAT_EQ(stretch.scale[0], 2.0f);
  EXPECT_FLOAT_EQ(stretch.scale[1], 1.5f);
  // Mode 2 keeps scale 1 and starts at the origin instead of centring.
  const DepthPeekParams unscaled = depth_peek_params(1280, 720, 640, 480, 2);
  EXPECT_FLOAT_EQ(unscaled.scale[0], 1.0f);
  EXPECT_FLOAT_EQ(unscaled.offset[0], 0.0f);
}

TEST(PassEncoding, ScissorClampAndStagingSpans) {
  // WebGPU requires the scissor to lie inside the attachment. Here x is pulled back from 700 to
  // 640, which leaves no width; rows 10 to 60 fit, so the height stays 50.
  const uint32_t beyond[4] = {700, 10, 50, 50};
  const detail::ScissorRect r = detail::clamp_scissor(beyond, 640, 480);
  EXPECT_EQ(r.x, 640u);
  EXPECT_EQ(r.width, 0u);
  EXPECT_EQ(r.height, 50u);
  // The arguments are a begin and an end. WebGPU buffer copies need offsets and sizes that are
  // multiples of 4, so the span is widened outwards at both ends.
  const detail::CopySpan span = detail::staging_copy_span(6, 10);
  EXPECT_EQ(span.offset, 4u);
  EXPECT_EQ(span.length, 8u);  // bytes 4 to 12
}

using FrameDeathTest = FrameTest;

// EXPECT_DEATH runs each block in a child process, so every block begins its own frame and none
// sees the state another left behind.
TEST_F(FrameDeathTest, MisuseOfThePassModelIsFatal) {
  EXPECT_DEATH(uncaptured([] {
                 begin_frame();
                 end_frame({});
               }),
               "end_frame called before finish finalized the current render pass");
  EXPECT_DEATH(uncaptured([] {
                 begin_frame();
                 // Sealed by hand while still current, to reach the check on appending. The
                 // viewport after it has new values, since a repeat of the current one would
                 // append nothing.
                 detail::current_pass()->sealed = true;
                 record_viewport(9, 9, 9, 9, 0, 1);
               }),
               "Attempted to append command SetViewport to sealed render pass 0");
  EXPECT_DEATH(uncaptured([] {
                 begin_frame();
                 // The size in the message reads as width x height, so 0x22 means 0 by 22 and is
                 // not a hexadecimal number.
                 begin_offscreen(0, 22);
               }),
               "begin_offscreen requires nonzero dimensions \\(0x22\\)");
  EXPECT_DEATH(uncaptured([] {
                 begin_frame();
                 begin_offscreen(4, 4);
                 finish();
               }),
               "finish called while offscreen rendering is active");
  EXPECT_DEATH(uncaptured([] {
                 begin_frame();
                 end_offscreen();
               }),
               "finish_current_offscreen called without an active offscreen pass");
  EXPECT_DEATH(uncaptured([] {
                 begin_frame();
                 // The first conversion shows that an open pass accepts one; the identical second
                 // call fails purely because of the seal.
                 record_palette_conversion({});
                 detail::current_pass()->sealed = true;
                 record_palette_conversion({});
               }),
               "Attempted to append palette conversion to sealed render pass 0");
  EXPECT_DEATH(uncaptured([] { convert_palette(nullptr, {3, nullptr, nullptr, nullptr}); }),
               "invalid palette conv variant 3");
}

// The copy is refused before anything is encoded, for depth formats with a
// conversion (Z24X8) and without one (Z8M).
TEST_F(FrameDeathTest, DepthCopyFromAMultisampledTargetIsFatal) {
  for (const uint32_t format : {22u, 57u}) {
    EXPECT_DEATH(uncaptured([format] {
                   detail::RenderPass pass;
                   // More than one sample is what triggers the refusal; the rest of the pass is
                   // filled in so that it looks like an ordinary depth copy.
                   pass.sample_count = 4;
                   pass.copy_format = format;
                   pass.copy_rect = {0, 0, 8, 8};
                   pass.copy_destination = std::make_shared<Texture>();
                   // Never touched: the check comes first.
                   pass.copy_destination->texture = reinterpret_cast<WGPUTextureImpl*>(uintptr_t{64});
                   // The null encoder is never reached either, for the same reason.
                   detail::encode_efb_copy(nullptr, pass);
                 }),
                 "Depth tex copies from multisampled EFB targets are not supported")
        << "format " << format;
  }
}

}  // namespace
}  // namespace vesper::gfx::test
