// The settings pages headless: the data-folder row and its path helpers,
// the "Prelaunch" page's disc, backend and save-format rows, and a dump of
// every row of the "Video", "Input" and "Audio" pages with the cases their
// own rules add.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "port/ui/settings/settings_fixture.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/settings_testing.h"
#include "support/disc_image_builder.h"
#include "support/disc_container_writers.h"
#include "support/scratch_dir.h"

namespace qstl::ui::test {
namespace {

// Sets an environment variable for a scope; unset when null.
class EnvScope {
 public:
  // Keeps the name pointer itself, not a copy, so the name must outlive the scope; string literals
  // do. The old value is copied into a string because setenv or unsetenv may invalidate what
  // getenv returned.
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  // Nested scopes on one name unwind in reverse order. In the frame rate test the inner scope sets
  // QSTL_TEST_REFRESH to "0" and its end brings back "59.94".
  ~EnvScope() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty when the variable was unset at construction, which differs from set to an empty string:
  // the destructor then unsets the name instead of setting it to "".
  std::optional<std::string> old_;
};

// The home must be followed by a separator or the end of the path. With home "/home/a", the path
// "/home/ab/data" leaves "b/data" and stays whole. A home with a trailing slash is not trimmed
// first: "/home/a/" leaves "data" from "/home/a/data", so nothing is shortened, but leaves "/data"
// from "/home/a//data", which gives "~/data".
TEST(SettingsPaths, ShortenHomeKeepsOnlyAWholeLeadingHome) {
  struct Case {
    const char* home;
    std::string path;
    std::string want;
  };
  const std::vector<Case> cases = {
      {nullptr, "/home/a/data/", "/home/a/data/"},
      {"", "/home/a/data/", "/home/a/data/"},
      {"/home/a", "/home/a/data/", "~/data/"},
      {"/home/a", "/home/ab/data", "/home/ab/data"},
      {"/home/a", "/home/a", "~"},
      {"/home/a/", "/home/a/data", "/home/a/data"},
      {"/home/a/", "/home/a//data", "~/data"},
  };
  for (const Case& c : cases) {
    EnvScope home("HOME", c.home);
    EXPECT_EQ(shorten_home(c.path), c.want) << (c.home ? c.home : "(unset)") << " " << c.path;
  }
}

// Each part keeps its own separator at its end, so joining the parts gives the path back. A
// leading "/" is a part by itself, a last piece without a separator still gets one, and an empty
// path gives no parts. Markup characters inside a part are escaped, or a folder named "<c>" would
// be read as a tag.
TEST(SettingsPaths, PathPartsEndAtEachSeparatorAndShowTextLiterally) {
  EXPECT_EQ(path_parts_rml("C:\\Users\\a\\AppData\\Roaming\\x\\"),
            "<path-part>C:\\</path-part><path-part>Users\\</path-part><path-part>a\\</path-part>"
            "<path-part>AppData\\</path-part><path-part>Roaming\\</path-part><path-part>x\\</path-part>");
  EXPECT_EQ(path_parts_rml("/a&b/<c>"), "<path-part>/</path-part><path-part>a&amp;b/</path-part>"
                                        "<path-part>&lt;c&gt;</path-part>");
  EXPECT_EQ(path_parts_rml(""), "");
}

TEST(SettingsPaths, FolderUrlsArePercentEncoded) {
  // Unencoded, "#" would start a fragment and "?" a query, cutting the path short, and a bare "%"
  // would be read as the start of an escape.
  EXPECT_EQ(folder_url("/tmp/a b#c%d?e"), "file:///tmp/a%20b%23c%25d%3Fe");
  EXPECT_EQ(folder_url("/home/a/.local/share/qstl/"), "file:///home/a/.local/share/qstl/");
  EXPECT_EQ(folder_url("C:\\Users\\a b\\x\\"), "file:///C:/Users/a%20b/x/");
  // Encoding goes byte by byte: the two UTF-8 bytes of the accented letter become two escapes.
  EXPECT_EQ(folder_url("/caf\xC3\xA9"), "file:///caf%C3%A9");
  std::vector<std::string> opened;
  // The handler holds a reference to the local vector, so it must be replaced before this test
  // returns.
  set_open_url_handler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  // An empty path is refused before the handler is reached; the single entry checked at the end
  // proves it.
  EXPECT_FALSE(open_folder(""));
  EXPECT_TRUE(open_folder("/tmp/a b"));
  set_open_url_handler({});
  EXPECT_EQ(opened, std::vector<std::string>{"file:///tmp/a%20b"});
}

// The text of an element's text nodes as their last layout placed it.
std::string laid_out_text(Rml::Element* element) {
  // Reads the fragments that layout made, not the text set on the node, so a value that was set
  // but never laid out again shows up here as the old text. Looks at direct children only and
  // skips those that are not text.
  std::string text;
  for (int i = 0; i < element->GetNumChildren(); ++i) {
    auto* node = dynamic_cast<Rml::ElementText*>(element->GetChild(i));
    if (node == nullptr) continue;
    for (const auto& f : node->fragments()) text += f.text;
  }
  return text;
}

// Fixture for tests that change the shared settings. A test that sets a setting missing from the
// list in TearDown must add it there, or its value carries over into the next test.
class SettingsPages : public SettingsTabs {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    record_restart_baseline();
    forget_actions();
  }
  void TearDown() override {
    auto& s = qstl::settings();
    // The list's type is spelled out because the variables have different value types, so their
    // pointers would not deduce to one element type. Reset goes through the common base.
    for (skellan::config::VarBase* var : std::initializer_list<skellan::config::VarBase*>{
             &s.backend.discPath, &s.backend.graphicsBackend, &s.backend.cardFileType, &s.video.frameRate,
             &s.video.vsync, &s.video.smoothMotion, &s.video.internalResolution, &s.video.aspectRatio,
             &s.audio.masterVolume, &s.audio.enabled, &s.interface.advancedSettings, &s.video.fullscreen,
             &s.video.windowWidth, &s.video.windowHeight}) {
      var->reset();
    }
    // Recorded after the resets, so the baseline holds the reset values and not those the test
    // left behind.
    record_restart_baseline();
    testing::set_backend_report(std::nullopt);
    testing::set_file_dialog({});
    (void)take_pending_disc_path();
    SettingsTabs::TearDown();
  }
  // Joins each choice as "value=label", so one comparison covers the stored value, the shown text
  // and the order.
  std::vector<std::string> choice_labels(const std::vector<Choice<std::string>>& choices) const {
    std::vector<std::string> out;
    for (const auto& c : choices) out.push_back(c.value + "=" + c.label);
    return out;
  }

};

TEST_F(SettingsPages, VideoInputAndAudioShowTheirRows) {
  struct Page {
    const char* tab;
    // One string per row, in page order: label, shown value, enabled state, default or modified,
    // and kind of control. A row without a value leaves the second field empty, as "Reset Window
    // Size" does.
    std::vector<std::string> rows;
  };
  const std::vector<Page> pages = {
      {"Video",
       {"Fullscreen | Off | enabled | default | bool-button",
        "Aspect Ratio | Automatic (fill the window) | enabled | default | dropdown-button",
        "VSync | On | enabled | default | bool-button",
        "Frame Rate | Original (30 / 60) | enabled | default | dropdown-button",
        "Reset Window Size |  | enabled | default | action-row",
        "Internal Resolution | Auto (matches window) | enabled | default | stepper-button",
        "Output Scaling | Smooth (Bilinear) | enabled | default | dropdown-button",
        "Texture Filtering | Original | enabled | default | dropdown-button",
        "FPS Counter | Off | enabled | default | dropdown-button"}},
      {"Input",
       {"Configure Controllers | Not available yet | disabled | default | action-row",
        "Rumble | On | enabled | default | bool-button", "Player Colour Light | On | enabled | default | bool-button",
        "Input While in Background | On | enabled | default | bool-button",
        "Menu Button | F1 / Back / R + Start | enabled | default | info-row"}},
      {"Audio",
       {"Master Volume | 80% | enabled | default | number-button",
        "Music Volume | 100% | enabled | default | number-button",
        "Effects Volume | 100% | enabled | default | number-button",
        "Sound Output | Stereo | enabled | default | dropdown-button",
        "Mute in Background | Off | enabled | default | bool-button",
        "Menu Sounds | On | enabled | default | bool-button"}},
  };
  for (const Page& page : pages) {
    // The first argument is true wherever these tests open "Prelaunch" and false for the other
    // pages.
    open(false, page.tab);
    EXPECT_EQ(dump(), page.rows) << page.tab;
    close();
  }
  // The advanced rows, and the changed values' look.
  auto& s = qstl::settings();
  // Turning this on adds three rows to the nine of "Video": one after "Frame Rate", at index 4,
  // and two at the end, at 10 and 11.
  s.interface.advancedSettings.set(true, false);
  s.video.vsync.set(false, false);
  open(false, "Video");
  const std::vector<std::string> rows = dump();
  // Must stop the test on failure, since the lines below index up to 11.
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[2], "VSync | Off | enabled | modified | bool-button");
  // Disabled although nothing locks it: the frame rate is still at its default, "Original".
  EXPECT_EQ(rows[4], "Smooth Motion | Off | disabled | default | bool-button");
  EXPECT_EQ(rows[10], "Allow Software Rendering | Off | enabled | default | bool-button");
  EXPECT_EQ(rows[11], "Anti-Aliasing (MSAA) | Off | enabled | default | dropdown-button");
  close();
  open(false, "Audio");
  EXPECT_EQ(dump().back(), "Enable Audio | On | enabled | default | bool-button");
}

