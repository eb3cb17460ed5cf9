/*
 * Turns the game's state into bytes through template visitors that one field order serves for both
 * writing and reading. TWriter appends each field as little-endian bytes to a shared file-level
 * buffer, and TReader takes them back from a span in the same order. Pointers are written as
 * indexes: sprite sets into CSCTable, characters into AllCharas, and story lines as a packed
 * chapter, page and line. StateCheckpoint digests each part on its own, SaveState writes all parts
 * as one run, and RestoreState reads that run back. GameDataDigest hashes the sprite sheets and
 * the story's shape.
 */
#include "StateDigest.h"

#include "UnitTitle.h"
#include "GameScene.h"
#include "chara/UnitEnemy.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "chara/UnitTBomb.h"
#include "chara/UnitTShot.h"
#include "graphics/UnitScreenBuf.h"
#include "graphics/UnitTCSC.h"
#include "platform/Digest.h"
#include "platform/FileBytes.h"
#include "platform/Folders.h"
#include "runtime/LittleEndian.h"
#include "runtime/MyRandom.h"
#include "runtime/MyTime.h"
#include "runtime/UnitMain.h"
#include "stage/UnitReadStory.h"
#include "stage/UnitStory.h"

#include <algorithm>
#include <stdexcept>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Both a checkpoint part and a whole saved state must fit in this many bytes, or Put throws
// length_error.
constexpr std::size_t StateBytes = 64 * 1024;
// Passed as the size limit when a sprite sheet is read for GameDataDigest.
constexpr std::size_t MaxSheetBytes = 16u << 20;
// The bytes of the part being written: its first `used` bytes.
std::vector<std::uint8_t> buffer;
// StateCheckpoint sets this back to 0 before each part, and SaveState sets it back once for the
// whole run.
std::size_t used = 0;

// Looks a set up by pointer identity in CSCTable.
std::int32_t SpriteIndex(const TCSC* sprite)
{
    // Characters side by side mostly share a set: the last one found is tried first.
    static std::size_t last = 0;
    if (sprite && last < CSCTable.size() && CSCTable[last].get() == sprite) return std::int32_t(last);
    for (std::size_t i = 0; i < CSCTable.size(); ++i)
        if (CSCTable[i].get() == sprite) {
            last = i;
            return std::int32_t(i);
        }
    // Returned for a null sprite or a set not in the table; TReader turns −1 back into null.
    return -1;
}

// The character's place in AllCharas, found by pointer. It is −1 for null or for a character
// outside the list.
std::int32_t CharaIndex(const TChara* chara)
{
    if (!chara) return -1;
    const auto at = std::find(AllCharas.begin(), AllCharas.end(), chara);
    return at == AllCharas.end() ? -1 : std::int32_t(at - AllCharas.begin());
}

// A line of the current page as chapter, page and line of the story; −1 for none.
std::int32_t LineIndex(std::string_view line)
{
    // An empty view is written as "no line", so it is restored as an empty view.
    if (line.empty()) return -1;
    for (std::size_t c = 0; c < Story.size(); ++c)
        for (std::size_t p = 0; p < Story[c].size(); ++p)
            for (std::size_t l = 0; l < Story[c][p].lines.size(); ++l)
                if (Story[c][p].lines[l].data() == line.data()) return std::int32_t((c * 1000 + p) * PageSize + l);
    // Lines are matched by where their text lies, not by what it says. A view into any other copy
    // of the text gets −2, and LineAt rejects that.
    return -2;
}

std::string_view LineAt(std::int32_t index)
{
    if (index == -1) return {};
    const std::size_t l = std::size_t(index) % PageSize, rest = std::size_t(index) / PageSize;
    const std::size_t p = rest % 1000, c = rest / 1000;
    // The unsigned arithmetic above is harmless for negatives, because any index below 0 other
    // than −1 is refused here before use.
    if (index < 0 || c >= Story.size() || p >= Story[c].size() || l >= Story[c][p].lines.size())
        throw EReplayFile(EReplayFile::TKind::Damaged, "the starting state names no line of the story");
    return Story[c][p].lines[l];
}

