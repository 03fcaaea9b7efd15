// File: Quarto/Q3D/Q3DMtxBuffer.h
//
// The per-instance matrices of a model: joint matrices (written by the
// joint calculation), weighted envelope matrices, and per view the draw,
// normal and bump matrices that the shapes load. Draw and normal matrices
// exist twice: set 1 is computed this tick and drawn, set 0 keeps the
// previous tick's for the graphics side still reading them; the model
// swaps the two of a view before computing it. Created by the model
// instance on the heap current at the time; lives with that heap and
// frees nothing. Game thread only.
#pragma once

#include <cstdint>

class Q3DModelData;

using Q3DMtx34 = float[3][4];
using Q3DMtx33 = float[3][3];

// What the matrix calculations read of the model data: counts, the
// draw-matrix table and the envelope tables. Points into the model data.
struct Q3DMtxBufferLayout {
  std::uint32_t modelFlags = 0;
  std::uint16_t jointCount = 0;
  std::uint16_t envelopeCount = 0;
  // Draw-matrix entries, and how many of them are single joints (those
  // come first; envelope entries follow in envelope order).
  std::uint16_t drawMtxCount = 0;
  std::uint16_t singleCount = 0;
  const std::uint8_t* drawKinds = nullptr;     // 0 joint, 1 envelope, per entry
  const std::uint16_t* drawIndices = nullptr;  // joint or envelope, per entry
  // Envelopes one after another: mix count, then that many joint indices
  // and weights (a count of 0 takes one).
  const std::uint8_t* mixCounts = nullptr;
  const std::uint16_t* mixIndices = nullptr;
  const float* mixWeights = nullptr;
  // Inverse bind matrix per joint, and its kind byte (billboard kind in
  // the high nibble: 1 full, 2 about the Y axis).
  const Q3DMtx34* invBindMtx = nullptr;
  const std::uint8_t* jointKinds = nullptr;
  // Number of mix entries the tables hold (bounds the walk).
  std::uint32_t mixEntryCount = 0;
};

class Q3DMtxBuffer {
 public:
  // Model-data flags that leave the buffer without draw matrices.
  static constexpr std::uint32_t kNoViewCalc = 0x10;
  static constexpr std::uint32_t kNoEnvelopes = 0x100;

  Q3DMtxBuffer() { initialize(); }
  virtual ~Q3DMtxBuffer();

  // Every array null, one view, view 0 current.
  void initialize();
  // Allocates the joint, envelope, draw and normal arrays for `views`
  // views on the current heap; always 0.
  std::int32_t create(const Q3DMtxBufferLayout& layout, std::uint32_t views);
  // The same from a model's data; without flag 0x10 a block model's
  // materials with NBT scaling get bump matrices, and the data's NBT flag
  // says whether any has them.
  std::int32_t create(Q3DModelData* data, std::uint32_t views);

  // Envelope e = sum of weight x joint matrix x inverse bind matrix over
  // its mixes; its scale flag is the AND of the mixed joints' flags.
  void calcEnvelopeMatrices();
  // Mode 0: view x joint / envelope matrix; 1: the matrices themselves;
  // 2: view x (base with its columns scaled) x matrix; other modes
  // nothing.
  void calcDrawMatrices(std::uint32_t mode, const float scale[3], const float base[3][4]);
  // A copy of the draw matrix's 3x3 part where its scale flag shows a
  // rotation, else the inverse transpose (kept when singular).
  void calcNormalMatrices();
  void calcBillboardMatrices();
  // Bump matrices of NBT material k (in material order) for the current
  // view, set 1; null when there are none.
  Q3DMtx33* getBumpMtxPtr(std::uint32_t k) const;
  // Swaps sets 0 and 1 of the current view's draw and normal matrices.
  void swapDrawMtx();
  void swapNrmMtx();

  bool hasDrawMatrices() const { return mOwnDrawMtx; }
  Q3DMtx34* getDrawMtxPtr() const { return mDrawMtx[1][mCurrentView]; }
  Q3DMtx33* getNrmMtxPtr() const { return mNrmMtx[1][mCurrentView]; }
  void setCurrentViewNo(std::uint32_t view) { mCurrentView = view; }

  const void* mJointTree;
  std::uint8_t* mScaleFlags;
  std::uint8_t* mEnvScaleFlags;
  Q3DMtx34* mJointMtx;
  Q3DMtx34* mEnvMtx;
  Q3DMtx34** mDrawMtx[2];
  Q3DMtx33** mNrmMtx[2];
  Q3DMtx33*** mBumpMtx[2];
  std::uint32_t mViewCount;
  std::uint32_t mCurrentView;

  Q3DMtxBufferLayout mLayout;
  // False while the draw and normal sets are the shared placeholders.
  bool mOwnDrawMtx;
  std::uint32_t mBumpMtxNum;
};
