// File: Quarto/QStage/QStage.h
//
// The kit's abstract view of the things in a scene that a cut scene
// drives: the scene system (finds objects by name), actors, a camera,
// lights, an ambient light and fog. Every operation has a harmless default;
// the game derives its scene objects and overrides what it supports.
// Vectors are three floats, angles degrees, colours four bytes (red, green,
// blue, alpha), a node a numbered part of an object (-1: none), a matrix
// 3x4 (translation in the fourth column). Getters that fill a vector or a
// colour leave it untouched by default: callers clear it first.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

namespace QStage {

struct TVec3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct TColour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

using TMatrix34 = float[3][4];

enum TObjectType : std::uint32_t {
  kAny = 0,
  kSystem = 1,
  kActor = 2,
  kCamera = 3,
  kAmbientLight = 4,
  kLight = 5,
  kFog = 6,
};

// Flag bits the studio uses.
constexpr std::uint32_t kFlagDriven = 1u << 0;
constexpr std::uint32_t kFlagLightOn = 1u << 1;

class TObject {
 public:
  virtual ~TObject() = 0;
  virtual std::uint32_t getType() const = 0;
  virtual const char* getName() const { return nullptr; }
  virtual void commit() {}
  virtual std::uint32_t getFlags() const { return 0; }
  virtual void setFlags(std::uint32_t) {}
  virtual std::uint32_t getData() const { return 0; }
  virtual void setData(std::uint32_t /*identifier*/, const void* /*data*/, std::uint32_t /*size*/) {}
  virtual void getParent() const {}
  virtual void setParent(TObject* /*parent*/, std::int32_t /*node*/) {}
  virtual void setRelation(bool /*on*/, TObject* /*object*/, std::int32_t /*node*/) {}
  virtual std::int32_t getNodeIndex(const char* /*name*/) const { return -1; }
  // Fills the matrix with zeros and returns false by default.
  virtual bool getNodeMatrix(std::int32_t node, TMatrix34 matrix) const;
};

class TSystem : public TObject {
 public:
  std::uint32_t getType() const override { return kSystem; }
  // 0 with the object when found; 2: not there, to be skipped; anything
  // else: failure (the default, 1).
  virtual std::int32_t QSGFindObject(TObject** object, const char* /*name*/, std::uint32_t /*kind*/) const {
    if (object != nullptr) *object = nullptr;
    return 1;
  }
  virtual std::uint32_t getSystemValue1() const { return 0; }
  virtual void setSystemValue1(std::uint32_t) {}
  virtual std::uint32_t getSystemValue2() const { return 0; }
  virtual void setSystemValue2(std::uint32_t) {}
};

class TActor : public TObject {
 public:
  std::uint32_t getType() const override { return kActor; }
  virtual void getTranslation(TVec3*) const {}
  virtual void setTranslation(const TVec3&) {}
  virtual void getScaling(TVec3*) const {}
  virtual void setScaling(const TVec3&) {}
  virtual void getRotation(TVec3*) const {}
  virtual void setRotation(const TVec3&) {}
  virtual std::int32_t getShape() const { return -1; }
  virtual void setShape(std::int32_t) {}
  virtual std::int32_t getAnimation() const { return -1; }
  virtual void setAnimation(std::int32_t) {}
  virtual float getAnimationFrame() const { return 0.0f; }
  virtual void setAnimationFrame(float) {}
  virtual float getAnimationFrameMax() const { return 0.0f; }
  virtual float getAnimationValue() const { return 0.0f; }
  virtual void setAnimationValue(float) {}
  virtual std::int32_t getSubAnimation() const { return -1; }
  virtual void setSubAnimation(std::int32_t) {}
  virtual float getSubAnimationFrame() const { return 0.0f; }
  virtual void setSubAnimationFrame(float) {}
  virtual float getSubAnimationFrameMax() const { return 0.0f; }
};

class TCamera : public TObject {
 public:
  std::uint32_t getType() const override { return kCamera; }
  virtual std::int32_t getCameraSetting1() const { return 1; }
  virtual void setCameraSetting1(std::int32_t) {}
  virtual float getNear() const { return 0.0f; }
  virtual void setNear(float) {}
  virtual float getFar() const { return 3.4028235e38f; }
  virtual void setFar(float) {}
  virtual float getViewAngle() const { return 0.0f; }
  virtual void setViewAngle(float) {}
  virtual float getAspect() const { return 0.0f; }
  virtual void setAspect(float) {}
  virtual void getCameraVector1(TVec3*) const {}
  virtual void setCameraVector1(const TVec3&) {}
  virtual std::int32_t getCameraSetting2() const { return 1; }
  virtual void setCameraSetting2(std::int32_t) {}
  virtual void getPosition(TVec3*) const {}
  virtual void setPosition(const TVec3&) {}
  virtual void getCameraVector2(TVec3*) const {}
  virtual void setCameraVector2(const TVec3&) {}
  virtual void getTarget(TVec3*) const {}
  virtual void setTarget(const TVec3&) {}
  virtual float getRoll() const { return 0.0f; }
  virtual void setRoll(float) {}
};

class TLight : public TObject {
 public:
  std::uint32_t getType() const override { return kLight; }
  virtual void lightValue0() {}
  virtual void setLightType(std::int32_t) {}
  virtual void getPosition(TVec3*) const {}
  virtual void setPosition(const TVec3&) {}
  virtual void getColour(TColour*) const {}
  virtual void setColour(const TColour&) {}
  virtual void lightValue1() {}
  virtual void lightValue2() {}
  virtual void lightValue3() {}
  virtual void lightValue4() {}
  virtual void getDirection(TVec3*) const {}
  virtual void setDirection(const TVec3&) {}
};

class TAmbientLight : public TObject {
 public:
  std::uint32_t getType() const override { return kAmbientLight; }
  virtual void getColour(TColour*) const {}
  virtual void setColour(const TColour&) {}
};

class TFog : public TObject {
 public:
  std::uint32_t getType() const override { return kFog; }
  virtual void fogValue0() {}
  virtual void fogValue1() {}
  virtual float getStartDistance() const { return 0.0f; }
  virtual void setStartDistance(float) {}
  virtual float getEndDistance() const { return 0.0f; }
  virtual void setEndDistance(float) {}
  virtual void getColour(TColour*) const {}
  virtual void setColour(const TColour&) {}
};

}  // namespace QStage
