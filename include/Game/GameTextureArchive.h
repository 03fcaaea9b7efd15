// The field's small images (digits, gauges) in the game textures archive.
#pragma once

class QUTTexture;

namespace Game {

// A texture holding a copy of the archive's image `name`, or null when the
// disc has no such archive or image. The archive is let go at once: one left
// mounted would outlive the day's memory that holds it.
QUTTexture* loadGameTexture(const char* name);

}  // namespace Game
