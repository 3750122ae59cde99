// fontconfig behind the face lookup and the face list.
#include "platform/font/face_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/system/codepage.h"

namespace plat {
namespace {

struct FaceAlias {
  const char* name;    // as a Japanese system names it (UTF-8 here; Shift-JIS in the data)
  const char* family;  // the installed family that stands in for it
};

// Debian's IPA faces are drawn to the same cells as the system faces whose names the settings hold.
constexpr FaceAlias kFaceAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};

constexpr const char* kDefaultFamily = "IPAGothic";
constexpr size_t kMaxFaceNameBytes = 31;

const FcChar8* Fc(const char* s) {
  return reinterpret_cast<const FcChar8*>(s);
}
const char* Str(const FcChar8* s) {
  return reinterpret_cast<const char*>(s);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// fontconfig is initialised once and its configuration kept until exit.
std::mutex& FontconfigMutex() {
  static std::mutex mutex;
  return mutex;
}

bool EnsureFontconfig() {
  static const bool ok = [] {
    if (FcInit() != FcTrue) return false;
    // Hands fontconfig's caches back at exit, so leak checks see only our own allocations.
    std::atexit(FcFini);
    return true;
  }();
  return ok;
}

bool HasFamily(FcPattern* pattern, std::string_view family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (EqualIgnoringAsciiCase(Str(value), family)) return true;
  }
  return false;
}

bool CoversJapanese(FcPattern* pattern) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, Fc("ja")) == FcLangEqual;
}

bool IsScalable(FcPattern* pattern) {
  FcBool outline = FcFalse, scalable = FcFalse;
  FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline);
  FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable);
  return outline == FcTrue || scalable == FcTrue;
}

bool IsFixedPitch(FcPattern* pattern) {
  int spacing = FC_PROPORTIONAL;
  return FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;
}

// The family name a Japanese system would show: the Japanese one when the face has it.
std::string DisplayFamily(FcPattern* pattern) {
  FcChar8* first = nullptr;
  FcChar8* value = nullptr;
  FcChar8* lang = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (first == nullptr) first = value;
    if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) == FcResultMatch && std::string_view(Str(lang)) == "ja") {
      return Str(value);
    }
  }
  return first != nullptr ? Str(first) : "";
}

// Shift-JIS form of a face name when it can be a face name of the game (fits the settings field,
// is not a vertical-writing or hidden face).
bool ToFaceName(const std::string& utf8, std::string* out) {
  if (utf8.empty() || utf8[0] == '@' || utf8[0] == '$') return false;
  return Utf8ToCp932(utf8, out) && !out->empty() && out->size() <= kMaxFaceNameBytes;
}

// The best installed face of a family that covers Japanese. An empty family asks for any such face,
// a fixed-pitch gothic one first.
bool MatchJapanese(std::string_view family, FaceMatch* out) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  const std::string wanted(family);
  FcPatternAddString(pattern, FC_FAMILY, Fc(wanted.empty() ? "monospace" : wanted.c_str()));
  FcPatternAddString(pattern, FC_LANG, Fc("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  bool ok = (wanted.empty() || HasFamily(match, wanted)) && CoversJapanese(match) && IsScalable(match);
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  int index = 0;
  if (ok) ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetString(match, FC_FAMILY, 0, &name);
    out->file = Str(file);
    out->index = index;
    out->family = name != nullptr ? Str(name) : "";
    // What the player is shown for the face, whatever name led to it.
    if (!ToFaceName(DisplayFamily(match), &out->name)) out->name.clear();
    out->fixed_pitch = IsFixedPitch(match);
    out->substituted = false;
  }
  FcPatternDestroy(match);
  return ok;
}

}  // namespace

bool FindFace(std::string_view face_name, FaceMatch* out) {
  std::lock_guard<std::mutex> lock(FontconfigMutex());
  if (!EnsureFontconfig()) return false;
  face_name = face_name.substr(0, face_name.find('\0'));  // names often come in fixed-size fields
  const std::string utf8 = Cp932ToUtf8Lenient(face_name);
  std::string family = utf8;
  for (const FaceAlias& alias : kFaceAliases) {
    if (EqualIgnoringAsciiCase(utf8, alias.name)) family = alias.family;
  }
  if (!family.empty() && MatchJapanese(family, out)) return true;
  if (MatchJapanese(kDefaultFamily, out) || MatchJapanese("", out)) {
    out->substituted = true;
    return true;
  }
  return false;
}

std::vector<std::string> EnumerateFixedPitchFaces() {
  std::vector<std::string> names;
  std::lock_guard<std::mutex> lock(FontconfigMutex());
  if (!EnsureFontconfig()) return names;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_OUTLINE, FC_SCALABLE, FC_LANG, nullptr);
  FcFontSet* fonts = (pattern != nullptr && objects != nullptr) ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (fonts != nullptr) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcPattern* font = fonts->fonts[i];
      if (!CoversJapanese(font) || !IsScalable(font) || !IsFixedPitch(font)) continue;
      std::string name;
      if (ToFaceName(DisplayFamily(font), &name)) names.push_back(name);
      for (const FaceAlias& alias : kFaceAliases) {
        if (HasFamily(font, alias.family) && ToFaceName(alias.name, &name)) names.push_back(name);
      }
    }
    FcFontSetDestroy(fonts);
  }
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace plat
