// The studio's message adaptor and its creator.
#include "Quarto/QStudio/QStudioMessageAdaptor.h"

namespace QStudio_QMessage {

// The code is put together big-endian byte by byte, whatever the host order or alignment of
// `data`. The bytes 00 01 00 02 become setMessageCode(1, 2). Other data types and short data are
// ignored.
void TAdaptor_message::setMessage(std::uint32_t dataType, const void* data, std::uint32_t size) {
  if (dataType != QStudio::kDataNumber || size < 4 || mControl == nullptr) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  const std::uint32_t code = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  mControl->setMessageCode(code >> 16, code & 0xFFFF);
}

// False means the block is of another type or has no control to receive its messages. The adaptor
// is prepared with its object before the caller gets the pointer.
bool TCreateObject_base::create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) {
  *object = nullptr;
  if (block.type() != 0x514D5347u) return false;  // "QMSG"
  QMessage::TControl* control = getMessageControl(block);
  if (control == nullptr) return false;
  auto* adaptor = new TAdaptor_message(control);
  if (adaptor == nullptr) return true;
  auto* made = new QStudio::TObject_message(block, adaptor);
  if (made == nullptr) {
    delete adaptor;
    return true;
  }
  adaptor->prepare(made);
  *object = made;
  return true;
}

}  // namespace QStudio_QMessage
