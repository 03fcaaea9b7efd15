// File: Quarto/Q2D/Q2DPane.h
//
// The node of the 2D layout tree and base of every 2D element: a box
// anchored at one of nine base positions, rotation, scale, an alpha that may
// be inherited, a cull mode, a 64-bit tag and user value, and an ordered
// list of children it owns. The tree is drawn top-down: each pane takes its
// global box and matrix from its parent, clips to it and draws itself.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/support/QSUPtrList.h"

class QSURandomInputStream;
class QKRArchive;
class Q2DAnmBase;
class Q2DAnmTransform;

// Packs up to eight ASCII characters big-endian ("root" = 0x726F6F74).
constexpr std::uint64_t Q2DTag(const char* text) {
  std::uint64_t tag = 0;
  for (int i = 0; i < 8 && text[i] != 0; ++i) tag = tag << 8 | static_cast<unsigned char>(text[i]);
  return tag;
}

class Q2DPane;

// A pane's child list, which knows its pane (a child's parent is the owner
// of the list its link sits in).
class Q2DPaneList : public QSUPtrList {
 public:
  explicit Q2DPaneList(Q2DPane* owner) : mOwner(owner) {}
  Q2DPane* getOwner() const { return mOwner; }

 private:
  Q2DPane* mOwner;
};

struct Q2DPoint3 {
  float x, y, z;
};

class Q2DPane {
 public:
  static constexpr std::uint32_t kTypeId = 16;

  Q2DPane();
  Q2DPane(Q2DPane* parent, bool visible, std::uint64_t tag, const Q2DBox& box);
  Q2DPane(std::uint64_t tag, const Q2DBox& box);
  // Reads one layout block: the common body, or the extended one when
  // `extended`; the stream ends at the block's start + its size.
  Q2DPane(Q2DPane* parent, QSURandomInputStream* stream, bool extended);
  virtual ~Q2DPane();
  Q2DPane(const Q2DPane&) = delete;
  Q2DPane& operator=(const Q2DPane&) = delete;

  virtual std::uint32_t getTypeId() const { return kTypeId; }
  virtual void moveTo(float x, float y);
  virtual void moveBy(float dx, float dy);
  virtual void resize(float width, float height);
  virtual void setCullMode(std::uint8_t mode);
  virtual void setCullBack(bool flag) { setCullMode(flag ? 2 : 0); }
  virtual void setAlpha(std::uint8_t alpha) { mAlpha = alpha; }
  virtual bool setConnectParent(bool) {
    mConnectParent = false;
    return false;
  }
  virtual void calcMtx();
  virtual void update() {}
  virtual void drawSelf(float x, float y, const float (*parentMtx)[4]);
  virtual void drawSelf(float, float) {}
  virtual Q2DPane* findByTag(std::uint64_t tag);
  virtual Q2DPane* findByUserInfo(std::uint64_t value);
  virtual void makeMatrix(float x, float y, float offsetX, float offsetY);
  virtual void makeMatrix(float x, float y) { makeMatrix(x, y, -mBounds.x0, -mBounds.y0); }
  virtual bool usesFont(const void* fontResource) const;
  virtual bool usesTexture(const void* imageResource) const;
  virtual void clearTransformAnimation();
  virtual void syncAlpha() {}
  virtual void setVertexColorAnimation(Q2DAnmBase*) {}
  virtual void setVisibilityAnimation(Q2DAnmBase*) {}
  virtual void setTevRegisterAnimation(Q2DAnmBase*) {}
  virtual void setTextureSrtAnimation(Q2DAnmBase*) {}
  virtual void setTexturePatternAnimation(Q2DAnmBase*) {}
  virtual void setColorAnimation(Q2DAnmBase*) {}
  virtual void setTransformAnimation(Q2DAnmTransform* animation) { mTransformAnm = animation; }
  virtual void setAnimation(Q2DAnmBase* animation);
  virtual void animateTransform(const Q2DAnmTransform* animation);
  virtual void setVisibilityAnimationTree(Q2DAnmBase* animation);
  virtual void setVisibilityAnimationSelf(Q2DAnmBase* animation) { setVisibilityAnimation(animation); }
  virtual void setVertexColorAnimationTree(Q2DAnmBase* animation);
  virtual void setVertexColorAnimationSelf(Q2DAnmBase* animation) {
    setVertexColorAnimation(animation);
  }
  virtual void animatePane(const Q2DAnmTransform* animation);

  // Tree changes (false for null or a sibling of another pane).
  bool appendChild(Q2DPane* child);
  bool prependChild(Q2DPane* child);
  bool insertChild(Q2DPane* before, Q2DPane* child);
  bool removeChild(Q2DPane* child);
  Q2DPane* getParentPane() const;
  Q2DPane* getFirstChild() const;
  Q2DPane* getNextSibling() const;
  const QSUPtrList& getChildren() const { return mChildren; }

