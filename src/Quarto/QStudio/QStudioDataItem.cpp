// The studio's value reader for data paragraphs.
#include "Quarto/QStudio/QStudioDataItem.h"

#include <cstring>

namespace QStudio {

namespace {
// Reads a data paragraph into an item that points back into the same bytes, so the data must
// outlive the item. A kind byte gives the element size through its low three bits, and bit 3 says
// that a count byte follows. Size 0 stands for zero-terminated strings. The bytes 0A 03 announce
// three elements of two bytes, six bytes in all.
constexpr std::uint32_t kElementSizes[8] = {0, 1, 2, 4, 8, 16, 32, 64};
}  // namespace

bool readDataItem(const void* data, std::uint32_t size, TDataItem* item) {
  *item = TDataItem{};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes == nullptr || size == 0 || bytes[0] == 0) return false;
  const std::uint8_t kind = bytes[0];
  std::uint32_t pos = 1;
  std::uint32_t count = 1;
  if ((kind & 8) != 0) {
    if (pos >= size) return false;
    count = bytes[pos++];
  }
  const std::uint32_t elementSize = kElementSizes[kind & 7];
  std::uint32_t length = 0;
  if (elementSize == 0) {
    for (std::uint32_t i = 0; i < count; ++i) {
      // Each string must end inside the data, which lets string() walk them with strlen.
      const void* nul = std::memchr(bytes + pos + length, 0, size - pos - length);
      if (nul == nullptr) return false;
      length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - (bytes + pos)) + 1;
    }
  } else {
    length = count * elementSize;
    // pos is at most size here, so the subtraction cannot wrap.
    if (length > size - pos) return false;
  }
  item->mType = static_cast<std::uint8_t>(kind & ~8u);
  item->mCount = count;
  item->mElementSize = elementSize;
  item->mElements = bytes + pos;
  item->mLength = length;
  return true;
}

const char* TDataItem::string(std::uint32_t index) const {
  if (mElementSize != 0 || index >= mCount) return nullptr;
  const char* s = reinterpret_cast<const char*>(mElements);
  for (std::uint32_t i = 0; i < index; ++i) s += std::strlen(s) + 1;
  return s;
}

std::int16_t TDataItem::int16(std::uint32_t index) const {
  // The result -1 can also be a stored value, so it does not prove a failure.
  if (mElementSize != 2 || index >= mCount) return -1;
  const std::uint8_t* p = mElements + 2 * index;
  return static_cast<std::int16_t>((p[0] << 8) | p[1]);
}

}  // namespace QStudio
