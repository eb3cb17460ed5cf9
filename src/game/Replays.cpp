/*
 * Records and plays replays through hooks on the scene loop: InstallHooks puts BeforeTick and
 * AfterTick into SceneWatch and Answered into AnswerGiven. While a player exists, it drives each
 * tick and nothing is recorded; otherwise the recorder, if any, logs the tick. For the window
 * game, BeginGame opens a recorder when confirm is pressed at the title, and FinishGame closes and
 * renames the file when the title returns. A header holds a fixed-size start followed by the saved
 * state; StartPlayback splits them again at StartBytes.
 */
#include "Replays.h"

#include "GameScene.h"
#include "StateDigest.h"
#include "UnitForm.h"
#include "UnitTitle.h"
#include "chara/UnitMine.h"
#include "chara/UnitPools.h"
#include "platform/FileBytes.h"
#include "platform/Keys.h"
#include "platform/LocalTime.h"
#include "runtime/LittleEndian.h"
#include "runtime/MainWindow.h"
#include "runtime/MyMidi.h"
#include "runtime/MyTime.h"
#include "runtime/UnitGetKey.h"
#include "runtime/UnitMain.h"
#include "runtime/UnitReport.h"
#include "stage/UnitReadStory.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace Replays {

namespace {

namespace fs = std::filesystem;

constexpr const char* RecordMark = "_record";
// Layout: kind at 0, number at 1 to 4, then a presence byte and a value for lives (5, 6 to 9) and
// for score (10, 11 to 14).
constexpr std::size_t StartBytes = 1 + 4 + 1 + 4 + 1 + 4;

// The window game's recording.
std::string folder;
// One time stamp names both the file being written and the finished one.
std::string stamp;
// Compared with ReportEntriesWritten at the finish, to learn whether this game wrote a record
// entry.
std::int32_t entriesAtStart = 0;
bool reachedEnding = false;
// Computed on first need and kept for the rest of the run.
std::optional<std::uint64_t> dataDigest;

std::unique_ptr<TReplayRecorder> recorder;
std::unique_ptr<TReplayPlayer> player;
// The replay watched in the window, and its file.
std::optional<TReplay> watched;
std::string watchedFile;
bool desyncShown = false;

// The size check guards the index before the callback is read.
bool AtTitle() { return TickSlots.size() > std::size_t(SceneSlot) && TickSlots[SceneSlot].Callback == TitleTick; }
// Looked at before the tick runs, so the recorder is open for the tick in which the key is
// pressed.
bool ConfirmPending() { return GetKeyFlag(VK::Space) || GetKeyFlag(VK::Return); }

void Warn(const std::string& what) { std::cerr << "korvalen: " << what << "\n"; }

void Put(std::vector<std::uint8_t>& out, std::uint32_t v) { AppendLittle(out, v, 4); }

// Four bytes at `at`, which the caller has checked are there.
std::int32_t Get(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // Reading through uint32_t restores the negative values that Put stored as uint32_t.
    return std::int32_t(std::uint32_t(LoadLittle(bytes.data() + at, 4)));
}

std::vector<std::uint8_t> EncodeStart(const TStart& start)
{
    // A Stage start at 3 with lives 5 and no score encodes as 1, 3 0 0 0, 1, 5 0 0 0, 0, 0 0 0 0.
    std::vector<std::uint8_t> out{std::uint8_t(start.kind)};
    Put(out, std::uint32_t(start.number));
    for (const std::optional<std::int32_t>& n : {start.lives, start.score}) {
        out.push_back(n ? 1 : 0);
        Put(out, std::uint32_t(n.value_or(0)));
    }
    return out;
}

TStart DecodeStart(std::span<const std::uint8_t> bytes)
{
    const auto damaged = [] { return EReplayFile(EReplayFile::TKind::Damaged, "the starting state is damaged"); };
    // Unknown kinds, and presence bytes other than 0 or 1, count as damage.
    if (bytes.size() < StartBytes || bytes[0] > std::uint8_t(TStart::TKind::Story) || bytes[5] > 1 || bytes[10] > 1)
        throw damaged();
    TStart start{TStart::TKind(bytes[0]), Get(bytes, 1), {}, {}};
    if (bytes[5]) start.lives = Get(bytes, 6);
    if (bytes[10]) start.score = Get(bytes, 11);
    // A story start must name a stage from 0 to LastStage, and any other start one from 0 to 1000.
    const bool stageKnown = start.number >= 0 && start.number <= (start.kind == TStart::TKind::Story ? LastStage : 1000);
    if (!stageKnown) throw damaged();
    return start;
}

// Write failures stop the recording, never the game.
template <typename TStep>
void Recording(TStep step)
{
    // Without a recorder, the hooks do nothing; after a failure, later steps are skipped and
    // FinishGame renames nothing.
    if (!recorder) return;
    try {
        step();
    } catch (const std::exception& e) {
        Warn("the replay stops here: " + std::string(e.what()));
        recorder.reset();
    }
}

void ShowDesync()
{
    // Warned once for each watched replay; Watch resets the flag.
    if (desyncShown || !player->Desync()) return;
    desyncShown = true;
    Warn(watchedFile + ": desync at tick " + std::to_string(player->Desync()->tick) + ": " +
         StatePartName(player->Desync()->part) + " differs");
}

void EndWatching()
{
    // Read before StopPlayback and the reset destroy the player and the replay.
    const bool cut = !watched->ended;
    const std::int32_t verified = player->Verified();
    StopPlayback();
    watched.reset();
    CaptionTitle = WindowTitle;
    FrameRateNote = "";
    if (FormMain) FormMain->SetCaption(WindowTitle);
    if (cut) Warn(watchedFile + ": cut short: verified up to tick " + std::to_string(verified));
    ClearKeys();
    // A replay that ended at the title leaves it showing; otherwise the music stops and the title
    // is entered.
    if (AtTitle()) return;
    StopMidi();
    EnterTitle();
}

std::string FreeReplayPath()
{
    std::string path = folder + "/" + stamp + Extension;
    // stamp.kvr, then stamp-2.kvr, stamp-3.kvr and so on until a name is free.
    for (std::int32_t n = 2; fs::exists(path); ++n) path = folder + "/" + stamp + "-" + std::to_string(n) + Extension;
    return path;
}

void PruneFolder()
{
    std::vector<TReplayFile> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == Extension)
            files.push_back({entry.path().filename().string(), entry.file_size()});
    for (const std::string& name : ReplaysToDelete(files)) fs::remove(folder + "/" + name);
}

