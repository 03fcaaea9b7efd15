// File: Game/TickHooks.h
//
// The multi-captain rules' hooks in the world tick and frame: the start of
// a tick, the view-captain hook (which shows one chosen captain alone), the
// overlay of more than two captains, and the per-tick state checksum at the
// end of the tick. With two captains the first three do nothing; the
// checksum hands the tick to the harness's checksum log and, in a run with
// the tick trace, prints the world's digest: "world tick T frame F hour H
// draws D rng S tuffs N T" (N the tuffs and T their hash), then for each
// captain " navi I X Y Z L A S P0 P1" (H, the position X Y Z and the life
// L as float bits, A alive, S the state id, P the two spray counts) and,
// in versus, the section's counters and balance " vs ...".
// Game thread.
#pragma once

class Graphics;
namespace Game {
class VsGameSection;
}

void t2_tick_begin();
void t2_view_captain();
void t2_draw_overlay(Graphics& graphics);
void t2_tick_checksum();
// In a run with the tick trace, once the section has allocated its enemy
// heap: "enemy heap B managers M" (B bytes, M the managers the factory
// made for the counted types).
void t2_trace_enemy_heap();
// After the versus starting tufflets: with more than two captains, the
// further captains get the stage's two spray counts too.
void t2_vs_give_extra_sprays(Game::VsGameSection& section);
