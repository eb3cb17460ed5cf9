// The game's whole state, part by part, as bytes: the player, the friend,
// each pool's characters with all their fields in pool order, the game-state
// variables and the scene, the random generator, the story reader. Replays
// take digests of it at their checkpoints and start from a saved copy.
#pragma once

#include "runtime/ReplayFormat.h"

#include <cstdint>
#include <span>
#include <vector>

// Reserves the working buffer (start-up of a recording or a playback), so that
// a checkpoint allocates nothing.
void ReserveStateDigest();
// The digests of every part now.
TCheckpoint StateCheckpoint();
// Every part but the scene, to be put back by RestoreState.
std::vector<std::uint8_t> SaveState();
// Puts back what SaveState saved; throws EReplayFile for bytes that do not fit.
void RestoreState(std::span<const std::uint8_t> bytes);
// The digest of the game data that decides play: the sprite sheets in dat/
// (their masks are the characters' bodies) and the story's chapters' shape.
std::uint64_t GameDataDigest();