// Returns 1 for the title, 2 for play and 3 for the story. It returns 0 when the scene slot is
// missing or holds some other callback.
std::int32_t SceneNumber()
{
    const TTickCallback scene = TickSlots.size() > std::size_t(SceneSlot) ? TickSlots[SceneSlot].Callback : nullptr;
    if (scene == TitleTick) return 1;
    if (scene == GameTick) return 2;
    if (scene == StoryTick) return 3;
    return 0;
}

// Appends every field as little-endian bytes.
class TWriter {
public:
    // Lets the shared visitors use if constexpr to do what only writing (the scene) or only
    // reading (setting the generator) needs.
    static constexpr bool Restores = false;
    // The scene is part of a digest, not of a saved state: a run's start makes it.
    explicit TWriter(bool scene) : withScene(scene) {}
    // StateCheckpoint passes true and SaveState passes false. TReader never reads a scene, so
    // saved bytes must be written without it.
    const bool withScene;
    // A negative value is stored as its 32-bit two's-complement pattern, so −1 becomes four 0xFF
    // bytes, and TReader's casts turn it back to −1.
    void Int(std::int32_t& v) { Put(std::uint32_t(v), 4); }
    void Kind(TEnemyKind& v) { Put(std::uint8_t(v), 1); }
    void Flag(bool& v) { Put(v ? 1 : 0, 1); }
    void Wide(std::uint64_t& v) { Put(v, 8); }
    // Each pointer is stored as a 4-byte index in the same way, −1 included.
    void Sprite(TCSC*& sprite) { Put(std::uint32_t(SpriteIndex(sprite)), 4); }
    void Target(TChara*& target) { Put(std::uint32_t(CharaIndex(target)), 4); }
    void Line(std::string_view& line) { Put(std::uint32_t(LineIndex(line)), 4); }

private:
    static void Put(std::uint64_t v, std::size_t n)
    {
        // used never exceeds the buffer's size, so this subtraction cannot wrap. With the buffer
        // not yet sized, the first field already throws.
        if (buffer.size() - used < n) throw std::length_error("the game state outgrew its buffer");
        StoreLittle(buffer.data() + used, v, n);
        used += n;
    }
};

