// File operations: opening by path or entry number, asynchronous and
// synchronous reads and seeks, status queries, bare-block submissions, and
// the stream preparation check.
#include <cstring>
#include <mutex>

#include "dvd/command_data.h"
#include "dvd/disc_context.h"
#include "dvd/dvd_log.h"
#include "dvd/file_table_state.h"
#include "dvd/worker.h"
#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"
#include "vesper/dvd/nod.h"

namespace vesper::dvd {
namespace {

// Forwards a file command's completion to the file callback stored in the
// record; the block is the record's first member.
void forward_to_file_callback(int32_t result, CommandBlock* block) {
  // The cast holds only for a block that sits inside a FileInfo, so bare-block calls must pass
  // their own callback and never this one.
  auto* file = reinterpret_cast<FileInfo*>(block);
  // The synchronous calls store a null callback and still submit through this function, so null is
  // an ordinary case here.
  if (file->callback != nullptr) {
    file->callback(result, file);
  }
}

// Maps a finished block's state to a result: cancelled and failed blocks give their error codes,
// kStateEnd gives 0. Call it after wait_for; a block still in progress would be reported as a
// fatal error.
int32_t sync_result(const CommandBlock* block) {
  const int32_t state = impl::load_state(block);
  if (state == kStateCanceled) return kResultCanceled;
  if (state != kStateEnd) return kResultFatalError;
  return 0;
}

}  // namespace

// Both steps take the table mutex themselves and std::mutex is not recursive, so the caller must
// not hold it. A path that is not found arrives as -1 and stops before fast_open.
bool open(const char* path, FileInfo* file) {
  const int32_t entry = convert_path_to_entry(path);
  return entry >= 0 && fast_open(entry, file);
}

// Checks everything under the table mutex, then builds the data source that later commands on this
// record read through. The record owns that source until close deletes it.
bool fast_open(int32_t entry, FileInfo* file) {
  impl::TableState& table = impl::table_state();
  std::lock_guard lock(table.mutex);
  if (file == nullptr || !impl::disc_context().ready.load() || table.partition == nullptr) {
    return false;
  }
  const int32_t index = impl::index_of_entry_locked(table, entry);
  if (index < 0 || table.table[index].is_directory) {
    return false;
  }
  const FileTableEntry& found = table.table[index];
  // Wipes the whole record, including any data_source pointer in it, so a record that is still
  // open has to be closed before it is opened again.
  std::memset(file, 0, sizeof(FileInfo));
  // Directories were turned away above, so size_or_next is a byte length here and not a table
  // index.
  file->length = found.size_or_next;
  CommandDataBase* source = nullptr;
  if (found.overlay) {
    const VesperDvdOverlayCallbacks* callbacks = impl::overlay_callbacks();
    if (callbacks == nullptr || callbacks->open == nullptr) {
      return false;
    }
    // Runs with the table mutex held, so the open callback must not call back into functions that
    // take it, such as convert_path_to_entry.
    void* handle = callbacks->open(found.user_value, found.size_or_next);
    if (handle == nullptr) {
      return false;
    }
    source = new CommandDataOverlay(*callbacks, handle);
  } else {
    NodHandle* handle = nullptr;
    // The entry number can go straight to nod because walk_entry stores nod's own index as the
    // number of each disc entry; the sorted table index would name a different file.
    if (nod_partition_open_file(table.partition, static_cast<uint32_t>(entry), &handle) !=
            NOD_RESULT_OK ||
        handle == nullptr) {
      return false;
    }
    source = new CommandDataNod(handle);
  }
  file->block.data_source = source;
  impl::store_state(&file->block, kStateEnd);
  return true;
}

// Returns 0 only for a null record. Closing twice is harmless, because data_source is null after
// the first call and deleting null does nothing.
int32_t close(FileInfo* file) {
  if (file == nullptr) {
    return 0;
  }
  // Cancel comes before the delete, since a command still using the block would read through the
  // source being freed.
  impl::cancel(&file->block, false);
  delete file->block.data_source;
  file->block.data_source = nullptr;
  impl::store_state(&file->block, kStateEnd);
  return 1;
}

int32_t read_async_prio(FileInfo* file, void* address, uint32_t length, uint32_t offset,
                        FileCallback callback, int32_t /*priority*/) {
  // Stored before the submit, because the command may complete on another thread before submit
  // returns.
  file->callback = callback;
  impl::submit(&file->block, kCommandRead, address, length, offset, forward_to_file_callback);
  return 1;
}

// Blocks until the command is done. The return value is either a nonzero error from sync_result or
// the number of bytes transferred, so 0 means success with nothing read.
int32_t read_prio(FileInfo* file, void* address, uint32_t length, uint32_t offset,
                  int32_t /*priority*/) {
  file->callback = nullptr;
  impl::submit(&file->block, kCommandRead, address, length, offset, forward_to_file_callback);
  impl::wait_for(&file->block);
  const int32_t result = sync_result(&file->block);
  return result != 0 ? result : static_cast<int32_t>(impl::load_transferred(&file->block));
}

int32_t seek_async_prio(FileInfo* file, uint32_t offset, FileCallback callback,
                        int32_t /*priority*/) {
  file->callback = callback;
  impl::submit(&file->block, kCommandSeek, nullptr, 0, offset, forward_to_file_callback);
  return 1;
}

// Same pattern as read_prio, but success is plain 0 because a seek transfers no bytes.
int32_t seek_prio(FileInfo* file, uint32_t offset, int32_t /*priority*/) {
  file->callback = nullptr;
  impl::submit(&file->block, kCommandSeek, nullptr, 0, offset, forward_to_file_callback);
  impl::wait_for(&file->block);
  return sync_result(&file->block);
}

int32_t get_file_info_status(const FileInfo* file) {
  return file != nullptr ? impl::load_state(&file->block) : 0;
}

int32_t get_command_block_status(const CommandBlock* block) {
  return block != nullptr ? impl::load_state(block) : 0;
}

uint32_t get_transferred_size(const CommandBlock* block) {
  return block != nullptr ? impl::load_transferred(block) : 0;
}

// Checks the requested range against the file, then hands it to prepare_stream_abs_async, which
// completes the block as ignored. Returns 0 if the file is not open or its block is busy.
int32_t DVDPrepareStreamAsync(FileInfo* file, uint32_t length, uint32_t offset,
                              FileCallback callback) {
  if (file == nullptr || file->block.data_source == nullptr) {
    return 0;
  }
  // A zero length means the rest of the file: with offset 0x100 in a file of 0x500 bytes, length
  // becomes 0x400.
  if (length == 0 && offset < file->length) {
    length = file->length - offset;
  }
  // Added in 64 bits so the sum cannot wrap. Offset 0x1000 plus length 0xFFFFF800 would be 0x800
  // in 32 bits and would pass the check against a 0x2000-byte file.
  const uint64_t end = static_cast<uint64_t>(offset) + length;
  if (offset >= file->length || end > file->length) {
    impl::kLog.fatal(
        "DVDPrepareStreamAsync(): The area specified (offset(0x{:x}), length(0x{:x})) is out "
        "of the file",
        offset, length);
  }
  file->callback = callback;
  return prepare_stream_abs_async(&file->block, length, offset, forward_to_file_callback);
}

// The caller's callback goes to submit directly, without the forwarder, because a bare block has
// no FileInfo around it.
int32_t read_abs_async_prio(CommandBlock* block, void* address, uint32_t length,
                            uint32_t offset, BlockCallback callback, int32_t /*priority*/) {
  impl::submit(block, kCommandRead, address, length, offset, callback);
  return 1;
}

int32_t read_abs_bs_async_prio(CommandBlock* block, void* address, uint32_t length,
                               uint32_t offset, BlockCallback callback, int32_t /*priority*/) {
  impl::submit(block, kCommandReadBs, address, length, offset, callback);
  return 1;
}

int32_t seek_abs_async_prio(CommandBlock* block, uint32_t offset, BlockCallback callback,
                            int32_t /*priority*/) {
  impl::submit(block, kCommandSeek, nullptr, 0, offset, callback);
  return 1;
}

}  // namespace vesper::dvd
