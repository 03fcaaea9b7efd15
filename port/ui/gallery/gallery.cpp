// The design gallery's tabs and their sample rows, the sample modals and
// the opener the UI update calls when QSTL_UI_GALLERY asks for it.
#include "ui/gallery/gallery.h"

#include <fmt/format.h>

#include <climits>
#include <memory>
#include <vector>

#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/gallery.h"
#include "qstl/ui/widgets.h"

namespace qstl::ui {
namespace {

using Options = std::vector<DropdownButton::Option>;

// The position in this list is the value the row stores: Gallery's starting aspect_ratio of 3 is
// "16:9", and the row's modified test against 1 means "Original (4:3)". Reordering the entries
// changes both. The list is allocated once and never freed, so the reference stays valid until the
// program ends.
const Options& aspect_ratio_options() {
  static const Options* options = new Options{{"Automatic", true}, {"Original (4:3)", true}, {"16:10", true},
                                              {"16:9", true},      {"21:9", true},           {"Stretch", false}};
  return *options;
}

// The glass row casts these positions directly to and from GlassEffects, so the order must match
// the enum's values.
const Options& glass_options() {
  static const Options* options = new Options{{"Off", true}, {"Blur", true}, {"Full", true}};
  return *options;
}

// Fills a help pane: the title, the text, then the default line and the
// badge when given. The title is escaped like every row title.
void add_help(Pane& pane, const char* title, const char* text, const char* default_text, const char* badge) {
  add_rml_div(pane, fmt::format("<help-title>{}</help-title>", escape_rml(title)));
  pane.add_div(text);
  // default_text and badge go into the markup unescaped, so they must hold no characters that RML
  // would parse, such as "<".
  if (default_text != nullptr) add_rml_div(pane, fmt::format("<help-default>Default: {}</help-default>", default_text));
  if (badge != nullptr) {
    add_rml_div(pane, fmt::format("<help-badge class=\"restart\"><icon class=\"restart\"/>{}</help-badge>", badge));
  }
}

using HelpBuilder = std::function<void(Pane&)>;

HelpBuilder help(const char* title, const char* text, const char* default_text = nullptr,
                 const char* badge = nullptr) {
  // The lambda copies the four pointers, not the text, and may run after help() has returned. Pass
  // string literals or other text that outlives the page.
  return [=](Pane& pane) { add_help(pane, title, text, default_text, badge); };
}

// A row in the list pane, registered with the help pane.
template <typename T, typename P>
T* add_row(Pane& list, Pane& help_pane, P props, HelpBuilder builder = {}) {
  T* row = list.add<T>(std::move(props));
  // The list is given the help pane's address, so both panes must belong to the same page; they
  // are then buried together when it is cleared. An empty builder, the default, registers a row
  // without help text of its own.
  list.register_control(row, &help_pane, std::move(builder));
  return row;
}

}  // namespace

Gallery::Gallery() : Window(Window::Props{true, {}}) {
  // add_tab builds this first page at once, inside the constructor. That works because the sample
  // values have initialisers in the class and are set before the constructor body runs. The other
  // pages wait until their tab is selected.
  add_tab("Controls", [this](Rml::Element* content) { build_controls(content); });
  add_tab("Buttons", [this](Rml::Element* content) { build_buttons(content); });
  add_tab("Feedback", [this](Rml::Element* content) { build_feedback(content); });
  add_tab("Interface", [this](Rml::Element* content) { build_interface(content); });
  for (const char* title : {"Video", "Input", "Audio", "Tools"}) {
    add_tab(title, [this](Rml::Element* content) { build_placeholder(content); });
  }
}

Gallery::~Gallery() = default;

void Gallery::build_controls(Rml::Element* content) {
  // The list is added before the help pane, and move_to_neighbour_pane follows that order: right
  // goes from the rows towards the help, left comes back.
  Pane& list = *add_pane(content, Pane::Type::list);
  Pane& help_pane = *add_pane(content, Pane::Type::plain);

  add_section_heading(list, "Toggles");
  BoolButton::Props pause;
  pause.label = "Pause in background";
  // Rows read and write Gallery's own fields through callbacks, so a value outlives its row:
  // leaving the tab discards the row, and coming back builds a new one that reads the current
  // value.
  pause.get = [this] { return pause_in_background; };
  pause.set = [this](bool on) { pause_in_background = on; };
  add_row<BoolButton>(list, help_pane, std::move(pause),
                      help("Pause in background", "Stops the game while its window is not focused.", "On"));
  BoolButton::Props fps;
  fps.label = "Show FPS counter";
  fps.get = [this] { return show_fps; };
  fps.set = [this](bool on) { show_fps = on; };
  // The default is Off, so the value doubles as its own modified flag. show_fps starts true, so
  // the row opens in the modified state.
  fps.modified = [this] { return show_fps; };
  add_row<BoolButton>(list, help_pane, std::move(fps),
                      help("Show FPS counter",
                           "A modified value is sun yellow, heavier and has a dot in front of it.", "Off"));
  BoolButton::Props locked;
  locked.label = "Locked by QSTL_VSYNC";
  locked.get = [] { return true; };
  // The setter discards its argument and the getter is fixed, so the value stays on even if set
  // were called.
  locked.set = [](bool) {};
  locked.disabled = [] { return true; };
  add_row<BoolButton>(list, help_pane, std::move(locked));

  add_section_heading(list, "Sliders");
  NumberButton::Props music;
  music.label = "Music volume";
  music.get = [this] { return music_volume; };
  music.set = [this](int value) { music_volume = value; };
  // The 80 here and the "80%" in the help text state the same default and must change together.
  // music_volume starts at 65, so the row opens as modified.
  music.modified = [this] { return music_volume != 80; };
  music.min = 0;
  music.max = 100;
  music.step = 5;
  music.suffix = "%";
  add_row<NumberButton>(
      list, help_pane, std::move(music),
      help("Music volume",
           "Left and Right step by 5. Click or drag the track to set it with the mouse; Enter types a value.", "80%"));
  NumberButton::Props day;
  day.label = "Day speed";
  day.get = [this] { return day_speed; };
  day.set = [this](int value) { day_speed = value; };
  // From the starting 100 one step of 25 leads to 125 or 75, and both limits are multiples of the
  // step. With no modified callback, the row has no test against a default.
  day.min = 25;
  day.max = 400;
  day.step = 25;
  day.suffix = "%";
  add_row<NumberButton>(list, help_pane, std::move(day));
  NumberButton::Props unbounded;
  unbounded.label = "Unbounded number";
  unbounded.get = [this] { return unbounded_number; };
  unbounded.set = [this](int value) { unbounded_number = value; };
  unbounded.min = 0;
  unbounded.max = INT_MAX;
  unbounded.step = 1;
  add_row<NumberButton>(list, help_pane, std::move(unbounded),
                        help("Unbounded number", "Without a finite range there is no meter."));

  add_section_heading(list, "Choices and text");
  DropdownButton::Props aspect;
  aspect.label = "Aspect ratio";
  aspect.options = aspect_ratio_options();
  aspect.get = [this] { return aspect_ratio; };
  aspect.set = [this](int index) { aspect_ratio = index; };
  aspect.modified = [this] { return aspect_ratio != 1; };
  add_row<DropdownButton>(list, help_pane, std::move(aspect),
                          help("Aspect ratio", "Shape of the picture. Automatic follows the window.", "Original (4:3)",
                               "Needs restart"));
  StringButton::Props name;
  name.label = "Player name";
  name.get = [this] { return player_name; };
  name.set = [this](const std::string& text) { player_name = text; };
  name.max_length = 24;
  name.commit_while_typing = false;
  add_row<StringButton>(list, help_pane, std::move(name));
  add_row<GroupButton>(list, help_pane, GroupButton::Props{"Controller bindings", {}, {}},
                       help("Controller bindings", "A group row opens a page."));
  ControlledSelectButton::Props disc;
  disc.label = "Disc";
  disc.value_text = [] { return std::string("ZTKE99 (USA)"); };
  disc.pressable = true;
  add_row<ControlledSelectButton>(list, help_pane, std::move(disc));
}

// The samples are not registered with the help pane, so unlike in build_controls its text is
// written once and stays the same whichever button has focus. Buttons without a handler are there
// for their looks.
void Gallery::build_buttons(Rml::Element* content) {
  Pane& samples = *add_pane(content, Pane::Type::plain);
  Pane& help_pane = *add_pane(content, Pane::Type::plain);
  const Row::Props row_props{0, true};

  add_section_heading(samples, "Buttons");
  Row& first = *samples.add<Row>(row_props);
  first.add<Button>("Default");
  // Variants are classes set on the element after construction, so their look comes from the style
  // sheets, not from different button types.
  first.add<Button>("Play")->element()->SetClass("primary", true);
  first.add<Button>("Restart now")->element()->SetClass("confirm", true);
  first.add<Button>("Delete")->element()->SetClass("danger", true);

  Row& second = *samples.add<Row>(row_props);
  Button& with_icon = *second.add<Button>("");
  with_icon.element()->SetClass("with-icon", true);
  append_element(with_icon.element(), "icon")->SetClass("folder", true);
  append_element_with_text(with_icon.element(), "span", "Choose Disc Image");
  second.add<Button>("Compact")->element()->SetClass("compact", true);
  second.add<ControlledButton>(ControlledButton::Props{"Disabled", {}, [] { return true; }});

  Row& third = *samples.add<Row>(row_props);
  third.add<IconButton>(IconButton::Props{"settings", "Settings", {}, {}});
  third.add<IconButton>(IconButton::Props{"info", "About", {}, {}})->element()->SetClass("orb", true);
  third.add<IconButton>(IconButton::Props{"close", "Close", {}, {}})->element()->SetClass("compact", true);
  third.add<Button>("With tooltip")->set_tooltip("Tooltips repeat the help pane.");

  add_section_heading(samples, "Dialogs");
  Row& dialogs = *samples.add<Row>(row_props);
  dialogs.add<Button>("Open Modal")->on_pressed([this] { open_sample_modal(false); });
  dialogs.add<Button>("Overlay Samples")->on_pressed([] { show_overlay_samples(); });
  dialogs.add<Button>("Danger Modal")->on_pressed([this] { open_sample_modal(true); });

  add_rml_div(help_pane, "<help-title>Buttons</help-title>");
  help_pane.add_div(
      "Pills, one pink primary per screen, green for apply, red text for destructive actions. Focus is a sprout ring "
      "with a navy outer ring.");
  add_rml_div(help_pane, "<help-badge class=\"restart\"><icon class=\"restart\"/>Needs restart</help-badge>");
  add_rml_div(help_pane, "<help-badge class=\"experimental\"><icon class=\"warning\"/>Experimental</help-badge>");
  add_rml_div(help_pane, "<help-badge class=\"locked\"><icon class=\"info\"/>Set by QSTL_VSYNC</help-badge>");
}

void Gallery::open_sample_modal(bool danger) {
  Modal::Props props;
  // close takes the modal as an argument because no Modal exists yet while its props are filled
  // in. It captures nothing, so the same lambda can serve all the actions.
  auto close = [](Modal& modal) {
    modal.hide(true);
    apply_top_document_state();
  };
  if (danger) {
    props.title = "Quit to desktop?";
    props.message = "Progress since your last save will be lost.";
    // Both buttons run the same close, so "Quit" here, like "Restart Now" below, only dismisses
    // the modal.
    props.actions = {ModalAction{"Cancel", close, {}, {}}, ModalAction{"Quit", close, {}, {}}};
    props.extra_class = "danger";
    props.icon = "warning";
  } else {
    props.title = "Restart required";
    props.message = "Some changes apply after a restart. Restart now?";
    props.actions = {ModalAction{"Later", close, {}, {}}, ModalAction{"Restart Now", close, {}, {}}};
    props.icon = "restart";
  }
  // The modal takes over the props and is pushed before suspend() is called on the gallery. When
  // an action runs close later, the modal is hidden before the top document's state is applied
  // again.
  push_document(std::make_unique<Modal>(std::move(props)), true, false);
  suspend();
}

void Gallery::build_feedback(Rml::Element* content) {
  Pane& samples = *add_pane(content, Pane::Type::plain);
  Pane& help_pane = *add_pane(content, Pane::Type::plain);

  add_section_heading(samples, "Progress");
  // RmlUi's progress element runs from 0 to 1 by default, so 0.62 fills 62% of the bar and 1 fills
  // it. The samples are fixed markup bound to no field, so their values never change.
  add_rml_div(samples, "<progress value=\"0.62\"/>");
  add_rml_div(samples, "<progress class=\"success\" value=\"1\"/>");
  add_rml_div(samples, "<progress class=\"failed\" value=\"0.35\"/>");
  add_rml_div(samples, "<loader><bead/><bead/><bead/></loader>");
  add_rml_div(samples, "<div><icon class=\"spinner\" style=\"font-size: 24dp;\"/> Compiling shaders</div>");
  add_section_heading(samples, "Text");
  samples.add_div("Body text is Nunito SemiBold. Headings and labels are Fredoka.");
  add_rml_div(samples, "<small>Secondary text at 72%, used for captions and help.</small>");
  add_rml_div(samples, "<file-path>/home/player/Games/Tufflet 2 (USA).iso</file-path>");
  add_rml_div(samples,
              "<div style=\"display: flex; gap: 16dp;\"><status-badge class=\"success\">Verified</status-badge>"
              "<status-badge class=\"warning\">Unknown dump</status-badge>"
              "<status-badge class=\"error\">Unreadable</status-badge></div>");
  add_section_heading(samples, "Prompts and orbs");
  add_rml_div(samples,
              "<button-prompts><prompt><glyph>A</glyph><label>Select</label></prompt>"
              "<prompt><glyph>B</glyph><label>Back</label></prompt>"
              "<prompt><glyph>LB</glyph><label>Tab</label></prompt>"
              "<prompt><glyph class=\"key\">Esc</glyph><label>Close</label></prompt></button-prompts>");
  add_rml_div(samples,
              "<div style=\"display: flex; gap: 16dp; padding: 6dp;\">"
              "<orb class=\"refract\" style=\"width: 56dp; height: 56dp; position: relative;\">"
              "<leaf class=\"l\" style=\"left: 16dp; top: 18dp;\"/><leaf class=\"r\" style=\"left: 28dp; top: 18dp;\"/>"
              "</orb><orb class=\"flat\" style=\"width: 40dp; height: 40dp;\"/></div>");

  add_rml_div(help_pane, "<help-title>Feedback</help-title>");
  help_pane.add_div(
      "Progress is the sun crossing the day meter. Loaders keep pulsing under reduce motion because they carry "
      "information.");
}

void Gallery::build_interface(Rml::Element* content) {
  Pane& list = *add_pane(content, Pane::Type::list);
  Pane& help_pane = *add_pane(content, Pane::Type::plain);
  // A reference to the live settings, not a copy. The callbacks capture it by reference and run
  // after this function has returned, which works because it is bound to the settings object
  // itself rather than to a local.
  auto& ui = qstl::settings().interface;

  add_section_heading(list, "Live settings");
  NumberButton::Props size;
  size.label = "Menu size";
  size.get = [&ui] { return ui.uiScale.get(); };
  size.set = [&ui](int value) { ui.uiScale.set(value, false); };
  // 0 differs from 100, so choosing Automatic also marks the row as modified. The 100 must stay in
  // step with the "100%" in the help text.
  size.modified = [&ui] { return ui.uiScale.get() != 100; };
  size.min = 0;
  size.max = 200;
  size.step = 5;
  size.suffix = "%";
  add_row<NumberButton>(list, help_pane, std::move(size),
                        help("Menu size", "0 is Automatic: about a 1920x1080 dp frame on large windows (DESIGN 9.3).",
                             "100%"));
  BoolButton::Props motion;
  motion.label = "Reduce motion";
  motion.get = [&ui] { return ui.reduceMotion.get(); };
  motion.set = [&ui](bool on) { ui.reduceMotion.set(on, false); };
  add_row<BoolButton>(list, help_pane, std::move(motion),
                      help("Reduce motion", "Nothing slides, grows or bounces; panels fade in place.", "Off"));
  BoolButton::Props contrast;
  contrast.label = "High contrast";
  contrast.get = [&ui] { return ui.highContrast.get(); };
  contrast.set = [&ui](bool on) { ui.highContrast.set(on, false); };
  add_row<BoolButton>(list, help_pane, std::move(contrast),
                      help("High contrast", "Opaque panels, bright rims and brighter secondary text.", "Off"));
  DropdownButton::Props glass;
  glass.label = "Glass effects";
  glass.options = glass_options();
  glass.get = [&ui] { return static_cast<int>(ui.glassEffects.get()); };
  // The index is a position in glass_options(): 1 is "Blur", which must be GlassEffects::blur for
  // the modified test to agree with the default named in the help text.
  glass.set = [&ui](int index) { ui.glassEffects.set(static_cast<GlassEffects>(index), false); };
  glass.modified = [&ui] { return ui.glassEffects.get() != GlassEffects::blur; };
  add_row<DropdownButton>(list, help_pane, std::move(glass),
                          help("Glass effects", "Off draws opaque panels; Full lets small orbs refract the scene.",
                               "Blur"));
}

void Gallery::build_placeholder(Rml::Element* content) {
  // With a single pane, left and right find no neighbour here, and move_to_neighbour_pane returns
  // false.
  Pane& pane = *add_pane(content, Pane::Type::plain);
  pane.add_div("Placeholder tab: it only fills the tab bar.");
}

void install_gallery_opener() {
  // Nothing opens yet; this only hands over the function. Each call of it makes a new Gallery, so
  // the sample values start from their initialisers again, while changes made on the Interface tab
  // went to the settings and do not depend on the window.
  set_gallery_opener([] { push_document(std::make_unique<Gallery>(), true, false); });
}

}  // namespace qstl::ui