TEST_F(SettingsPages, FrameRateListsTheDisplayAndACustomRateAndNotesTheVsyncCap) {
  auto& s = qstl::settings();
  // A fractional rate shows the rounding: 59.94 is labelled as 60 Hz.
  EnvScope refresh("QSTL_TEST_REFRESH", "59.94");
  EXPECT_EQ(frame_rate_choices().at(1).label, "Match Display (60 Hz)");
  EXPECT_EQ(frame_rate_choices().size(), 9u);
  struct Case {
    const char* rate;
    bool note;
  };
  // The note appears when the chosen rate is above what the display can show. The rate 60 must
  // give none even though it is a little over 59.94, so a plain comparison with the unrounded
  // refresh rate would fail here.
  for (const Case& c : {Case{"original", false}, Case{"display", false}, Case{"60", false}, Case{"90", true},
                        Case{"120", true}, Case{"unlimited", true}}) {
    s.video.frameRate.set(c.rate, false);
    EXPECT_EQ(vsync_cap_note().find("no more than your display's 60 Hz") != std::string::npos, c.note) << c.rate;
    s.video.vsync.set(false, false);
    EXPECT_EQ(vsync_cap_note(), "") << c.rate << " without vsync";
    s.video.vsync.reset();
  }
  {
    // A refresh of 0 stands for an unknown display rate: the label loses its number and the note
    // goes away. The loop left the rate at "unlimited" with vsync back at its default, a pair that
    // did give the note at 59.94.
    EnvScope none("QSTL_TEST_REFRESH", "0");
    EXPECT_EQ(frame_rate_choices().at(1).label, "Match Display");
    EXPECT_EQ(vsync_cap_note(), "");
  }
  // A rate the list lacks, held by the environment: a tenth, locked choice.
  s.video.frameRate.set_on_layer(environment_layer(), "75");
  open(false, "Video");
  const std::vector<Choice<std::string>> choices = frame_rate_choices();
  ASSERT_EQ(choices.size(), 10u);
  EXPECT_EQ(choices.back().value, "75");
  EXPECT_EQ(choices.back().label, "75 FPS (custom)");
  EXPECT_EQ(value("Frame Rate"), "75 FPS (custom)");
  EXPECT_TRUE(disabled("Frame Rate"));
  EXPECT_NE(help_of("Frame Rate").find("QSTL_FRAME_RATE"), std::string::npos);
  // TearDown resets the setting but releases no layer, so a test that sets a value on a layer
  // gives it up itself.
  environment_layer().release(s.video.frameRate);
}

