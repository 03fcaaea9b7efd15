// Fuzz target: a whole cut-scene file through the studio parser, with its
// embedded function values, over a scene that has an actor and a camera
// for every name, and a light and fog (ambient lights are skipped). The
// first byte gives the parse flags; the scene is advanced for 64 frames
// with both placements on, and every paragraph reaches the command tables
// and the stage adaptors.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/QStage/QStage.h"
#include "Quarto/QStudio/QStudioControl.h"
#include "Quarto/QStudio/QStudioStageAdaptor.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const std::uint32_t flags = data[0] & 0x7F;
  std::vector<std::uint32_t> file((size - 1) / 4 + 1);
  std::memcpy(file.data(), data + 1, size - 1);
  System system;
  QStudio_QStage::TCreateObject creator(&system);
  QStudio::TFactory factory;
  factory.appendCreateObject(&creator);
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
  for (int i = 0; i < 64 && control.advance(1); ++i) {
  }
  control.destroyObjects();
  control.mFunctionValues.destroyObjects();
  return 0;
}
