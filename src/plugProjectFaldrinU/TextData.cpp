// The sound layer's text files and the two volume lists.
#include "TSSystem/TextData.h"

#include <cstdlib>
#include <cstring>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/Stream.h"

namespace TSSystem {

namespace {

// Handed to Sys::panic as the place of the error, together with the line number.
constexpr const char* kFile = "src/plugProjectFaldrinU/TSTextData";
constexpr int kNameCapacity = 33;  // 32 characters and the zero


}  // namespace

TextDataBase::~TextDataBase() {
  if (mData != nullptr) QKRHeap::freeFromAnyHeap(mData);
}

// On failure the text held so far stays in place with its size, so a caller that gets false can go
// on using the old list.
bool TextDataBase::load(const char* path, int direction) {
  std::uint32_t size = 0;
  void* data = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, QKRHeap::getCurrentHeap(),
                                           direction == 1 ? 1 : 2, 0, nullptr, &size);
  if (data == nullptr) return false;
  // The old buffer goes only after the new one has arrived; the object owns mData from here until
  // the next load or the destructor.
  if (mData != nullptr) QKRHeap::freeFromAnyHeap(mData);
  mData = static_cast<char*>(data);
  mSize = size;
  return true;
}

bool TextDataBase::loadAndRead(const char* path, int direction) {
  if (!load(path, direction)) return false;
  RamStream stream(mData, static_cast<int>(mSize));
  stream.setTextMode();
  return read(stream);
}

// Skips white space and zero bytes, then copies one token and leaves the stream position just
// behind it. False means that the data ran out before a token began, and out is then an empty
// string.
bool readListToken(RamStream& stream, char* out, int capacity) {
  // A token runs to white space or to the data's end; nothing past the
  // bound is read.
  out[0] = '\0';
  const std::int32_t bound = stream.mBound;
  const char* data = reinterpret_cast<const char*>(stream.mRamBuffer);
  std::int32_t pos = stream.mPosition;
  if (data == nullptr || bound < 0) return false;
  while (pos < bound && (Stream::isSpace(data[pos]) || data[pos] == '\0')) ++pos;
  if (pos >= bound) {
    stream.mPosition = pos;
    return false;
  }
  int length = 0;
  while (pos < bound && !Stream::isSpace(data[pos]) && data[pos] != '\0') {
    // A token that is too long is cut, but the position still moves past its whole length, so its
    // tail is not taken for the next token.
    if (length < capacity - 1) out[length++] = data[pos];
    ++pos;
  }
  out[length] = '\0';
  stream.mPosition = pos;
  return true;
}

// Text that does not start with a number gives 0 and still counts as read; false comes only from
// the data's end.
bool readListInt(RamStream& stream, std::int32_t* out) {
  char text[16];
  if (!readListToken(stream, text, sizeof text)) return false;
  *out = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
  return true;
}

// The list is pairs of a name and a volume, searched from the start on each call; the first match
// wins. Names are cut to 32 characters on reading, so a longer fileName cannot match.
std::uint8_t SeqDataList::getVolume(const char* fileName) const {
  if (mData != nullptr) {
    RamStream stream(mData, static_cast<int>(mSize));
    stream.setTextMode();
    char name[kNameCapacity];
    std::int32_t volume = 0;
    while (readListToken(stream, name, kNameCapacity) && std::strcmp(name, "endoffile") != 0 &&
           readListInt(stream, &volume)) {
      if (std::strcmp(name, fileName) == 0) return static_cast<std::uint8_t>(volume);
    }
  }
  Sys::panic(kFile, __LINE__, "seq list\nnot find\n(%s)\n", fileName);
  return 0;
}

std::uint8_t StreamDataList::getVolume(std::uint32_t streamId) const {
  // Only the low twelve bits of the id are compared: 0x12005 looks for entry 5.
  const auto number = static_cast<std::int32_t>(streamId & 0xFFF);
  if (mData != nullptr) {
    RamStream stream(mData, static_cast<int>(mSize));
    stream.setTextMode();
    char name[kNameCapacity];
    std::int32_t id = 0;
    std::int32_t volume = 0;
    // An entry is a name, an id and a volume. The name serves only to find the end mark, but it
    // must be read to keep the three columns in step.
    while (readListToken(stream, name, kNameCapacity) && std::strcmp(name, "endoffile") != 0 &&
           readListInt(stream, &id) && readListInt(stream, &volume)) {
      if (id == number) return static_cast<std::uint8_t>(volume);
    }
  }
  Sys::panic(kFile, __LINE__, "stream list\nnot find\n(id=%d)\n", number);
  return 0;
}

}  // namespace TSSystem
