// Disc folders as volumes, and the disc-folder finder.
#include "Quarto/QKernel/QKRFileCache.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "qstl/dvd/dvd.h"

namespace {

// Allocates length + 1 + extra bytes, so the caller can append up to extra characters in place
// later. Returns null when the allocation fails, and callers test for that.
char* cacheCopy(const char* text, std::uint32_t extra, QKRHeap* heap) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(length + 1 + extra), 0, heap));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// Folds ASCII letters in place and leaves other bytes alone. Root paths, full paths and volume
// names pass through here, so later strcmp calls compare lower case with lower case.
void cacheLower(char* text) {
  for (char* p = text; *p != 0; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

}  // namespace

// ---- the disc-folder finder ---------------------------------------------------

QKRDvdFinder::QKRDvdFinder(const char* path) {
  mIsOpen = qstl::dvd::open_dir(path, &mDir);
  // findNext returns early while mFound is false, so a folder that did not open is never read.
  mFound = mIsOpen;
  findNext();
}

QKRDvdFinder::~QKRDvdFinder() {
  // Tests mIsOpen rather than mFound, because mFound turns false at the end of the listing while
  // the folder is still open.
  if (mIsOpen) vesper::dvd::close_dir(&mDir);
}

bool QKRDvdFinder::findNext() {
  if (!mFound) return false;
  vesper::dvd::DirEntry entry{};
  mFound = vesper::dvd::read_dir(&mDir, &entry);
  if (mFound) {
    mName = entry.name != nullptr ? entry.name : "";
    mIndex = static_cast<std::int32_t>(entry.entry_number);
    mId = 0;
    mIsDirectory = entry.is_directory != 0;
    // The flag value is 2 for a folder and 1 for a file.
    mFlags = mIsDirectory ? 2 : 1;
  }
  return mFound;
}

// ---- the folder cache ---------------------------------------------------------

QKRFileCache* QKRFileCache::mount(const char* path, QKRHeap* heap, const char* volumeName) {
  // Accepts absolute paths with no trailing slash, "/" itself excepted. The constructor relies on
  // this: it takes the text after the last slash as the default name and appends its own slash to
  // the current path.
  if (path == nullptr || path[0] != '/') return nullptr;
  const std::size_t length = std::strlen(path);
  if (length > 1 && path[length - 1] == '/') return nullptr;
  for (QSUPtrLink* link = getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* loader = static_cast<QKRFileLoader*>(link->getObject());
    // The list holds loaders of several kinds, so the type must be checked before the downcast to
    // QKRFileCache.
    if (loader->getVolumeType() != kTypeCache) continue;
    auto* cache = static_cast<QKRFileCache*>(loader);
    if (std::strcmp(cache->mRootPath, path) == 0) {
      // Mounting a folder again shares the existing cache, and volumeName is ignored in that case.
      // Each mount needs its own dismount, since the object is deleted when the count reaches
      // zero.
      ++cache->mMountCount;
      return cache;
    }
  }
  void* block = QKRHeap::allocFrom(sizeof(QKRFileCache), 0, heap);
  if (block == nullptr) return nullptr;
  auto* cache = new (block) QKRFileCache(path, volumeName);
  // The constructor reports failure by leaving one of these three strings null. The destructor
  // copes with such a half-built object, so deleting it frees whatever was allocated.
  if (cache->mRootPath == nullptr || cache->mCurrentPath == nullptr || cache->mVolumeStorage == nullptr) {
    QKRDelete(cache);
    return nullptr;
  }
  return cache;
}

QKRFileCache::QKRFileCache(const char* path, const char* volumeName) {
  // Finds the heap that contains this object, so the root path and the file data come from the
  // same heap mount was given. This needs the object to live in heap memory already.
  mHeap = QKRHeap::findFromRoot(this);
  mMountCount = 1;
  mVolumeType = kTypeCache;
  QKRHeap* system = QKRHeap::getSystemHeap();
  const bool root = std::strcmp(path, "/") == 0;
  mRootPath = cacheCopy(path, 0, mHeap);
  // The one extra byte is room for the slash appended below: "/data" is kept as "/data/", while
  // "/" already ends in one.
  mCurrentPath = cacheCopy(path, 1, system);
  if (mRootPath == nullptr || mCurrentPath == nullptr) return;
  if (!root) {
    cacheLower(mRootPath);
    cacheLower(mCurrentPath);
    std::strcat(mCurrentPath, "/");
  }
  const char* name = volumeName;
  // Without a given name, "/data/map" becomes volume "map" and the disc root becomes "dvd".
  if (name == nullptr) name = root ? "dvd" : std::strrchr(mRootPath, '/') + 1;
  mVolumeStorage = cacheCopy(name, 0, system);
  if (mVolumeStorage == nullptr) return;
  cacheLower(mVolumeStorage);
  mVolumeName = mVolumeStorage;
  // Joins the list after every allocation has succeeded, so lookups cannot meet a half-built
  // volume. Prepending makes the newest volume win when two share a name.
  getVolumeList().prepend(&mLoaderLink);
  mIsMounted = true;
}

QKRFileCache::~QKRFileCache() {
  // Must run before the members go away, as it frees the file buffers still held in mBlocks.
  // Pointers handed out by the load methods become invalid here unless they were detached.
  releaseAll();
  // mIsMounted is set after the link is inserted, so a failed construction does not remove a link
  // that was never in the list.
  if (mIsMounted) getVolumeList().remove(&mLoaderLink);
  if (mRootPath != nullptr) QKRHeap::free(mRootPath, nullptr);
  if (mCurrentPath != nullptr) QKRHeap::free(mCurrentPath, nullptr);
  if (mVolumeStorage != nullptr) QKRHeap::free(mVolumeStorage, nullptr);
}

void* QKRFileCache::loadFromFolder(const char* path) { return loadByPath(path); }

void* QKRFileCache::loadNamedFromFolder(std::uint32_t type, const char* name) {
  return loadByName(type, name);
}

std::uint32_t QKRFileCache::readFromFolder(void* buffer, std::uint32_t bufferSize, const char* path) {
  return readByPath(buffer, bufferSize, path);
}

std::uint32_t QKRFileCache::readNamedFromFolder(void* buffer, std::uint32_t bufferSize,
                                                std::uint32_t type, const char* name) {
  return readByName(buffer, bufferSize, type, name);
}

// Builds a lower-case disc path that the caller must free. A leading slash means the volume's
// root, not the disc's: with root "/data", "/a.bin" gives "/data/a.bin". A relative "a.bin" is
// joined to mCurrentPath, which already ends in a slash.
char* QKRFileCache::makeFullPath(const char* path) const {
  const char* base = path[0] == '/' ? mRootPath : mCurrentPath;
  const char* tail = path;
  // The root "/" supplies the slash itself, so the one in path is skipped to avoid "//a.bin".
  if (path[0] == '/' && std::strcmp(mRootPath, "/") == 0) tail = path + 1;
  // "/" alone names the root folder, so the result is the root path with no trailing slash.
  if (std::strcmp(path, "/") == 0) tail = "";
  const std::size_t total = std::strlen(base) + std::strlen(tail) + 1;
  auto* full = static_cast<char*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(total), 0, QKRHeap::getSystemHeap()));
  if (full == nullptr) return nullptr;
  std::strcpy(full, base);
  std::strcat(full, tail);
  cacheLower(full);
  return full;
}

