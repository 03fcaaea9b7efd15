// File: qstl/runtime/pacing_present.h
//
// What the frame pacer asks of smooth presentation: whether an interpolated
// frame can be drawn from the tick snapshots, drawing one, and switching
// snapshot capture. Until interpolated frames exist these answer "no
// interpolated frame" and capture nothing.
#pragma once

namespace qstl::present {

bool can_present();
// Draws and presents an interpolated frame at factor `alpha`; false when
// none could be drawn.
bool present_frame(double alpha);
void set_active(bool active);
void capture_tick();

}  // namespace qstl::present
