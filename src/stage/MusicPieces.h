// The game's pieces of music, each played from dat/<name>.mid: one for every
// stage from 0 on, the Another stage's last of them, then the piece of the
// Another stage's bonus boss. The data generator makes each one from
// assets/music/<name>.notes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

constexpr std::array<std::string_view, 12> MusicPieces = {
    "ronri", "varnel", "nozomare", "byakuya", "ketudan", "ito",
    "jenoside", "namae", "fukai", "velmor", "end", "yomenai",
};
constexpr std::size_t AnotherBossPiece = 11;
