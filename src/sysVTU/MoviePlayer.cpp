// The cut-scene player: start and queue, the load step on the disc thread,
// the per-frame states (fade, load, play, ending), the skip rule, the stop
// with its work-heap check and the world's display during a scene.
#include "Game/MoviePlayer.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Game/BaseGameSection.h"
#include "Game/BaseItem.h"
#include "Game/CameraMgr.h"
#include "Game/Creature.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MovieConfig.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/QSTObject.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QPA/QPAResource.h"
#include "Quarto/QStudio/QStudioControl.h"
#include "Quarto/QStudio/QStudioMessageAdaptor.h"
#include "Quarto/QStudio/QStudioParticleAdaptor.h"
#include "Quarto/QStudio/QStudioSoundAdaptor.h"
#include "Quarto/QStudio/QStudioStageAdaptor.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Screen/Game2DMgr.h"
#include "Screen/newScreenMgr.h"
#include "T2QME/movieMessage.h"
#include "TSM/Demo.h"
#include "TSM/SoundScene.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/ModelEffect.h"
#include "sysVTU/System.h"
#include "vesper/input/pad_types.h"
#include "vesper/vi/vi.h"

Game::MoviePlayer* Game::moviePlayer = nullptr;
QKRArchive* Game::movieArchive = nullptr;

