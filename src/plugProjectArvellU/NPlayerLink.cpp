// The game's side of the port's multi-captain and game-flow hooks: what
// they may ask of the captain manager, the section's controllers and
// cameras, the nests and the plant creatures.
#include "Game/NPlayerLink.h"

#include "Game/BaseGameSection.h"
#include "Game/CameraMgr.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/SingleGameSection.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Screen/Game2DMgr.h"
#include "Screen/newScreenMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"
#include "qstl/game_hooks.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Controller.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/TitleSection.h"
#include "sysVTU/Viewport.h"
#include "vesper/vi/vi.h"

namespace Game {
namespace {

constexpr const char* kFile = "nplayerLink";
// The loss must still exceed the captain's life after loseLife has scaled it by the shield factor,
// because he dies when his life falls below 1.
constexpr float kKillDamage = 10000.0f;

// Hooks that go through this treat a missing manager the same as an empty slot, so one null test
// on the result covers both.
Navi* captainAt(int i) { return naviMgr != nullptr ? naviMgr->getAt(i) : nullptr; }

qstl::nplayer::GameOps captainOps() {
  qstl::nplayer::GameOps ops;
  ops.make_controller = [](int port) -> void* { return new Controller(static_cast<Controller::Port>(port)); };
  // The pad travels as a bare pointer, and the cast back to Controller makes delete run the right
  // destructor.
  ops.delete_controller = [](void* pad) { delete static_cast<Controller*>(pad); };
  // The captain may not exist yet, in which case the camera is built with null. init_captain fills
  // in its mCaptain later.
  ops.make_camera = [](int captain) -> void* { return new PlayCamera(captainAt(captain)); };
  // The cameras live in the section's float heap and go with it: here they
  // only leave the captains that use them.
  ops.remove_camera = [](void* camera) {
    // Captains are matched by camera pointer over the manager's whole capacity, so a camera shared
    // by two captains is taken from both.
    if (naviMgr == nullptr) return;
    for (int i = 0; i < naviMgr->getCapacity(); ++i) {
      if (Navi* navi = naviMgr->getAt(i); navi != nullptr && navi->mCamera == camera) navi->mCamera = nullptr;
    }
  };
  ops.camera_mgr_exists = [] { return cameraMgr != nullptr; };
  ops.camera_mgr_camera = [](int i) -> void* { return cameraMgr != nullptr ? cameraMgr->getCamera(i) : nullptr; };
  // Captains 0 and 1 keep the display's split viewports; 2 and up get a
  // viewport of their own with the half-height split shape, in the
  // section's heap.
  ops.make_viewport = [](int captain, void* camera, bool updateAspect) -> void* {
    if (cameraMgr == nullptr) return nullptr;
    // The number indexes the manager's array directly, so it must not be negative. The camera and
    // updateAspect arguments play no part for these two captains.
    if (captain < 2) return cameraMgr->mViewports[captain];
    auto* viewport = new Viewport();
    const vesper::vi::VideoMode* mode = System::getRenderModeObj();
    if (mode != nullptr) {
      // A 640 by 480 mode gives bounds of 640 by 240 from the top left corner. Without a mode the
      // viewport keeps the bounds it was constructed with.
      viewport->setBounds(0.0f, 0.0f, static_cast<float>(mode->fb_width), static_cast<float>(mode->efb_height) * 0.5f);
    }
    viewport->setCamera(static_cast<PlayCamera*>(camera));
    if (updateAspect) viewport->updateCameraAspect();
    return viewport;
  };
  ops.bind_camera_mgr = [](int index, void* viewport, void*) {
    // The camera argument is unnamed because the viewport already carries its own camera.
    if (cameraMgr != nullptr && viewport != nullptr) cameraMgr->setViewport(static_cast<Viewport*>(viewport), index);
  };
  ops.birth_captain = [](int* index) -> void* {
    Navi* navi = naviMgr != nullptr ? naviMgr->birth() : nullptr;
    // The index is written only for a captain who was really born, so the caller has to test the
    // returned pointer before reading it.
    if (navi != nullptr) *index = navi->mNaviIndex;
    return navi;
  };
  // The message goes through "%s" so that a percent sign inside it is not read as a format. The
  // reported line is this one, not the caller's.
  ops.panic = [](const char* message) { Sys::panic(kFile, __LINE__, "%s", message); };
  ops.start_facing = [] { return mapMgr != nullptr ? mapMgr->getStartAngle() : 0.0f; };
  ops.init_captain = [](void* object, float facing, void* pad, void* camera) {
    auto* navi = static_cast<Navi*>(object);
    // The facing, pad and camera are assigned after init, so these values stand whatever init does
    // to the fields. The object must not be null.
    navi->init(nullptr);
    navi->setFaceDir(facing);
    navi->mController = static_cast<Controller*>(pad);
    auto* play = static_cast<PlayCamera*>(camera);
    navi->mCamera = play;
    // A camera that already has a captain keeps him; this fills in one that was built before its
    // captain existed.
    if (play != nullptr && play->mCaptain == nullptr) play->mCaptain = navi;
  };
  ops.place_captain = [](void* object, const qstl::nplayer::Vec3& at) {
    auto* navi = static_cast<Navi*>(object);
    navi->setPosition(Vector3f(at.x, at.y, at.z), false);
    // Both the present and the wanted velocity are cleared, or he would carry his old motion on
    // from the new spot.
    navi->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  };
  ops.give_slots = [](int captain, void* pad, void* camera) {
    if (Navi* navi = captainAt(captain)) {
      // Both slots are overwritten, with null too if that is passed. Unlike init_captain, this
      // leaves the camera's own mCaptain as it was.
      navi->mController = static_cast<Controller*>(pad);
      navi->mCamera = static_cast<PlayCamera*>(camera);
    }
  };
  ops.nest_position = [](int team, qstl::nplayer::Vec3* at) {
    Vector3f position;
    // On false the caller's vector is left unwritten.
    if (!teamNestPosition(team, position)) return false;
    *at = {position.x, position.y, position.z};
    return true;
  };
  ops.captain = [](int i, qstl::nplayer::Vec3* position, bool* alive) {
    Navi* navi = captainAt(i);
    // An empty slot returns false with position and alive untouched, so the caller must look at
    // the result first.
    if (navi == nullptr) return false;
    const Vector3f at = navi->getPosition();
    *position = {at.x, at.y, at.z};
    *alive = navi->isAlive();
    return true;
  };
  ops.captain_mgr_exists = [] { return naviMgr != nullptr; };
  ops.render_size = [](int* width, int* height) {
    const vesper::vi::VideoMode* mode = System::getRenderModeObj();
    *width = mode != nullptr ? mode->fb_width : 0;
    *height = mode != nullptr ? mode->efb_height : 0;
  };
  // The value -1 tells "no game system" apart from mode 0.
  ops.game_mode = [] { return gameSystem != nullptr ? static_cast<int>(gameSystem->mMode) : -1; };
  ops.section_heap_free = []() -> std::uint32_t {
    BaseGameSection* section = gameSystem != nullptr ? gameSystem->mSection : nullptr;
    // A missing section or heap reads as 0 free bytes, the same answer as a full heap.
    return section != nullptr && section->mHeap != nullptr ? section->mHeap->getFreeSize() : 0u;
  };
  // The display's two split viewports (upper and lower) as they are drawn.
  ops.split_views = [](qstl::nplayer::SplitView out[2]) {
    // The result is the number of entries filled, from 0 to 2. Entries beyond it are not written.
    Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
    if (graphics == nullptr) return 0;
    int count = 0;
    for (int i = 0; i < 2 && i < graphics->mViewportCount; ++i) {
      Viewport* viewport = graphics->getViewport(i);
      qstl::nplayer::SplitView& view = out[count++];
      view = {};
      // A null viewport still uses up its entry, left at the defaults, so out[1] stays the second
      // viewport even when the first is missing.
      if (viewport == nullptr) continue;
      view.active = viewport->isVisible();
      view.camera = viewport->mCamera;
      view.x = viewport->mActual.x0;
      view.y = viewport->mActual.y0;
      view.width = viewport->mActual.getWidth();
      view.height = viewport->mActual.getHeight();
    }
    return count;
  };
  ops.camera_projection = [](void* object, qstl::nplayer::CameraProjection* out) {
    auto* camera = static_cast<Camera*>(object);
    Matrix34* view = camera != nullptr ? camera->getViewMatrix(false) : nullptr;
    // Everything is checked before the first write, so a false result leaves the output as it was.
    // The matrix is copied as 3 rows of 4 values.
    if (view == nullptr) return false;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) out->view[r][c] = view->mMatrix[r][c];
    }
    out->fov = camera->mFieldOfView;
    out->aspect = camera->mAspect;
    out->near_z = camera->getNear();
    out->far_z = camera->getFar();
    return true;
  };
  ops.movie_playing = [] { return moviePlayer != nullptr && moviePlayer->isPlaying(); };
  // Viewport 0 over the whole screen, showing the camera.
  ops.show_full_screen = [](void* camera) {
    BaseGameSection* section = gameSystem != nullptr ? gameSystem->mSection : nullptr;
    Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
    Viewport* viewport = graphics != nullptr ? graphics->getViewport(0) : nullptr;
    // All that is needed is tested before the split changes, so a failure leaves the display as it
    // was.
    if (section == nullptr || section->mSplitter == nullptr || viewport == nullptr) return false;
    // The split moves first, since the camera's aspect is refreshed from the viewport after it has
    // taken its new shape.
    section->mSplitter->split(1.0f);
    viewport->setCamera(static_cast<Camera*>(camera));
    viewport->updateCameraAspect();
    return true;
  };
  ops.begin_2d = [] {
    // Rectangles drawn after this are placed in a 640 by 480 space, whatever size render_size
    // reports.
    Q2DOrthoGraph graph(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
    graph.setPort();
  };
  ops.fill_rect = [](float x, float y, float width, float height, const std::uint8_t rgba[4]) {
    // The bytes are packed with red on top and alpha at the bottom: {255, 128, 0, 64} becomes
    // 0xFF800040. Each shifted byte is widened to unsigned first, as a red of 128 or more would
    // otherwise be shifted into the sign bit of an int.
    const std::uint32_t colour = static_cast<std::uint32_t>(rgba[0]) << 24 | static_cast<std::uint32_t>(rgba[1]) << 16 |
                                 static_cast<std::uint32_t>(rgba[2]) << 8 | rgba[3];
    Q2DFillRect(x, y, width, height, colour);
  };
  ops.record_down = [](int captain) {
    if (naviMgr != nullptr) naviMgr->informDeath(captain);
  };
  ops.clear_owner = [](int captain) {
    if (tuffMgr == nullptr) return;
    tuffMgr->forEachObject([captain](Tuff* tuff) {
      // The value 255 stands for no owner here, so captain numbers have to stay below it.
      if (tuff->mOwnerNaviIndex == captain) tuff->mOwnerNaviIndex = 255;
    });
  };
  return ops;
}

// A play camera whose view-matrix pointer was pointed elsewhere hands its
// own current matrix over; while a cut scene owns the view it keeps its.
void copyOwnView(PlayCamera* camera) {
  // With the pointer already on the camera's own matrix there is nothing to hand over.
  if (camera == nullptr || camera->mViewMatrix == nullptr || camera->mViewMatrix == &camera->mLookAtMatrix) return;
  if (camera->isOverrideActive()) return;
  *camera->mViewMatrix = camera->mLookAtMatrix;
}

// The tick's camera update: a soft pause lifts the cameras' input lock
// around it, so the paused view still turns as it did.
void updateCameras() {
  if (cameraMgr == nullptr || gameSystem == nullptr) return;
  // The picture book and a menu freeze skip the whole update, the copying of view matrices
  // included.
  if (gameSystem->isMode(kModePictureBook) || gameSystem->mIsMenuFreeze != 0) return;
  if (gameSystem->isPausedSoft()) {
    cameraMgr->controllerUnLock(CameraMgr::kSelectAll);
    cameraMgr->update();
    // The lock goes back on straight after the update, so that input stays shut out for the rest
    // of the pause.
    cameraMgr->controllerLock(CameraMgr::kSelectAll);
  } else {
    cameraMgr->update();
  }
  const int count = t2_navi_count();
  // With more than two captains the cameras come from the captain list and no viewport is
  // consulted. With one or two, a camera has to be shown by a viewport before its matrix is
  // copied.
  if (count > 2) {
    for (int i = 0; i < count; ++i) copyOwnView(static_cast<PlayCamera*>(qstl::nplayer::t2_camera(i)));
    return;
  }
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics == nullptr) return;
  for (int v = 0; v < graphics->mViewportCount; ++v) {
    Viewport* viewport = graphics->getViewport(v);
    if (viewport == nullptr || viewport->mCamera == nullptr) continue;
    for (int c = 0; c < 2; ++c) {
      PlayCamera* camera = cameraMgr->getCamera(c);
      if (camera != nullptr && viewport->mCamera == camera) copyOwnView(camera);
    }
  }
}

