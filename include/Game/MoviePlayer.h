// File: Game/MoviePlayer.h
//
// The cut-scene player: a cut scene is a studio sequence stored with its
// models, animations, particles and messages in
// "/user/Jossi/movie/<folder>/demo.szs", with its settings in the cut-scene
// list. `play` finds the entry by folder (and demo) name; the player fades
// the screen, loads the archive on the disc thread into its own heap,
// builds the scene objects, runs the sequence one frame per game frame,
// lets the player skip it, and at the end restores the world and calls the
// requester back. Requests made while a scene runs wait in a queue of
// eight. One player per game section, reached through `moviePlayer`.
// Game thread (the load step runs on the disc thread).
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"

class Camera;
class Controller;
class Graphics;
class QKRArchive;
class QKRSolidHeap;
class QPAResourceManager;
class Viewport;

namespace QStudio {
class TControl;
class TFactory;
class TCreateObject;
}  // namespace QStudio

namespace T2QME::Movie {
class TControl;
}

namespace TSM {
class Demo;
}

class Tufflet_TCreateObject_QAudio;

namespace Game {

class Creature;
struct MovieConfig;

namespace T2QST {
class ObjectSystem;
}

using MovieCallback = IDelegate3<MovieConfig*, std::uint32_t, std::uint32_t>;

struct MoviePlayArg {
  const char* mFolder = nullptr;
  const char* mDemoName = nullptr;
  void* mSound = nullptr;
  MovieCallback* mDoneCallback = nullptr;
  MovieCallback* mLoadDoneCallback = nullptr;
  Vector3f mPosition{0, 0, 0};
  float mAngle = 0.0f;  // radians
  std::uint32_t mCallbackParam = 0;
  std::uint32_t mSoundNumber = 0;
  Creature* mFollow = nullptr;
  // A point the cut scene keeps track of (a creature's own), or null.
  const Vector3f* mTrackedPoint = nullptr;
};

struct MovieContext : public CNode {
  MovieContext() : CNode("MovieContext") {}
  ~MovieContext() override = default;

  MoviePlayArg mArg;
  MovieConfig* mConfig = nullptr;
  Creature* mDefaultActor = nullptr;
  Creature* mTargetCreature = nullptr;
  Camera* mDefaultCamera = nullptr;
};

class MoviePlayer : public QKRDisposer {
 public:
  enum State : std::int32_t {
    kIdle = 0,
    kFadingOut = 1,
    kLoading = 2,
    kFirstFrame = 3,
    kSecondFrame = 4,
    kPlaying = 5,
    kEnding = 6,
  };
  static constexpr std::uint32_t kActive = 1u << 0;
  static constexpr std::uint32_t kSkipping = 1u << 1;
  static constexpr std::uint32_t kButtonsReleased = 1u << 31;
  static constexpr std::uint32_t kWorkHeapSize = 394240;
  static constexpr int kQueueSize = 8;
  static constexpr const char* kArchivePath = "/user/Jossi/movie/%s/demo.szs";

  // Idle, nothing loaded; the work heap in the current heap ("T2Assert"
  // when the player has one already).
  MoviePlayer();
  ~MoviePlayer() override;

  // 1 when no entry matches (the disc does not hold the scene: see
  // endMissing), else start's result.
  int play(MoviePlayArg& arg);
  // 0 started, 2 queued (a full queue is fatal).
  int start(MovieConfig* config, MoviePlayArg& arg, bool fromQueue);
  bool keepsScreenBlack() const;
  void stop();
  // False when idle, true while fading, loading or ending, else whether a
  // scene is active.
  bool update(Controller* pad1, Controller* pad2);
  // The message window lowers the message hold by `count`; with `resume`
  // the world runs on while the entry allows more message holds.
  virtual void releaseMessageHold(int count, bool resume);
  void drawMessage(Graphics& graphics);
  void drawLoadScreen(Graphics& graphics);
  bool isPlaying(const char* name) const;
  bool isPlaying() const { return (mFlags & kActive) != 0; }
  bool isSkipping() const { return (mFlags & kSkipping) != 0; }
  void clearQueue();
  Creature* getActor() const { return mActor != nullptr ? mActor : mDefaultActor; }
  Camera* getCamera() const { return mCamera != nullptr ? mCamera : mDefaultCamera; }
  int getQueuedCount() const { return mQueuedCount; }

