// The graphics device on lavapipe: sample-count changes with their log line
// and the scene-normals target, resizes that re-create the render targets
// only when a size changes, and the vsync and anisotropy setters.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/frame/type_registry.h"
#include "gfx/pass/depth_peek.h"
#include "gfx/pass/recorder.h"
#include "gfx/texture/texture_handles.h"
#include "gpu_fixture.h"
#include "vesper/ui/rml.h"
#include "vesper/window.h"

namespace vesper::test {
namespace {

std::mutex g_lines_mutex;
std::vector<std::string>* g_lines = nullptr;

void capture(int32_t, const char*, const char* message, uint32_t length) {
  std::lock_guard lock(g_lines_mutex);
  if (g_lines != nullptr) g_lines->emplace_back(message, length);
}

// A UI back end that counts the layers it is asked to draw.
int g_layers_drawn = 0;
class CountingBackend final : public rmlui::Backend {
 public:
  rmlui::Layer render_layer(uint32_t, uint32_t, const rmlui::Viewport&) override {
    ++g_layers_drawn;
    return {};
  }
  void process_event(const void*) override {}
  void resize(const VesperWindowSize&) override {}
  bool create_context() override { return true; }
};

// A draw type that notes the tag (its one payload byte) of every draw the
// device is given. Render worker.
std::mutex g_drawn_mutex;
std::vector<int> g_drawn;
void note_draw(const gfx::DrawContext*, WGPURenderPassEncoder, const void* payload, uint32_t, void*) {
  std::lock_guard lock(g_drawn_mutex);
  g_drawn.push_back(*static_cast<const uint8_t*>(payload));
}

class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines = &lines_;
    config_ = vulkan_config();
    config_.logLevel = kVesperLogInfo;
    config_.logCallback = capture;
    ASSERT_EQ(vesper::initialize(&config_).backend, uint32_t{kVesperBackendVulkan});
  }
  void TearDown() override {
    vesper::shutdown();
    std::lock_guard lock(g_lines_mutex);
    g_lines = nullptr;
  }
  int count(const std::string& line) {
    std::lock_guard lock(g_lines_mutex);
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
  }
  void frames(int n) {
    for (int done = 0, tries = 0; done < n && tries < 1000; ++tries) {
      update();
      if (begin_frame()) {
        end_frame(true);
        ++done;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    gfx::wait_idle();
  }
  VesperConfig config_{};
  std::vector<std::string> lines_;
};

TEST_F(Device, SampleCountChangeLogsOnceAndDropsSceneNormals) {
  EXPECT_EQ(gpu::sample_count(), 1u);
  EXPECT_TRUE(gfx::ensure_scene_normals());
  EXPECT_FALSE(set_sample_count(2));  // below 4: one sample, no change
  update();
  EXPECT_EQ(count("MSAA 1x -> 4x"), 0);
  EXPECT_TRUE(set_sample_count(8));  // above 4: four samples
  update();     // the reconfiguration event is handled by the poll
  EXPECT_EQ(count("MSAA 1x -> 4x"), 1);
  EXPECT_EQ(gpu::sample_count(), 4u);
  EXPECT_EQ(gpu::color_target().sample_count, 4u);
  // The game image is the single-sample resolve target now.
  EXPECT_EQ(gpu::resolved_target().sample_count, 1u);
  EXPECT_NE(gpu::resolved_target().texture, gpu::color_target().texture);
  EXPECT_FALSE(gfx::ensure_scene_normals());
  frames(5);  // multisampled frames present without an error
  update();
  EXPECT_EQ(count("MSAA 1x -> 4x"), 1);
  EXPECT_EQ(presents_in_flight(), 0);
}

TEST_F(Device, ResizeRecreatesTargetsOnlyWhenASizeChanges) {
  const uint32_t generation = gpu::render_target_generation();
  const uint32_t w = gpu::color_target().width, h = gpu::color_target().height;
  const uint32_t native_w = gpu::surface_width(), native_h = gpu::surface_height();
  gpu::resize(w, h, native_w, native_h, false);
  EXPECT_EQ(gpu::render_target_generation(), generation);
  gpu::resize(w, h - 2, native_w, native_h, false);  // only the framebuffer height
  EXPECT_EQ(gpu::render_target_generation(), generation + 1);
  EXPECT_EQ(gpu::color_target().height, h - 2);
  gpu::resize(w, h - 2, native_w, native_h, true);  // forced: again
  EXPECT_EQ(gpu::render_target_generation(), generation + 2);
  gpu::resize(0, h, native_w, native_h, true);  // a zero size: nothing
  EXPECT_EQ(gpu::render_target_generation(), generation + 2);
}

TEST_F(Device, VsyncAndAnisotropySetters) {
  set_vsync(true);
  EXPECT_TRUE(gpu::present_mode() == WGPUPresentMode_FifoRelaxed ||
              gpu::present_mode() == WGPUPresentMode_Fifo);
  set_vsync(false);
  EXPECT_NE(gpu::present_mode(), uint32_t{WGPUPresentMode_FifoRelaxed});
  frames(2);  // the reconfigured surface presents
  EXPECT_EQ(gpu::max_anisotropy(), 16);  // 0 in the configuration becomes 16
  set_max_anisotropy(0);
  EXPECT_EQ(gpu::max_anisotropy(), 1);
  set_max_anisotropy(40);
  EXPECT_EQ(gpu::max_anisotropy(), 16);
}

// The UI layer is drawn for a frame that is presented; one rendered but
// not shown draws none, so the UI's picture stays the one on the screen.
TEST_F(Device, OnlyAPresentedFrameDrawsTheUiLayer) {
  rmlui::set_backend_factory(
      [](const VesperWindowSize&) -> std::unique_ptr<rmlui::Backend> { return std::make_unique<CountingBackend>(); });
  rmlui::initialize(window::get_window_size());
  ASSERT_TRUE(rmlui::is_active());
  g_layers_drawn = 0;
  for (const bool present : {false, true, false}) {
    update();
    ASSERT_TRUE(begin_frame());
    end_frame(present);
  }
  gfx::wait_idle();
  EXPECT_EQ(g_layers_drawn, 1);
  rmlui::shutdown();
  rmlui::set_backend_factory(nullptr);
}

// A frame the window will not show draws only what something reads later:
// the pass an EFB copy is taken of and a last pass a depth peek waits for,
// never the picture's last pass otherwise, while the texture uploads of
// that pass still arrive. A frame ended without a present
// the ordinary way (a hold may show it again) draws everything, and no hold
// keeps the picture of a frame that was not drawn.
TEST_F(Device, AnUnseenFrameDrawsOnlyWhatALaterReaderNeeds) {
  const uint64_t type = gfx::register_draw_type({"tagged", note_draw, nullptr});
  ASSERT_NE(type, 0u);
  auto draw = [&](uint8_t tag) { ASSERT_TRUE(gfx::push_custom_draw(type, &tag, 1)); };
  {
    std::lock_guard lock(g_drawn_mutex);
    g_drawn.clear();
  }
  update();
  ASSERT_TRUE(begin_frame());
  const gfx::TextureSize size = gfx::current_target_size();
  gfx::EfbCopy copy;
  copy.texture = gfx::new_efb_texture_2d(size.width / 2, size.height / 2, 6, "Resolved Texture");
  copy.rect[2] = static_cast<int32_t>(size.width / 2);
  copy.rect[3] = static_cast<int32_t>(size.height / 2);
  copy.copy_format = 6;
  copy.pixel_format = 1;
  // A texture the frame uploads after its copy, in the picture's last pass:
  // later frames sample it.
  const std::vector<uint8_t> texels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  auto uploaded = std::make_shared<gfx::Texture>();
  uploaded->size = {4, 2, 1};
  uploaded->format = WGPUTextureFormat_RGBA8Unorm;
  gpu::run_on_render_worker([&] {
    WGPUTextureDescriptor descriptor{};
    descriptor.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_CopySrc;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {4, 2, 1};
    descriptor.format = WGPUTextureFormat_RGBA8Unorm;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    uploaded->texture = wgpuDeviceCreateTexture(gpu::device(), &descriptor);
  });
  draw(1);
  gfx::record_efb_copy(copy);  // reads what draw 1 drew
  draw(2);                     // only the window would see it
  gfx::record_texture_upload(texels.data(), 16, 2, uploaded, 0, {4, 2, 1});
  end_unseen_frame();

  update();
  ASSERT_TRUE(begin_frame());
  EXPECT_FALSE(hold_frame()) << "the unseen frame's picture was never drawn";
  draw(3);
  end_frame(false);

  update();
  ASSERT_TRUE(begin_frame());
  EXPECT_TRUE(hold_frame()) << "a frame ended without a present keeps its picture";
  end_frame(true);

  update();
  ASSERT_TRUE(begin_frame());
  gfx::request_depth_peek();
  ASSERT_TRUE(gfx::depth_peek_pending());
  draw(4);  // its depth is read back for the game
  end_unseen_frame();
  gfx::wait_idle();
  gfx::unregister_draw_type(type);
  EXPECT_EQ(read_texture(uploaded->texture, 4, 2).bytes, texels) << "the unseen frame's upload";
  std::lock_guard lock(g_drawn_mutex);
  EXPECT_EQ(g_drawn, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(presents_in_flight(), 0);
}

TEST_F(Device, HoldFrameOnlyInsideAFreshFrame) {
  EXPECT_FALSE(hold_frame());  // no frame recording
  update();
  ASSERT_TRUE(begin_frame());
  EXPECT_TRUE(hold_frame());
  // Targets re-created since the frame began: the old picture is gone.
  gpu::resize(gpu::color_target().width, gpu::color_target().height, gpu::surface_width(),
              gpu::surface_height(), true);
  EXPECT_FALSE(hold_frame());
  end_frame(true);
  EXPECT_FALSE(hold_frame());
  // A second end without a begin is refused and changes nothing.
  end_frame(true);
  EXPECT_EQ(count("end_frame: no frame is open"), 1);
  gfx::wait_idle();
  EXPECT_EQ(presents_in_flight(), 0);
  frames(4);  // frame slots and staging buffers still cycle
}

TEST_F(Device, WindowResizeReachesTheSurfaceAndTargets) {
  window::set_window_size(1000, 800);
  for (int i = 0; i < 200 && gpu::surface_width() != 1000; ++i) frames(1);
  EXPECT_EQ(gpu::surface_width(), 1000u);
  EXPECT_EQ(gpu::surface_height(), 800u);
  EXPECT_EQ(gpu::color_target().width, 1000u);
  EXPECT_EQ(window::cached_window_size().framebuffer_height, 800);
  const uint64_t presented = gfx::present_count();
  frames(3);
  EXPECT_GE(gfx::present_count(), presented + 3);
  EXPECT_EQ(presents_in_flight(), 0);
}

TEST_F(Device, ReleasedSurfaceComesBackAtTheNextFrame) {
  gpu::release_surface();
  EXPECT_FALSE(gpu::has_surface());
  frames(2);
  EXPECT_TRUE(gpu::has_surface());
  EXPECT_EQ(count("Surface texture is Error, dropping surface"), 0);
}

}  // namespace
}  // namespace vesper::test
