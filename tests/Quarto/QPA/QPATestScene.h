// A particle scene for tests: a container built by the test writer, its
// resource manager in slot 0 of an emitter manager, and helpers to run
// frames.
#pragma once

#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/harness/KitHarness.h"
#include "support/qpa_writer.h"

namespace qpa_test {

class QPASceneTest : public kit_test::KitHeapTest {
 protected:
  // Loads the resources into slot 0 of a manager of the given pools.
  void load(const std::vector<test_support::QpaResource>& resources, std::uint32_t particles = 256,
            std::uint32_t emitters = 8, const std::vector<test_support::QpaTexture>& textures = {}) {
    file_ = test_support::qpa_container(resources, textures);
    resources_ = new (heap_, 4) QPAResourceManager(file_.data(), static_cast<std::uint32_t>(file_.size()), heap_);
    manager_ = new (heap_, 4) QPAEmitterManager(particles, emitters, heap_, 2, 2);
    manager_->registerResourceManager(resources_, 0);
  }
  QPAEmitter* create(std::uint16_t id = 1, QPAEmitterCallBack* cb = nullptr, QPAParticleCallBack* pcb = nullptr) {
    const float at[3] = {0, 0, 0};
    return manager_->createEmitter(at, id, 0, 0, cb, pcb);
  }
  // The particle counts after each of `frames` calculations.
  std::vector<std::uint32_t> counts(QPAEmitter* e, int frames) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < frames; ++i) {
      manager_->calc();
      out.push_back(e->getParticleCount());
    }
    return out;
  }
  static test_support::QpaResource resource(const test_support::QpaEmitter& e,
                                            const test_support::QpaShape& s = {},
                                            std::vector<test_support::QpaBytes> extra = {}) {
    test_support::QpaResource r{1, {test_support::qpa_emitter(e), test_support::qpa_base_shape(s)}};
    for (auto& b : extra) r.blocks.push_back(b);
    return r;
  }

  test_support::QpaBytes file_;
  QPAResourceManager* resources_ = nullptr;
  QPAEmitterManager* manager_ = nullptr;
};

}  // namespace qpa_test
