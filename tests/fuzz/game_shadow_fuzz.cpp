// Fuzz target: the shadow file, read as text and as binary into a shadow
// manager (switches, renderer kind, colour and the level-of-detail block,
// cut or not numbers), then the level estimate and the volume matrices of
// a shadow under both renderers. Readers never read past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Creature.h"
#include "plugProjectArvellU/TestCreature.h"
#include "Game/ShadowMgr.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

struct Caster : public world_test::TestCreature {
  Caster() { mPos = Vector3f(0.0f, 0.0f, -10.0f); }
  bool needShadow() override { return true; }
  void getShadowParam(Game::ShadowParam& out) override {
    out.mPosition = getPosition();
    out.mNormal = Vector3f(0.6f, 0.8f, 0.0f);
    out.mHeight = 5.0f;
    out.mRadius = 1.0f;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(4u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    for (int form = 0; form < 2; ++form) {
      auto* mgr = new Game::ShadowMgr(4);
      RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
      if (form == 0) stream.setTextMode();
      mgr->read(stream);
      if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
      if (mgr->renderer() != mgr->mRenderers[0] && mgr->renderer() != mgr->mRenderers[1]) std::abort();
      Caster caster;
      mgr->addShadow(&caster);
      mgr->enableShadow(&caster);
      mgr->update();
      for (int i = 0; i < Game::kShadowViewports; ++i) {
        const int level = mgr->renderer()->estimateLevel(i, caster.getPosition(), 1.0f);
        if (level < 0 || level > 2) std::abort();
      }
      std::uint8_t out[256];
      RamStream back(out, sizeof out);
      mgr->write(back);
      mgr->delShadow(&caster);
      delete mgr;
    }
  }
  return 0;
}
