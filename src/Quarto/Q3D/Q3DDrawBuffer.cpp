// File: Quarto/Q3D/Q3DDrawBuffer.cpp
//
// Draw buffers: bucket sorting, merging and the two walk orders.
#include "Quarto/Q3D/Q3DDrawBuffer.h"

#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace {

// Every entry starts from clean links on the packet and its chain head.
void clearLinks(Q3DMatPacket* packet) {
  packet->mNext = nullptr;
  packet->mFirstChild = nullptr;
  if (packet->mShapePacket != nullptr) {
    packet->mShapePacket->mNext = nullptr;
    packet->mShapePacket->mFirstChild = nullptr;
  }
}

}  // namespace

void Q3DDrawBuffer::initialize() {
  mBuffer = nullptr;
  mBufSize = 32;
  mDrawMode = 0;
  mSortMode = kSortMat;
  mNear = 1.0f;
  mFar = 10000.0f;
  // With these defaults a bucket spans 9999 / 32 = 312.46875 units of depth. The size is 32 while
  // mBuffer is still null, so allocBuffer() has to run before frameInit() or an entry.
  mZRatio = (mFar - mNear) / static_cast<float>(mBufSize);
  mZMtx = nullptr;
  mCallBackPacket = nullptr;
}

std::int32_t Q3DDrawBuffer::allocBuffer(std::uint32_t count) {
  mBuffer = static_cast<Q3DPacket**>(QKRHeap::alloc(count * sizeof(Q3DPacket*), 32, nullptr));
  // After a failed allocation the size is 0: the walks do nothing and the bucket entries return
  // false. A count that works with the sorts must be a power of two, because they mask with
  // mBufSize - 1.
  mBufSize = mBuffer != nullptr ? count : 0;
  frameInit();
  mZRatio = (mFar - mNear) / static_cast<float>(count);
  return 0;
}

void Q3DDrawBuffer::frameInit() {
  for (std::uint32_t i = 0; i < mBufSize; ++i) mBuffer[i] = nullptr;
  mCallBackPacket = nullptr;
}

void Q3DDrawBuffer::draw() const {
  if (mDrawMode == 1) {
    drawTail();
  } else {
    drawHead();
  }
}

// Walks the buckets upwards. After entryZSort() this draws far packets first, as zBucket() puts
// the farthest in bucket 0. Within a bucket the packet entered last comes first.
void Q3DDrawBuffer::drawHead() const {
  for (std::uint32_t i = 0; i < mBufSize; ++i) {
    for (Q3DPacket* p = mBuffer[i]; p != nullptr; p = p->mNext) p->draw();
  }
}

void Q3DDrawBuffer::drawTail() const {
  // The test comes before the decrement takes effect in the body, so the unsigned index runs from
  // mBufSize - 1 to 0 without wrapping.
  for (std::uint32_t i = mBufSize; i-- > 0;) {
    for (Q3DPacket* p = mBuffer[i]; p != nullptr; p = p->mNext) p->draw();
  }
}

namespace {

// A packet already in the bucket (its model entered again before the
// buffer was reset) stays where it is: linking it in front again would
// close the list into a loop.
void push(Q3DPacket** bucket, Q3DPacket* packet) {
  for (Q3DPacket* p = *bucket; p != nullptr; p = p->mNext) {
    if (p == packet) return;
  }
  packet->mNext = *bucket;
  *bucket = packet;
}

}  // namespace

// Returns true if the packet itself was linked, false if its shape was merged into another packet
// or there are no buckets.
bool Q3DDrawBuffer::entryMatSort(Q3DMatPacket* packet) {
  clearLinks(packet);
  if (mBufSize == 0) return false;
  // A packet with the top bit of mDiffFlag set goes to bucket 0 and is not compared with others
  // for merging.
  if (static_cast<std::int32_t>(packet->mDiffFlag) < 0) {
    push(&mBuffer[0], packet);
    return true;
  }
  // With 32 buckets a key of 0x47 gives 0x47 & 31 = 7. Different keys can share a bucket, hence
  // the isSame() test below.
  Q3DPacket** bucket = &mBuffer[packet->imageKey() & (mBufSize - 1)];
  for (Q3DPacket* p = *bucket; p != nullptr; p = p->mNext) {
    auto* other = static_cast<Q3DMatPacket*>(p);
    if (other->isSame(packet)) {
      other->addShapePacket(packet->mShapePacket);
      return false;
    }
  }
  push(bucket, packet);
  return true;
}

