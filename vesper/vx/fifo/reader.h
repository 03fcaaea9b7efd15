// File: vx/fifo/reader.h
//
// The bounded reader over one published stretch of the command stream, and
// the error value the command processor returns instead of aborting (the
// FIFO turns it into a fatal line; the fuzz target just stops). Every field
// is checked against the bytes left before it is read; fields are
// big-endian. Processor thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vesper::vx::cmd {

// Why decoding stopped: the log module and the fatal message.
struct DecodeError {
  const char* module;
  std::string message;
};

class Reader {
 public:
  Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

  uint32_t position() const { return pos_; }
  uint32_t size() const { return size_; }
  uint32_t remaining() const { return size_ - pos_; }
  const uint8_t* data() const { return data_; }
  bool at_end() const { return pos_ >= size_; }

  // Each returns false, leaving the error, when the field is not all there.
  bool u8(uint8_t& out) {
    if (!need(1)) return false;
    out = data_[pos_++];
    return true;
  }
  bool u16(uint16_t& out) {
    if (!need(2)) return false;
    out = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& out) {
    if (!need(4)) return false;
    out = load_be32(data_ + pos_);
    pos_ += 4;
    return true;
  }
  bool u64(uint64_t& out) {
    if (!need(8)) return false;
    out = static_cast<uint64_t>(load_be32(data_ + pos_)) << 32 | load_be32(data_ + pos_ + 4);
    pos_ += 8;
    return true;
  }
  bool f32(float& out) {
    uint32_t bits;
    if (!u32(bits)) return false;
    std::memcpy(&out, &bits, 4);
    return true;
  }
  // A pointer into the stream.
  bool span(uint32_t length, const uint8_t*& out) {
    if (!need(length)) return false;
    out = data_ + pos_;
    pos_ += length;
    return true;
  }
  // u16 length, then that many bytes.
  bool string(std::string& out) {
    uint16_t length;
    const uint8_t* bytes = nullptr;
    if (!u16(length) || !span(length, bytes)) return false;
    out.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
  }
  bool skip(uint32_t length) {
    if (!need(length)) return false;
    pos_ += length;
    return true;
  }

  // Set by a failed read or by the decoder; the first error wins.
  const std::optional<DecodeError>& error() const { return error_; }
  bool fail(const char* module, std::string message) {
    if (!error_) error_ = DecodeError{module, std::move(message)};
    return false;
  }

  static uint32_t load_be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
  }

 private:
  bool need(uint32_t count) {
    if (count <= size_ - pos_) return true;
    return overrun(count);
  }
  bool overrun(uint32_t count);

  const uint8_t* data_;
  uint32_t size_;
  uint32_t pos_ = 0;
  std::optional<DecodeError> error_;
};

// "[1b]"-style hex dump of [begin, end) with the byte at mark in brackets.
std::string hex_dump(const uint8_t* data, uint32_t begin, uint32_t end, uint32_t mark);

}  // namespace vesper::vx::cmd
