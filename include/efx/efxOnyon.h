// File: efx/efxOnyon.h
//
// The nests' effects: the onyons' one-shot puffs, the seed launch and the
// pellet take-in, the pod's opening, light and sparkle, and the ship's
// light, captain-near ring, hatch, intake and gas. Effects that follow a
// joint keep a pointer to that joint's world matrix, effects that follow
// the nest keep pointers to its position and face direction; the nest
// fades or kills them before its model or itself goes away. One-shot
// effects are made on the stack and left to their particles. The glow and
// the captain-near effect of the onyons are `efx::Container` and
// `efx::ContainerAct` (efx/efxTuff.h).
#pragma once

#include "efx/efxBase.h"

namespace efx {

// --- onyons ---

// The pellet being drawn in, at the nest's own matrix.
class TOnyonEatC : public TSimpleMtx1 {
 public:
  explicit TOnyonEatC(const Matrix34* matrix) : TSimpleMtx1(matrix, 256) {}
};
// The pellet swallowed, at the body joint.
class TOnyonEatAB : public TSimpleMtx2 {
 public:
  explicit TOnyonEatAB(const Matrix34* matrix) : TSimpleMtx2(matrix, 254, 255) {}
};
// A seed shot out, at a position.
class TOnyonLay : public TSimple2 {
 public:
  TOnyonLay() : TSimple2(257, 258) {}
};
// A breath puff at one of the three puff joints.
class TOnyonPuffPuff : public TSimpleMtx1 {
 public:
  explicit TOnyonPuffPuff(const Matrix34* matrix) : TSimpleMtx1(matrix, 260) {}
};
// The sparkle of the flower joint.
class TOnyonPuffKira : public TSimpleMtx1 {
 public:
  explicit TOnyonPuffKira(const Matrix34* matrix) : TSimpleMtx1(matrix, 259) {}
};

// --- pod ---

// The opening glow, made where the pod stands.
class TPodOpenA : public TForever {
 public:
  TPodOpenA() : TForever(385) {}
};
// The opening's second part on the pod's centre joint.
class TPodOpenB : public TChaseMtx {
 public:
  explicit TPodOpenB(const Matrix34* matrix = nullptr) : TChaseMtx(matrix, 386) {}
};
// The pod's light on the ground, turned with the pod.
class TPodSpot : public TChasePosYRot2 {
 public:
  TPodSpot(const Vector3f* position = nullptr, const float* faceDir = nullptr)
      : TChasePosYRot2(position, faceDir, 387, 388) {}
};
// The sparkle on the pod's centre joint.
class TPodKira : public TChaseMtx {
 public:
  explicit TPodKira(const Matrix34* matrix = nullptr) : TChaseMtx(matrix, 384) {}
};
// A pellet swallowed, at the pod's position.
class TPodGepu : public TSimple2 {
 public:
  TPodGepu() : TSimple2(382, 383) {}
};
// A pellet being drawn in, at the pod's position.
class TPodSuck : public TSimple2 {
 public:
  TPodSuck() : TSimple2(389, 390) {}
};

// --- ship ---

// The ship's light at its "start1" joint.
class TUfoSpot : public TChaseMtx2 {
 public:
  explicit TUfoSpot(const Matrix34* matrix = nullptr) : TChaseMtx2(matrix, 460, 461) {}
};
// The ring shown while a captain stands at the ship, at "start1".
class TUfoSpotact_ver01 : public TChaseMtx2 {
 public:
  explicit TUfoSpotact_ver01(const Matrix34* matrix = nullptr) : TChaseMtx2(matrix, 458, 459) {}
};
// The open hatch at "pmotion3".
class TUfoPodOpen : public TChaseMtx2 {
 public:
  explicit TUfoPodOpen(const Matrix34* matrix = nullptr) : TChaseMtx2(matrix, 454, 455) {}
};
// The beam drawing pellets in, at "start1".
class TUfoPodOpenSuck : public TChaseMtx {
 public:
  explicit TUfoPodOpenSuck(const Matrix34* matrix = nullptr) : TChaseMtx(matrix, 456) {}
};
// The gas drawn in at "in1" and blown out at "out" while the ship holds
// white or black plant creatures.
class TUfoGasIn : public TChaseMtx {
 public:
  explicit TUfoGasIn(const Matrix34* matrix = nullptr) : TChaseMtx(matrix, 450) {}
};
class TUfoGasOut : public TChaseMtx {
 public:
  explicit TUfoGasOut(const Matrix34* matrix = nullptr) : TChaseMtx(matrix, 451) {}
};
// A pellet arriving, once at "pmotion3".
class TUfoPodSuck : public TSimpleMtx1 {
 public:
  explicit TUfoPodSuck(const Matrix34* matrix) : TSimpleMtx1(matrix, 457) {}
};
// A pellet swallowed, at "pmotion3".
class TUfoPodGepu : public TSimpleMtx2 {
 public:
  explicit TUfoPodGepu(const Matrix34* matrix) : TSimpleMtx2(matrix, 452, 453) {}
};

}  // namespace efx
