// The "Gameplay", "Cheats" and "Online" pages.
#include <fmt/format.h>

#include "qstl/ui/settings_rows.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui {
namespace {

// The lobby server built into the program; none yet.
constexpr const char* kDefaultServerUrl = "";

constexpr const char* kIconDanger = "\xEE\x80\x82";  // U+E002

}  // namespace

// Names the two values that mean more than a percentage; the others print as they are, so 75 gives
// "75%".
std::string day_speed_text(int value) {
  if (value == 100) return "Normal";
  if (value == 0) return "Sun stopped";
  return fmt::format("{}%", value);
}

// Gives 0 and then 25 to 400 in steps of 25, 17 values in all. Zero is listed apart because the
// loop starts at 25. Both values that day_speed_text names, 0 and 100, are in the list; a
// different step must still land on 100 or "Normal" can't be reached.
std::vector<int> day_speed_values() {
  std::vector<int> values{0};
  for (int v = 25; v <= 400; v += 25) values.push_back(v);
  return values;
}

void SettingsWindow::build_gameplay(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  // A reference to the global settings, so the rows below are tied to the settings themselves and
  // not to copies made while the page is built.
  auto& game = qstl::settings().game;

  // The section is state on the builder: set it before adding the rows that belong under it, and
  // set it again where the next group starts.
  rows.section = "General";
  rows.toggle(game.pauseInMenu,
              row_spec("Pause While Menu Is Open",
                       fmt::format("Freeze the game while the {} menu is open, so nothing happens to your Tufflet "
                                   "while you change settings.",
                                   product_name())));
  rows.toggle(game.pauseInBackground,
              row_spec("Pause in Background", "Pause the game when you switch to another window."));
  rows.section = "Startup";
  rows.toggle(game.skipBootLogos,
              row_spec("Skip Boot Logos",
                       "Go straight to the title screen instead of showing the Korrino and Dolby logos each time. "
                       "Only matters when the start menu is skipped."));
  rows.section = "Title Screen";
  rows.toggle(game.idleDemo,
              row_spec("Demo Movies When Idle",
                       "After a while on the title screen, the game plays its demo movies. Turn this off to stay on "
                       "the title screen."));
  // Each entry pairs the stored enum value with its label, so a label can be reworded without
  // changing what is stored.
  rows.choice(game.titleSeason,
              std::vector<Choice<TitleSeason>>{{TitleSeason::original, "As Original"},
                                               {TitleSeason::spring, "Spring"},
                                               {TitleSeason::summer, "Summer"},
                                               {TitleSeason::autumn, "Autumn"},
                                               {TitleSeason::winter, "Winter"}},
              row_spec("Season",
                       "The title screen changes with the seasons. Pick a favourite, or leave it to the game."));
}

void SettingsWindow::build_cheats(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& cheat = qstl::settings().cheat;

  // Added before a section is set, so the warning stands ahead of the groups. The string is RML,
  // built from the same note-icon and note-text tags that help_note uses.
  rows.notice(fmt::format("<note-icon>{}</note-icon><note-text>Cheats change how the game plays. Progress you make "
                          "with cheats on is saved like any other progress.</note-text>",
                          kIconDanger),
              "danger");
  rows.section = "Modes";
  rows.toggle(cheat.unlockChallenge,
              row_spec("Unlock Challenge Mode",
                       "Offer Challenge Mode on the title menu right away, without finding the key in story mode. "
                       "Your save is not changed."));
  rows.section = "Time";
  // The list supplies the values to step through and the function their wording, so a new special
  // value needs a change in both.
  rows.stepper(cheat.daySpeed, day_speed_values(), day_speed_text,
               row_spec("Day Speed",
                        "How fast the day passes. Below 100% gives you longer days; above makes them shorter. At 0% "
                        "the sun never sets, so end the day yourself from the pause menu."));
  rows.toggle(cheat.sunsetOnDayOne,
              row_spec("Allow Sunset on Day 1",
                       "Let you choose Go to Sunset from the pause menu on the first day, which the game normally "
                       "forbids. Skipping the first day's tutorial steps can leave the story in an odd state."));
  rows.section = "Captains";
  rows.toggle(cheat.invincibleCaptains,
              row_spec("Invincible Captains",
                       "Brask, Tobin and the President take no damage from enemies and hazards. Falling into a pit "
                       "still counts."));
  rows.toggle(cheat.infiniteSprays,
              row_spec("Unlimited Sprays",
                       "Using a spray does not use it up. You still need to have found at least one of that spray."));
}

void SettingsWindow::build_online(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& online = qstl::settings().online;

  rows.section = "You";
  rows.text(online.playerName, "Player", 24, "Player",
            row_spec("Player Name", "Shown to the other players in online games."));
  rows.section = "Server";
  const std::string builtin = kDefaultServerUrl;
  // Kept in a variable because extra_help has to be attached before the spec is moved into the
  // row.
  RowSpec server = row_spec("Lobby Server",
                            "The server that runs lobbies and join codes. Every relay address comes from it. Use your "
                            "own to play on a self-hosted server.");
  // The callbacks run after this function has returned, so they capture builtin by value.
  server.extra_help = [builtin](Pane& help) {
    help.add<LiveRml>("help-default", [builtin] {
      const auto& url = qstl::settings().online.serverUrl;
      // Covers the case build_help leaves blank. There the default line appears only when the
      // value differs from its default; here it appears only when the value equals it and no
      // server is built in. An untouched row thus reads "Default: none yet" from this line, and a
      // changed one gets its line from build_help. With a built-in server this stays empty.
      return builtin.empty() && url.get() == url.default_value() ? std::string("Default: none yet") : std::string();
    });
  };
  // The fourth argument uses the same words as the help line above when no server is built in, and
  // the address itself otherwise; keep the two wordings alike.
  rows.text(online.serverUrl, "None", 256, builtin.empty() ? std::string("none yet") : builtin, std::move(server));
}

}  // namespace qstl::ui
