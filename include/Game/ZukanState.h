// File: Game/ZukanState.h
//
// The picture book as a story state: the creature and treasure books list
// their entries, and for the chosen entry the state builds a small live
// scene on one of the book's stages (the creature with its group or prey,
// or the treasure itself) under the orbiting book camera, which the book
// shows in its window. A throws a tuff into the scene, Z sprays every
// enemy, L or R switches books; closing the book returns to the world map.
// Game thread (the course, enemy and treasure loads run on the disc
// thread).
#pragma once

#include <cstdint>

#include "Game/IllustratedBookCamera.h"
#include "Game/ResultTexMgr.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "sysVTU/DvdThread.h"
#include "vesper/input/pad_types.h"

class Controller;
class HorizonalSplitter;
class QKRExpHeap;
class QUTTexture;

namespace Delvane {
class DispMemberZukanEnemy;
class DispMemberZukanItem;
}  // namespace Delvane

namespace Game {

class Creature;
class EnemyBase;
class Pellet;

namespace IllustratedBook {
class Parms;
struct Colour;

// The enemies' pictures by type id from "/user/Gorvath/enemyTex/arc.szs":
// "<name>/texture.bti", else the archive's "ZZDummy/texture.bti" (which
// must be there).
class EnemyTexMgr : public QKRDisposer {
 public:
  static constexpr int kCount = 102;
  static constexpr const char* kArchive = "/user/Gorvath/enemyTex/arc.szs";
  void create(QKRHeap* heap);
  QUTTexture* getTexture(int type) { return mTextures.get(type); }
  ResultTexMgr::TextureArray mTextures;
};
}  // namespace IllustratedBook

namespace SingleGame {

struct ZukanArg : public StateArg {
  ZukanArg(std::uint8_t creatureBook, std::int32_t area) : mCreatureBook(creatureBook), mArea(area) {}
  // Non-zero: the creature book first; zero: the treasure book.
  std::uint8_t mCreatureBook;
  // 0 "tutorial", 1 "forest", 2 "yakushima", 3 "last".
  std::int32_t mArea;
};

// The book screens as the picture book drives them; the game's go through
// the 2D screen manager, tests script them.
class ZukanBooks {
 public:
  static constexpr int kAnswerChanged = 1;
  static constexpr int kAnswerClose = 3;
  virtual ~ZukanBooks() = default;
  virtual void openCreatureBook(Delvane::DispMemberZukanEnemy& record);
  virtual void openTreasureBook(Delvane::DispMemberZukanItem& record);
  virtual bool isCreatureBook();
  virtual bool isTreasureBook();
  // 1 the selection changed, 3 close, anything else nothing.
  virtual int getAnswer(bool creatureBook);
  // The entry under the cursor (-1 none).
  virtual int getCursor(bool creatureBook);
  virtual bool isBusy();
  virtual bool isDetailOpen();
  virtual bool isMessagePending();
  // Whether the book hands the C stick to the camera.
  virtual bool isCameraControl();
  virtual void setPreviewReady(bool ready);
  // The system sounds of the book switch (6175 switched, 6151 refused)
  // and the throw (14424).
  virtual void playSystemSe(std::uint32_t id);
};

class ZukanState : public State {
 public:
  enum Mode : std::int32_t {
    kOpenCreatureWhenLoaded = 0,
    kOpenTreasureWhenLoaded = 1,
    kCreatureOpening = 2,
    kCreatureBrowsing = 3,
    kSwitchingEnemy = 4,
    kTreasureOpening = 5,
    kTreasureBrowsing = 6,
    kSwitchingTreasure = 7,
    kNotStarted = 8,
  };
  static constexpr std::uint32_t k2DHeapSize = 614400;
  static constexpr int kMaxPellets = 200;
  // A Vodizo kind defeated more often than this shows with five
  // butterflies about it.
  static constexpr int kButterflyDefeats = 16;
  static constexpr int kButterflies = 5;
  static constexpr std::uint32_t kButtonA = vesper::input::kButtonA;
  static constexpr std::uint32_t kButtonZ = vesper::input::kButtonZ;
  static constexpr std::uint32_t kButtonL = vesper::input::kButtonL;
  static constexpr std::uint32_t kButtonR = vesper::input::kButtonR;
  static const char* const kAreaNames[4];

  ZukanState();
  ~ZukanState() override;
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;

  // The disc-thread jobs.
  void courseSetup();
  void enemyLoad();
  void treasureLoad();
  // The shown entry's scene taken down (pellets, tuffs, enemies, the
  // object heap).
  void unloadEntry();
  void openCreatureBook(bool force);
  void openTreasureBook(bool force);
  // A tuff thrown from beside the camera into the scene.
  void throwTuff();

