// File: Quarto/Q2D/Q2DGrafContext.h
//
// 2D drawing contexts: where 2D drawing lands (viewport and scissor in
// screen units), the projection (orthographic or perspective), the view
// matrix, the fixed 2D render state, four corner colours with the blend
// settings they imply, and a line width. Contexts own nothing and are
// copied by value; the pane tree copies one per visible pane to clip it.
// Every viewport, scissor and projection goes through the port's
// widescreen hooks. Game thread only.
#pragma once

#include <cstdint>

// A box in layout or screen units; x1 and y1 are exclusive edges.
struct Q2DBox {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;

  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool isEmpty() const { return x1 < x0 || y1 < y0; }
};

// One blend setting: type, source factor, destination factor.
struct Q2DBlend {
  std::uint8_t type, src, dst;
};

class Q2DGrafContext {
 public:
  Q2DGrafContext(float x, float y, float width, float height);
  virtual ~Q2DGrafContext();
  Q2DGrafContext(const Q2DGrafContext&) = default;
  Q2DGrafContext& operator=(const Q2DGrafContext&) = default;

  // Bounds and scissor box become (x, y, x + width, y + height).
  virtual void place(float x, float y, float width, float height);
  virtual void place(const Q2DBox& box);
  // Scissor, fixed 2D state, then the viewport; derived contexts then load
  // their projection.
  virtual void setPort();
  virtual void setup2D();
  // Clamps the scissor box to 0..1024 and sets it (an empty box sets the
  // empty scissor).
  virtual void setScissor();
  // 0 base, 1 orthographic, 2 perspective.
  virtual int getGrafType() const { return 0; }
  virtual void setLookat() {}

  void setScissorBox(const Q2DBox& box) { mScissorBounds = box; }
  // Top-left, top-right, bottom-left, bottom-right (0xRRGGBBAA each).
  void setColor(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br);
  void setColor(std::uint32_t colour) { setColor(colour, colour, colour, colour); }
  void setLineWidth(std::uint8_t width);

  void fillBox(const Q2DBox& box);
  void drawFrame(const Q2DBox& box);
  void line(float x0, float y0, float x1, float y1);
  void lineTo(float x, float y);
  void moveTo(float x, float y) { mPrevX = x, mPrevY = y; }

  const Q2DBox& getBounds() const { return mBounds; }
  const Q2DBox& getScissorBounds() const { return mScissorBounds; }
  const Q2DBlend& getBlend1() const { return mBlend1; }
  const Q2DBlend& getBlend2() const { return mBlend2; }
  const Q2DBlend& getBlend4() const { return mBlend4; }
  std::uint8_t getLineWidth() const { return mLineWidth; }
  const float (*getViewMtx() const)[4] { return mViewMtx; }

 protected:
  void loadViewMtx() const;

  Q2DBox mBounds;
  Q2DBox mScissorBounds;
  std::uint32_t mColorTL, mColorTR, mColorBL, mColorBR;
  std::uint8_t mLineWidth;
  float mPrevX = 0.0f, mPrevY = 0.0f;
  float mProjection[4][4] = {};
  float mViewMtx[3][4] = {};
  Q2DBlend mBlend1{}, mBlend2{}, mBlend4{};
};

class Q2DOrthoGraph : public Q2DGrafContext {
 public:
  Q2DOrthoGraph();
  // Orthographic box (0, 0, width, height), near = -farArg, far = -nearArg.
  Q2DOrthoGraph(float x, float y, float width, float height, float nearArg, float farArg);
  ~Q2DOrthoGraph() override;

  void setPort() override;
  int getGrafType() const override { return 1; }
  void setLookat() override;

  void setOrtho(const Q2DBox& box, float nearArg, float farArg);
  // The box in orthographic units mapped to screen units and clipped to
  // the scissor box; may come out empty.
  void scissorBounds(Q2DBox* out, const Q2DBox& box) const;
  const Q2DBox& getOrtho() const { return mOrtho; }
  float getNear() const { return mNear; }
  float getFar() const { return mFar; }

 private:
  Q2DBox mOrtho;
  float mNear = 0.0f, mFar = 0.0f;
};

class Q2DPerspGraph : public Q2DGrafContext {
 public:
  Q2DPerspGraph();
  ~Q2DPerspGraph() override;

  void setPort() override;
  int getGrafType() const override { return 2; }
  void setLookat() override;

  void set(float fovy, float nearZ, float farZ);
  // Held within 1..179 degrees.
  void setFovy(float fovy);
  float getFovy() const { return mFovy; }
  float getNear() const { return mNear; }
  float getFar() const { return mFar; }
  float getDistance() const { return mDistance; }

 private:
  float mFovy = 60.0f, mNear = 1.0f, mFar = 1000.0f, mDistance = 0.0f;
};

// Flat-colour drawing with the viewport, projection and render state that
// are current, an identity view matrix and the given colours.
void Q2DFillBox(const Q2DBox& box, std::uint32_t colour);
void Q2DFillBox(const Q2DBox& box, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                std::uint32_t br);
void Q2DFillRect(float x, float y, float width, float height, std::uint32_t colour);
void Q2DFillRect(float x, float y, float width, float height, std::uint32_t tl, std::uint32_t tr,
                 std::uint32_t bl, std::uint32_t br);
void Q2DDrawFrame(const Q2DBox& box, std::uint32_t colour, std::uint8_t lineWidth);
void Q2DDrawFrame(float x, float y, float width, float height, std::uint32_t colour,
                  std::uint8_t lineWidth);
void Q2DDrawLine(float x0, float y0, float x1, float y1, std::uint32_t colour,
                 std::uint8_t lineWidth);
