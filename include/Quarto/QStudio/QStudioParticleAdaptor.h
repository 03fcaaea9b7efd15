// File: Quarto/QStudio/QStudioParticleAdaptor.h
//
// The studio's particle adaptor: a cut scene's particle object runs one
// emitter of the kit's particle system, places it every emitter update
// from its variables (in the world, or on a scene object's node), colours
// it and fades its alpha in and out.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QStage/QStage.h"
#include "Quarto/QStudio/QStudioControl.h"

namespace QStudio_QParticle {

class TAdaptor_particle : public QStudio::TAdaptor_particle {
 public:
  enum TFade : std::uint32_t { kFadeNone = 0, kFadingIn = 1, kFadeOn = 2, kFadingOut = 3 };

  // Places and colours the emitter once per emitter update.
  class TQPACallback_ : public QPAEmitterCallBack {
   public:
    explicit TQPACallback_(TAdaptor_particle* adaptor) : mAdaptor(adaptor) {}
    void beforeCalc(QPAEmitter* emitter) override;
    TAdaptor_particle* mAdaptor;
    const QStudio::TObject* mObject = nullptr;
  };

  TAdaptor_particle(QPAEmitterManager* manager, QStage::TSystem* system) : mManager(manager), mSystem(system) {}
  // Deletes a remaining emitter.
  ~TAdaptor_particle() override;
  void prepare(const QStudio::TObject* object) override;
  void update(const QStudio::TObject* object, std::uint32_t frames) override;
  void setEmitter(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void beginEmitter(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void beginEmitterFadeIn(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void endEmitter(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void endEmitterFadeOut(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) override;

  // 0 transparent .. 1 opaque from the fade state.
  float fadeFactor() const;

  QPAEmitterManager* mManager;
  QStage::TSystem* mSystem;
  QPAEmitter* mEmitter = nullptr;
  TQPACallback_ mCallback{this};
  std::uint32_t mEmitterCode = 0xFFFFFFFF;  // group 24-31, manager 16-23, resource 0-15
  std::uint32_t mFadeMode = kFadeNone;
  std::uint32_t mFadeLength = 0;
  std::uint32_t mFadeElapsed = 0;
  QStage::TObject* mParent = nullptr;
  std::int32_t mParentNode = -1;
  bool mParentOn = false;

 private:
  void createEmitter(std::uint32_t fadeFrames);
  void deleteEmitter();
  void place(QPAEmitter* emitter);
};

// Handles "QPTC" blocks.
class TCreateObject : public QStudio::TCreateObject {
 public:
  TCreateObject(QPAEmitterManager* manager, QStage::TSystem* system) : mManager(manager), mSystem(system) {}
  bool create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) override;

  QPAEmitterManager* mManager;
  QStage::TSystem* mSystem;
};

}  // namespace QStudio_QParticle
