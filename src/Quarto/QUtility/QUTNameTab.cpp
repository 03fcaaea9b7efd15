// Name tables and resource references.
#include "Quarto/QUtility/QUTNameTab.h"

#include <cstring>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/support/QSUInputStream.h"

namespace {

// Looks up names in a big-endian table and resolves resource records that hold a type byte, a
// length byte and a name. Name lookups compare a 16-bit key first and the text second. The table
// is read in place, so it must outlive the object that uses it.
std::uint16_t nameTabBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

QUTNameTab::QUTNameTab(const void* resource, std::uint32_t size) { setResource(resource, size); }

QUTNameTab::~QUTNameTab() = default;

void QUTNameTab::setResource(const void* resource, std::uint32_t size) {
  mResource = static_cast<const std::uint8_t*>(resource);
  mSize = size;
  mCount = 0;
  if (mResource == nullptr) return;
  // A size of 0 means the size is unknown and turns the bounds checks off; a known size must hold
  // the 4-byte header.
  if (size != 0 && size < 4) {
    mResource = nullptr;
    return;
  }
  // With 20 bytes and a stored count of 10, the count becomes 4.
  mCount = nameTabBe16(mResource);
  // A count whose entries would pass the table is cut to what it holds.
  if (size != 0 && 4u + 4u * mCount > size) mCount = static_cast<std::uint16_t>((size - 4) / 4);
}

std::uint32_t QUTNameTab::calcKeyCode(const char* name) {
  std::uint32_t h = 0;
  for (const char* p = name; *p != 0; ++p) {
    // Characters count as signed, so a byte of 0xFF subtracts 1. The name "ab" gives 97 * 3 + 98 =
    // 389.
    h = h * 3 + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
  }
  return h;
}

const char* QUTNameTab::getName(std::uint16_t index) const {
  if (mResource == nullptr || index >= mCount) return nullptr;
  // Entries are 4 bytes, key then offset, and the offset counts from the start of the table. With
  // a known size the name must also end inside the table.
  const std::uint32_t offset = nameTabBe16(mResource + 4 + 4 * index + 2);
  if (mSize != 0 && (offset >= mSize || std::memchr(mResource + offset, 0, mSize - offset) == nullptr)) {
    return nullptr;
  }
  return reinterpret_cast<const char*>(mResource + offset);
}

std::int32_t QUTNameTab::getIndex(const char* name) const {
  if (mResource == nullptr || name == nullptr) return -1;
  const std::uint16_t key = static_cast<std::uint16_t>(calcKeyCode(name));
  for (std::uint16_t i = 0; i < mCount; ++i) {
    if (nameTabBe16(mResource + 4 + 4 * i) != key) continue;
    // Different names can share a key, so the text decides; among equal names the first index
    // wins.
    const char* stored = getName(i);
    if (stored != nullptr && std::strcmp(stored, name) == 0) return i;
  }
  return -1;
}

void* QUTResourceRef::getResource(QSUInputStream* stream, std::uint32_t type, QKRArchive* archive) {
  std::memset(mBuffer, 0, sizeof mBuffer);
  if (stream == nullptr || stream->read(mBuffer, 2) != 2) return nullptr;
  const std::int32_t length = mBuffer[1];
  const std::int32_t got = stream->read(mBuffer + 2, length);
  // After a short read the name ends at the bytes that arrived, and the lookup still goes ahead
  // with them.
  mBuffer[2 + (got > 0 ? got : 0)] = 0;
  return resolve(type, archive);
}

void* QUTResourceRef::getResource(const void* record, std::uint32_t type, QKRArchive* archive) {
  std::memset(mBuffer, 0, sizeof mBuffer);
  if (record == nullptr) return nullptr;
  const auto* p = static_cast<const std::uint8_t*>(record);
  mBuffer[0] = p[0];
  mBuffer[1] = p[1];
  std::memcpy(mBuffer + 2, p + 2, p[1]);
  // The length byte does not count a terminator, so one is added here.
  mBuffer[2 + p[1]] = 0;
  return resolve(type, archive);
}

void* QUTResourceRef::resolve(std::uint32_t type, QKRArchive* archive) {
  const char* name = getName();
  // The first byte of the record picks the lookup, and an unknown value finds nothing.
  switch (mBuffer[0]) {
    case kTyped: return QKRArchive::findTypedResource(type, name, archive);
    case kNamed: return QKRFileLoader::findResource(name, archive);
    case kGlobal: return QKRFileLoader::loadGlobal(name);
    default: return nullptr;
  }
}
