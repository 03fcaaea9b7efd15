// The controllers, cameras, viewports and births of captains 2 and 3, the
// captain cameras' views and the markers, on a fake game.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "port/session/harness_fixture.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"
#include "qstl/game_hooks.h"
#include "qstl/runtime/widescreen.h"

namespace {

using qstl::nplayer::Vec3;

// One captain's start, filled in two steps: init_captain adds the entry and place_captain then
// sets `at` on it.
struct Placed {
  int captain;
  float facing;
  void* controller;
  void* camera;
  Vec3 at;
};

// A drawn rectangle with its colour. The defaulted comparison lets whole vectors be checked at
// once, with exact float equality, order included.
struct Fill {
  float x, y, w, h;
  int r, g, b, a;
  bool operator==(const Fill&) const = default;
};

// The fake game: numbered objects, what was made, deleted and placed.
struct FakeGame {
  int captains = 2;
  int mode = 1;
  std::vector<int> made_controllers, made_cameras, deleted_controllers, removed_cameras;
  // Viewports and bindings are packed into decimal digits, so that one number shows which objects
  // were joined.
  std::vector<int> viewports_made;
  std::vector<int> bound;
  // Births start at 2, because captains 0 and 1 are not born through this call.
  int next_birth = 2;
  int birth_offset = 0;  // added to the index the manager reports
  float facing = 0.5f;
  std::vector<Placed> placed;
  // Indexed by team: 0 is Red, 1 is Blue.
  bool nests[2] = {false, false};
  Vec3 nest_at[2] = {{100.0f, 10.0f, -50.0f}, {-300.0f, 20.0f, 150.0f}};
  std::string panic;
  bool camera_mgr = true;
  Vec3 positions[4] = {};
  bool alive[4] = {true, true, true, true};
  qstl::nplayer::SplitView views[2];
  int view_count = 2;
  std::vector<Fill> fills;
  int begin_2d = 0;
  void* full_screen = nullptr;
  bool movie = false;
  std::vector<std::pair<int, void*>> slots;
};
// The ops below are lambdas without captures and reach the fake through this pointer. The fixture
// sets it in SetUp and clears it in TearDown, so no op may run outside a test.
FakeGame* g = nullptr;

// Object "pointers" that tell kinds and captains apart.
void* controller_ptr(int port) { return reinterpret_cast<void*>(0x1000 + port); }
// The high digits give the kind and the low byte the index. These addresses are made up and must
// never be dereferenced.
void* camera_ptr(int captain) { return reinterpret_cast<void*>(0x2000 + captain); }
void* navi_ptr(int captain) { return reinterpret_cast<void*>(0x3000 + captain); }
// Takes the index back out of any kind of pointer: 0x2003 & 0xFF = 3. A foreign pointer such as
// 0x77 gives a number no captain has.
int id(void* p) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(p) & 0xFF); }

