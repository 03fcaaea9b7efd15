// File: Game/ShadowMgr.h
//
// Round soft shadows of creatures. Each shadow is a short vertical cylinder
// (a shadow volume) under the creature, skewed to follow the ground plane;
// the volumes are counted into the destination alpha of each viewport and
// the counted area is then darkened with the shadow colour. `ShadowMgr`
// keeps the simple shadow nodes of all creatures (and the joint-shadow
// roots of the enemies that cast one volume per joint) in active and idle
// lists, updates their per-viewport matrices and level of detail (12, 8 or
// 4 sides by projected size) every frame and draws them in each viewport's
// draw pass with one of two renderers: kind 0 counts in steps of 4 and
// darkens through a half-size copy of the alpha, kind 1 counts in steps of
// 127 and blends with the destination alpha. The settings come from
// "/user/Eskelin/Shadow/shadowParms.txt". One manager per game section;
// game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/Viewport.h"

class Graphics;
class Stream;

namespace Game {

class Creature;

// A creature's answer to its shadow query: the centre of the volume's top,
// the ground normal there, the volume's height and radius.
struct ShadowParam {
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mNormal{0.0f, 1.0f, 0.0f};
  float mHeight = 0.0f;
  float mRadius = 0.0f;
};

struct ShadowParms : public Parameters {
  ShadowParms();
  Parm<float> mLodNear;  // lodn
  Parm<float> mLodFar;   // lodf
};

// The viewports whose camera data a renderer keeps.
constexpr int kShadowViewports = 4;

// The three volume meshes: 12 sides radius 1.0, 8 sides radius 1.05 and
// 4 sides radius 1.35 in one vertex array, each with its display list.
struct ShadowVolumeMesh {
  static constexpr int kVertexCount = 48;
  static constexpr int kLevelCount = 3;
  static constexpr int kSides[kLevelCount] = {12, 8, 4};
  static constexpr float kRadius[kLevelCount] = {1.0f, 1.05f, 1.35f};
  static constexpr int kFirstVertex[kLevelCount] = {0, 24, 40};
  // The list bytes before padding: two fans of n and a strip of 2n + 2.
  static constexpr int listBytes(int n) { return 3 + 2 * n + 3 + 2 * n + 3 + 2 * (2 * n + 2); }
  // The padded size sent: a multiple of 32.
  static constexpr int listSize(int n) { return (listBytes(n) + 31) & ~31; }

  ShadowVolumeMesh();
  ~ShadowVolumeMesh();
  ShadowVolumeMesh(const ShadowVolumeMesh&) = delete;
  ShadowVolumeMesh& operator=(const ShadowVolumeMesh&) = delete;

  float (*mVertices)[3] = nullptr;           // kVertexCount positions, 32-byte aligned
  std::uint8_t* mLists[kLevelCount] = {};     // 32-byte aligned
  std::uint32_t mListSizes[kLevelCount] = {};
};

class CylinderBase : public QKRHeapObject {
 public:
  CylinderBase(ShadowParms* parms, Color4* colour);
  virtual ~CylinderBase();

  virtual void selectViewport(int index) { mViewportIndex = index; }
  virtual void begin() = 0;
  virtual void drawVolume(const Matrix34& view, int level) = 0;
  virtual void end() = 0;

  void setRect(const Rectf& rect) { mRect = rect; }
  // Camera data of viewport i (0 to 3).
  void setCameraData(int index, const Vector3f& position, const Vector3f& viewDirection, float projectionScale);
  // 0 (12 sides) when the projected size is above "LOD Near：", 1 above
  // "LOD Far：", 2 above 0, else 0.
  int estimateLevel(int index, const Vector3f& position, float radius) const;
  std::uint32_t shadowColour() const;

  ShadowVolumeMesh mMesh;
  Rectf mRect;
  Vector3f mCameraPosition[kShadowViewports];
  Vector3f mViewDirection[kShadowViewports];
  float mProjectionScale[kShadowViewports] = {};
  ShadowParms* mParms;
  Color4* mColour;
  int mViewportIndex = 0;

