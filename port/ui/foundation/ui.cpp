// The UI layer's context, fonts, per-frame update, sound cues, clock and
// menu scale.
#include "qstl/ui/ui.h"

#include <SDL3/SDL_filesystem.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "qstl/runtime/display_timing.h"
#include "qstl/settings/settings.h"
#include "ui/foundation/ui_state.h"

namespace qstl::ui {
namespace detail {

// Keeps the state shared by the UI's sources and runs the layer from start to shutdown. A context
// must be set first, as init fails without one; set_context gives it its readers for files and
// pictures and its time source, and init adds the fonts. After that, update runs the documents of
// both stacks, drops the closed ones and then updates the context. Window sizes are stored by
// set_window_size and take effect in the next update, through apply_ui_scale.
UiState& state() {
  static UiState* s = new UiState();  // lives for the whole run
  return *s;
}

}  // namespace detail

namespace {

using detail::state;

// Where the program's resources ("res/rml/global.rcss") live: beside the
// program once installed, else in the source tree.
std::filesystem::path resource_root() {
  // Resource names begin with "res/" themselves, so the folder that holds "res" is returned, not
  // "res" itself. The error_code form makes a failed lookup count as not found instead of
  // throwing.
  if (const char* base = SDL_GetBasePath(); base != nullptr) {
    std::filesystem::path beside = std::filesystem::path(base) / "res";
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside.parent_path();
  }
  return std::filesystem::path(QSTL_UI_RESOURCE_ROOT);
}

// Returns the whole file as bytes, or nothing if it cannot be opened. The test for ".." looks at
// the bare text, so a name like "a..b.png" is refused as well.
std::optional<std::string> read_resource(const std::string& path) {
  // Only paths below the resource root are read.
  if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return std::nullopt;
  std::ifstream in(resource_root() / path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The image sizes of the pictures the documents use (PNG headers).
std::optional<Rml::ImageSize> image_size_of(const std::string& source) {
  std::optional<std::string> data = read_resource(source);
  // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
  // type, then 4 each of width and height.
  if (!data || data->size() < 24 || data->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  // PNG stores numbers with the high byte first, so 00 00 01 00 is 256. The uint8_t casts keep
  // bytes above 0x7F from being sign-extended.
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>((*data)[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>((*data)[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>((*data)[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>((*data)[at + 3]));
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
  return Rml::ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

// The pixels of a PNG picture of the resources, through libpng's
// simplified reader; pictures past 4096 pixels a side are refused.
std::optional<Rml::Context::ImagePixels> decode_image(const std::string& source) {
  std::optional<std::string> data = read_resource(source);
  if (!data) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // libpng reads from this buffer until png_image_finish_read is done, so data has to live through
  // both calls. When this first call fails, libpng has already released its own state.
  if (png_image_begin_read_from_memory(&image, data->data(), data->size()) == 0) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
    png_image_free(&image);
    return std::nullopt;
  }
  // The format is chosen after the header is read and before PNG_IMAGE_SIZE, which depends on it.
  // With four bytes a pixel, a 100 by 50 picture takes 20000 bytes.
  image.format = PNG_FORMAT_RGBA;
  Rml::Context::ImagePixels pixels;
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  pixels.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return pixels;
}

// The resources do not change while the program runs, and a picture is
// painted anew whenever the UI's picture is compared: each is decoded once.
std::optional<Rml::Context::ImagePixels> image_pixels_of(const std::string& source) {
  // Failures are kept too, as an empty optional, so a missing or refused picture is not read again
  // at each repaint. The caller gets a copy of the pixels.
  static auto* decoded = new std::map<std::string, std::optional<Rml::Context::ImagePixels>>();
  auto it = decoded->find(source);
  if (it == decoded->end()) it = decoded->emplace(source, decode_image(source)).first;
  return it->second;
}

struct FontFile {
  const char* stem;
  const char* family;
  bool fallback;
};
constexpr FontFile kFonts[] = {
    {"Nunito-VF", "Nunito", true},
    {"Fredoka-VF", "Fredoka", false},
    {"Gluten-VF", "Gluten", false},
    {"MaterialSymbolsRounded-Regular", "Material Symbols Rounded", false},
    {"NotoMono-Regular", "Noto Mono", false},
};

// For each font the folder beside the program comes before the built-in one, and .ttf before
// .woff2; the first file that loads ends the search. A font found nowhere is passed over, and the
// result is false only when the engine holds no face at all.
bool load_fonts(Rml::FreeTypeFontEngine& engine) {
  std::vector<std::filesystem::path> folders;
  if (const char* base = SDL_GetBasePath(); base != nullptr) folders.emplace_back(std::filesystem::path(base) / "fonts");
  folders.emplace_back(QSTL_UI_FONT_DIR);
  for (const FontFile& font : kFonts) {
    for (const auto& folder : folders) {
      bool loaded = false;
      for (const char* ext : {".ttf", ".woff2"}) {
        std::error_code ec;
        const std::filesystem::path file = folder / (std::string(font.stem) + ext);
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (engine.LoadFace(file.string(), font.family, font.fallback)) {
          loaded = true;
          break;
        }
      }
      if (loaded) break;
    }
  }
  return engine.face_count() > 0;
}

bool captures_query() { return any_document_captures_input(); }

}  // namespace

NavCommand nav_command_of_key(int key, int modifiers) {
  using namespace Rml::Input;
  switch (key) {
    case KI_UP: return NavCommand::up;
    case KI_DOWN: return NavCommand::down;
    case KI_LEFT: return NavCommand::left;
    case KI_RIGHT: return NavCommand::right;
    case KI_NEXT: return NavCommand::next_tab;
    case KI_PRIOR: return NavCommand::previous_tab;
    case KI_RETURN:
    case KI_NUMPADENTER: return NavCommand::confirm;
    case KI_ESCAPE: return NavCommand::close;
    // Shift+F1 is left free for other uses and opens no menu.
    case KI_F1: return (modifiers & KM_SHIFT) != 0 ? NavCommand::none : NavCommand::menu;
    default: return NavCommand::none;
  }
}

// Only Shift is carried over from the event, as it is the one modifier nav_command_of_key looks
// at.
NavCommand nav_command_of(const Rml::Event& event) {
  if (event.GetId() != Rml::EventId::Keydown) return NavCommand::none;
  const int modifiers = event.GetParameter("shift_key", 0) != 0 ? Rml::Input::KM_SHIFT : 0;
  return nav_command_of_key(event.GetParameter("key_identifier", 0), modifiers);
}

bool context_available() { return state().context != nullptr; }
Rml::Context* context() { return state().context; }

// The context is borrowed: its owner must pass null here before destroying it, as RenderBackend's
// destructor does.
void set_context(Rml::Context* context) {
  auto& s = state();
  s.context = context;
  if (context == nullptr) return;
  context->SetFileReader(read_resource);
  context->SetImageSizer(image_size_of);
  context->SetImageLoader(image_pixels_of);
  context->SetDefaultStyleSheetPaths({"res/rml/global.rcss"});
  // Transitions and animations run on the UI's clock, so an injected clock
  // drives them as it drives the menus' own timing.
  context->SetTimeSource([] { return static_cast<double>(now_ns()) * 1e-9; });
  // Fonts are present when init ran before this context came; otherwise init hands them over.
  if (s.fonts) context->SetFontEngine(s.fonts.get());
}

bool gallery_requested() {
  const char* value = std::getenv("QSTL_UI_GALLERY");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void set_gallery_opener(std::function<void()> opener) { state().gallery_opener = std::move(opener); }

void open_gallery() {
  if (state().gallery_opener) state().gallery_opener();
}

bool init() {
  auto& s = state();
  if (s.initialised) return true;
  if (s.context == nullptr) return false;
  // The fonts go into the state only once loaded, so a failed init can simply be called again.
  if (!s.fonts) {
    auto fonts = std::make_unique<Rml::FreeTypeFontEngine>();
    if (!load_fonts(*fonts)) return false;
    s.fonts = std::move(fonts);
  }
  s.context->SetFontEngine(s.fonts.get());
  s.gallery_pending = gallery_requested();
  qstl::set_ui_captures_input_query(&captures_query);
  s.initialised = true;
  return true;
}

void update() {
  auto& s = state();
  if (s.context == nullptr) return;
  // The documents may change below, so a draw list built earlier for comparison must not be drawn
  // any more.
  forget_picture_probe();
  // Input arrives through handle_sdl_event as it is polled; here the size.
  if (s.window_width != s.applied_width || s.window_height != s.applied_height) apply_ui_scale();
  if (s.gallery_pending) {
    s.gallery_pending = false;
    open_gallery();
  }
  apply_interface_look();
  // Counting by index with the size read afresh keeps the loop valid if a document's update pushes
  // another and the vector grows. Closed documents stay in place until both loops are done, so no
  // index shifts.
  for (size_t i = 0; i < s.main_stack.size(); ++i) {
    if (!s.main_stack[i]->is_closed()) s.main_stack[i]->update();
  }
  for (size_t i = 0; i < s.overlay_stack.size(); ++i) {
    if (!s.overlay_stack[i]->is_closed()) s.overlay_stack[i]->update();
  }
  detail::remove_closed_documents();
  s.context->Update();
  // Focus may have gone with a removed document; without this, keys would have no element to go
  // to.
  if (s.context->GetFocusElement() == nullptr) {
    Document* top = top_interactive_document();
    if (top != nullptr && top->is_open()) top->focus_default();
  }
  update_input_capture();
  detail::update_text_input();
}

void shutdown() {
  auto& s = state();
  // The documents go while the context and fonts still exist, and the context lets go of the font
  // engine before the fonts are freed. The sound callback, clock and gallery opener are kept.
  s.overlay_stack.clear();
  s.main_stack.clear();
  s.captures_input = false;
  if (s.context != nullptr) s.context->SetFontEngine(nullptr);
  s.context = nullptr;
  s.fonts.reset();
  s.initialised = false;
  s.gallery_pending = false;
  s.using_gamepad = s.using_mouse = false;
  s.takes_text = false;
  // No real window has this size, so the first update after a restart applies the scale.
  s.applied_width = s.applied_height = -1;
  s.preset_offered = false;
  forget_drawn_picture();
}

void set_sound_callback(SoundCallback callback) { state().sound = std::move(callback); }

void play_sound(int cue) {
  auto& s = state();
  if (cue < 1 || cue > 13 || !s.sound) return;
  if (!qstl::settings().audio.menuSounds.get()) return;
  s.sound(cue);
}

void set_clock(Clock clock) { state().clock = std::move(clock); }

uint64_t now_ns() {
  auto& s = state();
  if (s.clock) return s.clock();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

namespace {

// The two scale bounds of the window: F what the window can hold, B the
// base scale.
void scale_bounds(double& f, double& b) {
  const auto& s = state();
  const double w = s.window_width, h = s.window_height;
  if (w <= 0 || h <= 0) {
    f = 0;
    b = s.display_scale > 0 ? s.display_scale : 1.0;
    return;
  }
  // At 1920x1080, f is min(2, 2) = 2 and b is min(1.5, 1.5) = 1.5. Neither falls below two thirds,
  // however small the window.
  f = std::max(std::min(h / 540.0, w / 960.0), 2.0 / 3.0);
  b = std::max(std::min(h / 720.0, w / 1280.0), 2.0 / 3.0);
}

}  // namespace

int max_ui_scale_percent() {
  double f = 0, b = 1;
  scale_bounds(f, b);
  // At 1920x1080 this is 100 * 2 / 1.5, so 133. The 0.01 keeps a quotient that rounding left just
  // under a whole percent from losing one. With no window size yet, f is 0 and so is the result.
  return static_cast<int>(std::floor(100.0 * f / b + 0.01));
}

void apply_ui_scale() {
  auto& s = state();
  s.applied_width = s.window_width;
  s.applied_height = s.window_height;
  double f = 0, b = 1;
  scale_bounds(f, b);
  const int percent = qstl::settings().interface.uiScale.get();
  const double factor = percent > 0 ? percent / 100.0 : 1.0;
  double scale = b * factor;
  // At 1920x1080 a setting of 150 gives 1.5 * 1.5 = 2.25, held to 2. The outer max returns to b
  // when f is smaller, as with an unknown window size where f is 0. Settings below 100 are not
  // limited here.
  if (factor > 1.0) scale = std::max(std::min(scale, f), b);
  s.scale = static_cast<float>(scale);
  if (s.context != nullptr) {
    if (s.window_width > 0 && s.window_height > 0) s.context->SetDimensions(s.window_width, s.window_height);
    s.context->SetDensityIndependentPixelRatio(s.scale);
  }
}

void set_window_size(int width, int height, float display_scale) {
  auto& s = state();
  s.window_width = width;
  s.window_height = height;
  s.display_scale = display_scale;
}

float ui_scale() { return state().scale; }

}  // namespace qstl::ui