namespace Game {

namespace {
constexpr const char* kFile = "src\\sysVTU\\moviePlayer";
constexpr float kDegreesPerRadian = 57.295776f;
constexpr std::uint32_t kSkipButtons = vesper::input::kButtonA | vesper::input::kButtonB | vesper::input::kButtonX |
                                       vesper::input::kButtonY | vesper::input::kButtonZ | vesper::input::kButtonL |
                                       vesper::input::kButtonR;
constexpr std::uint32_t kStartButton = vesper::input::kButtonStart;

// The game's time per frame.

BaseGameSection* section() { return gameSystem != nullptr ? gameSystem->mSection : nullptr; }

void setScreenMovieFlag(bool on) {
  if (Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->getScreenMgr() != nullptr) {
    Screen::Game2DMgr::sInstance->getScreenMgr()->mIsMoviePlaying = on ? 1 : 0;
  }
}

// A null pad counts as having no button down, so the callers can pass either pad on unchecked.
bool held(Controller* pad, std::uint32_t buttons) {
  return pad != nullptr && (pad->mButton.mButton & buttons) != 0;
}
bool pressed(Controller* pad, std::uint32_t buttons) {
  return pad != nullptr && (pad->mButton.mTrigger & buttons) != 0;
}
}  // namespace

MoviePlayer::MoviePlayer() {
  if (mWorkHeap != nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  QKRHeap* current = QKRHeap::getCurrentHeap();
  mWorkHeap = QKRSolidHeap::create(kWorkHeapSize, current, true);
  // The former heap must be current again before the allocations below: the pool and the delegate
  // outlive the scenes and must not sit in the work heap, which stop() empties.
  QKRHeap::makeCurrent(current);
  // Free size of the untouched heap, against which stop() checks that a scene has given everything
  // back.
  mWorkHeapFree = mWorkHeap != nullptr ? mWorkHeap->getTotalFreeSize() : 0;
  mPool = new MovieContext[kQueueSize];
  // All contexts live in one array and just move between the free list and the queue, so queueing
  // a scene allocates nothing.
  for (int i = 0; i < kQueueSize; ++i) mFreeList.add(&mPool[i]);
  mLoadDelegate = new Delegate<MoviePlayer>(this, &MoviePlayer::loadStep);
}

MoviePlayer::~MoviePlayer() {
  // Ends a running scene while the work heap still exists. The contexts are then unlinked from
  // both lists before their array is deleted.
  stop();
  while (CNode* n = mFreeList.getChild()) n->remove();
  while (CNode* n = mQueue.getChild()) n->remove();
  delete[] mPool;
  delete mLoadDelegate;
  if (mWorkHeap != nullptr) mWorkHeap->destroy();
  if (moviePlayer == this) moviePlayer = nullptr;
}

// Returns 0 when the scene starts, 1 when no entry matches, and 2 when another scene is active;
// then the request is queued, or dropped if no context is free.
int MoviePlayer::play(MoviePlayArg& arg) {
  MovieConfig* config = movieList != nullptr ? movieList->findConfig(arg.mFolder, arg.mDemoName) : nullptr;
  if (config == nullptr) return 1;
  return start(config, arg, false);
}

// Shared by play() and startNextQueued(). While a scene is active it just files the request;
// otherwise it sets up the scene's state and leaves loading and playing to update().
int MoviePlayer::start(MovieConfig* config, MoviePlayArg& arg, bool fromQueue) {
  if ((mFlags & kActive) != 0) {
    auto* context = static_cast<MovieContext*>(mFreeList.getChild());
    if (context == nullptr) {
      Sys::panic(kFile, __LINE__, "******* ★キューにはいりきらんよ～！！\n");
      return 2;
    }
    context->remove();
    mQueue.add(context);
    ++mQueuedCount;
    context->mConfig = config;
    context->mArg = arg;
    // The actor and the target are kept per request because stop() clears both before the queue is
    // served; startNextQueued() puts them back.
    context->mDefaultActor = mDefaultActor;
    context->mTargetCreature = mTargetCreature;
    context->mDefaultCamera = mDefaultCamera;
    return 2;
  }

  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->onMovieStart();
  mActor = mDefaultActor;
  mCamera = mDefaultCamera;
  if (cameraMgr != nullptr) cameraMgr->controllerUnLock(CameraMgr::kSelectAll);
  mConfig = config;
  mCallbackParam = arg.mCallbackParam;
  // The game stays paused through the fade and the load; update() lifts this when the load is
  // done.
  if (gameSystem != nullptr) gameSystem->setPause(true, "moviePl:play", 3);
  mFollow = nullptr;

  // The tests go by priority: bit 0 beats bits 2 and 3, and these beat bit 4. Flags of 0x18
  // therefore take the position from the argument and search for a free direction, but mFollow
  // stays null. With none of these bits set, the config's own position and angle are used.
  const std::uint8_t startFlags = config->mStartFlags;
  if ((startFlags & 1) != 0) {
    // No start position.
  } else if ((startFlags & 0xC) != 0) {
    mStartPosition = arg.mPosition;
    // The argument's angle is in radians while mStartAngle is in degrees, like the config's:
    // 1.5708 becomes about 90.
    mStartAngle = arg.mAngle * kDegreesPerRadian;
    if ((startFlags & 8) != 0) {
      if (mapMgr == nullptr) {
        Sys::panic(kFile, __LINE__, "The Bikkuri\n");
      } else {
        // The direction found on the map replaces the argument's angle, while the position stays
        // as given.
        mStartAngle = mapMgr->findFreeDirection(arg.mPosition, 250.0f, 0.43633235f) * kDegreesPerRadian;
      }
    }
  } else if ((startFlags & 0x10) != 0) {
    mStartPosition = arg.mPosition;
    mStartAngle = arg.mAngle * kDegreesPerRadian;
    mFollow = arg.mFollow;
  } else {
    mStartPosition = config->mStartPosition;
    mStartAngle = config->mStartAngle;
  }

  // A plain assignment, so kSkipping and kButtonsReleased from the last scene are dropped as well;
  // stop() leaves kSkipping set.
  mFlags = kActive;
  mDoneCallback = arg.mDoneCallback;
  mLoadDoneCallback = arg.mLoadDoneCallback;
  mSound = arg.mSound;
  mSoundNumber = arg.mSoundNumber;
  setScreenMovieFlag(true);
  setFadeState(fromQueue);
  return 0;
}

void MoviePlayer::setFadeState(bool fromQueue) {
  // A queued scene follows one that has already wiped the screen out, so it loads at once,
  // whatever its screen flags say.
  if (fromQueue || (mConfig->mScreenFlags & 1) == 0) {
    sys->runOnDvdThread(&mRequest, mLoadDelegate);
    mState = kLoading;
    mTimer = 0.0f;
    return;
  }
  // If the section's fader is already dark there is nothing to fade, and a timer of 0 lets the
  // next update() request the load. Otherwise the timer runs as long as the half-second wipe.
  BaseGameSection* s = section();
  if (s != nullptr && s->isFaderDark()) {
    if (gameSystem != nullptr) gameSystem->setBlackScreen();
    mTimer = 0.0f;
  } else {
    if (gameSystem != nullptr) gameSystem->startWipeOut(0.5f);
    mTimer = 0.5f;
  }
  mState = kFadingOut;
}

bool MoviePlayer::keepsScreenBlack() const { return mConfig != nullptr && (mConfig->mScreenFlags & 4) != 0; }

// ---- Load step (disc thread) ----

void MoviePlayer::loadStep() {
  // Makes the work heap current so that the scene's objects below are allocated in it and can be
  // dropped together by stop(). No branch returns early, so the switch is undone at the end even
  // when the load fails.
  sys->startChangeCurrentHeap(mWorkHeap);
  mDemo = new TSM::Demo();
  // The object system and the message control come first because the creators made below are
  // handed pointers to them.
  mObjectSystem = new T2QST::ObjectSystem("ObjectSystem", this);
  mMessageControl = new T2QME::Movie::TControl();
  mMessageCreate = new QStudio_QMessage::TCreateObject(mMessageControl);
  mStageCreate = new QStudio_QStage::TCreateObject(mObjectSystem);
  mFactory = new QStudio::TFactory();
  mFactory->appendCreateObject(mStageCreate);
  mFactory->appendCreateObject(mMessageCreate);
  QPAEmitterManager* emitters = ParticleMgr::sInstance != nullptr ? ParticleMgr::sInstance->mEmitterManager : nullptr;
  mParticleCreate = new QStudio_QParticle::TCreateObject(emitters, mObjectSystem);
  mFactory->appendCreateObject(mParticleCreate);
  mAudioCreate = new Tufflet_TCreateObject_QAudio(QAIBasic::getCurrent(), mObjectSystem);
  QStudio_QAudio::setSoundStarter(TSM::studioSoundStarter());
  mFactory->appendCreateObject(mAudioCreate);
  mControl = new QStudio::TControl();
  mControl->setFactory(mFactory);
  // The scene's function values come from the same factory.
  mControl->getFunctionValueControl().setFactory(mFactory);
  // A frame of 1/30 s as the single-precision value, widened.
  mControl->mSecondsPerFrame = static_cast<double>(1.0f / 30.0f);

  char path[128];
  std::snprintf(path, sizeof path, kArchivePath, mConfig->mFolder);
  LoadResource::Request request(path);
  // The archive is requested into the work heap too, so it lasts exactly as long as the scene's
  // other data.
  request.mHeap = QKRHeap::getCurrentHeap();
  LoadResource::Node* node =
      LoadResource::gLoadResourceMgr != nullptr ? LoadResource::gLoadResourceMgr->mountArchive(request) : nullptr;
  mArchive = node != nullptr ? node->mArchive : nullptr;
  movieArchive = mArchive;
  mMessageControl->initialize();

  if (mArchive != nullptr) {
    // The particle file is optional: without it the scene loads on, with no particle resource of
    // its own.
    if (void* jpc = mArchive->loadByPath("efx.jpc")) {
      const std::int32_t size = mArchive->dataSize(jpc);
      if (size > 0) {
        mParticleResource = new (mWorkHeap, 4) QPAResourceManager(jpc, static_cast<std::uint32_t>(size), mWorkHeap);
        if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->setDemoResource(mParticleResource);
      }
    }
    mStbData = static_cast<std::uint8_t*>(mArchive->loadByPath("demo.stb"));
    const std::int32_t size = mStbData != nullptr ? mArchive->dataSize(mStbData) : 0;
    mStbSize = size > 0 ? static_cast<std::uint32_t>(size) : 0;
  }
  // A failure is reported but does not change the player's state; update() goes on once the
  // request is done, and the code there copes with missing scene data.
  if (mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "demo.szs がないとだめだよｗ\n");
  } else if (mStbData == nullptr) {
    Sys::panic(kFile, __LINE__, "まぢかｗ\n");
    Sys::panic(kFile, __LINE__, "resource open failed!\n");
  } else if (!parse(0x40)) {
    Sys::panic(kFile, __LINE__, "データを解釈できましぇん\n");
  } else {
    mObjectSystem->resetAll();
  }
  sys->endChangeCurrentHeap();
}

bool MoviePlayer::parse(std::uint32_t flags) {
  if (mStbData == nullptr || mControl == nullptr) return false;
  QStudio::TParse parser(mControl);
  return parser.parse(mStbData, mStbSize, flags);
}

// ---- Per frame ----

std::int32_t MoviePlayer::getMessageHold() const {
  // Above 0 while a message holds the sequence back; 0 when no scene is loaded.
  return mControl != nullptr ? mControl->getControlObject().mSuspend : 0;
}

// Runs one frame of the state machine and returns whether the player is still busy. A scene
// normally goes from fading out through loading and two opening frames to playing, then to the
// ending and back to idle; scenes without a fade begin at loading.
bool MoviePlayer::update(Controller* pad1, Controller* pad2) {
  switch (mState) {
    case kIdle: return false;
    case kFadingOut:
      if (mTimer > 0.0f) {
        mTimer -= frameTime();
        // When the timer runs out the screen is made black in this frame, and the load is
        // requested in the next one.
        if (mTimer > 0.0f) return true;
        if (gameSystem != nullptr) gameSystem->setBlackScreen();
        return true;
      }
      sys->runOnDvdThread(&mRequest, mLoadDelegate);
      mState = kLoading;
      if (gameSystem != nullptr) gameSystem->setBlackScreen();
      return true;
    case kLoading: {
      if (mTimer > 0.0f) mTimer -= frameTime();
      // The scene's objects belong to the disc thread until the request is done, so nothing from
      // loadStep() may be touched before this test passes.
      if (sys->mDvdThread == nullptr || !sys->mDvdThread->isDone(&mRequest, true)) return true;
      // Whatever the camera binding and the start of the demo allocate must come from the work
      // heap as well, so that stop() can clear it.
      sys->startChangeCurrentHeap(mWorkHeap);
      bindCamera();
      sys->endChangeCurrentHeap();
      if (mTimer > 0.0f) return true;
      if (gameSystem != nullptr) gameSystem->setPause(false, "moviePl:loaddone", 3);
      // Called after loading but before the origin is set and the first frame is played, so its
      // receiver can still prepare the world for the scene.
      if (mLoadDoneCallback != nullptr) mLoadDoneCallback->invoke(mConfig, 0, mCallbackParam);
      // A scene without a start position (bit 0) keeps its own coordinates, so no transform is set
      // for it.
      if ((mConfig->mStartFlags & 1) == 0) setOrigin();
      startPlayback();
      showWorld();
      // Bit 1 without bit 2 wipes the world in; any other setting shows it
      // at once (bit 2 alone keeps the load screen black until then).
      if ((mConfig->mScreenFlags & 6) == 2) {
        if (gameSystem != nullptr) gameSystem->startWipeIn(0.5f);
      } else if (gameSystem != nullptr) {
        gameSystem->clearBlackScreen();
      }
      mState = kFirstFrame;
      return true;
    }
    case kFirstFrame:
    case kSecondFrame:
      // Relies on the states being consecutive. The first step already runs as kSecondFrame and
      // the second as kPlaying, so the second is the first that can be skipped.
      ++mState;
      if ((mFlags & kActive) != 0) playStep(pad1, pad2);
      break;
    case kPlaying:
      if ((mFlags & kActive) != 0) playStep(pad1, pad2);
      break;
    case kEnding: endingStep(); return true;
    default: break;
  }
  if (mState == kEnding || mState == kFadingOut || mState == kLoading) return true;
  // stop() clears kActive but leaves mState, so a scene stopped in mid-play gets no further steps
  // and reports false here.
  return (mFlags & kActive) != 0;
}

void MoviePlayer::bindCamera() {
  T2QST::ObjectCamera* studioCamera = nullptr;
  if (mObjectSystem != nullptr) {
    QStage::TObject* found = mObjectSystem->findByName("MyCamera");
    // "MyCamera" is preferred and "camera" is the fallback. The type is checked before the cast
    // because a name alone does not say what kind of object it is.
    if (found == nullptr) found = mObjectSystem->findByName("camera");
    if (found != nullptr && found->getType() == QStage::kCamera) studioCamera = static_cast<T2QST::ObjectCamera*>(found);
  }
  Camera* camera = getCamera();
  if (studioCamera != nullptr && camera != nullptr) studioCamera->bind(camera);
  Vector3f vectors[2] = {{0, 0, 0}, {0, 0, 0}};
  if (camera != nullptr) {
    vectors[0] = camera->getPosition();
    vectors[1] = camera->getViewTarget();
  }
  if (mDemo != nullptr) {
    TSM::DemoSoundInfo info;
    info.mSound = mSound;
    info.mFolder = mConfig->mVersion.mId >= makeFourCharId("v0.1") ? mConfig->mFolder : nullptr;
    info.mSoundNumber = mSoundNumber;
    info.mName = mConfig->mDemoName;
    mDemo->init(&vectors[0], &vectors[1], info);
    mDemo->start();
  }
}

// mStartAngle stays in degrees for the control, while mOriginAngle holds the same angle in
// radians: 90 gives 1.5708. The same transform is set for writing and reading, so positions read
// back match those set. playStep() calls this again each frame for a scene that follows a
// creature.
void MoviePlayer::setOrigin() {
  mOriginPosition = mStartPosition;
  mOriginAngle = degreesToRadians(mStartAngle);
  if (mControl == nullptr) return;
  const float t[3] = {mStartPosition.x, mStartPosition.y, mStartPosition.z};
  mControl->mTransformOnSet = true;
  mControl->mTransformOnGet = true;
  mControl->setTransformOnSet(t, mStartAngle);
  mControl->setTransformOnGet(t, mStartAngle);
}

void MoviePlayer::startPlayback() {
  // The count of released messages starts afresh for each scene, since releaseMessageHold()
  // compares it with the config's limit. Without scene data nothing else is begun.
  mSuspendCount = 0;
  if (mStbData == nullptr) return;
  mFrameCount = 0;
  if (mControl != nullptr) mControl->getControlObject().mSuspend = 0;
  if (mObjectSystem != nullptr) mObjectSystem->beginAll();
}

void MoviePlayer::playStep(Controller* pad1, Controller* pad2) {
  // Set once a frame has passed with none of these buttons down on either pad, and kept from then
  // on. A button still held from before the scene therefore cannot skip it.
  if (!held(pad1, kSkipButtons) && !held(pad2, kSkipButtons)) mFlags |= kButtonsReleased;
  // The hold as of the last advance decides the skip below.
  const std::int32_t hold = getMessageHold();
  // Frames during which a message holds the sequence are not counted.
  if (hold <= 0) ++mFrameCount;

  if ((mConfig->mStartFlags & 0x10) != 0 && mFollow != nullptr) {
    const Vector3f at = mFollow->getPosition();
    Vector3f offset(mStartPosition.x - at.x, mStartPosition.y - at.y, mStartPosition.z - at.z);
    const float distance = normalise(offset);
    // Lets the origin trail the followed creature by at most 10 units: at a distance of 25 it is
    // pulled in to 10, and at 4 it stays where it is. The origin then has to be set again before
    // the sequence advances.
    const float reach = distance < 10.0f ? distance : 10.0f;
    mStartPosition = Vector3f(at.x + offset.x * reach, at.y + offset.y * reach, at.z + offset.z * reach);
    setOrigin();
  }

  const bool goesOn = mControl != nullptr && mControl->advance(1);
  if (goesOn) {
    mObjectSystem->updateAll();
    mObjectSystem->entryAll();
    if (mMessageControl != nullptr) mMessageControl->update(pad1, pad2);
    // A skip needs the playing state, released buttons and no message on hold, so a press that
    // answers a message does not also end the scene.
    if (mState == kPlaying && (mFlags & kButtonsReleased) != 0 && hold == 0) {
      const bool byButtons = mConfig->isSkipByButtons() && (pressed(pad1, kSkipButtons) || held(pad2, kSkipButtons));
      // Start works unless the config disables it, while the other buttons work just when the
      // config allows them.
      const bool byStart = !mConfig->isStartSkipDisabled() &&
                           (pressed(pad1, kStartButton) || pressed(pad2, kStartButton));
      if (byButtons || byStart) beginEnding(true);
    }
  } else if (mState != kEnding) {
    beginEnding(false);
  }
}

// Begins the ending, either by a skip or because the sequence has run out. The timer starts at
// 2.0; endingStep() tears the scene down once it drops below 1.1, about 0.9 seconds later, and the
// rest passes before the player is idle.
void MoviePlayer::beginEnding(bool skip) {
  mState = kEnding;
  mTimer = 2.0f;
  mEnded = 0;
  if (skip) {
    // Remembered so that endingStep() runs the unseen part of the sequence before the scene is
    // torn down.
    mFlags |= kSkipping;
    if (gameSystem != nullptr) gameSystem->startWipeOut(1.0f);
    if (mDemo != nullptr) mDemo->fadeOut(30);
    if (gameSystem != nullptr) gameSystem->setPause(true, "moviePl:skip", 0);
    // The sound objects go at once.
    if (mControl != nullptr) {
      QStudio::stb::TObject* object = mControl->begin();
      while (object != nullptr) {
        // Read before the object may be destroyed, since its link is gone afterwards.
        QStudio::stb::TObject* next = object->mNext;
        // Sound objects are told by an identifier that starts with '#'. The length is tested first
        // because an object may have no identifier.
        if (object->getIdentifierLength() != 0 && object->getIdentifier()[0] == '#') {
          // Taken out of the control's list before the factory destroys it, so that the control is
          // not left with a dead object.
          mControl->removeObject(object);
          static_cast<QStudio::stb::TFactory*>(mFactory)->destroy(object);
        }
        object = next;
      }
    }
    return;
  }
  if (gameSystem != nullptr) gameSystem->setPause(true, nullptr, 3);
  if (gameSystem != nullptr) gameSystem->startWipeOut(1.0f);
  if (mDemo != nullptr) mDemo->fadeOut(30);
  // On this path playStep() has entered nothing, because the sequence did not go on; entering here
  // keeps the objects in the frame while the wipe begins.
  if (mObjectSystem != nullptr) mObjectSystem->entryAll();
}

// Plays a skipped scene through without drawing, so that what its objects do later in the sequence
// still happens before the scene goes.
void MoviePlayer::runToEnd() {
  if (mControl == nullptr) return;
  if (mStbData != nullptr) parse(0x30);
  mFrameCount = 0;
  mControl->getControlObject().mSuspend = 0;
  // A sequence that never ends is cut off after an hour of frames.
  for (int frame = 0; frame < 30 * 60 * 60; ++frame) {
    if (!mControl->advance(1)) break;
    mObjectSystem->updateAll();
    if (mMessageControl != nullptr) mMessageControl->update(nullptr, nullptr);
    // No pad is passed in here, so nobody can answer a message; its hold is counted down by one
    // each pass instead.
    releaseMessageHold(1, false);
  }
}

void MoviePlayer::endingStep() {
  // The sequence stands still during the ending, but its objects are entered every frame so that
  // they stay visible under the wipe. After stop() there is no object system left.
  if (mObjectSystem != nullptr) mObjectSystem->entryAll();
  mTimer -= frameTime();
  // mEnded lets the teardown run once, although the timer stays below 1.1 for the rest of the
  // ending.
  if (mTimer < 1.1f && mEnded == 0) {
    if (isSkipping()) runToEnd();
    mEnded = 1;
    // stop() clears mConfig, but the callback below still needs the entry, which belongs to the
    // movie list.
    MovieConfig* config = mConfig;
    stop();
    setScreenMovieFlag(false);
    if (cameraMgr != nullptr) cameraMgr->controllerLock(CameraMgr::kSelectAll);
    if (gameSystem != nullptr) gameSystem->setPause(false, "moviePl:donecall", 3);
    if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->onMovieEnd();
    // Called after stop(), so kActive is clear and a play() made by the callback starts its scene
    // directly instead of queueing it.
    if (mDoneCallback != nullptr) mDoneCallback->invoke(config, 0, mCallbackParam);
    if (gameSystem != nullptr) gameSystem->startWipeIn(1.0f);
    if (mQueuedCount != 0) {
      TSM::resetSceneSeqs();
      // mState can be one of these here just when the callback has started a new scene.
      startNextQueued();
    } else if (mState == kFadingOut || mState == kLoading) {
      TSM::resetSceneSeqs();
    }
  }
  // The state is tested as well, because a scene started above has set its own state and timer and
  // must not be turned idle.
  if (mState == kEnding && mTimer <= 0.0f && mEnded != 0) mState = kIdle;
}

// Takes count off the hold. With resume set, it also decides whether the game runs on: a limit of
// 2 unpauses it for the first two releases and pauses it from the third; a limit of 0 pauses it
// every time.
void MoviePlayer::releaseMessageHold(int count, bool resume) {
  if (mControl != nullptr) mControl->getControlObject().mSuspend -= count;
  if (!resume) return;
  if (mConfig != nullptr && mConfig->mMessageSuspendLimit != 0 &&
      mSuspendCount < static_cast<std::uint32_t>(mConfig->mMessageSuspendLimit)) {
    if (gameSystem != nullptr) gameSystem->setPause(false, "moviePl:g33/susp", 3);
  } else if (gameSystem != nullptr) {
    gameSystem->setPause(true, "moviePl:unsuspend", 0);
  }
  // The demo gets the count before this release is added, so the first release passes 0.
  if (mDemo != nullptr) mDemo->setSuspendCount(mSuspendCount);
  ++mSuspendCount;
}

// ---- Stop and the world ----

void MoviePlayer::showWorld() {
  // A set bit shows its group. The last two managers take the opposite sense, a hidden flag. Flags
  // of 5 draw the tuffs and pellets, switch the enemies' movie mode off and hide the navis.
  const std::uint16_t flags = mConfig->mDisplayFlags;
  if (tuffMgr != nullptr) tuffMgr->setMovieDraw((flags & 1) != 0);
  if (generalEnemyMgr != nullptr) generalEnemyMgr->setMovieMode((flags & 2) != 0);
  if (pelletMgr != nullptr) pelletMgr->mMovieHidden = (flags & 4) == 0;
  if (naviMgr != nullptr) naviMgr->mMovieHidden = (flags & 8) == 0;
}

void MoviePlayer::endMissing(const MoviePlayArg& arg) {
  // Lives for this call alone, so the callbacks may use the pointer while they run but must not
  // keep it. Just the folder name is filled in, cut to its array if it is too long.
  MovieConfig config;
  std::snprintf(config.mFolder, sizeof config.mFolder, "%s", arg.mFolder != nullptr ? arg.mFolder : "");
  // It starts as a played scene does once loaded, so what its start takes
  // in leaves it with the rest.
  if (arg.mLoadDoneCallback != nullptr) arg.mLoadDoneCallback->invoke(&config, 0, arg.mCallbackParam);
  // Skipped while another scene is playing, because it would bring back what that scene has
  // hidden.
  if (moviePlayer == nullptr || !moviePlayer->isPlaying()) restoreWorld();
  if (arg.mDoneCallback != nullptr) arg.mDoneCallback->invoke(&config, 0, arg.mCallbackParam);
}

// Undoes showWorld() for every group, whatever the config's flags were, and then tells the objects
// that the movie is over. It needs no config, so endMissing() can use it as well.
void MoviePlayer::restoreWorld() {
  if (tuffMgr != nullptr) tuffMgr->setMovieDraw(true);
  if (generalEnemyMgr != nullptr) generalEnemyMgr->setMovieMode(true);
  if (pelletMgr != nullptr) pelletMgr->mMovieHidden = false;
  if (naviMgr != nullptr) naviMgr->mMovieHidden = false;
  if (tuffMgr != nullptr) {
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      // The array has free slots too, so just the live ones are told; the enemy loop below checks
      // its in-use flag for the same reason.
      if (tuffMgr->isLive(i)) tuffMgr->mArray[i].movie_end(false);
    }
  }
  if (generalEnemyMgr != nullptr) {
    for (CNode* n = generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
      EnemyMgrBase* mgr = static_cast<EnemyMgrNode*>(n)->mMgr;
      for (int i = 0; i < mgr->getMaxObjects(); ++i) {
        EnemyBase* enemy = mgr->getEnemy(i);
        if (enemy->isEvent(EnemyFlagA::kInUse)) enemy->movie_end(false);
      }
    }
  }
  if (ItemOnyon::mgr != nullptr) ItemOnyon::mgr->forEach([](Onyon& onyon) { onyon.movie_end(false); });
  if (pelletMgr != nullptr) pelletMgr->forEach([](Pellet& pellet) { pellet.movie_end(false); });
}

