// The picture sheets and screen backgrounds of the sample game, drawn with the names, sizes and
// layouts the screens load them by.
#pragma once

#include <string>
#include <vector>

namespace sample {

struct NamedFile {
  std::string name;
  std::string bytes;
};

// Members of "chip.fpk": every screen's sheets and backgrounds.
std::vector<NamedFile> ChipSheets();
// Members of "cg.fpk" (backgrounds and event pictures) and "kg.fpk" (standing characters), and
// the picture table "bmp.tbl" that names them.
std::vector<NamedFile> ScenePictures();
std::vector<NamedFile> CharacterPictures();
std::string PictureTable();
// Members of "cutin.fpk".
std::vector<NamedFile> CutInPictures();

}  // namespace sample
