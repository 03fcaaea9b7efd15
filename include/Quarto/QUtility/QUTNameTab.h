// File: Quarto/QUtility/QUTNameTab.h
//
// Name tables of model, animation and layout files (big-endian, read in
// place): name to index and index to name. QUTResourceRef resolves the
// resource references of layout files to resources of the mounted
// archives. The thread that loads and draws; nothing is locked.
#pragma once

#include <cstdint>

class QSUInputStream;
class QKRArchive;

class QUTNameTab {
 public:
  // `size` bounds every read of the table (0: the caller vouches for it).
  explicit QUTNameTab(const void* resource = nullptr, std::uint32_t size = 0);
  virtual ~QUTNameTab();

  void setResource(const void* resource, std::uint32_t size = 0);
  // The first entry with the name's hash and bytes, or -1.
  std::int32_t getIndex(const char* name) const;
  // Null for an index beyond the table (or a name outside it).
  const char* getName(std::uint16_t index) const;
  std::uint16_t getCount() const { return mCount; }

  // h = h * 3 + c over the bytes as signed chars (32-bit arithmetic).
  static std::uint32_t calcKeyCode(const char* name);

 private:
  const std::uint8_t* mResource = nullptr;
  std::uint32_t mSize = 0;
  std::uint16_t mCount = 0;
};

class QUTResourceRef {
 public:
  static constexpr std::uint8_t kTyped = 2;   // typed resource of an archive
  static constexpr std::uint8_t kNamed = 3;   // resource by name
  static constexpr std::uint8_t kGlobal = 4;  // file by global path

  // Reads the kind, the length and the name from the stream, then resolves.
  void* getResource(QSUInputStream* stream, std::uint32_t type, QKRArchive* archive);
  // The same from a record in memory {kind, length, name bytes}.
  void* getResource(const void* record, std::uint32_t type, QKRArchive* archive);

  const char* getName() const { return reinterpret_cast<const char*>(mBuffer + 2); }

 private:
  void* resolve(std::uint32_t type, QKRArchive* archive);

  std::uint8_t mBuffer[258] = {};
};
