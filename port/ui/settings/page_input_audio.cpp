// The "Input" and "Audio" pages.
#include <fmt/format.h>

#include "qstl/ui/settings_rows.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui {

// Fills the settings window's Input and Audio pages. Both methods make a list pane and a help
// pane, wrap them in a RowBuilder and add rows tied directly to the global settings, setting the
// section before the rows it heads. Rows without a setting of their own, such as the controller
// setup and the menu shortcut, hand on an action or only show text. Texts that name the product
// are formatted when the page is built.
void SettingsWindow::build_input(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& input = qstl::settings().input;

  rows.section = "Controllers";
  rows.external_action(row_spec("Configure Controllers", "Choose which controller or keyboard each player uses, and change every button."),
                       SettingsAction::ConfigureControllers);
  rows.toggle(input.rumble, row_spec("Rumble",
                             "Controller vibration when a captain takes damage and during big moments. This is the same "
                             "option as in the game's own Options screen."));
  rows.toggle(input.playerLed, row_spec("Player Colour Light",
                                "Light up controllers that have a light bar in the player's colour: red for Player 1, "
                                "blue for Player 2."));
  rows.section = "General";
  rows.toggle(input.backgroundInput,
              row_spec("Input While in Background",
               fmt::format("Keep reading your controller when the {} window is not focused. Keyboard input always "
                           "stops when you switch away.",
                           product_name())));
  // The shortcuts are plain text, once in the help and once as the row's value, and are not read
  // from any binding. A change to the menu shortcut needs both strings edited.
  rows.info(row_spec("Menu Button",
             fmt::format("Open the {} menu with F1 on a keyboard, or Back (or R + Start) on a controller.", product_name())),
            "F1 / Back / R + Start");
}

void SettingsWindow::build_audio(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& audio = qstl::settings().audio;
  // Returns fresh props on each call, so the three volume rows share one range without sharing an
  // object. From 0 to 100 in steps of 5 gives 21 positions.
  auto volume = [] {
    NumberButton::Props props;
    props.min = 0;
    props.max = 100;
    props.step = 5;
    props.suffix = "%";
    return props;
  };

  rows.section = "Volume";
  rows.number(audio.masterVolume, volume(),
              row_spec("Master Volume", fmt::format("Overall loudness of everything {} plays.", product_name())));
  rows.number(audio.musicVolume, volume(), row_spec("Music Volume", "Loudness of the background music."));
  rows.number(audio.effectsVolume, volume(), row_spec("Effects Volume", "Loudness of sound effects and Tufflet voices."));
  rows.section = "Output";
  rows.choice(audio.outputMode,
              std::vector<Choice<SoundOutput>>{{SoundOutput::stereo, "Stereo"}, {SoundOutput::mono, "Mono"}},
              row_spec("Sound Output", "Stereo for speakers and headphones. Mono plays the same sound on both sides."));
  rows.toggle(audio.muteInBackground, row_spec("Mute in Background", "Silence the game while you are using another window."));
  rows.toggle(audio.menuSounds,
              row_spec("Menu Sounds", fmt::format("Play sounds when you move through {}'s menus.", product_name())));
  // Filled in by hand so that the level can be set to Advanced before the spec is moved into the
  // row.
  RowSpec enabled;
  enabled.label = "Enable Audio";
  enabled.level = RowSpec::Level::Advanced;
  enabled.help = "Turn the whole sound system off. Only useful for troubleshooting.";
  rows.toggle(audio.enabled, std::move(enabled));
}

}  // namespace qstl::ui