// The key is the file's disc entry number, so different spellings of one path find the same block.
QKRFileCache::CacheBlock* QKRFileCache::findBlock(std::int32_t key) {
  for (QSUPtrLink* link = mBlocks.getFirst(); link != nullptr; link = link->getNext()) {
    auto* block = static_cast<CacheBlock*>(link->getObject());
    if (block->mKey == key) return block;
  }
  return nullptr;
}

QKRFileCache::CacheBlock* QKRFileCache::findBlockByData(const void* data) {
  for (QSUPtrLink* link = mBlocks.getFirst(); link != nullptr; link = link->getNext()) {
    auto* block = static_cast<CacheBlock*>(link->getObject());
    if (block->mData == data) return block;
  }
  return nullptr;
}

// Frees the record but not mData. The caller either frees the data first or leaves it to its new
// owner, as detach does.
void QKRFileCache::deleteBlock(CacheBlock* block) {
  mBlocks.remove(&block->mLink);
  block->~CacheBlock();
  QKRHeap::free(block, nullptr);
}

bool QKRFileCache::changeDirectory(const char* path) {
  if (path == nullptr) return false;
  char* full = makeFullPath(path);
  if (full == nullptr) return false;
  // The folder must open on the disc before any state changes; on failure mCurrentPath and
  // sCurrentLoader stay as they were.
  if (!qstl::dvd::change_dir(full)) {
    QKRHeap::free(full, nullptr);
    return false;
  }
  const std::size_t length = std::strlen(full);
  // Two extra bytes cover the appended slash and the terminator.
  char* current = static_cast<char*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(length + 2), 0, QKRHeap::getSystemHeap()));
  if (current != nullptr) {
    std::strcpy(current, full);
    if (std::strcmp(full, "/") != 0) std::strcat(current, "/");
    QKRHeap::free(mCurrentPath, nullptr);
    mCurrentPath = current;
    // Relative paths given to loadGlobal now go to this volume.
    sCurrentLoader = this;
  }
  QKRHeap::free(full, nullptr);
  return current != nullptr;
}

