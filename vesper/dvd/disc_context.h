// Program-wide state of the disc drive: the open image, its data source for
// bare blocks, the disc identifier and the ready flag. One instance, never
// destroyed (the worker may still be running at exit).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "dvd/command_data.h"
#include "vesper/dvd/dvd.h"

namespace vesper::dvd::impl {

struct DiscContext {
  // The whole image for bare blocks; set by initialize and cleared by
  // close_disc on the start-up thread, read by the executing thread.
  std::atomic<CommandDataNod*> disc_source{nullptr};
  DiscId id{};
  std::atomic<bool> ready{false};
  std::atomic<uint32_t> auto_invalidation{0};
  std::atomic<uint32_t> auto_fatal_message{0};
  std::atomic<DriveCallback> drive_callback{nullptr};
};

DiscContext& disc_context();

// SDL stream functions handed to nod; stream is an SDL_IOStream.
int64_t stream_read_at(void* stream, uint64_t offset, void* buffer, uint64_t length);
int64_t stream_size(void* stream);
void stream_close(void* stream);

}  // namespace vesper::dvd::impl
