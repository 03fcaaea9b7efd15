/* The disc-image layer: opens the console's disc images in their raw and
 * compressed containers (ISO/GCM, CISO, GCZ, WIA, RVZ, TGC), lists the data
 * partition's file table and reads files and byte ranges of the logical
 * image. Plain C functions with fixed signatures, so callers can pass them
 * around as a table and tests can substitute fakes.
 *
 * Errors: every function that fails returns a non-zero NodResult (or a
 * negative count) and sets a short message for the calling thread, which
 * nod_error_message() returns.
 *
 * Threads: handles may be used from several threads; all handles derived
 * from one disc share one reader whose stream and cache are guarded by one
 * mutex, and each handle keeps its own position. Once a disc is read
 * sequentially, its compressed blocks after the one being read are decoded
 * ahead on a few worker threads of the disc's own (stopped when the disc's
 * last handle is freed); the stream's callbacks still see one call at a
 * time. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NodHandle NodHandle; /* a disc, a partition or a file */

/* 0 ok, 1 I/O (the stream failed or was short), 2 format (not a disc image
 * or a malformed container), 3 bad argument, 4 not found, 5 unsupported
 * (encrypted partition, NFS, unknown compression), 6 out of memory. */
typedef int32_t NodResult;
enum {
  NOD_RESULT_OK = 0,
  NOD_RESULT_IO = 1,
  NOD_RESULT_FORMAT = 2,
  NOD_RESULT_ARGUMENT = 3,
  NOD_RESULT_NOT_FOUND = 4,
  NOD_RESULT_UNSUPPORTED = 5,
  NOD_RESULT_NO_MEMORY = 6,
};

/* The caller's byte source. read_at may return short counts (the layer
 * calls again), 0 at the end and a negative value on error; stream_len
 * returns -1 on error. The layer calls close exactly once for every stream
 * handed to nod_disc_open_stream: before it returns on failure, else when
 * the last handle derived from the disc is freed. */
typedef struct NodDiscStream {
  void* user_data;
  int64_t (*read_at)(void* user_data, uint64_t offset, void* out, uint64_t len);
  int64_t (*stream_len)(void* user_data);
  void (*close)(void* user_data);
} NodDiscStream;

typedef struct NodDiscOptions {
  uint32_t word0, word1; /* accepted and ignored */
} NodDiscOptions;

typedef struct NodBytes {
  const uint8_t* data;
  uint64_t len;
} NodBytes;

/* Raw regions of a partition; valid while the partition handle lives. The
 * fourth pair is the file-system table. */
typedef struct NodPartitionMeta {
  NodBytes boot, bi2, apploader, fst, dol, ticket, tmd, cert_chain, h3_table;
} NodPartitionMeta;

/* Called once per file-table entry after the root, in table order. kind 1
 * is a directory (value = one past its last descendant), 0 a file (value =
 * its length). Returns the index of the next entry to report. */
typedef uint32_t (*NodFstCallback)(uint32_t index, uint32_t kind, const char* name,
                                   uint32_t value, void* user_data);

NodResult nod_disc_open_stream(const NodDiscStream* stream, const NodDiscOptions* options,
                               NodHandle** out);
/* Copies logical bytes 0-0x3FF into out_1024 without moving the position. */
NodResult nod_disc_header(NodHandle* disc, void* out_1024);
/* The logical image size; 0 for null. */
uint64_t nod_disc_size(NodHandle* disc);
/* Kind 0 is the data partition, the whole disc on the console's discs. */
NodResult nod_disc_open_partition_kind(NodHandle* disc, uint32_t kind, const void* options,
                                       NodHandle** out);
NodResult nod_partition_meta(NodHandle* partition, NodPartitionMeta* out);
NodResult nod_partition_iterate_fst(NodHandle* partition, NodFstCallback callback,
                                    void* user_data);
/* Opens the file at a table index; directories and out-of-range indices fail. */
NodResult nod_partition_open_file(NodHandle* partition, uint32_t index, NodHandle** out);
/* Reads at most len bytes at the handle's position: the count, 0 at the end,
 * or the negated NodResult on error (the position then stays). */
int64_t nod_read(NodHandle* handle, void* out, size_t len);
/* whence 0 start, 1 current, 2 end. Positions past the end are allowed;
 * negative results are refused. Returns the new position, or the negated
 * NodResult on error. */
int64_t nod_seek(NodHandle* handle, int64_t offset, int32_t whence);
/* The calling thread's last failure text, or "" when there is none. */
const char* nod_error_message(void);
/* Frees any handle; null does nothing. */
void nod_free(NodHandle* handle);

#ifdef __cplusplus
}
#endif