// Returns the cached buffer with one more reference, or reads the file and records it with a new
// block. Each successful load is matched by one release.
void* QKRFileCache::loadByPath(const char* path) {
  if (path == nullptr) return nullptr;
  char* full = makeFullPath(path);
  if (full == nullptr) return nullptr;
  void* data = nullptr;
  QKRDvdFile file;
  if (file.open(full)) {
    if (CacheBlock* block = findBlock(file.getEntry())) {
      ++block->mRefCount;
      data = block->mData;
    } else {
      const auto size = static_cast<std::uint32_t>(file.fileSize());
      // Rounds up to a multiple of 32: a 33-byte file gets a 64-byte buffer. readByPath depends on
      // this when it copies whole 32-byte units out of a cached block.
      const std::uint32_t rounded = (size + 31u) & ~31u;
      QKRHeap* heap = mHeap != nullptr ? mHeap : QKRHeap::getCurrentHeap();
      void* buffer = QKRHeap::allocFrom(rounded, 32, heap);
      // The record lives in the system heap, apart from the data, so the data can be detached and
      // outlive it.
      void* blockMemory = QKRHeap::allocFrom(sizeof(CacheBlock), 0, QKRHeap::getSystemHeap());
      // The disc gives the file's own bytes; the heap cleared the rounding.
      if (buffer != nullptr && blockMemory != nullptr &&
          file.readFully(buffer, static_cast<std::int32_t>(size), 0) == static_cast<std::int32_t>(size)) {
        auto* block = new (blockMemory) CacheBlock(file.getEntry());
        // Stores the real size, not the rounded one, and dataSize reports this value.
        block->mFileSize = size;
        block->mData = buffer;
        mBlocks.append(&block->mLink);
        data = buffer;
      } else {
        // A failed allocation or short read gives back both pieces, so no block ever points at
        // partial data.
        if (buffer != nullptr) QKRHeap::free(buffer, heap);
        if (blockMemory != nullptr) QKRHeap::free(blockMemory, nullptr);
      }
    }
  }
  QKRHeap::free(full, nullptr);
  return data;
}

// Depth-first search in which buffer is both the folder to scan and the result. On success it
// holds the full path of the first match; on failure it is restored. The name is compared exactly,
// including case.
bool QKRFileCache::searchFile(char* buffer, std::uint32_t bufferSize, const char* name) {
  vesper::dvd::Dir dir{};
  // The disc root is passed as an empty string, so appending "/" and a name gives "/a.bin" rather
  // than "//a.bin".
  if (!qstl::dvd::open_dir(buffer[0] != 0 ? buffer : "/", &dir)) return false;
  bool found = false;
  vesper::dvd::DirEntry entry{};
  const std::size_t length = std::strlen(buffer);
  while (!found && vesper::dvd::read_dir(&dir, &entry)) {
    if (entry.name == nullptr) continue;
    // Counts the slash and the terminator; an entry that would not fit is skipped, along with
    // everything beneath it.
    if (length + 1 + std::strlen(entry.name) + 1 > bufferSize) continue;
    if (entry.is_directory != 0) {
      std::strcat(buffer, "/");
      std::strcat(buffer, entry.name);
      found = searchFile(buffer, bufferSize, name);
      // Cuts the path back to this folder before the next entry is tried.
      if (!found) buffer[length] = 0;
    } else if (std::strcmp(entry.name, name) == 0) {
      std::strcat(buffer, "/");
      std::strcat(buffer, entry.name);
      found = true;
    }
  }
  vesper::dvd::close_dir(&dir);
  return found;
}

// Ignores the type and searches the whole tree below the root by file name.
void* QKRFileCache::loadByName(std::uint32_t, const char* name) {
  if (name == nullptr) return nullptr;
  char buffer[512];
  std::strcpy(buffer, std::strcmp(mRootPath, "/") == 0 ? "" : mRootPath);
  if (!searchFile(buffer, sizeof buffer, name)) return nullptr;
  const std::size_t root = std::strcmp(mRootPath, "/") == 0 ? 0 : std::strlen(mRootPath);
  // Strips the root because makeFullPath adds it again: with root "/data", "/data/map/a.bin" is
  // passed on as "/map/a.bin".
  return loadByPath(buffer + root);
}