 protected:
  // Orthographic projection (near 0, far 2), viewport and scissor over the
  // rectangle, identity position matrix.
  void setScreenState();
  void drawScreenQuad();
  void beginCounting(std::uint8_t step);
  void callList(int level);
};

// Counts in steps of 4, then darkens through a half-size alpha copy.
class ShadowCylinder2 : public CylinderBase {
 public:
  ShadowCylinder2(ShadowParms* parms, Color4* colour, int bufferCount);
  ~ShadowCylinder2() override;
  void begin() override;
  void drawVolume(const Matrix34& view, int level) override;
  void end() override;

  static constexpr int kBufferWidth = 320;
  static constexpr int kBufferHeight = 240;
  std::uint8_t* mBuffers[2] = {};
  int mBufferCount = 1;
  int mBufferIndex = 0;
  void selectViewport(int index) override;
};

// Counts in steps of 127 and blends with the destination alpha.
class ShadowCylinder3 : public CylinderBase {
 public:
  ShadowCylinder3(ShadowParms* parms, Color4* colour) : CylinderBase(parms, colour) {}
  void begin() override;
  void drawVolume(const Matrix34& view, int level) override;
  void end() override;
};

struct ShadowNode : public CNode, public QKRHeapObject {
  static constexpr std::uint32_t kForceVisible = 0x10000000;
  ShadowNode(Creature* creature, int viewports);
  ~ShadowNode() override;
  void reset();
  int levelOf(int viewport) const { return static_cast<int>((mFlags >> (4 * viewport)) & 0xF); }

  Creature* mCreature;
  int mViewportCount;
  Matrix34* mViewMatrices;
  std::uint32_t mFlags = 0;
};

struct JointShadowNode : public CNode, public QKRHeapObject {
  explicit JointShadowNode(int viewports);
  ~JointShadowNode() override;
  void reset();

  int mLevel = 0;
  Matrix34 mWorldMatrix;
  int mViewportCount;
  Matrix34* mViewMatrices;
};

class ShadowMgr;

struct JointShadowRootNode : public CNode, public QKRHeapObject {
  // Registers the root in the manager's idle joint list.
  JointShadowRootNode(ShadowMgr* mgr, Creature* creature);
  void reset();

  Creature* mCreature;
  int mForceVisible = 0;
};

class ShadowMgr : public CNode, public QKRHeapObject {
 public:
  static constexpr int kRendererFrameCopy = 0;
  static constexpr int kRendererDstAlpha = 1;

  explicit ShadowMgr(int viewportCount);
  ~ShadowMgr() override;

  void setViewport(Viewport* viewport, int index);
  void setShadowColourSource(Color4* colour);
  void addShadow(Creature* creature);
  void delShadow(Creature* creature);
  void enableShadow(Creature* creature);
  void enableJointShadow(Creature* creature);
  void enableSimpleShadow(Creature* creature);
  void disableShadow(Creature* creature);
  void disableJointShadow(Creature* creature);
  void disableSimpleShadow(Creature* creature);
  void setForceVisible(Creature* creature, bool on);
  void forgetAll();
  void update();
  void draw(Graphics& graphics, int viewportIndex);

  // Container face over the active simple shadows.
  int getActiveCount() { return mActive.getChildCount(); }
  int getCreatedCount() const { return mCreatedCount; }
  Creature* getActiveCreature(int index);

  // The shadow file: enabled and LOD switch (16 bits each), the renderer
  // kind, the spare int, the colour, then the parameters.
  void read(Stream& stream);
  void write(Stream& stream);

  CylinderBase* renderer() { return mRenderers[mRendererKind == kRendererDstAlpha ? 1 : 0]; }
  ShadowNode* findSimple(CNode& list, Creature* creature);

  int mViewportCount;
  int mCreatedCount = 0;
  CNode mActive{"active"};
  CNode mIdle{"idle"};
  CylinderBase* mRenderers[2] = {};
  Viewport** mViewports = nullptr;
  CNode mJointActive{"joint active"};
  CNode mJointIdle{"joint idle"};
  std::uint8_t mEnabled = 1;
  std::uint8_t mLodEnabled = 1;
  int mRendererKind = 0;
  int mSpare = 0;
  Color4 mColour{0, 0, 0, 128};
  ShadowParms mParms;

 private:
  bool viewportActive(int index) const;
  void moveRoots(CNode& from, CNode& to, Creature* creature, bool reset);
  static bool drawnIn(Creature* creature, bool forced, int viewport);
};

extern ShadowMgr* shadowMgr;

}  // namespace Game
