// File: sysVTU/DrawBuffer.h
//
// One kit 3D draw buffer under a name (`Sys::DrawBuffer`): models enter
// their packets during the frame, then the buffer is drawn in one go, in
// the kit's draw pass 3 (opaque) or 4 (translucent, flag bit 0). A
// `Sys::DrawBuffers` array keeps a section's buffers together and clears
// them all at the start of a frame. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class Q3DDrawBuffer;

namespace Sys {

class DrawBuffer : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kTranslucent = 1;

  struct CreateArg {
    int mSize = 0;           // buckets (a power of two)
    std::uint32_t mFlags = 0;
    const char* mName = "DrawBuffer";
    std::uint32_t mSortType = 0;
    std::uint32_t mDrawMode = 0;
  };

  DrawBuffer();
  ~DrawBuffer() override;

  // Once per buffer; a second call is refused ("T2Assert").
  void create(const CreateArg& arg);
  void draw();
  void frameInit();

  std::uint32_t mFlags = 0;
  Q3DDrawBuffer* mBuffer = nullptr;
  int mIndex = -1;
  std::uint32_t mSortType = 0;
  std::uint32_t mDrawMode = 0;
};

class DrawBuffers : public CNode, public QKRHeapObject {
 public:
  DrawBuffers() : CNode("DrawBuffer") {}
  ~DrawBuffers() override;

  void allocate(int n);
  // Buffer i; outside the array "T2Assert" and null.
  DrawBuffer* get(int index);
  void frameInitAll();

  DrawBuffer* mBuffers = nullptr;
  int mCount = 0;
};

}  // namespace Sys
