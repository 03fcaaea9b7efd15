// The C entry points of the disc-image layer: handle creation and release,
// reads and seeks with per-handle positions, and the file-table walk. Every
// entry point catches the layer's errors and turns them into a code and the
// calling thread's message.
#include <cstring>
#include <limits>
#include <new>

#include <fmt/format.h>

#include "dvd/nod/disc_core.h"
#include "dvd/nod/nod_error.h"
#include "vesper/dvd/nod.h"

namespace nod = vesper::dvd::nod;

namespace {

// Puts a C interface over the disc classes. A disc handle opens a partition, which in turn opens
// files; each handle is a window (start and length) on a shared DiscCore, which stays alive as
// long as any handle on it, whatever order they are freed in. Reads and seeks take the core's
// mutex, so they run one at a time across all handles of a disc. guarded turns exceptions from the
// work it runs into a result code.
template <typename Fn>
NodResult guarded(Fn&& fn) {
  try {
    fn();
    return NOD_RESULT_OK;
  } catch (const nod::NodError& e) {
    // NodError derives from std::runtime_error, so it must be caught ahead of the std::exception
    // handler, which would replace its code with the format one.
    return nod::set_error(e.code(), e.what());
  } catch (const std::bad_alloc&) {
    return nod::set_error(NOD_RESULT_NO_MEMORY, "out of memory");
  } catch (const std::length_error&) {
    return nod::set_error(NOD_RESULT_NO_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    return nod::set_error(NOD_RESULT_FORMAT, e.what());
  }
}

NodResult bad_argument(const char* what) {
  return nod::set_error(NOD_RESULT_ARGUMENT, what);
}

NodHandle* new_handle(NodHandle::Kind kind, std::shared_ptr<nod::DiscCore> core, uint64_t start,
                      uint64_t length) {
  auto* handle = new NodHandle;
  handle->kind = kind;
  handle->core = std::move(core);
  handle->start = start;
  handle->length = length;
  return handle;
}

}  // namespace

extern "C" {

NodResult nod_disc_open_stream(const NodDiscStream* stream, const NodDiscOptions*, NodHandle** out) {
  // Cleared before any check, so that a failure leaves null here and not a stale handle.
  if (out != nullptr) *out = nullptr;
  if (stream == nullptr) return bad_argument("disc stream is null");
  // From here the stream belongs to the layer: any failure closes it as the
  // ImageStream goes out of scope.
  auto owned = std::make_unique<nod::ImageStream>(*stream);
  if (out == nullptr) return bad_argument("no place for the disc handle");
  return guarded([&] {
    // Must come before open_container: readers take the file size from the stream, and it is 0
    // until queried.
    owned->query_size();
    auto core = std::make_shared<nod::DiscCore>(nod::open_container(std::move(owned)));
    // Read ahead of the call because arguments are evaluated in no fixed order, and core could
    // already have been moved from.
    const uint64_t size = core->size();
    *out = new_handle(NodHandle::Kind::disc, std::move(core), 0, size);
  });
}

NodResult nod_disc_header(NodHandle* disc, void* out_1024) {
  if (disc == nullptr || out_1024 == nullptr) return bad_argument("disc or header buffer is null");
  std::memcpy(out_1024, disc->core->header().data(), 0x400);
  return NOD_RESULT_OK;
}

uint64_t nod_disc_size(NodHandle* disc) {
  // There is no kind check: a file handle gives its file's length.
  return disc == nullptr ? 0 : disc->length;
}

NodResult nod_disc_open_partition_kind(NodHandle* disc, uint32_t kind, const void*, NodHandle** out) {
  if (out != nullptr) *out = nullptr;
  if (disc == nullptr || out == nullptr) return bad_argument("disc or partition out pointer is null");
  if (disc->kind != NodHandle::Kind::disc) return bad_argument("handle is not a disc");
  return guarded([&] {
    if (kind != 0) nod::fail(NOD_RESULT_NOT_FOUND, fmt::format("disc has no partition of kind {}", kind));
    auto partition = nod::open_data_partition(*disc->core);
    // Made after the partition has opened, so a failure there leaves no raw handle to release. The
    // window covers the whole disc, so positions in this handle count from the disc's start.
    NodHandle* handle = new_handle(NodHandle::Kind::partition, disc->core, 0, disc->core->size());
    handle->partition = std::move(partition);
    *out = handle;
  });
}

NodResult nod_partition_meta(NodHandle* partition, NodPartitionMeta* out) {
  if (partition == nullptr || out == nullptr) return bad_argument("partition or meta record is null");
  if (partition->kind != NodHandle::Kind::partition) return bad_argument("handle is not a partition");
  const nod::Partition& p = *partition->partition;
  // These records point into the partition's own vectors and copy nothing, so they hold good only
  // while the partition does. An empty part becomes null with length 0.
  auto bytes = [](const std::vector<uint8_t>& v) {
    return NodBytes{v.empty() ? nullptr : v.data(), v.size()};
  };
  *out = NodPartitionMeta{};
  out->boot = bytes(p.boot);
  out->bi2 = bytes(p.bi2);
  out->apploader = bytes(p.apploader);
  out->fst = bytes(p.fst);
  out->dol = bytes(p.dol);
  return NOD_RESULT_OK;
}

NodResult nod_partition_iterate_fst(NodHandle* partition, NodFstCallback callback, void* user_data) {
  if (partition == nullptr || callback == nullptr) return bad_argument("partition or callback is null");
  if (partition->kind != NodHandle::Kind::partition) return bad_argument("handle is not a partition");
  const std::vector<nod::FstEntry>& entries = partition->partition->entries;
  // The callback picks the next index; anything that does not move forward
  // ends the walk, so a bad callback cannot loop forever.
  uint32_t index = 1;
  while (index < entries.size()) {
    const nod::FstEntry& e = entries[index];
    // The return value steers the walk: for a directory at 2 with next index 6, returning 3 goes
    // into it, 6 skips it and 0 stops. No lock is held here, so the callback may itself read from
    // the disc.
    const uint32_t next = callback(index, e.directory ? 1 : 0, e.name.c_str(), e.value, user_data);
    if (next <= index) break;
    index = next;
  }
  return NOD_RESULT_OK;
}

NodResult nod_partition_open_file(NodHandle* partition, uint32_t index, NodHandle** out) {
  if (out != nullptr) *out = nullptr;
  if (partition == nullptr || out == nullptr) return bad_argument("partition or file out pointer is null");
  if (partition->kind != NodHandle::Kind::partition) return bad_argument("handle is not a partition");
  const std::vector<nod::FstEntry>& entries = partition->partition->entries;
  if (index == 0 || index >= entries.size()) {
    return nod::set_error(NOD_RESULT_NOT_FOUND,
                          fmt::format("file table entry {} is out of range (1-{})", index, entries.size() - 1));
  }
  const nod::FstEntry& e = entries[index];
  if (e.directory) {
    return nod::set_error(NOD_RESULT_ARGUMENT, fmt::format("file table entry {} is a directory", index));
  }
  // The file takes the core, not the partition, so it stays usable after the partition handle is
  // freed.
  return guarded([&] { *out = new_handle(NodHandle::Kind::file, partition->core, e.offset, e.value); });
}

int64_t nod_read(NodHandle* handle, void* out, size_t len) {
  if (handle == nullptr || (out == nullptr && len > 0)) return bad_argument("handle or buffer is null") * -1;
  int64_t result = 0;
  const NodResult code = guarded([&] {
    nod::DiscCore& core = *handle->core;
    std::lock_guard lock(core.mutex());
    // nod_seek accepts positions past the end; they read 0 bytes here, which also keeps the
    // subtraction below from wrapping.
    if (handle->position >= handle->length) return;
    uint64_t n = std::min<uint64_t>(len, handle->length - handle->position);
    n = std::min<uint64_t>(n, std::numeric_limits<int64_t>::max());
    // A file of a trimmed image may reach past the logical end: it reads
    // short there, then 0.
    const uint64_t at = handle->start + handle->position;
    if (at >= core.size()) return;
    n = std::min(n, core.size() - at);
    core.read_locked(at, std::span<uint8_t>(static_cast<uint8_t*>(out), static_cast<size_t>(n)));
    // Moved only once the read has succeeded, so a failed read can be repeated from the same
    // position.
    handle->position += n;
    result = static_cast<int64_t>(n);
  });
  return code == NOD_RESULT_OK ? result : -static_cast<int64_t>(code);
}

int64_t nod_seek(NodHandle* handle, int64_t offset, int32_t whence) {
  if (handle == nullptr) return -bad_argument("handle is null");
  // nod_read changes position under this same mutex.
  std::lock_guard lock(handle->core->mutex());
  int64_t base = 0;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(handle->position); break;
    case 2: base = static_cast<int64_t>(handle->length); break;
    default: return -nod::set_error(NOD_RESULT_ARGUMENT, fmt::format("seek whence {} is not 0, 1 or 2", whence));
  }
  int64_t target = 0;
  // From a length of 100, whence 2 with offset -10 gives 90 and +50 gives 150, which is allowed;
  // -101 is refused, as is a sum that overflows.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) {
    return -nod::set_error(NOD_RESULT_ARGUMENT, fmt::format("seek to {} + {} is out of range", base, offset));
  }
  handle->position = static_cast<uint64_t>(target);
  return target;
}

// A success does not clear the text, so it is meaningful only right after a failure on the same
// thread.
const char* nod_error_message(void) {
  return nod::last_error();
}

void nod_free(NodHandle* handle) {
  delete handle;
}

}  // extern "C"
