/*
 * Builds two small joint animations in memory, loads them, and plays them on a three-joint chain
 * while folding the resulting matrices into one running hash. In each frame the frame controller
 * sets the animation times, the calculators fill the joint matrices through the global
 * q3dCalcState, and the buffer then derives envelope, draw, normal and billboard matrices from
 * them. The inputs are constants, so a changed hash means changed arithmetic. The order of the
 * steps and of the hashed blocks is part of the result.
 */
#include "Quarto/Q3D/determinism/AnmHashScene.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DMtxUtil.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "support/fnv1a.h"
#include "support/q3d_anim_writer.h"
#include "vesper/mtx/mtx.h"

namespace anm_hash {
namespace {

using test_support::AnimBlock;
using test_support::BeWriter;
using test_support::f32s;
using test_support::s16s;

// Three joints, each axis with keyed scale, rotation and translation
// (two or three keys, tangent modes 0 and 1).
std::vector<std::uint8_t> keyAnimation() {
  BeWriter joints;
  for (int j = 0; j < 3; ++j) {
    for (int axis = 0; axis < 3; ++axis) {
      // Starts alternate between 0 and 9: joint 0 has x at 0, y at 9 and z at 0, then joint 1 has
      // x at 9. Both halves of the shared 18-value tables are used this way.
      const std::uint16_t first = static_cast<std::uint16_t>((j * 3 + axis) % 2 == 0 ? 0 : 9);
      joints.u16(axis == 1 ? 2 : 3).u16(first).u16(0);  // scale
      joints.u16(3).u16(0).u16(axis == 2 ? 1 : 0);       // rotation
      joints.u16(2).u16(first).u16(0);                   // translation
    }
  }
  AnimBlock b("ANK1");
  // The values at 14, 16 and 18 are the lengths of the three tables below (18, 12 and 18) and must
  // change with them.
  b.u8(8, 2).u8(9, 1).u16(10, 90).u16(12, 3).u16(14, 18).u16(16, 12).u16(18, 18);
  b.table(20, joints);
  b.table(24, f32s({0, 1, 0.05f, 40, 1.7f, -0.02f, 90, 0.8f, 0, 0, 1, 0, 45, 1.25f, 0.01f, 90, 1, 0}));
  b.table(28, s16s({0, 0, 200, 300, 30, 9000, 0, -100, 600, -12000, 20, 0}));
  b.table(32, f32s({0, -3.5f, 1.5f, 90, 12.25f, -0.5f, 0, 2, 0.25f, 90, -7, 0.125f, 0, 0, 0, 0, 0, 0}));
  return test_support::anim_file("bck1", {b.finish()});
}

// Per-frame values: joint 2's y rotation runs through 30 values.
std::vector<std::uint8_t> fullAnimation() {
  BeWriter joints;
  for (int j = 0; j < 3; ++j) {
    for (int axis = 0; axis < 3; ++axis) {
      joints.u16(1).u16(0);
      // The y axis of each joint reads 30 values from index 1; x and z read the single zero at
      // index 0, which is why the rotation count is 31.
      joints.u16(axis == 1 ? 30 : 1).u16(axis == 1 ? 1 : 0);
      joints.u16(1).u16(static_cast<std::uint16_t>(axis));
    }
  }
  BeWriter rotations;
  rotations.u16(0);
  // The angles climb from -30000 in steps of 2200. The last, 33800, no longer fits a signed 16-bit
  // value and has the bits of -31736, so the sequence crosses the wrap of the angle range.
  for (int i = 0; i < 30; ++i) rotations.u16(static_cast<std::uint16_t>(i * 2200 - 30000));
  AnimBlock b("ANF1");
  b.u8(8, 2).u16(10, 30).u16(12, 3).u16(14, 1).u16(16, 31).u16(18, 3);
  b.table(20, joints).table(24, f32s({1.1f})).table(28, rotations).table(32, f32s({0.5f, -1, 2}));
  return test_support::anim_file("bca1", {b.finish()});
}

}  // namespace

std::uint64_t runScene(int frames) {
  // The file bytes stay in these vectors until the function returns, which is after the animations
  // loaded from them are deleted.
  std::vector<std::uint8_t> keyFile = keyAnimation();
  std::vector<std::uint8_t> fullFile = fullAnimation();
  auto* keys = static_cast<Q3DAnmTransform*>(
      Q3DAnmLoader::load(keyFile.data(), static_cast<std::uint32_t>(keyFile.size())));
  auto* full = static_cast<Q3DAnmTransform*>(
      Q3DAnmLoader::load(fullFile.data(), static_cast<std::uint32_t>(fullFile.size())));
  if (keys == nullptr || full == nullptr) return 0;

  const Q3DMtx34 inverseBind[3] = {{{1, 0, 0, -1}, {0, 1, 0, 0}, {0, 0, 1, 0}},
                                   {{0.5f, 0, 0, 0}, {0, 0.5f, 0, -2}, {0, 0, 0.5f, 0}},
                                   {{1, 0, 0, 0}, {0, 0, -1, 3}, {0, 1, 0, 0}}};
  // Draw matrices 0 to 2 are kind 0 and name joints 0 to 2; the fourth is kind 1 and names
  // envelope 0, which mixes the three joints with weights that add up to 1.
  const std::uint8_t kinds[4] = {0, 0, 0, 1};
  const std::uint16_t indices[4] = {0, 1, 2, 0};
  const std::uint8_t mixCounts[1] = {3};
  const std::uint16_t mixIndices[3] = {0, 1, 2};
  const float mixWeights[3] = {0.2f, 0.3f, 0.5f};
  const std::uint8_t jointKinds[3] = {0, 0x10, 0x20};
  Q3DMtxBufferLayout layout;
  layout.jointCount = 3;
  layout.envelopeCount = 1;
  layout.drawMtxCount = 4;
  layout.singleCount = 3;
  layout.drawKinds = kinds;
  layout.drawIndices = indices;
  layout.mixCounts = mixCounts;
  layout.mixIndices = mixIndices;
  layout.mixWeights = mixWeights;
  layout.mixEntryCount = 3;
  layout.invBindMtx = inverseBind;
  layout.jointKinds = jointKinds;
  Q3DMtxBuffer buffer;
  buffer.create(layout, 1);

  Q3DMtxCalc* basic = Q3DMtxCalcAnimation<>::create(0, keys);
  Q3DMtxCalc* blend = Q3DMtxCalcBlendAnm<>::create(2, keys, full, nullptr, nullptr, 0);
  const Q3DTransformInfo rest[3] = {{1, 1, 1, 0, 0, 0, 0, 0, 0},
                                    {1, 1, 1, 100, 0, 0, 0, 5, 0},
                                    {2, 2, 2, 0, 0, 4000, 3, 0, 0}};
  const float baseScale[3] = {1.0f, 2.0f, 0.5f};
  Q3DMtx34 base;
  Q3DMakeRotTransMtxFromAngles(1000, -2000, 3000, 10, 20, 30, base);
  // The view matrix is global, so it is set on every call and a second run starts from the same
  // state.
  Q3DMakeRotTransMtxFromAngles(-500, 7000, 0, 0, -5, -100, q3dSys.mViewMtx);

  Q3DFrameCtrl ctrl;
  ctrl.init(90);
  ctrl.mAttribute = kQ3DLoopMirrorRepeat;
  // A fractional rate makes the frames fall between keys, so interpolation is exercised and not
  // just the key values.
  ctrl.mRate = 0.37f;
  std::uint64_t hash = test_support::kFnv1a64Basis;
  bool finite = true;
  for (int f = 0; f < frames; ++f) {
    ctrl.update();
    keys->setFrame(ctrl.mFrame);
    full->setFrame(ctrl.mFrame * 0.5f);
    // The first weight cycles from 0.5 (f % 7 = 0) to about 0.93 (f % 7 = 6). With the fixed 0.25
    // the sum is not 1, so the blend is also hashed for uneven totals.
    blend->setWeight(0, 0.5f + 0.5f * static_cast<float>(f % 7) / 7.0f);
    blend->setWeight(1, 0.25f);

    // The walk of a chain 0 -> 1 -> 2, joint 2 with its own calculator.
    q3dCalcState.mMtxBuffer = &buffer;
    basic->init(baseScale, base);
    for (std::uint16_t j = 0; j < 3; ++j) {
      // calc() takes no arguments, so the joint index and rest transform must be in the global
      // state before it runs.
      q3dCalcState.mJointIndex = j;
      q3dCalcState.mJointTransform = &rest[j];
      q3dCalcState.mCompensate = j == 2 ? 1 : 0;
      (j == 2 ? blend : basic)->calc();
    }
    // Envelopes mix the joint matrices just computed, and the draw matrices need both, so this
    // order matters.
    buffer.calcEnvelopeMatrices();
    buffer.swapDrawMtx();
    buffer.swapNrmMtx();
    // The mode steps through 0, 1 and 2, so the three ways of building draw matrices all enter the
    // hash.
    buffer.calcDrawMatrices(static_cast<std::uint32_t>(f % 3), baseScale, base);
    buffer.calcNormalMatrices();
    buffer.calcBillboardMatrices();
    hash = test_support::fnv1a64(hash, buffer.mJointMtx, sizeof(Q3DMtx34) * 3);
    hash = test_support::fnv1a64(hash, buffer.mScaleFlags, 3);
    hash = test_support::fnv1a64(hash, buffer.mEnvMtx, sizeof(Q3DMtx34));
    hash = test_support::fnv1a64(hash, buffer.getDrawMtxPtr(), sizeof(Q3DMtx34) * 4);
    hash = test_support::fnv1a64(hash, buffer.getNrmMtxPtr(), sizeof(Q3DMtx33) * 4);
    // The check reads the first row of draw matrix 3, the envelope's, because a NaN there could
    // hash the same in both builds and go unnoticed.
    for (const float v : buffer.getDrawMtxPtr()[3][0]) finite = finite && std::isfinite(v);
  }
  QKRDelete(basic);
  QKRDelete(blend);
  QKRDelete(keys);
  QKRDelete(full);
  return finite ? hash : 0;
}

}  // namespace anm_hash
