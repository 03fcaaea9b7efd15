// File: Quarto/Q3D/Q3DVtxColorCalc.h
//
// Writes a vertex-colour animation's colours into a model instance's
// vertex colours each tick: the two colour arrays of the instance's
// vertex buffer swap, every animated colour goes to its vertex-colour
// indices in the array that is now first, and that array becomes the one
// the shapes draw. The game owns the calculator; it owns nothing. Game
// thread only.
#pragma once

#include <cstdint>

class Q3DAnmVtxColor;
class Q3DModel;
class Q3DVertexBuffer;

class Q3DVtxColorCalc {
 public:
  static constexpr std::uint32_t kEnabled = 0x1;

  virtual void calc(Q3DVertexBuffer* buffer);
  virtual ~Q3DVtxColorCalc();
  // calc on the model's vertex buffer.
  void calcModel(Q3DModel* model);

  std::uint32_t mFlags = 0;
  Q3DAnmVtxColor* mAnm = nullptr;
};
