// The game scene: one frame of play per tick, its special modes, and the two
// collision passes between the player's side and the enemies' side.
#pragma once

#include <cstdint>

// The game scene's tick: one frame of play, or of pause, stage clear or game over.
void GameTick();
// A new game from the stage: two ships in reserve, no points.
void NewGame(std::int32_t stage);
// The player's weapons, the friend and the bomb against the enemies and their bullets.
void HitWeapons();
// Enemy bullets and enemies against the player's centre: at most one hit a frame.
void HitMine();
