// File: Quarto/QUtility/QUTFrameBuffers.h
//
// The display's one to three external frame buffers, sized for a render
// mode, and the drawing / drawn / displaying indices the display framework
// runs. One process-wide instance. Game thread only.
#pragma once

#include <cstdint>

#include "vesper/vi/vi.h"

class QKRHeap;

class QUTFrameBuffers {
 public:
  // A null heap means the system heap.
  QUTFrameBuffers(const vesper::vi::VideoMode* mode, QKRHeap* heap, std::uint32_t count);
  ~QUTFrameBuffers();
  QUTFrameBuffers(const QUTFrameBuffers&) = delete;
  QUTFrameBuffers& operator=(const QUTFrameBuffers&) = delete;

  // The instance, created for the kit's render mode on the first call.
  static QUTFrameBuffers* createManager(QKRHeap* heap, std::uint32_t count);
  static void destroyManager();
  static QUTFrameBuffers* getManager() { return sManager; }
  // Bytes of one buffer for a render mode (the kit's when null).
  static std::uint32_t bufferSize(const vesper::vi::VideoMode* mode = nullptr);

  void* mBuffer[3] = {};
  std::uint8_t mOwned[3] = {};
  std::uint32_t mBufferCount;
  std::int16_t mDrawing = -1;
  std::int16_t mDrawn = -1;
  std::int16_t mDisplaying = -1;
  std::uint32_t mSingleState = 99;

 private:
  friend class QKRTestHooks;
  static QUTFrameBuffers* sManager;
};
