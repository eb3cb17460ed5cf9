/*
 * Measures the game's audio mix by playing data files through a TDiskCapture and reading back what
 * the output produced. MeasureMix plays each music piece from its first sound and measures its
 * levels and how its loop joins back into the first bar. It then plays every effect alone to learn
 * its sound and where it falls in an output buffer. Last, it plays all the effects over the piece
 * with the loudest moment to see how they come through. MeasureParts measures each track of each
 * piece alone, RenderPiece writes one piece to a WAV file, and the Print functions lay the figures
 * out as text tables.
 */
#include "MixReport.h"

#include "MixCapture.h"
#include "MidiFile.h"
#include "NoteText.h"
#include "SoundFiles.h"
#include "runtime/MyWave.h"
#include "stage/MusicPieces.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace MixCheck {
namespace {

// Room for a quiet first beat.
constexpr double StartSlackSeconds = 0.5;
// Longer than the longest effect.
constexpr double EffectRoomSeconds = 3.0;
// Effects over the music: the first after a second, then one every few
// seconds, each well after the one before has ended.
constexpr double FirstEffectSeconds = 1.0;
// Effect i starts 1 + 3i seconds after the music, so the third effect starts at 7 s; the spacing
// equals EffectRoomSeconds.
constexpr double EffectSpacingSeconds = 3.0;
// -60 dBFS: a sample this close to zero is not heard over a game.
constexpr int QuietSample = 33;

// What one effect sounded like alone, kept so its playing over music can be found and compared.
struct TEffectSound {
    TEffectFigures figures;
    std::vector<std::int16_t> samples;  // as the output plays it alone, from its first sound
    // A frame index modulo BufferFrames, which MeasureOverMusic uses to place the effect in the
    // mix.
    std::size_t phase = 0;              // where in a buffer its first sound falls
};

// Writes the low byte first: 0x12345678 with 4 bytes becomes 78 56 34 12.
void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file of the output as it is: 16-bit stereo at the mixer's rate.
std::vector<std::uint8_t> EncodeStereoWav(std::span<const std::int16_t> samples)
{
    // Samples are interleaved over channels, so each one is two bytes whatever the channel count.
    const auto dataBytes = std::uint32_t(samples.size() * sizeof(std::int16_t));
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F'};
    // 36 is the bytes after this size field up to the sample data: "WAVE", the 8-byte fmt header
    // with its 16 bytes, and the 8-byte data header.
    AppendLittleEndian(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendLittleEndian(out, 16, 4);
    AppendLittleEndian(out, 1, 2);  // PCM
    AppendLittleEndian(out, Channels, 2);
    AppendLittleEndian(out, SampleRate, 4);
    // Byte rate, then block align: each frame holds Channels samples of two bytes.
    AppendLittleEndian(out, SampleRate * Channels * 2, 4);
    AppendLittleEndian(out, Channels * 2, 2);
    AppendLittleEndian(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    AppendLittleEndian(out, dataBytes, 4);
    // The uint16 cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (std::int16_t s : samples) AppendLittleEndian(out, std::uint16_t(s), 2);
    return out;
}

DataGen::Piece CompilePiece(const std::filesystem::path& assets, const std::string& name)
{
    const auto source = assets / "music" / (name + ".notes");
    return DataGen::CompileNoteText(DataGen::ReadSourceText(source), source.string());
}

double SecondsOfTicks(const DataGen::Piece& piece, std::uint32_t ticks)
{
    // Ticks become quarter notes, then seconds at tempo quarters per minute: one quarter at tempo
    // 120 lasts 0.5 s.
    return double(ticks) / DataGen::kTicksPerQuarter * 60.0 / piece.tempo;
}

double BarSeconds(const DataGen::Piece& piece)
{
    // A bar holds beatsPerBar notes of 1/beatUnit, which is 4 * beatsPerBar / beatUnit quarters.
    // At tempo 120, 3/4 and 6/8 both give three quarters, 1.5 s.
    return SecondsOfTicks(piece, 4 * DataGen::kTicksPerQuarter * std::uint32_t(piece.beatsPerBar) /
                                     std::uint32_t(piece.beatUnit));
}

// Interleaved samples become frames by dividing by Channels, then seconds by dividing by
// SampleRate.
double SecondsOf(std::span<const std::int16_t> samples) { return double(samples.size() / Channels) / SampleRate; }

// Plays the file from its start and gives this much of it, from its first sound.
std::vector<std::int16_t> PlayFromFirstSound(TDiskCapture& capture, const std::string& path, double seconds)
{
    // Captures the slack on top of the asked time, so a quiet start still leaves enough after the
    // first sound. The music is stopped only after every frame of the stretch has been produced,
    // and then the stretch is read.
    const TStretch stretch = capture.StartMusic(path).Holding(Frames(seconds + StartSlackSeconds));
    capture.WaitForFrames(stretch.from + stretch.frames);
    capture.StopMusic();
    const std::vector<std::int16_t> samples = capture.Read(stretch);
    const auto music = FromFirstSound(samples, Frames(seconds));
    return {music.begin(), music.end()};
}

std::span<const std::int16_t> Between(std::span<const std::int16_t> music, double fromSeconds, double seconds)
{
    // Both the start and the length are clamped to the buffer, so a window past the end comes back
    // short or empty rather than out of range.
    const std::size_t from = std::min(Frames(fromSeconds) * Channels, music.size());
    return music.subspan(from, std::min(Frames(seconds) * Channels, music.size() - from));
}

TLoopJoin MeasureJoin(std::span<const std::int16_t> music, double pieceSeconds, double barSeconds)
{
    TLoopJoin join;
    // Loudness of the pass's last bar and of the first bar as it plays again. A positive step
    // means the loop gets louder at the join.
    join.lastBar = MeasureLevels(Between(music, pieceSeconds - barSeconds, barSeconds)).loudness;
    join.firstBarAgain = MeasureLevels(Between(music, pieceSeconds, barSeconds)).loudness;
    join.step = join.firstBarAgain - join.lastBar;
    // The quiet run is searched over both bars around the join, and the count is divided by
    // SampleRate to give seconds.
    join.quietSeconds = double(LongestQuietRun(Between(music, pieceSeconds - barSeconds, 2 * barSeconds),
                                               QuietSample)) / SampleRate;
    return join;
}

// The piece whole and on into its first bar again, as the loop plays it, or
// a bounded stretch of it.
TPieceFigures MeasurePiece(TDiskCapture& capture, const TMixOptions& options, const std::string& name)
{
    const DataGen::Piece piece = CompilePiece(options.assets, name);
    const double whole = SecondsOfTicks(piece, piece.length), bar = BarSeconds(piece);
    // A limit of 0, or one no shorter than the piece, means the whole piece is measured.
    const bool bounded = options.maxSecondsPerPiece > 0 && options.maxSecondsPerPiece < whole;
    const double seconds = bounded ? options.maxSecondsPerPiece : whole;
    const std::vector<std::int16_t> music =
        PlayFromFirstSound(capture, std::string("dat/") + name + ".mid", bounded ? seconds : seconds + bar);
    TPieceFigures figures{name, 0, {}, !bounded, {}};
    // Levels cover only the pass itself, not the extra bar.
    const auto pass = Between(music, 0, seconds);
    figures.seconds = SecondsOf(pass);
    figures.levels = MeasureLevels(pass);
    if (figures.joinMeasured) figures.join = MeasureJoin(music, seconds, bar);
    return figures;
}

TEffectSound MeasureEffectAlone(TDiskCapture& capture, std::string_view path)
{
    const TStretch stretch = capture.StartEffect(path).Holding(Frames(EffectRoomSeconds));
    capture.WaitForFrames(stretch.from + stretch.frames);
    const std::vector<std::int16_t> samples = capture.Read(stretch);
    const auto sound = TrimSilence(samples);
    if (sound.empty()) throw std::runtime_error("the effect " + std::string(path) + " was not heard");
    TEffectSound effect;
    // The frame at which the first sound came out, reduced to its place in an output buffer. For
    // example, with stretch.from 1000, a sound 300 samples in (150 stereo frames) and BufferFrames
    // 512, the phase is 1150 % 512 = 126.
    effect.phase = (stretch.from + std::size_t(sound.data() - samples.data()) / Channels) % BufferFrames;
    effect.figures.path = path;
    effect.figures.seconds = SecondsOf(sound);
    effect.figures.alone = MeasureLevels(sound);
    effect.samples.assign(sound.begin(), sound.end());
    return effect;
}

const TPieceFigures& LoudestPiece(const std::vector<TPieceFigures>& pieces)
{
    // Picks by the loudest short-term moment, not by integrated loudness; ties go to the first
    // piece in MusicPieces order.
    return *std::max_element(pieces.begin(), pieces.end(), [](const TPieceFigures& a, const TPieceFigures& b) {
        return a.levels.loudestMoment < b.levels.loudestMoment;
    });
}

double LoudnessSpread(const std::vector<TPieceFigures>& pieces)
{
    const auto [quietest, loudest] = std::minmax_element(
        pieces.begin(), pieces.end(),
        [](const TPieceFigures& a, const TPieceFigures& b) { return a.levels.loudness < b.levels.loudness; });
    // The gap in integrated loudness between the quietest and the loudest piece.
    return loudest->levels.loudness - quietest->levels.loudness;
}

void MeasureOverMusic(const TDiskCapture& capture, TStretch stretch, TEffectSound& effect)
{
    const std::vector<std::int16_t> mix = capture.Read(stretch);
    // The frame in this stretch that shares the buffer phase the effect had alone. With phase 126,
    // stretch.from 1000 and BufferFrames 512, 1000 % 512 = 488 gives (126 + 512 - 488) % 512 =
    // 150.
    const std::size_t firstFrame = (effect.phase + BufferFrames - stretch.from % BufferFrames) % BufferFrames;
    const std::size_t start = FindSound(mix, effect.samples, firstFrame, BufferFrames);
    // The window of the effect's solo length starting where FindSound placed it.
    const std::span<const std::int16_t> heard = std::span(mix).subspan(start, effect.samples.size());
    effect.figures.overMusic = MeasureLevels(heard);
    // Taking away the effect's solo samples leaves the music under it; its loudest moment is
    // reported.
    effect.figures.musicUnder = MeasureLevels(Subtract(heard, effect.samples)).loudestMoment;
}

// Plays every effect in turn over the piece, as the game does in a stage.
void MeasureEffectsOverMusic(TDiskCapture& capture, const std::string& piece, std::vector<TEffectSound>& effects)
{
    // The music's start frame is the time origin that the effect spacing is counted from.
    const std::size_t musicAt = capture.StartMusic("dat/" + piece + ".mid").latest;
    std::vector<TStretch> stretches;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        capture.WaitForFrames(musicAt + Frames(FirstEffectSeconds + EffectSpacingSeconds * double(i)));
        const TStart start = capture.StartEffect(effects[i].figures.path);
        // Each stretch holds exactly the effect's solo length in frames.
        stretches.push_back(start.Holding(effects[i].samples.size() / Channels));
    }
    // The music is stopped only after the last effect's stretch has been produced, and all
    // stretches are read afterwards.
    capture.WaitForFrames(stretches.back().from + stretches.back().frames);
    capture.StopMusic();
    for (std::size_t i = 0; i < effects.size(); ++i) MeasureOverMusic(capture, stretches[i], effects[i]);
}

std::vector<TPieceFigures> MeasurePieces(TDiskCapture& capture, const TMixOptions& options)
{
    std::vector<TPieceFigures> pieces;
    for (std::string_view name : MusicPieces) pieces.push_back(MeasurePiece(capture, options, std::string(name)));
    return pieces;
}

std::vector<TEffectSound> MeasureEffectsAlone(TDiskCapture& capture, const TPieceFigures& loudest)
{
    std::vector<TEffectSound> effects;
    for (std::string_view path : Sound::All) {
        effects.push_back(MeasureEffectAlone(capture, path));
        // The effect's loudest moment minus the loudest piece's: -10 against -14 gives a margin of
        // 4 dB, the effect standing above the music.
        effects.back().figures.margin = effects.back().figures.alone.loudestMoment - loudest.levels.loudestMoment;
    }
    return effects;
}

}  // namespace

TMixFigures MeasureMix(const TMixOptions& options)
{
    TMixFigures figures;
    TDiskCapture capture(options.capture);
    // Pieces come first because the loudest one chooses the music that the effects are played
    // over.
    figures.pieces = MeasurePieces(capture, options);
    figures.loudnessSpread = LoudnessSpread(figures.pieces);
    const TPieceFigures& loudest = LoudestPiece(figures.pieces);
    figures.effectsOver = loudest.name;
    // Effects are measured alone before being played over music, because MeasureOverMusic needs
    // their samples and phase.
    std::vector<TEffectSound> effects = MeasureEffectsAlone(capture, loudest);
    MeasureEffectsOverMusic(capture, loudest.name, effects);
    for (const TEffectSound& e : effects) figures.effects.push_back(e.figures);
    return figures;
}

void PrintPiece(const TPieceFigures& p, std::FILE* out)
{
    // Columns follow PrintMix's heading; the four join columns are printed only when the join was
    // measured.
    std::fprintf(out, "%-10s %7.1f %9.2f %7zu %8.2f %7.2f %9.2f %6.2f", p.name.c_str(), p.seconds, p.levels.peak,
                 p.levels.clipped, p.levels.rms, p.levels.loudness, p.levels.loudestMoment, p.levels.correlation);
    if (p.joinMeasured)
        std::fprintf(out, " %9.2f %9.2f %7.2f %6.3f", p.join.lastBar, p.join.firstBarAgain, p.join.step,
                     p.join.quietSeconds);
    std::fputc('\n', out);
}

void PrintMix(const TMixFigures& figures, std::FILE* out)
{
    // The heading shows all twelve columns, though bounded pieces leave the last four empty.
    std::fprintf(out, "%-10s %7s %9s %7s %8s %7s %9s %6s %9s %9s %7s %6s\n", "piece", "seconds", "peak dBFS", "clipped",
                 "RMS dBFS", "LUFS", "max 400ms", "L/R", "last bar", "1st again", "join dB", "quiet");
    for (const TPieceFigures& p : figures.pieces) PrintPiece(p, out);
    std::fprintf(out, "loudness spread %.2f dB\n\n", figures.loudnessSpread);
    std::fprintf(out, "%-17s %7s %9s %8s %9s %9s | over %-8s %9s %7s %8s %9s\n", "effect", "seconds", "peak dBFS",
                 "RMS dBFS", "max 400ms", "margin dB", figures.effectsOver.c_str(), "peak dBFS", "clipped", "RMS dBFS",
                 "music max");
    for (const TEffectFigures& e : figures.effects)
        std::fprintf(out, "%-17.*s %7.2f %9.2f %8.2f %9.2f %9.2f | %13s %9.2f %7zu %8.2f %9.2f\n", int(e.path.size()),
                     e.path.data(), e.seconds, e.alone.peak, e.alone.rms, e.alone.loudestMoment, e.margin, "",
                     e.overMusic.peak, e.overMusic.clipped, e.overMusic.rms, e.musicUnder);
}

std::vector<TPartFigures> MeasureParts(const TMixOptions& options, const std::string& only)
{
    TDiskCapture capture(options.capture);
    // The scratch MIDI file sits beside the capture file: a capture of out/mix.wav gives
    // out/mix-part.mid.
    const std::filesystem::path solo = options.capture.parent_path() / (options.capture.stem().string() + "-part.mid");
    std::vector<TPartFigures> parts;
    for (std::string_view pieceName : MusicPieces) {
        const std::string name(pieceName);
        // An empty name measures every piece; otherwise only the named one.
        if (!only.empty() && only != name) continue;
        const DataGen::Piece piece = CompilePiece(options.assets, name);
        for (const DataGen::PartTrack& track : piece.tracks) {
            DataGen::Piece alone = piece;
            // Keeps the piece's tempo and other settings and leaves only this track.
            alone.tracks = {track};
            DataGen::WriteDataFile(solo, DataGen::EncodeMidi(alone));
            const auto music = PlayFromFirstSound(capture, solo.string(), SecondsOfTicks(piece, piece.length));
            const bool drums = track.channel == DataGen::kDrumChannel;
            // Drum tracks report program 0; the rest report their own program.
            parts.push_back({name, track.name, drums ? 0 : track.program,
                             track.role == DataGen::TrackRole::Melody, MeasureLevels(music)});
        }
    }
    // The scratch file is removed once every part has been played.
    std::filesystem::remove(solo);
    return parts;
}

// Each part's loudness, and how far it lies over the piece's melody.
void PrintParts(const std::vector<TPartFigures>& parts, std::FILE* out)
{
    std::fprintf(out, "%-10s %-10s %7s %7s %9s %6s %11s\n", "piece", "part", "program", "LUFS", "max 400ms", "L/R",
                 "over melody");
    for (const TPartFigures& p : parts) {
        // Uses the first melody part of the same piece; parts of a piece without one get no "over
        // melody" figure.
        const auto melody = std::find_if(parts.begin(), parts.end(),
                                         [&](const TPartFigures& m) { return m.piece == p.piece && m.melody; });
        std::fprintf(out, "%-10s %-10s %7d %7.2f %9.2f %6.2f", p.piece.c_str(), p.track.c_str(), p.program,
                     p.levels.loudness, p.levels.loudestMoment, p.levels.correlation);
        // Loudness relative to the melody: a part at -20 LUFS under a melody at -16 prints -4.00.
        if (melody != parts.end() && !p.melody) std::fprintf(out, " %11.2f", p.levels.loudness - melody->levels.loudness);
        std::fputc('\n', out);
    }
}

void RenderPiece(const TMixOptions& options, const std::string& piece, const std::filesystem::path& wav)
{
    const DataGen::Piece notes = CompilePiece(options.assets, piece);
    TDiskCapture capture(options.capture);
    // Plays exactly the piece's length from its first sound, with no extra bar and no limit,
    // before encoding it as a stereo WAV.
    const auto music = PlayFromFirstSound(capture, "dat/" + piece + ".mid", SecondsOfTicks(notes, notes.length));
    DataGen::WriteDataFile(wav, EncodeStereoWav(music));
}

}  // namespace MixCheck
