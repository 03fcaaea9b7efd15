// File: Game/PresentableSection.h
//
// Which play section may have frames drawn between its ticks: the running
// story day or cave, or a running versus battle, with nothing on screen that
// a frame between ticks would show wrongly (a pause, a cut scene, a fade,
// a reset, a disc error, a pending screen capture). Game thread.
#pragma once

class Section;

namespace Game {

// The section, or null when none may be presented now.
Section* presentableSection();
// Makes presentableSection the answer the presentation between ticks asks.
void usePresentableSection();

}  // namespace Game
