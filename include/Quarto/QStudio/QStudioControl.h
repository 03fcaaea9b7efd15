// File: Quarto/QStudio/QStudioControl.h
//
// The kit's cut-scene studio on top of the sequence layer: the control
// (frame length, the scene's function values and its placement in the
// world), the parser that also reads the embedded function-value block,
// the factory that asks its creators for objects, and the studio objects
// whose command paragraphs set their adaptor's variables or call its
// operations.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QStudio/QStudioAdaptor.h"
#include "Quarto/QStudio/QStudioFvb.h"
#include "Quarto/QStudio/QStudioStb.h"

namespace QStudio {

class TControl : public stb::TControl {
 public:
  TControl() = default;

  // Placement of the scene: a rotation about Y by the angle (degrees) and
  // the translation; the get form is its inverse.
  void setTransformOnSet(const float* translation, float angle);
  void setTransformOnGet(const float* translation, float angle);
  // Out = matrix x (x, y, z, 1).
  static void transformPosition(const float (&matrix)[3][4], const float* in, float* out);

  fvb::TControl& getFunctionValueControl() { return mFunctionValues; }

  double mSecondsPerFrame = 0;
  fvb::TControl mFunctionValues;
  bool mTransformOnSet = false;
  float mSetTranslation[3] = {0, 0, 0};
  float mSetAngle = 0;
  float mSetMatrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  bool mTransformOnGet = false;
  float mGetTranslation[3] = {0, 0, 0};
  float mGetAngle = 0;
  float mGetMatrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

class TParse : public stb::TParse {
 public:
  explicit TParse(TControl* control) : stb::TParse(control), mFunctionValueParse(&control->mFunctionValues) {}
  ~TParse() override;

  // The file must stay writable: the function-value block is converted to
  // host order in place.
  bool parse(std::uint8_t* data, std::uint32_t size, std::uint32_t flags);

  bool parseHeaderNext(const std::uint8_t* header, std::uint32_t flags) override;
  bool parseBlockNext(const stb::TBlock& block, std::uint32_t flags) override;

 private:
  fvb::TParse mFunctionValueParse;
  std::uint8_t* mWritable = nullptr;
};

class TCreateObject {
 public:
  virtual ~TCreateObject();
  // True when this creator handles the block; *object may then still be
  // null (handled, but no object).
  virtual bool create(stb::TObject** object, const stb::TBlock& block) = 0;
  TCreateObject* mNext = nullptr;
};

class TFactory : public stb::TFactory, public fvb::TFactory {
 public:
  void appendCreateObject(TCreateObject* creator);
  stb::TObject* create(const stb::TBlock& block) override;
  using fvb::TFactory::create;

 private:
  TCreateObject* mHead = nullptr;
  TCreateObject* mTail = nullptr;
};

class TObject : public stb::TObject {
 public:
  // Takes ownership of the adaptor.
  TObject(const stb::TBlock& block, TAdaptor* adaptor) : stb::TObject(block), mAdaptor(adaptor) {}
  ~TObject() override;
  void onBegin() override;
  void onEnd() override;
  void onWait(std::uint32_t frames) override;
  void onData(const void* identifier, std::uint32_t identifierLength, const void* data, std::uint32_t size) override;

  TAdaptor* getAdaptor() const { return mAdaptor; }
  // The studio control this object belongs to, or null.
  TControl* getStudioControl() const;

 protected:
  TAdaptor* mAdaptor;
};

class TObject_actor : public TObject {
 public:
  TObject_actor(const stb::TBlock& block, TAdaptor_actor* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

class TObject_camera : public TObject {
 public:
  TObject_camera(const stb::TBlock& block, TAdaptor_camera* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

class TObject_light : public TObject {
 public:
  TObject_light(const stb::TBlock& block, TAdaptor_light* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

class TObject_ambientLight : public TObject {
 public:
  TObject_ambientLight(const stb::TBlock& block, TAdaptor_ambientLight* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

class TObject_fog : public TObject {
 public:
  TObject_fog(const stb::TBlock& block, TAdaptor_fog* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

class TObject_sound : public TObject {
 public:
  TObject_sound(const stb::TBlock& block, TAdaptor_sound* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

class TObject_message : public TObject {
 public:
  TObject_message(const stb::TBlock& block, TAdaptor_message* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

class TObject_particle : public TObject {
 public:
  TObject_particle(const stb::TBlock& block, TAdaptor_particle* adaptor) : TObject(block, adaptor) {}
  void onParagraph(std::uint32_t type, const void* data, std::uint32_t size) override;
};

}  // namespace QStudio
