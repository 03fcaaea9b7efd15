// The external frame buffers of the display.
#include "Quarto/QUtility/QUTFrameBuffers.h"

#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/framework/QFWSystem.h"

// Allocates up to three display buffers from a heap and frees them again, with one shared manager
// reached through sManager. Sizes follow the given video mode, or the system's configured or
// default mode when none is given.
QUTFrameBuffers* QUTFrameBuffers::sManager = nullptr;

namespace {

const vesper::vi::VideoMode* kitMode(const vesper::vi::VideoMode* mode) {
  if (mode != nullptr) return mode;
  return QFWSystem::sConfig.mRenderMode != nullptr ? QFWSystem::sConfig.mRenderMode
                                                   : &QFWSystem::kDefaultRenderMode;
}

}  // namespace

std::uint32_t QUTFrameBuffers::bufferSize(const vesper::vi::VideoMode* mode) {
  mode = kitMode(mode);
  const std::uint32_t width = mode->fb_width;
  std::uint32_t lines = mode->xfb_height;
  if (mode->efb_height != 0) {
    const float scale = static_cast<float>(mode->xfb_height) / static_cast<float>(mode->efb_height);
    // Lines are rederived from the vertical scale. A 640-wide mode with 480 lines on both sides
    // gives 480 * 640 * 2 = 614400 bytes.
    lines = static_cast<std::uint16_t>(static_cast<std::uint32_t>(mode->efb_height * scale));
  }
  return lines * ((width + 15u) & ~15u) * 2u;
}

QUTFrameBuffers::QUTFrameBuffers(const vesper::vi::VideoMode* mode, QKRHeap* heap,
                                 std::uint32_t count)
    : mBufferCount(count) {
  if (heap == nullptr) heap = QKRHeap::getSystemHeap();
  const std::uint32_t size = bufferSize(mode);
  // A count of 0 still allocates one buffer and anything above 3 allocates three.
  const std::uint32_t allocated = count >= 3 ? 3 : (count == 2 ? 2 : 1);
  for (std::uint32_t i = 0; i < allocated; ++i) {
    mBuffer[i] = QKRHeap::alloc(size, 32, heap);
    mOwned[i] = 1;
  }
}

QUTFrameBuffers::~QUTFrameBuffers() {
  for (int i = 0; i < 3; ++i) {
    // Only buffers marked as owned are freed.
    if (mOwned[i] != 0 && mBuffer[i] != nullptr) QKRHeap::free(mBuffer[i], nullptr);
    mBuffer[i] = nullptr;
    mOwned[i] = 0;
  }
  if (sManager == this) sManager = nullptr;
}

QUTFrameBuffers* QUTFrameBuffers::createManager(QKRHeap* heap, std::uint32_t count) {
  // An existing manager is returned as it is, whatever heap and count are passed.
  if (sManager == nullptr) {
    if (void* block = QKRHeap::alloc(sizeof(QUTFrameBuffers), 0, heap)) {
      sManager = new (block) QUTFrameBuffers(nullptr, heap, count);
    }
  }
  return sManager;
}

void QUTFrameBuffers::destroyManager() { QKRDelete(sManager); }
