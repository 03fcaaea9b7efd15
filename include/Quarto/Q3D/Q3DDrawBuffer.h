// File: Quarto/Q3D/Q3DDrawBuffer.h
//
// A draw buffer: a fixed array of buckets (singly linked packet lists) that
// material packets are entered into each frame, with a sort mode deciding
// the bucket and whether equal packets merge, and a draw mode deciding the
// walk order. Buckets only link packets the models own; nothing is freed
// per frame. Game thread only.
#pragma once

#include <cstdint>

class Q3DPacket;
class Q3DMatPacket;

class Q3DDrawBuffer {
 public:
  enum SortMode : std::uint32_t {
    kSortMat = 0,
    kSortMatAnm = 1,
    kSortZ = 2,
    kSortModel = 3,
    kSortInvalid = 4,
    kSortNon = 5,
  };

  Q3DDrawBuffer() { initialize(); }
  void initialize();
  // Count bucket heads (a power of two) from the current heap; clears them
  // and sets the z ratio from near and far. Returns 0.
  std::int32_t allocBuffer(std::uint32_t count);
  void frameInit();
  void draw() const;
  void drawHead() const;
  void drawTail() const;

  bool entryMatSort(Q3DMatPacket* packet);
  bool entryMatAnmSort(Q3DMatPacket* packet);
  bool entryZSort(Q3DMatPacket* packet);
  bool entryModelSort(Q3DMatPacket* packet);
  bool entryInvalidSort(Q3DMatPacket* packet);
  bool entryNonSort(Q3DMatPacket* packet);
  // The bucket a depth (distance in front of the camera) sorts into.
  std::uint32_t zBucket(float z) const;

  Q3DPacket** mBuffer;
  std::uint32_t mBufSize;
  std::uint32_t mDrawMode;
  std::uint32_t mSortMode;
  float mNear;
  float mFar;
  float mZRatio;
  const float (*mZMtx)[4];
  Q3DPacket* mCallBackPacket;
};
