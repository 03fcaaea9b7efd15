// File: Quarto/QStudio/QStudioStageAdaptor.h
//
// Stage adaptors: connect studio objects to scene objects behind the
// QStage interfaces. At a sequence's begin an adaptor reads the scene
// object's state into its variables; every frame it sends them back,
// placed into the world by the control's scene placement or relative to a
// parent object's node; at the end it lets go. The creator finds scene
// objects by the block's identifier and builds the studio objects.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QStage/QStage.h"
#include "Quarto/QStudio/QStudioControl.h"

namespace QStudio_QStage {

// Geometry shared by the adaptors: compose T(t) Rz Ry Rx S(s) and take a
// matrix apart again (angles in degrees).
void composeMatrix(const QStage::TVec3& t, const QStage::TVec3& r, const QStage::TVec3& s, QStage::TMatrix34 out);
void decomposeMatrix(const QStage::TMatrix34 m, QStage::TVec3* t, QStage::TVec3* r, QStage::TVec3* s);
// False (and out untouched) for a singular matrix.
bool invertMatrix(const QStage::TMatrix34 m, QStage::TMatrix34 out);
void multiplyMatrix(const QStage::TMatrix34 a, const QStage::TMatrix34 b, QStage::TMatrix34 out);
QStage::TVec3 transformPoint(const QStage::TMatrix34 m, const QStage::TVec3& p);

// Command data shared by the adaptors that follow scene objects: an object
// by name (null when the system does not find it), a node by number (25)
// or by a name (24) looked up on `owner`, and a switch that is on when any
// of its first four bytes is non-zero.
QStage::TObject* findObjectByName(QStage::TSystem* system, const void* data, std::uint32_t size);
void readNodeIndex(QStage::TObject* owner, std::uint32_t dataType, const void* data, std::uint32_t size,
                   std::int32_t* node);
bool switchValue(const void* data, std::uint32_t size);
// A length in frames from a value (2): the big-endian float truncated; a
// negative or undefined length is 0.
std::uint32_t frameCount(std::uint32_t dataType, const void* data, std::uint32_t size);

class TAdaptor_actor : public QStudio::TAdaptor_actor {
 public:
  TAdaptor_actor(QStage::TSystem* system, QStage::TActor* actor) : mSystem(system), mObject(actor) {}
  void prepare(const QStudio::TObject* object) override;
  void begin(const QStudio::TObject* object) override;
  void end(const QStudio::TObject* object) override;
  void update(const QStudio::TObject* object, std::uint32_t frames) override;
  void data(const QStudio::TObject* object, const void* identifier, std::uint32_t identifierLength, const void* data,
            std::uint32_t size) override;
  void setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentMode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setRelationObject(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setRelationNode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void enableRelation(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setShape(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setAnimation(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setAnimationFrameMode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setSubAnimation(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setSubAnimationFrameMode(std::uint32_t dataType, const void* data, std::uint32_t size) override;

  QStage::TSystem* mSystem;
  QStage::TActor* mObject;
  std::uint32_t mAnimationFrameMode = 0;
  std::uint32_t mSubAnimationFrameMode = 0;
  QStage::TObject* mParent = nullptr;
  std::int32_t mParentNode = -1;
  std::uint32_t mParentMode = 0;
  bool mParentOn = false;
  QStage::TObject* mRelation = nullptr;
  std::int32_t mRelationNode = -1;
};

class TAdaptor_camera : public QStudio::TAdaptor_camera {
 public:
  TAdaptor_camera(QStage::TSystem* system, QStage::TCamera* camera) : mSystem(system), mObject(camera) {}
  void prepare(const QStudio::TObject* object) override;
  void begin(const QStudio::TObject* object) override;
  void end(const QStudio::TObject* object) override;
  void update(const QStudio::TObject* object, std::uint32_t frames) override;
  void data(const QStudio::TObject* object, const void* identifier, std::uint32_t identifierLength, const void* data,
            std::uint32_t size) override;
  void setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentMode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setTargetParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setTargetParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void enableTargetParent(std::uint32_t dataType, const void* data, std::uint32_t size) override;

  QStage::TSystem* mSystem;
  QStage::TCamera* mObject;
  std::uint32_t mParentMode = 0;
  QStage::TObject* mParent = nullptr;
  std::int32_t mParentNode = -1;
  bool mParentOn = false;
  QStage::TObject* mTargetParent = nullptr;
  std::int32_t mTargetParentNode = -1;
  bool mTargetParentOn = false;
};

class TAdaptor_light : public QStudio::TAdaptor_light {
 public:
  enum TDirectionMode : std::uint32_t { kNoDirection = 0, kFromAngles = 1, kFromTarget = 2 };
  TAdaptor_light(QStage::TSystem* system, QStage::TLight* light) : mSystem(system), mObject(light) {}
  void prepare(const QStudio::TObject* object) override;
  void begin(const QStudio::TObject* object) override;
  void end(const QStudio::TObject* object) override;
  void update(const QStudio::TObject* object, std::uint32_t frames) override;
  void data(const QStudio::TObject* object, const void* identifier, std::uint32_t identifierLength, const void* data,
            std::uint32_t size) override;
  void enableLight(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setLightType(std::uint32_t dataType, const void* data, std::uint32_t size) override;

  QStage::TSystem* mSystem;
  QStage::TLight* mObject;
  std::uint32_t mDirectionMode = kNoDirection;
};

class TAdaptor_ambientLight : public QStudio::TAdaptor_ambientLight {
 public:
  TAdaptor_ambientLight(QStage::TSystem* system, QStage::TAmbientLight* light) : mSystem(system), mObject(light) {}
  void begin(const QStudio::TObject* object) override;
  void end(const QStudio::TObject* object) override;
  void update(const QStudio::TObject* object, std::uint32_t frames) override;
  void data(const QStudio::TObject* object, const void* identifier, std::uint32_t identifierLength, const void* data,
            std::uint32_t size) override;

  QStage::TSystem* mSystem;
  QStage::TAmbientLight* mObject;
};

class TAdaptor_fog : public QStudio::TAdaptor_fog {
 public:
  TAdaptor_fog(QStage::TSystem* system, QStage::TFog* fog) : mSystem(system), mObject(fog) {}
  void prepare(const QStudio::TObject* object) override;
  void begin(const QStudio::TObject* object) override;
  void end(const QStudio::TObject* object) override;
  void update(const QStudio::TObject* object, std::uint32_t frames) override;
  void data(const QStudio::TObject* object, const void* identifier, std::uint32_t identifierLength, const void* data,
            std::uint32_t size) override;

  QStage::TSystem* mSystem;
  QStage::TFog* mObject;
};

// Helpers shared by the stage adaptors.
void setObjectDriven(QStage::TObject* object, bool on);
void passObjectData(QStage::TObject* object, const void* identifier, std::uint32_t length, const void* data,
                    std::uint32_t size);

class TCreateObject : public QStudio::TCreateObject {
 public:
  explicit TCreateObject(QStage::TSystem* system) : mSystem(system) {}
  // Handles actor, camera, light, ambient-light and fog blocks whose scene
  // object the scene system finds (or skips, result 2).
  bool create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) override;

  QStage::TSystem* mSystem;
};

}  // namespace QStudio_QStage
