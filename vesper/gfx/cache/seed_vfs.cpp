// The read-only SQLite VFS over SDL streams.
#include "gfx/cache/seed_vfs.h"

#include <SDL3/SDL_iostream.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

namespace vesper::gfx::pipeline_cache {
namespace {

// SQLite reaches the seed file through the two tables here: g_vfs opens it and answers questions
// about paths, and kMethods serves the open file. A successful vfs_open stores an SDL stream in
// the File that SQLite allocated and attaches kMethods; reads then seek that stream and file_close
// ends it. Sync and the lock calls succeed without doing anything. register_seed_vfs has to
// succeed before a connection can name this VFS.
struct File {
  sqlite3_file base;  // first: SQLite sees the file as this
  SDL_IOStream* io;
};

File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

int file_close(sqlite3_file* f) {
  File* p = file(f);
  if (p->io != nullptr) SDL_CloseIO(p->io);
  p->io = nullptr;
  return SQLITE_OK;
}

// Each read seeks first, so the stream's position carries nothing from one call to the next.
int file_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  File* p = file(f);
  // The amount is subtracted from the largest offset rather than added to the offset, so the range
  // check itself cannot overflow.
  if (amount < 0 || offset < 0 || p->io == nullptr ||
      offset > std::numeric_limits<sqlite3_int64>::max() - amount) {
    return SQLITE_IOERR_READ;
  }
  if (SDL_SeekIO(p->io, offset, SDL_IO_SEEK_SET) < 0) return SQLITE_IOERR_SEEK;
  auto* out = static_cast<uint8_t*>(buffer);
  const auto want = static_cast<size_t>(amount);
  size_t done = 0;
  while (done < want) {
    const size_t n = SDL_ReadIO(p->io, out + done, want - done);
    // A zero count stands for both end of file and failure; only the stream's status tells them
    // apart.
    if (n == 0) {
      if (SDL_GetIOStatus(p->io) == SDL_IO_STATUS_EOF) break;
      return SQLITE_IOERR_READ;
    }
    done += n;
  }
  // SQLite requires the rest of the buffer to be zeroed on a short read. Asking for 100 bytes at
  // offset 50 of a 120-byte file copies 70, clears 30 and returns SQLITE_IOERR_SHORT_READ, which
  // SQLite treats differently from a real read error.
  if (done < want) {
    std::memset(out + done, 0, want - done);
    return SQLITE_IOERR_SHORT_READ;
  }
  return SQLITE_OK;
}

int file_write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int file_truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int file_sync(sqlite3_file*, int) { return SQLITE_OK; }

int file_size(sqlite3_file* f, sqlite3_int64* size) {
  File* p = file(f);
  // A missing stream counts as size -1 and so takes the same error path as a size SDL cannot tell.
  const Sint64 n = p->io != nullptr ? SDL_GetIOSize(p->io) : -1;
  if (n < 0) return SQLITE_IOERR_FSTAT;
  *size = n;
  return SQLITE_OK;
}

int file_lock(sqlite3_file*, int) { return SQLITE_OK; }
int file_unlock(sqlite3_file*, int) { return SQLITE_OK; }
int file_check_reserved(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}

int file_control(sqlite3_file*, int op, void* arg) {
  switch (op) {
    case SQLITE_FCNTL_LOCKSTATE:
    case SQLITE_FCNTL_HAS_MOVED:
      *static_cast<int*>(arg) = 0;
      return SQLITE_OK;
    case SQLITE_FCNTL_SIZE_HINT: return SQLITE_OK;
    // SQLITE_NOTFOUND tells SQLite that the opcode is not handled here, which is different from a
    // failed request.
    default: return SQLITE_NOTFOUND;
  }
}

int file_sector_size(sqlite3_file*) { return 4096; }
int file_device_characteristics(sqlite3_file*) {
  // The immutable flag promises that nothing changes the file while it is open. SQLite then does
  // not look for changes, so replacing the file under an open connection could give wrong results.
  return SQLITE_IOCAP_IMMUTABLE | SQLITE_IOCAP_UNDELETABLE_WHEN_OPEN;
}

// Version 1 of the table ends at the device characteristics, so SQLite does not call the null
// entries for shared memory and memory mapping.
const sqlite3_io_methods kMethods = {
    1,
    file_close,
    file_read,
    file_write,
    file_truncate,
    file_sync,
    file_size,
    file_lock,
    file_unlock,
    file_check_reserved,
    file_control,
    file_sector_size,
    file_device_characteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

sqlite3_vfs* fallback(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int vfs_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  File* p = file(f);
  p->base.pMethods = nullptr;  // SQLite closes only a file whose open succeeded
  p->io = nullptr;
  const bool read_only = (flags & SQLITE_OPEN_READONLY) != 0 && (flags & SQLITE_OPEN_READWRITE) == 0;
  // SQLite passes a null name when it wants a temporary file, which this VFS does not provide.
  if (!read_only || name == nullptr) return SQLITE_CANTOPEN;
  p->io = SDL_IOFromFile(name, "rb");
  if (p->io == nullptr) return SQLITE_CANTOPEN;
  p->base.pMethods = &kMethods;
  if (out_flags != nullptr) *out_flags = SQLITE_OPEN_READONLY;
  return SQLITE_OK;
}

int vfs_delete(sqlite3_vfs*, const char*, int) { return SQLITE_READONLY; }

int vfs_access(sqlite3_vfs*, const char* name, int flags, int* result) {
  if (result == nullptr) return SQLITE_IOERR_ACCESS;
  *result = 0;
  // A query for write access is answered with 0 and SQLITE_OK, since "no" is a valid answer and
  // not an error.
  if (flags == SQLITE_ACCESS_READWRITE || name == nullptr) return SQLITE_OK;
  if (SDL_IOStream* io = SDL_IOFromFile(name, "rb")) {
    SDL_CloseIO(io);
    *result = 1;
  }
  return SQLITE_OK;
}

// The name is not made absolute, so SDL resolves a relative one by its own rules when vfs_open
// passes it on.
int vfs_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  if (name == nullptr || out == nullptr || size <= 0) return SQLITE_CANTOPEN;
  const size_t n = std::min(std::strlen(name), static_cast<size_t>(size) - 1);
  std::memcpy(out, name, n);
  out[n] = '\0';
  return SQLITE_OK;
}

void* vfs_dl_open(sqlite3_vfs*, const char*) { return nullptr; }
void vfs_dl_error(sqlite3_vfs*, int size, char* out) {
  if (out == nullptr || size <= 0) return;
  static constexpr char kText[] = "Dynamic loading is unsupported";
  const size_t n = std::min(sizeof kText - 1, static_cast<size_t>(size) - 1);
  std::memcpy(out, kText, n);
  out[n] = '\0';
}
void (*vfs_dl_sym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void vfs_dl_close(sqlite3_vfs*, void*) {}

int vfs_randomness(sqlite3_vfs* vfs, int size, char* out) {
  // The default VFS gets itself as first argument, not this one, because its functions may rely on
  // their own fields.
  if (sqlite3_vfs* d = fallback(vfs)) return d->xRandomness(d, size, out);
  if (size > 0) std::memset(out, 0, static_cast<size_t>(size));
  return size;
}
int vfs_sleep(sqlite3_vfs* vfs, int microseconds) {
  if (sqlite3_vfs* d = fallback(vfs)) return d->xSleep(d, microseconds);
  return microseconds;
}
int vfs_current_time(sqlite3_vfs* vfs, double* day) {
  if (sqlite3_vfs* d = fallback(vfs)) return d->xCurrentTime(d, day);
  *day = 2440587.5;
  return SQLITE_OK;
}
int vfs_last_error(sqlite3_vfs*, int, char*) { return 0; }

// SQLite keeps a pointer to this struct and links it into its list through the next field, so it
// must stay writable and live as long as it is registered. The file object size makes SQLite
// allocate room for the stream pointer behind the base.
sqlite3_vfs g_vfs = {
    1,              // version
    sizeof(File),   // file object size
    4096,           // maximum path length
    nullptr,        // next (SQLite's)
    kSeedVfsName,
    nullptr,        // the default VFS, set at registration
    vfs_open,
    vfs_delete,
    vfs_access,
    vfs_full_pathname,
    vfs_dl_open,
    vfs_dl_error,
    vfs_dl_sym,
    vfs_dl_close,
    vfs_randomness,
    vfs_sleep,
    vfs_current_time,
    vfs_last_error,
    nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

bool register_seed_vfs() {
  // The static initialiser runs once even when several threads arrive together, and a failed
  // registration is remembered as false rather than tried again.
  static const bool registered = [] {
    // The fallback is stored before the registration, so no connection can use this VFS without
    // it.
    g_vfs.pAppData = sqlite3_vfs_find(nullptr);
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
  }();
  return registered;
}

}  // namespace vesper::gfx::pipeline_cache
