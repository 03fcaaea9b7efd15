// Defaults of the stage interfaces that need a body.
#include "Quarto/QStage/QStage.h"

#include <cstring>

namespace QStage {

TObject::~TObject() = default;

bool TObject::getNodeMatrix(std::int32_t, TMatrix34 matrix) const {
  std::memset(matrix, 0, sizeof(float) * 12);
  return false;
}

}  // namespace QStage
