// File: Quarto/Q3D/Q3DModel.h
//
// One drawable instance of shared model data: its flags, base transform
// and scale, matrix buffer, vertex buffer, one material packet per
// material and one shape packet per shape, and optional deformers and
// hooks. Per tick the game calls calc (joint matrices), entry (packets
// into the draw buffers) and, per view, viewCalc (draw and normal
// matrices). The game allocates the object; everything the instance
// allocates stays in the heap current at the time and is never freed on
// its own. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DVertexBuffer.h"

class Q3DBlendShapeData;
class Q3DJoint;
class Q3DMatPacket;
class Q3DModelData;
class Q3DMtxBuffer;
class Q3DShapePacket;
class Q3DVtxColorCalc;

// A skin deformer: slot 0 deforms the vertex buffer with the matrix
// buffer; bit 1 of its flags mirrors model flag 4, bit 0 model flag 8.
class Q3DDeformer {
 public:
  virtual void deform(Q3DVertexBuffer* vb, Q3DMtxBuffer* mtx) = 0;
  virtual ~Q3DDeformer();
  std::uint32_t mFlags = 0;
};

// Hooks the game may install: before the joint matrices (slot 0, with
// the model) and at the start of calc (slot 1, with the model data).
class Q3DModelHook {
 public:
  virtual void beforeJoints(class Q3DModel* model);
  virtual void beforeCalc(Q3DModelData* data);
  virtual ~Q3DModelHook();
};

class Q3DModel {
 public:
  // Model flags: the calc mode in bits 0-1, then the view-calculation
  // switches.
  static constexpr std::uint32_t kCalcModeMask = 3;
  static constexpr std::uint32_t kUnitBase = 0x2;
  static constexpr std::uint32_t kNoBillboards = 0x4;
  static constexpr std::uint32_t kNoNormals = 0x8;
  static constexpr std::uint32_t kNoEnvelopes = 0x10;
  // Packet flags of setModelData.
  static constexpr std::uint32_t kSharedDL = 0x20000;
  static constexpr std::uint32_t kSingleDL = 0x40000;
  static constexpr std::uint32_t kUseMaterialDL = 0x80000;

  using CalcCallback = void (*)(Q3DModel* model, std::uint32_t timing);

  virtual void update();
  virtual void entry();
  virtual void calc();
  virtual void calcMaterial();
  virtual void calcDiffTexMtx();
  virtual void viewCalc();
  virtual ~Q3DModel();

  // Null data, flags 0, unit base scale, identity matrices, no buffers.
  void initialize();
  // Binds the model to `data` and builds its matrix buffer for `views`
  // views (at least 1), its packets and vertex buffer. Returns 0 or the
  // first step's error.
  std::int32_t setModelData(Q3DModelData* data, std::uint32_t packetFlags, std::uint32_t views);
  std::int32_t allocDiffDisplayLists(std::uint32_t diffFlags);
  // Kind 0: as many texture matrices as the material generates; kind 1:
  // eight; other kinds return 5.
  std::int32_t allocDiffTexMatrices(std::uint32_t kind);
  void lockMaterialPackets();
  void makeMaterialDisplayLists();
  // Every material rewrites the parts of its display list the model's
  // diff flags select.
  void diffMaterials();
  // A colour calculator gets the vertex buffer's two colour arrays.
  void setVertexColorCalc(Q3DVtxColorCalc* calculator, std::uint32_t arrayFlags);
  void calcEnvelopeMatrices();
  void calcNormalMatrices();
  void calcBillboardMatrices();
  void calcBumpMatrices();
  // Every shape packet gets the matrix buffer and the base matrix its
  // shapes draw with: the internal view matrix in calc mode 2, else the
  // 3D state's view matrix.
  void prepareShapePackets();

  Q3DModelData* getModelData() const { return mModelData; }
  Q3DMtxBuffer* getMtxBuffer() const { return mMtxBuffer; }
  Q3DMatPacket* getMatPacket(std::uint16_t i) const;
  Q3DShapePacket* getShapePacket(std::uint16_t i) const;

  Q3DModelData* mModelData;
  std::uint32_t mFlags;
  std::uint32_t mDiffFlag;
  CalcCallback mCalcCallback;
  std::uint32_t mUserArea;
  float mBaseScale[3];
  float mBaseMtx[3][4];
  float mInternalView[3][4];
  Q3DMtxBuffer* mMtxBuffer;
  Q3DVertexBuffer mVertexBuffer;
  Q3DMatPacket* mMatPacket;
  Q3DShapePacket* mShapePacket;
  Q3DBlendShapeData* mDeformData;
  Q3DDeformer* mSkinDeform;
  Q3DVtxColorCalc* mVtxColorCalc;
  Q3DModelHook* mPreJointHook;
  Q3DModelHook* mPreCalcHook;

 private:
  void createShapePackets();
  std::int32_t createMatPackets(std::uint32_t packetFlags);
  void setSystemFlags() const;
  // The model and its data become the 3D state's current ones.
  void makeCurrent();
};
