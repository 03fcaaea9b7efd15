// Fuzz target: animation files come from the user's disc. Loading any
// bytes must stay inside the buffer and give null or an animation whose
// values can all be read at any frame.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DVD.h"

namespace {

// Reads every entry the object says it has, at a few frames.
void readAll(Q3DAnmBase* anm) {
  // The frames cover a time before the start, the start itself, fractions between whole frames,
  // and a value far too large for a 16-bit frame number.
  for (float frame : {-1.0f, 0.0f, 0.5f, 7.25f, 1.0e9f}) {
    anm->setFrame(frame);
    Q3DTransformInfo t{};
    Q3DColor c{};
    Q3DColorS10 s{};
    Q3DTextureSRTInfo srt{};
    std::uint16_t texNo = 0;
    // The casts below are unchecked, so the kind an object reports must match its real class.
    switch (anm->getKind()) {
      case Q3DAnmBase::kTransformKey:
      case Q3DAnmBase::kTransformFull: {
        auto* a = static_cast<Q3DAnmTransform*>(anm);
        // The bound is inclusive on purpose: with 3 joints index 3 is asked for too, so the getter
        // must cope with one index past the end. The 32-bit counter also lets the loop finish at a
        // count of 65535, where a 16-bit one would wrap to 0.
        for (std::uint32_t j = 0; j <= a->mJointCount; ++j) a->getTransform(std::uint16_t(j), &t);
        break;
      }
      case Q3DAnmBase::kColorKey:
      case Q3DAnmBase::kColorFull: {
        auto* a = static_cast<Q3DAnmColor*>(anm);
        for (std::uint32_t i = 0; i <= a->mMaterialCount; ++i) a->getColor(std::uint16_t(i), &c);
        // The animation is matched against its own name table, so the name lookup runs on data
        // from the file without needing a model.
        a->searchUpdateMaterialID(a->mMaterialNames);
        break;
      }
      case Q3DAnmBase::kTexPattern: {
        auto* a = static_cast<Q3DAnmTexPattern*>(anm);
        for (std::uint32_t i = 0; i <= a->mSlotCount; ++i) a->getTexNo(std::uint16_t(i), &texNo);
        a->searchUpdateMaterialID(a->mMaterialNames);
        break;
      }
      case Q3DAnmBase::kTextureSRTKey: {
        auto* a = static_cast<Q3DAnmTextureSRTKey*>(anm);
        // Three tracks make one entry: 9 tracks give entries 0 to 2, and index 3 is the one past
        // the end.
        for (std::uint32_t i = 0; i <= a->mTrackCount / 3u; ++i) {
          // This call takes the frame as an argument, unlike the getters of the other kinds.
          a->calcTransform(frame, std::uint16_t(i), &srt);
        }
        a->searchUpdateMaterialID(a->mMaterialNames);
        break;
      }
      case Q3DAnmBase::kTevRegKey: {
        auto* a = static_cast<Q3DAnmTevRegKey*>(anm);
        // The two register groups have separate counts, so each gets its own loop and its own
        // index past the end.
        for (std::uint32_t i = 0; i <= a->mCRegCount; ++i) a->getTevColorReg(std::uint16_t(i), &s);
        for (std::uint32_t i = 0; i <= a->mKRegCount; ++i) a->getTevKonstReg(std::uint16_t(i), &c);
        a->searchUpdateMaterialID(a->mCRegNames);
        break;
      }
      case Q3DAnmBase::kVisibilityFull: {
        auto* a = static_cast<Q3DAnmVisibilityFull*>(anm);
        for (std::uint32_t i = 0; i <= a->mShapeCount; ++i) a->getVisibility(std::uint16_t(i));
        break;
      }
      case Q3DAnmBase::kClusterKey:
      case Q3DAnmBase::kClusterFull: {
        auto* a = static_cast<Q3DAnmCluster*>(anm);
        for (std::uint32_t i = 0; i <= a->mTrackCount; ++i) a->getWeight(std::uint16_t(i));
        break;
      }
      case Q3DAnmBase::kVtxColorKey:
      case Q3DAnmBase::kVtxColorFull: {
        auto* a = static_cast<Q3DAnmVtxColor*>(anm);
        // Set 2 is one past the two that have a track count. It is asked for index 0 only, and its
        // count is taken as 0 so that the harness itself doesn't read beyond mTrackCount.
        for (std::uint8_t set = 0; set < 3; ++set) {
          const std::uint32_t tracks = set < 2 ? a->mTrackCount[set] : 0;
          for (std::uint32_t i = 0; i <= tracks; ++i) {
            a->getColor(set, std::uint16_t(i), &c);
            const std::uint8_t* p = a->getIndices(set, std::uint16_t(i));
            const std::uint16_t n = a->getIndexCount(set, std::uint16_t(i));
            // Writing to a volatile keeps the compiler from dropping the reads, so a memory
            // checker sees each one.
            volatile std::uint8_t sink = 0;
            // The count is in 16-bit indices but the pointer is to bytes, so 3 indices mean 6
            // bytes.
            for (std::uint32_t k = 0; p != nullptr && k < 2u * n; ++k) sink = sink + p[k];
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer's input must not be changed, so the loader gets a writable copy of the same length.
  // It is declared before the animation is loaded and outlives it.
  std::vector<std::uint8_t> file(data, data + size);
  Q3DAnmBase* anm = Q3DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size()));
  // Null is a normal outcome for input that the loader refuses.
  if (anm != nullptr) {
    readAll(anm);
    // Many inputs run in one process, so each animation is freed before the next.
    QKRDelete(anm);
  }
  return 0;
}
