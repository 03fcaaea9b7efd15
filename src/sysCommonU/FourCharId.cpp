// Four-character keys: text and value forms and their stream forms.
#include <cstring>

#include "sysCommonU/Parameters.h"
#include "sysCommonU/Stream.h"

// Keeps a four-character key in two forms that must agree: a 32-bit value with the first character
// in its top byte, and a terminated string. The other setters and the stream reader all end in
// this function, which rebuilds the string from the value, so 0x41424344 gives "ABCD".
void FourCharId::setID(std::uint32_t id) {
  mId = id;
  for (int i = 0; i < 4; ++i) mStr[i] = static_cast<char>(id >> (24 - 8 * i));
  mStr[4] = '\0';
}

void FourCharId::setID(char a, char b, char c, char d) {
  setID((std::uint32_t{static_cast<std::uint8_t>(a)} << 24) |
        (std::uint32_t{static_cast<std::uint8_t>(b)} << 16) |
        (std::uint32_t{static_cast<std::uint8_t>(c)} << 8) | std::uint32_t{static_cast<std::uint8_t>(d)});
}

void FourCharId::setText(const char* text) {
  char bytes[4] = {0, 0, 0, 0};
  // Shorter text leaves zero bytes at the end of the key; characters past the fourth are ignored.
  for (int i = 0; i < 4 && text[i] != '\0'; ++i) bytes[i] = text[i];
  setID(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void FourCharId::read(Stream& stream) {
  if (stream.isText()) {
    // The token buffer's first four bytes, whatever the token's length.
    const char* token = stream.getNextToken();
    setID(token[0], token[1], token[2], token[3]);
    return;
  }
  std::uint32_t id = 0;
  // The binary form is low byte first, so "ABCD" lies in the stream as D, C, B, A; write uses the
  // same order.
  for (int i = 0; i < 4; ++i) id |= std::uint32_t{stream.readByte()} << (8 * i);
  setID(id);
}

void FourCharId::write(Stream& stream) const {
  if (stream.isText()) {
    stream.printf("{%s} ", mStr);
    return;
  }
  for (int i = 0; i < 4; ++i) stream.writeByte(static_cast<std::uint8_t>(mId >> (8 * i)));
}

bool FourCharId::matchWildcard(std::uint32_t id, char wildcard) const {
  for (int i = 0; i < 4; ++i) {
    const int shift = 24 - 8 * i;
    const auto byte = static_cast<std::uint8_t>(id >> shift);
    // Only the argument can hold wildcards; the same byte in this key is compared as an ordinary
    // character.
    if (byte == static_cast<std::uint8_t>(wildcard)) continue;
    if (byte != static_cast<std::uint8_t>(mId >> shift)) return false;
  }
  return true;
}

void FourCharId::toString(char* out) const {
  std::memcpy(out, mStr, 4);
  out[4] = '\0';
}