// Builds the table of calls through which the code under test reaches the game. Each entry either
// records its arguments in the fake or answers from the fake's fields, so a test steers the code
// by changing `game_`.
qstl::nplayer::GameOps fake_ops() {
  qstl::nplayer::GameOps ops;
  ops.make_controller = [](int port) {
    g->made_controllers.push_back(port);
    return controller_ptr(port);
  };
  ops.delete_controller = [](void* c) { g->deleted_controllers.push_back(id(c)); };
  ops.make_camera = [](int captain) {
    g->made_cameras.push_back(captain);
    return camera_ptr(captain);
  };
  ops.remove_camera = [](void* c) { g->removed_cameras.push_back(id(c)); };
  ops.camera_mgr_exists = [] { return g->camera_mgr; };
  ops.camera_mgr_camera = [](int i) { return camera_ptr(i); };
  ops.make_viewport = [](int captain, void* camera, bool update_aspect) {
    // Captain, camera and update flag as digits: captain 2 with camera 2 and an immediate aspect
    // update gives 221, captain 1 without the update 110.
    g->viewports_made.push_back(captain * 100 + id(camera) * 10 + (update_aspect ? 1 : 0));
    return reinterpret_cast<void*>(0x4000 + captain);
  };
  ops.bind_camera_mgr = [](int index, void* viewport, void* camera) {
    // Index, viewport and camera as digits, so 222 means that slot 2 received captain 2's own
    // viewport and camera.
    g->bound.push_back(index * 100 + id(viewport) * 10 + id(camera));
  };
  ops.birth_captain = [](int* index) -> void* {
    // The returned object carries the true number, while the reported index can be shifted by
    // `birth_offset` to imitate a manager that hands back the wrong captain.
    const int i = g->next_birth++;
    *index = i + g->birth_offset;
    return navi_ptr(i);
  };
  // Records the message and returns, so the caller carries on. Messages are appended, which makes
  // a second panic visible as well.
  ops.panic = [](const char* message) { g->panic += message; };
  ops.start_facing = [] { return g->facing; };
  ops.init_captain = [](void* navi, float facing, void* controller, void* camera) {
    g->placed.push_back({id(navi), facing, controller, camera, {}});
  };
  ops.place_captain = [](void* navi, const Vec3& at) {
    // Placement writes into the latest entry, so each captain must be initialised before being
    // placed, and the two calls must not be interleaved between captains.
    ASSERT_FALSE(g->placed.empty());
    EXPECT_EQ(g->placed.back().captain, id(navi));
    g->placed.back().at = at;
  };
  ops.give_slots = [](int captain, void* controller, void*) { g->slots.emplace_back(captain, controller); };
  ops.nest_position = [](int team, Vec3* at) {
    if (!g->nests[team]) return false;
    *at = g->nest_at[team];
    return true;
  };
  ops.section_heap_free = [] { return 123456u; };
  ops.captain = [](int i, Vec3* position, bool* alive) {
    // Captains past the count are reported as absent, with both outputs left unwritten.
    if (i >= g->captains) return false;
    *position = g->positions[i];
    *alive = g->alive[i];
    return true;
  };
  ops.captain_mgr_exists = [] { return true; };
  ops.game_mode = [] { return g->mode; };
  ops.split_views = [](qstl::nplayer::SplitView out[2]) {
    // Fills only the first `view_count` entries and returns how many are valid.
    for (int v = 0; v < g->view_count; ++v) out[v] = g->views[v];
    return g->view_count;
  };
  ops.render_size = [](int* w, int* h) {
    *w = 640;
    *h = 480;
  };
  ops.camera_projection = [](void*, qstl::nplayer::CameraProjection* out) {
    *out = qstl::nplayer::CameraProjection{};
    // An identity rotation without translation: each camera sits at the origin looking down
    // negative z, so the tests can work out screen positions by hand.
    out->view[0][0] = out->view[1][1] = out->view[2][2] = 1.0f;
    out->fov = 30.0f;
    out->aspect = 2.6666667f;
    out->near_z = 1.0f;
    out->far_z = 5000.0f;
    return true;
  };
  ops.movie_playing = [] { return g->movie; };
  ops.show_full_screen = [](void* camera) {
    g->full_screen = camera;
    return true;
  };
  ops.begin_2d = [] { ++g->begin_2d; };
  ops.fill_rect = [](float x, float y, float w, float h, const std::uint8_t rgba[4]) {
    g->fills.push_back({x, y, w, h, rgba[0], rgba[1], rgba[2], rgba[3]});
  };
  return ops;
}

