// File: T2QME/messageObj.h
//
// The game's message control: one sequence processor and one rendering
// processor over the manager's message data; the object screens, cut scenes
// and movies hold. Construct, call initialize once, select a message, then
// update and draw it once a frame. Status bit 1 tells that the message has
// run to its end. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QMessage/QMessageControl.h"

class Controller;
class QUTFont;
class Q2DGrafContext;

namespace T2QME {

class TReference;
class TSequenceProcessor;
class TRenderingProcessor;

class TControl : public QMessage::TControl, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kRunning = 1u << 0;
  static constexpr std::uint32_t kEnded = 1u << 1;

  TControl();
  ~TControl() override;

  // The two-stage set-up every owner calls after construction; answers
  // onInit's result.
  bool initialize();

  virtual void reset();
  virtual bool update(Controller* pad1, Controller* pad2);
  // One sequence step, the renderer's tick and the status flags; whether
  // the message is still running.
  virtual bool process();
  virtual void draw(const float (*paneMtx)[4], const float (*viewMtx)[4]);
  virtual void drawDefault(Q2DGrafContext* graph);
  virtual bool selectByPackedText(std::uint64_t value);
  virtual bool selectByText(const char* text);
  virtual bool selectById(std::uint32_t id, std::uint32_t subId);
  // Resource index in the high 16 bits, entry index in the low 16.
  virtual bool selectByCode(std::uint32_t code);
  virtual bool selectByEntry(std::uint32_t resource, std::uint32_t entry);
  virtual bool onInit() { return true; }
  virtual TReference* getReference();
  virtual QMessage::TResourceContainer* getResourceContainer();
  virtual TSequenceProcessor* createSequenceProcessor();
  virtual TRenderingProcessor* createRenderingProcessor();

  bool setPads(Controller* pad1, Controller* pad2);
  void setFont(QUTFont* font);
  // Null stands for the manager's ruby font.
  void setRubyFont(QUTFont* font);
  void setTextOrigin(int x, int y);

  TSequenceProcessor* getSequence() const { return mSequenceProcessor; }
  TRenderingProcessor* getRenderer() const { return mRenderer; }
  std::uint32_t getStatus() const { return mStatus; }

  TReference* mReference = nullptr;
  TSequenceProcessor* mSequenceProcessor = nullptr;
  TRenderingProcessor* mRenderer = nullptr;
  QMessage::TResourceContainer* mContainer = nullptr;
  float mWord = 0.0f;
  std::uint32_t mStatus = 0;
};

}  // namespace T2QME
