// Where the game stands: the stage, its frame clock, the score and the
// special modes of the game scene.
#pragma once

#include <cstdint>
#include <string>

extern bool Pause;
extern std::int32_t StageNo;
extern std::int32_t StageFrame;
extern bool StageClear;
extern std::int32_t ClearCount;
extern bool GameOver;
extern std::int32_t GameOverCount;
extern std::int32_t Score;

// The last of the ten stages; clearing it ends the story.
constexpr std::int32_t LastStage = 9;
// Stages from this number on are the Another stage.
constexpr std::int32_t AnotherStage = 10;

// Ticks each end-of-stage mode lasts.
constexpr std::int32_t StageClearTicks = 140;
constexpr std::int32_t GameOverTicks = 200;

void BeginStageClear();
void BeginGameOver();
// Releases every key, then asks with a modal message box (flags: MB_OK,
// MB_YESNO) and returns the button pressed.
// While a replay is watched or verified, it answers in place of the player;
// while one is recorded, it is told every answer.
extern std::int32_t (*ReplayedAnswer)();
extern void (*AnswerGiven)(std::int32_t answer);
std::int32_t AskUser(const std::string& text, const std::string& caption, std::int32_t flags);
