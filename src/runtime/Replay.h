// Recording and playing back a run at the one seam every tick has: the key
// table as the tick reads it, the pause that losing focus sets between ticks,
// and the answers to the questions asked in a tick. Neither reaches inside
// the game's units; the game hands in the digest of its state.
#pragma once

#include "ReplayFormat.h"
#include "platform/FileBytes.h"

#include <array>
#include <optional>

// The digests of the whole game state now.
using TCheckpointSource = TCheckpoint (*)();

class TReplayRecorder {
public:
    // Creates the file and writes its header, and reserves all that recording
    // needs, so that play allocates nothing. Throws std::runtime_error naming the file.
    TReplayRecorder(const std::string& path, const TReplayHeader& header, TCheckpointSource checkpoint);

    // Before a tick: what changed in the key table and the pause flag since the last tick.
    void BeforeTick();
    void Answered(std::int32_t answer);
    // After a tick: every 100th tick, the block with its checkpoint goes to the file.
    void AfterTick();
    // The last block, with the checkpoint after the last tick, and the end mark.
    void Finish();

    std::int32_t Ticks() const { return ticks_; }
    const std::string& Path() const { return file_.Path(); }

private:
    std::int32_t TickInBlock() const { return ticks_ + 1 - blockFirst_; }
    void Add(TReplayEventKind kind, std::uint8_t value);
    void WriteBlock();

    Platform::TGrowingFile file_;
    TCheckpointSource checkpoint_;
    std::array<bool, 256> seenKeys_{};
    bool seenPause_;
    std::vector<TReplayEvent> events_;
    std::vector<std::uint8_t> bytes_;
    std::int32_t ticks_ = 0;
    std::int32_t blockFirst_ = 1;
};

// The first checkpoint that disagreed: its tick and the first part that differs.
struct TDesync {
    std::int32_t tick = 0;
    TStatePart part = TStatePart::Player;
};

class TReplayPlayer {
public:
    // viewerKey: a key the one watching keeps for themself (the frame rate's
    // P); its recorded presses are not played.
    TReplayPlayer(const TReplay& replay, TCheckpointSource checkpoint, std::optional<std::uint8_t> viewerKey = {});

    bool Done() const { return played_ >= replay_.Ticks(); }
    std::int32_t Played() const { return played_; }
    // The last tick whose checkpoint agreed (0 before the first).
    std::int32_t Verified() const { return verified_; }
    const std::optional<TDesync>& Desync() const { return desync_; }

    // Before a tick: the whole key table and the pause flag as they were
    // recorded, whatever else pressed keys since (the viewer's key aside).
    void BeforeTick();
    // The answer recorded for the question asked in this tick (No when none was).
    std::int32_t Answer();
    // After a tick: compares the checkpoint when the block ends.
    void AfterTick();

private:
    const TReplayBlock& Block() const { return replay_.blocks.at(block_); }

    const TReplay& replay_;
    TCheckpointSource checkpoint_;
    std::optional<std::uint8_t> viewerKey_;
    std::array<bool, 256> keys_{};  // the key table as the run left it
    std::size_t block_ = 0;
    std::size_t event_ = 0;
    std::size_t answer_ = 0;
    std::int32_t played_ = 0;
    std::int32_t verified_ = 0;
    std::optional<TDesync> desync_;
};