TEST_F(SettingsPages, SmoothMotionWaitsForAFrameRateAndIsLockedOffOnline) {
  auto& s = qstl::settings();
  s.interface.advancedSettings.set(true, false);
  open(false, "Video");
  EXPECT_TRUE(disabled("Smooth Motion"));
  EXPECT_NE(help_of("Smooth Motion").find("Choose a Frame Rate above Original first."), std::string::npos);
  s.video.frameRate.set("120", false);
  // The open page picks up a setting changed behind its back when a frame runs, so the row is read
  // after one.
  frame();
  EXPECT_FALSE(disabled("Smooth Motion"));
  // The layer sets false, the value the setting already had, so it is the lock and not a change of
  // value that disables the row. The frame rate is still 120, which rules out the other reason.
  s.video.smoothMotion.set_on_layer(netplay_layer(), false);
  frame();
  EXPECT_TRUE(disabled("Smooth Motion"));
  EXPECT_TRUE(s.video.smoothMotion.is_locked());
  netplay_layer().release(s.video.smoothMotion);
}

TEST_F(SettingsPages, InternalResolutionNamesItsSizeForTheAspect) {
  auto& s = qstl::settings();
  struct Case {
    AspectRatio aspect;
    int value;
    std::string want;
  };
  // Height is 448 times the scale, and width is that height times the aspect, rounded: 448 * 16 /
  // 10 = 716.8 gives 717, and 448 * 16 / 9 = 796.4 gives 796. The 21:9 case is not exactly 21/9,
  // which would give 2091 at 896 lines; 2124 fits 64/27. The literals are split after the
  // multiplication sign because a hex escape takes in every hex digit that follows, so the 4s and
  // 8s would join it.
  for (const Case& c : {Case{AspectRatio::original, 1, "1x (608\xC3\x97" "448)"},
                        Case{AspectRatio::wide_16_10, 1, "1x (717\xC3\x97" "448)"},
                        Case{AspectRatio::wide_16_9, 1, "1x (796\xC3\x97" "448)"},
                        Case{AspectRatio::wide_21_9, 2, "2x (2124\xC3\x97" "896)"},
                        Case{AspectRatio::automatic, 1, "1x (608\xC3\x97" "448)"},  // no window: 608/448
                        Case{AspectRatio::original, 0, "Auto (matches window)"}}) {
    s.video.aspectRatio.set(c.aspect, false);
    EXPECT_EQ(internal_resolution_text(c.value), c.want) << static_cast<int>(c.aspect) << " " << c.value;
  }
  s.video.aspectRatio.set(AspectRatio::wide_16_9, false);
  s.video.internalResolution.set(1, false);
  open(false, "Video");
  EXPECT_EQ(value("Internal Resolution"), "1x (796\xC3\x97" "448)");
  s.video.aspectRatio.set(AspectRatio::original, false);
  frame();
  EXPECT_EQ(value("Internal Resolution"), "1x (608\xC3\x97" "448)") << "follows the aspect at the next refresh";
}

