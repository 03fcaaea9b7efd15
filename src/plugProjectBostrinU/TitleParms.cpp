// Parameter texts of the title scene.
#include "bos/TitleParms.h"

#include "Quarto/QKernel/QKRArchive.h"
#include "sysCommonU/Stream.h"

namespace bos::title {

void readParmText(const void* text, int size, Parameters* const* blocks, int count) {
  if (text == nullptr || size <= 0) return;
  RamStream stream(const_cast<void*>(text), size);
  stream.setTextMode();
  for (int i = 0; i < count && !stream.hasFailed(); ++i) {
    // A text that ends before a block keeps that block's defaults.
    if (!stream.isTokenAhead()) return;
    blocks[i]->read(stream);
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
