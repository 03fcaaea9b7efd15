// The byte sources behind command blocks: a nod handle (the whole image or
// one disc file) or an overlay file read through the mods' callbacks.
// Each object owns its handle and is owned by a FileInfo (or, for the whole
// image, by the disc context). Used by one command at a time.
#pragma once

#include <cstdint>

#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"

struct NodHandle;

namespace vesper::dvd {

class CommandDataBase {
 public:
  virtual ~CommandDataBase();
  // Bytes read, 0 at the end of the data, negative on error.
  virtual int64_t read(void* buffer, uint32_t length) = 0;
  // whence 0 counts from the start. The new position, negative on error.
  virtual int64_t seek(int64_t offset, int32_t whence) = 0;
};

class CommandDataNod final : public CommandDataBase {
 public:
  explicit CommandDataNod(NodHandle* handle) : handle_(handle) {}
  CommandDataNod(const CommandDataNod&) = delete;
  CommandDataNod& operator=(const CommandDataNod&) = delete;
  ~CommandDataNod() override;
  int64_t read(void* buffer, uint32_t length) override;
  int64_t seek(int64_t offset, int32_t whence) override;
  NodHandle* handle() const { return handle_; }

 private:
  NodHandle* handle_;
};

class CommandDataOverlay final : public CommandDataBase {
 public:
  CommandDataOverlay(const VesperDvdOverlayCallbacks& callbacks, void* handle)
      : callbacks_(callbacks), handle_(handle) {}
  CommandDataOverlay(const CommandDataOverlay&) = delete;
  CommandDataOverlay& operator=(const CommandDataOverlay&) = delete;
  ~CommandDataOverlay() override;
  int64_t read(void* buffer, uint32_t length) override;
  int64_t seek(int64_t offset, int32_t whence) override;

 private:
  VesperDvdOverlayCallbacks callbacks_;
  void* handle_;
};

namespace impl {

// Reads length bytes at offset from source into buffer: the byte count
// (short at the end of the data), or -1 for a null source or buffer, an
// offset or length of 2 GiB or more, or a failing source.
int32_t read_from_source(CommandDataBase* source, void* buffer, uint32_t length,
                         uint32_t offset);

}  // namespace impl
}  // namespace vesper::dvd