TEST_F(SettingsPages, VolumesStepByFiveWithinTheirRange) {
  auto& s = qstl::settings();
  struct Case {
    int start;
    SDL_Keycode key;
    int want;
    std::string shown;
  };
  // A step adds or takes 5 from the current value and does not snap to multiples of 5: 83 goes to
  // 88, not 85. At the ends the result is held to the range, so 100 and 0 stay put.
  for (const Case& c : {Case{80, SDLK_RIGHT, 85, "80%"}, Case{83, SDLK_RIGHT, 88, "83%"},
                        Case{100, SDLK_RIGHT, 100, "100%"}, Case{0, SDLK_LEFT, 0, "0%"}}) {
    s.audio.masterVolume.set(c.start, false);
    open(false, "Audio");
    EXPECT_EQ(value("Master Volume"), c.shown);
    // The key press goes to the focused control, so going on without focus would test nothing.
    ASSERT_TRUE(row("Master Volume")->control->focus());
    key(c.key);
    // The setting changes with the key press itself; the row's text is checked after the following
    // frame.
    EXPECT_EQ(s.audio.masterVolume.get(), c.want) << c.start;
    frame();
    EXPECT_EQ(text_of(dynamic_cast<SelectButton*>(row("Master Volume")->control)->value_element()),
              std::to_string(c.want) + "%")
        << "the row shows the new value";
    // Laid out anew, not only set: the value is an inline box placed as a
    // flex item of the row.
    EXPECT_EQ(laid_out_text(dynamic_cast<SelectButton*>(row("Master Volume")->control)->value_element()),
              std::to_string(c.want) + "%");
    close();
  }
  // The environment locks "Enable Audio" and names itself.
  s.interface.advancedSettings.set(true, false);
  s.audio.enabled.set_on_layer(environment_layer(), false);
  open(false, "Audio");
  EXPECT_TRUE(disabled("Enable Audio"));
  EXPECT_NE(help_of("Enable Audio").find("<b>QSTL_AUDIO</b>"), std::string::npos);
  environment_layer().release(s.audio.enabled);
}

