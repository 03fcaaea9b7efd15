// File: Quarto/QKernel/QKRArchive.h
//
// RARC archives: mounting by mode with reference counts, lookups by path,
// name, directory type, index and id over the host entry table, and the
// bookkeeping of loaded file data. Where a file's bytes come from is the
// mode's subclass (memory, ARAM, disc, compressed). Every table is checked
// when the archive is mounted: a file whose magic, offsets, counts or name
// offsets do not fit is refused (the mount gives null), so lookups never
// read outside the tables. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRFileLoader.h"
#include "qstl/convert/archive.h"

class QKRDvdFile;

class QKRArchive : public QKRFileLoader {
 public:
  enum MountMode : std::uint8_t {
    kMountFailed = 0,
    kMountMem = 1,
    kMountAram = 2,
    kMountDvd = 3,
    kMountComp = 4,
  };

  // The host entry table's element (file entry in host order + data).
  using SEntry = qstl::byteswap::ArchiveFileEntry;

  struct SNode {
    std::uint32_t mType;
    std::uint32_t mNameOffset;
    std::uint16_t mHash;
    std::uint16_t mCount;
    std::uint32_t mFirstIndex;
  };
  static_assert(sizeof(SNode) == 16);

  struct SDirEntry {
    std::uint8_t mFlags;
    std::uint16_t mId;
    const char* mName;
  };

  // A name key: hash and length of the whole name, lower-cased copy of at
  // most 256 characters.
  struct NameKey {
    std::uint16_t mHash;
    std::uint16_t mLength;
    char mText[257];
  };

  static QKRArchive* mount(const char* path, MountMode mode, QKRHeap* heap, int direction);
  static QKRArchive* mountEntry(std::int32_t entry, MountMode mode, QKRHeap* heap, int direction);
  // An archive image already in memory (`size` bytes readable); the archive
  // does not own it. Null when the image is not a well-formed archive.
  static QKRArchive* mountMemory(void* image, std::uint32_t size, QKRHeap* heap, int direction);
  static QKRArchive* findMounted(std::uint32_t entry, QKRHeap* heap);
  static void* findTypedResource(std::uint32_t type, const char* name, QKRArchive* archive);

  // Where mods' archive overrides come from; null: none.
  static qstl::byteswap::ArchiveOverrides* sOverrides;

  ~QKRArchive() override;

  bool changeDirectory(const char* path) override;
  void* loadByName(std::uint32_t type, const char* name) override;
  void* loadByPath(const char* path) override;
  std::uint32_t readByName(void* buffer, std::uint32_t bufferSize, std::uint32_t type,
                           const char* name) override;
  std::uint32_t readByPath(void* buffer, std::uint32_t bufferSize, const char* path) override;
  void releaseAll() override;
  bool release(void* data) override;
  bool detach(void* data) override;
  std::int32_t dataSize(const void* data) override;
  std::uint32_t countEntries(const char* path) override;
  QKRFileFinder* openFinder(const char* path) override;

  virtual std::uint32_t expandedSize(const void* data);
  virtual void* fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                          std::uint32_t* sizeOut) = 0;
  virtual void* fetch(SEntry* entry, std::uint32_t* sizeOut) = 0;
  virtual void setExpandedSizeOf(SEntry* entry, std::uint32_t size);
  virtual std::uint32_t expandedSizeOf(SEntry* entry);

  SNode* resolveDirectory(const char* path, std::uint32_t node);
  SEntry* findPathEntry(const char* path, std::uint32_t node);
  SEntry* findTypedEntry(std::uint32_t type, const char* name);
  SEntry* findNamedEntry(const char* name);
  SNode* directoryOfType(std::uint32_t type);
  SEntry* findEntryByData(const void* data);
  SEntry* findEntryById(std::uint32_t id);
  SEntry* entryAt(std::uint32_t index);
  void* loadByIndex(std::uint32_t index);
  std::uint32_t readById(void* buffer, std::uint32_t bufferSize, std::uint32_t id);
  bool dirEntryAt(std::uint32_t index, SDirEntry* out);

  static void makeNameKey(NameKey* key, const char* name);
  // The key of the path's first component; returns the rest after its "/",
  // or null when the component ran to the end.
  static const char* makePathKey(NameKey* key, const char* path);
  // 0 none, 1 Yay0, 2 Yaz0 by the entry's flags.
  static std::uint32_t compressionOf(const SEntry* entry);

  MountMode getMountMode() const { return mMountMode; }
  std::uint32_t getEntryNumber() const { return mEntryNumber; }
  QKRHeap* getHeap() const { return mHeap; }
  std::uint32_t getFileCount() const { return mFileCount; }
  std::uint32_t getNodeCount() const { return mNodeCount; }
  SEntry* getEntries() const { return mEntries; }

 protected:
  QKRArchive(std::uint32_t entry, MountMode mode);

  // Converts the 32-byte header (which must read "RARC") and checks its
  // sizes against an archive of `fileSize` bytes (0: unknown). False, with
  // the mount mode set to 0, for a malformed header.
  bool parseHeader(std::uint8_t* header, std::uint64_t fileSize);
  // Loads the first 32 bytes of `file` into a block of the system heap
  // placed by `alignment` and parses them as the header, checked against
  // the file's size when it is stored plainly. `kind` gets the file's
  // compression as the load found it. False for a short read or a
  // malformed header.
  bool readHeader(QKRDvdFile* file, int alignment, std::uint32_t* kind);
  // Converts the info block (the header's info size readable at `info`),
  // checks every table and builds the host entry table. False, with the
  // mount mode set to 0, for malformed tables.
  bool setUpTables(std::uint8_t* info);
  // Lists the archive as a mounted volume.
  void completeMount();
  // Creates the expanded-size table when a compressed file must be loaded.
  bool makeExpandedSizeTable(bool skipMainRam);
  const char* nameAt(std::uint32_t offset) const;
  bool matches(const SEntry* entry, const NameKey& key) const;
  void freeTables();

  QKRHeap* mHeap;
  MountMode mMountMode;
  std::uint32_t mEntryNumber;
  std::uint8_t* mInfo = nullptr;
  SNode* mNodes = nullptr;
  SEntry* mEntries = nullptr;
  std::uint32_t* mExpandedSizes = nullptr;
  const char* mStrings = nullptr;
  std::uint32_t mNodeCount = 0;
  std::uint32_t mFileCount = 0;
  std::uint32_t mStringSize = 0;
  // From the header, checked against the file: bytes of the data area and
  // of its main-memory and ARAM parts.
  std::uint32_t mHeaderSize = 0;
  std::uint32_t mInfoSize = 0;
  std::uint32_t mDataSize = 0;
  std::uint32_t mMramSize = 0;
  std::uint32_t mAramSize = 0;
};

// Iterates over the entries of a directory.
class QKRFileFinder {
 public:
  virtual ~QKRFileFinder();
  virtual bool findNext() = 0;

  const char* mName = nullptr;
  std::int32_t mIndex = 0;
  std::uint16_t mId = 0;
  std::uint16_t mFlags = 0;
  bool mFound = false;
  bool mIsDirectory = false;
};

class QKRArcFinder : public QKRFileFinder {
 public:
  QKRArcFinder(QKRArchive* archive, std::int32_t first, std::int32_t count);
  bool findNext() override;

 private:
  QKRArchive* mArchive;
  [[maybe_unused]] std::int32_t mFirst;
  std::int32_t mLast;
  std::int32_t mNext;
};
