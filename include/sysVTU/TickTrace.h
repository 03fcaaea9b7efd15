// File: sysVTU/TickTrace.h
//
// The per-tick trace of a harness run started with --tick-trace: one line
// per game tick (after the pads are read) with the tick, the section flag,
// the boot section's state, the title section's mode, the simulation's
// random draws so far and its generator state. Two runs, or two builds of
// the program, that simulate alike print the same lines. Game thread.
#pragma once

#include <cstddef>
#include <cstdint>

class WipeBase;

namespace TickTrace {

struct Fields {
  std::uint32_t tick = 0;
  std::int32_t sectionFlag = 0;
  std::int32_t bootState = -1;
  std::int32_t titleMode = -1;
  std::uint64_t draws = 0;
  std::uint32_t state = 0;
  // The title screens' manager and the title scene, -1 without them.
  std::int32_t titleScreens = -1;
  std::int32_t titleScene = -1;
  // The title menu's choice made since the last line, -1 without one.
  std::int32_t titleChoice = -1;
  // The story's file screen: its manager's state, the file-select
  // screen's and the card dialogs' (-1 without the manager).
  std::int32_t fileState = -1;
  std::int32_t fileScreen = -1;
  std::int32_t cardDialog = -1;
  // The game 2D manager's current scene type (0 for none), -1 without the
  // manager.
  std::int32_t scene2d = -1;
  // The two-player section's state, -1 without the section.
  std::int32_t twoPlayerState = -1;
  // The story section's state, -1 without the section.
  std::int32_t storyState = -1;
  // The save prompt's state and its card dialog's, -1 without a prompt.
  std::int32_t saveState = -1;
  std::int32_t saveCard = -1;
  // The world map's state and selected course, -1 without the map.
  std::int32_t worldMapState = -1;
  std::int32_t worldMapCourse = -1;
  // The game section's current screen fader: 0 black, 1 wipe-in, 2
  // wipe-out, 3 out-in (-1 without one), its progress (the float's bits),
  // whether it runs and whether it covers the screen.
  std::int32_t fader = -1;
  std::uint32_t faderProgress = 0;
  std::int32_t faderActive = 0;
  std::int32_t faderCovered = 0;
  // The ground HUD's day-clock screens: whether the hurry-up banner runs
  // (-1 without the HUD) and the digit the day-end count shows (-1 while
  // it does not count).
  std::int32_t hurryUp = -1;
  std::int32_t dayEndCount = -1;
};

// "tick 12 flag 0 boot 2 title -1 draws 40 rng 1a2b3c4d" (no newline),
// followed by " screens 2 scene 1" while the title screens exist, by
// " choice 2" on the line after the title menu's choice and by
// " file 5 select 4 card 0" while the story's file screen runs and by
// " 2d 10014" while the game 2D manager exists and by " two 1" while the
// two-player section runs and by " story 4" while the story section runs
// and by " save 6/0" while a save prompt exists (its state, its card
// dialog's) and by " fader 2 3f000000 1 0" while a game section has a
// current screen fader (its kind, progress bits, running, covering) and
// by " hurry 1 count 7" while the ground HUD's scene is current (the
// hurry-up banner running, the day-end count's digit); answers the length,
// cut to fit `size` like snprintf.
int format(char* out, std::size_t size, const Fields& fields);
// The fields now: the harness tick, the flag, the two section states, the
// generator's and the 2D manager's scene with the ground HUD's screens.
Fields current();
// Prints the current line when the run asked for the trace.
void emit();

// Set by the boot and title sections while they run; -1 otherwise.
extern std::int32_t sBootState;
extern std::int32_t sTitleMode;
// Set by the title screens' manager (its state) and the title scene (its
// scene state) while they exist; -1 otherwise.
extern std::int32_t sTitleScreens;
extern std::int32_t sTitleScene;
// Set by the title section when the menu's choice is taken; the next line
// shows it and clears it.
extern std::int32_t sTitleChoice;
// Set by the story's file-screen manager every frame while it exists; -1
// otherwise.
extern std::int32_t sFileState;
extern std::int32_t sFileScreen;
extern std::int32_t sCardDialog;
// Set by the two-player section every frame while it exists (its state's
// id); -1 otherwise.
extern std::int32_t sTwoPlayerState;
// Set by the story section's state machine as it enters a state (its id);
// -1 without the section.
extern std::int32_t sStoryState;
// Set by the save prompt every frame it is updated; -1 once it goes.
extern std::int32_t sSaveState;
extern std::int32_t sSaveCard;
extern std::int32_t sWorldMapState;
extern std::int32_t sWorldMapCourse;
// Set by a game section to its current-fader slot while it exists; null
// otherwise.
extern WipeBase* const* sCurrentFader;
// Set by the day-end count every frame it runs: the digit it shows, -1
// for none. The line shows it while the ground HUD's count runs.
extern std::int32_t sDayEndCount;

}  // namespace TickTrace
