// The "Video" page: display, frame rate (with the note when vsync holds it
// down), the window reset, quality, the frame-rate counter and two advanced
// rendering options.
#include <fmt/format.h>

#include <cmath>

#include "qstl/settings/services.h"
#include "qstl/ui/settings_rows.h"
#include "qstl/video/video.h"
#include "ui/settings/row_controls.h"
#include "vesper/window.h"

namespace qstl::ui {
namespace {

// Builds the video rows and the texts that depend on the display or window: the frame-rate list,
// the VSync note and the resolution label. These helpers ask for the refresh rate or window size
// when called, so their output reflects the state at that moment. The help note is re-evaluated
// through a callable, while the frame-rate list is a snapshot taken when the page is built. Frame
// rates are stored as strings, so the row needs choice_index to turn the stored value into a list
// position.
constexpr const char* kIconInfo = "\xEE\xA2\x8E";  // U+E88E

// Callers treat a result that is not above zero as an unknown refresh rate.
float display_refresh_hz() { return qstl::video::refresh_display(); }

// A value that is not in the list gives 0, the position of "original" in frame_rate_choices. That
// is why a custom rate has to be added to the list.
int choice_index(const std::vector<Choice<std::string>>& choices, const std::string& value) {
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].value == value) return static_cast<int>(i);
  }
  if (value.empty()) {
    for (size_t i = 0; i < choices.size(); ++i) {
      if (choices[i].value.empty()) return static_cast<int>(i);
    }
  }
  return 0;
}

}  // namespace

// The fixed part has nine entries: "original" at 0, "display" at 1, six rates at 2 to 7 and
// "unlimited" at 8. A custom rate goes last, at 9, so it does not shift the others.
std::vector<Choice<std::string>> frame_rate_choices() {
  std::vector<Choice<std::string>> choices;
  choices.push_back({"original", "Original (30 / 60)"});
  const float hz = display_refresh_hz();
  // The rate is rounded for the label only: 59.94 shows as "60 Hz". With no known rate the number
  // is left out.
  choices.push_back({"display", hz > 0.0f ? fmt::format("Match Display ({:.0f} Hz)", hz) : std::string("Match Display")});
  for (int rate : {60, 90, 120, 144, 165, 240}) choices.push_back({std::to_string(rate), fmt::format("{} FPS", rate)});
  choices.push_back({"unlimited", "Unlimited"});
  const std::string& current = qstl::settings().video.frameRate.get();
  // A number set outside this page, such as "75", would otherwise show as "original". It gets an
  // entry of its own, "75 FPS (custom)", unless the list already holds it.
  if (qstl::frame_rate_number(current) > 0) {
    bool listed = false;
    for (const auto& choice : choices) listed = listed || choice.value == current;
    if (!listed) choices.push_back({current, fmt::format("{} FPS (custom)", current)});
  }
  return choices;
}

std::string vsync_cap_note() {
  const float hz = display_refresh_hz();
  auto& video = qstl::settings().video;
  // Written as a negated test so that NaN is turned away along with zero and negative rates.
  if (!(hz > 0.0f) || !video.vsync.get()) return {};
  const std::string& value = video.frameRate.get();
  const unsigned n = qstl::frame_rate_number(value);
  // The half hertz of slack allows for displays just under a round number: at 59.94 Hz a limit of
  // 60 is not above 60.44 and gets no note, while 120 does. "unlimited" is matched by name instead
  // of relying on its numeric form.
  if (value == "unlimited" || static_cast<float>(n) > hz + 0.5f) {
    return help_note("info", kIconInfo,
                     fmt::format("VSync is on, so no more than your display's {:.0f} Hz is shown.", hz));
  }
  return {};
}

