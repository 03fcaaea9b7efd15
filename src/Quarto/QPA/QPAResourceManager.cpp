// The particle container reader: one checking walk over the converted
// container, then the resources and textures built from checked blocks.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QPA/QPAField.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/convert/particles.h"
#include "support/QSUBytes.h"

namespace {

// The first character lands in the top byte, so "BEM1" becomes 0x42454D31. The array reference
// admits only four characters plus the terminator, and the unsigned casts prevent sign extension.
constexpr std::uint32_t tagOf(const char (&t)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8 |
         static_cast<unsigned char>(t[3]);
}

constexpr std::uint32_t kBEM1 = tagOf("BEM1"), kBSP1 = tagOf("BSP1"), kESP1 = tagOf("ESP1"),
                        kSSP1 = tagOf("SSP1"), kETX1 = tagOf("ETX1"), kFLD1 = tagOf("FLD1"),
                        kKFA1 = tagOf("KFA1"), kTDB1 = tagOf("TDB1");

using qsu::host16;
using qsu::host32;

// The checking walk. Every rule the steps rely on is checked here, so the
// build that follows needs no checks of its own.
class Checker {
 public:
  // Keeps only a pointer to the data. run reads the 16-byte header without a check, so the caller
  // must ensure that size, as load does.
  Checker(const std::uint8_t* data, std::uint32_t size) : mData(data), mSize(size) {}

  bool run() {
    const std::uint16_t resources = host16(mData + 8);
    const std::uint16_t textures = host16(mData + 10);
    // Positions are 64 bits wide, so adding a 32-bit size from the data cannot wrap around and
    // slip past a bounds test.
    std::uint64_t at = 16;
    for (std::uint32_t r = 0; r < resources; ++r) {
      mResource = r;
      if (!resource(at)) return false;
    }
    mResource = -1;
    // Textures start at an offset stored in the header, not where the resources end. Clearing
    // mResource first keeps the resource prefix out of texture messages.
    at = host32(mData + 12);
    for (std::uint32_t t = 0; t < textures; ++t) {
      if (at + 32 > mSize) return fail("texture %u at 0x%llx lies outside the container", t, ull(at));
      const std::uint32_t size = host32(mData + at + 4);
      // The minimum of 64 also protects load, which subtracts 32 from this size in unsigned
      // arithmetic.
      if (size < 64 || at + size > mSize) {
        return fail("texture %u at 0x%llx has size %u (64 to %llu)", t, ull(at), size, ull(mSize - at));
      }
      // The name field takes 20 bytes from offset 12, so a name has at most 19 characters.
      // swapTexture compares names with strcmp and needs the terminator.
      if (std::memchr(mData + at + 12, 0, 20) == nullptr) return fail("texture %u has no name terminator", t);
      at += size;
    }
    return true;
  }

  // Filled by fail and meaningful once run has returned false; until then it is an empty string.
  char mMessage[200] = {};

 private:
  static unsigned long long ull(std::uint64_t v) { return v; }

