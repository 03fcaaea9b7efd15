// File: Quarto/QStudio/QStudioMessageAdaptor.h
//
// The studio's message adaptor: a cut scene's message object chooses the
// message of a message control, whose sequence processor then plays it.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QMessage/QMessageControl.h"
#include "Quarto/QStudio/QStudioControl.h"

namespace QStudio_QMessage {

class TAdaptor_message : public QStudio::TAdaptor_message {
 public:
  explicit TAdaptor_message(QMessage::TControl* control) : mControl(control) {}
  // Number (25): the big-endian message code, group in the high 16 bits.
  void setMessage(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  QMessage::TControl* mControl;
};

// Handles "QMSG" blocks for which getMessageControl gives a control.
class TCreateObject_base : public QStudio::TCreateObject {
 public:
  bool create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) override;
  virtual QMessage::TControl* getMessageControl(const QStudio::stb::TBlock& block) = 0;
};

class TCreateObject : public TCreateObject_base {
 public:
  explicit TCreateObject(QMessage::TControl* control) : mControl(control) {}
  QMessage::TControl* getMessageControl(const QStudio::stb::TBlock&) override { return mControl; }
  QMessage::TControl* mControl;
};

}  // namespace QStudio_QMessage
