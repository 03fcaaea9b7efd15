// File: Quarto/QKernel/QKRFileLoader.h
//
// The base of every mounted resource volume (archives, disc-folder caches):
// the process-wide volume list, the current loader and directory, and
// loading by global path or by name across volumes. Emulated console
// threads; one runs at a time, so the list needs no lock.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUPtrList.h"

class QKRFileFinder;

class QKRFileLoader : public QKRDisposer {
 public:
  static constexpr std::uint32_t kTypeArchive = 0x52415243;  // "RARC"
  static constexpr std::uint32_t kTypeCache = 0x43415348;    // "CASH"

  QKRFileLoader();
  ~QKRFileLoader() override;

  // Drops one reference; at zero the loader deletes itself.
  virtual void dismount();
  virtual bool changeDirectory(const char* path) = 0;
  virtual void* loadByName(std::uint32_t type, const char* name) = 0;
  virtual void* loadByPath(const char* path) = 0;
  virtual std::uint32_t readByName(void* buffer, std::uint32_t bufferSize, std::uint32_t type,
                                   const char* name) = 0;
  virtual std::uint32_t readByPath(void* buffer, std::uint32_t bufferSize, const char* path) = 0;
  virtual void releaseAll() = 0;
  virtual bool release(void* data) = 0;
  virtual bool detach(void* data) = 0;
  virtual std::int32_t dataSize(const void* data) = 0;
  virtual std::uint32_t countEntries(const char* path) = 0;
  virtual QKRFileFinder* openFinder(const char* path) = 0;

  // The loader of a path: "/name/..." names a volume (the cursor moves past
  // it), anything else belongs to the current loader. Null when none.
  static QKRFileLoader* volumeOfPath(const char** path);
  // Copies the path's first component, lower-cased, into the buffer (at most
  // bufferSize - 1 characters) and returns the rest ("/" alone gives "/").
  static const char* volumeNameOf(char* buffer, std::uint32_t bufferSize, const char* path);
  static void* loadGlobal(const char* path);
  static void* findResource(const char* name, QKRFileLoader* loader);

  static QSUPtrList& getVolumeList();
  static QKRFileLoader* sCurrentLoader;
  static std::uint32_t sCurrentDirectory;

  const char* getVolumeName() const { return mVolumeName; }
  std::uint32_t getVolumeType() const { return mVolumeType; }
  bool isMounted() const { return mIsMounted; }
  std::uint32_t getMountCount() const { return mMountCount; }

 protected:
  QSUPtrLink mLoaderLink;
  const char* mVolumeName = nullptr;
  std::uint32_t mVolumeType = 0;
  bool mIsMounted = false;
  std::uint32_t mMountCount = 0;

  friend class QKRArchive;
};