TEST_F(SettingsPages, HelpTextsNameTheProgram) {
  struct Case {
    const char* tab;
    const char* label;
    const char* text;
  };
  for (const Case& c : {Case{"Input", "Input While in Background", "when the Quistal window is not focused"},
                        Case{"Input", "Menu Button", "Open the Quistal menu"},
                        Case{"Audio", "Master Volume", "everything Quistal plays"},
                        Case{"Audio", "Menu Sounds", "through Quistal's menus"}}) {
    open(false, c.tab);
    // Reads the help stored in the row's spec. A "{}" left in it would mean the program's name was
    // never filled in.
    EXPECT_NE(row(c.label)->spec.help.find(c.text), std::string::npos) << c.label;
    EXPECT_EQ(row(c.label)->spec.help.find("{}"), std::string::npos) << c.label;
    close();
  }
}

// ---- Prelaunch

TEST_F(SettingsPages, TheDiscRowShowsTheChosenImageAndGatesTheDiscActions) {
  auto& s = qstl::settings();
  register_settings_action(SettingsAction::VerifyDisc, [] {}, [] { return std::string("Not verified"); });
  register_settings_action(SettingsAction::SaveManager, [] {}, {});
  test_support::ScratchDir home("qstl-home");
  // Makes the scratch folder the home, so the good image's path is shown starting with "~/".
  // Declared after the folder, so HOME is put back before the folder object goes away.
  EnvScope home_env("HOME", home.path().c_str());
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/sys/a.bin", std::vector<std::uint8_t>(3000, 0x5A));
  const std::string good = (home / "Tufflet 2.iso").string();
  ASSERT_TRUE(test_support::write_file(good, builder.build()));
  struct Case {
    std::string path;
    std::string value;
    bool actions_enabled;
    std::string status;  // the status line, or empty for none
  };
  // Three states: no path, a path whose file is missing, and a readable image. The missing one
  // still shows its file name, taken from the path alone, since its folder does not exist either.
  // In the last, the expected text runs past the status line into the path to check that the two
  // follow each other.
  const std::vector<Case> cases = {
      {"", "(none)", false, ""},
      {(home / "gone" / "Old Disc.iso").string(), "Old Disc.iso", false,
       "<status-line class=\"bad\">File not found</status-line>"},
      {good, "Tufflet 2.iso", true, "<status-line class=\"good\">Disc ready</status-line><file-path><path-part>~/"},
  };
  for (const Case& c : cases) {
    s.backend.discPath.set(c.path, false);
    open(true, "Prelaunch");
    EXPECT_EQ(value("Disc Image"), c.value) << c.path;
    EXPECT_EQ(disabled("Verify Disc"), !c.actions_enabled) << c.path;
    EXPECT_EQ(disabled("Save Manager"), !c.actions_enabled) << c.path;
    const std::string disc_help = help_of("Disc Image");
    if (c.status.empty()) {
      EXPECT_EQ(disc_help.find("<status-line"), std::string::npos) << disc_help;
    } else {
      EXPECT_NE(disc_help.find(c.status), std::string::npos) << disc_help;
    }
    // The reason for the disabled action must appear exactly when the action is disabled.
    EXPECT_EQ(help_of("Verify Disc").find("Choose a working disc image first.") != std::string::npos,
              !c.actions_enabled)
        << c.path;
    close();
  }
  register_settings_action(SettingsAction::VerifyDisc, {}, {});
  register_settings_action(SettingsAction::SaveManager, {}, {});
}

