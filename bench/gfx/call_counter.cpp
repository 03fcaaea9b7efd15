// Call counter preloaded into gfx_frame_bench (scripts/bench-gfx --count):
// counts the WebGPU entry points the encoding calls, and the allocations
// and mutex locks of the thread that opened a counting window, so that the
// renderer's encoding and the raw loop can be compared call by call.
//
// Each counted WebGPU function is a three-instruction trampoline: while a
// window is open it adds one to its counter, then it jumps to Dawn's own
// function with the caller's registers untouched, so no signature is
// needed. Only the thread that opened the window calls WebGPU in it (the
// bench's game thread waits), so the WebGPU counters are global; the
// allocation and lock counters are the window thread's own.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// This one list is expanded five times: for the counters, the trampolines, the symbol lookup, the
// name table and the read-out. A new entry point therefore needs one line here and nothing else.
// The order fixes each counter's index, and a name listed twice would define its symbols twice.
#define COUNTED_WGPU(X)                                                                            \
  X(wgpuRenderPassEncoderSetBindGroup)                                                             \
  X(wgpuRenderPassEncoderSetPipeline)                                                              \
  X(wgpuRenderPassEncoderSetIndexBuffer)                                                           \
  X(wgpuRenderPassEncoderSetVertexBuffer)                                                          \
  X(wgpuRenderPassEncoderDraw)                                                                     \
  X(wgpuRenderPassEncoderDrawIndexed)                                                              \
  X(wgpuRenderPassEncoderSetViewport)                                                              \
  X(wgpuRenderPassEncoderSetScissorRect)                                                           \
  X(wgpuRenderPassEncoderSetBlendConstant)                                                         \
  X(wgpuRenderPassEncoderSetStencilReference)                                                      \
  X(wgpuRenderPassEncoderPushDebugGroup)                                                           \
  X(wgpuRenderPassEncoderPopDebugGroup)                                                            \
  X(wgpuRenderPassEncoderInsertDebugMarker)                                                        \
  X(wgpuRenderPassEncoderEnd)                                                                      \
  X(wgpuRenderPassEncoderRelease)                                                                  \
  X(wgpuCommandEncoderBeginRenderPass)                                                             \
  X(wgpuCommandEncoderBeginComputePass)                                                            \
  X(wgpuCommandEncoderCopyBufferToBuffer)                                                          \
  X(wgpuCommandEncoderCopyBufferToTexture)                                                         \
  X(wgpuCommandEncoderCopyTextureToTexture)                                                        \
  X(wgpuCommandEncoderClearBuffer)                                                                 \
  X(wgpuCommandEncoderPushDebugGroup)                                                              \
  X(wgpuCommandEncoderPopDebugGroup)                                                               \
  X(wgpuCommandEncoderInsertDebugMarker)                                                           \
  X(wgpuDeviceCreateBindGroup)                                                                     \
  X(wgpuDeviceCreateBuffer)                                                                        \
  X(wgpuDeviceCreateTexture)                                                                       \
  X(wgpuDeviceCreateCommandEncoder)                                                                \
  X(wgpuTextureCreateView)                                                                         \
  X(wgpuBindGroupRelease)                                                                          \
  X(wgpuBufferMapAsync)                                                                            \
  X(wgpuBufferUnmap)                                                                               \
  X(wgpuBufferGetMappedRange)                                                                      \
  X(wgpuQueueWriteBuffer)                                                                          \
  X(wgpuQueueWriteTexture)                                                                         \
  X(wgpuTextureAddRef)                                                                             \
  X(wgpuTextureRelease)                                                                            \
  X(wgpuTextureViewAddRef)                                                                         \
  X(wgpuTextureViewRelease)                                                                        \
  X(wgpuInstanceProcessEvents)                                                                     \
  X(wgpuDeviceTick)

extern "C" {
// These sit inside extern "C" because the assembly below spells the names out unmangled. Hidden
// visibility binds them within this library, which lets the trampolines address them directly
// relative to the instruction pointer.
#define DECLARE(name)                                                       \
  __attribute__((visibility("hidden"))) uint64_t quistal_count_##name = 0; \
  __attribute__((visibility("hidden"))) void* quistal_real_##name = nullptr;
COUNTED_WGPU(DECLARE)
#undef DECLARE
__attribute__((visibility("hidden"))) uint8_t quistal_counting = 0;
}