// A game a quit would lose: a section below the flow's own that is not the
// title, and for a story game one past its file select.
bool gameInProgress() {
  GameFlow* flow = sys != nullptr ? sys->mGameFlow : nullptr;
  Section* section = flow != nullptr ? flow->mSection : nullptr;
  Section* child = section != nullptr ? section->getCurrentSection() : nullptr;
  // A section that returns itself as its current section has nothing running below it, so it
  // counts as no game.
  if (child == nullptr || child == section || dynamic_cast<Title::Section*>(child) != nullptr) return false;
  if (auto* story = dynamic_cast<SingleGameSection*>(child)) {
    // A story game with no state yet counts as in progress, so a quit in that moment is still
    // treated as losing something.
    return story->mCurrentState == nullptr || story->mCurrentState->mId != SingleGame::kFileState;
  }
  return true;
}

int currentScene() {
  Screen::Game2DMgr* mgr = Screen::Game2DMgr::sInstance;
  newScreen::Mgr* screens = mgr != nullptr ? mgr->getScreenMgr() : nullptr;
  // The type is asked for once a scene is known to exist; -1 covers a missing manager, screen
  // manager or scene.
  if (screens == nullptr || screens->getCurrentScene() == nullptr) return -1;
  return static_cast<int>(screens->getSceneType());
}

