// File: qstl/game/nplayer.h
//
// Three and four captains in the versus mode the game wrote for two: the
// controllers, cameras and viewports of captains 2 and 3, their birth and
// placement, the views every captain camera gets, the markers that show
// where each captain stands, and the decisions that keep state (which
// captain of a team used the last card, who receives a card's effect, what
// happens when a captain goes down). With two captains every hook leaves
// the game's own behaviour unchanged.
//
// This library sits below the game, so it reaches the game's objects only
// through `GameOps`, which the game installs once and tests fill with
// fakes. The objects themselves stay opaque pointers here.
//
// Threads: game thread only.
#pragma once

#include <cstdint>

namespace qstl::nplayer {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A split viewport of the display as the hooks see it.
struct SplitView {
  bool active = false;
  void* camera = nullptr;  // the camera it shows; null for none
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// A camera's projection as the game holds it.
struct CameraProjection {
  float view[3][4] = {};
  float fov = 0.0f;
  float aspect = 0.0f;
  float near_z = 0.0f;
  float far_z = 0.0f;
};

// What the hooks ask of the game. Any entry may be null: the step that
// needs it is then skipped (or answers "none").
struct GameOps {
  // Section objects, made in the section's heap.
  void* (*make_controller)(int port) = nullptr;
  void (*delete_controller)(void* controller) = nullptr;
  // A play camera that follows captain i.
  void* (*make_camera)(int captain) = nullptr;
  // Takes the camera out of the game's object tree and deletes it.
  void (*remove_camera)(void* camera) = nullptr;
  // Viewports: whether the camera manager exists; a viewport bound to a
  // camera (with its aspect updated when `update_aspect`); the camera
  // manager's viewport and camera tables at an index.
  bool (*camera_mgr_exists)() = nullptr;
  void* (*camera_mgr_camera)(int index) = nullptr;
  void* (*make_viewport)(int captain, void* camera, bool update_aspect) = nullptr;
  void (*bind_camera_mgr)(int index, void* viewport, void* camera) = nullptr;
  // Captains: the next birth of the captain manager and its index (null
  // when none comes back), the game's fatal path, the start facing that
  // the room map manager reports, the creature set-up with both controller
  // and camera slots, and a placement with zero velocity.
  void* (*birth_captain)(int* index) = nullptr;
  void (*panic)(const char* message) = nullptr;
  float (*start_facing)() = nullptr;
  void (*init_captain)(void* navi, float facing, void* controller, void* camera) = nullptr;
  void (*place_captain)(void* navi, const Vec3& at) = nullptr;
  // Gives captain i its controller and camera slots (null clears them).
  void (*give_slots)(int captain, void* controller, void* camera) = nullptr;
  // The nest of a team (0 Red, 1 Blue): false when there is none (or no
  // nest manager).
  bool (*nest_position)(int team, Vec3* at) = nullptr;
  std::uint32_t (*section_heap_free)() = nullptr;
  // Captain i of the captain manager: false when it is missing.
  bool (*captain)(int i, Vec3* position, bool* alive) = nullptr;
  bool (*captain_mgr_exists)() = nullptr;
  int (*game_mode)() = nullptr;
  // Views: the split viewports (at most two), the console render mode's
  // frame-buffer width and embedded-frame-buffer height, a camera's
  // projection, whether a movie plays, and the full-screen view of one
  // camera (splitter ratio 1, viewport 0 bound to it, its aspect updated;
  // false when the splitter or the viewport list is missing).
  int (*split_views)(SplitView out[2]) = nullptr;
  void (*render_size)(int* width, int* height) = nullptr;
  bool (*camera_projection)(void* camera, CameraProjection* out) = nullptr;
  bool (*movie_playing)() = nullptr;
  bool (*show_full_screen)(void* camera) = nullptr;
  // 2D drawing: a 640 x 480 orthographic context, then filled rectangles.
  void (*begin_2d)() = nullptr;
  void (*fill_rect)(float x, float y, float width, float height, const std::uint8_t rgba[4]) = nullptr;
  // Versus: the captain manager's down sequence for captain i, and every
  // plant creature owned by captain i left with no owner.
  void (*record_down)(int captain) = nullptr;
  void (*clear_owner)(int captain) = nullptr;
};
void set_game_ops(const GameOps& ops);
const GameOps& game_ops();

// The multi-captain section record: all zero outside a game section.
// Entries 0 and 1 are the section's own; 2 and 3 are owned here.
struct SectionState {
  void* section = nullptr;
  int count = 0;
  void* controllers[4] = {};
  void* cameras[4] = {};
  void* viewports[4] = {};
};
const SectionState& section_state();

// Section set-up, in the order the section calls them.
void setup_controllers(void* section, void* const own_controllers[2], void* const own_cameras[2]);
void setup_viewports();
void spawn_captains();
// The versus section's player mode (2 = both players) after its own
// handling.
void apply_player_mode(int mode);
// Teardown: first takes cameras 2 and up out of the object tree, then
// deletes controllers 2 and up and zeroes the record.
void release_cameras();
void teardown();

// Captain i's controller and camera (the section's own for 0 and 1); null
// outside a section or past the count.
void* t2_controller(int i);
void* t2_camera(int i);

// View hooks.
float aspect_hook(void* camera, float aspect);
int ghost_hook(int team);
void view_captain_hook();
void draw_markers();
// The rectangles of one captain's marker at screen point (x, y) with the
// widescreen scale k; returns how many of `out` it filled (at most 6),
// in drawing order.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::uint8_t rgba[4] = {};
};
int marker_rects(int captain, int team, bool alive, float x, float y, float k, Rect out[6]);

// A creature's level of detail over every captain camera. `look` answers
// for one camera whether it sees the creature (the cylinder test when the
// creature's parameters ask for it, else the sphere test), the creature's
// projected size and its squared distance to the camera's position.
struct LodProbe {
  bool (*look)(void* camera, const void* creature, bool* visible, float* size, float* distance2) = nullptr;
  const void* creature = nullptr;
  float near_threshold = 0.0f;
  float far_threshold = 0.0f;
  // The cell grid counts walkers in the creature's cell.
  bool flagged_cell = false;
};
struct LodResult {
  std::uint8_t lod = 0;
  // Viewport 1's camera is the nearer one (the second view draws it).
  bool nearer_second = false;
};
// With two captains false (the game's own update runs). Otherwise true
// with the result: band of the nearest camera, viewport bits 16 << v of
// the first two split views that see it, 4; 2 when no captain camera sees
// it; 8 more in a flagged cell.
bool lod_hook(const LodProbe& probe, LodResult* out);

// Decisions.
// The card message's team of a captain that uses a versus card; with more
// than two captains the captain becomes its team's current one.
int card_team(int captain);
// The captain that receives a card's effect on the acting team.
int team_captain_of(int team);
// The captain around which an attack card drops its hazards.
int card_target(int team);
// The team current captains (-1 unset) and their reset at battle start.
int team_captain(int team);
void reset_team_captains();
// A captain went down in a versus battle: false when the game's own
// handling must follow; otherwise handled (release, or bit 0 of the
// team's lost flag set, or nothing while finishing).
bool captain_down(int captain, bool finishing, std::uint8_t lost[2]);
// The captain manager's alive order with more than two captains: order 0
// is the first living captain with a controller (else the first living
// one), any other order the first other living captain; -1 for none.
int alive_order(int order, const std::uint8_t alive[], const std::uint8_t has_controller[], int n);

// Puts the record, the team captains and the one-time warning back (tests).
void reset_for_test();

}  // namespace qstl::nplayer
