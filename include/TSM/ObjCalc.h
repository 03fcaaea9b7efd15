// File: TSM/ObjCalc.h
//
// The listener choice: which of the sound system's listeners (one per
// captain's screen) hears a position or a sound object. One calculator
// lives while an objects scene lives; a split-screen scene makes the
// two-player kind, every other scene the single one. During a cut scene
// (mode 1) everything goes to listener 0. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "TSSystem/TSCommon.h"
#include "vesper/mtx/types.h"

namespace TSM {

class ObjBase;

class ObjCalcBase : public QKRHeapObject, public TSSystem::SingletonBase<ObjCalcBase> {
 public:
  enum Mode : std::int32_t { kNormal = 0, kCutScene = 1 };

  ObjCalcBase() { registerInstance(this); }
  ~ObjCalcBase() override { unregisterInstance(this); }
  virtual void calcListener(const Vec& position, std::uint8_t* listener) = 0;
  virtual void calcListener(ObjBase* object, std::uint8_t* listener) = 0;
  virtual void setMode(std::int32_t mode) { mMode = mode; }
  virtual bool isOneListener() { return true; }

  // The instance (fatal when there is none).
  static ObjCalcBase* get();

  std::int32_t mMode = kNormal;
};

class ObjCalc_SingleGame : public ObjCalcBase {
 public:
  void calcListener(const Vec&, std::uint8_t* listener) override { *listener = mListener; }
  void calcListener(ObjBase*, std::uint8_t* listener) override { *listener = mListener; }
  void setListener(std::uint8_t listener) { mListener = listener; }

  std::uint8_t mListener = 0;
};

class ObjCalc_2PGame : public ObjCalcBase {
 public:
  // The nearer of the first two captains (ties to the second); with one
  // captain left, 1 from 1000 units on.
  void calcListener(const Vec& position, std::uint8_t* listener) override;
  // The listener the object's creature keeps for itself.
  void calcListener(ObjBase* object, std::uint8_t* listener) override;
  bool isOneListener() override { return false; }
};

// The listener for a position / an object through the instance.
std::uint8_t listenerFor(const Vec& position);
std::uint8_t listenerFor(ObjBase* object);

}  // namespace TSM
