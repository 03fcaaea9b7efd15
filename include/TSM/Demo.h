// File: TSM/Demo.h
//
// The cut-scene sound control. The cut-scene player makes one for a cut
// scene: it builds a demo sound scene below the current game scene, picks
// the cut scene's music by name (a stream, or none), pauses or stops the
// game scene's music and ambience by the kind of cut scene (the day-end
// ones stop it), moves the listener to the cut scene's cameras, and undoes
// all of it when the cut scene ends. The player's calls in order: `start`,
// `onDemoStart` as playback begins, `onDemoCue` at sound cues,
// `stopDemoSeqs` when it is cut short or ends, `onDemoEnd`, destruction.
// The player's older names (`init` with the camera vectors and the sound
// info, `start`, `fadeOut`, `setSuspendCount`, `end`) lead to the same
// steps. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"
#include "vesper/mtx/types.h"

class QAIBasic;
class QAISound;

namespace QStudio_QAudio {
class TSoundStarter;
}

namespace TSSystem {
class SeqBase;
}

namespace TSM {

// Starts a cut scene's sound into the handle slot, at the position (three
// floats; null for a sound without location) with a fade-in. Nothing when
// the id has no sound-table entry; with the audio output off the slot is
// cleared and nothing starts.
void startSoundAt(QAIBasic* system, std::uint32_t id, QAISound** handleSlot, const float* position,
                  std::uint32_t fadeFrames, std::uint32_t info, std::uint8_t listener);
// How the studio's sound objects start their sounds: through `startSoundAt`
// for every listener. The cut-scene player installs it.
QStudio_QAudio::TSoundStarter* studioSoundStarter();

class Scene_Demo;
class Scene_Game;

struct DemoSoundInfo {
  // The parameter word: the string "key" or a small number.
  void* mSound = nullptr;
  const char* mFolder = nullptr;  // null for entries of the oldest list format
  // The stream id the player passes.
  std::uint32_t mSoundNumber = 0;
  std::uint32_t mReserved = 0;
  // The cut scene's name (null: a silent cut scene).
  const char* mName = nullptr;
};

// What the player hands the sound control.
struct DemoArg {
  const void* mParam = nullptr;
  const char* mName = nullptr;
  std::uint32_t mStreamId = 0;
};

class Demo : public QKRHeapObject {
 public:
  enum State : std::int32_t { kIdle = 0, kInitialised = 1, kStarted = 2, kFading = 3, kEnded = 4 };
  static constexpr std::int64_t kNoStream = -1;
  using EndCallback = void (*)();

  Demo() = default;
  // Restores the cameras and the listener mode, deletes the demo scene
  // (once) and frees the name.
  virtual ~Demo();

  // The demo scene below the current game scene with its music (a missing
  // or non-game scene is fatal).
  virtual void start(const Vec* const cameras[3], const DemoArg& arg);
  // The music of the name (null: none); the wave-scene number is 255.
  virtual TSSystem::SeqBase* newDemoSeq(const DemoArg& arg, std::uint8_t* waveScene);
  virtual void setupDemoScene(const DemoArg& arg, Scene_Demo* scene);
  void onDemoStart();
  void onDemoCue(std::uint32_t value);
  void stopDemoSeqs(std::uint32_t frames);
  void onDemoEnd();

  // The stream of a cut scene (kNoStream: none); `cave`: the current game
  // scene is a cave's.
  static std::int64_t chooseStream(const DemoArg& arg, bool cave);
  static bool isDayEnd(const char* name);
  static bool isKeyParam(const void* param);

  // The player's older names.
  virtual void init(const Vector3f* position, const Vector3f* target, const DemoSoundInfo& info);
  virtual void start();
  virtual void fadeOut(std::uint32_t frames);
  // A message of the cut scene let it go on: `onDemoCue` with the count of
  // messages before it.
  virtual void setSuspendCount(std::uint32_t count);
  virtual void end();

  std::uint8_t mStarted = 0;
  std::uint8_t mRestartMainMusic = 1;
  std::int32_t mStartSe = -1;
  std::int32_t mEndSe = -1;
  EndCallback mEndCallback = nullptr;
  char* mName = nullptr;
  Scene_Demo* mScene = nullptr;
  // The stream chosen (kNoStream: silent).
  std::int64_t mStream = kNoStream;

  State mState = kIdle;
  Vector3f mCameraVectors[2] = {{0, 0, 0}, {0, 0, 0}};
  Vec mListener[3] = {};
  DemoSoundInfo mInfo;
  std::uint32_t mFadeFrames = 0;
  std::uint32_t mSuspendCount = 0;

 private:
  bool named(const char* name) const;
  void restoreGameCameras();
  Scene_Game* gameScene() const;
  bool mEnded = false;
};

}  // namespace TSM
