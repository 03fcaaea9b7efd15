// The Dear ImGui layer: context, SDL3 platform back end, and the WebGPU or
// SDL renderer back end. Frames are built on the main thread; the WebGPU
// draws run on the render worker from a copy of the frame's draw lists.
#include "vesper/ui/imgui.h"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>
#include <imgui_impl_wgpu.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/core_log.h"
#include "gfx/frame/render_worker.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/io/file_stream.h"
#include "vesper/window.h"

namespace vesper::imgui {

struct FrameDrawData {
  ImDrawData data;
  ~FrameDrawData() {
    for (ImDrawList* list : data.CmdLists) IM_DELETE(list);
  }
};

namespace {

constexpr core::LogModule kLog{"vesper::imgui"};

// Main thread; render() reads only the frame copies it is given.
struct ImGuiState {
  bool context = false;
  bool platform = false;
  bool wgpu = false;
  bool sdl_renderer = false;
  std::string ini_path;
  std::string log_path;
};

ImGuiState& ui_state() {
  static ImGuiState* s = new ImGuiState();  // never destroyed
  return *s;
}

DrawData copy_draw_data(const ImDrawData& source) {
  auto copy = std::make_shared<FrameDrawData>();
  copy->data = source;
  // Textures are brought up to date before the copy is queued.
  copy->data.Textures = nullptr;
  for (ImDrawList*& list : copy->data.CmdLists) list = list->CloneOutput();
  return copy;
}

// Creates, updates and destroys ImGui's textures on the render worker, with
// the main thread waiting: texture changes are rare (first frame, new
// glyphs) and must not race the worker's use of the device.
void update_textures() {
  ImVector<ImTextureData*>& textures = ImGui::GetPlatformIO().Textures;
  bool pending = false;
  for (ImTextureData* texture : textures) pending |= texture->Status != ImTextureStatus_OK;
  if (!pending) return;
  gpu::run_on_render_worker([&] {
    for (ImTextureData* texture : textures) {
      if (texture->Status != ImTextureStatus_OK) ImGui_ImplWGPU_UpdateTexture(texture);
    }
  });
}

// Reads the window layout before ImGui would (its own reader opens the file
// with a plain fopen, which waits for ever on a FIFO). Something other than
// a regular file is neither read nor written over. An empty file holds no
// layout; it is not handed on, since ImGui takes a size of 0 to mean a
// terminated string and measures the (null) data. Such a file is what a
// reader sees while another instance rewrites it: ImGui truncates first.
void load_ini_settings(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return;
  const std::optional<std::vector<uint8_t>> bytes = vesper::read_file(path);
  if (!bytes) {
    kLog.warn("Not using '{}': {}", path, sdl_error_text());
    ImGui::GetIO().IniFilename = nullptr;
    return;
  }
  if (bytes->empty()) return;
  ImGui::LoadIniSettingsFromMemory(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace

std::string file_in_folder(const char* folder, std::string_view name) {
  // A relative folder ("." when the program found no data folder) would put
  // the file wherever the program was started from.
  if (folder == nullptr || !std::filesystem::path(folder).is_absolute()) return {};
  std::string path(folder);
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

void initialize() {
  ImGuiState& s = ui_state();
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  s.context = true;
  const VesperConfig& config = vesper::config();
  s.ini_path = file_in_folder(config.configPath, "imgui.ini");
  s.log_path = file_in_folder(config.dataPath, "imgui.log");
  ImGuiIO& io = ImGui::GetIO();
  // Without a folder of its own ImGui keeps its settings in memory only.
  io.IniFilename = s.ini_path.empty() ? nullptr : s.ini_path.c_str();
  io.LogFilename = s.log_path.empty() ? nullptr : s.log_path.c_str();
  if (!s.ini_path.empty()) load_ini_settings(s.ini_path);
}

void initialize_backends() {
  ImGuiState& s = ui_state();
  SDL_Window* window = window::get_sdl_window();
  SDL_Renderer* renderer = window::get_sdl_renderer();
  if (renderer != nullptr) {
    ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
    ImGui_ImplSDLRenderer3_Init(renderer);
    s.sdl_renderer = true;
  } else {
    ImGui_ImplSDL3_InitForOther(window);
    ImGui_ImplWGPU_InitInfo info;
    info.Device = gpu::device();
    info.NumFramesInFlight = 3;
    info.RenderTargetFormat = static_cast<WGPUTextureFormat>(gpu::surface_format());
    info.DepthStencilFormat = WGPUTextureFormat_Undefined;
    gfx::IdleDeviceLock lock;
    ImGui_ImplWGPU_Init(&info);
    // Created here so that starting a frame never touches the device.
    ImGui_ImplWGPU_CreateDeviceObjects();
    s.wgpu = true;
  }
  s.platform = true;
}

void new_frame(const VesperWindowSize& size) {
  ImGuiState& s = ui_state();
  if (!s.platform) return;
  if (s.sdl_renderer) {
    ImGui_ImplSDLRenderer3_NewFrame();
  } else {
    ImGui_ImplWGPU_NewFrame();
  }
  ImGui_ImplSDL3_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(size.width), static_cast<float>(size.height));
  if (size.width > 0 && size.height > 0) {
    io.DisplayFramebufferScale =
        ImVec2(static_cast<float>(size.native_width) / static_cast<float>(size.width),
               static_cast<float>(size.native_height) / static_cast<float>(size.height));
  }
  ImGui::NewFrame();
}

DrawData end_frame() {
  ImGuiState& s = ui_state();
  if (!s.platform) return nullptr;
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  if (s.sdl_renderer) {
    SDL_Renderer* renderer = window::get_sdl_renderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer3_RenderDrawData(data, renderer);
    SDL_RenderPresent(renderer);
    return nullptr;
  }
  update_textures();
  return copy_draw_data(*data);
}

void cancel_frame() {
  if (ui_state().platform) ImGui::EndFrame();
}

void render(WGPURenderPassEncoderImpl* pass, const DrawData& data) {
  if (data == nullptr || !ui_state().wgpu) return;
  ImGui_ImplWGPU_RenderDrawData(const_cast<ImDrawData*>(&data->data), pass);
}

void shutdown() {
  ImGuiState& s = ui_state();
  if (s.platform) {
    if (s.sdl_renderer) {
      ImGui_ImplSDLRenderer3_Shutdown();
    } else {
      gfx::IdleDeviceLock lock;
      ImGui_ImplWGPU_Shutdown();
    }
    ImGui_ImplSDL3_Shutdown();
  }
  if (s.context) ImGui::DestroyContext();
  s = ImGuiState{};
}

void process_event(const void* sdl_event) {
  if (!ui_state().platform) return;
  SDL_Event event = *static_cast<const SDL_Event*>(sdl_event);
  if (ui_state().sdl_renderer) {
    SDL_ConvertEventToRenderCoordinates(window::get_sdl_renderer(), &event);
  }
  ImGui_ImplSDL3_ProcessEvent(&event);
}

bool wants_keyboard() { return ui_state().context && ImGui::GetIO().WantCaptureKeyboard; }
bool wants_mouse() { return ui_state().context && ImGui::GetIO().WantCaptureMouse; }

}  // namespace vesper::imgui
