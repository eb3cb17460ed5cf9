/*
 * Writes and reads the replay file's three kinds of record (the header, the tick blocks and the
 * end mark), each followed by a CRC-32 of its own bytes only. The encoders append to a caller's
 * buffer. ParseReplay reads a whole file through TCursor and checks every record's lengths, tick
 * numbering and checksum. Damage throws EReplayFile, while a block or end mark that runs out of
 * bytes ends the parse with the blocks read so far and ended left false.
 */
#include "ReplayFormat.h"

#include "GameVersion.h"
#include "LittleEndian.h"
#include "platform/Digest.h"

#include <optional>

namespace {

constexpr std::uint8_t BlockTag = 'B';
constexpr std::uint8_t EndTag = 'E';
// These bound the header's two sized fields, so a damaged length cannot make the reader copy more
// than this.
constexpr std::size_t MaxGameVersionBytes = 64;
constexpr std::size_t MaxStartStateBytes = 1u << 20;

using TDamaged = EReplayFile::TKind;

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes) { AppendLittle(out, value, bytes); }

// The CRC covers the bytes from the record's first byte to the end of out, so each record checks
// only itself, whatever out held before.
void PutCrc(std::vector<std::uint8_t>& out, std::size_t from)
{
    Put(out, Platform::Crc32(std::span(out).subspan(from)), 4);
}

[[noreturn]] void Damaged(const std::string& why) { throw EReplayFile(TDamaged::Damaged, why); }

// Reads little-endian numbers from the file's bytes, never past their end.
class TCursor {
public:
    explicit TCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }
    std::optional<std::uint64_t> Take(std::size_t n)
    {
        if (Left() < n) return std::nullopt;
        const std::uint64_t value = LoadLittle(bytes_.data() + at_, n);
        at_ += n;
        return value;
    }
    // The number, where a short file is damage (the header) rather than a cut.
    std::uint64_t Need(std::size_t n, const char* what)
    {
        const auto value = Take(n);
        if (!value) Damaged(std::string("the file ends inside ") + what);
        return *value;
    }
    // Peek and Skip do not check bounds: ParseReplay peeks only while bytes remain, and each skip
    // is either the tag just peeked or a length already checked against Left().
    std::uint8_t Peek() const { return bytes_[at_]; }
    std::span<const std::uint8_t> Bytes(std::size_t from, std::size_t to) const { return bytes_.subspan(from, to - from); }
    void Skip(std::size_t n) { at_ += n; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool CrcHolds(TCursor& in, std::size_t from)
{
    // The sum is computed before the stored value is taken, because Take moves the cursor past it;
    // a missing stored value counts as a mismatch.
    const std::uint32_t computed = Platform::Crc32(in.Bytes(from, in.Offset()));
    const auto stored = in.Take(4);
    return stored && *stored == computed;
}

void ReadMagicAndVersion(TCursor& in, TReplayHeader& header)
{
    for (const char c : ReplayMagic)
        if (in.Take(1) != std::uint64_t(std::uint8_t(c))) Damaged("it is not a Korvalen replay");
    header.formatVersion = std::uint16_t(in.Need(2, "the header"));
    // A different version is its own kind of error, so callers can tell it apart from damage.
    if (header.formatVersion != ReplayFormatVersion)
        throw EReplayFile(TDamaged::UnknownVersion, "unknown replay format version " + std::to_string(header.formatVersion) +
                                                         " (this game reads version " +
                                                         std::to_string(ReplayFormatVersion) + ")");
}

std::vector<std::uint8_t> ReadSized(TCursor& in, std::size_t lengthBytes, std::size_t limit, const char* what)
{
    const std::uint64_t length = in.Need(lengthBytes, "the header");
    if (length > limit || length > in.Left()) Damaged(std::string("the header's ") + what + " is too long");
    const std::span<const std::uint8_t> bytes = in.Bytes(in.Offset(), in.Offset() + length);
    in.Skip(length);
    return {bytes.begin(), bytes.end()};
}

TReplayHeader ReadHeader(TCursor& in)
{
    TReplayHeader header;
    ReadMagicAndVersion(in, header);
    const std::vector<std::uint8_t> version = ReadSized(in, 2, MaxGameVersionBytes, "game version");
    header.gameVersion.assign(version.begin(), version.end());
    header.dataDigest = in.Need(8, "the header");
    header.startState = ReadSized(in, 4, MaxStartStateBytes, "starting state");
    // This check means a header missing its checksum reports a short file rather than a mismatch.
    if (in.Left() < 4) Damaged("the file ends inside the header");
    if (!CrcHolds(in, 0)) Damaged("the header's checksum does not match");
    return header;
}

std::string BlockName(std::int32_t firstTick) { return "the block from tick " + std::to_string(firstTick); }

void CheckEvents(const TReplayBlock& block)
{
    std::uint16_t last = 0;
    for (const TReplayEvent& e : block.events) {
        const bool known = e.kind >= TReplayEventKind::KeyDown && e.kind <= TReplayEventKind::Answer;
        // Events must lie inside their block and come in order of tick, because the player walks
        // them once, tick by tick.
        if (!known || e.tick >= block.ticks || e.tick < last) Damaged(BlockName(block.firstTick) + " holds a faulty event");
        last = e.tick;
    }
}

// A block whose bytes are all there; nullopt for one cut short.
std::optional<TReplayBlock> ReadBlock(TCursor& in, std::int32_t expectedFirst)
{
    const std::size_t from = in.Offset();
    in.Skip(1);
    const auto first = in.Take(4), ticks = in.Take(2), count = in.Take(4);
    // A failed Take consumes nothing and the fields are read in order, so if count is present,
    // first and ticks were read too; a missing count means the file was cut, not damaged.
    if (!count) return std::nullopt;
    // first must continue the numbering: the block after ticks 1 to 100 must start at 101.
    if (*first != std::uint64_t(expectedFirst) || *ticks == 0 || *ticks > std::uint64_t(TicksPerBlock) ||
        *count > MaxBlockEvents)
        Damaged(BlockName(expectedFirst) + " is damaged");
    TReplayBlock block{expectedFirst, std::int32_t(*ticks), {}, {}};
    // The block is cut when the remaining bytes are fewer than its events, checkpoint and CRC
    // need; for example, three events need 12 + 72 + 4 = 88 bytes. count is at most
    // MaxBlockEvents, so the product cannot overflow.
    if (in.Left() < *count * 4 + StatePartCount * 8 + 4) return std::nullopt;
    block.events.resize(*count);
    for (TReplayEvent& e : block.events)
        e = {std::uint16_t(*in.Take(2)), TReplayEventKind(*in.Take(1)), std::uint8_t(*in.Take(1))};
    for (std::uint64_t& digest : block.checkpoint) digest = *in.Take(8);
    if (!CrcHolds(in, from)) Damaged(BlockName(expectedFirst) + " is damaged: its checksum does not match");
    CheckEvents(block);
    return block;
}

// The end mark; false when it is cut short.
bool ReadEnd(TCursor& in, std::int32_t totalTicks)
{
    const std::size_t from = in.Offset();
    in.Skip(1);
    const auto ticks = in.Take(4);
    // Fewer bytes than the tick count and its checksum need means the file was cut, and ended
    // stays false.
    if (!ticks || in.Left() < 4) return false;
    if (!CrcHolds(in, from)) Damaged("the end mark is damaged");
    // The count must equal the blocks' total: blocks of 100, 100 and 37 ticks need 237.
    if (*ticks != std::uint64_t(totalTicks)) Damaged("the end mark's tick count does not match the blocks");
    if (in.Left() != 0) Damaged("bytes follow the end mark");
    return true;
}

}  // namespace

