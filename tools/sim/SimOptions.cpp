/*
 * Turns the sim driver's argument list into a TOptions, reading and parsing a key script on the
 * way. ParseOptions walks the arguments, hands each known option and the argument after it to
 * ApplyOption, and then lets CheckReplayOptions refuse what a replay supplies itself. ApplyOption
 * converts each value with Number or NonNegative and fills one field. Every fault throws EUsage
 * with a message naming the argument or the script's file and line.
 */
#include "SimOptions.h"

#include "platform/Keys.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace Sim {

// main prints this for a lone --help or -h, and after every EUsage message.
const char* const Usage =
    "usage: korvalen-sim [--seed N] [--start title|stage:N|story:N] [--lives N] [--score N]\n"
    "                    [--ticks N] [--keys FILE] [--random-keys SEED] [--answer yes|no]\n"
    "                    [--lang ja|en]\n"
    "                    [--shot TICK:FILE]...\n"
    "                    [--state FILE] [--trace FILE] [--record FILE]\n"
    "       korvalen-sim --replay FILE [--verify] [--shot TICK:FILE]... [--state FILE] [--trace FILE]\n";

// ButtonEvent matches these names exactly, case included. The order also fixes the order in which
// TRandomKeys draws for each key, so reordering them changes random runs.
const std::vector<TKeyName> KeyNames = {
    {"Left", VK::Left}, {"Up", VK::Up}, {"Right", VK::Right}, {"Down", VK::Down}, {"Z", VK::Z},
    {"X", VK::X},       {"C", VK::C},   {"A", VK::A},         {"S", VK::S},       {"D", VK::D},
    {"P", VK::P},       {"Space", VK::Space}, {"Enter", VK::Return},
};

// The "Pad" prefix keeps these apart from the keyboard names, which ButtonEvent tries first.
const std::vector<TPadButtonName> PadButtonNames = {
    {"PadA", TPadButton::A},         {"PadB", TPadButton::B},       {"PadX", TPadButton::X},
    {"PadY", TPadButton::Y},         {"PadLB", TPadButton::LeftShoulder}, {"PadRB", TPadButton::RightShoulder},
    {"PadStart", TPadButton::Start}, {"PadBack", TPadButton::Back}, {"PadUp", TPadButton::Up},
    {"PadDown", TPadButton::Down},   {"PadLeft", TPadButton::Left}, {"PadRight", TPadButton::Right},
};

