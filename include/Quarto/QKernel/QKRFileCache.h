// File: Quarto/QKernel/QKRFileCache.h
//
// A disc folder mounted as a volume (type "CASH"): whole files are loaded
// on demand and kept, counted, until released, so a second request for a
// file returns the same memory. Blocks are keyed by the disc entry number
// of their file. Also the disc-folder finder. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRArchive.h"
#include "vesper/dvd/file_table.h"

class QKRDvdFinder : public QKRFileFinder {
 public:
  explicit QKRDvdFinder(const char* path);
  ~QKRDvdFinder() override;
  bool findNext() override;

 private:
  vesper::dvd::Dir mDir{};
  bool mIsOpen = false;
};

class QKRFileCache : public QKRFileLoader {
 public:
  // The path starts with "/" and ends without one (unless it is "/"); else
  // null. An earlier mount of the same root path is reused.
  static QKRFileCache* mount(const char* path, QKRHeap* heap, const char* volumeName);

  ~QKRFileCache() override;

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

  // The folder forms of the loads and reads: the same as loadByPath,
  // loadByName, readByPath and readByName, through slots of their own.
  virtual void* loadFromFolder(const char* path);
  virtual void* loadNamedFromFolder(std::uint32_t type, const char* name);
  virtual std::uint32_t readFromFolder(void* buffer, std::uint32_t bufferSize, const char* path);
  virtual std::uint32_t readNamedFromFolder(void* buffer, std::uint32_t bufferSize,
                                            std::uint32_t type, const char* name);

  const char* getRootPath() const { return mRootPath; }

 protected:
  // Mounted at the head of the volume list; `mount` checks the path.
  QKRFileCache(const char* path, const char* volumeName);

 private:
  struct CacheBlock {
    explicit CacheBlock(std::int32_t key) : mLink(this), mKey(key) {}
    QSUPtrLink mLink;
    std::uint32_t mRefCount = 1;
    std::int32_t mKey;  // the file's disc entry number
    std::uint32_t mFileSize = 0;
    void* mData = nullptr;
  };

  // A new lower-cased string on the system heap.
  char* makeFullPath(const char* path) const;
  bool searchFile(char* buffer, std::uint32_t bufferSize, const char* name);
  CacheBlock* findBlock(std::int32_t key);
  CacheBlock* findBlockByData(const void* data);
  void deleteBlock(CacheBlock* block);

  QKRHeap* mHeap;
  QSUPtrList mBlocks;
  char* mRootPath = nullptr;
  char* mCurrentPath = nullptr;
  char* mVolumeStorage = nullptr;
};