  // Always returns false, so a check can report and leave in one statement. The attribute counts
  // the hidden object argument, which makes the format number 2.
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // Text is cut at 159 characters, which leaves room in mMessage for the longest resource
    // prefix.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (mResource >= 0) {
      std::snprintf(mMessage, sizeof mMessage, "resource %d: %s", mResource, text);
    } else {
      std::snprintf(mMessage, sizeof mMessage, "%s", text);
    }
    return false;
  }

  // On success the position has moved past the head and all its blocks, so it stands on the next
  // resource.
  bool resource(std::uint64_t& at) {
    if (at + 8 > mSize) return fail("head at 0x%llx lies outside the container", ull(at));
    const std::uint16_t blocks = host16(mData + at + 2);
    // load sizes the field and key arrays from these two bytes. Counting the blocks against them
    // keeps its writes in bounds: with a limit of 2, a third FLD1 block is refused.
    const std::uint8_t fieldLimit = mData[at + 4], keyLimit = mData[at + 5];
    std::uint32_t fields = 0, keys = 0;
    bool emitter = false, shape = false;
    at += 8;
    for (std::uint32_t b = 0; b < blocks; ++b) {
      if (at + 8 > mSize) return fail("block %u at 0x%llx lies outside the container", b, ull(at));
      const std::uint32_t tag = host32(mData + at);
      const std::uint32_t size = host32(mData + at + 4);
      // The size includes the 8-byte block head, so nothing smaller is valid. This is also the
      // whole check for TDB1 and for unknown tags, which no branch below handles.
      if (size < 8 || at + size > mSize) {
        return fail("block %u at 0x%llx has size %u (8 to %llu)", b, ull(at), size, ull(mSize - at));
      }
      const std::uint8_t* p = mData + at;
      bool ok = true;
      if (tag == kBEM1) {
        ok = emitterBlock(p, size);
        emitter = true;
      } else if (tag == kBSP1) {
        ok = baseShape(p, size);
        shape = true;
      } else if (tag == kESP1) {
        ok = need(size, QPABlockSize::kExtraShape, "ESP1") && extraShape(p);
      } else if (tag == kSSP1) {
        ok = need(size, QPABlockSize::kChildShape, "SSP1") && childShape(p);
      } else if (tag == kETX1) {
        ok = need(size, QPABlockSize::kExtraTexture, "ETX1");
      } else if (tag == kFLD1) {
        ok = need(size, QPABlockSize::kField, "FLD1");
        if (ok && (host32(p + 8) & 0xF) > 8) ok = fail("field kind %u (0 to 8)", host32(p + 8) & 0xF);
        if (ok && ++fields > fieldLimit) ok = fail("more than the %u field blocks of its head", fieldLimit);
      } else if (tag == kKFA1) {
        ok = need(size, QPABlockSize::kKey, "KFA1");
        // The count is read only after need has passed. Keys take 16 bytes each after a 12-byte
        // start, so 3 keys require a block of 60 bytes.
        const std::uint32_t n = ok ? p[9] : 0;
        if (ok && (n == 0 || 12 + 16 * n > size)) ok = fail("key curve with %u keys in %u bytes", n, size);
        if (ok && ++keys > keyLimit) ok = fail("more than the %u key curves of its head", keyLimit);
      }
      if (!ok) return false;
      at += size;
    }
    // These two blocks are required because later code follows mEmitter and mBaseShape without
    // testing them; the other kinds may be absent. If both are missing, BEM1 is named.
    if (!emitter || !shape) return fail("lacks its %s block", emitter ? "BSP1" : "BEM1");
    return true;
  }

  bool need(std::uint32_t size, std::uint32_t minimum, const char* tag) {
    return size >= minimum || fail("%s block of %u bytes (at least %u)", tag, size, minimum);
  }

  bool emitterBlock(const std::uint8_t* p, std::uint32_t size) {
    if (!need(size, QPABlockSize::kEmitter, "BEM1")) return false;
    QPAEmitterData d{};
    // Copying into a local record avoids any alignment demand on the block's address.
    std::memcpy(&d, p, QPABlockSize::kEmitter);
    const std::uint32_t volume = (d.flags >> 8) & 7;
    if (volume > 6) return fail("volume type %u (0 to 6)", volume);
    // Flags of 0x0602 select volume 6 with the fixed-interval bit, so a division count of 1 is
    // refused there but accepted with that bit clear.
    if (volume == 6 && (d.flags & 2) != 0 && d.divNumber == 1) {
      return fail("fixed-interval line with a division count of 1");
    }
    return true;
  }

  bool shapeNumber(std::uint32_t shape, const char* tag) {
    return shape <= 10 || fail("%s shape %u (0 to 10)", tag, shape);
  }

  bool keyList(std::uint32_t size, std::int16_t offset, std::uint8_t count, const char* which) {
    if (count == 0) return fail("animated %s colour without keys", which);
    // Testing for less than 8 first rejects negative offsets before the cast to unsigned. Each key
    // takes 6 bytes: offset 52 with 4 keys needs a block of at least 76.
    if (offset < 8 || static_cast<std::uint64_t>(offset) + 6u * count > size) {
      return fail("%s colour keys at %d (%u keys) outside the %u-byte block", which, offset, count, size);
    }
    return true;
  }

  bool baseShape(const std::uint8_t* p, std::uint32_t size) {
    if (!need(size, QPABlockSize::kBaseShape, "BSP1")) return false;
    QPABaseShapeData d{};
    std::memcpy(&d, p, QPABlockSize::kBaseShape);
    if (!shapeNumber(d.flags & 0xF, "BSP1")) return false;
    // Texture keys, one byte each, follow the fixed part at 52, or at 92 when the scroll data is
    // present. Five keys after scroll data thus need 97 bytes.
    std::uint32_t at = 52;
    if (d.flags & (1u << 24)) {
      at = 92;
      if (size < at) return fail("BSP1 texture scroll outside the %u-byte block", size);
    }
    if (d.texAnmFlags & 1) {
      const std::uint32_t type = (d.texAnmFlags >> 2) & 7, n = d.texKeyCount;
      if (type > 4) return fail("texture animation type %u (0 to 4)", type);
      if (n == 0 || (type == 2 && n < 2)) return fail("texture animation type %u with %u keys", type, n);
      if (at + n > size) return fail("texture keys outside the %u-byte block", size);
    }
    // Flags of 0x2A mean both colours animated with type 2, which needs a last frame of at least
    // 1; the other types accept 0. Key lists are checked only for the colours that are animated.
    const bool prm = d.colourAnmFlags & 0x02, env = d.colourAnmFlags & 0x08;
    if (prm || env) {
      const std::uint32_t type = (d.colourAnmFlags >> 4) & 7;
      if (type > 4) return fail("colour animation type %u (0 to 4)", type);
      const std::int32_t last = d.colourLastFrame;
      if (last < (type == 2 ? 1 : 0)) return fail("colour animation type %u with last frame %d", type, last);
      if (prm && !keyList(size, d.prmKeyOffset, d.prmKeyCount, "primary")) return false;
      if (env && !keyList(size, d.envKeyOffset, d.envKeyCount, "environment")) return false;
    }
    return true;
  }

  bool extraShape(const std::uint8_t* p) {
    QPAExtraShapeData d{};
    std::memcpy(&d, p, sizeof d);
    // Without bit 0 the scale settings are accepted unread, and the Y settings count only when bit
    // 1 is set too. A cycle must be at least 1 as soon as its type is not 0.
    if (!(d.flags & 1)) return true;
    const std::uint32_t x = (d.flags >> 8) & 3, y = (d.flags >> 10) & 3;
    if (x > 2) return fail("X scale animation type %u (0 to 2)", x);
    if (x != 0 && d.cycleX < 1) return fail("X scale cycle %d", d.cycleX);
    if (d.flags & 2) {
      if (y > 2) return fail("Y scale animation type %u (0 to 2)", y);
      if (y != 0 && d.cycleY < 1) return fail("Y scale cycle %d", d.cycleY);
    }
    return true;
  }

  bool childShape(const std::uint8_t* p) { return shapeNumber(host32(p + 8) & 0xF, "SSP1"); }

  const std::uint8_t* mData;
  std::uint32_t mSize;
  // Signed so that -1 can stand for no current resource.
  int mResource = -1;
};