TEST_F(SettingsPages, TwoPicksBeforeAnUpdateKeepTheSecond) {
  std::vector<skellan::file_select::Callback> dialogs;
  std::vector<skellan::fs::DialogOptions> asked;
  // Keeps the callbacks instead of answering, so the test decides when and in what order the two
  // dialogs finish.
  testing::set_file_dialog([&](skellan::fs::DialogOptions options, skellan::file_select::Callback done) {
    asked.push_back(std::move(options));
    dialogs.push_back(std::move(done));
  });
  open(true, "Prelaunch");
  auto* disc_row = dynamic_cast<SelectButton*>(row("Disc Image")->control);
  disc_row->activate();
  // A second activation while the first dialog is unanswered opens another one, so two results can
  // arrive.
  disc_row->activate();
  ASSERT_EQ(dialogs.size(), 2u);
  ASSERT_EQ(asked[0].filters.size(), 2u);
  EXPECT_EQ(asked[0].filters[0].first, "Vantor Disc Images");
  EXPECT_EQ(asked[0].filters[0].second, "iso;gcm;ciso;gcz;rvz;wia;nfs;tgc");
  EXPECT_FALSE(asked[0].allow_many);
  // Both results arrive before a frame runs. The later one must win, and the frame then stores it
  // in the setting.
  dialogs[0]({skellan::file_select::Outcome::ok, {"/discs/a.iso"}, ""});
  dialogs[1]({skellan::file_select::Outcome::ok, {"/discs/b.iso"}, ""});
  frame();
  EXPECT_EQ(qstl::settings().backend.discPath.get(), "/discs/b.iso");
  // A cancelled or empty result changes nothing.
  dialogs[0]({skellan::file_select::Outcome::cancelled, {}, ""});
  // An outcome of ok is not enough: an empty file name must be ignored too, or it would clear the
  // chosen disc.
  dialogs[0]({skellan::file_select::Outcome::ok, {""}, ""});
  frame();
  EXPECT_EQ(qstl::settings().backend.discPath.get(), "/discs/b.iso");
  frame();
  EXPECT_EQ(value("Disc Image"), "b.iso");
}

TEST_F(SettingsPages, BackendChoicesNameTheBackendInUseAndTheOneThatFailed) {
  auto& s = qstl::settings();
  struct Case {
    // The number of the backend in use, as the report gives it; launch is the one asked for at
    // start, and stored is the present setting.
    int active;
    std::string launch;
    std::string stored;
    std::vector<std::string> choices;
    std::string shown;
    bool warning;
  };
  // In order: Vulkan was asked for but 2, Direct3D 12, is running, so the Vulkan choice carries
  // the failure; asked and running agree, so nothing is added; "auto" names what it picked; a
  // stored "metal" that the list lacks is shown as Automatic; and the unknown number 9 gives no
  // name to report, so no failure is claimed.
  const std::vector<Case> cases = {
      {2, "vulkan", "vulkan",
       {"auto=Automatic (Direct3D 12)", "d3d12=Direct3D 12", "vulkan=Vulkan (failed, using Direct3D 12)",
        "d3d11=Direct3D 11"},
       "Vulkan (failed, using Direct3D 12)", true},
      {2, "d3d12", "d3d12", {"auto=Automatic", "d3d12=Direct3D 12", "vulkan=Vulkan", "d3d11=Direct3D 11"},
       "Direct3D 12", false},
      {4, "auto", "auto", {"auto=Automatic (Vulkan)", "d3d12=Direct3D 12", "vulkan=Vulkan", "d3d11=Direct3D 11"},
       "Automatic (Vulkan)", false},
      {2, "auto", "metal", {"auto=Automatic (Direct3D 12)", "d3d12=Direct3D 12", "vulkan=Vulkan", "d3d11=Direct3D 11"},
       "Automatic (Direct3D 12)", false},
      {9, "vulkan", "vulkan", {"auto=Automatic", "d3d12=Direct3D 12", "vulkan=Vulkan", "d3d11=Direct3D 11"}, "Vulkan",
       false},
  };
  for (const Case& c : cases) {
    // Set before the choices are built, since their labels depend on it.
    testing::set_backend_report(testing::BackendReport{c.active, c.launch});
    s.backend.graphicsBackend.set(c.stored, false);
    EXPECT_EQ(choice_labels(backend_choices()), c.choices) << c.launch << " on " << c.active;
    open(true, "Prelaunch");
    EXPECT_EQ(value("Graphics Backend"), c.shown) << c.launch << " on " << c.active;
    const std::string help = help_of("Graphics Backend");
    EXPECT_EQ(help.find("Vulkan could not start on this computer, so Quistal is using Direct3D 12.") !=
                  std::string::npos,
              c.warning)
        << help;
    if (c.warning) {
      // Choosing Automatic takes the warning away at the next frame.
      s.backend.graphicsBackend.set("auto", false);
      EXPECT_EQ(help_of("Graphics Backend").find("could not start"), std::string::npos);
    }
    close();
  }
  // "auto" is a choice but not a backend, so looking it up gives null, as does an empty name.
  // Callers must check for null; the same goes for the label of number 0.
  EXPECT_EQ(find_backend("auto"), nullptr);
  EXPECT_EQ(find_backend(""), nullptr);
  EXPECT_EQ(backend_label(0), nullptr);
  EXPECT_STREQ(backend_label(7), "WebGPU");
}