void MoviePlayer::destroyScene() {
  if (mObjectSystem != nullptr) {
    // The objects are ended while the control and the factory still exist, then destroyed through
    // the control, and the object system clears its own last.
    mObjectSystem->endAll();
    if (mControl != nullptr) {
      mControl->destroyObjects();
      mControl->getFunctionValueControl().destroyObjects();
    }
    mObjectSystem->destroyAll();
  }
  // Users go before what they use: the control points to the factory, the factory to the creators,
  // and the creators to the object system and the message control.
  delete mControl;
  mControl = nullptr;
  delete mFactory;
  mFactory = nullptr;
  delete mStageCreate;
  mStageCreate = nullptr;
  delete mMessageCreate;
  mMessageCreate = nullptr;
  delete mParticleCreate;
  mParticleCreate = nullptr;
  delete mAudioCreate;
  mAudioCreate = nullptr;
  delete mObjectSystem;
  mObjectSystem = nullptr;
  delete mMessageControl;
  mMessageControl = nullptr;
  // The scene's effects, their textures and palettes all live in the work
  // heap and go with it in stop(); only the emitters made from them, which
  // live in the game particles' own heap, go first. Dropping the manager
  // with its heap is sound only while it has nothing to destroy.
  static_assert(std::is_trivially_destructible_v<QPAResourceManager>);
  if (mParticleResource != nullptr) {
    if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->clearDemoResource();
    mParticleResource = nullptr;
  }
  if (mDemo != nullptr) mDemo->end();
  delete mDemo;
  mDemo = nullptr;
  // Just the pointers are cleared here, because the data was loaded for the work heap that stop()
  // empties next. movieArchive is a second pointer to the same archive and has to go with it.
  mStbData = nullptr;
  mStbSize = 0;
  mArchive = nullptr;
  movieArchive = nullptr;
}

