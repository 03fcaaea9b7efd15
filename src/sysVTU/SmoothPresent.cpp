// Frames between ticks: the capture at the end of each rendered tick, the
// presented frame at the pacer's interpolation factor, and the debug line.
#include "sysVTU/SmoothPresent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Game/BaseGameSection.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/framework/QFWDisplay.h"
#include "qstl/present.h"
#include "qstl/runtime/pacing_present.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Section.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/Viewport.h"
#include "vesper/vx/shadow.h"

namespace SmoothPresent {
namespace {

struct State {
  bool active = false;
  bool valid = false;
  // Counts the captures in a row for one section and stops at 2, the number canPresent asks for.
  int captures = 0;
  Section* section = nullptr;
  // Index of the newer snapshot; the older one is at current ^ 1.
  int current = 0;
  bool presenting = false;
  Snapshot buffers[2];
  RestoreLog log;
  Counters counters;
  SectionSource source = nullptr;
  bool noDirect = false;
  bool debug = false;
  int check = 0;  // 1 or 2 with QSTL_PRESENT_CHECK
  bool envRead = false;
  long long lastDebugSecond = -1;
  long long lastCheckSecond = -1;
};

State& state() {
  static State* s = new State();  // lives until exit
  return *s;
}

void readEnvironment(State& s) {
  if (s.envRead) return;
  s.envRead = true;
  s.noDirect = std::getenv("QSTL_PRESENT_NO_DIRECT") != nullptr;
  s.debug = std::getenv("QSTL_PRESENT_DEBUG") != nullptr;
  const char* check = std::getenv("QSTL_PRESENT_CHECK");
  // Only the first character counts: "2" gives 2, "12" gives 1, and other text turns the check
  // off.
  s.check = check != nullptr && (check[0] == '1' || check[0] == '2') ? check[0] - '0' : 0;
}

Section* presentableSection() {
  const State& s = state();
  return s.source != nullptr ? s.source() : nullptr;
}

void dropSnapshots(State& s) {
  s.buffers[0].clear();
  s.buffers[1].clear();
  s.captures = 0;
  s.valid = false;
}

long long wallSecond() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

const qstl::present::Presenter kPresenter = {
    &canPresent, &presentFrame, &setActive, &captureTick, &invalidate,
};

}  // namespace

void setSectionSource(SectionSource source) { state().source = source; }

void install() { qstl::present::set_presenter(&kPresenter); }

// Switching off drops both snapshots and the section, so presenting has to start over later.
// Calling it with false while already inactive merely clears valid.
void setActive(bool active) {
  State& s = state();
  readEnvironment(s);
  if (active) {
    s.active = true;
    qstl::present::set_capture(1, s.presenting);
    return;
  }
  if (s.active) {
    dropSnapshots(s);
    qstl::present::clear_entered_models();
    s.section = nullptr;
    qstl::present::set_tick_rendered(false);
    s.active = false;
    qstl::present::set_capture(0, s.presenting);
  }
  s.valid = false;
}

void captureTick() {
  State& s = state();
  const bool rendered = qstl::present::tick_rendered();
  // The mark is consumed here, so each tick has to set it again to be captured.
  qstl::present::set_tick_rendered(false);
  // Cleared first, so that every way out except a finished capture leaves nothing to present.
  s.valid = false;
  if (!s.active) return;
  Section* section = presentableSection();
  std::size_t count = 0;
  const void* const* models = qstl::present::entered_models(&count);
  // The first tick in a new section only records the section. If the next two are rendered, they
  // fill the two buffers, and presenting can begin after the third. A tick that was not rendered
  // drops both buffers and starts this again.
  if (section != nullptr && section == s.section && rendered) {
    // Flipping the index first makes the older buffer the one to be overwritten, while the last
    // capture becomes the previous one.
    s.current ^= 1;
    Snapshot& snapshot = s.buffers[s.current];
    snapshot.clear();
    captureModels(snapshot, models, count);
    // The list may be cleared only after captureModels has read it, because models points to what
    // entered_models returned.
    qstl::present::clear_entered_models();
    if (!s.noDirect) captureDirect(snapshot);
    if (Graphics* graphics = section->mGraphics; graphics != nullptr) {
      for (int i = 0; i < graphics->mViewportCount; ++i) captureCamera(snapshot, graphics->getViewport(i));
    }
    s.captures = std::min(s.captures + 1, 2);
    s.valid = true;
    return;
  }
  dropSnapshots(s);
  s.section = section;
  qstl::present::clear_entered_models();
}

bool canPresent() {
  const State& s = state();
  // The section is asked for again here, because it can have changed since the last capture.
  return s.active && s.valid && s.captures == 2 && s.section != nullptr && presentableSection() == s.section;
}

namespace {

// One frame drawn between the two snapshots at `a`, everything it wrote put
// back.
void drawInterpolated(float a) {
  State& s = state();
  s.presenting = true;
  // The presenting state is passed on along with the capture switch; the matching call at the end
  // of the function takes it back.
  qstl::present::set_capture(s.active ? 1 : 0, true);
  const Snapshot& current = s.buffers[s.current];
  const Snapshot& previous = s.buffers[s.current ^ 1];
  s.log.reset();
  s.counters = Counters{};
  interpolateModels(previous, current, a, s.log, s.counters);
  interpolateCameras(previous, current, a, s.log);
  if (!s.noDirect) interpolateDirect(previous, current, a, s.log, s.counters);
  Section* section = s.section;
  auto* game = dynamic_cast<Game::BaseGameSection*>(section);
  // Sections of other types are drawn too, but without saved lights and without the view
  // calculation below.
  if (game != nullptr) saveLights(s.log, game->mLightMgr);
  // The section's graphics record as a whole (the draw sets its current
  // viewport and its 2D context), put back after everything else.
  Graphics* graphics = section->mGraphics;
  if (graphics != nullptr) s.log.save(static_cast<void*>(graphics), sizeof(Graphics));
  // These two globals are saved by value outside the log, so they have to be put back separately
  // after restore().
  const Q3DSys savedSys = q3dSys;
  const std::uint8_t savedViewCalc = SysShape::Model::sViewCalcMode;
  if (graphics != nullptr) {
    if (section->mDisplay != nullptr) section->mDisplay->setupDrawState();
    // The models' draw matrices for the frame's views, as a tick makes
    // them.
    SysShape::Model::setViewCalcModeImm();
    if (game != nullptr) {
      for (int i = 0; i < graphics->mViewportCount; ++i) {
        Viewport* viewport = graphics->getViewport(i);
        if (viewport != nullptr && viewport->isVisible()) game->viewCalcViewport(viewport);
      }
    }
    if (Game::shadowMgr != nullptr) {
      // The order matters: the state is saved before update() changes it, and the shadows are
      // interpolated after update(), which could otherwise overwrite them.
      saveShadowState(s.log);
      Game::shadowMgr->update();
      if (!s.noDirect) interpolateShadows(previous, current, a, s.counters);
    }
    section->draw(*graphics);
    graphics->setOrtho2D();
    // Comes before restore(), while the interpolated values are still in place.
    vesper::vx::flush();
  }
  s.log.restore();
  q3dSys = savedSys;
  SysShape::Model::sViewCalcMode = savedViewCalc;
  s.presenting = false;
  qstl::present::set_capture(s.active ? 1 : 0, false);
}

}  // namespace

bool presentFrame(double alpha) {
  if (!canPresent()) return false;
  State& s = state();
  // A factor of 1.25 becomes 1, while -0.5 passes unchanged; the lower limit only takes effect
  // below -8.
  const float a = static_cast<float>(std::clamp(alpha, -8.0, 1.0));
  if (s.debug) {
    const long long second = wallSecond();
    // The stored second starts at -1, so the first frame prints a line and later ones print at
    // most one for each second of the clock.
    if (second != s.lastDebugSecond) {
      s.lastDebugSecond = second;
      char line[512];
      formatDebugLine(line, sizeof(line));
      std::fprintf(stderr, "%s\n", line);
    }
  }
  if (s.check != 0) {
    const long long second = wallSecond();
    if (second != s.lastCheckSecond) {
      s.lastCheckSecond = second;
      // Once in a second the frame goes through the check, which gets the drawing as a function;
      // the normal draw below is skipped for it.
      runCheck(s.check, [a] { drawInterpolated(a); }, stderr);
      return true;
    }
  }
  drawInterpolated(a);
  return true;
}

// The snapshots and their count stay, so a single captured tick in the same section is enough to
// present again.
void invalidate() { state().valid = false; }

const Counters& lastCounters() { return state().counters; }

const Snapshot& snapshot(bool current) {
  const State& s = state();
  return s.buffers[current ? s.current : s.current ^ 1];
}

// The counters are those of the last interpolated pass. presentFrame calls this before drawing, so
// its line describes the frame before.
void formatDebugLine(char* out, std::size_t size) {
  const State& s = state();
  const Snapshot& c = s.buffers[s.current];
  const Snapshot& p = s.buffers[s.current ^ 1];
  // Our particles have no slot particles: that list stays empty.
  std::snprintf(out, size,
                "qstl: present debug: models %zu/%zu (%d skinned on the CPU) shadows %zu/%zu joint %zu/%zu gauges "
                "%zu/%zu carry %zu/%zu particles %zu+%zu/%zu+%zu (%d unpaired, %d single-frame); last pass %d "
                "lerped, %d direct",
                c.models.size(), p.models.size(), c.notInterpolable(), c.shadows.size(), p.shadows.size(),
                c.jointShadows.size(), p.jointShadows.size(), c.gauges.size(), p.gauges.size(), c.carries.size(), p.carries.size(),
                c.particles.size(), std::size_t{0}, p.particles.size(), std::size_t{0}, s.counters.unpaired,
                s.counters.singleFrame, s.counters.lerped, s.noDirect ? 0 : s.counters.direct);
}

void resetForTest(bool noDirect, int check) {
  State& s = state();
  const SectionSource source = s.source;
  s = State();
  // The source was copied out first because assigning a new State wipes it. Setting envRead keeps
  // the environment from replacing the values given by the caller.
  s.source = source;
  s.envRead = true;
  s.noDirect = noDirect;
  s.check = check;
  qstl::present::set_capture(0, false);
  qstl::present::set_tick_rendered(false);
  qstl::present::clear_entered_models();
}

}  // namespace SmoothPresent
