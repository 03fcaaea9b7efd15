// File: Game/QSTObject.h
//
// The game's scene objects for the kit's cut-scene studio: the object
// system that creates and owns the objects of one cut scene (by the
// studio's name and kind), the plain actor that shows a model from the
// cut-scene archive, the camera that takes a game camera over, the game
// actor that moves a live creature, the special actor that turns studio
// commands into game actions, the particle actor and the audio creator that
// admits sound objects only for creatures that exist. Names beginning with
// "*" denote the game's own creatures (`findCreature`). Game thread (the
// objects are created on the disc thread while the player's load step
// parses the scene).
#pragma once

#include <cstdint>

#include "Quarto/QStage/QStage.h"
#include "Quarto/QStudio/QStudioSoundAdaptor.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

class Q3DAnmTransform;
class Q3DModel;
class Q3DModelData;
class Q3DMtxCalc;
class QKRArchive;
class QPAEmitter;

namespace Game {

class Creature;
class MoviePlayer;

namespace T2QST {

constexpr std::uint32_t kNaNBits = 0x7FC00000;
float quietNaN();

// The game's per-frame face of every cut-scene object.
class ObjectBase {
 public:
  ObjectBase(const char* name, MoviePlayer* player);
  virtual ~ObjectBase();
  virtual void reset() {}
  virtual void update() {}
  virtual void begin() {}
  virtual void end() {}
  virtual void parseUserData(std::uint32_t /*id*/, const void* /*data*/) {}

  MoviePlayer* mPlayer;
  char* mName;
  std::uint32_t mObjectFlags = 0;
  std::uint32_t mDataId = 0;
  const void* mData = nullptr;
  std::uint32_t mDataValue = 0;
  // Bytes of the last data the studio set (bounds parseUserData).
  std::uint32_t mDataSize = 0;
};

class ObjectActor : public QStage::TActor, public ObjectBase {
 public:
  ObjectActor(const char* name, MoviePlayer* player);
  ~ObjectActor() override;

  const char* getName() const override { return mName; }
  std::uint32_t getFlags() const override { return mObjectFlags; }
  void setFlags(std::uint32_t flags) override { mObjectFlags = flags; }
  void setData(std::uint32_t id, const void* data, std::uint32_t size) override;
  void getTranslation(QStage::TVec3* out) const override;
  void setTranslation(const QStage::TVec3& value) override;
  void getScaling(QStage::TVec3* out) const override;
  void setScaling(const QStage::TVec3& value) override;
  void getRotation(QStage::TVec3* out) const override;
  void setRotation(const QStage::TVec3& value) override;
  std::int32_t getShape() const override { return mShape; }
  void setShape(std::int32_t shape) override { mShape = shape; }
  std::int32_t getAnimation() const override { return mAnimation; }
  void setAnimation(std::int32_t animation) override { mAnimation = animation; }
  float getAnimationFrame() const override { return mFrame; }
  void setAnimationFrame(float) override {}
  float getAnimationFrameMax() const override { return mLastFrame; }
  std::int32_t getNodeIndex(const char* name) const override;
  bool getNodeMatrix(std::int32_t node, QStage::TMatrix34 matrix) const override;

  void reset() override;
  void update() override;
  void parseUserData(std::uint32_t id, const void* data) override;

  virtual void entry();
  virtual bool loadShape();
  virtual bool loadAnimation();
  virtual void forbidden();

  // The model's base matrix as the last update made it.
  const float (*baseMatrix() const)[4];
  bool isBackground() const;

  Q3DModelData* mModelData = nullptr;
  Q3DModel* mModel = nullptr;
  Q3DAnmTransform* mAnimationData = nullptr;
  // The animation's matrix calculator, on joint 0 of the model data.
  Q3DMtxCalc* mAnimationCalc = nullptr;
  QKRArchive* mArchive = nullptr;
  Vector3f mTranslation;
  Vector3f mRotation;
  Vector3f mScaling;
  std::int32_t mShape = -1;
  std::int32_t mAnimation = -1;
  float mFrame;
  float mLastFrame;
  std::int32_t mLoadedShape = -1;
  std::int32_t mLoadedAnimation = -1;
  // The loader flags the last loadShape used (0 before any).
  std::uint32_t mLoadFlags = 0;
  Matrix34 mBaseMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
};

class ObjectCamera : public QStage::TCamera, public ObjectBase, public CameraViewOverride {
 public:
  ObjectCamera(const char* name, MoviePlayer* player);
  ~ObjectCamera() override;

  const char* getName() const override { return mName; }
  std::uint32_t getFlags() const override { return mObjectFlags; }
  void setFlags(std::uint32_t flags) override { mObjectFlags = flags; }
  void setData(std::uint32_t id, const void* data, std::uint32_t size) override;
  void getPosition(QStage::TVec3* out) const override;
  void setPosition(const QStage::TVec3& value) override;
  void getTarget(QStage::TVec3* out) const override;
  void setTarget(const QStage::TVec3& value) override;
  float getRoll() const override { return mRoll; }
  void setRoll(float roll) override { mRoll = roll; }
  float getNear() const override { return mNear; }
  void setNear(float value) override { mNear = value; }
  float getFar() const override { return mFar; }
  void setFar(float value) override { mFar = value; }
  float getViewAngle() const override { return mFov; }
  void setViewAngle(float value) override { mFov = value; }
  float getAspect() const override { return mAspectValue; }
  void setAspect(float) override;

  void reset() override;
  void begin() override;
  void end() override;

  // CameraViewOverride.
  bool isActive() override { return mActive != 0; }
  void applyView(Camera& camera) override;
  virtual void loadProjection();
  virtual void calcView();

