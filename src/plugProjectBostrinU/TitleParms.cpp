// Parameter texts of the title scene.
#include "bos/TitleParms.h"

#include "Quarto/QKernel/QKRArchive.h"
#include "sysCommonU/Stream.h"

namespace bos::title {
namespace {

constexpr std::uint32_t kEndKey = makeFourCharId("_eof");

// One block up to its "_eof", as Parameters::read does, except that the end
// of the text ends the block too (Parameters::read would stop the game on
// the token it cannot find).
void readBlock(RamStream& stream, Parameters& block) {
  while (!stream.hasFailed() && stream.isTokenAhead()) {
    FourCharId id;
    id.read(stream);
    if (id.match(kEndKey) || stream.hasFailed() || !stream.isTokenAhead()) return;
    const int size = stream.readInt();
    if (stream.hasFailed() || !stream.isTokenAhead()) return;
    if (BaseParm* parm = block.findParm(id.mId)) {
      parm->read(stream);
    } else if (size == -1) {
      stream.skipReadingText();
    } else {
      stream.skipReading(static_cast<std::uint32_t>(size));
    }
  }
}

}  // namespace

void readParmText(const void* text, int size, Parameters* const* blocks, int count) {
  if (text == nullptr || size <= 0) return;
  RamStream stream(const_cast<void*>(text), size);
  stream.setTextMode();
  for (int i = 0; i < count && !stream.hasFailed(); ++i) {
    // A text that ends before a block keeps that block's defaults.
    if (!stream.isTokenAhead()) return;
    readBlock(stream, *blocks[i]);
  }
}

bool readParmFile(QKRArchive* archive, const char* path, Parameters* const* blocks, int count) {
  if (archive == nullptr) return false;
  void* data = archive->loadByPath(path);
  if (data == nullptr) return false;
  readParmText(data, archive->dataSize(data), blocks, count);
  archive->release(data);
  return true;
}

}  // namespace bos::title
