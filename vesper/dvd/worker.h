// The disc worker: one host thread that executes queued command blocks in
// submission order, with cancellation and a synchronous wait. Without a
// running worker, submitted blocks execute on the calling thread.
#pragma once

#include <cstdint>

#include "vesper/dvd/dvd.h"

namespace vesper::dvd::impl {

// Fills the block and queues it (state 2), or executes it at once when no
// worker runs, in which case its callback has run on return.
void submit(CommandBlock* block, uint32_t command, void* address, uint32_t length,
            uint32_t offset, BlockCallback callback);
// Waits while the block is queued or executing and the worker runs.
void wait_for(CommandBlock* block);
// Cancels one block; mark_idle says whether an idle block becomes 10.
void cancel(CommandBlock* block, bool mark_idle);
void start_worker();
// Whether a cancel is waiting for this running block (tests use it to
// order their threads without sleeping).
bool is_cancel_target_for_testing(const CommandBlock* block);

int32_t load_state(const CommandBlock* block);
void store_state(CommandBlock* block, int32_t state);
uint32_t load_transferred(const CommandBlock* block);
void store_transferred(CommandBlock* block, uint32_t size);
// Sets transferred 0 and the state, then calls the callback with result.
void complete_at_once(CommandBlock* block, int32_t state, int32_t result);

}  // namespace vesper::dvd::impl
