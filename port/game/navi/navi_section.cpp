// The controllers, cameras, viewports and births of captains 2 and 3, the
// views every captain camera gets and the captain markers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"
#include "qstl/game_hooks.h"
#include "qstl/harness.h"
#include "qstl/runtime/widescreen.h"

namespace qstl::nplayer {
namespace {

// Sets up, places and tears down the captains beyond the first two, and answers per-view questions
// once more than two exist. The game is reached through the callbacks in g_ops, which set_game_ops
// must install first. setup_controllers fills g_state and fixes the captain count for the section;
// the viewport, spawn and player mode steps rely on that count and its handles, so they come after
// it. The hooks and markers instead ask t2_navi_count() on each call and find cameras through
// t2_camera. teardown releases what was made and clears the state.
GameOps g_ops;
SectionState g_state;
bool g_view_warned = false;

constexpr float kTwoPi = 6.2831855f;
constexpr float kMarkerLift = 30.0f;

// Brings an angle into [0, 2π). fmod keeps the sign, so -1 becomes about 5.283 after the addition.
// A tiny negative angle can round up to exactly kTwoPi there, which the last line turns into 0.
// NaN and infinity give 0.
float wrap_facing(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  float a = std::fmod(angle, kTwoPi);
  if (a < 0.0f) a += kTwoPi;
  return a >= kTwoPi ? 0.0f : a;
}

bool many() { return t2_navi_count() > 2; }

// The team of the captain whose camera this is; -1 for none.
int team_of_camera(void* camera) {
  if (camera == nullptr) return -1;
  const int n = t2_navi_count();
  for (int i = 0; i < n && i < 4; ++i) {
    if (t2_camera(i) == camera) return t2_navi_team(i);
  }
  return -1;
}

}  // namespace

void set_game_ops(const GameOps& ops) { g_ops = ops; }
const GameOps& game_ops() { return g_ops; }
const SectionState& section_state() { return g_state; }

void setup_controllers(void* section, void* const own_controllers[2], void* const own_cameras[2]) {
  // Starting afresh drops old handles without deleting them, so teardown has to run before another
  // section is set up.
  g_state = SectionState{};
  g_state.section = section;
  g_state.count = t2_navi_count();
  for (int i = 0; i < 2; ++i) {
    g_state.controllers[i] = own_controllers != nullptr ? own_controllers[i] : nullptr;
    g_state.cameras[i] = own_cameras != nullptr ? own_cameras[i] : nullptr;
  }
  // Slots 0 and 1 borrow the caller's objects; slots from 2 up are made here, and these are the
  // ones teardown deletes.
  for (int i = 2; i < g_state.count && i < 4; ++i) {
    if (g_ops.make_controller != nullptr) g_state.controllers[i] = g_ops.make_controller(i);
    if (g_ops.make_camera != nullptr) g_state.cameras[i] = g_ops.make_camera(i);
  }
}

void setup_viewports() {
  if (g_state.count <= 2 || g_ops.camera_mgr_exists == nullptr || !g_ops.camera_mgr_exists()) return;
  // Captains 0 and 1 get new viewports here too. The cameras must already be in g_state, because
  // both callbacks receive them.
  for (int i = 0; i < g_state.count && i < 4; ++i) {
    void* viewport =
        g_ops.make_viewport != nullptr ? g_ops.make_viewport(i, g_state.cameras[i], i >= 2) : nullptr;
    g_state.viewports[i] = viewport;
    if (g_ops.bind_camera_mgr != nullptr) g_ops.bind_camera_mgr(i, viewport, g_state.cameras[i]);
  }
}

void spawn_captains() {
  if (qstl::game_hooks::stats_enabled()) {
    const int shown = g_state.count > 2 ? g_state.count : t2_navi_count();
    const unsigned free = g_ops.section_heap_free != nullptr ? g_ops.section_heap_free() : 0u;
    std::printf("qstl: nplayer: captains=%d heap free=%u\n", shown, free);
    std::fflush(stdout);
  }
  if (g_state.count < 3) return;
  for (int i = 2; i < g_state.count && i < 4; ++i) {
    int index = -1;
    void* navi = g_ops.birth_captain != nullptr ? g_ops.birth_captain(&index) : nullptr;
    // Births must yield index 2 and then 3, because the controller and camera are picked by i. A
    // null captain or another index panics and leaves the remaining captains unborn.
    if (navi == nullptr || index != i) {
      char message[64];
      std::snprintf(message, sizeof message, "nplayer spawn: navi %d\n", i);
      if (g_ops.panic != nullptr) g_ops.panic(message);
      return;
    }
    const float facing = wrap_facing(g_ops.start_facing != nullptr ? g_ops.start_facing() : 0.0f);
    if (g_ops.init_captain != nullptr) g_ops.init_captain(navi, facing, g_state.controllers[i], g_state.cameras[i]);
    // This position stands only when the team's own nest is unknown. If just the other nest is
    // unknown, the captain is placed exactly on its own.
    Vec3 at{-40.0f, 4.0f, 2.0f};
    const int team = t2_navi_team_n(i, g_state.count);
    Vec3 own;
    Vec3 other;
    if (g_ops.nest_position != nullptr && g_ops.nest_position(team, &own)) {
      at = own;
      if (g_ops.nest_position(1 - team, &other)) {
        // The integer division gives 1 for both captains 2 and 3, so each stands 6% of the way to
        // the other nest. With nests at x = 0 and x = 1000, that is x = 60.
        const float step = 0.06f * static_cast<float>(i / 2);
        at.x += (other.x - own.x) * step;
        at.y += (other.y - own.y) * step;
        at.z += (other.z - own.z) * step;
      }
    }
    if (g_ops.place_captain != nullptr) g_ops.place_captain(navi, at);
  }
}

void apply_player_mode(int mode) {
  if (g_state.count <= 2 || g_ops.captain_mgr_exists == nullptr || !g_ops.captain_mgr_exists()) return;
  if (g_ops.give_slots == nullptr) return;
  for (int i = 2; i < g_state.count && i < 4; ++i) {
    // Modes other than 2 take the controller away by passing null, while the camera is still
    // handed over.
    g_ops.give_slots(i, mode == 2 ? g_state.controllers[i] : nullptr, g_state.cameras[i]);
  }
}

void release_cameras() {
  for (int i = 2; i < 4; ++i) {
    if (g_state.cameras[i] != nullptr && g_ops.remove_camera != nullptr) g_ops.remove_camera(g_state.cameras[i]);
    // Clearing the slot lets teardown follow an earlier release_cameras call without removing the
    // same camera twice.
    g_state.cameras[i] = nullptr;
  }
}

void teardown() {
  release_cameras();
  for (int i = 2; i < 4; ++i) {
    if (g_state.controllers[i] != nullptr && g_ops.delete_controller != nullptr) {
      g_ops.delete_controller(g_state.controllers[i]);
    }
  }
  // Nothing may keep pointing at the section's objects once its heap goes.
  g_state = SectionState{};
}

void* t2_controller(int i) {
  if (g_state.section == nullptr || i < 0 || i >= 4 || i >= g_state.count) return nullptr;
  return g_state.controllers[i];
}

// While a section is set, its own table decides, even when the slot is null. The camera manager is
// asked only without a section, and only for captains 0 and 1.
void* t2_camera(int i) {
  if (g_state.section != nullptr) {
    if (i < 0 || i >= 4 || i >= g_state.count) return nullptr;
    return g_state.cameras[i];
  }
  if ((i == 0 || i == 1) && g_ops.camera_mgr_exists != nullptr && g_ops.camera_mgr_exists() &&
      g_ops.camera_mgr_camera != nullptr) {
    return g_ops.camera_mgr_camera(i);
  }
  return nullptr;
}

float aspect_hook(void* camera, float aspect) {
  if (!many() || camera == nullptr || g_ops.render_size == nullptr) return aspect;
  const int n = t2_navi_count();
  for (int i = 0; i < n && i < 4; ++i) {
    // Only a captain's camera gets the split aspect; another camera falls through and keeps the
    // aspect passed in.
    if (t2_camera(i) != camera) continue;
    int width = 0;
    int height = 0;
    g_ops.render_size(&width, &height);
    return t2_split_aspect(width, height, qstl::harness::sim_k(qstl::widescreen::effective_scale()));
  }
  return aspect;
}

int ghost_hook(int team) {
  if (!many()) return team == 1 ? 16 : 32;
  SplitView views[2];
  const int count = g_ops.split_views != nullptr ? g_ops.split_views(views) : 0;
  std::uint8_t active[2] = {};
  // -1 stays for a view that is absent or whose camera belongs to no captain.
  int shown[2] = {-1, -1};
  for (int v = 0; v < count && v < 2; ++v) {
    active[v] = views[v].active ? 1 : 0;
    shown[v] = team_of_camera(views[v].camera);
  }
  return t2_ghost_views(count < 2 ? count : 2, active, shown, team);
}

// Merges what the captain cameras and the split views see of one creature into a single lod byte.
// Returning false leaves out untouched; that happens with two captains, or when the look callback
// or out is null.
bool lod_hook(const LodProbe& probe, LodResult* out) {
  if (!many() || probe.look == nullptr || out == nullptr) return false;
  // What each captain camera answered: the split views show captain
  // cameras, so their answers are reused rather than asked again.
  struct Answer {
    void* camera = nullptr;
    bool answered = false;
    bool visible = false;
    float size = 0.0f;
    float distance2 = 0.0f;
  };
  Answer answers[4];
  bool seen = false;
  int band = 2;
  const int n = t2_navi_count();
  for (int i = 0; i < n && i < 4; ++i) {
    Answer& answer = answers[i];
    answer.camera = t2_camera(i);
    if (answer.camera == nullptr) continue;
    answer.answered = probe.look(answer.camera, probe.creature, &answer.visible, &answer.size, &answer.distance2);
    if (!answer.answered) continue;
    seen = seen || answer.visible;
    // The lowest band among the cameras that answered wins, whether or not the creature is visible
    // to them.
    const int here = t2_lod_band(answer.size, probe.near_threshold, probe.far_threshold);
    if (here < band) band = here;
  }
  SplitView views[2];
  const int count = g_ops.split_views != nullptr ? g_ops.split_views(views) : 0;
  int bits = 0;
  float distance[2] = {};
  bool measured[2] = {};
  for (int v = 0; v < count && v < 2; ++v) {
    if (!views[v].active || views[v].camera == nullptr) continue;
    const Answer* known = nullptr;
    for (const Answer& answer : answers) {
      // Unused answers hold a null camera, and views with a null camera were skipped above, so an
      // empty slot cannot match.
      if (answer.camera == views[v].camera) known = &answer;
    }
    bool visible = false;
    if (known != nullptr) {
      // A captain camera that gave no answer is not asked again; its view stays unmeasured and
      // sets no bit.
      if (!known->answered) continue;
      visible = known->visible;
      distance[v] = known->distance2;
    } else {
      float size = 0.0f;
      if (!probe.look(views[v].camera, probe.creature, &visible, &size, &distance[v])) continue;
    }
    measured[v] = true;
    // View 0 sets 16 and view 1 sets 32.
    if (visible) bits |= 16 << v;
  }
  out->nearer_second = false;
  const int mode = g_ops.game_mode != nullptr ? g_ops.game_mode() : -1;
  if (count >= 2 && (mode == 1 || mode == 3)) {
    if (!views[0].active) {
      out->nearer_second = true;
    } else if (views[1].active && measured[0] && measured[1]) {
      // A tie goes to the second view. If either distance was not measured, the flag stays false.
      out->nearer_second = distance[1] <= distance[0];
    }
  }
  // Seen at band 1 and visible in view 1 only, this is 1 | 32 | 4 = 37, or 45 with a flagged cell.
  // When no captain camera sees the creature, the view bits are dropped and the value is 2.
  int lod = seen ? (band | bits | 4) : 2;
  if (probe.flagged_cell) lod |= 8;
  out->lod = static_cast<std::uint8_t>(lod);
  return true;
}

void view_captain_hook() {
  if (!many()) return;
  const int chosen = qstl::harness::view_captain();
  if (chosen == -1) return;
  const int n = t2_navi_count();
  if (chosen < 0 || chosen >= n) {
    // The flag limits the message to one print, however often the hook runs with the bad index.
    if (!g_view_warned) {
      g_view_warned = true;
      std::fprintf(stderr, "qstl: --view-captain %d: no such captain (%d captains), showing the split view\n", chosen,
                   n);
      std::fflush(stderr);
    }
    return;
  }
  if (g_ops.movie_playing != nullptr && g_ops.movie_playing()) return;
  void* camera = t2_camera(chosen);
  if (camera == nullptr || g_ops.show_full_screen == nullptr) return;
  g_ops.show_full_screen(camera);
}

// Fills out from back to front and returns how many entries were used. Captain 3 on team 1 needs
// all six: border, body and four dots.
int marker_rects(int captain, int team, bool alive, float x, float y, float k, Rect out[6]) {
  // x is scaled about 304 and then moved left by half the 16-wide body. With k = 0.75 and x = 404
  // this gives 75 + 304 - 8 = 371. The body's bottom edge sits at y.
  const float left = k * (x - 304.0f) + 304.0f - 8.0f;
  const float top = y - 16.0f;
  int used = 0;
  auto add = [&](float rx, float ry, float size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Rect& rect = out[used++];
    rect.x = rx;
    rect.y = ry;
    rect.width = size;
    rect.height = size;
    rect.rgba[0] = r;
    rect.rgba[1] = g;
    rect.rgba[2] = b;
    rect.rgba[3] = 255;
  };
  // The border goes first, so the body covers all but a 2-wide rim.
  if (team == 1) add(left - 2.0f, top - 2.0f, 20.0f, 255, 255, 255);
  if (!alive) {
    add(left, top, 16.0f, 150, 150, 150);
  } else if (team == 1) {
    add(left, top, 16.0f, 0, 114, 178);
  } else {
    add(left, top, 16.0f, 213, 94, 0);
  }
  static constexpr float kDots[4][4][2] = {
      {{6.5f, 6.5f}},
      {{3.5f, 6.5f}, {9.5f, 6.5f}},
      {{3.5f, 3.5f}, {9.5f, 3.5f}, {3.5f, 9.5f}},
      {{3.5f, 3.5f}, {9.5f, 3.5f}, {3.5f, 9.5f}, {9.5f, 9.5f}},
  };
  if (captain >= 0 && captain < 4) {
    // Captain i shows i + 1 dots from row i of the table; an index outside 0 to 3 gets none.
    for (int d = 0; d <= captain; ++d) add(left + kDots[captain][d][0], top + kDots[captain][d][1], 3.0f, 255, 255, 255);
  }
  return used;
}

void draw_markers() {
  if (!many() || g_ops.captain_mgr_exists == nullptr || !g_ops.captain_mgr_exists()) return;
  if (g_ops.captain == nullptr || g_ops.fill_rect == nullptr || g_ops.split_views == nullptr) return;
  if (g_ops.begin_2d != nullptr) g_ops.begin_2d();
  SplitView views[2];
  const int count = g_ops.split_views(views);
  const int n = t2_navi_count();
  const float k = qstl::widescreen::effective_scale();
  for (int v = 0; v < count && v < 2; ++v) {
    const SplitView& view = views[v];
    CameraProjection projection;
    if (!view.active || view.camera == nullptr || g_ops.camera_projection == nullptr ||
        !g_ops.camera_projection(view.camera, &projection)) {
      continue;
    }
    // Every view shows all the captains it can project, including the one it follows.
    for (int j = 0; j < n && j < 4; ++j) {
      Vec3 at;
      bool alive = false;
      if (!g_ops.captain(j, &at, &alive)) continue;
      const float point[3] = {at.x, at.y + kMarkerLift, at.z};
      float sx = 0.0f;
      float sy = 0.0f;
      if (!t2_project_to_view(projection.view, projection.fov, projection.aspect, projection.near_z,
                              projection.far_z, point, view.x, view.y, view.width, view.height, &sx, &sy)) {
        continue;
      }
      Rect rects[6];
      const int used = marker_rects(j, t2_navi_team(j), alive, sx, sy, k, rects);
      // The order matters, as later rectangles cover earlier ones.
      for (int r = 0; r < used; ++r) g_ops.fill_rect(rects[r].x, rects[r].y, rects[r].width, rects[r].height, rects[r].rgba);
    }
  }
}

}  // namespace qstl::nplayer

namespace qstl::nplayer {

// Forgets the handles without calling the delete callbacks, and lets the captain warning print
// again.
void reset_for_test() {
  g_ops = GameOps{};
  g_state = SectionState{};
  g_view_warned = false;
  reset_team_captains();
}

}  // namespace qstl::nplayer
