// Drive entry points that complete at once: streamed audio, drive requests,
// low-level access and the stored drive callback. Streamed disc audio and
// drive mechanics are not emulated, so these report "ignored" or success.
#include <cstring>

#include "dvd/command_data.h"
#include "dvd/disc_context.h"
#include "dvd/worker.h"
#include "vesper/dvd/dvd.h"
#include "vesper/dvd/nod.h"

namespace vesper::dvd {
namespace {

// Finished, cancelled, ignored and failed blocks all count as idle; only a queued or running
// command keeps a block from being reused. The block must not be null.
bool is_idle(const CommandBlock* block) {
  const int32_t state = impl::load_state(block);
  return state != kStateBusy && state != kStateWaiting;
}

// Fills an idle block with the command and reports it ignored.
int32_t ignore_request(CommandBlock* block, uint32_t command, BlockCallback cb) {
  if (block == nullptr || !is_idle(block)) {
    return 0;
  }
  // Command and callback go into the block first, because complete_at_once receives only the
  // block, the state and the result.
  block->command = command;
  block->callback = cb;
  impl::complete_at_once(block, kStateIgnored, kResultIgnored);
  return 1;
}

// Completes a request as successful. Without a block the callback is still called, with result 0
// and a null block, so a caller waiting for it is not left hanging.
int32_t finish_request(CommandBlock* block, BlockCallback cb) {
  if (block != nullptr) {
    block->callback = cb;
    impl::complete_at_once(block, kStateEnd, 0);
  } else if (cb != nullptr) {
    cb(0, nullptr);
  }
  return 1;
}

void mark_finished(CommandBlock* block) {
  if (block != nullptr) {
    // The count is set before the state, so that it is already 0 by the time the block is marked
    // as ended.
    impl::store_transferred(block, 0);
    impl::store_state(block, kStateEnd);
  }
}

// The caller's buffer must hold at least 32 bytes; null is skipped.
void zero_record(void* info32) {
  if (info32 != nullptr) {
    std::memset(info32, 0, 32);
  }
}

// Runs the callback on the calling thread before returning. The return value is 1 even for a
// failure, so an error reaches the caller only through the callback.
int32_t call_low(LowCallback cb, int32_t result) {
  if (cb != nullptr) {
    cb(result);
  }
  return 1;
}

}  // namespace

int32_t prepare_stream_abs_async(CommandBlock* block, uint32_t length, uint32_t offset,
                                 BlockCallback cb) {
  // Checked here as well as in ignore_request, because the two writes below would otherwise change
  // the length and offset of a command still in progress.
  if (block == nullptr || !is_idle(block)) {
    return 0;
  }
  block->length = length;
  block->offset = offset;
  return ignore_request(block, kCommandPrepareStream, cb);
}

int32_t get_stream_error_status_async(CommandBlock* block, BlockCallback cb) {
  return ignore_request(block, 9, cb);
}
int32_t get_stream_play_addr_async(CommandBlock* block, BlockCallback cb) {
  return ignore_request(block, 10, cb);
}
int32_t get_stream_start_addr_async(CommandBlock* block, BlockCallback cb) {
  return ignore_request(block, 11, cb);
}
int32_t get_stream_length_async(CommandBlock* block, BlockCallback cb) {
  return ignore_request(block, 12, cb);
}
int32_t change_disc_async(CommandBlock* block, BlockCallback cb) {
  return ignore_request(block, 15, cb);
}

// These synchronous forms never touch the block: its state, count and callback stay as they were,
// and only the fixed return value answers the caller.
int32_t prepare_stream_abs(CommandBlock*, uint32_t, uint32_t) { return kResultIgnored; }
int32_t get_stream_error_status(CommandBlock*) { return kResultIgnored; }
int32_t get_stream_play_addr(CommandBlock*) { return kResultIgnored; }
int32_t get_stream_start_addr(CommandBlock*) { return 0; }
int32_t get_stream_length(CommandBlock*) { return 0; }
int32_t change_disc(CommandBlock*) { return 0; }

int32_t cancel_stream_async(CommandBlock* block, BlockCallback cb) {
  if (block != nullptr) {
    // Set before the callback runs, so a status query made from inside it already reports the
    // block as cancelled.
    impl::store_state(block, kStateCanceled);
  }
  if (cb != nullptr) {
    cb(kResultCanceled, block);
  }
  return 1;
}

// Unlike the asynchronous form, this calls no callback, not even one stored in the block.
int32_t cancel_stream(CommandBlock* block) {
  if (block != nullptr) {
    impl::store_state(block, kStateCanceled);
  }
  return 0;
}

int32_t stop_stream_at_end_async(CommandBlock* block, BlockCallback cb) {
  return finish_request(block, cb);
}
int32_t inquiry_async(CommandBlock* block, void* info32, BlockCallback cb) {
  // Cleared before the request completes, so the callback finds the record already zeroed.
  zero_record(info32);
  return finish_request(block, cb);
}
int32_t stop_motor_async(CommandBlock* block, BlockCallback cb) {
  return finish_request(block, cb);
}
// Marks the block as ended directly, so a callback left in it from an earlier request is not
// called.
int32_t stop_stream_at_end(CommandBlock* block) {
  mark_finished(block);
  return 0;
}
int32_t inquiry(CommandBlock* block, void* info32) {
  zero_record(info32);
  mark_finished(block);
  return 0;
}
int32_t stop_motor(CommandBlock*) { return 0; }

// Reads the disc image on the calling thread, without submitting a block. The callback gets 0 for
// success, not the byte count, and kResultFatalError when the read returns a negative value.
int32_t low_read(void* address, uint32_t length, uint32_t offset, LowCallback cb) {
  const int32_t n =
      impl::read_from_source(impl::disc_context().disc_source.load(), address, length, offset);
  return call_low(cb, n < 0 ? kResultFatalError : 0);
}

int32_t low_seek(uint32_t offset, LowCallback cb) {
  CommandDataNod* disc = impl::disc_context().disc_source.load();
  // With no disc open the source is null and the seek is reported as a fatal error instead of
  // using the handle.
  const bool ok = disc != nullptr && nod_seek(disc->handle(), offset, 0) >= 0;
  return call_low(cb, ok ? 0 : kResultFatalError);
}

// Copies whatever identifier the context holds and reports success without checking the ready
// flag; before one is set, that is the zero-initialised DiscId.
int32_t low_read_disc_id(DiscId* dest, LowCallback cb) {
  if (dest != nullptr) {
    std::memcpy(dest, &impl::disc_context().id, sizeof(DiscId));
  }
  return call_low(cb, 0);
}

int32_t low_stop_motor(LowCallback cb) { return call_low(cb, 0); }
int32_t low_wait_cover_close(LowCallback cb) { return call_low(cb, 0); }
int32_t low_inquiry(void* info32, LowCallback cb) {
  zero_record(info32);
  return call_low(cb, 0);
}
int32_t low_request_error(LowCallback cb) { return call_low(cb, 0); }
int32_t low_request_audio_status(uint32_t, LowCallback cb) { return call_low(cb, 0); }
int32_t low_audio_stream(uint32_t, uint32_t, uint32_t, LowCallback cb) { return call_low(cb, 0); }
int32_t low_audio_buffer_config(uint32_t, uint32_t, LowCallback cb) { return call_low(cb, 0); }

// The exchange installs the new callback and returns the previous one in a single atomic step, so
// the caller can put it back later.
DriveCallback set_drive_callback(DriveCallback cb) {
  return impl::disc_context().drive_callback.exchange(cb);
}

DriveCallback clear_drive_callback() {
  return impl::disc_context().drive_callback.exchange(nullptr);
}

int32_t invoke_drive_callback(uint32_t a, uint32_t b, uint32_t c) {
  // Loaded once into a local, so a clear on another thread between the test and the call cannot
  // turn it into a null call.
  const DriveCallback cb = impl::disc_context().drive_callback.load();
  // The callback's first argument is fixed at 0 and the three values follow; with no callback
  // installed the result is 0.
  return cb != nullptr ? cb(0, a, b, c) : 0;
}

// A fixed answer that does not look at the ready flag, so it says nothing about whether an image
// is open.
int32_t check_disc() { return 1; }
int32_t is_stream_playing() { return 0; }
void reset() {}
void pause() {}
void resume() {}
void dump_wait_state() {}

}  // namespace vesper::dvd