void BeginGame()
{
    try {
        fs::create_directories(folder);
        // Pruning runs before the new file exists, and ReplaysToDelete leaves one place for it;
        // any failure leaves the game unrecorded while play goes on.
        PruneFolder();
        stamp = Platform::FileNameDateTime();
        // A default start, kind Title, since the recording begins at the title.
        recorder = std::make_unique<TReplayRecorder>(FreeReplayPath(), MakeHeader({}), StateCheckpoint);
        entriesAtStart = ReportEntriesWritten;
        reachedEnding = false;
    } catch (const std::exception& e) {
        Warn("this game is not recorded: " + std::string(e.what()));
    }
}

void FinishGame()
{
    Recording([] { recorder->Finish(); });
    if (!recorder) return;
    const std::string name = FinishedName(stamp, RecordLabel(reachedEnding), Score, ReportEntriesWritten != entriesAtStart);
    std::error_code error;
    fs::rename(recorder->Path(), folder + "/" + name, error);
    // On failure the file keeps its working name, and the recording still ends.
    if (error) Warn("the replay \"" + recorder->Path() + "\" keeps its name: " + error.message());
    recorder.reset();
}

void BeforeTick()
{
    if (player) return player->BeforeTick();
    // An empty folder means RecordGamesInto was not called, so only the window game begins
    // recordings here.
    if (!recorder && !folder.empty() && AtTitle() && ConfirmPending()) BeginGame();
    Recording([] { recorder->BeforeTick(); });
}

void AfterTick()
{
    if (player) {
        player->AfterTick();
        // Without a watched file, the headless driver owns playback; it reads the result through
        // Playback().
        if (!watched) return;
        ShowDesync();
        if (player->Done()) EndWatching();
        return;
    }
    Recording([] { recorder->AfterTick(); });
    if (!recorder || folder.empty()) return;
    // The story scene showing at the last stage or beyond marks the game as reaching the ending,
    // which picks the label.
    if (StageNo >= LastStage && TickSlots[SceneSlot].Callback == StoryTick) reachedEnding = true;
    // The return to the title ends the game, after this tick is recorded.
    if (AtTitle()) FinishGame();
}

void Answered(std::int32_t answer)
{
    // Answers are stored so that a replay can give them back through PlayedAnswer.
    Recording([answer] { recorder->Answered(answer); });
}

std::int32_t PlayedAnswer() { return player->Answer(); }

void InstallHooks()
{
    SceneWatch = {BeforeTick, AfterTick};
    AnswerGiven = Answered;
}

}  // namespace

void RecordGamesInto(const std::string& replaysFolder)
{
    folder = replaysFolder;
    InstallHooks();
}

void Watch(const std::string& file)
{
    watched = ReadReplay(file);
    watchedFile = file;
    for (const std::string& warning : Warnings(watched->header)) Warn(file + ": " + warning);
    // P is left to the viewer; Steers lets only it through.
    StartPlayback(*watched, VK::P);
    CaptionTitle = "Korvalen (replay)";
    FrameRateNote = " replay";
    if (FormMain) FormMain->SetCaption(CaptionTitle);
    desyncShown = false;
}

bool Watching() { return watched.has_value(); }

bool Steers(std::uint8_t key) { return !Watching() || key == VK::P; }

