// The per-tick trace line.
#include "sysVTU/TickTrace.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Screen/Game2DMgr.h"
#include "Screen/screenMgr.h"
#include "Screen/screenObj.h"
#include "Screen/screenScene.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/Wipe.h"

namespace TickTrace {

// Builds one text line of game state per tick and prints it while tracing is on. The variables
// here hold what other code last published, with -1 for "not there"; current() joins them with the
// section flag, the 2D scene, the fader and the random-number counters in a Fields. format() turns
// that into text and leaves out each optional group whose lead value is negative. emit() ties the
// two together, drops repeated lines outside the simulated ticks and clears the title choice after
// each line it builds.
std::int32_t sBootState = -1;
std::int32_t sTitleMode = -1;
std::int32_t sTitleScreens = -1;
std::int32_t sTitleScene = -1;
std::int32_t sTitleChoice = -1;
std::int32_t sFileState = -1;
std::int32_t sFileScreen = -1;
std::int32_t sCardDialog = -1;
std::int32_t sTwoPlayerState = -1;
std::int32_t sStoryState = -1;
std::int32_t sSaveState = -1;
std::int32_t sSaveCard = -1;
std::int32_t sWorldMapState = -1;
std::int32_t sWorldMapCourse = -1;
// Points at the owner's fader pointer, not at a fader, so the trace follows each change of fader
// without being told. Both levels can be null, and current() tests both.
WipeBase* const* sCurrentFader = nullptr;
std::int32_t sDayEndCount = -1;

namespace {

// The kind of a section fader as the line shows it: -1 for none, 4 for
// one of no section kind (the ball fader).
std::int32_t faderKind(const WipeBase* fader) {
  if (fader == nullptr) return -1;
  if (dynamic_cast<const BlackFader*>(fader) != nullptr) return 0;
  if (dynamic_cast<const WipeInFader*>(fader) != nullptr) return 1;
  if (dynamic_cast<const WipeOutFader*>(fader) != nullptr) return 2;
  if (dynamic_cast<const WipeOutInFader*>(fader) != nullptr) return 3;
  return 4;
}

}  // namespace

// Each optional piece begins with its own space and stays an empty string when left out, so the
// ten "%s" at the end need no separators. With titleScreens 2 and titleScene 5 the piece is "
// screens 2 scene 5"; with titleScreens -1 it is empty whatever titleScene holds. The result is
// snprintf's: the length of the full line, even if it was cut to fit size.
int format(char* out, std::size_t size, const Fields& f) {
  char screens[48] = "", choice[24] = "", file[64] = "", scene2d[24] = "", two[24] = "", story[24] = "", save[32] = "",
       map[40] = "", fader[48] = "", hud[40] = "";
  if (f.titleScreens >= 0) {
    std::snprintf(screens, sizeof screens, " screens %" PRId32 " scene %" PRId32, f.titleScreens, f.titleScene);
  }
  if (f.titleChoice >= 0) std::snprintf(choice, sizeof choice, " choice %" PRId32, f.titleChoice);
  if (f.fileState >= 0) {
    std::snprintf(file, sizeof file, " file %" PRId32 " select %" PRId32 " card %" PRId32, f.fileState, f.fileScreen,
                  f.cardDialog);
  }
  if (f.scene2d >= 0) std::snprintf(scene2d, sizeof scene2d, " 2d %" PRId32, f.scene2d);
  if (f.twoPlayerState >= 0) std::snprintf(two, sizeof two, " two %" PRId32, f.twoPlayerState);
  if (f.storyState >= 0) std::snprintf(story, sizeof story, " story %" PRId32, f.storyState);
  if (f.saveState >= 0) std::snprintf(save, sizeof save, " save %" PRId32 "/%" PRId32, f.saveState, f.saveCard);
  if (f.worldMapState >= 0) {
    std::snprintf(map, sizeof map, " map %" PRId32 " course %" PRId32, f.worldMapState, f.worldMapCourse);
  }
  // The progress is printed as eight hex digits of its raw bits, so two traces compare exactly,
  // with no rounding from a decimal form.
  if (f.fader >= 0) {
    std::snprintf(fader, sizeof fader, " fader %" PRId32 " %08" PRIx32 " %" PRId32 " %" PRId32, f.fader,
                  f.faderProgress, f.faderActive, f.faderCovered);
  }
  if (f.hurryUp >= 0) {
    std::snprintf(hud, sizeof hud, " hurry %" PRId32 " count %" PRId32, f.hurryUp, f.dayEndCount);
  }
  return std::snprintf(out, size, "tick %" PRIu32 " flag %" PRId32 " boot %" PRId32 " title %" PRId32
                       " draws %" PRIu64 " rng %08" PRIx32 "%s%s%s%s%s%s%s%s%s%s",
                       f.tick, f.sectionFlag, f.bootState, f.titleMode, f.draws, f.state, screens, choice, file,
                       scene2d, two, story, save, map, fader, hud);
}

Fields current() {
  Fields f;
  f.tick = qstl::harness::current_tick();
  f.sectionFlag = static_cast<std::int32_t>(GameFlow::mActiveSectionFlag);
  f.bootState = sBootState;
  f.titleMode = sTitleMode;
  f.titleScreens = sTitleScreens;
  f.titleScene = sTitleScene;
  f.titleChoice = sTitleChoice;
  f.fileState = sFileState;
  f.fileScreen = sFileScreen;
  f.cardDialog = sCardDialog;
  if (const Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) {
    f.scene2d = static_cast<std::int32_t>(screens->getSceneType());
  }
  f.twoPlayerState = sTwoPlayerState;
  f.storyState = sStoryState;
  f.saveState = sSaveState;
  f.saveCard = sSaveCard;
  f.worldMapState = sWorldMapState;
  f.worldMapCourse = sWorldMapCourse;
  // With no fader at either level the block is skipped and the fader fields keep the defaults of
  // Fields.
  if (const WipeBase* wipe = sCurrentFader != nullptr ? *sCurrentFader : nullptr) {
    f.fader = faderKind(wipe);
    std::memcpy(&f.faderProgress, &wipe->mProgress, sizeof f.faderProgress);
    f.faderActive = wipe->isActive() ? 1 : 0;
    f.faderCovered = wipe->isCovered() ? 1 : 0;
  }
  // The ground HUD's day-clock screens, while its scene is current.
  Screen::SceneBase* scene = Screen::Game2DMgr::sInstance != nullptr
                                 ? Screen::Game2DMgr::sInstance->getScreenMgr()->getCurrentScene()
                                 : nullptr;
  // A scene without the banner object leaves both fields at their defaults. With it, hurryUp is 0
  // or 1, and the published day-end count is shown only while its own object is out of idle, which
  // keeps a stale count off the line.
  if (const Screen::ObjBase* banner = scene != nullptr ? scene->searchObj("HurryUp2D") : nullptr) {
    f.hurryUp = banner->getState() != Screen::ObjBase::kIdle ? 1 : 0;
    const Screen::ObjBase* count = scene->searchObj("DayEndCount");
    f.dayEndCount = count != nullptr && count->getState() != Screen::ObjBase::kIdle ? sDayEndCount : -1;
  }
  qstl::rng::Counters counters;
  qstl::rng::get_counters(&counters);
  f.draws = counters.sim;
  f.state = qstl::rng::get_sim_state();
  return f;
}

void emit() {
  if (!qstl::harness::tick_trace()) return;
  // Frames outside the game's ticks (loads, movies) run for as long as the
  // host takes: of their lines only those that change are printed, so the
  // trace is the same however fast the disc or the movie went.
  static char last[384] = "";
  char line[384];
  format(line, sizeof line, current());
  // Cleared as soon as the line is built and before the repeat test, so a choice shows up in one
  // line at most.
  sTitleChoice = -1;
  // The line holds the tick and the draw count, so a change in either is enough to print it. At
  // depth 0 even an identical line is printed.
  if (t2_net_nonsim_depth() > 0 && std::strcmp(line, last) == 0) return;
  // Both buffers have the same size, so copying the whole array carries the terminator along.
  std::memcpy(last, line, sizeof last);
  qstl::os::report("%s\n", line);
}

}  // namespace TickTrace
