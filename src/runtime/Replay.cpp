/*
 * The recorder turns each tick's changes to the key table and the pause flag, and each answer
 * given during the tick, into events stamped with the tick's place in its block, and writes every
 * 100 ticks as a block with the game's checkpoint. The player feeds the same events back in step
 * and compares each block's checkpoint. Both expect BeforeTick, then any answers, then AfterTick,
 * once per tick.
 */
#include "Replay.h"

#include "UnitGetKey.h"
#include "UnitMain.h"
#include "platform/Application.h"

#include <cstring>

TReplayRecorder::TReplayRecorder(const std::string& path, const TReplayHeader& header, TCheckpointSource checkpoint)
    : file_(path), checkpoint_(checkpoint), seenPause_(Pause)
{
    events_.reserve(MaxBlockEvents);
    bytes_.reserve(MaxBlockBytes);
    std::vector<std::uint8_t> head;
    EncodeHeader(head, header);
    file_.Write(head);
}

void TReplayRecorder::Add(TReplayEventKind kind, std::uint8_t value)
{
    // More than every key changing before every tick cannot happen.
    if (events_.size() == MaxBlockEvents) throw std::length_error("a replay block holds too many inputs");
    // The stamp counts from 0: during tick 101, with ticks_ 100 and blockFirst_ 101, it is 0.
    events_.push_back({std::uint16_t(TickInBlock()), kind, value});
}

void TReplayRecorder::BeforeTick()
{
    // This skips the per-key scan when nothing changed. seenKeys_ starts all false, so keys
    // already held at the first tick are recorded as presses.
    if (std::memcmp(seenKeys_.data(), KeyFlags.data(), KeyFlags.size()) != 0) {
        for (std::size_t vk = 0; vk < KeyFlags.size(); ++vk)
            if (KeyFlags[vk] != seenKeys_[vk])
                Add(KeyFlags[vk] ? TReplayEventKind::KeyDown : TReplayEventKind::KeyUp, std::uint8_t(vk));
    }
    if (Pause != seenPause_) Add(TReplayEventKind::Pause, Pause ? 1 : 0);
}

void TReplayRecorder::Answered(std::int32_t answer) { Add(TReplayEventKind::Answer, std::uint8_t(answer)); }

void TReplayRecorder::AfterTick()
{
    ticks_ += 1;
    seenKeys_ = KeyFlags;
    seenPause_ = Pause;
    if (ticks_ + 1 - blockFirst_ == TicksPerBlock) WriteBlock();
}

void TReplayRecorder::WriteBlock()
{
    bytes_.clear();
    EncodeBlock(bytes_, blockFirst_, ticks_ + 1 - blockFirst_, events_, checkpoint_());
    file_.Write(bytes_);
    events_.clear();
    blockFirst_ = ticks_ + 1;
}

void TReplayRecorder::Finish()
{
    // This runs only when ticks ran after the last full block: at 250 ticks the last block holds
    // ticks 201 to 250, and at 200 ticks no block is written.
    if (ticks_ >= blockFirst_) WriteBlock();
    bytes_.clear();
    EncodeEnd(bytes_, ticks_);
    file_.Write(bytes_);
    file_.Close();
}

TReplayPlayer::TReplayPlayer(const TReplay& replay, TCheckpointSource checkpoint, std::optional<std::uint8_t> viewerKey)
    : replay_(replay), checkpoint_(checkpoint), viewerKey_(viewerKey)
{
}

void TReplayPlayer::BeforeTick()
{
    if (Done()) return;
    const TReplayBlock& block = Block();
    const std::int32_t at = played_ + 1 - block.firstTick;
    answer_ = event_;
    for (; event_ < block.events.size() && block.events[event_].tick == at; ++event_) {
        const TReplayEvent& e = block.events[event_];
        if (e.kind == TReplayEventKind::Pause) Pause = e.value != 0;
        if (e.kind == TReplayEventKind::KeyDown || e.kind == TReplayEventKind::KeyUp)
            keys_.at(e.value) = e.kind == TReplayEventKind::KeyDown;
    }
    // The viewer's key keeps its live state; every other key takes its recorded state.
    const bool viewers = viewerKey_ && KeyFlags.at(*viewerKey_);
    KeyFlags = keys_;
    if (viewerKey_) KeyFlags.at(*viewerKey_) = viewers;
}

std::int32_t TReplayPlayer::Answer()
{
    if (Done()) return Application::IDNO;
    const TReplayBlock& block = Block();
    // Each recorded answer is handed out once, in order, so a second question in the same tick
    // gets the next answer.
    for (; answer_ < event_; ++answer_)
        if (block.events[answer_].kind == TReplayEventKind::Answer) return block.events[answer_++].value;
    return Application::IDNO;
}

void TReplayPlayer::AfterTick()
{
    if (Done()) return;
    played_ += 1;
    // The next tick's events change the table as this tick left it, which is what the recorder's
    // seenKeys_ holds.
    keys_ = KeyFlags;
    const TReplayBlock& block = Block();
    if (played_ < block.firstTick + block.ticks - 1) return;
    const TCheckpoint now = checkpoint_();
    // Only the first part that differs is kept, and once a desync is held, verified_ stops
    // advancing.
    for (std::size_t part = 0; part < StatePartCount && !desync_; ++part)
        if (now[part] != block.checkpoint[part]) desync_ = TDesync{played_, TStatePart(part)};
    if (!desync_) verified_ = played_;
    block_ += 1;
    event_ = 0;
    answer_ = 0;
}
