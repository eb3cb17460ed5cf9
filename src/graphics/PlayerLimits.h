// The limits of the player's gauge and weapons, shared by the player's
// actions and by their drawing on the screen buffers.
#pragma once

#include <cstdint>

constexpr std::int32_t FullEnergy = 2000;
constexpr std::int32_t MaxLaserWidth = 10;
// A bomb's blast radius from which it reaches the whole world.
constexpr std::int32_t FullBlast = 250;
