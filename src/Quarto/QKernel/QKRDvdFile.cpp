// Disc files of the kit.
#include "Quarto/QKernel/QKRDvdFile.h"

#include <new>

#include "qstl/dvd/dvd.h"
#include "qstl/fatal.h"
#include "qstl/os/retrace.h"

// Opens disc files by path or entry number, reads them under a lock, and keeps the open ones in
// one shared list. A file is in that list exactly while mIsOpen is set: a successful open adds its
// link and close takes it out. The destructor closes, so a file object on the stack gives up its
// disc handle on every way out.
QKRFile::~QKRFile() = default;

std::int32_t QKRFile::readFully(void* buffer, std::int32_t length, std::int32_t offset) {
  std::int32_t result = read(buffer, length, offset);
  // Any result other than the full length is tried again after a retrace, up to kReadRetries reads
  // in all. The last result is returned, so callers still have to compare it with the length.
  for (int attempt = 1; result != length && attempt < kReadRetries; ++attempt) {
    qstl::os::wait_for_retrace();
    result = read(buffer, length, offset);
  }
  return result;
}

QSUPtrList& QKRDvdFile::getOpenList() {
  // The list is built in static storage and never destroyed, so files closed during program exit
  // can still unlink themselves.
  alignas(QSUPtrList) static unsigned char storage[sizeof(QSUPtrList)];
  static QSUPtrList* list = new (storage) QSUPtrList(true);
  return *list;
}

QKRDvdFile::QKRDvdFile() : mOpenLink(this) { initiate(); }

QKRDvdFile::QKRDvdFile(const char* path) : mOpenLink(this) {
  initiate();
  open(path);
}

QKRDvdFile::QKRDvdFile(std::int32_t entry) : mOpenLink(this) {
  initiate();
  openEntry(entry);
}

QKRDvdFile::~QKRDvdFile() { close(); }

void QKRDvdFile::initiate() {
  qstl::os::init_mutex(&mReadLock);
  qstl::os::init_mutex(&mAramLock);
  mAramBlock = nullptr;
  mAramThread = nullptr;
  mReadingThread = nullptr;
}

bool QKRDvdFile::open(const char* path) {
  // An open file stays on what it has; the new path is not even looked at.
  if (mIsOpen) return true;
  if (path != nullptr && qstl::dvd::open(path, &mFileInfo)) {
    mEntry = qstl::dvd::path_to_entry(path);
    getOpenList().append(&mOpenLink);
    mIsOpen = true;
  }
  return mIsOpen;
}

bool QKRDvdFile::openEntry(std::int32_t entry) {
  if (mIsOpen) return true;
  if (vesper::dvd::fast_open(entry, &mFileInfo)) {
    mEntry = entry;
    getOpenList().append(&mOpenLink);
    mIsOpen = true;
  }
  return mIsOpen;
}

void QKRDvdFile::close() {
  if (!mIsOpen) return;
  if (vesper::dvd::close(&mFileInfo) == 0) {
    OSPanic("src/Quarto/QKernel/QKRDvdFile", 213, "cannot close DVD file\n");
  }
  mIsOpen = false;
  getOpenList().remove(&mOpenLink);
}

std::int32_t QKRDvdFile::read(void* buffer, std::int32_t length, std::int32_t offset) {
  if (!mIsOpen || length < 0 || offset < 0) return -1;
  qstl::os::lock_mutex(&mReadLock);
  std::int32_t result = -1;
  // A call that finds another read still marked here gets -1 and does not reach the disc.
  if (mReadingThread == nullptr) {
    mReadingThread = qstl::os::get_current_thread();
    // The disc works on its own host thread; other emulated threads run
    // while this one waits for it.
    qstl::os::leave_for_host_work();
    result = vesper::dvd::read_prio(&mFileInfo, buffer, static_cast<std::uint32_t>(length),
                                    static_cast<std::uint32_t>(offset), 2);
    qstl::os::return_from_host_work();
    mReadingThread = nullptr;
  }
  qstl::os::unlock_mutex(&mReadLock);
  return result;
}
