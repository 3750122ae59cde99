// The installed faces, found through fontconfig: which file a Shift-JIS face name opens, and the
// faces offered for the message font. The names the game's data and settings use are those of a
// Japanese system; they are mapped onto the Japanese faces installed here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FaceMatch {
  std::string file;
  int index = 0;             // face index inside a collection file
  std::string family;        // family name as installed (UTF-8)
  std::string name;          // the face's own name as a Japanese system shows it (Shift-JIS)
  bool fixed_pitch = false;  // half-width and full-width cells of fixed widths
  bool substituted = false;  // the named face is not installed; the default Japanese face stands in
};

// The installed face for a Shift-JIS face name: a face of that family that covers Japanese, or the
// one that a known Japanese system face name maps to; otherwise (unknown, not installed, empty, or
// without Japanese) the default Japanese face, with substituted set. False only when no scalable
// Japanese face is installed at all.
bool FindFace(std::string_view face_name, FaceMatch* out);

// Shift-JIS names of the installed scalable fixed-pitch faces that cover Japanese, together with
// the Japanese system face names that map onto one of them; sorted bytewise, without duplicates,
// each at most 31 bytes.
std::vector<std::string> EnumerateFixedPitchFaces();

}  // namespace plat