TEST_F(SettingsPages, ThePrelaunchPageHidesSaveFormatAndCountsItWhenChanged) {
  auto& s = qstl::settings();
  // Moves the setting off its default while its row is hidden, which is what the hidden count
  // reports.
  s.backend.cardFileType.set(CardFileType::card_image, false);
  open(true, "Prelaunch");
  std::vector<std::string> labels;
  for (const auto& r : window_->page.rows) labels.push_back(r->spec.label);
  const std::vector<std::string> want = {"Disc Image",   "Verify Disc",      "Save Manager",
                                         "Data Folder",  "Graphics Backend", "Show Advanced Settings"};
  EXPECT_EQ(labels, want);
  // The one hidden change is the save format; without the count a user could not tell that a
  // setting out of sight differs from its default.
  EXPECT_EQ(window_->page.hidden_changed, 1);
  close();
  s.interface.advancedSettings.set(true, false);
  open(true, "Prelaunch");
  EXPECT_EQ(value("Save Format"), "Memory Card Image");
}

TEST_F(SettingsPages, TheDataFolderRowShowsItsPathAndOpensIt) {
  std::vector<std::string> opened;
  set_open_url_handler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  open(true, "Prelaunch");
  // The value text is fixed at its first use in the process.
  EXPECT_FALSE(value("Data Folder").empty());
  EXPECT_EQ(value("Data Folder").back(), '/');
  const std::string help = help_of("Data Folder");
  EXPECT_NE(help.find("<file-path>" + path_parts_rml(data_folder_path()) + "</file-path>"), std::string::npos);
  EXPECT_EQ(row("Data Folder")->badges->GetNumChildren(), 0);
  // Drops the cues from opening the page, so what is compared below comes from the activation
  // alone.
  cues_.clear();
  dynamic_cast<SelectButton*>(row("Data Folder")->control)->activate();
  EXPECT_EQ(cues_, std::vector<int>{1});
  // Removed before the assertion below, which returns on failure and would otherwise leave a
  // handler pointing at a dead vector.
  set_open_url_handler({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], folder_url(data_folder_path()));
  // A home folder that changes later shortens nothing the row already shows.
  const std::string first = value("Data Folder");
  close();
  // The home is made the data folder itself, so shortening afresh would give "~/" and a changed
  // text would show. Trailing slashes are cut because a home that ends in one does not match a
  // path with a single slash there. The length check keeps a bare "/" from becoming empty.
  std::string home = data_folder_path();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  EnvScope home_env("HOME", home.c_str());
  // The same row is also on "Tools", so this checks that the fixed text is shared by both pages.
  open(false, "Tools");
  EXPECT_EQ(value("Data Folder"), first);
}

}  // namespace
}  // namespace qstl::ui::test
