// File: sysVTU/ShapeAnimation.h
//
// Joint animations of the game's models. An animation list file names the
// animations of one model family with their key events:
//   <entry count>
//   <label> <animation file> (<frame> <type>)* -1     (one line an entry)
// `SysShape::AnimMgr` reads it and loads every animation; an `Animator`
// advances a frame counter over the current animation, reports key events
// to its listener once the counter has passed them, loops between a loop
// start (type 0) and a loop end (type 1) unless loops are disabled, holds
// the last frame and reports the end (type 1000) once. `BlendAnimator`
// cross-fades two animators (end of blend: type 2000). Joints are always
// posed at whole frames. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class Q3DAnmTransform;
class Q3DModelData;
class Q3DMtxCalc;
class QKRFileLoader;
class Stream;

namespace SysShape {

class AnimMgr;

struct KeyEvent : public CNode, public QKRHeapObject {
  enum Type : int {
    kLoopStart = 0,
    kLoopEnd = 1,
    kAnimationEnd = 1000,
    kBlendEnd = 2000,
  };
  KeyEvent() : CNode("KeyEvent") {}
  ~KeyEvent() override;
  KeyEvent* getNextEvent() const { return static_cast<KeyEvent*>(mNext); }
  KeyEvent* getPrevEvent() const { return static_cast<KeyEvent*>(mPrev); }

  int mFrame = 0;
  int mType = 0;
  int mAnimId = -1;
};

struct AnimInfo : public CNode, public QKRHeapObject {
  static constexpr int kNameCapacity = 128;

  AnimInfo() : CNode("AnimInfo") {}
  ~AnimInfo() override;

  // The first key event of that type, or null.
  KeyEvent* getEventByType(int type);
  KeyEvent* getFirstEvent() const { return static_cast<KeyEvent*>(mEvents.getChild()); }
  AnimInfo* getNextInfo() const { return static_cast<AnimInfo*>(mNext); }
  int getFrameCount() const;

  Q3DAnmTransform* mAnm = nullptr;
  Q3DMtxCalc* mCalc = nullptr;
  int mId = 0;
  void* mSoundData = nullptr;
  std::uint32_t mSoundDataSize = 0;
  KeyEvent mEvents;
  char mLabel[kNameCapacity] = {};
  char mFileName[kNameCapacity] = {};
  AnimMgr* mMgr = nullptr;
};

class Model;

class AnimMgr : public CNode, public QKRHeapObject {
 public:
  AnimMgr() : CNode("AnimMgr") {}
  ~AnimMgr() override;

  // The list file from the archive, every animation from the archive
  // ("folder/name" with a folder, else found in the archive and then every
  // mounted one). Null when the archive has no such list file.
  static AnimMgr* load(QKRFileLoader* archive, const char* listName, Q3DModelData* data,
                       const char* folder);
  // The list file from `listArchive`, every animation from `folder` of
  // `archive`. Null when either archive or the list file is missing.
  static AnimMgr* load(QKRFileLoader* listArchive, const char* listName, QKRFileLoader* archive,
                       Q3DModelData* data, const char* folder);
  // The list file read whole from the disc (into the tail of the kit's
  // system heap, freed again after reading), every animation found in the
  // archive and then every mounted one. Null when the file does not load.
  static AnimMgr* loadFromDisc(const char* path, Q3DModelData* data, QKRFileLoader* archive);
  // The list read from a text stream, without loading animations. A
  // malformed list is refused with a message; the entries read until then
  // stay.
  void read(Stream& stream);
  // Binds a loaded animation file to the entry ("animData null!\n" for a
  // missing file).
  static void attach(AnimInfo& info, Q3DModelData* data, void* file, std::uint32_t size);
  // Each entry's sound data: its path with everything after the first "."
  // replaced by "bas", from the archive.
  void loadSounds(const char* folder, QKRFileLoader* archive);
  void dumpAnimations() {}

  AnimInfo* getAnimInfo(int id);
  AnimInfo* getFirstInfo() const { return static_cast<AnimInfo*>(mAnims.getChild()); }
  // The path an entry is looked up under.
  static void makePath(char* out, int capacity, const char* folder, const char* name);
  static void makeSoundPath(char* out, int capacity, const char* folder, const char* name);

  Model* mModel = nullptr;
  AnimInfo mAnims;
  int mNextId = 0;
  // The model data's scaling rule (low 4 bits of its joint-tree flags),
  // which the blend calculator of a blend animator uses.
  std::uint32_t mScalingRule = 0;

 private:
  // A list file image read and its animations attached, from the folder
  // of the archive or, without a folder, found by name.
  static AnimMgr* loadList(void* image, std::uint32_t size, QKRFileLoader* archive,
                           Q3DModelData* data, const char* folder);
};

class MotionListener {
 public:
  virtual ~MotionListener() = default;
  virtual void onKeyEvent(const KeyEvent& event) = 0;
};

// Among the animation's events the one of smallest frame at or after
// (int) frame, the first of equal ones; frames of 128,000 and more are
// never found.
KeyEvent* findKeyAt(AnimInfo* anim, float frame);

class Animator {
 public:
  static constexpr std::uint8_t kEndReported = 0x01;
  static constexpr std::uint8_t kLoopsDisabled = 0x02;
  static constexpr std::uint8_t kExternal = 0x80;

  Animator() = default;
  virtual ~Animator() = default;

  virtual Q3DMtxCalc* getCalc();
  virtual void animate(float speed);

  void startAnim(int id, MotionListener* listener);
  void startExMotion(AnimInfo* anim);
  void setCurrFrame(float frame);
  void setFrameByKeyType(int type);
  void setLastFrame();
  bool isValidFor(Model*) { return true; }

  MotionListener* mListener = nullptr;
  float mFrame = 0.0f;
  AnimInfo* mCurrentAnim = nullptr;
  AnimMgr* mMgr = nullptr;
  KeyEvent* mNextKey = nullptr;
  std::uint8_t mFlags = 0;
};

class BlendFunction {
 public:
  virtual ~BlendFunction() = default;
  // The weight of animator B for a progress of 0 to 1.
  virtual float getValue(float progress) = 0;
};

// The weight grows with the progress itself.
class BlendLinearFun : public BlendFunction {
 public:
  float getValue(float progress) override { return progress; }
};

// The weight grows with the square of the progress.
class BlendQuadraticFunc : public BlendFunction {
 public:
  float getValue(float progress) override { return progress * progress; }
};

class BlendAnimator {
 public:
  BlendAnimator() = default;
  virtual ~BlendAnimator();

  virtual Q3DMtxCalc* getCalc();
  void setAnimMgr(AnimMgr* mgr);
  void setWeight(float weight);
  void startBlend(BlendFunction* function, float duration, MotionListener* listener);
  void endBlend();
  void animate(BlendFunction* function, float blendStep, float speedA, float speedB);

  Animator mAnimatorA;
  Animator mAnimatorB;
  float mBlendTime = 0.0f;
  float mBlendDuration = 0.0f;
  MotionListener* mBlendListener = nullptr;
  std::uint8_t mBlending = 0;
  std::uint8_t mEndReported = 0;
  Q3DMtxCalc* mBlendCalc = nullptr;
};

}  // namespace SysShape
