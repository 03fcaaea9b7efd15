// Byte sources over nod handles and overlay callbacks, and the read loop
// that every disc read shares.
#include "dvd/command_data.h"

#include "vesper/dvd/nod.h"

namespace vesper::dvd {

CommandDataBase::~CommandDataBase() = default;

CommandDataNod::~CommandDataNod() {
  nod_free(handle_);
}

int64_t CommandDataNod::read(void* buffer, uint32_t length) {
  return nod_read(handle_, buffer, length);
}

int64_t CommandDataNod::seek(int64_t offset, int32_t whence) {
  return nod_seek(handle_, offset, whence);
}

CommandDataOverlay::~CommandDataOverlay() {
  if (callbacks_.close != nullptr) {
    callbacks_.close(handle_);
  }
}

int64_t CommandDataOverlay::read(void* buffer, uint32_t length) {
  return callbacks_.read != nullptr ? callbacks_.read(handle_, buffer, length) : -1;
}

int64_t CommandDataOverlay::seek(int64_t offset, int32_t whence) {
  return callbacks_.seek != nullptr ? callbacks_.seek(handle_, offset, whence) : -1;
}

namespace impl {

int32_t read_from_source(CommandDataBase* source, void* buffer, uint32_t length,
                         uint32_t offset) {
  if (source == nullptr || buffer == nullptr || static_cast<int32_t>(length) < 0 ||
      static_cast<int32_t>(offset) < 0) {
    return -1;
  }
  if (length == 0) {
    return 0;
  }
  if (source->seek(offset, 0) < 0) {
    return -1;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < length) {
    const uint32_t remaining = length - done;
    const int64_t n = source->read(out + done, remaining);
    // A source that claims more than it was asked for has written past
    // what it was given, or lies; either way the data cannot be trusted.
    if (n < 0 || n > remaining) {
      return -1;
    }
    if (n == 0) {
      break;  // end of the data
    }
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

}  // namespace impl
}  // namespace vesper::dvd
