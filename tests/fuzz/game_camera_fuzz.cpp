// Fuzz target: the camera parameter text (the single-view, split-view and
// vibration blocks in one stream: unknown keys, cut blocks, values out of
// range or not numbers), then a camera run on those blocks through its
// levels, zoom, turning and every shake. Readers never read past the text
// and never loop; the camera stays finite where the blocks are.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/CameraMgr.h"
#include "Game/Navi.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/Controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(4u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    auto* single = new Game::CameraParms();
    auto* split = new Game::CameraParms();
    auto* vibration = new Game::VibrationParms();
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    single->read(stream);
    split->read(stream);
    vibration->read(stream);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();

    auto* captain = new Game::Navi(0);
    auto* pad = new Controller(-1);
    captain->mController = pad;
    captain->mCursorPosition = Vector3f(10.0f, 0.0f, 5.0f);
    for (Game::CameraParms* parms : {single, split}) {
      auto* camera = new Game::PlayCamera(captain);
      camera->setParms(parms);
      camera->setVibrationParms(vibration);
      camera->init();
      const std::uint32_t presses[] = {0x20, 0x10, 0x40, 0, 0x20};
      for (int frame = 0; frame < 90; ++frame) {
        pad->mButton.mTrigger = frame < 5 ? presses[frame] : 0;
        pad->mButton.mButton = frame < 80 ? 0x20 : 0;
        pad->mButton.mAnalogL = static_cast<std::uint8_t>(frame * 3);
        pad->mMainStick.mX = frame % 2 == 0 ? 1.0f : -1.0f;
        if (frame < 30) camera->startVibration(frame, 0.5f);
        camera->doUpdate();
        camera->updateMatrix();
        if (camera->mLevel < 0 || camera->mLevel > 2 || camera->mHeight < 0 || camera->mHeight > 1) std::abort();
      }
      delete camera;
    }
    delete pad;
    delete captain;
    delete vibration;
    delete split;
    delete single;
  }
  return 0;
}
