// WIA images (not yet read).
#include "dvd/nod/container.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {

std::unique_ptr<ContainerReader> make_wia_reader(std::unique_ptr<ImageStream>, bool) {
  fail(NOD_RESULT_UNSUPPORTED, "WIA images are not read yet");
}

}  // namespace vesper::dvd::nod