  // The studio's message hold (raised by message objects).
  std::int32_t getMessageHold() const;

  std::int32_t mState = kIdle;
  std::uint32_t mFlags = 0;
  float mTimer = 0.0f;
  std::uint8_t mEnded = 0;
  DvdThreadRequest mRequest;
  IDelegate* mLoadDelegate = nullptr;
  QKRSolidHeap* mWorkHeap = nullptr;
  std::uint32_t mWorkHeapFree = 0;
  MovieConfig* mConfig = nullptr;
  std::uint32_t mCallbackParam = 0;
  MovieCallback* mDoneCallback = nullptr;
  MovieCallback* mLoadDoneCallback = nullptr;
  void* mSound = nullptr;
  std::uint32_t mSoundNumber = 0;
  Vector3f mStartPosition{0, 0, 0};
  float mStartAngle = 0.0f;  // degrees
  Creature* mFollow = nullptr;
  Vector3f mOriginPosition{0, 0, 0};
  float mOriginAngle = 0.0f;  // radians
  Creature* mDefaultActor = nullptr;
  Camera* mDefaultCamera = nullptr;
  Creature* mTargetCreature = nullptr;
  Viewport* mViewport = nullptr;
  Creature* mActor = nullptr;
  Camera* mCamera = nullptr;
  T2QST::ObjectSystem* mObjectSystem = nullptr;
  QStudio::TControl* mControl = nullptr;
  QStudio::TFactory* mFactory = nullptr;
  QStudio::TCreateObject* mStageCreate = nullptr;
  QStudio::TCreateObject* mMessageCreate = nullptr;
  QStudio::TCreateObject* mParticleCreate = nullptr;
  Tufflet_TCreateObject_QAudio* mAudioCreate = nullptr;
  T2QME::Movie::TControl* mMessageControl = nullptr;
  TSM::Demo* mDemo = nullptr;
  std::uint8_t* mStbData = nullptr;
  std::uint32_t mStbSize = 0;
  QPAResourceManager* mParticleResource = nullptr;
  QKRArchive* mArchive = nullptr;
  std::uint32_t mFrameCount = 0;
  std::uint32_t mSuspendCount = 0;
  MovieContext mFreeList;
  MovieContext mQueue;
  int mQueuedCount = 0;
  int mPoolSize = kQueueSize;
  MovieContext* mPool = nullptr;

  // The world as it is outside a scene: every part drawn, and no creature
  // left in a scene (a scene's end, or one the disc lacks that ended at
  // once).
  static void restoreWorld();
  // Answers a request whose scene the disc does not hold as if that scene
  // had started and ended at once: the request's start callback, the world
  // as outside a scene (unless another scene is under way, whose own end
  // puts it back) and the request's end callback, both given a stand-in
  // entry of the request's folder. The
  // requester picks the moment: at once, or its next frame. Also without a
  // player.
  static void endMissing(const MoviePlayArg& arg);

 private:
  void loadStep();
  void bindCamera();
  void startPlayback();
  void setOrigin();
  void playStep(Controller* pad1, Controller* pad2);
  void beginEnding(bool skip);
  void endingStep();
  void runToEnd();
  void showWorld();
  bool startNextQueued();
  void setFadeState(bool fromQueue);
  bool parse(std::uint32_t flags);
  void destroyScene();
};

extern MoviePlayer* moviePlayer;

// The mounted cut-scene archive the scene objects read (null when none).
extern QKRArchive* movieArchive;

}  // namespace Game