// Ends the active scene at once, without a fade or the done callback. With no scene active it just
// clears the actors and the camera; mDefaultCamera is kept in both cases.
void MoviePlayer::stop() {
  if ((mFlags & kActive) != 0) {
    restoreWorld();
    mFlags &= ~(kActive | kButtonsReleased);
    destroyScene();
    if (mWorkHeap != nullptr) {
      // Must follow destroyScene(), whose destructors still use objects that live in this heap.
      mWorkHeap->freeAll();
      const std::uint32_t free = mWorkHeap->getTotalFreeSize();
      // The free size has to match the one taken in the constructor; any difference means that the
      // heap did not return to its starting state.
      if (free != mWorkHeapFree) {
        Sys::panic(kFile, __LINE__, "curr=%d init=%d free invalid\n", static_cast<int>(free),
                   static_cast<int>(mWorkHeapFree));
      }
    }
    mConfig = nullptr;
  }
  mDefaultActor = nullptr;
  mTargetCreature = nullptr;
  mActor = nullptr;
  mCamera = nullptr;
}

bool MoviePlayer::startNextQueued() {
  auto* context = static_cast<MovieContext*>(mQueue.getChild());
  if (context == nullptr) {
    Sys::panic(kFile, __LINE__, " キューになにもないぞーー(T^T)\n");
    return false;
  }
  context->remove();
  // The context goes back to the free list before it is used below. That works because start()
  // takes a free context just when a scene is active, so its contents stay intact.
  mFreeList.add(context);
  --mQueuedCount;
  // Restored before start(), which copies the default actor and camera into the new scene.
  mDefaultActor = context->mDefaultActor;
  mDefaultCamera = context->mDefaultCamera;
  mTargetCreature = context->mTargetCreature;
  if (start(context->mConfig, context->mArg, true) != 0) {
    Sys::panic(kFile, __LINE__, "[QUE_FAILED] %s\n", context->mArg.mFolder != nullptr ? context->mArg.mFolder : "");
    return false;
  }
  return true;
}

