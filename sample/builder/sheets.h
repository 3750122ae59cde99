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
// the picture table "bmp.tbl" that names them. What is loaded by picture number (the CG gallery's
// viewer, a picture cut-in) comes from "cg.fpk" whatever its kind, so it holds the characters too.
std::vector<NamedFile> ScenePictures();
std::vector<NamedFile> CharacterPictures();
std::string PictureTable();
// The CG gallery's pages ("CGTM%02d%02d.KG" thumbnails and "CGTML%02d%02d.KG" previews, members of
// "chip.fpk"), drawn from "CG.DEF" (its text): each place shows the first picture of its entry as the
// viewer shows it. False, with why, when CG.DEF names a picture the sample does not have.
bool GalleryPages(const std::string& cg_def, std::vector<NamedFile>* files, std::string* error);
// Members of "cutin.fpk".
std::vector<NamedFile> CutInPictures();

}  // namespace sample
