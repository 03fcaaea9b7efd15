// File: qstl/verify/disc_check.h
//
// Judging a disc image: the reference table of the supported release, the
// reading core that opens an image through the disc-image layer and reads
// its header (`check_*`), the full check that streams the whole logical
// image through an XXH3-128 digest and compares it with the reference
// (`verify_*`), and the quick probe the start menu and the disc windows use.
//
// Every failure ends as a code and a message, never as an exception. The
// functions hold nothing between calls and may run on any thread; a
// verification runs on its own worker (qstl/verify/verification.h).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vesper/dvd/nod.h"

struct SDL_IOStream;

namespace qstl::disc {

// One known good release: header id, disc number, version, and the XXH3-128
// digest of its whole logical image (low 64 bits, then high 64 bits, each
// little-endian).
struct Release {
  std::string_view game_id;  // 6 characters
  std::uint8_t disc_number = 0;
  std::uint8_t version = 0;
  std::array<std::uint8_t, 16> digest{};
};

// The releases a verification accepts, and the ids of the same game's other
// editions and platforms (which probe as "Not a supported release").
struct Reference {
  std::span<const Release> releases;
  std::span<const std::string_view> other_ids;
};

// The program's table (port/verify/disc_reference.def).
const Reference& reference();

enum : std::uint32_t {
  kCheckMatch = 0,          // a release of the table
  kCheckUnreadable = 1,     // open or read failure, short image, layer code 1
  kCheckNoPlatform = 2,     // no platform magic, or layer code 2
  kCheckUnknownGame = 3,    //
  kCheckOtherRelease = 4,   // same game, another edition or platform
  kCheckCancelled = 5,      //
  kCheckDigestDiffers = 6,  //
  kCheckOtherFailure = 7,   //
};

enum : std::uint32_t {
  kPlatformNone = 0,
  kPlatformConsole = 1,  // C2 33 9F 3D at 0x1C
  kPlatformOther = 2,    // 5D 1C 9E A3 at 0x18
};

// What the reading core found.
struct DiscCheck {
  std::uint32_t code = kCheckOtherFailure;
  std::string game_id;  // header bytes 0-5, up to the first zero
  std::string title;    // header bytes 0x20-0x5F, up to the first zero
  std::uint32_t platform = kPlatformNone;
  std::uint8_t disc_number = 0;
  std::uint8_t version = 0;
  std::uint64_t disc_size = 0;  // logical size
  std::optional<std::size_t> release_index;
  std::string message;  // failure text; empty on success
};

// The six disc-image layer functions the core calls, so tests can pass
// fakes.
struct DiscLibrary {
  NodResult (*disc_open_stream)(const NodDiscStream*, const NodDiscOptions*, NodHandle**);
  void (*free)(NodHandle*);
  std::int64_t (*read)(NodHandle*, void*, std::size_t);
  NodResult (*disc_header)(NodHandle*, void*);
  std::uint64_t (*disc_size)(NodHandle*);
  const char* (*error_message)();
};

// The table of the real layer.
const DiscLibrary& disc_library_ops();

// Progress of a running verification. The worker writes bytes_hashed and
// total; the owner reads them and may set cancel. Any thread.
struct Progress {
  std::atomic<std::uint64_t> bytes_hashed{0};
  std::atomic<std::uint64_t> total{0};  // 0 until the logical size is known
  std::atomic<bool> cancel{false};
};

// Opens the image at path through the file layer and reads its header.
// Fails with code 1 and the file layer's text when it cannot be opened.
DiscCheck check_file(std::string_view path, const Reference& reference,
                     const DiscLibrary& library = disc_library_ops());

// check_file, then hashes the whole logical image and compares the digest
// with the matched release's. Blocks until done; stops with code 5 before
// the next read once progress->cancel is set. progress may be null.
DiscCheck verify_file(std::string_view path, const Reference& reference, Progress* progress,
                      const DiscLibrary& library = disc_library_ops());

// The same for an open stream, which these take over and close (null gives
// code 1, "Disc stream is null").
DiscCheck check_stream(SDL_IOStream* stream, const Reference& reference,
                       const DiscLibrary& library);
DiscCheck verify_stream(SDL_IOStream* stream, const Reference& reference, Progress* progress,
                        const DiscLibrary& library);

enum : std::uint32_t {
  kProbeNoDisc = 0,
  kProbeReady = 1,
  kProbeUnsupportedRelease = 2,
  kProbeOtherGame = 3,
  kProbeUnreadable = 4,
  kProbeNotFound = 5,
};

struct ProbeResult {
  std::uint32_t status = kProbeNoDisc;
  std::string game_id;
  std::string title;
  std::string message;
};

// Reads through the real layer what booting needs: the header, the file
// table, the apploader and the boot program, and checks that the image
// reaches as far as every file of the table (vesper/dvd/truncation.h).
// Empty when all of it reads back whole, else the failure text.
std::string check_boot_data(std::string_view path);

// Whether path holds a readable image of the supported release: the
// header, and for the supported release what booting reads (see
// check_boot_data); an image that cannot boot probes as "Not a readable
// disc image". Never fails (every problem is a status).
ProbeResult probe_image(std::string_view path);

// "Disc ready" and the like; empty for an unknown status.
std::string_view probe_status_name(std::uint32_t status);

}  // namespace qstl::disc