// Runs each test against a fresh fake game, with the captain count and game mode answered from it.
class NaviSection : public harness_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    // State from an earlier test goes first, then `g` is set, and the ops and the query that read
    // it are installed last.
    qstl::nplayer::reset_for_test();
    qstl::game_hooks::reset_for_test();
    g = &game_;
    qstl::nplayer::set_game_ops(fake_ops());
    qstl::navi::set_game_query({[] { return g->captains; }, [] { return g->mode; }});
  }
  void TearDown() override {
    // The query reads through `g`, so it is detached and the section state reset before the
    // pointer is cleared.
    qstl::navi::set_game_query({});
    qstl::nplayer::reset_for_test();
    qstl::game_hooks::reset_for_test();
    g = nullptr;
    HarnessTest::TearDown();
  }
  // Brings a section up in the order the code needs: the captain count is set first, then the
  // controllers and cameras, then the viewports built on those cameras. The section supplies the
  // objects of captains 0 and 1 itself.
  void setUpSection(int captains) {
    game_.captains = captains;
    void* const pads[2] = {controller_ptr(0), controller_ptr(1)};
    void* const cameras[2] = {camera_ptr(0), camera_ptr(1)};
    qstl::nplayer::setup_controllers(section_, pads, cameras);
    qstl::nplayer::setup_viewports();
  }
  FakeGame game_;
  void* section_ = reinterpret_cast<void*>(0x5000);
};

// With two captains the added code must stay out of the way: nothing is created, placed or drawn,
// no slots are handed out, and hooks return the game's own values.
TEST_F(NaviSection, TwoCaptainsMakeNothingAndKeepTheGamesOwnViews) {
  env_.set("QSTL_NPLAYER_STATS", "1");
  setUpSection(2);
  testing::internal::CaptureStdout();
  qstl::nplayer::spawn_captains();
  // The line printed when the statistics variable is set; the heap figure comes from the fake's
  // section_heap_free.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "qstl: nplayer: captains=2 heap free=123456\n");
  qstl::nplayer::draw_markers();
  qstl::nplayer::apply_player_mode(2);
  EXPECT_TRUE(game_.made_controllers.empty());
  EXPECT_TRUE(game_.made_cameras.empty());
  EXPECT_TRUE(game_.viewports_made.empty());
  EXPECT_TRUE(game_.placed.empty());
  EXPECT_TRUE(game_.fills.empty());
  EXPECT_TRUE(game_.slots.empty());
  EXPECT_EQ(qstl::nplayer::aspect_hook(camera_ptr(0), 1.25f), 1.25f);
  // This test sets up no split views, so these are the fixed two-captain answers: 16 for kind 1
  // and 32 for kind 0.
  EXPECT_EQ(qstl::nplayer::ghost_hook(1), 16);
  EXPECT_EQ(qstl::nplayer::ghost_hook(0), 32);
  EXPECT_EQ(qstl::nplayer::t2_controller(1), controller_ptr(1));
  EXPECT_EQ(qstl::nplayer::t2_camera(0), camera_ptr(0));
  EXPECT_EQ(qstl::nplayer::t2_camera(2), nullptr);
}