// Drops the waiting requests without calling their callbacks; the active scene goes on.
void MoviePlayer::clearQueue() {
  while (CNode* n = mQueue.getChild()) {
    n->remove();
    mFreeList.add(n);
  }
  mQueuedCount = 0;
}

// Matches by prefix, as isFolder() does, and gives false once stop() has cleared mConfig.
bool MoviePlayer::isPlaying(const char* name) const {
  return mConfig != nullptr && name != nullptr && mConfig->isFolder(name);
}

// ---- Drawing ----

void MoviePlayer::drawMessage(Graphics& graphics) {
  if ((mFlags & kActive) == 0 || mMessageControl == nullptr) return;
  graphics.mOrthoGraph.setPort();
  mMessageControl->drawDefault(&graphics.mOrthoGraph);
}

void MoviePlayer::drawLoadScreen(Graphics& graphics) {
  // Relies on the order of the states. kSecondFrame is the state after the first step, so the
  // cover stays over that frame and is gone after the second step.
  if (mState < kLoading || mState > kSecondFrame) return;
  graphics.mOrthoGraph.setPort();
  graphics.mOrthoGraph.setColor(0x000000FF);
  // The box is drawn just for scenes with screen flag bit 2, which stay black even though update()
  // has already cleared the black screen.
  if (!keepsScreenBlack()) return;
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  if (mode == nullptr) return;
  Q2DBox box;
  box.x1 = static_cast<float>(mode->fb_width);
  box.y1 = static_cast<float>(mode->efb_height);
  graphics.mOrthoGraph.fillBox(box);
}

}  // namespace Game
