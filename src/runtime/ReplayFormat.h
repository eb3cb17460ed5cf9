// The replay file: a header (format version, game version, the digest of the
// game data that decides play, the starting state), then blocks of up to 100
// ticks, each with the inputs its ticks read, the checkpoint after its last
// tick and a CRC-32 of its own bytes, then an end mark. Numbers are
// little-endian. A file cut short by a kill keeps every whole block.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view ReplayMagic = "KVReplay";
constexpr std::uint16_t ReplayFormatVersion = 1;
constexpr std::int32_t TicksPerBlock = 100;
// Enough for every key of the table changing before every tick of a block.
constexpr std::size_t MaxBlockEvents = std::size_t(TicksPerBlock) * 260;
// Larger files are refused unread.
constexpr std::size_t MaxReplayBytes = 64u << 20;

// The parts of the game state a checkpoint holds a digest of, in the order a
// desync is reported.
enum class TStatePart : std::uint8_t {
    Player, FriendShip, EnemyPool, ExplosionPool, ShotPool, EnemyBulletPool, GameState, Generator, StoryReader
};
constexpr std::size_t StatePartCount = 9;
using TCheckpoint = std::array<std::uint64_t, StatePartCount>;
// "the player", "the enemies' pool", …
const char* StatePartName(TStatePart part);

enum class TReplayEventKind : std::uint8_t {
    KeyDown = 1,  // the key's flag set before the tick
    KeyUp = 2,    // the key's flag cleared before the tick
    Pause = 3,    // the pause flag set to the value before the tick (focus lost)
    Answer = 4,   // the answer to a question asked in the tick
};

struct TReplayEvent {
    std::uint16_t tick = 0;  // within its block, from 0
    TReplayEventKind kind = TReplayEventKind::KeyDown;
    std::uint8_t value = 0;
};

struct TReplayHeader {
    std::uint16_t formatVersion = ReplayFormatVersion;
    std::string gameVersion;
    std::uint64_t dataDigest = 0;
    std::vector<std::uint8_t> startState;  // what the game needs to start the run again
};

struct TReplayBlock {
    std::int32_t firstTick = 1;
    std::int32_t ticks = 0;
    std::vector<TReplayEvent> events;
    TCheckpoint checkpoint{};  // after tick firstTick + ticks − 1
};

struct TReplay {
    TReplayHeader header;
    std::vector<TReplayBlock> blocks;
    bool ended = false;  // false: the file was cut short after its last whole block
    std::int32_t Ticks() const { return blocks.empty() ? 0 : blocks.back().firstTick + blocks.back().ticks - 1; }
};

// A file that is no replay this game can play; the message names the cause.
class EReplayFile : public std::runtime_error {
public:
    enum class TKind { Damaged, UnknownVersion };
    EReplayFile(TKind kind, const std::string& why) : std::runtime_error(why), kind_(kind) {}
    TKind Kind() const { return kind_; }

private:
    TKind kind_;
};

// This build's version, as the header records it.
const char* ThisGameVersion();

// Reads a whole file's bytes; throws EReplayFile when the header, a block or
// the end mark is damaged or the format version unknown, before anything plays.
TReplay ParseReplay(std::span<const std::uint8_t> bytes);

// The writers append to out; with its capacity reserved, a block and the end
// mark allocate nothing.
void EncodeHeader(std::vector<std::uint8_t>& out, const TReplayHeader& header);
void EncodeBlock(std::vector<std::uint8_t>& out, std::int32_t firstTick, std::int32_t ticks,
                 std::span<const TReplayEvent> events, const TCheckpoint& checkpoint);
void EncodeEnd(std::vector<std::uint8_t>& out, std::int32_t totalTicks);
// The most bytes one block takes.
constexpr std::size_t MaxBlockBytes = 1 + 4 + 2 + 4 + MaxBlockEvents * 4 + StatePartCount * 8 + 4;