// A copy of a block in an aligned record at least `minimum` bytes long.
template <typename T>
const T* copyBlock(const std::uint8_t* p, std::uint32_t size, QKRHeap* heap) {
  // A block longer than T keeps the data behind its fixed part, such as key tables; a shorter one
  // reads as zero in the fields it lacks. The result is null when the heap has no room.
  const std::uint32_t bytes = size > sizeof(T) ? size : static_cast<std::uint32_t>(sizeof(T));
  void* copy = QKRHeap::alloc(bytes, 4, heap);
  if (copy == nullptr) return nullptr;
  std::memset(copy, 0, bytes);
  std::memcpy(copy, p, size);
  return static_cast<const T*>(copy);
}

}  // namespace

// mHeap has to be set before load runs, since load allocates from it. A failed load shows only as
// empty counts and a console report.
QPAResourceManager::QPAResourceManager(void* container, std::uint32_t size, QKRHeap* heap) : mHeap(heap) {
  load(container, size);
}

void QPAResourceManager::load(void* container, std::uint32_t size) {
  // Cleared first, so each early return below leaves a manager whose lookups find nothing.
  mResources = nullptr;
  mTextures = nullptr;
  mResourceCapacity = mResourceCount = mTextureCapacity = mTextureCount = 0;
  auto* data = static_cast<std::uint8_t*>(container);
  if (data == nullptr || size < 16) return;
  // Conversion has to come first: the signature, the version and the checker all read the bytes it
  // leaves behind.
  const qstl::byteswap::Result converted = qstl::byteswap::convert_particles({data, size});
  if (!converted.ok()) {
    QUTReport("QPAResourceManager: %s\n", converted.message.c_str());
    return;
  }
  if (std::memcmp(data, "QPAC", 4) != 0 || host32(data + 4) != kVersion) return;
  // The check is complete before the first allocation here, so a malformed container builds
  // nothing.
  Checker checker(data, size);
  if (!checker.run()) {
    QUTReport("QPAResourceManager: %s\n", checker.mMessage);
    return;
  }

  const std::uint16_t resources = host16(data + 8), textures = host16(data + 10);
  // Eight bytes per pointer plus eight spare keep the request above zero even for an empty
  // container, so null can only mean a failed allocation.
  mResources = static_cast<QPAResource**>(QKRHeap::alloc(resources * 8u + 8, 8, mHeap));
  mTextures = static_cast<QPATexture**>(QKRHeap::alloc(textures * 8u + 8, 8, mHeap));
  bool failed = mResources == nullptr || mTextures == nullptr;
  if (!failed) {
    // Capacities are set only once both arrays exist, because the register methods rely on them
    // alone as their bound.
    mResourceCapacity = resources;
    mTextureCapacity = textures;
  }
  std::uint32_t at = 16;
  for (std::uint32_t r = 0; r < resources && !failed; ++r) {
    auto* res = new (mHeap, 4) QPAResource();
    if (res == nullptr) {
      failed = true;
      break;
    }
    const std::uint8_t* head = data + at;
    const std::uint16_t blocks = host16(head + 2);
    res->mId = static_cast<std::int16_t>(host16(head));
    res->mRecorded = head[6];
    if (head[4] != 0) res->mFields = static_cast<QPAFieldBlock**>(QKRHeap::alloc(head[4] * 8u, 8, mHeap));
    if (head[5] != 0) res->mKeys = static_cast<QPAKeyBlock**>(QKRHeap::alloc(head[5] * 8u, 8, mHeap));
    // A null array counts as a failure only if the head asked for entries.
    failed |= (head[4] != 0 && res->mFields == nullptr) || (head[5] != 0 && res->mKeys == nullptr);
    at += 8;
    for (std::uint32_t b = 0; b < blocks && !failed; ++b) {
      const std::uint8_t* p = data + at;
      const std::uint32_t tag = host32(p), size = host32(p + 4);
      // Advanced before the block is handled; p and size still describe the current block.
      at += size;
      if (tag == kBEM1) {
        const auto* d = copyBlock<QPAEmitterData>(p, size, mHeap);
        res->mEmitter = d ? new (mHeap, 4) QPAEmitterBlock(d) : nullptr;
        failed = res->mEmitter == nullptr;
      } else if (tag == kBSP1) {
        const auto* d = copyBlock<QPABaseShapeData>(p, size, mHeap);
        res->mBaseShape = d ? new (mHeap, 4) QPAShapeBlock(d, mHeap) : nullptr;
        // A missing colour table is an error only when that colour is animated; otherwise null is
        // accepted.
        failed = res->mBaseShape == nullptr ||
                 (res->mBaseShape->prmAnimated() && res->mBaseShape->mPrmTable == nullptr) ||
                 (res->mBaseShape->envAnimated() && res->mBaseShape->mEnvTable == nullptr);
      } else if (tag == kESP1) {
        const auto* d = copyBlock<QPAExtraShapeData>(p, size, mHeap);
        res->mExtraShape = d ? new (mHeap, 4) QPAExtraShapeBlock(d) : nullptr;
        failed = res->mExtraShape == nullptr;
      } else if (tag == kSSP1) {
        const auto* d = copyBlock<QPAChildShapeData>(p, size, mHeap);
        res->mChildShape = d ? new (mHeap, 4) QPAChildShapeBlock(d) : nullptr;
        failed = res->mChildShape == nullptr;
      } else if (tag == kETX1) {
        const auto* d = copyBlock<QPAExtraTextureData>(p, size, mHeap);
        res->mExtraTexture = d ? new (mHeap, 4) QPAExtraTextureBlock(d) : nullptr;
        failed = res->mExtraTexture == nullptr;
      } else if (tag == kFLD1) {
        const auto* d = copyBlock<QPAFieldData>(p, size, mHeap);
        QPAFieldBlock* field = d ? new (mHeap, 4) QPAFieldBlock(d, mHeap) : nullptr;
        // The inner mField must exist as well, since calcField calls it without a test.
        failed = field == nullptr || field->mField == nullptr;
        if (!failed) res->mFields[res->mFieldCount++] = field;
      } else if (tag == kKFA1) {
        const auto* d = copyBlock<QPAKeyData>(p, size, mHeap);
        QPAKeyBlock* key = d ? new (mHeap, 4) QPAKeyBlock(d) : nullptr;
        failed = key == nullptr;
        if (!failed) res->mKeys[res->mKeyCount++] = key;
      } else if (tag == kTDB1) {
        const auto* d = copyBlock<std::uint32_t[2]>(p, size, mHeap);
        failed = d == nullptr;
        if (!failed) {
          // The two-word type covers just the block head, so d + 1 is the first table entry. A
          // block of 28 bytes holds (28 - 8) / 2 = 10 entries.
          res->mTexTable = reinterpret_cast<const std::uint16_t*>(d + 1);
          res->mTexTableCount = static_cast<std::uint16_t>((size - 8) / 2);
        }
      }
    }
    if (failed) break;
    // Runs after the block loop, so the resource is complete whatever order its blocks came in.
    res->buildSteps(mHeap);
    registerResource(res);
  }
  at = host32(data + 12);
  for (std::uint32_t t = 0; t < textures && !failed; ++t) {
    const std::uint32_t size = host32(data + at + 4);
    auto* texture = new (mHeap, 4) QPATexture(data + at, size - 32, mHeap);
    failed = texture == nullptr;
    if (!failed) registerTexture(texture);
    at += size;
  }
  if (failed) {
    QUTReport("QPAResourceManager: out of memory while reading %u resources\n", resources);
    // Zero counts make all lookups come up empty, so callers never see a partly loaded set.
    mResourceCount = mTextureCount = 0;
  }
}

