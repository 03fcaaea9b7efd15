// File: plugProjectDelvaneU/zukanPanes.h (private)
//
// What the picture books' screen files share: the file name their checks
// stop under, the pulse period, the panes looked up by tag (a required
// one that is missing stops the program) and the completion flags of the
// common save data. Game thread.
#pragma once

#include <cstdint>

class Q2DPane;

namespace T2DScreen {
class Mgr;
}

namespace Delvane::zukan {

inline constexpr const char* kFile = "src/plugProjectDelvaneU/zukan2D";
inline constexpr float kTwoPi = 6.2831855f;

// The pane tagged `tag`; a missing one (or no screen) stops the program
// with the check of `line`.
Q2DPane* required(T2DScreen::Mgr* screen, const char* tag, int line);
// The pane tagged `tag`; null when missing or without a screen.
Q2DPane* optional(T2DScreen::Mgr* screen, const char* tag);
// The common save data's completion flags; 0 without the data.
std::uint8_t commonFlags();

}  // namespace Delvane::zukan