namespace {

template <typename T>
std::optional<T> Number(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "12x", "" and "+5" all fail; a value out of T's range
    // fails too, since from_chars reports result_out_of_range.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::int32_t NonNegative(const std::string& option, std::string_view text)
{
    const std::optional<std::int32_t> n = Number<std::int32_t>(text);
    // "-3" parses as a number but is refused here.
    if (!n || *n < 0) throw EUsage(option + " wants a whole number of 0 or more, not \"" + std::string(text) + "\"");
    return *n;
}

std::optional<TKeyEvent> ButtonEvent(std::string_view name, bool down)
{
    for (const TKeyName& k : KeyNames)
        if (name == k.name) return TKeyEvent{.kind = TKeyEvent::TKind::Key, .down = down, .key = k.key};
    for (const TPadButtonName& b : PadButtonNames)
        if (name == b.name) return TKeyEvent{.kind = TKeyEvent::TKind::PadButton, .down = down, .button = b.button};
    return std::nullopt;
}

// "LeftX=V" or "LeftY=V", the stick's position on one axis.
std::optional<TKeyEvent> StickEvent(std::string_view word)
{
    const std::size_t equals = word.find('=');
    const std::string_view axis = word.substr(0, equals);
    // With no '=', axis is the whole word, so the npos test is what rejects "LeftX" alone.
    if (equals == std::string_view::npos || (axis != "LeftX" && axis != "LeftY")) return std::nullopt;
    const std::optional<std::int32_t> value = Number<std::int32_t>(word.substr(equals + 1));
    // The stick's range; "LeftX=" fails earlier because Number refuses empty text.
    if (!value || *value < -32768 || *value > 32767) return std::nullopt;
    return TKeyEvent{.kind = TKeyEvent::TKind::PadAxis,
                     .axis = axis == "LeftX" ? TPadAxis::LeftX : TPadAxis::LeftY,
                     .value = *value};
}

std::optional<TKeyEvent> ScriptEvent(std::string_view word)
{
    // "+Z" presses Z and "-PadA" releases pad A. A lone "+" or "-" is too short and falls to
    // StickEvent, which refuses it.
    if (word.size() >= 2 && (word[0] == '+' || word[0] == '-')) return ButtonEvent(word.substr(1), word[0] == '+');
    return StickEvent(word);
}

std::string ReadText(const std::string& file)
{
    // Binary mode keeps any '\r', which ParseKeyScript strips itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EUsage("cannot read the key script \"" + file + "\"");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ParseStart(const std::string& value, TOptions& options)
{
    if (value == "title") {
        options.start = TStart::Title;
        return;
    }
    const std::size_t colon = value.find(':');
    const std::string kind = value.substr(0, colon);
    if (colon == std::string::npos || (kind != "stage" && kind != "story"))
        throw EUsage("--start wants title, stage:N or story:N, not \"" + value + "\"");
    // "stage:3" gives Stage and 3; "stage:" fails in NonNegative on its empty text.
    options.start = kind == "stage" ? TStart::Stage : TStart::Story;
    options.startNumber = NonNegative("--start " + kind, std::string_view(value).substr(colon + 1));
}

void ParseShot(const std::string& value, TOptions& options)
{
    // The first colon splits, so "120:a:b.png" takes tick 120 and the file "a:b.png".
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos || colon + 1 == value.size())
        throw EUsage("--shot wants TICK:FILE, not \"" + value + "\"");
    const std::int32_t tick = NonNegative("--shot", std::string_view(value).substr(0, colon));
    // NonNegative lets 0 through, and ticks start at 1.
    if (tick < 1) throw EUsage("--shot: ticks are numbered from 1");
    // Several shots may share a tick; they are kept in argument order.
    options.shots[tick].push_back(value.substr(colon + 1));
}

}  // namespace

std::map<std::int32_t, std::vector<TKeyEvent>> ParseKeyScript(const std::string& text, const std::string& file)
{
    std::map<std::int32_t, std::vector<TKeyEvent>> events;
    std::istringstream lines(text);
    std::string line;
    // The count includes blank and comment lines, so messages give the file's real line.
    for (std::int32_t number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string tick, key, rest;
        // A blank line fails the first read, so tick.front() only ever sees a non-empty word.
        if (!(words >> tick) || tick.front() == '#') continue;
        const std::string where = file + ":" + std::to_string(number) + ": ";
        const std::optional<std::int32_t> at = Number<std::int32_t>(tick);
        if (!at || *at < 1) throw EUsage(where + "the tick is a whole number from 1, not \"" + tick + "\"");
        // A line must hold exactly two words: one event per line.
        if (!(words >> key) || (words >> rest))
            throw EUsage(where + "want \"TICK +KEY\", \"TICK -KEY\" or \"TICK LeftX=V\"");
        const std::optional<TKeyEvent> event = ScriptEvent(key);
        if (!event)
            throw EUsage(where + "unknown key \"" + key +
                         "\" (+ or - and one of Left Up Right Down Z X C A S D P Space Enter PadA PadB PadX PadY "
                         "PadLB PadRB PadStart PadBack PadUp PadDown PadLeft PadRight; or LeftX=V, LeftY=V with V "
                         "from -32768 to 32767)");
        // Events at the same tick keep their file order.
        events[*at].push_back(*event);
    }
    return events;
}

namespace {

// A repeated option overwrites the earlier value, except --shot, which adds to it.
void ApplyOption(const std::string& option, const std::string& value, TOptions& options)
{
    if (option == "--seed") {
        const std::optional<std::uint64_t> seed = Number<std::uint64_t>(value);
        if (!seed) throw EUsage("--seed wants a whole number, not \"" + value + "\"");
        options.seed = *seed;
    } else if (option == "--start") {
        ParseStart(value, options);
    } else if (option == "--lives") {
        options.lives = NonNegative(option, value);
    } else if (option == "--score") {
        options.score = NonNegative(option, value);
    } else if (option == "--ticks") {
        options.ticks = NonNegative(option, value);
    } else if (option == "--keys") {
        // The path is passed along to name the file in script errors.
        options.keys = ParseKeyScript(ReadText(value), value);
    } else if (option == "--random-keys") {
        const std::optional<std::uint64_t> seed = Number<std::uint64_t>(value);
        if (!seed) throw EUsage("--random-keys wants a whole number, not \"" + value + "\"");
        options.randomKeys = *seed;
    } else if (option == "--answer") {
        if (value != "yes" && value != "no") throw EUsage("--answer wants yes or no, not \"" + value + "\"");
        options.answerYes = value == "yes";
    } else if (option == "--lang") {
        options.lang = EditionNamed(value);
        if (!options.lang) throw EUsage("--lang wants ja or en, not \"" + value + "\"");
    } else if (option == "--shot") {
        ParseShot(value, options);
    } else if (option == "--state") {
        options.stateFile = value;
    } else if (option == "--trace") {
        options.traceFile = value;
    } else if (option == "--record") {
        options.recordFile = value;
    } else {
        // ParseOptions passes only known options, so the one left here is --replay.
        options.replayFile = value;
    }
}

// A replay brings its own start, keys and answers; only what it writes may be asked for.
void CheckReplayOptions(const std::set<std::string>& given, const TOptions& options)
{
    // --verify is meaningful only for a replay.
    if (options.verify && options.replayFile.empty()) throw EUsage("--verify wants --replay FILE");
    if (options.replayFile.empty()) return;
    // given holds option names only, never their values; even --lang and --seed are refused here.
    for (const std::string& option : given)
        if (option != "--replay" && option != "--verify" && option != "--shot" && option != "--state" &&
            option != "--trace")
            throw EUsage(option + " does not go with --replay: the replay holds the run");
}

}  // namespace

TOptions ParseOptions(const std::vector<std::string>& args)
{
    TOptions options;
    // --verify is absent because ParseOptions handles it before this lookup, as the one option
    // with no value.
    static const std::vector<std::string> known = {"--seed",  "--start", "--lives", "--score",  "--ticks",
                                                   "--keys",  "--random-keys", "--answer", "--shot", "--state",
                                                   "--trace", "--record", "--replay", "--lang"};
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        given.insert(option);
        if (option == "--verify") {
            options.verify = true;
            continue;
        }
        if (std::find(known.begin(), known.end(), option) == known.end())
            throw EUsage("unknown option \"" + option + "\"");
        // The next argument is taken as the value whatever it is, so "--state --trace" writes the
        // state to a file named "--trace".
        if (i + 1 >= args.size()) throw EUsage(option + " wants a value");
        ApplyOption(option, args[++i], options);
    }
    // This runs after the loop, so the order of the options does not matter.
    CheckReplayOptions(given, options);
    return options;
}

}  // namespace Sim