// Copies into the caller's buffer without creating a block or taking a reference. The result is a
// multiple of 32, so it can exceed the file's size; 0 means failure or nothing to copy.
std::uint32_t QKRFileCache::readByPath(void* buffer, std::uint32_t bufferSize, const char* path) {
  if (path == nullptr) return 0;
  char* full = makeFullPath(path);
  if (full == nullptr) return 0;
  std::uint32_t n = 0;
  QKRDvdFile file;
  if (file.open(full)) {
    const std::uint32_t rounded = (static_cast<std::uint32_t>(file.fileSize()) + 31u) & ~31u;
    // Rounds the room down, so a buffer smaller than 32 bytes receives nothing.
    const std::uint32_t room = bufferSize & ~31u;
    n = rounded < room ? rounded : room;
    const std::uint32_t size = static_cast<std::uint32_t>(file.fileSize());
    // Splits the result into file bytes and padding. A 70-byte file with a 100-byte buffer gives
    // rounded 96, room 96, n 96 and own 70, leaving 26 bytes to be zeroed.
    const std::uint32_t own = n < size ? n : size;
    if (CacheBlock* block = findBlock(file.getEntry())) {
      std::memcpy(buffer, block->mData, n);
    } else if (own != 0 && file.readFully(buffer, static_cast<std::int32_t>(own), 0) !=
                               static_cast<std::int32_t>(own)) {
      n = 0;
    } else {
      std::memset(static_cast<char*>(buffer) + own, 0, n - own);
    }
  }
  QKRHeap::free(full, nullptr);
  return n;
}

std::uint32_t QKRFileCache::readByName(void* buffer, std::uint32_t bufferSize, std::uint32_t,
                                       const char* name) {
  if (name == nullptr) return 0;
  char path[512];
  std::strcpy(path, std::strcmp(mRootPath, "/") == 0 ? "" : mRootPath);
  if (!searchFile(path, sizeof path, name)) return 0;
  const std::size_t root = std::strcmp(mRootPath, "/") == 0 ? 0 : std::strlen(mRootPath);
  return readByPath(buffer, bufferSize, path + root);
}

// Frees blocks whatever their reference count. The loop takes the first link anew each time
// because deleteBlock removes the one just handled.
void QKRFileCache::releaseAll() {
  while (QSUPtrLink* link = mBlocks.getFirst()) {
    auto* block = static_cast<CacheBlock*>(link->getObject());
    QKRHeap::free(block->mData, mHeap);
    deleteBlock(block);
  }
}

bool QKRFileCache::release(void* data) {
  CacheBlock* block = findBlockByData(data);
  if (block == nullptr) return false;
  // Tests the count before the decrement, so 1 means the last reference. With two loads, the first
  // release lowers the count and the second frees the data.
  if (block->mRefCount-- == 1) {
    QKRHeap::free(block->mData, mHeap);
    deleteBlock(block);
  }
  return true;
}

// Drops the record whatever its count and leaves the buffer to the caller, who must free it. Later
// release or dataSize calls no longer recognise the pointer, and the next load reads the disc
// again.
bool QKRFileCache::detach(void* data) {
  CacheBlock* block = findBlockByData(data);
  if (block == nullptr) return false;
  deleteBlock(block);
  return true;
}

// Returns -1 for a pointer this cache does not hold, which keeps it distinct from an empty file's
// 0.
std::int32_t QKRFileCache::dataSize(const void* data) {
  CacheBlock* block = findBlockByData(data);
  return block != nullptr ? static_cast<std::int32_t>(block->mFileSize) : -1;
}

// Counts files and folders directly inside the path without descending. A folder that cannot be
// opened also gives 0.
std::uint32_t QKRFileCache::countEntries(const char* path) {
  if (path == nullptr) return 0;
  char* full = makeFullPath(path);
  if (full == nullptr) return 0;
  std::uint32_t count = 0;
  vesper::dvd::Dir dir{};
  if (qstl::dvd::open_dir(full, &dir)) {
    vesper::dvd::DirEntry entry{};
    while (vesper::dvd::read_dir(&dir, &entry)) ++count;
    vesper::dvd::close_dir(&dir);
  }
  QKRHeap::free(full, nullptr);
  return count;
}

QKRFileFinder* QKRFileCache::openFinder(const char* path) {
  if (path == nullptr) return nullptr;
  char* full = makeFullPath(path);
  if (full == nullptr) return nullptr;
  auto* finder = new (QKRHeap::getSystemHeap(), 0) QKRDvdFinder(full);
  QKRHeap::free(full, nullptr);
  // An empty folder gives null just like a missing one, so a returned finder has a valid first
  // entry. Deleting it closes the folder.
  if (finder != nullptr && !finder->mFound) {
    QKRDelete(finder);
    return nullptr;
  }
  return finder;
}
