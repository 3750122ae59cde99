// The movie screen's and the movie loader's texts (Shift-JIS).
#pragma once

namespace movie_texts {

// "ムービーの読込みが失敗しました"
inline constexpr char kMovieLoadFailed[] =
    "\x83\x80\x81[\x83r\x81[\x82\xCC\x93\xC7\x8D\x9E\x82\xDD\x82\xAA\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "VIDEOのロードに失敗 <%s> (%s)": member, archive
inline constexpr char kVideoLoadFailed[] = "VIDEO\x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8\x94s <%s> (%s)";
inline constexpr char kTraceLoadVideo[] = "INFO: LoadVideo %02d %s (%s)\n";
inline constexpr char kMovieArchive[] = "movie.fpk";

}  // namespace movie_texts