TEST_F(NaviSection, FourCaptainsGetTheirOwnObjectsAndStartBetweenTheNests) {
  setUpSection(4);
  // Only captains 2 and 3 need new objects; 0 and 1 keep those passed in by the section.
  EXPECT_EQ(game_.made_controllers, (std::vector<int>{2, 3}));
  EXPECT_EQ(game_.made_cameras, (std::vector<int>{2, 3}));
  // Every captain's viewport, with the aspect updated at once for 2 and 3,
  // replaces the camera manager's tables at its index.
  EXPECT_EQ(game_.viewports_made, (std::vector<int>{0, 110, 221, 331}));
  EXPECT_EQ(game_.bound, (std::vector<int>{0, 111, 222, 333}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(qstl::nplayer::t2_controller(i), controller_ptr(i));
    EXPECT_EQ(qstl::nplayer::t2_camera(i), camera_ptr(i));
  }
  // An index past the last captain gives null instead of reading beyond the table.
  EXPECT_EQ(qstl::nplayer::t2_controller(4), nullptr);

  game_.nests[0] = game_.nests[1] = true;
  // A negative angle must come out wrapped into one turn: 2 pi - 1, about 5.283.
  game_.facing = -1.0f;
  qstl::nplayer::spawn_captains();
  ASSERT_EQ(game_.placed.size(), 2u);
  const float two_pi = 6.2831855f;
  // Captain 2 (Red) starts 6% from the Red nest towards the Blue one,
  // captain 3 the other way round.
  const Placed& c2 = game_.placed[0];
  EXPECT_EQ(c2.captain, 2);
  EXPECT_NEAR(c2.facing, two_pi - 1.0f, 1e-5f);
  EXPECT_EQ(c2.controller, controller_ptr(2));
  EXPECT_EQ(c2.camera, camera_ptr(2));
  // Worked out: x = 100 + 0.06 * (-300 - 100) = 76, y = 10.6, z = -38. Captain 3 mirrors this from
  // the Blue nest at (-276, 19.4, 138).
  EXPECT_NEAR(c2.at.x, 100.0f + 0.06f * -400.0f, 1e-3f);
  EXPECT_NEAR(c2.at.y, 10.0f + 0.06f * 10.0f, 1e-3f);
  EXPECT_NEAR(c2.at.z, -50.0f + 0.06f * 200.0f, 1e-3f);
  const Placed& c3 = game_.placed[1];
  EXPECT_EQ(c3.captain, 3);
  EXPECT_NEAR(c3.at.x, -300.0f + 0.06f * 400.0f, 1e-3f);
  EXPECT_NEAR(c3.at.y, 20.0f - 0.06f * 10.0f, 1e-3f);
  EXPECT_NEAR(c3.at.z, 150.0f - 0.06f * 200.0f, 1e-3f);
  EXPECT_EQ(game_.panic, "");

  // Mode 2 gives captains 2 and 3 their own controllers, and mode 1 takes them away again by
  // passing null. Captains 0 and 1 do not appear in the list, as their slots are left alone.
  qstl::nplayer::apply_player_mode(2);
  qstl::nplayer::apply_player_mode(1);
  const std::vector<std::pair<int, void*>> slots = {
      {2, controller_ptr(2)}, {3, controller_ptr(3)}, {2, nullptr}, {3, nullptr}};
  EXPECT_EQ(game_.slots, slots);
}

// The fallback positions, the limits of the facing angle, and a birth that returns the wrong
// captain.
TEST_F(NaviSection, PlacementWithoutNestsTheFacingWrapAndAWrongBirth) {
  struct Case {
    bool red, blue;
    float facing, wrapped;
    Vec3 at;
  };
  const float two_pi = 6.2831855f;
  // Without its own nest the captain starts at the fixed spot (-40, 4, 2), even if the other team
  // has one. A facing of exactly 2 pi wraps to 0, because the range excludes its upper end; 7
  // becomes about 0.717.
  const Case cases[] = {
      {false, false, 7.0f, 7.0f - two_pi, {-40.0f, 4.0f, 2.0f}},
      {false, true, 0.25f, 0.25f, {-40.0f, 4.0f, 2.0f}},  // only the other team's nest
      {true, false, two_pi, 0.0f, {100.0f, 10.0f, -50.0f}},  // own nest only: on it
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, so each case clears the section state by hand. Assigning a new
    // FakeGame keeps the same object, which leaves `g` valid.
    qstl::nplayer::reset_for_test();
    qstl::nplayer::set_game_ops(fake_ops());
    game_ = FakeGame{};
    game_.nests[0] = c.red;
    game_.nests[1] = c.blue;
    game_.facing = c.facing;
    setUpSection(3);
    qstl::nplayer::spawn_captains();
    // With three captains the only birth is captain 2, who is Red, so `red` is the own nest in the
    // table above.
    ASSERT_EQ(game_.placed.size(), 1u);
    EXPECT_NEAR(game_.placed[0].facing, c.wrapped, 1e-5f) << c.facing;
    EXPECT_GE(game_.placed[0].facing, 0.0f);
    EXPECT_LT(game_.placed[0].facing, two_pi);
    EXPECT_EQ(game_.placed[0].at.x, c.at.x);
    EXPECT_EQ(game_.placed[0].at.y, c.at.y);
    EXPECT_EQ(game_.placed[0].at.z, c.at.z);
  }
  // The manager hands back a captain of another index: the fatal path.
  qstl::nplayer::reset_for_test();
  qstl::nplayer::set_game_ops(fake_ops());
  game_ = FakeGame{};
  // Object 2 is now reported as index 3. The message names the index that was expected, 2.
  game_.birth_offset = 1;
  setUpSection(4);
  qstl::nplayer::spawn_captains();
  // The fake panic returns, so a single message shows that spawning stopped there and did not try
  // captain 3.
  EXPECT_EQ(game_.panic, "nplayer spawn: navi 2\n");
  EXPECT_TRUE(game_.placed.empty());
}

TEST_F(NaviSection, CaptainCamerasGetTheHalfHeightAspectAndTheSplitGhosts) {
  setUpSection(4);
  // A precondition: a widescreen scale other than 1 could change the aspects expected below.
  ASSERT_EQ(qstl::widescreen::effective_scale(), 1.0f);
  // The aspect comes from the render size, 640 / (480 / 2) = 2.6666667. Merely doubling the passed
  // 1.3333 would give 2.6666, which is outside the tolerance.
  EXPECT_NEAR(qstl::nplayer::aspect_hook(camera_ptr(2), 1.3333f), 2.6666667f, 1e-6f);
  EXPECT_NEAR(qstl::nplayer::aspect_hook(camera_ptr(0), 1.3333f), 2.6666667f, 1e-6f);
  EXPECT_EQ(qstl::nplayer::aspect_hook(reinterpret_cast<void*>(0x77), 1.3333f), 1.3333f);  // not a captain's
  // Split views showing captains 2 (Red) and 1 (Blue).
  game_.views[0] = {true, camera_ptr(2), 0, 0, 640, 240};
  game_.views[1] = {true, camera_ptr(1), 0, 240, 640, 240};
  // The bits name views, 16 for the first and 32 for the second, and a bit is set where the view
  // shows a captain of the other team. Captain 2 counts as Red, so the first view answers for kind
  // 1.
  EXPECT_EQ(qstl::nplayer::ghost_hook(1), 16);
  EXPECT_EQ(qstl::nplayer::ghost_hook(0), 32);
  // A view showing no captain's camera hides nobody.
  game_.views[1].camera = reinterpret_cast<void*>(0x77);
  EXPECT_EQ(qstl::nplayer::ghost_hook(0), 0);
}

// What each fake camera makes of the creature: captain i's camera sees it
// when bit i of `seen` is set, at `size[i]` and squared distance `d2[i]`.
struct LodScene {
  // Passed to the probe as its opaque creature pointer and cast back in fake_look.
  int seen = 0;
  float size[4] = {};
  float d2[4] = {};
};
// Counts calls to fake_look, so the test can tell whether a camera was examined twice.
int g_looks = 0;

bool fake_look(void* camera, const void* scene_ptr, bool* visible, float* size, float* distance2) {
  const auto* scene = static_cast<const LodScene*>(scene_ptr);
  ++g_looks;
  const int i = id(camera);
  // A camera that belongs to no captain yields no answer, and the outputs stay unwritten.
  if (i < 0 || i > 3) return false;
  *visible = (scene->seen >> i & 1) != 0;
  *size = scene->size[i];
  *distance2 = scene->d2[i];
  return true;
}

TEST_F(NaviSection, TheLevelOfDetailCountsEveryCaptainCameraAndTheSplitViewsBits) {
  // Two captains: the game's own update.
  setUpSection(2);
  LodScene scene;
  qstl::nplayer::LodProbe probe;
  probe.look = fake_look;
  probe.creature = &scene;
  // With these thresholds a size of 150 is band 0, 50 is band 1, and 10 or 5 is band 2.
  probe.near_threshold = 100.0f;
  probe.far_threshold = 20.0f;
  qstl::nplayer::LodResult result;
  // False leaves the level of detail to the game, so `result` is not read.
  EXPECT_FALSE(qstl::nplayer::lod_hook(probe, &result));
  qstl::nplayer::teardown();

  setUpSection(4);
  // The expected `lod` is the band (0 to 2) plus flags: 4 if some captain camera sees the
  // creature, 8 for a flagged cell, 16 if the first view's camera sees it and 32 if the second's
  // does. For example, captain 1 seeing it at size 10 in a flagged cell gives 2 | 32 | 4 | 8.
  // `second` says whether the second view is the one that draws it.
  const struct {
    const char* why;
    int mode;
    int seen;
    float size[4];
    float d2[4];
    bool view0_active, view1_active;
    bool flagged;
    int lod;
    bool second;
  } cases[] = {
      // Views show captains 2 and 1; captain 3 alone sees it, large: band 0.
      {"seen by a camera no view shows", 1, 0b1000, {5, 5, 5, 150}, {9, 50, 9, 9}, true, true, false, 0 | 4, false},
      {"the nearest band wins; both views' bits", 1, 0b0110, {5, 50, 150, 5}, {0, 400, 100, 0}, true, true, false,
       0 | 16 | 32 | 4, false},
      {"unseen by every captain camera", 1, 0, {150, 150, 150, 150}, {0, 5, 1, 0}, true, true, true, 2 | 8, false},
      {"flagged cell, far band", 3, 0b0010, {5, 10, 5, 5}, {0, 100, 400, 0}, true, true, true, 2 | 32 | 4 | 8, true},
      {"view 0 off: the second view draws it", 1, 0b0100, {5, 5, 50, 5}, {0, 0, 0, 0}, false, true, false,
       1 | 4, true},
      {"story mode: never the second view", 0, 0b0010, {5, 50, 5, 5}, {0, 1, 900, 0}, true, true, false,
       1 | 32 | 4, false},
  };
  for (const auto& c : cases) {
    game_.mode = c.mode;
    scene.seen = c.seen;
    for (int i = 0; i < 4; ++i) {
      scene.size[i] = c.size[i];
      scene.d2[i] = c.d2[i];
    }
    // The first view shows captain 2 and the second captain 1, so the view order is the reverse of
    // the captain order. Mixing up the two indices would change the expected bits.
    game_.views[0] = {c.view0_active, camera_ptr(2), 0, 0, 640, 240};
    game_.views[1] = {c.view1_active, camera_ptr(1), 0, 240, 640, 240};
    probe.flagged_cell = c.flagged;
    g_looks = 0;
    ASSERT_TRUE(qstl::nplayer::lod_hook(probe, &result)) << c.why;
    EXPECT_EQ(result.lod, c.lod) << c.why;
    EXPECT_EQ(result.nearer_second, c.second) << c.why;
    // The views show captain cameras: each camera is asked once.
    EXPECT_EQ(g_looks, 4) << c.why;
  }
}

TEST_F(NaviSection, TheViewCaptainIsShownFullScreenOrWarnedAboutOnce) {
  // The lambda is called on the spot and its result, a configuration asking for captain 3, is what
  // gets applied.
  harness_test::HarnessTest::apply([] {
    qstl::harness::Config c;
    c.view_captain = 3;
    return c;
  }());
  setUpSection(3);
  testing::internal::CaptureStderr();
  // The hook is called twice, but the exact comparison allows one warning, so it must remember
  // having warned.
  qstl::nplayer::view_captain_hook();
  qstl::nplayer::view_captain_hook();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: --view-captain 3: no such captain (3 captains), showing the split view\n");
  EXPECT_EQ(game_.full_screen, nullptr);
  setUpSection(4);
  // While a movie plays the hook must leave the screen alone, even though captain 3 now exists.
  game_.movie = true;
  qstl::nplayer::view_captain_hook();
  EXPECT_EQ(game_.full_screen, nullptr);
  game_.movie = false;
  qstl::nplayer::view_captain_hook();
  EXPECT_EQ(game_.full_screen, camera_ptr(3));
}

// Pins the marker geometry. The box is 16 wide and stands on the given point: (320, 360) puts its
// corner at (312, 344). Captain n carries n + 1 dots, and Blue captains get a white border
// reaching 2 further on each side.
TEST_F(NaviSection, MarkerRectanglesOfEveryCaptain) {
  using qstl::nplayer::Rect;
  struct Case {
    int captain, team;
    bool alive;
    float x, y, k;
    std::vector<Fill> rects;
  };
  const Fill white{0, 0, 0, 0, 255, 255, 255, 255};
  // Takes a colour template by value and returns it as a square at the given corner.
  auto at = [](Fill f, float x, float y, float size) {
    f.x = x;
    f.y = y;
    f.w = f.h = size;
    return f;
  };
  // Team 0 is drawn red and team 1 blue; grey replaces either colour when the captain is down.
  const Fill red{0, 0, 0, 0, 213, 94, 0, 255};
  const Fill blue{0, 0, 0, 0, 0, 114, 178, 255};
  const Fill grey{0, 0, 0, 0, 150, 150, 150, 255};
  // The rectangles are listed back to front: border, box, dots. `k` stretches x about 304 and
  // leaves the box size alone. Markers near the top are not clamped, hence y = -2.
  const Case cases[] = {
      {0, 0, true, 320, 360, 1.0f, {at(red, 312, 344, 16), at(white, 318.5f, 350.5f, 3)}},
      {1, 1, true, 100, 50, 1.0f,
       {at(white, 90, 32, 20), at(blue, 92, 34, 16), at(white, 95.5f, 40.5f, 3), at(white, 101.5f, 40.5f, 3)}},
      {2, 0, false, 404, 200, 1.5f,  // down; x widened: 1.5 * (404 - 304) + 304 = 454
       {at(grey, 446, 184, 16), at(white, 449.5f, 187.5f, 3), at(white, 455.5f, 187.5f, 3),
        at(white, 449.5f, 193.5f, 3)}},
      {3, 1, true, 304, 16, 1.5f,
       {at(white, 294, -2, 20), at(blue, 296, 0, 16), at(white, 299.5f, 3.5f, 3), at(white, 305.5f, 3.5f, 3),
        at(white, 299.5f, 9.5f, 3), at(white, 305.5f, 9.5f, 3)}},
      {3, 1, false, 304, 16, 1.0f,  // a Blue captain down keeps its border
       {at(white, 294, -2, 20), at(grey, 296, 0, 16), at(white, 299.5f, 3.5f, 3), at(white, 305.5f, 3.5f, 3),
        at(white, 299.5f, 9.5f, 3), at(white, 305.5f, 9.5f, 3)}},
  };
  for (const Case& c : cases) {
    // Six is the most a marker needs: border, box and the four dots of captain 3.
    Rect out[6];
    const int used = qstl::nplayer::marker_rects(c.captain, c.team, c.alive, c.x, c.y, c.k, out);
    std::vector<Fill> got;
    for (int r = 0; r < used; ++r) {
      got.push_back({out[r].x, out[r].y, out[r].width, out[r].height, out[r].rgba[0], out[r].rgba[1],
                     out[r].rgba[2], out[r].rgba[3]});
    }
    EXPECT_EQ(got, c.rects) << "captain " << c.captain;
  }
}

TEST_F(NaviSection, MarkersAreDrawnOnEveryActiveSplitViewForEveryCaptainInSight) {
  setUpSection(4);
  // Captain 0 straight ahead, captain 1 to the right, captain 2 down and
  // behind the camera, captain 3 down on the left.
  game_.positions[0] = {0, -30, -100};
  game_.positions[1] = {20, -30, -100};
  game_.positions[2] = {0, -30, 100};
  game_.positions[3] = {-20, -30, -100};
  game_.alive[2] = game_.alive[3] = false;
  game_.views[0] = {true, camera_ptr(0), 0, 240, 640, 240};
  // An inactive view must add no rectangles, so all the fills come from the first one.
  game_.views[1] = {false, camera_ptr(1), 0, 0, 640, 240};
  qstl::nplayer::draw_markers();
  EXPECT_EQ(game_.begin_2d, 1);
  std::vector<Fill> expected;
  // The captains stand at y = -30 but are expected at y = 0, so the marker is projected from a
  // point 30 above the captain's position.
  const float point_ahead[3][3] = {{0, 0, -100}, {20, 0, -100}, {-20, 0, -100}};
  // Captain 2 is left out for being behind the camera at z = +100, not for being down: captain 3
  // is down too and still gets a marker.
  const int shown[3] = {0, 1, 3};
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  for (int s = 0; s < 3; ++s) {
    float sx = 0;
    float sy = 0;
    ASSERT_TRUE(t2_project_to_view(identity, 30, 2.6666667f, 1, 5000, point_ahead[s], 0, 240, 640, 240, &sx, &sy));
    qstl::nplayer::Rect out[6];
    const int j = shown[s];
    const int used = qstl::nplayer::marker_rects(j, j & 1, game_.alive[j], sx, sy, 1.0f, out);
    for (int r = 0; r < used; ++r) {
      expected.push_back({out[r].x, out[r].y, out[r].width, out[r].height, out[r].rgba[0], out[r].rgba[1],
                          out[r].rgba[2], out[r].rgba[3]});
    }
  }
  EXPECT_EQ(game_.fills, expected);
  // Box and one dot for captain 0, border, box and two dots for captain 1, and border, box and
  // four dots for captain 3.
  EXPECT_EQ(game_.fills.size(), 2u + 4u + 6u);
  EXPECT_EQ(game_.fills[0].x, 312.0f);  // captain 0 at the view's centre (320, 360)
  EXPECT_EQ(game_.fills[0].y, 344.0f);
}

TEST_F(NaviSection, TeardownDeletesTheExtraObjectsAndForgetsTheSection) {
  setUpSection(4);
  qstl::nplayer::spawn_captains();
  qstl::nplayer::teardown();
  // Captains 0 and 1 use cameras that the section code did not make, so just the two extra ones
  // are removed.
  EXPECT_EQ(game_.removed_cameras, (std::vector<int>{2, 3}));
  EXPECT_EQ(game_.deleted_controllers, (std::vector<int>{2, 3}));  // never the section's own
  const qstl::nplayer::SectionState& s = qstl::nplayer::section_state();
  EXPECT_EQ(s.section, nullptr);
  EXPECT_EQ(s.count, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.controllers[i], nullptr);
    EXPECT_EQ(s.cameras[i], nullptr);
    EXPECT_EQ(s.viewports[i], nullptr);
  }
  // After teardown only the camera manager's own two cameras are reached.
  EXPECT_EQ(qstl::nplayer::t2_camera(2), nullptr);
  // Controllers have no fallback once the section is forgotten, whereas cameras 0 and 1 are still
  // looked up through the camera manager.
  EXPECT_EQ(qstl::nplayer::t2_controller(0), nullptr);
  EXPECT_EQ(qstl::nplayer::t2_camera(1), camera_ptr(1));
  // Without a camera manager even that lookup must give null.
  game_.camera_mgr = false;
  EXPECT_EQ(qstl::nplayer::t2_camera(1), nullptr);
  // A second teardown has nothing left to delete.
  qstl::nplayer::teardown();
  // Still two: the first teardown cleared the pointers, so nothing is deleted twice.
  EXPECT_EQ(game_.deleted_controllers.size(), 2u);
}

}  // namespace
