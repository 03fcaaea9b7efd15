// Opening and closing the disc image, the SDL stream functions handed to
// nod, and the drive status and disc identifier queries.
#include <SDL3/SDL.h>

#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include "dvd/disc_context.h"
#include "dvd/dvd_log.h"
#include "dvd/file_table_state.h"
#include "dvd/worker.h"
#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"
#include "vesper/dvd/nod.h"
#include "vesper/dvd/truncation.h"
#include "skellan/fs/fs.h"

namespace vesper::dvd {
namespace impl {

DiscContext& disc_context() {
  static DiscContext* context = new DiscContext();  // lives until exit
  return *context;
}

int64_t stream_read_at(void* stream, uint64_t offset, void* buffer, uint64_t length) {
  if (stream == nullptr || buffer == nullptr ||
      offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return -1;
  }
  auto* io = static_cast<SDL_IOStream*>(stream);
  if (SDL_SeekIO(io, static_cast<Sint64>(offset), SDL_IO_SEEK_SET) < 0) {
    return -1;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t done = 0;
  while (done < length) {
    const size_t n = SDL_ReadIO(io, out + done, static_cast<size_t>(length - done));
    if (n == 0) {
      break;  // the end of the image, or a read error
    }
    done += n;
  }
  return static_cast<int64_t>(done);
}

int64_t stream_size(void* stream) {
  if (stream == nullptr) {
    return -1;
  }
  const Sint64 size = SDL_GetIOSize(static_cast<SDL_IOStream*>(stream));
  return size < 0 ? -1 : size;
}

void stream_close(void* stream) {
  if (stream != nullptr) {
    SDL_CloseIO(static_cast<SDL_IOStream*>(stream));
  }
}

// Why the last open failed; written by initialize on the main thread.
std::string& open_error_text() {
  static std::string* text = new std::string();  // lives until exit
  return *text;
}

bool fail_open(std::string reason) {
  close_disc();
  open_error_text() = std::move(reason);
  return false;
}

std::string layer_error(const char* fallback) {
  const char* message = nod_error_message();
  return message != nullptr && message[0] != '\0' ? std::string(message) : std::string(fallback);
}

}  // namespace impl

bool initialize(const char* path) {
  impl::open_error_text().clear();
  if (path == nullptr) {
    impl::open_error_text() = "no path given";
    return false;
  }
  stop_worker();
  close_disc();
  // The image comes from outside: the open must not block (a FIFO would
  // wait for a writer for ever) and only a regular file is taken.
  SDL_IOStream* io = skellan::fs::open_regular_stream(path, skellan::fs::RegularAccess::read);
  if (io == nullptr) {
    return impl::fail_open(SDL_GetError());
  }
  const NodDiscStream stream{io, impl::stream_read_at, impl::stream_size, impl::stream_close};
  const NodDiscOptions options{0, 1};
  NodHandle* disc = nullptr;
  // From here nod owns the stream and closes it, on failure too.
  if (nod_disc_open_stream(&stream, &options, &disc) != NOD_RESULT_OK || disc == nullptr) {
    return impl::fail_open(impl::layer_error("not a disc image"));
  }
  impl::DiscContext& context = impl::disc_context();
  context.disc_source.store(new CommandDataNod(disc));
  NodHandle* partition = nullptr;
  if (nod_disc_open_partition_kind(disc, 0, nullptr, &partition) != NOD_RESULT_OK ||
      partition == nullptr) {
    return impl::fail_open(impl::layer_error("the disc has no data partition"));
  }
  {
    impl::TableState& table = impl::table_state();
    std::lock_guard lock(table.mutex);
    table.partition = partition;
  }
  // A disc whose header cannot be read keeps a zero identifier.
  uint8_t header[1024] = {};
  if (nod_disc_header(disc, header) == NOD_RESULT_OK) {
    std::memcpy(&context.id, header, 10);
  }
  if (!rebuild_file_table()) {
    return impl::fail_open("the disc's file table could not be read");
  }
  // A cut-off image would only show when the game reads the missing part
  // of a file and gets fewer bytes than the table promised.
  NodPartitionMeta meta{};
  if (nod_partition_meta(partition, &meta) == NOD_RESULT_OK) {
    std::string problem =
        truncated_image_problem({meta.fst.data, static_cast<size_t>(meta.fst.len)}, nod_disc_size(disc));
    if (!problem.empty()) return impl::fail_open(std::move(problem));
  }
  {
    impl::TableState& table = impl::table_state();
    std::lock_guard lock(table.mutex);
    impl::make_root_current_locked(table);
  }
  context.ready.store(true);
  impl::start_worker();
  return true;
}

const std::string& open_error() { return impl::open_error_text(); }

void shutdown() {
  stop_worker();
  close_disc();
}

void close_disc() {
  impl::DiscContext& context = impl::disc_context();
  impl::TableState& table = impl::table_state();
  {
    std::lock_guard lock(table.mutex);
    nod_free(table.partition);
    table.partition = nullptr;
  }
  // Freeing the last handle of the disc closes the image stream.
  delete context.disc_source.exchange(nullptr);
  {
    std::lock_guard lock(table.mutex);
    impl::clear_table_locked(table);
  }
  std::memset(&context.id, 0, sizeof context.id);
  context.ready.store(false);
}

void console_init() {}

int32_t get_drive_status() {
  return impl::disc_context().ready.load() ? 0 : 4;
}

bool is_disc_ready() {
  return impl::disc_context().ready.load();
}

bool is_disc_missing() {
  return !is_disc_ready();
}

DiscId* get_current_disc_id() {
  return &impl::disc_context().id;
}

std::string loaded_game_code() {
  const impl::DiscContext& context = impl::disc_context();
  if (!context.ready.load()) {
    return {};
  }
  const char* code = context.id.game_code;
  return std::string(code, strnlen(code, sizeof context.id.game_code));
}

const void* get_partition_meta_block(uint32_t* length) {
  const void* data = nullptr;
  uint32_t size = 0;
  impl::TableState& table = impl::table_state();
  {
    std::lock_guard lock(table.mutex);
    NodPartitionMeta meta;
    std::memset(&meta, 0, sizeof meta);
    if (table.partition != nullptr && nod_partition_meta(table.partition, &meta) == NOD_RESULT_OK) {
      data = meta.fst.data;
      size = static_cast<uint32_t>(meta.fst.len);
    }
  }
  if (length != nullptr) {
    *length = size;
  }
  return data;
}

uint32_t set_auto_invalidation(uint32_t value) {
  return impl::disc_context().auto_invalidation.exchange(value);
}

uint32_t set_auto_fatal_message(uint32_t value) {
  return impl::disc_context().auto_fatal_message.exchange(value);
}

int32_t read_disc_id_async(CommandBlock* block, DiscId* dest, BlockCallback cb) {
  if (dest != nullptr) {
    std::memcpy(dest, &impl::disc_context().id, sizeof(DiscId));
  }
  if (block != nullptr) {
    impl::store_transferred(block, 0);
    impl::store_state(block, kStateEnd);
  }
  if (cb != nullptr) {
    cb(0, block);
  }
  return 1;
}

bool compare_disc_id(const DiscId* a, const DiscId* b) {
  if (a == nullptr || b == nullptr) {
    return false;
  }
  if (a->game_code[0] != 0 && b->game_code[0] != 0 &&
      std::memcmp(a->game_code, b->game_code, sizeof a->game_code) != 0) {
    return false;
  }
  if (a->maker_code[0] == 0 || b->maker_code[0] == 0 ||
      std::memcmp(a->maker_code, b->maker_code, sizeof a->maker_code) != 0) {
    return false;
  }
  // 255 matches any disc number or version.
  if (a->disc_number != b->disc_number && a->disc_number != 255 && b->disc_number != 255) {
    return false;
  }
  if (a->version != b->version && a->version != 255 && b->version != 255) {
    return false;
  }
  return true;
}

DiscId* generate_disc_id(DiscId* id, const char* game_code, const char* maker_code,
                         uint32_t disc_number, uint32_t version) {
  std::memset(id, 0, sizeof(DiscId));
  if (game_code != nullptr) {
    std::memcpy(id->game_code, game_code, sizeof id->game_code);
  }
  if (maker_code != nullptr) {
    std::memcpy(id->maker_code, maker_code, sizeof id->maker_code);
  }
  id->disc_number = static_cast<uint8_t>(disc_number);
  id->version = static_cast<uint8_t>(version);
  return id;
}

}  // namespace vesper::dvd