// The jump is not a call: the return address and any stack arguments stay where the caller put
// them, so Dawn's function returns straight to the caller. The compare and the increment change
// only memory and flags, and flags need not survive a call. The numeric label can be repeated in
// each expansion.
#define TRAMPOLINE(name)                                                  \
  asm(".text\n"                                                           \
      ".globl " #name "\n"                                                \
      ".type " #name ",@function\n" #name ":\n"                           \
      "  cmpb $0, quistal_counting(%rip)\n"                               \
      "  je 1f\n"                                                         \
      "  lock incq quistal_count_" #name "(%rip)\n"                       \
      "1:\n"                                                              \
      "  jmp *quistal_real_" #name "(%rip)\n"                             \
      ".size " #name ", .-" #name "\n");
COUNTED_WGPU(TRAMPOLINE)
#undef TRAMPOLINE

namespace {

// The order must match kOwnNames. The values also serve as offsets after the WebGPU counters in
// quistal_count_read and quistal_count_name.
enum Own { kMalloc, kCalloc, kRealloc, kFree, kAlignedAlloc, kMutexLock, kOwnCount };
constexpr const char* kOwnNames[kOwnCount] = {"malloc", "calloc", "realloc", "free",
                                              "aligned alloc", "pthread_mutex_lock"};

// Totals of every window thread's counters, added when a window closes.
std::atomic<uint64_t> g_own_totals[kOwnCount];
// With the initial-exec model the variable is reached at a fixed offset from the thread pointer.
// The dynamic models may call into the loader, which can allocate a thread's block on first use
// and so enter malloc again from inside malloc.
__attribute__((tls_model("initial-exec"))) thread_local bool t_window = false;
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_own[kOwnCount];

using MutexLock = int (*)(pthread_mutex_t*);
// The lock function behind the wrapper below. The wrapper has to go through this pointer, since
// calling pthread_mutex_lock by name would bring it back to itself.
MutexLock g_mutex_lock = nullptr;

// A process without Dawn (a launcher the preload also reaches) never
// calls the trampolines, whose targets then stay null.
void resolve(void*& slot, const char* name) { slot = dlsym(RTLD_NEXT, name); }

// Runs when the library is loaded. RTLD_NEXT searches only the objects after this one; a default
// search could find the trampoline of the same name and make it jump to itself for ever.
__attribute__((constructor)) void resolve_all() {
#define RESOLVE(name) resolve(quistal_real_##name, #name);
  COUNTED_WGPU(RESOLVE)
#undef RESOLVE
  void* lock = nullptr;
  resolve(lock, "pthread_mutex_lock");
  g_mutex_lock = reinterpret_cast<MutexLock>(lock);
}

// Calls from threads without an open window pass through uncounted, and since each thread touches
// only its own array, no atomics are needed.
inline void count(Own what) {
  if (t_window) ++t_own[what];
}

// Built from the same list as the read-out, so a name and its total share an index.
constexpr const char* kWgpuNames[] = {
#define NAME(name) #name,
    COUNTED_WGPU(NAME)
#undef NAME
};
constexpr size_t kWgpuCount = sizeof kWgpuNames / sizeof kWgpuNames[0];

}  // namespace

extern "C" {
// glibc's own entry points for the allocator. Using them avoids a dlsym lookup for malloc, which
// could itself allocate before the pointer was known.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
  count(kMalloc);
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  count(kCalloc);
  return __libc_calloc(n, size);
}
// Counted once as a realloc, whether the block moves, grows in place or is new because p is null.
void* realloc(void* p, size_t size) {
  count(kRealloc);
  return __libc_realloc(p, size);
}
// Freeing null does nothing, so it is left out of the count.
void free(void* p) {
  if (p != nullptr) count(kFree);
  __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size) {
  count(kAlignedAlloc);
  return __libc_memalign(alignment, size);
}
// Shares its counter with aligned_alloc. Failure is reported through the return value.
int posix_memalign(void** out, size_t alignment, size_t size) {
  count(kAlignedAlloc);
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : 12;  // ENOMEM
}
// Counted before the lock is taken, so a contended lock and a free one each count once.
int pthread_mutex_lock(pthread_mutex_t* mutex) {
  count(kMutexLock);
  return g_mutex_lock(mutex);
}

// Opens (1) or closes (0) the calling thread's counting window.
__attribute__((visibility("default"))) void quistal_count_window(int open) {
  if (open != 0) {
    // Closing adds the whole array to the totals, so it has to start from zero. With 5 mallocs in
    // one window and 3 in the next, the total goes from 5 to 8; without the reset it would reach
    // 13.
    for (uint64_t& c : t_own) c = 0;
    t_window = true;
    // The WebGPU counters are not reset here but run on across windows, so a caller wanting one
    // window's calls subtracts a reading taken before it opened.
    __atomic_store_n(&quistal_counting, 1, __ATOMIC_SEQ_CST);
    return;
  }
  __atomic_store_n(&quistal_counting, 0, __ATOMIC_SEQ_CST);
  t_window = false;
  // Atomic additions, so that windows closed by different threads do not lose each other's counts.
  for (int i = 0; i < kOwnCount; ++i) g_own_totals[i] += t_own[i];
}

// The number of counters; with `out`, their totals so far (in the order
// of quistal_count_name).
__attribute__((visibility("default"))) size_t quistal_count_read(uint64_t* out) {
  // A null `out` only asks for the size; otherwise the buffer must have room for as many values as
  // are returned.
  if (out != nullptr) {
    size_t i = 0;
// The WebGPU values include a window still open, while the thread counters appear only once their
// window has closed, so read after closing.
#define READ(name) out[i++] = __atomic_load_n(&quistal_count_##name, __ATOMIC_RELAXED);
    COUNTED_WGPU(READ)
#undef READ
    for (int k = 0; k < kOwnCount; ++k) out[i++] = g_own_totals[k].load();
  }
  return kWgpuCount + kOwnCount;
}

// The 41 WebGPU names come first: index 40 is wgpuDeviceTick, 41 is malloc, 46 is
// pthread_mutex_lock, and from 47 on the result is null.
__attribute__((visibility("default"))) const char* quistal_count_name(size_t index) {
  if (index < kWgpuCount) return kWgpuNames[index];
  if (index < kWgpuCount + kOwnCount) return kOwnNames[index - kWgpuCount];
  return nullptr;
}
}
