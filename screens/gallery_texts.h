// The galleries' system texts (Shift-JIS).
#pragma once

namespace gallery_texts {

// An entry line without a name or a count, or with a count that does not fit the picture table.
inline constexpr char kEntryError[] = "MakeCGTable:Error: %s\n";
// "MakeCGTable:Error ページの最大数を超えています\n"
inline constexpr char kTooManyPages[] =
    "MakeCGTable:Error \x83\x79\x81\x5b\x83\x57\x82\xcc\x8d\xc5\x91\xe5\x90\x94\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82"
    "\xa2\x82\xdc\x82\xb7\n";
// "MakeCGTable:Error カテゴリの最大数を超えています\n"
inline constexpr char kTooManyCategories[] =
    "MakeCGTable:Error \x83\x4a\x83\x65\x83\x53\x83\x8a\x82\xcc\x8d\xc5\x91\xe5\x90\x94\x82\xf0\x92\xb4\x82\xa6\x82"
    "\xc4\x82\xa2\x82\xdc\x82\xb7\n";

}  // namespace gallery_texts
