// The console's disc drive over the user's disc image: open files by path
// or entry number, read and seek them synchronously or through the disc
// worker with completion callbacks, poll and cancel command blocks, and
// answer the rarely used drive and streaming entry points, most of which
// complete at once.
//
// Threads: the file and block operations may be called from any thread.
// Queued commands run in submission order on one disc worker thread (a
// plain host thread); their callbacks run there. A callback may queue more
// commands or cancel, but must not wait for a command. initialize() and
// shutdown() belong to the program's start-up and exit path.
//
// The file table, path lookup, directories and overlay files are in
// vesper/dvd/file_table.h.
#pragma once

#include <cstdint>
#include <string>

namespace vesper::dvd {

class CommandDataBase;  // a file's byte source; owned by its FileInfo
struct CommandBlock;
struct FileInfo;

using BlockCallback = void (*)(int32_t result, CommandBlock* block);
using FileCallback = void (*)(int32_t result, FileInfo* file);

// Command codes.
enum : uint32_t {
  kCommandRead = 1,
  kCommandSeek = 2,
  kCommandReadBs = 4,  // executed as a read
  kCommandPrepareStream = 6,
};

// Block states; read and written as atomic 32-bit values.
enum : int32_t {
  kStateEnd = 0,        // finished or idle
  kStateBusy = 1,       // executing
  kStateWaiting = 2,    // in the queue
  kStateIgnored = 9,
  kStateCanceled = 10,
  kStateFatalError = -1,
};

// Results passed to callbacks: a read's byte count (0 or more), 0 for a
// finished seek or an immediate operation, or one of these.
enum : int32_t {
  kResultFatalError = -1,
  kResultIgnored = -2,
  kResultCanceled = -6,
};

// The console's command block, as the game and the kit allocate it.
struct CommandBlock {
  CommandBlock* next;       // unused
  CommandBlock* previous;   // unused
  uint32_t command;
  int32_t state;            // atomic
  uint32_t offset;          // in the file, or on the disc for a bare block
  uint32_t length;
  void* address;
  uint32_t current_transfer_size;  // unused
  uint32_t transferred_size;       // atomic; written before the state
  void* disc_id;                   // unused
  BlockCallback callback;
  CommandDataBase* data_source;    // null: the whole disc image
};

// An open file: a command block, the file's start (always 0) and length,
// and the callback of its last asynchronous command.
struct FileInfo {
  CommandBlock block;
  uint32_t start;
  uint32_t length;
  FileCallback callback;
};

// The console's 32-byte disc identifier.
struct DiscId {
  char game_code[4];
  char maker_code[2];
  uint8_t disc_number;
  uint8_t version;
  uint8_t streaming;
  uint8_t stream_buffer_size;
  uint8_t padding[22];
};
static_assert(sizeof(DiscId) == 32);

// ---- Disc context ---------------------------------------------------------

// Opens the disc image at path (UTF-8), replacing any open one: the image
// and its data partition, the disc header, the file table; then starts the
// worker. False, with the context closed, for a null path, a missing or
// unreadable file, a file that is not a disc image or has no data
// partition. Logs nothing: the caller reports the failure.
bool initialize(const char* path);
// Why the last initialize failed, in the file or disc-image layer's words;
// empty after a success. Main thread.
const std::string& open_error();
// Stops the worker, then closes the disc. Harmless when none is open.
void shutdown();
// Stops the worker: queued blocks complete with -6 and a running one is
// reported as canceled. Safe to call from a callback on the worker.
void stop_worker();
// Frees the image and clears the file table and the disc identifier.
void close_disc();
void console_init();  // nothing to do on the host
// Makes every queued read and seek wait this many microseconds before it
// runs (0, the default: none), so tests can show that a run does not depend
// on how fast the disc answers. Any thread.
void set_command_delay_us(uint32_t microseconds);
uint32_t command_delay_us();
// How many commands have waited for that delay since the process began.
uint32_t delayed_command_count();

// 0 while a disc is open and its table built, 4 (no disc) otherwise.
int32_t get_drive_status();
bool is_disc_ready();
bool is_disc_missing();  // !is_disc_ready()
DiscId* get_current_disc_id();
// The 4-character game code of the open disc; empty without one.
std::string loaded_game_code();
// The data partition's file-system table bytes, valid while the disc stays
// open; null and length 0 without a disc or on failure.
const void* get_partition_meta_block(uint32_t* length);
// Option words; each setter returns the previous value.
uint32_t set_auto_invalidation(uint32_t value);
uint32_t set_auto_fatal_message(uint32_t value);

// ---- Files ------------------------------------------------------------------

// Opens a file by path (see file_table.h for the lookup); false when the
// path names no file.
bool open(const char* path, FileInfo* file);
// Opens a file by entry number; false for a null record, no disc, an
// unknown entry, a directory, or a source that cannot be opened.
bool fast_open(int32_t entry, FileInfo* file);
// Cancels the file's queued or running command (waiting for a running one
// unless called on the worker), frees its source and returns 1; 0 for null.
int32_t close(FileInfo* file);

// Queues a read of length bytes at offset; the file callback, if any, gets
// (bytes read or error, file) on the worker. Returns 1. The priority is
// ignored, as on the host every command runs in submission order.
int32_t read_async_prio(FileInfo* file, void* address, uint32_t length, uint32_t offset,
                        FileCallback callback, int32_t priority);
// Reads and waits: the bytes read (fewer at the end of the file), -6 when
// canceled, -1 on failure. Never call it on the worker.
int32_t read_prio(FileInfo* file, void* address, uint32_t length, uint32_t offset,
                  int32_t priority);
int32_t seek_async_prio(FileInfo* file, uint32_t offset, FileCallback callback, int32_t priority);
// 0, -6 when canceled, or -1.
int32_t seek_prio(FileInfo* file, uint32_t offset, int32_t priority);
int32_t get_file_info_status(const FileInfo* file);          // the state; 0 for null
int32_t get_command_block_status(const CommandBlock* block); // the state; 0 for null
uint32_t get_transferred_size(const CommandBlock* block);    // 0 for null
// Streamed disc audio is not emulated: checks the area, then reports -2 to
// the callback at once (state 9). Returns 0 for a closed file. An area
// outside the file is fatal. A length of 0 means up to the end of the file.
int32_t DVDPrepareStreamAsync(FileInfo* file, uint32_t length, uint32_t offset,
                              FileCallback callback);

// ---- Bare command blocks (the whole image) ---------------------------------

int32_t read_abs_async_prio(CommandBlock* block, void* address, uint32_t length,
                            uint32_t offset, BlockCallback callback, int32_t priority);
int32_t read_abs_bs_async_prio(CommandBlock* block, void* address, uint32_t length,
                               uint32_t offset, BlockCallback callback, int32_t priority);
int32_t seek_abs_async_prio(CommandBlock* block, uint32_t offset, BlockCallback callback,
                            int32_t priority);
// A queued block completes with -6 at once; a running one is waited for
// (except on the worker) and reported as -6; an idle one is marked 10.
int32_t cancel_block(CommandBlock* block);                          // 0
int32_t cancel_block_async(CommandBlock* block, BlockCallback cb);  // 1; cb(0, block)
// Cancels every queued block and the running one, then waits for it.
int32_t cancel_all();                                               // 0
int32_t cancel_all_async(BlockCallback cb);                         // 1; cb(-6, null)
// Copies the identifier to dest (when not null), finishes the block and
// calls cb(0, block). Returns 1.
int32_t read_disc_id_async(CommandBlock* block, DiscId* dest, BlockCallback cb);
bool compare_disc_id(const DiscId* a, const DiscId* b);
DiscId* generate_disc_id(DiscId* id, const char* game_code, const char* maker_code,
                         uint32_t disc_number, uint32_t version);

// ---- Entry points that complete at once ------------------------------------
// Streaming, drive requests and low-level access have no work on the host.
// The asynchronous block forms need an idle block (0 otherwise).

int32_t prepare_stream_abs_async(CommandBlock* block, uint32_t length, uint32_t offset,
                                 BlockCallback cb);   // state 9, cb(-2)
int32_t get_stream_error_status_async(CommandBlock* block, BlockCallback cb);  // command 9
int32_t get_stream_play_addr_async(CommandBlock* block, BlockCallback cb);     // 10
int32_t get_stream_start_addr_async(CommandBlock* block, BlockCallback cb);    // 11
int32_t get_stream_length_async(CommandBlock* block, BlockCallback cb);        // 12
int32_t change_disc_async(CommandBlock* block, BlockCallback cb);              // 15
int32_t prepare_stream_abs(CommandBlock* block, uint32_t length, uint32_t offset);  // -2
int32_t get_stream_error_status(CommandBlock* block);  // -2
int32_t get_stream_play_addr(CommandBlock* block);     // -2
int32_t get_stream_start_addr(CommandBlock* block);    // 0
int32_t get_stream_length(CommandBlock* block);        // 0
int32_t change_disc(CommandBlock* block);              // 0
int32_t cancel_stream_async(CommandBlock* block, BlockCallback cb);  // state 10, cb(-6); 1
int32_t cancel_stream(CommandBlock* block);                          // state 10; 0
int32_t stop_stream_at_end_async(CommandBlock* block, BlockCallback cb);  // finished, cb(0); 1
int32_t inquiry_async(CommandBlock* block, void* info32, BlockCallback cb);  // zeroes info32
int32_t stop_motor_async(CommandBlock* block, BlockCallback cb);
int32_t stop_stream_at_end(CommandBlock* block);       // finished; 0
int32_t inquiry(CommandBlock* block, void* info32);    // zeroes info32, finished; 0
int32_t stop_motor(CommandBlock* block);               // nothing; 0

using LowCallback = void (*)(int32_t result);
// Reads from the whole image on the calling thread; cb(0) or cb(-1).
int32_t low_read(void* address, uint32_t length, uint32_t offset, LowCallback cb);
int32_t low_seek(uint32_t offset, LowCallback cb);  // cb(-1) without a disc
int32_t low_read_disc_id(DiscId* dest, LowCallback cb);
// These call cb(0) and return 1.
int32_t low_stop_motor(LowCallback cb);
int32_t low_wait_cover_close(LowCallback cb);
int32_t low_inquiry(void* info32, LowCallback cb);  // zeroes info32 first
int32_t low_request_error(LowCallback cb);
int32_t low_request_audio_status(uint32_t subcommand, LowCallback cb);
int32_t low_audio_stream(uint32_t subcommand, uint32_t length, uint32_t offset, LowCallback cb);
int32_t low_audio_buffer_config(uint32_t enable, uint32_t size, LowCallback cb);

using DriveCallback = int32_t (*)(int32_t result, uint32_t a, uint32_t b, uint32_t c);
DriveCallback set_drive_callback(DriveCallback cb);  // returns the previous one
DriveCallback clear_drive_callback();
// Calls the stored callback with (0, a, b, c); 0 when none is set.
int32_t invoke_drive_callback(uint32_t a, uint32_t b, uint32_t c);
int32_t check_disc();          // 1
int32_t is_stream_playing();   // 0
void reset();
void pause();
void resume();
void dump_wait_state();

// ---- Names the kit and the game use ----------------------------------------

// Opens by entry number.
inline bool open_entry(int32_t entry, FileInfo* file) { return fast_open(entry, file); }
// Ends the use of a file record: cancels its command (waiting for a running
// one) and closes it. False only for null.
inline bool cancel(FileInfo* file) { return close(file) != 0; }
// Cancels the file's command; a queued one completes with -6 at once.
inline bool cancel_async(FileInfo* file) {
  return file != nullptr && cancel_block_async(&file->block, nullptr) != 0;
}

}  // namespace vesper::dvd