// Searches in load order, so the first of several equal ids wins. The cast is needed because mId
// is signed: 65535 is stored as -1.
QPAResource* QPAResourceManager::getResource(std::uint16_t id) const {
  for (std::uint32_t i = 0; i < mResourceCount; ++i) {
    if (static_cast<std::uint16_t>(mResources[i]->mId) == id) return mResources[i];
  }
  return nullptr;
}

// An unknown id gives 0, which callers cannot tell from a stored word of 0.
std::uint32_t QPAResourceManager::getUserWord(std::uint16_t id) const {
  const QPAResource* res = getResource(id);
  return res != nullptr ? res->mEmitter->mData->userWord : 0;
}

// Changes the first texture of that name and returns its previous header, with which the caller
// can undo the swap. Null means that no name matched, unless the old header was itself null.
const void* QPAResourceManager::swapTexture(const void* header, const char* name) {
  for (std::uint32_t i = 0; i < mTextureCount; ++i) {
    QPATexture* texture = mTextures[i];
    if (std::strcmp(texture->getName(), name) == 0) {
      const void* previous = texture->mTexture.getHeader();
      texture->mTexture.storeImage(header, 0, QUTTexture::kUnchecked, mHeap);
      return previous;
    }
  }
  return nullptr;
}

// An entry beyond the capacity is dropped silently, which includes every entry while the capacity
// is 0.
void QPAResourceManager::registerResource(QPAResource* resource) {
  if (mResourceCount < mResourceCapacity) mResources[mResourceCount++] = resource;
}

void QPAResourceManager::registerTexture(QPATexture* texture) {
  if (mTextureCount < mTextureCapacity) mTextures[mTextureCount++] = texture;
}

// Lookup takes two steps: the resource's table turns its own index into a container-wide number.
// With a table of 4, 7 the index 1 yields mTextures[7]. A missing table or either number out of
// range gives null.
QPATexture* QPAResourceManager::getTexture(const QPAResource* resource, std::uint32_t index) const {
  if (resource->mTexTable == nullptr || index >= resource->mTexTableCount) return nullptr;
  const std::uint16_t number = resource->mTexTable[index];
  return number < mTextureCount ? mTextures[number] : nullptr;
}
