// The game's music: dat/<name>.mid from the note text assets/music/<name>.notes.
#include "DataGen.h"
#include "MidiFile.h"
#include "NoteText.h"
#include "SoundFiles.h"
#include "stage/MusicPieces.h"

#include <array>
#include <string>

namespace DataGen {

// Each listed piece is compiled from its note text, titled with its bare name after compiling, and
// written as MIDI under the same name.
void WriteMusic(const Paths& paths)
{
    for (std::string_view pieceName : MusicPieces) {
        const std::string name(pieceName);
        const auto source = paths.assets / "music" / (name + ".notes");
        Piece piece = CompileNoteText(ReadSourceText(source), source.string());
        piece.title = name;
        WriteDataFile(paths.out / (name + ".mid"), EncodeMidi(piece));
    }
}

}  // namespace DataGen
