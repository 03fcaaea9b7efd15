// The kit's font interface.
#include "Quarto/QUtility/QUTFont.h"

QUTFont::~QUTFont() = default;

bool QUTFont::isLeadByte(int) const { return false; }