// Reads the fields back in the same order, refusing what no state can hold.
class TReader {
public:
    static constexpr bool Restores = true;
    // The span is only viewed, so the bytes must outlive the reader.
    explicit TReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // RestoreState uses this to refuse bytes left over after the last part.
    bool AtEnd() const { return at_ == bytes_.size(); }
    void Int(std::int32_t& v) { v = std::int32_t(std::uint32_t(Take(4))); }
    void Kind(TEnemyKind& v)
    {
        const std::uint64_t kind = Take(1);
        // Refuses any kind byte that is not one of the EnemyKinds values.
        if (kind >= EnemyKinds) Fail();
        v = TEnemyKind(kind);
    }
    void Flag(bool& v)
    {
        const std::uint64_t b = Take(1);
        // Only 0 and 1 are accepted, so a damaged flag byte is caught rather than read as true.
        if (b > 1) Fail();
        v = b == 1;
    }
    void Wide(std::uint64_t& v) { v = Take(8); }
    void Sprite(TCSC*& sprite)
    {
        // Accepts −1 for null and 0 to size − 1. With an empty table, only −1 passes.
        const std::int32_t i = Index(-1, std::int32_t(CSCTable.size()));
        sprite = i < 0 ? nullptr : CSCTable[std::size_t(i)].get();
    }
    void Target(TChara*& target)
    {
        const std::int32_t i = Index(-1, std::int32_t(AllCharas.size()));
        target = i < 0 ? nullptr : AllCharas[std::size_t(i)];
    }
    void Line(std::string_view& line)
    {
        std::int32_t index = 0;
        Int(index);
        // LineAt throws EReplayFile for an index that names no line of the loaded story.
        line = LineAt(index);
    }

private:
    [[noreturn]] static void Fail() { throw EReplayFile(EReplayFile::TKind::Damaged, "the starting state is damaged"); }
    std::uint64_t Take(std::size_t n)
    {
        // at_ never passes the span's size, so this check cannot wrap. Short input throws instead
        // of reading past the end.
        if (bytes_.size() - at_ < n) Fail();
        const std::uint64_t v = LoadLittle(bytes_.data() + at_, n);
        at_ += n;
        return v;
    }
    // A number from low to high − 1.
    std::int32_t Index(std::int32_t low, std::int32_t high)
    {
        std::int32_t v = 0;
        Int(v);
        if (v < low || v >= high) Fail();
        return v;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The order of these calls is the byte format. Reordering or adding a field changes every digest
// and makes earlier saved states fail to restore.
template <typename V>
void VisitChara(V& v, TChara& c)
{
    v.Sprite(c.sprite);
    v.Flag(c.exists);
    v.Int(c.anim.count);
    v.Int(c.anim.ticksPerFrame);
    v.Target(c.target);
    v.Int(c.homingSpeed);
    v.Int(c.homingFrames);
    // Position, velocity and acceleration, in this order.
    for (std::int32_t* n : {&c.x, &c.y, &c.vx, &c.vy, &c.ax, &c.ay}) v.Int(*n);
    v.Flag(c.alive);
}

template <typename V>
void VisitPlayer(V& v, TMyChara& m)
{
    VisitChara(v, m);
    for (std::int32_t* n : {&m.energy, &m.moveAccel, &m.lives, &m.invulnFrames, &m.shotCooldown, &m.laserWidth,
                            &m.laserWidthPrev, &m.bombRadius, &m.bombX, &m.bombY, &m.bombEffect, &m.deathFrames,
                            &m.targetIndex, &m.homingCooldown})
        v.Int(*n);
    for (bool* b : {&m.entering, &m.dark, &m.barrier}) v.Flag(*b);
    // The side panel's lives icons set the ship's animation when it enters or resumes.
    TScreenBufSide& panel = *ScreenBufSide;
    // The side panel's animation and blink phase are saved with the player, so ScreenBufSide must
    // already exist when any part is visited.
    for (std::int32_t* n : {&panel.LivesAnim.count, &panel.LivesAnim.ticksPerFrame, &panel.MaxBlink}) v.Int(*n);
}

template <typename V>
void VisitEnemy(V& v, TEnemy& e)
{
    VisitChara(v, e);
    v.Kind(e.kind);
    v.Int(e.hp);
    v.Int(e.dyingFrames);
    v.Flag(e.boss);
    v.Int(e.points);
}

template <typename V, typename TPool>
void VisitShots(V& v, const TPool& pool)
{
    for (const auto& s : pool) {
        VisitChara(v, *s);
        v.Int(s->power);
    }
}

template <typename V>
void VisitGameState(V& v)
{
    for (bool* b : {&Pause, &StageClear, &GameOver}) v.Flag(*b);
    for (std::int32_t* n : {&StageNo, &StageFrame, &ClearCount, &GameOverCount, &Score}) v.Int(*n);
    // The scene is only written, and only for a checkpoint, so a saved state never holds it.
    if constexpr (!V::Restores) {
        std::int32_t scene = SceneNumber();
        if (v.withScene) v.Int(scene);
    }
}

template <typename V>
void VisitGenerator(V& v)
{
    // The reader overwrites this copy and then installs it. The writer only records the current
    // state.
    std::uint64_t state = RandomState();
    v.Wide(state);
    if constexpr (V::Restores) SetRandomState(state);
}

template <typename V>
void VisitStory(V& v)
{
    for (std::int32_t* n : {&LinesShown, &LineFade, &PageNo}) v.Int(*n);
    v.Flag(ChapterEnd);
    for (std::int32_t& x : LineX) v.Int(x);
    // Each line is stored as an index into the story, so restoring needs the same story to be
    // loaded.
    for (std::string_view& line : PageLines) v.Line(line);
}

template <typename V>
void VisitPart(V& v, TStatePart part)
{
    // Each pool is visited at its present length, and no count is stored. Bytes therefore fit only
    // pools of the lengths they were saved with.
    switch (part) {
    case TStatePart::Player: return VisitPlayer(v, *Mine);
    case TStatePart::FriendShip: return VisitChara(v, *Friend);
    case TStatePart::EnemyPool:
        for (const auto& e : Enemies) VisitEnemy(v, *e);
        return;
    case TStatePart::ExplosionPool:
        for (const auto& b : Bombs) {
            VisitChara(v, *b);
            v.Int(b->life);
        }
        return;
    case TStatePart::ShotPool: return VisitShots(v, Shots);
    case TStatePart::EnemyBulletPool: return VisitShots(v, EShots);
    case TStatePart::GameState: return VisitGameState(v);
    case TStatePart::Generator: return VisitGenerator(v);
    case TStatePart::StoryReader: return VisitStory(v);
    }
}

void AddFileDigest(std::vector<std::uint64_t>& digests, const std::string& path)
{
    // The file is read whole, up to MaxSheetBytes, and its 64-bit digest is appended.
    const std::vector<unsigned char> bytes = Platform::ReadFileBytes(path, MaxSheetBytes);
    digests.push_back(Platform::Digest64(bytes));
}

}  // namespace

// Resizing to the same size keeps the allocation, so calling this again is harmless.
void ReserveStateDigest() { buffer.resize(StateBytes); }

TCheckpoint StateCheckpoint()
{
    TCheckpoint checkpoint{};
    TWriter writer(true);
    for (std::size_t part = 0; part < StatePartCount; ++part) {
        // Each part starts at the buffer's front, so its digest covers only its own bytes.
        used = 0;
        VisitPart(writer, TStatePart(part));
        checkpoint[part] = Platform::Digest64(std::span(buffer).first(used));
    }
    return checkpoint;
}

std::vector<std::uint8_t> SaveState()
{
    ReserveStateDigest();
    used = 0;
    TWriter writer(false);
    // The parts follow one another with no separators; the reader relies on the same order and the
    // same pool lengths.
    for (std::size_t part = 0; part < StatePartCount; ++part) VisitPart(writer, TStatePart(part));
    return {buffer.begin(), buffer.begin() + std::ptrdiff_t(used)};
}

void RestoreState(std::span<const std::uint8_t> bytes)
{
    TReader reader(bytes);
    // Fields are assigned as they are read. A throw partway leaves the earlier parts already
    // overwritten.
    for (std::size_t part = 0; part < StatePartCount; ++part) VisitPart(reader, TStatePart(part));
    if (!reader.AtEnd()) throw EReplayFile(EReplayFile::TKind::Damaged, "the starting state is damaged");
}

std::uint64_t GameDataDigest()
{
    namespace fs = std::filesystem;
    // Story pictures are left out of the sheet digests; only their names count, below.
    std::set<std::string> pictures;
    for (const TChapter& chapter : Story)
        for (const TStoryPage& page : chapter) pictures.insert(page.picture);
    // Keeping the names in std::set fixes their order, so the digest does not depend on how the
    // directory lists its files.
    std::set<std::string> sheets;
    // Only names ending exactly in ".bmp" are taken.
    for (const fs::directory_entry& entry : fs::directory_iterator(Platform::DataFilePath("dat/")))
        if (entry.path().extension() == ".bmp" && !pictures.count(entry.path().filename().string()))
            sheets.insert(entry.path().filename().string());
    std::vector<std::uint64_t> digests;
    for (const std::string& sheet : sheets) AddFileDigest(digests, "dat/" + sheet);
    // The chapters' shape decides play, not their words: every edition of the
    // story plays the same game.
    for (const TChapter& chapter : Story)
        for (const TStoryPage& page : chapter) {
            // For each page, the digest of its picture's name is hashed with its count of lines;
            // the words of the lines never enter.
            digests.push_back(Platform::Digest64({reinterpret_cast<const std::uint8_t*>(page.picture.data()), page.picture.size()}));
            digests.push_back(page.lines.size());
        }
    // The collected digests, 8 bytes each, are hashed once more as one block.
    return Platform::Digest64({reinterpret_cast<const std::uint8_t*>(digests.data()), digests.size() * 8});
}
