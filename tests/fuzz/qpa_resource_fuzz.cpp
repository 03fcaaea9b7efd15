// Fuzz target: particle containers come from the user's disc. Reading any
// bytes must stay inside the buffer and give either an empty manager or
// resources whose blocks, tables and step lists can all be walked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quarto/QPA/QPAField.h"
#include "Quarto/QPA/QPAResource.h"

namespace {

volatile std::uint32_t gSink;

void readAll(const QPAResourceManager& m) {
  for (std::uint32_t i = 0; i < m.getResourceCount(); ++i) {
    const QPAResource* r = m.mResources[i];
    const QPAShapeBlock* s = r->mBaseShape;
    gSink = gSink + r->mEmitter->mData->userWord + s->mData->flags;
    const std::int32_t last = s->mData->colourLastFrame;
    for (std::int32_t f = 0; f <= last; ++f) {
      if (s->mPrmTable) gSink = gSink + s->mPrmTable[f][3];
      if (s->mEnvTable) gSink = gSink + s->mEnvTable[f][3];
    }
    if (s->mTexIndices) {
      for (std::uint32_t k = 0; k < s->mData->texKeyCount; ++k) gSink = gSink + s->mTexIndices[k];
    }
    for (std::uint32_t k = 0; k < r->mKeyCount; ++k) {
      for (float frame : {-1.0f, 0.0f, 3.5f, 1.0e6f}) gSink = gSink + static_cast<std::uint32_t>(r->mKeys[k]->calc(frame) != 0);
    }
    for (std::uint32_t k = 0; k < r->mFieldCount; ++k) gSink = gSink + r->mFields[k]->kind();
    for (std::uint32_t k = 0; k < 4; ++k) gSink = gSink + (m.getTexture(r, k) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  QPAResourceManager manager(file.data(), static_cast<std::uint32_t>(file.size()), nullptr);
  readAll(manager);
  return 0;
}
