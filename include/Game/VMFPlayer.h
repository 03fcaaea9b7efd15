// File: Game/VMFPlayer.h
//
// The game's movie object around the streamed-movie player: it owns a
// 3 MiB work heap, picks one of the twelve movies by index, loads its
// caption file, opens and prepares it on the disc-loading thread, starts it
// at the music volume, draws it centred with its captions and tells when it
// has played to the end. The game states that show the opening, ending,
// staff-roll and demonstration movies make one and drive it each frame:
// construct, createHeap, load, then every frame update and draw; once
// isLoadFinished, start; when isFinished (or skipped), pause and
// stopAndRelease. Game thread, except the load step on the disc thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/VMFFormat.h"

class Graphics;
class IDelegate;
class QKRSolidHeap;

namespace Caption {
struct Mgr;
}

namespace Game {

class VMFPlayer : public QKRDisposer, public CNode {
 public:
  enum State : std::int32_t { kIdle = 0, kLoading = 1, kLoaded = 2 };
  static constexpr std::uint32_t kHeapSize = 0x300000;
  static constexpr int kMovieCount = 12;

  struct Movie {
    const char* movie;
    const char* captions;  // null: none
  };
  // Row i is also the movie's index for the sound layer's level curve.
  static const Movie kMovies[kMovieCount];

  VMFPlayer();
  ~VMFPlayer() override;

  virtual void update();
  virtual void drawScaled(Graphics& graphics, std::int32_t x, std::int32_t y, float scale);
  virtual void drawAt(Graphics& graphics, std::int32_t x, std::int32_t y, std::uint32_t width,
                      std::uint32_t height);
  // Centred on the frame buffer.
  virtual void draw(Graphics& graphics);

  // A solid heap of 3 MiB in `parent` (the current heap when null).
  virtual void createHeap(QKRHeap* parent);
  // Movie `index` (0-11; above stops with "T2Assert"): the player set up
  // and the load step queued on the disc thread.
  virtual void load(int index);
  virtual bool isLoadFinished();
  // When loaded: the player paused; whether it was loaded.
  bool pause();
  // Stops the jingle, then when loaded plays at the music volume; whether
  // it was loaded.
  virtual bool start();
  virtual bool isFinished();
  // Stop, close, shut down; the result of the close.
  virtual int stopAndRelease();

  // The load step (disc thread).
  void loadResource();

  std::int32_t mState = kIdle;
  std::int32_t mFrame = -1;
  vmf::VideoInfo mVideo{};
  vmf::AudioInfo mAudio{};
  Caption::Mgr* mCaptions = nullptr;
  QKRSolidHeap* mHeap = nullptr;
  DvdThreadRequest mRequest;
  IDelegate* mDelegate = nullptr;
  const char* mMoviePath = nullptr;
  const char* mCaptionPath = nullptr;
};

}  // namespace Game
