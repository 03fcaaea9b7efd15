// File: sysVTU/BootLogoPieces.h
//
// The little animation under the maker logo of the boot section: 10 (or,
// rarely, 100) plant-creature pictures that wait, jump onto the logo's base
// line, bounce, hop off, and are knocked away when a violet one lands hard.
// Every random number is the game's generator scaled into [0, 1). Owned by
// the boot section. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class BootLogoPieces : public QKRHeapObject {
 public:
  enum State : std::int32_t { kGone = 0, kWaiting = 1, kHoppingOff = 2, kBouncing = 3, kKnocked = 4 };
  enum Kind : std::int32_t { kRed = 0, kYellow, kBlue, kWhite, kViolet, kKindCount };
  static constexpr float kBaseY = 166.0f;
  static constexpr float kGravity = 0.55f;

  struct Piece {
    std::int32_t mState = kGone;
    std::int32_t mKind = kRed;
    float mBaseX = 0.0f;
    float mBaseY = kBaseY;
    float mOffsetX = 0.0f;
    float mHeight = 70.0f;
    float mPhase = 0.0f;
    float mPhaseSpeed = 1.5f;
    float mTimer = 0.0f;
    float mDelay = 0.0f;
    float mVelocityX = 0.0f;
    float mVelocityY = 0.0f;
    float mAngle = 0.0f;
  };

  // Draws the three switches and the count, then lays the pieces out.
  BootLogoPieces();
  virtual ~BootLogoPieces();

  // The x positions, delays and kinds (all waiting).
  void layout();
  // Back to waiting at the start height, timers cleared.
  void reset();
  // One frame of `frameTime` seconds; `shake` becomes 15 when a violet
  // piece lands hard.
  void step(float frameTime, float& shake);

  // How a piece is drawn: the bottom-centre position and the scales.
  struct Placement {
    float x, y, scaleX, scaleY, angle;
  };
  static Placement placement(const Piece& piece);

  // A random number in [0, 1).
  static float random();

  std::int32_t mAllFromAbove = 0;
  std::uint8_t mHopOff = 0;
  std::uint8_t mVioletLast = 0;
  int mCount = 0;
  Piece* mPieces = nullptr;

 private:
  float startHeight(const Piece& piece) const;
  void land(Piece& piece, float& shake);
};
