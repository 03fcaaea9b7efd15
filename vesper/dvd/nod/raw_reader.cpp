// ISO/GCM images: the logical image is the file itself.
#include "dvd/nod/container.h"

namespace vesper::dvd::nod {
namespace {

class RawReader final : public ContainerReader {
 public:
  explicit RawReader(std::unique_ptr<ImageStream> stream) : ContainerReader(std::move(stream)) {
    size_ = this->stream().size();
  }
  void read(uint64_t offset, std::span<uint8_t> out) override {
    stream().read_exact(offset, out.data(), out.size());
  }
};

}  // namespace

std::unique_ptr<ContainerReader> make_raw_reader(std::unique_ptr<ImageStream> stream) {
  return std::make_unique<RawReader>(std::move(stream));
}

}  // namespace vesper::dvd::nod