void Close()
{
    // Only a window recording finishes here; the driver's own recording needs FinishRecording.
    if (!folder.empty() && recorder) FinishGame();
}

void StartRecording(const std::string& path, const TStart& start)
{
    InstallHooks();
    // The driver's file is named by whoever runs it: an old one there is replaced.
    fs::remove(path);
    recorder = std::make_unique<TReplayRecorder>(path, MakeHeader(start), StateCheckpoint);
}

void FinishRecording()
{
    // Recording drops the recorder when a write fails, so its absence means the file is
    // incomplete.
    if (!recorder) throw std::runtime_error("the replay could not be written to the end");
    recorder->Finish();
    recorder.reset();
}

TReplay ReadReplay(const std::string& file)
{
    const std::vector<unsigned char> bytes = Platform::ReadFileBytes(file, MaxReplayBytes);
    return ParseReplay(bytes);
}

std::vector<std::string> Warnings(const TReplayHeader& header)
{
    std::vector<std::string> warnings;
    if (header.gameVersion != ThisGameVersion())
        warnings.push_back("recorded by Korvalen " + header.gameVersion + ", this is " + ThisGameVersion() +
                           "; the checkpoints decide");
    if (!dataDigest) dataDigest = GameDataDigest();
    if (header.dataDigest != *dataDigest) warnings.push_back("recorded with other game data; the checkpoints decide");
    return warnings;
}

TStart StartPlayback(const TReplay& replay, std::optional<std::uint8_t> viewerKey)
{
    const std::span<const std::uint8_t> saved = replay.header.startState;
    // Passing at most StartBytes lets a short header fail in DecodeStart, which throws before
    // subspan could run past the end.
    const TStart start = DecodeStart(saved.first(std::min(saved.size(), StartBytes)));
    // Reserved before the state is restored, in the same order as MakeHeader reserves it before
    // saving.
    ReserveStateDigest();
    RestoreState(saved.subspan(StartBytes));
    ClearKeys();
    InstallHooks();
    player = std::make_unique<TReplayPlayer>(replay, StateCheckpoint, viewerKey);
    ReplayedAnswer = PlayedAnswer;
    // StopPlayback undoes both of these settings.
    ReportSuspended = true;
    MakeStart(start);
    return start;
}

const TReplayPlayer& Playback() { return *player; }

void StopPlayback()
{
    player.reset();
    ReplayedAnswer = nullptr;
    ReportSuspended = false;
}

void MakeStart(const TStart& start)
{
    if (start.kind == TStart::TKind::Title) return;
    NewGame(start.number);
    // NewGame set two ships and no points; the start overrides them when given.
    if (start.lives) Mine->lives = *start.lives;
    if (start.score) Score = *start.score;
    if (start.kind == TStart::TKind::Story) EnterStory();
}

TReplayHeader MakeHeader(const TStart& start)
{
    if (!dataDigest) dataDigest = GameDataDigest();
    ReserveStateDigest();
    // The encoded start comes first and the saved state follows, so StartPlayback splits the
    // header at StartBytes.
    TReplayHeader header{ReplayFormatVersion, ThisGameVersion(), *dataDigest, EncodeStart(start)};
    const std::vector<std::uint8_t> state = SaveState();
    header.startState.insert(header.startState.end(), state.begin(), state.end());
    return header;
}

std::vector<std::string> ReplaysToDelete(std::vector<TReplayFile> files)
{
    const auto recorded = [](const TReplayFile& f) { return f.name.find(RecordMark) != std::string::npos; };
    // Newest first; one place is left for the game about to be recorded.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name > b.name; });
    std::vector<std::string> deleted;
    std::vector<TReplayFile> kept;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The 99 newest stay, plus every one marked as recorded: from 150 files with three marked
        // among the older ones, 102 are kept.
        if (i + 1 < KeptReplays || recorded(files[i])) kept.push_back(files[i]);
        else deleted.push_back(files[i].name);
    }
    std::uintmax_t total = 0;
    for (const TReplayFile& f : kept) total += f.bytes;
    // Over the limit, the oldest go, those without a record entry first.
    for (const bool pass : {false, true})
        for (auto f = kept.rbegin(); f != kept.rend() && total > MaxReplayFolderBytes; ++f)
            if (recorded(*f) == pass && f->bytes > 0) {
                // The passes run from the oldest: first files without a record entry, then those
                // with one; files of 0 bytes are never removed by size.
                total -= f->bytes;
                deleted.push_back(f->name);
                f->bytes = 0;
            }
    return deleted;
}

std::string FinishedName(const std::string& when, const std::string& label, std::int32_t score, bool recorded)
{
    // FinishedName("S", "L", 1200, true) gives "S_L_1200_record.kvr".
    return when + "_" + label + "_" + std::to_string(score) + (recorded ? RecordMark : "") + Extension;
}

}  // namespace Replays
