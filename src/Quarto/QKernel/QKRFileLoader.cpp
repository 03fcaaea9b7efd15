// The volume list and the loaders' global lookups.
#include "Quarto/QKernel/QKRFileLoader.h"

#include <cstring>
#include <new>

// Volume that receives paths without a leading slash. It is null until a volume is made current,
// and again once that volume is destroyed.
QKRFileLoader* QKRFileLoader::sCurrentLoader = nullptr;
std::uint32_t QKRFileLoader::sCurrentDirectory = 0;

// Built on first use, so loaders may register during static initialisation. Placement new into
// static storage means the list's destructor does not run at exit, and late removals still find
// it.
QSUPtrList& QKRFileLoader::getVolumeList() {
  alignas(QSUPtrList) static unsigned char storage[sizeof(QSUPtrList)];
  static QSUPtrList* list = new (storage) QSUPtrList(true);
  return *list;
}

QKRFileLoader::QKRFileLoader() : mLoaderLink(this) {}

QKRFileLoader::~QKRFileLoader() {
  if (sCurrentLoader == this) sCurrentLoader = nullptr;
}

// Deletes the loader when the last mount is given back, so the pointer must not be used after that
// call.
void QKRFileLoader::dismount() {
  if (mMountCount == 0) return;
  if (--mMountCount == 0) QKRDelete(this);
}

// Splits "/Dvd/Map/a.bin" into the lower-case name "dvd" in buffer and the returned rest
// "/Map/a.bin". A bare "/dvd" returns "/".
const char* QKRFileLoader::volumeNameOf(char* buffer, std::uint32_t bufferSize, const char* path) {
  if (std::strcmp(path, "/") == 0) {
    if (bufferSize >= 2) std::strcpy(buffer, "/");
    return "/";
  }
  const char* p = path + 1;
  std::uint32_t n = 0;
  for (; *p != 0 && *p != '/'; ++p) {
    // A name too long for the buffer is cut, but the scan goes on to the next slash so the
    // returned rest stays correct.
    if (n + 1 < bufferSize) {
      const char c = *p;
      buffer[n++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (bufferSize > 0) buffer[n] = 0;
  return *p == '/' ? p : "/";
}

// For an absolute path, also moves *path past the volume name, even when no volume matches.
QKRFileLoader* QKRFileLoader::volumeOfPath(const char** path) {
  if (**path != '/') return sCurrentLoader;
  char name[257];
  *path = volumeNameOf(name, sizeof name, *path);
  for (QSUPtrLink* link = getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* loader = static_cast<QKRFileLoader*>(link->getObject());
    if (loader->mVolumeName != nullptr && std::strcmp(loader->mVolumeName, name) == 0) return loader;
  }
  return nullptr;
}

void* QKRFileLoader::loadGlobal(const char* path) {
  if (path == nullptr) return nullptr;
  QKRFileLoader* loader = volumeOfPath(&path);
  return loader != nullptr ? loader->loadByPath(path) : nullptr;
}

// Without a loader, asks each volume in list order and returns the first hit.
void* QKRFileLoader::findResource(const char* name, QKRFileLoader* loader) {
  if (loader != nullptr) return loader->loadByName(0, name);
  for (QSUPtrLink* link = getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    if (void* data = static_cast<QKRFileLoader*>(link->getObject())->loadByName(0, name)) return data;
  }
  return nullptr;
}