// Shows the multiplier with the picture size it stands for. Height is the multiplier times 448,
// and width is that height times the aspect ratio: 3x at 16:9 gives 1344 high and 2389.33 wide,
// shown as 2389. Zero and below read as Auto.
std::string internal_resolution_text(int value) {
  if (value <= 0) return "Auto (matches window)";
  // The starting ratio serves the original picture shape, where 1x gives 608 by 448. It also
  // remains in use when the window size is not usable.
  float aspect = 608.0f / 448.0f;
  switch (qstl::settings().video.aspectRatio.get()) {
    case AspectRatio::automatic:
    case AspectRatio::stretch: {
      const VesperWindowSize size = vesper::window::get_window_size();
      // A window can report a zero side; the test avoids dividing by it and keeps the starting
      // ratio.
      if (size.width != 0 && size.height != 0) aspect = static_cast<float>(size.width) / static_cast<float>(size.height);
      break;
    }
    case AspectRatio::wide_16_10: aspect = 1.6f; break;
    case AspectRatio::wide_16_9: aspect = 16.0f / 9.0f; break;
    // The exact ratio is 64 to 27, about 2.37, a little wider than 21 divided by 9: 1x comes out
    // 1062 wide.
    case AspectRatio::wide_21_9: aspect = 64.0f / 27.0f; break;
    default: break;
  }
  const int height = value * 448;
  // Stays in floating point until the final rounding, so a fractional ratio does not lose a pixel
  // to truncation.
  const float width = static_cast<float>(value * 448) * aspect;
  return fmt::format("{}x ({}\xC3\x97{})", value, static_cast<long>(std::lround(width)), height);
}

