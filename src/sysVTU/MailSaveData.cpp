// The mail save record.
#include "sysVTU/MailSaveData.h"

#include "sysCommonU/Stream.h"

namespace Game {

// Starts the record with mFirst at 0 and mSecond at 0xFF; read and write both take mFirst before
// mSecond, an order saved data depends on.
MailSaveData::MailSaveData() {
  for (std::uint8_t& b : mFirst) b = 0;
  for (std::uint8_t& b : mSecond) b = 0xFF;
}

void MailSaveData::read(Stream& stream) {
  for (std::uint8_t& b : mFirst) b = stream.readByte();
  for (std::uint8_t& b : mSecond) b = stream.readByte();
}

void MailSaveData::write(Stream& stream) {
  for (std::uint8_t b : mFirst) stream.writeByte(b);
  for (std::uint8_t b : mSecond) stream.writeByte(b);
}

}  // namespace Game
