// Format detection.
#include "dvd/nod/container.h"

#include "dvd/nod/byte_order.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {

// Chooses a reader by the stream's first four bytes and moves the stream into it, so the reader
// owns the stream from then on; unrecognised bytes mean a plain image.
ContainerReader::~ContainerReader() = default;

std::unique_ptr<ContainerReader> open_container(std::unique_ptr<ImageStream> stream) {
  // A stream under 4 bytes is not read: magic stays zero, matches no case and goes to the raw
  // reader.
  uint8_t magic[4] = {};
  if (stream->size() >= 4) stream->read_exact(0, magic, 4);
  switch (load_be32(magic)) {
    case 0x4349534F:  // "CISO"
      return make_ciso_reader(std::move(stream));
    case 0x01C00BB1:  // 0xB10BC001 little-endian
      return make_gcz_reader(std::move(stream));
    case 0x57494101:  // "WIA\1"
      return make_wia_reader(std::move(stream), false);
    case 0x52565A01:  // "RVZ\1"
      return make_wia_reader(std::move(stream), true);
    case 0xAE0F38A2:
      return make_tgc_reader(std::move(stream));
    case 0x45474753:  // "EGGS"
      fail(NOD_RESULT_UNSUPPORTED, "NFS images are not supported");
    default:
      return make_raw_reader(std::move(stream));
  }
}

}  // namespace vesper::dvd::nod