bool Q3DDrawBuffer::entryMatAnmSort(Q3DMatPacket* packet) {
  if (packet->mMaterialAnm == nullptr) return entryMatSort(packet);
  clearLinks(packet);
  if (mBufSize == 0) return false;
  // Cutting the pointer to 32 bits is harmless: the mask keeps just the low bits, and the loop
  // compares full pointers.
  const auto key = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(packet->mMaterialAnm));
  Q3DPacket** bucket = &mBuffer[key & (mBufSize - 1)];
  for (Q3DPacket* p = *bucket; p != nullptr; p = p->mNext) {
    auto* other = static_cast<Q3DMatPacket*>(p);
    if (other->mMaterialAnm == packet->mMaterialAnm) {
      other->addShapePacket(packet->mShapePacket);
      return false;
    }
  }
  push(bucket, packet);
  return true;
}

std::uint32_t Q3DDrawBuffer::zBucket(float z) const {
  std::uint32_t i;
  // Written as a negated test because every comparison with a NaN is false; z <= limit would let
  // it through to the integer conversion below.
  if (!(z > mNear + mZRatio)) {
    i = 0;  // near, behind the camera, or not a number
  } else if (z >= mFar - mZRatio) {
    i = mBufSize - 1;
  } else {
    const float q = z / mZRatio;
    // With near > far / (count + 1) the quotient can reach the count.
    i = q >= static_cast<float>(mBufSize - 1) ? mBufSize - 1 : static_cast<std::uint32_t>(q);
  }
  // Reverses the order so that far depths get low indices. With the defaults, z = 1000 gives 1000
  // / 312.46875 = 3.2, so i is 3 and the bucket is 28.
  return mBufSize - 1 - i;
}

bool Q3DDrawBuffer::entryZSort(Q3DMatPacket* packet) {
  clearLinks(packet);
  if (mBufSize == 0) return false;
  float t[3] = {0, 0, 0};
  if (mZMtx != nullptr) {
    t[0] = mZMtx[0][3];
    t[1] = mZMtx[1][3];
    t[2] = mZMtx[2][3];
  }
  const float(*v)[4] = q3dSys.mViewMtx;
  // Third row of the view matrix applied to the translation of mZMtx, or to the origin without
  // one. The minus makes depths in front of the camera positive.
  const float z = -(v[2][0] * t[0] + v[2][1] * t[1] + v[2][2] * t[2] + v[2][3]);
  push(&mBuffer[zBucket(z)], packet);
  return true;
}

// Bypasses the buckets and hangs the packet under mCallBackPacket. frameInit() clears that
// pointer, so it must be set again after each call.
bool Q3DDrawBuffer::entryModelSort(Q3DMatPacket* packet) {
  clearLinks(packet);
  if (mCallBackPacket == nullptr) return false;
  mCallBackPacket->addChildPacket(packet);
  return true;
}

bool Q3DDrawBuffer::entryInvalidSort(Q3DMatPacket* packet) {
  clearLinks(packet);
  if (mCallBackPacket == nullptr) return false;
  // Here the shape packet is attached, without its material packet.
  if (packet->mShapePacket != nullptr) mCallBackPacket->addChildPacket(packet->mShapePacket);
  return true;
}

bool Q3DDrawBuffer::entryNonSort(Q3DMatPacket* packet) {
  clearLinks(packet);
  if (mBufSize == 0) return false;
  push(&mBuffer[0], packet);
  return true;
}