void SettingsWindow::build_video(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& video = qstl::settings().video;

  rows.section = "Display";
  rows.toggle(video.fullscreen, row_spec("Fullscreen", "Fill the whole screen. You can also press F11 or Alt+Enter at any time."));
  rows.choice(video.aspectRatio,
              std::vector<Choice<AspectRatio>>{{AspectRatio::automatic, "Automatic (fill the window)"},
                                               {AspectRatio::original, "Original (4:3)"},
                                               {AspectRatio::wide_16_10, "16:10"},
                                               {AspectRatio::wide_16_9, "16:9"},
                                               {AspectRatio::wide_21_9, "21:9"},
                                               {AspectRatio::stretch, "Stretch to Window"}},
              row_spec("Aspect Ratio",
               "Automatic shows more of the world on wide screens without stretching anything. Original keeps the "
               "picture exactly as on a Vantor, with bars on wide screens. Stretch fills the window and makes "
               "everything wider than intended."));
  rows.toggle(video.vsync, row_spec("VSync",
                            "Match the picture to your monitor's refresh rate to avoid tearing. Turn it off only if you "
                            "notice input delay. The game's speed does not change either way."));
  // One copy is moved into the row and the other into the position lambda. If the refresh rate
  // changed between the two calls, only a label would differ, because the order does not depend on
  // it.
  std::vector<Choice<std::string>> for_get = frame_rate_choices();
  std::vector<Choice<std::string>> listed = frame_rate_choices();
  RowSpec frame_rate;
  frame_rate.label = "Frame Rate";
  frame_rate.help = fmt::format(
      "How many pictures {0} shows each second. Original keeps the game as on a Vantor: 30 in the field, 60 in "
      "menus. Higher settings make the start menu and {0}'s own menus smoother. In the field the game still shows 30 "
      "pictures a second unless Smooth Motion is on. The game's speed never changes.",
      product_name());
  // Turning VSync on or off can make this note appear or vanish on the open page, because it reads
  // both settings each time it runs.
  frame_rate.extra_help = [](Pane& help) { help.add<LiveRml>("help-notes", [] { return vsync_cap_note(); }); };
  rows.choice(video.frameRate, std::move(listed), std::move(frame_rate),
              [list = std::move(for_get), v = &video.frameRate] { return choice_index(list, v->get()); });
  RowSpec smooth;
  smooth.label = "Smooth Motion";
  smooth.level = RowSpec::Level::Experimental;
  smooth.help =
      "Draws in-between pictures so the game moves at up to the Frame Rate. The game's speed and rules do not change. "
      "Characters and the camera move smoothly; particles, shadows and the HUD still change 30 times a second. Off "
      "during cutscenes, pauses and two-player games. May cause small visual glitches.";
  // Only "original" disables the row. Any other choice, including "display" and the lowest listed
  // rate, leaves it available.
  smooth.disabled = [v = &video.frameRate] { return v->get() == "original"; };
  smooth.disabled_note = "Choose a Frame Rate above Original first.";
  rows.toggle(video.smoothMotion, std::move(smooth));
  RowSpec reset;
  reset.label = "Reset Window Size";
  // The literal is split before 960 because a hex escape takes in every hex digit that follows;
  // joined up, the digits would become part of the escape.
  reset.help = "Return to a 1280\xC3\x97" "960 window in the middle of the screen.";
  // The row depends on whether the fullscreen setting is locked, not on whether fullscreen is on.
  reset.disabled = [v = &video.fullscreen] { return v->is_locked(); };
  rows.add_action(std::move(reset), [] { qstl::video::reset_window(); }, {}, nullptr);

  rows.section = "Quality";
  // The leading 0 is Auto, and internal_resolution_text supplies the label for each step.
  rows.stepper(video.internalResolution, {0, 1, 2, 3, 4, 5, 6, 7, 8}, internal_resolution_text,
               row_spec("Internal Resolution",
                "The resolution the game is drawn at. Auto matches your window and looks sharpest. Lower values run "
                "faster on slow graphics hardware; 1x is the original Vantor resolution."));
  rows.choice(video.resampler,
              std::vector<Choice<Resampler>>{{Resampler::bilinear, "Smooth (Bilinear)"},
                                             {Resampler::area, "Sharp Downscale (Area)"}},
              row_spec("Output Scaling",
               "How the picture is resized to fit the window. Smooth suits most setups. Sharp Downscale looks cleaner "
               "when Internal Resolution is higher than your window."));
  // The stored number is the filtering level itself, not a list position, so adding a level does
  // not change the meaning of saved values.
  rows.choice(video.anisotropy, std::vector<Choice<int>>{{1, "Original"}, {2, "2x"}, {4, "4x"}, {8, "8x"}, {16, "16x"}},
              row_spec("Texture Filtering",
               "Keeps ground and wall textures sharp at shallow angles. Costs almost nothing on modern graphics "
               "cards."));

  rows.section = "Overlay";
  rows.choice(video.fpsCounter,
              std::vector<Choice<FpsCounter>>{{FpsCounter::off, "Off"},
                                              {FpsCounter::top_left, "Top Left"},
                                              {FpsCounter::top_right, "Top Right"},
                                              {FpsCounter::bottom_left, "Bottom Left"},
                                              {FpsCounter::bottom_right, "Bottom Right"}},
              row_spec("FPS Counter", "Show the current frame rate in a corner of the screen."));

  rows.section = "Advanced";
  RowSpec software;
  software.label = "Allow Software Rendering";
  software.level = RowSpec::Level::Advanced;
  software.help = fmt::format(
      "Let {} run on a CPU renderer when no graphics card is available. Very slow; meant for testing.", product_name());
  rows.toggle(video.allowCpuAdapter, std::move(software));
  RowSpec msaa;
  msaa.label = "Anti-Aliasing (MSAA)";
  msaa.level = RowSpec::Level::Experimental;
  msaa.help =
      "Smooths jagged edges. Character shadows may render incorrectly with it on. Raising Internal Resolution is the "
      "safer way to get a cleaner picture.";
  // One sample per pixel means no anti-aliasing, so Off is stored as 1 and not 0.
  rows.choice(video.msaa, std::vector<Choice<int>>{{1, "Off"}, {4, "4x"}}, std::move(msaa));
}

}  // namespace qstl::ui
