// File: sysVTU/BootSection.h
//
// The first section of the game flow. While the screen shows the health
// warning, the maker logo with its falling plant creatures, the optional
// progressive-scan prompt and the sound-format logo (or nothing, with the
// port's boot-logo skip or launcher switch on), it loads what stays
// resident: the boot archive, the sound system and language, the card
// options, the resident game data and the ARAM preload. Runs once; the
// root menu follows. Game thread (its jobs on the disc thread).
#pragma once

#include <cstdint>

#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/StandInSections.h"

class BootLogoPieces;
class Controller;
class Q2DPicture;
class QKRArchive;
class QUTTexture;
namespace bos {
class TScreenProgre;
}

class BootSection : public Game::BaseHIOSection {
 public:
  static constexpr int kPieceKinds = 5;
  static constexpr float kHoldSeconds = 1.5f;

  // One picture drawn, as tests record it: what, where, its colour
  // (0xRRGGBBAA) and its turn in degrees.
  struct DrawCall {
    const char* what;
    float x, y, width, height;
    std::uint32_t colour;
    float angle;
  };
  // When set, pictures go here instead of the screen.
  static void (*sDrawHook)(const DrawCall& call);

  explicit BootSection(QKRHeap* heap);
  ~BootSection() override;

  void run() override;
  bool doUpdate() override;
  void doDraw(Graphics& graphics) override;
  bool isPlaySection() override { return false; }
  void setState(int state);

  // Whether the port skips the boot logos (its skip setting or the
  // launcher switch).
  static bool skipsLogos();

  // Disc thread: the boot archive and its pictures.
  void loadBootArchive();
  // Disc thread: the ARAM preload on the system heap.
  void runPreload();
  // Disc thread: the prompt screen and its 2D helpers.
  void loadPrompt();

  std::int32_t mState = -1;
  std::int32_t mNextState = -1;
  float mElapsed = 0.0f;
  Q2DPicture* mWarning = nullptr;
  Q2DPicture* mPressStart = nullptr;
  Q2DPicture* mMakerLogo = nullptr;
  Q2DPicture* mDolby = nullptr;
  QUTTexture* mPieceTextures[kPieceKinds] = {};
  DvdThreadRequest mRequest;
  Delegate<BootSection> mPreloadJob{this, &BootSection::runPreload};
  Delegate<BootSection> mArchiveJob{this, &BootSection::loadBootArchive};
  Delegate<BootSection> mPromptJob{this, &BootSection::loadPrompt};
  Controller* mController = nullptr;
  Controller* mController2 = nullptr;
  bos::TScreenProgre* mPrompt = nullptr;
  std::uint8_t m2DActive = 0;
  std::uint8_t mAskProgressive = 0;
  BootLogoPieces* mPieces = nullptr;
  float mShake = 0.0f;
  QKRArchive* mArchive = nullptr;

 private:
  void queuePreload();
  void decidePrompt();
  void updateWarning();
  void updateLogo();
  void updatePrompt();
  void updateConfirmation();
  void picture(const char* what, Q2DPicture* picture, float x, float y, float w, float h,
               std::uint32_t colour, float angle = 0.0f);
  void drawLogo();
};
