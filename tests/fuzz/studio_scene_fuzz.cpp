// Fuzz target: a whole cut-scene file through the studio parser, with its
// embedded function values, over a scene that has an actor and a camera
// for every name, and a light and fog (ambient lights are skipped), and
// sound objects whose sounds all start and are held, and particle objects
// over an emitter manager with one small resource (number 1). The
// first byte gives the parse flags; the scene is advanced for 64 frames
// with both placements on, and every paragraph reaches the command tables
// and the stage adaptors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/QAI/QAISound.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QStage/QStage.h"
#include "Quarto/QStudio/QStudioControl.h"
#include "Quarto/QStudio/QStudioParticleAdaptor.h"
#include "Quarto/QStudio/QStudioSoundAdaptor.h"
#include "Quarto/QStudio/QStudioStageAdaptor.h"
#include "support/qpa_writer.h"
#include "vesper/os/memory.h"

namespace {

class Actor : public QStage::TActor {
 public:
  std::int32_t getNodeIndex(const char*) const override { return 1; }
  bool getNodeMatrix(std::int32_t node, QStage::TMatrix34 m) const override {
    if (node != 1) return QStage::TActor::getNodeMatrix(node, m);
    const float identity[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    std::memcpy(m, identity, sizeof identity);
    return true;
  }
  float getAnimationFrameMax() const override { return 30; }
};

class System : public QStage::TSystem {
 public:
  std::int32_t QSGFindObject(QStage::TObject** object, const char*, std::uint32_t kind) const override {
    if (kind == QStage::kCamera) {
      *object = const_cast<QStage::TCamera*>(&mCamera);
      return 0;
    }
    if (kind == QStage::kActor || kind == QStage::kAny) {
      *object = const_cast<Actor*>(&mActor);
      return 0;
    }
    if (kind == QStage::kLight) {
      *object = const_cast<QStage::TLight*>(&mLight);
      return 0;
    }
    if (kind == QStage::kFog) {
      *object = const_cast<QStage::TFog*>(&mFog);
      return 0;
    }
    *object = nullptr;
    return 2;
  }
  Actor mActor;
  QStage::TCamera mCamera;
  QStage::TLight mLight;
  QStage::TFog mFog;
};

// Every sound starts into the slot; the handle does nothing.
class Starter : public QStudio_QAudio::TSoundStarter {
 public:
  void startSoundAt(QAIBasic*, std::uint32_t, QAISound** slot, const float*, std::uint32_t) override {
    *slot = &mSound;
  }
  QAISound mSound;
};

constexpr std::uint32_t kArena = 4u << 20;

// Everything that lives on the kit heap is gone when this returns.
void run(const uint8_t* data, size_t size, const test_support::QpaBytes& particles) {
  const std::uint32_t flags = data[0] & 0x7F;
  std::vector<std::uint32_t> file((size - 1) / 4 + 1);
  std::memcpy(file.data(), data + 1, size - 1);
  auto* copy = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(particles.size()), 32, nullptr));
  if (copy == nullptr) return;
  std::memcpy(copy, particles.data(), particles.size());
  auto* resources =
      new (nullptr, 4) QPAResourceManager(copy, static_cast<std::uint32_t>(particles.size()), QKRHeap::getCurrentHeap());
  auto* emitters = new (nullptr, 4) QPAEmitterManager(64, 4, nullptr, 2, 1);
  if (resources == nullptr || emitters == nullptr || !emitters->ok()) return;
  emitters->registerResourceManager(resources, 0);
  System system;
  QStudio_QStage::TCreateObject creator(&system);
  QStudio::TFactory factory;
  factory.appendCreateObject(&creator);
  Starter starter;
  QStudio_QAudio::setSoundStarter(&starter);
  QStudio_QAudio::TCreateObject sounds(nullptr, &system);
  factory.appendCreateObject(&sounds);
  QStudio_QParticle::TCreateObject particleObjects(emitters, &system);
  factory.appendCreateObject(&particleObjects);
  QStudio::TControl control;
  control.setFactory(&factory);
  control.mFunctionValues.setFactory(&factory);
  control.mSecondsPerFrame = 1.0 / 30;
  const float origin[3] = {1, 2, 3};
  control.setTransformOnSet(origin, 30);
  control.setTransformOnGet(origin, 30);
  control.mTransformOnSet = control.mTransformOnGet = true;
  QStudio::TParse parser(&control);
  parser.parse(reinterpret_cast<std::uint8_t*>(file.data()), static_cast<std::uint32_t>(size - 1), flags);
  for (int i = 0; i < 64 && control.advance(1); ++i) emitters->calc();
  control.destroyObjects();
  control.mFunctionValues.destroyObjects();
  QStudio_QAudio::setSoundStarter(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  static const test_support::QpaBytes particles = test_support::qpa_container(
      {{1, {test_support::qpa_emitter(), test_support::qpa_base_shape()}}}, {});
  QKRTestHooks::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  if (QKRExpHeap::createRoot(2, false) != nullptr) run(data, size, particles);
  QKRTestHooks::resetProcessState();
  return 0;
}