const char* ThisGameVersion() { return GameVersion; }

const char* StatePartName(TStatePart part)
{
    switch (part) {
    case TStatePart::Player: return "the player";
    case TStatePart::FriendShip: return "the friend";
    case TStatePart::EnemyPool: return "the enemies' pool";
    case TStatePart::ExplosionPool: return "the explosions' pool";
    case TStatePart::ShotPool: return "the player's bullets' pool";
    case TStatePart::EnemyBulletPool: return "the enemy bullets' pool";
    case TStatePart::GameState: return "the game state";
    case TStatePart::Generator: return "the random generator";
    case TStatePart::StoryReader: return "the story reader";
    }
    return "an unknown part";
}

TReplay ParseReplay(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > MaxReplayBytes) Damaged("it is larger than any replay");
    TCursor in(bytes);
    TReplay replay{ReadHeader(in), {}, false};
    // next is the tick the next block must start at, so the blocks' total is always next − 1.
    std::int32_t next = 1;
    while (in.Left() > 0) {
        const std::uint8_t tag = in.Peek();
        if (tag == EndTag) {
            replay.ended = ReadEnd(in, next - 1);
            return replay;
        }
        if (tag != BlockTag) Damaged(BlockName(next) + " is damaged");
        // Only the last block may hold fewer than 100 ticks, as Finish writes it; a block after a
        // short one is damage.
        if (!replay.blocks.empty() && replay.blocks.back().ticks < TicksPerBlock) Damaged(BlockName(next) + " follows a short block");
        std::optional<TReplayBlock> block = ReadBlock(in, next);
        // A block cut short ends the replay at the last whole block.
        if (!block) return replay;
        next += block->ticks;
        replay.blocks.push_back(std::move(*block));
    }
    return replay;
}

void EncodeHeader(std::vector<std::uint8_t>& out, const TReplayHeader& header)
{
    const std::size_t from = out.size();
    out.insert(out.end(), ReplayMagic.begin(), ReplayMagic.end());
    Put(out, header.formatVersion, 2);
    Put(out, header.gameVersion.size(), 2);
    out.insert(out.end(), header.gameVersion.begin(), header.gameVersion.end());
    Put(out, header.dataDigest, 8);
    Put(out, header.startState.size(), 4);
    out.insert(out.end(), header.startState.begin(), header.startState.end());
    PutCrc(out, from);
}

void EncodeBlock(std::vector<std::uint8_t>& out, std::int32_t firstTick, std::int32_t ticks,
                 std::span<const TReplayEvent> events, const TCheckpoint& checkpoint)
{
    const std::size_t from = out.size();
    // The layout matches ReadBlock field for field: the tag, the first tick (4 bytes), the tick
    // count (2), the event count (4), four bytes per event, nine 8-byte digests and the CRC.
    // MaxBlockBytes counts the same fields.
    Put(out, BlockTag, 1);
    Put(out, std::uint32_t(firstTick), 4);
    Put(out, std::uint16_t(ticks), 2);
    Put(out, events.size(), 4);
    for (const TReplayEvent& e : events) {
        Put(out, e.tick, 2);
        Put(out, std::uint8_t(e.kind), 1);
        Put(out, e.value, 1);
    }
    for (const std::uint64_t digest : checkpoint) Put(out, digest, 8);
    PutCrc(out, from);
}

void EncodeEnd(std::vector<std::uint8_t>& out, std::int32_t totalTicks)
{
    const std::size_t from = out.size();
    Put(out, EndTag, 1);
    Put(out, std::uint32_t(totalTicks), 4);
    PutCrc(out, from);
}