  // Takes the game camera over (before playback).
  void bind(Camera* camera);
  // The render mode's frame-buffer width / height, as integers.
  static float screenAspect();
  // The field of view handed to the next camera that applies a view.
  static float sPendingFov;

  float mRoll;
  float mNear;
  float mFar;
  float mFov = 45.0f;
  float mAspectValue = 1.0f;
  Camera* mCamera = nullptr;
  Camera mSaved;
  Matrix34 mView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::uint8_t mActive = 0;
};

class ObjectGameActor : public ObjectActor {
 public:
  static constexpr int kMaxCommands = 4;
  ObjectGameActor(const char* name, MoviePlayer* player, Creature* creature);
  ~ObjectGameActor() override;

  void getTranslation(QStage::TVec3* out) const override;
  void setTranslation(const QStage::TVec3& value) override;
  void getRotation(QStage::TVec3* out) const override;
  void setRotation(const QStage::TVec3& value) override;
  void setShape(std::int32_t mode) override;
  void setAnimation(std::int32_t command) override;
  std::int32_t getNodeIndex(const char* name) const override;
  bool getNodeMatrix(std::int32_t node, QStage::TMatrix34 matrix) const override;

  void reset() override;
  void update() override;
  void end() override;
  void parseUserData(std::uint32_t id, const void* data) override;
  void entry() override {}

  Creature* mCreature;
  std::int32_t mCommands[kMaxCommands];
  std::int16_t mUserValues[kMaxCommands];
  std::int32_t mCommandCount = 0;
  std::int32_t mPlaceMode = 0;
  Vector3f mStudioTranslation{0, 0, 0};
  Vector3f mStudioRotation{0, 0, 0};
  float mRootDirection = 0.0f;
  std::uint8_t mKeepAtOrigin = 0;
  std::int32_t mUserDataCount = 0;
};

class ObjectSpecialActor : public ObjectActor {
 public:
  static constexpr int kMaxCommands = 16;
  ObjectSpecialActor(const char* name, MoviePlayer* player);

  void setAnimation(std::int32_t command) override;
  void reset() override;
  void update() override;

  std::int32_t mCommands[kMaxCommands];
  std::int32_t mCommandCount = 0;
  std::uint8_t mBlackScreen = 0;
  float mTimer = 0.0f;
};

// Course masks: a course whose index bit is set stays silent.
std::uint8_t particleCourseMask(const char* name);

class ParticleFollow;

class ObjectParticleActor : public ObjectActor {
 public:
  static constexpr std::uint32_t kEmit = 1u << 0;
  static constexpr std::uint32_t kKill = 1u << 1;
  static constexpr std::int16_t kBaseMatrix = -1;
  static constexpr std::int16_t kGround = -2;

  ObjectParticleActor(const char* name, MoviePlayer* player, Creature* creature);
  ~ObjectParticleActor() override;

  void getTranslation(QStage::TVec3* out) const override;
  void setTranslation(const QStage::TVec3& value) override;
  void setShape(std::int32_t value) override;
  void reset() override;
  void update() override;
  void end() override;
  void parseUserData(std::uint32_t id, const void* data) override;
  void entry() override {}

  // False when nothing is to be emitted (no creature and on the ground).
  bool placement(Matrix34& out) const;
  void createEmitter();
  // The emitter's callback, every particle frame.
  void followPlacement();
  void fadeOut();

  std::uint16_t mEmitterId = 0;
  std::uint8_t mGroup = 0;
  QPAEmitter* mEmitter = nullptr;
  Creature* mCreature;
  std::int16_t mJoint = kBaseMatrix;
  Matrix34 mPlacement = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Vector3f mOwnTranslation{0, 0, 0};
  std::uint32_t mPending = 0;
  std::uint8_t mCourseMask = 0;
  ParticleFollow* mFollow = nullptr;
};

class ObjectSystem : public QStage::TSystem, public ObjectBase {
 public:
  ObjectSystem(const char* name, MoviePlayer* player);
  ~ObjectSystem() override;

  const char* getName() const override { return mName; }
  std::uint32_t getFlags() const override { return mObjectFlags; }
  void setFlags(std::uint32_t flags) override { mObjectFlags = flags; }
  void setData(std::uint32_t id, const void* data, std::uint32_t) override;
  std::int32_t QSGFindObject(QStage::TObject** object, const char* name, std::uint32_t kind) const override;

  void resetAll();
  void updateAll();
  void beginAll();
  void endAll();
  void entryAll();
  void destroyAll();
  QStage::TObject* findByName(const char* name) const;
  int getCount() const { return mCount; }
  QStage::TObject* getAt(int index) const { return index >= 0 && index < mCount ? mObjects[index] : nullptr; }

 private:
  static ObjectBase* base(QStage::TObject* object);
  void append(QStage::TObject* object);

  QStage::TObject** mObjects = nullptr;
  int mCount = 0;
  int mCapacity = 0;
};

// The creature a "*" studio name denotes, or null (see QSTFindCreature.cpp).
Creature* findCreature(const char* name, MoviePlayer* player);

}  // namespace T2QST
}  // namespace Game

// The audio creator that admits only "#" sound objects of creatures that
// exist.
class Tufflet_TCreateObject_QAudio : public QStudio_QAudio::TCreateObject {
 public:
  Tufflet_TCreateObject_QAudio(QAIBasic* soundSystem, Game::T2QST::ObjectSystem* system)
      : QStudio_QAudio::TCreateObject(soundSystem, system), mObjectSystem(system) {}
  bool create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) override;
  // The "*" key of a "#" name (null when the name is not one); exposed for
  // tests.
  static bool creatureKey(const char* name, std::uint32_t length, char* out, std::uint32_t outSize);

  Game::T2QST::ObjectSystem* mObjectSystem;
};
