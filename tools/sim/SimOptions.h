// The headless driver's command line and key script.
#pragma once

#include "platform/PadInput.h"
#include "stage/UnitEdition.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Sim {

// A fault in the arguments or the key script: the driver exits with status 2.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TStart { Title, Stage, Story };

// A key pressed or released, a pad button pressed or released, or the pad's
// left stick moved.
struct TKeyEvent {
    enum class TKind { Key, PadButton, PadAxis };
    TKind kind = TKind::Key;
    bool down = false;
    std::uint8_t key = 0;  // virtual-key code
    TPadButton button = TPadButton::A;
    TPadAxis axis = TPadAxis::LeftX;
    std::int32_t value = 0;  // the stick, -32768 to 32767
};

struct TOptions {
    std::uint64_t seed = 1;
    TStart start = TStart::Title;
    std::int32_t startNumber = 0;
    std::optional<std::int32_t> lives;
    std::optional<std::int32_t> score;
    std::int32_t ticks = 0;
    std::map<std::int32_t, std::vector<TKeyEvent>> keys;  // by the tick they are delivered before
    std::optional<std::uint64_t> randomKeys;  // the seed of random presses and releases
    bool answerYes = false;
    std::optional<TEdition> lang;  // none: the locale chooses
    std::map<std::int32_t, std::vector<std::string>> shots;  // by the tick after which they are taken
    std::string stateFile;
    std::string traceFile;
    std::string recordFile;  // the run recorded as a replay
    std::string replayFile;  // a replay run in place of the options' start, keys and answers
    bool verify = false;     // compare every checkpoint of the replay
};

// Throws EUsage with a message that names the faulty argument or line.
TOptions ParseOptions(const std::vector<std::string>& args);
// The keys a key script may name, with their virtual-key codes.
struct TKeyName {
    const char* name;
    std::uint8_t key;
};
extern const std::vector<TKeyName> KeyNames;
struct TPadButtonName {
    const char* name;
    TPadButton button;
};
extern const std::vector<TPadButtonName> PadButtonNames;

// Lines "TICK +KEY" or "TICK -KEY" (KEY a key or a pad button), "TICK
// LeftX=V" or "TICK LeftY=V"; blank lines and lines starting with # are skipped.
std::map<std::int32_t, std::vector<TKeyEvent>> ParseKeyScript(const std::string& text, const std::string& file);

extern const char* const Usage;

}  // namespace Sim
