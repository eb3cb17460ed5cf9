/*
 * Holds the game-state globals and the two end-of-stage triggers, each setting its flag and
 * loading its countdown; AskUser sends every question through the replay hooks.
 */
#include "UnitMain.h"

#include "UnitGetKey.h"
#include "platform/Application.h"

bool Pause = false;
std::int32_t StageNo = 0;
std::int32_t StageFrame = 0;
bool StageClear = false;
std::int32_t ClearCount = 0;
bool GameOver = false;
std::int32_t GameOverCount = 0;
std::int32_t Score = 0;
std::int32_t (*ReplayedAnswer)() = nullptr;
void (*AnswerGiven)(std::int32_t answer) = nullptr;

void BeginStageClear()
{
    StageClear = true;
    ClearCount = StageClearTicks;
}

void BeginGameOver()
{
    GameOverCount = GameOverTicks;
    GameOver = true;
}

std::int32_t AskUser(const std::string& text, const std::string& caption, std::int32_t flags)
{
    // The key that led to the question must not act again once the box closes.
    ClearKeys();
    // When ReplayedAnswer is set no box appears at all, so a replay gets the recorded button, and
    // AnswerGiven still sees that answer.
    const std::int32_t answer = ReplayedAnswer ? ReplayedAnswer() : Application::MessageBox(text, caption, flags);
    if (AnswerGiven) AnswerGiven(answer);
    return answer;
}
