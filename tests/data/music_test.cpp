// The generated music: every piece passes the game's check and plays
// through FluidSynth.
#include "platform/Audio.h"
#include "runtime/MyMidi.h"
#include "stage/MusicPieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Music, EveryPiecePassesTheCheckAndPlays)
{
    Audio::Open(Audio::TBackend::Device);
    ASSERT_TRUE(Audio::InitMusic());
    for (std::string_view piece : MusicPieces) {
        const std::string path = "dat/" + std::string(piece) + ".mid";
        std::string why;
        EXPECT_TRUE(CheckMidiFile(path, why)) << path << ": " << why;
        EXPECT_TRUE(Audio::PlayMusic(path)) << path;
        Audio::StopMusic();
    }
    Audio::FreeMusicPlayer();
    Audio::Close();
}

}  // namespace