  // Where `count` enemies of separation `size` (0: 35) stand around the
  // stage position within `range`: the first on it, the others at random
  // (angle, then distance) and pushed apart in five passes, each set on
  // the map's height.
  static void placeSpawnOffsets(int count, float range, float size, const Vector3f& stage, Vector3f* offsets);
  // The preview's frame, drawn while the scene runs: the view cleared in
  // the stage's sky colour, the section's 3D pass, the haze and the soft
  // pass, the frame captured for the books.
  void drawPreview(SingleGameSection& section, Graphics& graphics);
  // The view's haze (half texture, four widening layers in the haze
  // colour) and the soft pass (the half texture four times a few pixels
  // aside, the last frame over it by the camera's motion).
  void hazePass(Graphics& graphics);
  void softPass(Graphics& graphics);
  // Where the haze amount heads for a view direction: the lower the view
  // looks, the less haze (the treasure book's stands a little higher).
  float hazeTarget(const Vector3f& direction) const;
  // A texture over the view rectangle, moved by (dx, dy) pixels, its
  // coordinates widened by `grow` on every side, in `colour` (its alpha
  // the weight), blended over what is drawn or added to it.
  void drawOverView(QUTTexture& texture, float dx, float dy, float grow, const IllustratedBook::Colour& colour,
                    bool additive);

  // Whether the entry of the type shows the butterflies too.
  static bool hasButterflies(int type);
  // The stage position of a parameter slot (above 9: slot 0).
  Vector3f stagePosition(int slot) { return stagePositionOf(mParms, slot); }
  static Vector3f stagePositionOf(IllustratedBook::Parms* parms, int slot);
  // The enemies an entry places: its spawn count within 1..64.
  static int spawnCountOf(int count) { return count < 1 ? 1 : (count > 64 ? 64 : count); }

  Delegate<ZukanState> mCourseJob{this, &ZukanState::courseSetup};
  Delegate<ZukanState> mEnemyJob{this, &ZukanState::enemyLoad};
  Delegate<ZukanState> mTreasureJob{this, &ZukanState::treasureLoad};
  DvdThreadRequest mRequest;
  std::uint8_t mReady = 0;
  CourseInfo mCourse;
  Controller* mPad = nullptr;
  SingleGameSection* mSection = nullptr;
  IllustratedBook::Camera* mCamera = nullptr;
  std::int32_t mMode = kNotStarted;
  std::int32_t mEnemyIndex = -1;
  EnemyBase* mEnemy = nullptr;
  std::int32_t mTreasureIndex = -1;
  Pellet* mPellet = nullptr;
  // The loaded entry (what the scene shows once its job has run).
  std::int32_t mLoadedEnemy = -1;
  std::int32_t mLoadedTreasure = -1;
  float mViewRect[4] = {};
  // The view's captures: the half-size one (the section's own frame
  // capture while the book is open, and the haze's and soft pass's
  // source) and the full one the books show.
  QUTTexture* mHalfTexture = nullptr;
  QUTTexture* mFullTexture = nullptr;
  // The two viewports, both through the book's camera; the first is the
  // view, the second stays off.
  HorizonalSplitter* mSplitter = nullptr;
  // The haze amount, moving toward the view's target each frame.
  float mHaze = 0.0f;
  // Whether the full capture holds a frame yet (until then nothing reads
  // it: its image is the copy's, not memory of its own).
  bool mFullCaptured = false;
  // The section's frame-capture origin while the book uses its own.
  std::int32_t mSavedCapturePos[2] = {0, 0};
  // Whether the book made the rumble and camera managers (they go with
  // the book).
  bool mOwnRumble = false;
  bool mOwnCameraMgr = false;
  QKRExpHeap* mBookHeap = nullptr;
  QKRExpHeap* mSceneHeap = nullptr;
  QKRExpHeap* mObjectHeap = nullptr;
  QKRHeap* mParentHeap = nullptr;
  std::uint32_t mParentFree = 0;
  ResultTexMgr::Mgr* mTreasureTextures = nullptr;
  IllustratedBook::EnemyTexMgr* mEnemyTextures = nullptr;
  QKRExpHeap* m2DHeap = nullptr;
  float mTime = 0.0f;
  float mDuration = 0.0f;
  std::int32_t mSubPhase = 0;
  IllustratedBook::Parms* mParms = nullptr;
  IllustratedBook::DebugParms mDebug;
  std::int32_t mArea = 0;
  std::int32_t mEnemyCursor = -1;
  std::int32_t mTreasureCursor = -1;
  // The books open at their first entry again.
  void forgetCursors() { mEnemyCursor = mTreasureCursor = -1; }
  // Whether the shown scene holds an enemy (else a pellet) when unloaded.
  bool mEnemyScene = false;
  // Whether the scene's tuffs are the book's (on the entry's heap).
  bool mOwnTuffs = false;

 private:
  ZukanBooks& books();
  bool discBusy() const { return mRequest.mState != DvdThreadRequest::kDone; }
  void queue(Delegate<ZukanState>& job);
  void leave();
  void applyCamera(int slot, bool enemy);
  int treasureCount() const;
};

}  // namespace SingleGame
}  // namespace Game