qstl::game_hooks::FlowOps flowOps() {
  qstl::game_hooks::FlowOps ops;
  ops.captain_mgr = []() -> void* { return naviMgr; };
  ops.captain_mgr_size = [] { return naviMgr != nullptr ? naviMgr->getCapacity() : 0; };
  ops.captain = [](int i, float* x, float* z, bool* alive, int* squad) {
    Navi* navi = captainAt(i);
    if (navi == nullptr) return false;
    // The height is left out, as the receiver is given ground coordinates. A captain without a
    // plate reports a squad of 0.
    const Vector3f at = navi->getPosition();
    *x = at.x;
    *z = at.z;
    *alive = navi->isAlive();
    *squad = navi->mPlate != nullptr ? navi->mPlate->mUsedCount : 0;
    return true;
  };
  ops.kill_captain = [](int i) {
    Navi* navi = captainAt(i);
    // Passing false skips the hit's sound, shake and damage effect. loseLife keeps its own guards,
    // so the captain survives this call during a movie or while invincible.
    if (navi != nullptr && navi->isAlive()) navi->loseLife(kKillDamage, false);
  };
  ops.update_cameras = updateCameras;
  ops.game_in_progress = gameInProgress;
  ops.current_scene = currentScene;
  return ops;
}

}  // namespace

// The installed hooks look up the global managers when they are called, not here. They can
// therefore be installed before a manager exists, and they follow one that is later replaced.
void installNPlayerLink() {
  // A missing captain manager answers -1 here, while captain_mgr_size answers 0 for the same case.
  qstl::navi::set_game_query({[] { return naviMgr != nullptr ? naviMgr->getCapacity() : -1; },
                              [] { return gameSystem != nullptr ? static_cast<int>(gameSystem->mMode) : -1; }});
  qstl::nplayer::set_game_ops(captainOps());
  qstl::game_hooks::set_flow_ops(flowOps());
}

}  // namespace Game
