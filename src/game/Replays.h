// Replays: every game played in the window is recorded into the player's
// replays folder, from the confirm key on the title to the return to the title
// (or the window's closing); a replay file can be watched in the window; and
// the headless driver records, plays and verifies runs through the same calls.
#pragma once

#include "runtime/Replay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Replays {

// Where a run starts: at the title (a game begun there), or, in the headless
// driver, with a new game at a stage or just after its clear, with its own
// ships and points.
struct TStart {
    enum class TKind : std::uint8_t { Title, Stage, Story };
    TKind kind = TKind::Title;
    std::int32_t number = 0;
    std::optional<std::int32_t> lives, score;
};

// The file suffix of a replay.
constexpr const char* Extension = ".kvr";
// Kept however many there are: the newest, and every one whose game wrote an
// entry in the battle record, within the size limit.
constexpr std::size_t KeptReplays = 100;
constexpr std::uintmax_t MaxReplayFolderBytes = 50u << 20;

// The window game, from start-up: every game begun at the title is recorded
// into the folder (made when missing).
void RecordGamesInto(const std::string& folder);
// Plays the replay file in the window from the title that is showing; the
// title returns at its end. Throws EReplayFile or ELoadError naming the file.
void Watch(const std::string& file);
bool Watching();
// Whether a key from the keyboard or a pad reaches the key table: while a
// replay is watched, only P does.
bool Steers(std::uint8_t key);
// Shut-down: a game being recorded is finished with its end mark.
void Close();

// The headless driver. Records the run that starts now from the start; the
// state is saved before the start is made.
void StartRecording(const std::string& path, const TStart& start);
void FinishRecording();
// Reads a replay; throws ELoadError or EReplayFile naming the file.
TReplay ReadReplay(const std::string& file);
// What differs from this build: another game version, other game data.
std::vector<std::string> Warnings(const TReplayHeader& header);
// Puts back the replay's starting state and makes its start, then plays it
// through the ticks that follow, keeping the replay. The start is returned
// (its ships and points apply when a game is begun at the title). viewerKey:
// see TReplayPlayer.
TStart StartPlayback(const TReplay& replay, std::optional<std::uint8_t> viewerKey = {});
const TReplayPlayer& Playback();
void StopPlayback();

// Makes the start: nothing at the title, else a new game at the stage with
// the start's ships and points, and for a story start the chapter.
void MakeStart(const TStart& start);
// Used by both: the start as a header for a run starting now.
TReplayHeader MakeHeader(const TStart& start);
// Retention: what to delete from the folder's replays, oldest first.
struct TReplayFile {
    std::string name;
    std::uintmax_t bytes = 0;
};
std::vector<std::string> ReplaysToDelete(std::vector<TReplayFile> files);
// The name a finished game's replay gets: date and time, the record label, the
// score, and "_record" when the game wrote an entry in the battle record.
std::string FinishedName(const std::string& stamp, const std::string& label, std::int32_t score, bool recorded);

}  // namespace Replays
