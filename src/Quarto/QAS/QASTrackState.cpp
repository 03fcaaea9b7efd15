// Placeholder until the track pool exists.
#include "QASState.h"
namespace QASState {
void resetTracks() {}
}  // namespace QASState