  // Geometry; boxes are relative to the parent's top-left corner.
  void place(const Q2DBox& box);
  void setBasePosition(std::uint8_t value);
  void rotateAbout(float offsetX, float offsetY, char axis, float angle);
  void rotate(float angle);
  // One shared box, overwritten by the next call.
  const Q2DBox& getBounds() const;
  // Corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right of the
  // last draw; (0, 0, 0) for 4 or more.
  Q2DPoint3 getGlobalCorner(std::uint8_t index) const;
  void setInheritAlpha(bool on, bool adjust);
  // Pre-order; stores matches while the counter is below the capacity and
  // counts every match.
  void gatherByTagRange(Q2DPane** array, std::uint64_t low, std::uint64_t high,
                        std::int32_t capacity, std::int32_t* counter);
  void applyTransformAnimation();
  void updateTransform(const Q2DAnmTransform* animation);

  void draw(float x, float y, const Q2DGrafContext* context, bool clip, bool visible);
  void clipToBox(const Q2DBox& box);
  // A global matrix given from outside: every later draw places the pane
  // (and through it its children) by this matrix instead of its parent's
  // and its own; its global box moves by the matrix's translation.
  void setGlobalMtx(const float (*mtx)[4]);
  void clearGlobalMtx() { mGlobalMtxGiven = false; }
  bool hasGivenGlobalMtx() const { return mGlobalMtxGiven; }

  // Field access.
  float getWidth() const { return mBounds.width(); }
  float getHeight() const { return mBounds.height(); }
  const Q2DBox& getLocalBounds() const { return mBounds; }
  const Q2DBox& getGlobalBounds() const { return mGlobalBounds; }
  const Q2DBox& getClipRect() const { return mClipRect; }
  const float (*getLocalMtx() const)[4] { return mLocalMtx; }
  const float (*getGlobalMtx() const)[4] { return mGlobalMtx; }
  std::uint32_t getKind() const { return mKind; }
  std::uint64_t getTag() const { return mTag; }
  void setTag(std::uint64_t tag) { mTag = tag; }
  std::uint64_t getUserInfo() const { return mUserInfo; }
  void setUserInfo(std::uint64_t value) { mUserInfo = value; }
  bool isVisible() const { return mVisible; }
  void show() { mVisible = true; }
  void hide() { mVisible = false; }
  void setVisible(bool visible) { mVisible = visible; }
  std::uint8_t getAlpha() const { return mAlpha; }
  std::uint8_t getEffectiveAlpha() const { return mEffectiveAlpha; }
  bool getInheritAlpha() const { return mInheritAlpha; }
  std::uint8_t getCullMode() const { return mCullMode; }
  std::uint8_t getBasePosition() const { return mBasePosition; }
  bool getConnectParent() const { return mConnectParent; }
  char getRotationAxis() const { return mRotationAxis; }
  float getRotationX() const { return mRotationX; }
  float getRotationY() const { return mRotationY; }
  float getRotationZ() const { return mRotationZ; }
  float getRotOffsetX() const { return mRotOffsetX; }
  float getRotOffsetY() const { return mRotOffsetY; }
  float getScaleX() const { return mScaleX; }
  float getScaleY() const { return mScaleY; }
  void setScale(float x, float y) {
    mScaleX = x, mScaleY = y;
    calcMtx();
  }
  float getTranslateX() const { return mTranslateX; }
  float getTranslateY() const { return mTranslateY; }
  std::uint16_t getAnimationIndex() const { return mAnimationIndex; }
  Q2DAnmTransform* getTransformAnimation() const { return mTransformAnm; }

  // Reads one resource reference record and resolves it: in the archive
  // first (when given), then in every mounted one. The stream ends after
  // the record.
  static void* readResource(QSURandomInputStream* stream, std::uint32_t type, QKRArchive* archive);

  // Layout readers (the field rules of the layout file).
  void readPaneBody(Q2DPane* parent, QSURandomInputStream* stream);
  void readPaneBodyEx(Q2DPane* parent, QSURandomInputStream* stream);

 protected:
  void setDefaults();
  void initBasePosition(Q2DPane* parent, const Q2DBox& box);
  void anchorOffset(float width, float height, float* ox, float* oy) const;

  std::uint16_t mAnimationIndex = 0xFFFF;
  std::uint32_t mKind;
  std::uint64_t mTag = 0;
  std::uint64_t mUserInfo = 0;
  Q2DBox mBounds;
  Q2DBox mGlobalBounds;
  Q2DBox mClipRect;
  float mLocalMtx[3][4] = {};
  float mGlobalMtx[3][4] = {};
  bool mVisible = true;
  std::uint8_t mCullMode = 0;
  std::uint8_t mAlpha = 255;
  std::uint8_t mEffectiveAlpha = 255;
  bool mInheritAlpha = true;
  bool mConnectParent = false;
  char mRotationAxis = 'z';
  std::uint8_t mBasePosition = 0;
  float mRotationX = 0.0f, mRotationY = 0.0f, mRotationZ = 0.0f;
  float mRotOffsetX = 0.0f, mRotOffsetY = 0.0f;
  float mScaleX = 1.0f, mScaleY = 1.0f;
  float mTranslateX = 0.0f, mTranslateY = 0.0f;
  Q2DPaneList mChildren;
  QSUPtrLink mLink;
  Q2DAnmTransform* mTransformAnm = nullptr;
  float mGivenGlobalMtx[3][4] = {};
  bool mGlobalMtxGiven = false;

 private:
  bool adopt(Q2DPane* child, bool hadParent);
};

// Four-character block kinds as u32.
constexpr std::uint32_t Q2DKind(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<unsigned char>(text[3]);
}
