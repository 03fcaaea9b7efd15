// File: Quarto/Q3D/Q3DMatBlock.h
//
// Material blocks of the colour, texture-coordinate-generation and
// pixel-engine kinds: each writes its part of a material's state into the
// current display list (load), remembers where its patchable commands
// start so it can rewrite them in place (patch), and writes selected parts
// again into a shape packet's diff list (diff). Null classes write
// nothing. A setter of a field a class lacks does nothing; its getter
// returns null or 0. Blocks are made with their model and never freed on
// their own. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DVD.h"

// Models a material's state as three families of blocks, each with a base class whose defaults
// stand for a missing feature and subclasses that add storage for what they support. A factory
// picks the class, setters or reset fill the fields, and load turns them into display-list
// commands. Patching depends on the stored offsets, so these must be in place, from load or from
// an offset setter, before patch runs. The counted sizes are constants per class and have to stay
// in step with what load writes. Pointers returned by getters lead into the block itself or to
// objects it merely refers to.
struct Q3DLightObj;
class Q3DTexMtx;

// Puts the first character in the top byte, so 'C','L','O','F' gives 0x434C4F46 on any host byte
// order. Being constexpr, the result can also serve as a case label. Pass plain ASCII: a negative
// char would sign-extend over the other bytes.
constexpr std::uint32_t Q3DTypeCode(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

struct Q3DColor {
  std::uint8_t r, g, b, a;
  // Builds the word by shifts instead of reading memory, so the host's byte order does not matter:
  // r 0x11, g 0x22, b 0x33, a 0x44 gives 0x11223344.
  std::uint32_t word() const {
    return static_cast<std::uint32_t>(r) << 24 | static_cast<std::uint32_t>(g) << 16 |
           static_cast<std::uint32_t>(b) << 8 | a;
  }
};

// The XF channel-control word as a channel description encodes it.
struct Q3DColorChannel {
  // Holds the description as encoded. written() is const and derives the hardware word separately,
  // so this value can be read back unadjusted.
  std::uint16_t mValue;
  static std::uint16_t encode(std::uint8_t enable, std::uint8_t matSrc, std::uint8_t lightMask,
                              std::uint8_t diffuseFn, std::uint8_t attnFn, std::uint8_t ambSrc);
  // The word as written: attenuation with specular select clears the
  // diffuse function, anything else forces spot select.
  std::uint32_t written() const;
};

struct Q3DNBTScale {
  std::uint8_t mEnabled;
  float mX, mY, mZ;
};

// No field has a default value here, so the holder must fill the structure before anything is
// written from it.
struct Q3DFogInfo {
  std::uint8_t mType;
  std::uint8_t mAdjEnable;
  std::uint16_t mCenter;
  float mStartZ, mEndZ, mNearZ, mFarZ;
  Q3DColor mColor;
  std::uint16_t mAdjTable[10];
};

struct Q3DAlphaComp {
  std::uint16_t mId;
  std::uint8_t mRef0, mRef1;
};

struct Q3DBlend {
  std::uint8_t mType, mSrcFactor, mDstFactor, mOp;
};

// Wrapping the id in its own type keeps it apart from the plain integers the other pixel-engine
// setters take.
struct Q3DZMode {
  std::uint16_t mId;
};

// ---- colour ----------------------------------------------------------------

class Q3DColorBlock {
 public:
  virtual void load();
  // The argument is only known as the base type and may be of another class, so its pointer
  // getters can return null for fields that class lacks.
  virtual void reset(Q3DColorBlock* other);
  // Rewrites commands at remembered offsets, so the list must already hold them at those places;
  // it cannot add commands.
  virtual void patch();
  virtual void patchMaterialColor();
  virtual void patchLight();
  virtual void diff(std::uint32_t flags);
  virtual void diffMaterialColor();
  virtual void diffLight();
  virtual std::uint32_t countDisplayListSize();
  // The only pure function of this base: it alone makes the class abstract, while everything else
  // has a default that a subclass may keep.
  virtual std::uint32_t getType() = 0;
  virtual void setMaterialColor(std::uint32_t, Q3DColor) {}
  virtual Q3DColor* getMaterialColor(std::uint32_t) { return nullptr; }
  virtual void setAmbientColor(std::uint32_t, Q3DColor) {}
  virtual Q3DColor* getAmbientColor(std::uint32_t) { return nullptr; }
  virtual void setColorChannelNum(std::uint8_t) {}
  virtual std::uint8_t getColorChannelNum() const { return 0; }
  virtual void setColorChannel(std::uint32_t, Q3DColorChannel) {}
  virtual Q3DColorChannel* getColorChannel(std::uint32_t) { return nullptr; }
  virtual void setLight(std::uint32_t, Q3DLightObj*) {}
  virtual Q3DLightObj* getLight(std::uint32_t) { return nullptr; }
  virtual void setCullMode(std::uint8_t) {}
  // Differs from the other defaults in not being 0: a block without a cull mode, such as the null
  // block, reports 2.
  virtual std::uint8_t getCullMode() const { return 2; }
  virtual std::uint32_t getMatColorOffset() const { return 0; }
  virtual std::uint32_t getColorChanOffset() const { return 0; }
  // Changes only the bookkeeping that patch relies on; no command in the list moves.
  virtual void setMatColorOffset(std::uint32_t) {}
  virtual void setColorChanOffset(std::uint32_t) {}
  virtual ~Q3DColorBlock();
};

class Q3DColorBlockNull : public Q3DColorBlock {
 public:
  std::uint32_t getType() override { return Q3DTypeCode('C', 'L', 'N', 'L'); }
  ~Q3DColorBlockNull() override;
};

// Stores material colours and channels but neither ambient colours nor lights. For those the base
// defaults remain, so setting them is silently ignored and getting them returns null.
class Q3DColorBlockLightOff : public Q3DColorBlock {
 public:
  Q3DColorBlockLightOff();
  void load() override;
  void reset(Q3DColorBlock* other) override;
  void patch() override;
  void patchMaterialColor() override;
  void patchLight() override;
  void diff(std::uint32_t flags) override;
  void diffMaterialColor() override;
  void diffLight() override;
  // The total matches two XF writes, each with a 5-byte header: two colours take 5 + 2 * 4 = 13
  // bytes and four channel words take 5 + 4 * 4 = 21, together 34. Writing more in load means
  // raising this number.
  std::uint32_t countDisplayListSize() override { return 34; }
  std::uint32_t getType() override { return Q3DTypeCode('C', 'L', 'O', 'F'); }
  void setMaterialColor(std::uint32_t i, Q3DColor c) override { mMatColor[i] = c; }
  Q3DColor* getMaterialColor(std::uint32_t i) override { return &mMatColor[i]; }
  // The count is not part of the 34 bytes above; the material's builder writes the channel count
  // itself, next to the gen mode.
  void setColorChannelNum(std::uint8_t n) override { mColorChanNum = n; }
  std::uint8_t getColorChannelNum() const override { return mColorChanNum; }
  void setColorChannel(std::uint32_t i, Q3DColorChannel c) override { mColorChannel[i] = c; }
  Q3DColorChannel* getColorChannel(std::uint32_t i) override { return &mColorChannel[i]; }
  void setCullMode(std::uint8_t m) override { mCullMode = m; }
  std::uint8_t getCullMode() const override { return mCullMode; }
  std::uint32_t getMatColorOffset() const override { return mMatColorOffset; }
  std::uint32_t getColorChanOffset() const override { return mColorChanOffset; }
  void setMatColorOffset(std::uint32_t o) override { mMatColorOffset = o; }
  void setColorChanOffset(std::uint32_t o) override { mColorChanOffset = o; }
  ~Q3DColorBlockLightOff() override;

  Q3DColor mMatColor[2];
  std::uint8_t mColorChanNum = 0;
  Q3DColorChannel mColorChannel[4];
  std::uint8_t mCullMode = 0;
  std::uint32_t mMatColorOffset = 0;
  std::uint32_t mColorChanOffset = 0;
};

// Extends the unlit block with ambient colours and replaces load and reset to include them; patch
// and diff are inherited unchanged.
class Q3DColorBlockAmbientOn : public Q3DColorBlockLightOff {
 public:
  Q3DColorBlockAmbientOn();
  void load() override;
  void reset(Q3DColorBlock* other) override;
  // 13 bytes more than the base class's 34: one further 5-byte header and two 4-byte ambient
  // colours.
  std::uint32_t countDisplayListSize() override { return 47; }
  std::uint32_t getType() override { return Q3DTypeCode('C', 'L', 'A', 'B'); }
  void setAmbientColor(std::uint32_t i, Q3DColor c) override { mAmbColor[i] = c; }
  Q3DColor* getAmbientColor(std::uint32_t i) override { return &mAmbColor[i]; }
  ~Q3DColorBlockAmbientOn() override;

  Q3DColor mAmbColor[2];
};

// Derives directly from Q3DColorBlock, not from the two classes above, and repeats their fields. A
// change to the shared fields or accessors there must be made here as well.
class Q3DColorBlockLightOn : public Q3DColorBlock {
 public:
  Q3DColorBlockLightOn();
  void load() override;
  void reset(Q3DColorBlock* other) override;
  void patch() override;
  void patchMaterialColor() override;
  void patchLight() override;
  void diff(std::uint32_t flags) override;
  void diffMaterialColor() override;
  void diffLight() override;
  // The 47 bytes of the ambient block plus 8 * 72 = 576 for eight lights. The count assumes all
  // eight slots are used, however many are set.
  std::uint32_t countDisplayListSize() override { return 623; }
  std::uint32_t getType() override { return Q3DTypeCode('C', 'L', 'O', 'N'); }
  void setMaterialColor(std::uint32_t i, Q3DColor c) override { mMatColor[i] = c; }
  Q3DColor* getMaterialColor(std::uint32_t i) override { return &mMatColor[i]; }
  void setAmbientColor(std::uint32_t i, Q3DColor c) override { mAmbColor[i] = c; }
  Q3DColor* getAmbientColor(std::uint32_t i) override { return &mAmbColor[i]; }
  void setColorChannelNum(std::uint8_t n) override { mColorChanNum = n; }
  std::uint8_t getColorChannelNum() const override { return mColorChanNum; }
  void setColorChannel(std::uint32_t i, Q3DColorChannel c) override { mColorChannel[i] = c; }
  Q3DColorChannel* getColorChannel(std::uint32_t i) override { return &mColorChannel[i]; }
  // Keeps the pointer, not a copy, so the light must live as long as the block may load or diff
  // it. Slots start out null, and i must be 0 to 7.
  void setLight(std::uint32_t i, Q3DLightObj* l) override { mLight[i] = l; }
  Q3DLightObj* getLight(std::uint32_t i) override { return mLight[i]; }
  void setCullMode(std::uint8_t m) override { mCullMode = m; }
  std::uint8_t getCullMode() const override { return mCullMode; }
  std::uint32_t getMatColorOffset() const override { return mMatColorOffset; }
  std::uint32_t getColorChanOffset() const override { return mColorChanOffset; }
  void setMatColorOffset(std::uint32_t o) override { mMatColorOffset = o; }
  void setColorChanOffset(std::uint32_t o) override { mColorChanOffset = o; }
  ~Q3DColorBlockLightOn() override;

  Q3DColor mMatColor[2];
  Q3DColor mAmbColor[2];
  std::uint8_t mColorChanNum = 0;
  Q3DColorChannel mColorChannel[4];
  Q3DLightObj* mLight[8] = {};
  std::uint8_t mCullMode = 0;
  std::uint32_t mMatColorOffset = 0;
  std::uint32_t mColorChanOffset = 0;

 private:
  void loadLights();
};

// ---- texture-coordinate generation -----------------------------------------

class Q3DTexGenBlock {
 public:
  virtual void reset(Q3DTexGenBlock* other);
  // Texture-matrix calculation from the model matrix `m` each frame: with
  // the 3D state's view, without it, and the two post-transform forms.
  virtual void calc(const float[3][4]) {}
  virtual void calcWithoutView(const float[3][4]) {}
  virtual void calcPost(const float[3][4]) {}
  virtual void calcPostWithoutView(const float[3][4]) {}
  // Pure here, unlike in the colour family, so even the null block has to spell out its empty
  // bodies.
  virtual void load() = 0;
  virtual void patch() = 0;
  virtual void diff(std::uint32_t flags) = 0;
  virtual void diffTexMtx() = 0;
  virtual void diffTexGen() = 0;
  virtual std::uint32_t countDisplayListSize();
  virtual std::uint32_t getType() = 0;
  virtual void setTexGenNum(std::uint32_t) {}
  virtual std::uint32_t getTexGenNum() const { return 0; }
  virtual void setTexCoord(std::uint32_t, const Q3DTexCoordGen*) {}
  virtual Q3DTexCoordGen* getTexCoord(std::uint32_t) { return nullptr; }
  // Passes a pointer that the block stores without taking ownership, whereas the texgen
  // descriptions are held by value in mTexCoord.
  virtual void setTexMtx(std::uint32_t, Q3DTexMtx*) {}
  virtual Q3DTexMtx* getTexMtx(std::uint32_t) { return nullptr; }
  virtual void setNBTScale(const Q3DNBTScale&) {}
  virtual Q3DNBTScale* getNBTScale() { return nullptr; }
  virtual std::uint32_t getTexMtxOffset() const { return 0; }
  virtual void setTexMtxOffset(std::uint32_t) {}
  virtual ~Q3DTexGenBlock();
};

class Q3DTexGenBlockNull : public Q3DTexGenBlock {
 public:
  void load() override {}
  void patch() override {}
  void diff(std::uint32_t) override {}
  void diffTexMtx() override {}
  void diffTexGen() override {}
  std::uint32_t getType() override { return Q3DTypeCode('T', 'G', 'N', 'L'); }
  ~Q3DTexGenBlockNull() override;
};

class Q3DTexGenBlockPatched : public Q3DTexGenBlock {
 public:
  Q3DTexGenBlockPatched();
  void reset(Q3DTexGenBlock* other) override;
  // Writes nothing, although the class reports a size: it serves a list whose commands already
  // exist. Since load therefore records no offset, mTexMtxOffset has to come from setTexMtxOffset
  // before patch is used.
  void load() override {}
  void patch() override;
  void diff(std::uint32_t flags) override;
  void diffTexMtx() override;
  void diffTexGen() override;
  // Room for eight texture matrices of 53 bytes: a 5-byte XF header and twelve 4-byte floats each,
  // 8 * 53 = 424.
  std::uint32_t countDisplayListSize() override { return 424; }
  std::uint32_t getType() override { return Q3DTypeCode('T', 'G', 'P', 'T'); }
  void setTexGenNum(std::uint32_t n) override { mTexGenNum = n; }
  std::uint32_t getTexGenNum() const override { return mTexGenNum; }
  void setTexCoord(std::uint32_t i, const Q3DTexCoordGen* g) override;
  Q3DTexCoordGen* getTexCoord(std::uint32_t i) override { return &mTexCoord[i]; }
  void setTexMtx(std::uint32_t i, Q3DTexMtx* m) override { mTexMtx[i] = m; }
  Q3DTexMtx* getTexMtx(std::uint32_t i) override { return mTexMtx[i]; }
  void calc(const float m[3][4]) override;
  void calcWithoutView(const float m[3][4]) override;
  void calcPost(const float m[3][4]) override;
  void calcPostWithoutView(const float m[3][4]) override;
  std::uint32_t getTexMtxOffset() const override { return mTexMtxOffset; }
  void setTexMtxOffset(std::uint32_t o) override { mTexMtxOffset = o; }
  ~Q3DTexGenBlockPatched() override;

  // Stored without a check against the eight slots below, so the caller must keep it at 8 or less.
  std::uint32_t mTexGenNum = 0;
  Q3DTexCoordGen mTexCoord[8];
  // Null marks a slot without a matrix, which loadTexMtx passes over, so gaps between set slots
  // are allowed.
  Q3DTexMtx* mTexMtx[8] = {};
  std::uint32_t mTexMtxOffset = 0;

 protected:
  // Texture matrices 0 to count - 1 that are set and not identity.
  void loadTexMtx(std::uint32_t count);
};

// Adds a real load to the patched block, so it can build a list from nothing, and holds an NBT
// scale.
class Q3DTexGenBlockBasic : public Q3DTexGenBlockPatched {
 public:
  Q3DTexGenBlockBasic();
  void reset(Q3DTexGenBlock* other) override;
  void load() override;
  void patch() override;
  // The 424 bytes for matrices plus 74 for the texgens: two XF writes of eight words, 2 * (5 + 8 *
  // 4) = 74.
  std::uint32_t countDisplayListSize() override { return 498; }
  std::uint32_t getType() override { return Q3DTypeCode('T', 'G', 'B', 'C'); }
  void setNBTScale(const Q3DNBTScale& s) override { mNBTScale = s; }
  Q3DNBTScale* getNBTScale() override { return &mNBTScale; }
  ~Q3DTexGenBlockBasic() override;

  // Starts disabled with unit factors, so enabling it alone does not change the scale. The
  // material applies it in its own load, apart from the display list.
  Q3DNBTScale mNBTScale{0, 1.0f, 1.0f, 1.0f};
};

// Inherits the eight-slot arrays but counts space for only four texgens, so mTexGenNum must not
// exceed 4 when this class is loaded.
class Q3DTexGenBlock4 : public Q3DTexGenBlockBasic {
 public:
  void reset(Q3DTexGenBlock* other) override;
  void load() override;
  void patch() override;
  // Half of each variable part of the basic block: 4 * 53 = 212 for matrices and 2 * (5 + 4 * 4) =
  // 42 for texgens, together 254.
  std::uint32_t countDisplayListSize() override { return 254; }
  std::uint32_t getType() override { return Q3DTypeCode('T', 'G', 'B', '4'); }
  ~Q3DTexGenBlock4() override;
};

// ---- pixel engine ------------------------------------------------------------

class Q3DPEBlock {
 public:
  virtual void reset(Q3DPEBlock* other);
  // Only load and getType are required of a subclass. Blocks with fixed state override little else
  // and keep the base's patch and diff.
  virtual void load() = 0;
  virtual void patch();
  virtual void diff(std::uint32_t flags);
  virtual std::uint32_t countDisplayListSize();
  virtual std::uint32_t getType() = 0;
  // There is no matching setter: fog is edited through this pointer, which is null for blocks
  // without fog.
  virtual Q3DFogInfo* getFog() { return nullptr; }
  virtual void setAlphaComp(const Q3DAlphaComp&) {}
  virtual Q3DAlphaComp* getAlphaComp() { return nullptr; }
  virtual void setBlend(const Q3DBlend&) {}
  virtual Q3DBlend* getBlend() { return nullptr; }
  virtual void setZMode(Q3DZMode) {}
  virtual Q3DZMode* getZMode() { return nullptr; }
  virtual void setZCompLoc(std::uint8_t) {}
  virtual std::uint8_t getZCompLoc() const { return 0; }
  virtual void setDither(std::uint8_t) {}
  virtual std::uint8_t getDither() const { return 0; }
  virtual std::uint32_t getFogOffset() const { return 0; }
  virtual void setFogOffset(std::uint32_t) {}
  virtual ~Q3DPEBlock();
};

class Q3DPEBlockNull : public Q3DPEBlock {
 public:
  void load() override {}
  std::uint32_t getType() override { return Q3DTypeCode('P', 'E', 'N', 'L'); }
  ~Q3DPEBlockNull() override;
};

// The three fixed-state classes.
class Q3DPEBlockOpa : public Q3DPEBlock {
 public:
  void load() override;
  // The same 30 bytes as the other fixed-state classes and the FogOff block. None of the
  // fixed-state classes stores fields, so setters called on them have no effect and their state
  // cannot be changed per material.
  std::uint32_t countDisplayListSize() override { return 30; }
  std::uint32_t getType() override { return Q3DTypeCode('P', 'E', 'O', 'P'); }
  ~Q3DPEBlockOpa() override;
};

class Q3DPEBlockTexEdge : public Q3DPEBlock {
 public:
  void load() override;
  std::uint32_t countDisplayListSize() override { return 30; }
  std::uint32_t getType() override { return Q3DTypeCode('P', 'E', 'E', 'D'); }
  ~Q3DPEBlockTexEdge() override;
};

class Q3DPEBlockXlu : public Q3DPEBlock {
 public:
  void load() override;
  std::uint32_t countDisplayListSize() override { return 30; }
  std::uint32_t getType() override { return Q3DTypeCode('P', 'E', 'X', 'L'); }
  ~Q3DPEBlockXlu() override;
};

// Makes the state that the fixed classes hard-code adjustable per material. Fog stays out: getFog
// still returns null.
class Q3DPEBlockFogOff : public Q3DPEBlock {
 public:
  Q3DPEBlockFogOff();
  void reset(Q3DPEBlock* other) override;
  void load() override;
  void diff(std::uint32_t flags) override;
  // Not virtual, unlike diff, so a subclass changes the outcome by overriding diff and can still
  // call this part as it is.
  void diffBlend();
  // 25 of these bytes are the blend state written by Q3DPEBlockWriteBlendState, which leaves 5 for
  // the rest of load.
  std::uint32_t countDisplayListSize() override { return 30; }
  std::uint32_t getType() override { return Q3DTypeCode('P', 'E', 'F', 'G'); }
  void setAlphaComp(const Q3DAlphaComp& a) override { mAlphaComp = a; }
  Q3DAlphaComp* getAlphaComp() override { return &mAlphaComp; }
  void setBlend(const Q3DBlend& b) override { mBlend = b; }
  Q3DBlend* getBlend() override { return &mBlend; }
  void setZMode(Q3DZMode z) override { mZMode = z; }
  Q3DZMode* getZMode() override { return &mZMode; }
  void setZCompLoc(std::uint8_t z) override { mZCompLoc = z; }
  std::uint8_t getZCompLoc() const override { return mZCompLoc; }
  void setDither(std::uint8_t d) override { mDither = d; }
  std::uint8_t getDither() const override { return mDither; }
  ~Q3DPEBlockFogOff() override;

  Q3DAlphaComp mAlphaComp{0xFFFF, 0, 0};
  // Initial values in member order: type 1, source factor 4, destination factor 5, op 5.
  Q3DBlend mBlend{1, 4, 5, 5};
  Q3DZMode mZMode{0xFFFF};
  std::uint8_t mZCompLoc = 0xFF;
  // A new block starts with 1, while the base getter reports 0 for classes without the field.
  std::uint8_t mDither = 1;
};

// Adds fog to the FogOff block, and with it an offset and a patch of its own, so that fog can be
// rewritten in a finished list.
class Q3DPEBlockFull : public Q3DPEBlockFogOff {
 public:
  Q3DPEBlockFull();
  void reset(Q3DPEBlock* other) override;
  void load() override;
  void patch() override;
  void diff(std::uint32_t flags) override;
  void diffFog();
  // 55 bytes more than the FogOff block's 30, needed for the fog commands.
  std::uint32_t countDisplayListSize() override { return 85; }
  std::uint32_t getType() override { return Q3DTypeCode('P', 'E', 'F', 'L'); }
  // Gives direct access to the stored fog. Edits made through it reach a display list only when
  // load, patch or diff next writes the fog.
  Q3DFogInfo* getFog() override { return &mFog; }
  std::uint32_t getFogOffset() const override { return mFogOffset; }
  void setFogOffset(std::uint32_t o) override { mFogOffset = o; }
  ~Q3DPEBlockFull() override;

  Q3DFogInfo mFog;
  std::uint32_t mFogOffset = 0;
};

// Writes the alpha compare, blend, z mode and z compare location of a
// FogOff or Full block (25 bytes).
void Q3DPEBlockWriteBlendState(const Q3DPEBlockFogOff& block);

// Creation by kind (material creation flags): null when no class fits.
namespace Q3DMatBlockFactory {
// A null result means that no class fits, which is not the same as a null block: the latter can be
// called like any other, so test the pointer before use.
Q3DColorBlock* newColorBlock(std::uint32_t kind);
Q3DTexGenBlock* newTexGenBlock(std::uint32_t kind);
// Takes the draw mode as a second input, so the kind flags alone do not describe the request.
Q3DPEBlock* newPEBlock(std::uint32_t kind, std::uint8_t drawMode);
}  // namespace Q3DMatBlockFactory
