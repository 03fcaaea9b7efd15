// File: verify/disc_check.cpp
//
// The reading core shared by the probe and the verification: the stream
// record and callbacks handed to the disc-image layer, the header check
// against the reference table, and the digest loop over the logical image.

#include "qstl/verify/disc_check.h"

#include <SDL3/SDL_iostream.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "skellan/fs/fs.h"
#include "vesper/dvd/truncation.h"

namespace qstl::disc {
namespace {

// Identifies a disc image by its header and, for the verify functions, goes on to hash its whole
// logical content. The stream and file entry points wrap their source in a StreamRecord and call
// run, which opens the disc through a DiscLibrary table, matches the header and hashes only after
// a match. The outcome travels in DiscCheck, whose code each stage may overwrite. Progress is
// shared with the caller through atomics: the loop publishes byte counts and reads the cancel
// flag. check_boot_data is a separate path that inspects the data partition's boot regions and
// reports a problem as text.
constexpr std::size_t kHeaderSize = 1024;
constexpr std::size_t kReadBufferSize = 1u << 20;  // 1 MiB, reused for the whole image
constexpr std::size_t kGameIdOffset = 0x00;
// The ID fills bytes 0 to 5, directly followed by the disc number at 6 and the version at 7.
constexpr std::size_t kGameIdSize = 6;
constexpr std::size_t kDiscNumberOffset = 0x06;
constexpr std::size_t kVersionOffset = 0x07;
constexpr std::size_t kOtherMagicOffset = 0x18;
constexpr std::size_t kConsoleMagicOffset = 0x1C;
constexpr std::size_t kTitleOffset = 0x20;
constexpr std::size_t kTitleSize = 64;
constexpr std::uint8_t kOtherMagic[4] = {0x5D, 0x1C, 0x9E, 0xA3};
constexpr std::uint8_t kConsoleMagic[4] = {0xC2, 0x33, 0x9F, 0x3D};

// The byte source handed to the layer. The file owns the stream; closing is
// idempotent, so the layer's close and the end of the check never close it
// twice.
struct StreamRecord {
  skellan::fs::File file;
};

std::int64_t stream_read_at(void* user, std::uint64_t offset, void* out, std::uint64_t length) {
  // An empty request succeeds before the record or the output pointer is looked at.
  if (length == 0) return 0;
  auto* record = static_cast<StreamRecord*>(user);
  if (record == nullptr || !record->file.is_open() || out == nullptr) return -1;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return -1;
  if (!record->file.seek(offset)) return -1;
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The count is returned as a signed 64-bit value with -1 for failure, so a request is capped at
  // what that type can hold.
  const std::size_t want = static_cast<std::size_t>(length < limit ? length : limit);
  const std::size_t got = record->file.read(out, want);
  // A short read is handed on as it is. Only a read of zero bytes needs the error text, to tell
  // the end of the file (0) from a failure (-1).
  if (got != 0) return static_cast<std::int64_t>(got);
  return record->file.error().empty() ? 0 : -1;
}

std::int64_t stream_size(void* user) {
  auto* record = static_cast<StreamRecord*>(user);
  if (record == nullptr || !record->file.is_open()) return -1;
  return static_cast<std::int64_t>(record->file.size());
}

void stream_close(void* user) {
  auto* record = static_cast<StreamRecord*>(user);
  if (record != nullptr) record->file.close();
}

std::string layer_message(const DiscLibrary& library, const char* fallback) {
  // The table may lack an error_message function, and the function may give null or empty text;
  // the fallback covers all three cases.
  const char* text = library.error_message != nullptr ? library.error_message() : nullptr;
  return text != nullptr && text[0] != '\0' ? std::string(text) : std::string(fallback);
}

std::uint32_t layer_code(NodResult result) {
  // Results 1 and 2 keep their number as the check's code; a 3, for example, becomes
  // kCheckOtherFailure.
  return result == 1 || result == 2 ? static_cast<std::uint32_t>(result) : kCheckOtherFailure;
}

// The limit applies when no zero byte is found, so an ID using all 6 bytes comes back as 6
// characters without reading into the disc number.
std::string zero_ended(const std::uint8_t* bytes, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && bytes[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

// Releases the disc handle through the table it came from.
struct DiscHandle {
  const DiscLibrary* library = nullptr;
  NodHandle* handle = nullptr;
  DiscHandle() = default;
  // Copying is disabled because two owners would free the same handle twice.
  DiscHandle(const DiscHandle&) = delete;
  DiscHandle& operator=(const DiscHandle&) = delete;
  ~DiscHandle() {
    if (handle != nullptr && library->free != nullptr) library->free(handle);
  }
};

// Opens the disc, reads its header and matches it. On code 0 the handle is
// left open for the digest loop.
DiscCheck open_and_match(StreamRecord& record, const Reference& reference,
                         const DiscLibrary& library, DiscHandle& disc) {
  DiscCheck check;
  // The layer calls back with the address of record, so the record has to outlive the disc handle.
  // Callers ensure this by creating the record before run creates its DiscHandle.
  const NodDiscStream stream{&record, stream_read_at, stream_size, stream_close};
  disc.library = &library;
  const NodResult opened = library.disc_open_stream(&stream, nullptr, &disc.handle);
  if (opened != 0 || disc.handle == nullptr) {
    // Clearing the handle keeps the destructor from freeing something a failed open may have left
    // there.
    disc.handle = nullptr;
    check.code = opened != 0 ? layer_code(opened) : kCheckOtherFailure;
    check.message = layer_message(library, "Failed to open disc image");
    return check;
  }
  // Recorded before any matching, so the size is reported even for a disc that is refused;
  // hash_disc later uses it as the exact byte count to expect.
  check.disc_size = library.disc_size(disc.handle);

  std::uint8_t header[kHeaderSize];
  // Bytes the layer might leave unwritten then read as zero instead of stack contents.
  std::memset(header, 0, sizeof header);
  const NodResult read = library.disc_header(disc.handle, header);
  if (read != 0) {
    check.code = layer_code(read);
    check.message = layer_message(library, "Failed to read disc header");
    return check;
  }
  // The fields are filled before the platform test, so a caller can still show ID and title when
  // no magic is recognized.
  check.game_id = zero_ended(header + kGameIdOffset, kGameIdSize);
  check.title = zero_ended(header + kTitleOffset, kTitleSize);
  check.disc_number = header[kDiscNumberOffset];
  check.version = header[kVersionOffset];
  if (std::memcmp(header + kConsoleMagicOffset, kConsoleMagic, 4) == 0) {
    check.platform = kPlatformConsole;
  } else if (std::memcmp(header + kOtherMagicOffset, kOtherMagic, 4) == 0) {
    check.platform = kPlatformOther;
  } else {
    check.platform = kPlatformNone;
    check.code = kCheckNoPlatform;
    check.message = "Disc header contains no recognized platform magic";
    return check;
  }

  for (std::size_t i = 0; i < reference.releases.size(); ++i) {
    const Release& release = reference.releases[i];
    // ID, disc number and version must all agree. The first matching entry wins, and its index
    // tells hash_disc which digest to compare.
    if (release.game_id == check.game_id && release.disc_number == check.disc_number &&
        release.version == check.version) {
      check.code = kCheckMatch;
      check.release_index = i;
      return check;
    }
  }
  // Without an exact match the ID alone decides. If the table holds an ID with version 0 and the
  // disc has the same ID with version 1, the code is kCheckOtherRelease; an ID found in neither
  // list gives kCheckUnknownGame.
  bool same_game = false;
  for (const Release& release : reference.releases) {
    same_game = same_game || release.game_id == check.game_id;
  }
  for (std::string_view id : reference.other_ids) {
    same_game = same_game || id == check.game_id;
  }
  check.code = same_game ? kCheckOtherRelease : kCheckUnknownGame;
  return check;
}

struct XxhDeleter {
  // A state from XXH3_createState has special alignment and must go back through XXH3_freeState,
  // not delete.
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

bool digest_equals(XXH128_hash_t hash, const std::array<std::uint8_t, 16>& expected) {
  std::uint8_t bytes[16];
  for (int i = 0; i < 8; ++i) {
    // Bytes are written lowest first, low half before high half, whatever the host's byte order. A
    // low64 of 0x0102030405060708 gives bytes[0] = 0x08 and bytes[7] = 0x01. Reference digests
    // must be stored in this order, which is the exact reverse of xxHash's canonical form.
    bytes[i] = static_cast<std::uint8_t>(hash.low64 >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(hash.high64 >> (8 * i));
  }
  return std::memcmp(bytes, expected.data(), 16) == 0;
}

bool cancelled(const Progress* progress) {
  // Without a Progress object a check cannot be cancelled.
  return progress != nullptr && progress->cancel.load(std::memory_order_acquire);
}

// Streams the logical image of an open, matched disc through the digest.
void hash_disc(DiscCheck& check, const Reference& reference, Progress* progress,
               const DiscLibrary& library, NodHandle* disc) {
  if (progress != nullptr) progress->total.store(check.disc_size, std::memory_order_release);
  // Needs release_index to be set, which holds only after open_and_match returned kCheckMatch; run
  // tests for that first.
  const Release& release = reference.releases[*check.release_index];

  std::unique_ptr<XXH3_state_t, XxhDeleter> state(XXH3_createState());
  if (state == nullptr || XXH3_128bits_reset(state.get()) != XXH_OK) {
    check.code = kCheckOtherFailure;
    check.message = "Failed to initialize XXH3-128 state";
    return;
  }
  // The non-throwing form turns a failed allocation into a result code instead of an exception.
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kReadBufferSize]);
  if (buffer == nullptr) {
    check.code = kCheckOtherFailure;
    check.message = "Failed to allocate disc verification buffer";
    return;
  }

  std::uint64_t hashed = 0;
  for (;;) {
    // Tested before each read, so a cancel waits for at most one buffer's work. It still counts
    // after the last byte is hashed, because the loop comes back here before it sees the end.
    if (cancelled(progress)) {
      check.code = kCheckCancelled;
      return;
    }
    const std::int64_t n = library.read(disc, buffer.get(), kReadBufferSize);
    if (n < 0) {
      check.code = kCheckUnreadable;
      check.message = layer_message(library, "Failed while reading disc image");
      return;
    }
    if (n == 0) {
      // Only a zero-byte read ends the loop normally, and the digest is compared only if the byte
      // count equals the reported size. A shorter image is called unreadable rather than
      // different.
      if (hashed != check.disc_size) {
        check.code = kCheckUnreadable;
        check.message = "Disc image ended before its reported logical size";
        return;
      }
      const bool same = digest_equals(XXH3_128bits_digest(state.get()), release.digest);
      check.code = same ? kCheckMatch : kCheckDigestDiffers;
      return;
    }
    // Checked before hashing, since a count above the buffer size would make the digest read past
    // the buffer.
    if (static_cast<std::uint64_t>(n) > kReadBufferSize) {
      check.code = kCheckOtherFailure;
      check.message = "Disc backend returned an oversized read";
      return;
    }
    // More bytes than the logical size can never end well; stop rather
    // than hash an image of unbounded length.
    if (static_cast<std::uint64_t>(n) > check.disc_size - hashed) {
      check.code = kCheckUnreadable;
      check.message = "Disc image is longer than its reported logical size";
      return;
    }
    if (XXH3_128bits_update(state.get(), buffer.get(), static_cast<std::size_t>(n)) != XXH_OK) {
      check.code = kCheckOtherFailure;
      check.message = "Failed to update XXH3-128 state";
      return;
    }
    // The length check above keeps hashed from passing disc_size, so the subtraction there cannot
    // wrap. For a size of 2,500,000, two full reads give 2,097,152 and the remaining 402,848
    // complete it; the next read must then return 0.
    hashed += static_cast<std::uint64_t>(n);
    if (progress != nullptr) progress->bytes_hashed.store(hashed, std::memory_order_release);
  }
}

DiscCheck run(StreamRecord& record, const Reference& reference, Progress* progress,
              const DiscLibrary& library, bool hash) {
  DiscHandle disc;
  DiscCheck check = open_and_match(record, reference, library, disc);
  // With hash false, kCheckMatch means only that the header matched. With hash true it is
  // provisional here, and hash_disc replaces it unless the digest agrees too.
  if (hash && check.code == kCheckMatch) hash_disc(check, reference, progress, library, disc.handle);
  return check;
}

DiscCheck null_stream() {
  DiscCheck check;
  check.code = kCheckUnreadable;
  check.message = "Disc stream is null";
  return check;
}

DiscCheck open_failure(std::string message) {
  DiscCheck check;
  check.code = kCheckUnreadable;
  // Guarantees a readable message even when the file layer gave none.
  check.message = message.empty() ? std::string("Failed to open disc image") : std::move(message);
  return check;
}

void reset_progress(Progress* progress) {
  if (progress == nullptr) return;
  // Clears the counts of an earlier run but leaves the cancel flag alone, so a cancel requested
  // before the call still takes effect.
  progress->bytes_hashed.store(0, std::memory_order_release);
  progress->total.store(0, std::memory_order_release);
}

DiscCheck cancelled_check() {
  DiscCheck check;
  check.code = kCheckCancelled;
  return check;
}

std::uint32_t load_be32(const std::uint8_t* p) {
  // Each byte is widened before shifting; as a promoted int, a first byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// What the data partition's regions must hold for the disc to boot; empty
// when they are whole.
std::string boot_regions_problem(const NodPartitionMeta& meta) {
  constexpr std::uint64_t kBootSize = 0x440;
  constexpr std::uint64_t kBi2Size = 0x2000;
  // Every length test comes before the loads that depend on it. The 0x440 boot bytes cover the
  // words read below at 0x420 and 0x428.
  if (meta.boot.len < kBootSize || meta.bi2.len < kBi2Size) {
    return "Disc image ends inside its boot header";
  }
  if (meta.apploader.len < 0x20) return "Disc image ends before its apploader";
  // The expected length is the 0x20-byte header plus two sizes stored in it: 0x1000 and 0x200 give
  // 0x1220. Starting from a 64-bit constant keeps large 32-bit sizes from wrapping.
  const std::uint64_t apploader = 0x20ull + load_be32(meta.apploader.data + 0x14) +
                                  load_be32(meta.apploader.data + 0x18);
  if (meta.apploader.len != apploader) return "Disc image ends inside its apploader";
  const std::uint8_t* boot = meta.boot.data;
  if (meta.fst.len != load_be32(boot + 0x428)) return "Disc image ends inside its file table";
  // The minimum of 0x100 bytes also covers both section tables read in the loop, the last of which
  // ends at 0xD8.
  if (load_be32(boot + 0x420) == 0 || meta.dol.len < 0x100) {
    return "Disc image holds no boot program";
  }
  // The layer reads the boot program up to its furthest section and stops
  // at the image's end (or at the console's memory size).
  std::uint64_t length = 0x100;
  bool code = false;
  // Offsets start at 0x00 and sizes at 0x90, with 18 entries each. The furthest end counts, not
  // the sum: sections at 0x100 with size 0x2000 and at 0x2100 with size 0x80 give 0x2180. Empty
  // sections are skipped, so their offsets have no effect.
  for (int i = 0; i < 18; ++i) {
    const std::uint64_t offset = load_be32(meta.dol.data + i * 4);
    const std::uint64_t size = load_be32(meta.dol.data + 0x90 + i * 4);
    if (size == 0) continue;
    length = std::max(length, offset + size);
    // The first seven entries are the code sections; one that is not empty is enough.
    code = code || i < 7;
  }
  if (meta.dol.len != length) return "Disc image ends inside its boot program";
  if (!code) return "Boot program holds no code";
  return {};
}

struct PartitionHandle {
  NodHandle* handle = nullptr;
  // check_boot_data declares this after its DiscHandle, so the partition is released before the
  // disc it was opened from.
  ~PartitionHandle() { nod_free(handle); }
};

}  // namespace

// Returns the text of the first problem it meets. No reference table is involved, so this says
// nothing about which release the image is.
std::string check_boot_data(std::string_view path) {
  auto opened = skellan::fs::open_file(path, skellan::fs::OpenMode::read);
  if (!opened.ok()) {
    return opened.message.empty() ? std::string("Failed to open disc image") : std::move(opened.message);
  }
  StreamRecord record{std::move(opened.value)};
  const DiscLibrary& library = disc_library_ops();
  const NodDiscStream stream{&record, stream_read_at, stream_size, stream_close};
  DiscHandle disc;
  disc.library = &library;
  // The nod functions are called directly here because the partition calls below have no
  // counterpart in the DiscLibrary table; the table still serves for messages and for freeing the
  // disc.
  if (nod_disc_open_stream(&stream, nullptr, &disc.handle) != 0 || disc.handle == nullptr) {
    disc.handle = nullptr;
    return layer_message(library, "Failed to open disc image");
  }
  // Opening the data partition reads and checks the file table and reads
  // the boot header, the apploader and the boot program through the layer.
  PartitionHandle partition;
  if (nod_disc_open_partition_kind(disc.handle, 0, nullptr, &partition.handle) != 0 ||
      partition.handle == nullptr) {
    return layer_message(library, "Disc image has no readable data partition");
  }
  NodPartitionMeta meta;
  std::memset(&meta, 0, sizeof meta);
  if (nod_partition_meta(partition.handle, &meta) != 0) {
    return layer_message(library, "Failed to read the data partition");
  }
  // Stopping here means the truncation check below receives only a file table whose length matched
  // the boot header.
  if (std::string problem = boot_regions_problem(meta); !problem.empty()) return problem;
  // The disc drive's open refuses an image that ends before one of its
  // files; the probe says so before anything tries to boot it.
  return vesper::dvd::truncated_image_problem({meta.fst.data, static_cast<std::size_t>(meta.fst.len)},
                                              nod_disc_size(disc.handle));
}

const DiscLibrary& disc_library_ops() {
  // Entries are positional and must follow the member order of DiscLibrary. Static storage keeps
  // the returned reference, and the pointer DiscHandle takes from it, valid for the rest of the
  // program.
  static constexpr DiscLibrary kLibrary{nod_disc_open_stream, nod_free,      nod_read,
                                        nod_disc_header,      nod_disc_size, nod_error_message};
  return kLibrary;
}

DiscCheck check_stream(SDL_IOStream* stream, const Reference& reference,
                       const DiscLibrary& library) {
  if (stream == nullptr) return null_stream();
  StreamRecord record{skellan::fs::File(stream, false)};
  return run(record, reference, nullptr, library, false);
}

DiscCheck verify_stream(SDL_IOStream* stream, const Reference& reference, Progress* progress,
                        const DiscLibrary& library) {
  StreamRecord record{skellan::fs::File(stream, false)};
  reset_progress(progress);
  // A pending cancel is reported ahead of a null stream.
  if (cancelled(progress)) return cancelled_check();
  if (stream == nullptr) return null_stream();
  return run(record, reference, progress, library, true);
}

DiscCheck check_file(std::string_view path, const Reference& reference,
                     const DiscLibrary& library) {
  auto opened = skellan::fs::open_file(path, skellan::fs::OpenMode::read);
  if (!opened.ok()) return open_failure(std::move(opened.message));
  StreamRecord record{std::move(opened.value)};
  return run(record, reference, nullptr, library, false);
}

DiscCheck verify_file(std::string_view path, const Reference& reference, Progress* progress,
                      const DiscLibrary& library) {
  reset_progress(progress);
  // Tested before opening, so a request that is already cancelled never touches the file.
  if (cancelled(progress)) return cancelled_check();
  auto opened = skellan::fs::open_file(path, skellan::fs::OpenMode::read);
  if (!opened.ok()) return open_failure(std::move(opened.message));
  StreamRecord record{std::move(opened.value)};
  return run(record, reference, progress, library, true);
}

}  // namespace qstl::disc
