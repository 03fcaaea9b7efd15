// The title section's screens.
#include "bos/TitleScreens.h"

namespace bos {
namespace Screen {

TOption::~TOption() = default;
TOmake::~TOmake() = default;

}  // namespace Screen
}  // namespace bos
