// The animation-definition reader: a line state machine over PATTERN blocks and ANIMATION sections.
// Texts are Shift-JIS: every search steps over double-byte characters, whose second byte may look
// like a brace.
#include "engine/data/animation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/qv_string.h"
#include "base/sjis_scan.h"
#include "engine/data/animation_texts.h"

namespace {

// Used when a frame's duration field is blank.
constexpr int32_t kDefaultDuration = 10;

// The first position of `c` at a character boundary from `from`, or npos.
size_t FindChar(const std::string& s, char c, size_t from = 0) {
  // Walks from the start of the string even when `from` is later, so that character boundaries are
  // known. Only a single-byte character can match, never the second byte of a double-byte one.
  for (size_t i = 0; i < s.size();) {
    const size_t n = static_cast<size_t>(sjis::CharLength(s.data() + i, s.data() + s.size()));
    if (i >= from && n == 1 && s[i] == c) return i;
    i += n;
  }
  return std::string::npos;
}

// The first position of `word` starting at a character boundary, or npos.
size_t FindWord(const std::string& s, const char* word) {
  const size_t length = std::strlen(word);
  for (size_t i = 0; i < s.size();) {
    // A match is tried only at character boundaries, so a word is never found starting inside a
    // double-byte character.
    if (s.compare(i, length, word) == 0) return i;
    i += static_cast<size_t>(sjis::CharLength(s.data() + i, s.data() + s.size()));
  }
  return std::string::npos;
}

// Only single-byte a to z are changed; double-byte characters pass through untouched.
std::string UpperAscii(std::string s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = static_cast<size_t>(sjis::CharLength(s.data() + i, s.data() + s.size()));
    if (n == 1 && s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
    i += n;
  }
  return s;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return UpperAscii(a) == UpperAscii(b);
}

// An all-blank string gives an empty one.
std::string Trim(const std::string& s, const char* characters = " \t\n") {
  const size_t first = s.find_first_not_of(characters);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(characters) - first + 1);
}

// Everything from "//" on is a comment.
std::string StripAnimComment(const std::string& line) {
  const size_t at = FindWord(line, "//");
  return at == std::string::npos ? line : line.substr(0, at);
}

// Leading blanks, a sign and digits; anything else ends the number. Saturates instead of wrapping.
int32_t ReadInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (s[i] - '0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -value : value);
}

// The comma-separated fields of `s`, each trimmed.
std::vector<std::string> Fields(const std::string& s) {
  // Always answers at least one field: "" gives {""} and "1,,2" gives {"1","","2"}. ReadFrame and
  // ReadPattern index the first field without a check because of this.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = FindChar(s, ',', start);
    out.push_back(Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Copies a name into a fixed field, cut at a character boundary when it is too long.
template <size_t N>
void CopyName(char (&field)[N], const std::string& name) {
  // Keeps at most N-1 bytes so the field stays terminated. A double-byte character that would
  // cross the limit is dropped whole: with N = 4, "ab" followed by a double-byte character stores
  // "ab".
  size_t length = 0;
  while (length < name.size()) {
    const size_t n = static_cast<size_t>(sjis::CharLength(name.data() + length, name.data() + name.size()));
    if (length + n > N - 1) break;
    length += n;
  }
  std::memset(field, 0, N);
  std::memcpy(field, name.data(), length);
}

// A size field of a frame: empty takes the pattern's, "N%" that share of it, else a number.
int32_t ReadSize(const std::string& field, int32_t own) {
  if (field.empty()) return own;
  // With own = 64, "50%" gives 64*50/100 = 32; a bare "%" gives 0.
  if (field.back() == '%') return static_cast<int32_t>(static_cast<int64_t>(own) * ReadInt(field) / 100);
  return ReadInt(field);
}

enum class AnimLineKind { kOther, kPattern, kAnimation, kState, kTexture };

// The kind of a top-level line (upper-cased): the first keyword found, tested in this order; `at`
// is where it starts.
AnimLineKind GetAnimLineKind(const std::string& upper, size_t* at) {
  static constexpr std::pair<const char*, AnimLineKind> kKeywords[] = {{"PATTERN", AnimLineKind::kPattern},
                                                                       {"ANIMATION", AnimLineKind::kAnimation},
                                                                       {"STATE", AnimLineKind::kState},
                                                                       {"TEXTURE", AnimLineKind::kTexture}};
  // Each keyword is searched anywhere in the line, in table order, so a line holding both PATTERN
  // and ANIMATION counts as PATTERN.
  for (const auto& [word, kind] : kKeywords) {
    *at = FindWord(upper, word);
    if (*at != std::string::npos) return kind;
  }
  return AnimLineKind::kOther;
}

// The next line of `all` from `*start`, ended by a carriage return (a line feed right after it
// belongs to the end); false when no carriage return is left, so the rest is not read.
bool SplitNextLine(const std::string& all, size_t* start, std::string* line) {
  // Text after the last carriage return is never read, and a file with line feeds only yields no
  // lines at all.
  const size_t cr = all.find('\r', *start);
  if (cr == std::string::npos) return false;
  *line = all.substr(*start, cr - *start);
  *start = cr + 1;
  if (*start < all.size() && all[*start] == '\n') ++*start;
  return true;
}

}  // namespace

void AnimationReader::SetAnimationTables(std::vector<AnimTexture>* textures, std::vector<AnimPattern>* patterns,
                                         std::vector<Animation>* animations) {
  // The tables belong to the caller; only the pointers are kept, and LoadAnimationFile refuses to
  // run until all three are set.
  textures_ = textures;
  patterns_ = patterns;
  animations_ = animations;
}

void AnimationReader::Report(const char* format, int32_t number, const std::string& line) {
  char text[1024];
  std::snprintf(text, sizeof text, format, number, line.c_str());
  if (error_box_) error_box_(text);
}

bool AnimationReader::LoadAnimationFile(const char* file, const char* archive) {
  if (textures_ == nullptr || patterns_ == nullptr || animations_ == nullptr || file == nullptr) return false;
  // A request for the file last read (names compared ignoring ASCII case) answers true without
  // reading again. A null archive matches whatever archive was used last time.
  if (!last_file_.empty() && EqualsNoCase(file, last_file_) &&
      (archive == nullptr || EqualsNoCase(archive, last_archive_))) {
    return true;
  }
  // The tables and the remembered names are cleared before the read, so a failed read leaves empty
  // tables and the next call reads the file again.
  textures_->clear();
  patterns_->clear();
  animations_->clear();
  last_file_.clear();
  last_archive_.clear();
  current_texture_ = -1;
  state_ = State::kTop;

  CQVString content;
  char text[1024];
  if (!content.LoadFromFile(file, archive)) {
    if (archive != nullptr) {
      std::snprintf(text, sizeof text, animation_texts::kReadFailedIn, file, archive);
    } else {
      std::snprintf(text, sizeof text, animation_texts::kReadFailed, file);
    }
    if (error_box_) error_box_(text);
    return false;
  }
  if (content.IsEmpty()) {
    std::snprintf(text, sizeof text, animation_texts::kEmptyFile, file);
    if (error_box_) error_box_(text);
    return false;
  }
  const std::string all(content.GetString(), static_cast<size_t>(content.GetLength()));
  size_t start = 0;
  std::string raw;
  // Every carriage-return-ended line counts, blank or comment-only lines too, so reported numbers
  // match the file.
  for (int32_t number = 1; SplitNextLine(all, &start, &raw); ++number) {
    const std::string line = Trim(StripAnimComment(raw));
    if (!line.empty()) ReadLine(line, number);
  }
  // The file is remembered only once it has been read through.
  last_file_ = file;
  if (archive != nullptr) last_archive_ = archive;
  return true;
}

void AnimationReader::ReadLine(const std::string& line, int32_t number) {
  switch (state_) {
    case State::kTop: {
      const std::string upper = UpperAscii(line);
      size_t at = 0;
      // At top level, PATTERN and ANIMATION open their sections and STATE ends reading for the
      // rest of the file. TEXTURE sets the texture that later patterns take by default.
      switch (GetAnimLineKind(upper, &at)) {
        case AnimLineKind::kPattern:
          state_ = State::kPatterns;
          break;
        case AnimLineKind::kAnimation:
          state_ = State::kAnimations;
          break;
        case AnimLineKind::kState:
          state_ = State::kStopped;
          break;
        case AnimLineKind::kTexture: {
          // Skips the seven letters of "TEXTURE"; the name keeps its upper case, so "texture
          // chara.png" gives "CHARA.PNG".
          const std::string name = Trim(upper.substr(at + 7));
          if (!name.empty()) current_texture_ = FindOrAddAnimTexture(name.c_str());
          break;
        }
        case AnimLineKind::kOther:
          break;
      }
      break;
    }
    case State::kPatterns:
      // Lines reach here non-empty, so line[0] is valid. Only a line that begins with a brace ends
      // the section.
      if (line[0] == '}') {
        state_ = State::kTop;
      } else {
        ReadPattern(line, number);
      }
      break;
    case State::kAnimations:
      if (const size_t brace = FindChar(line, '{'); brace != std::string::npos) {
        // The name before the brace is upper-cased, and the id is the animation's index in the
        // table. An animation whose closing line never comes is not added.
        open_ = Animation{};
        open_.id = static_cast<int32_t>(animations_->size());
        CopyName(open_.name, UpperAscii(Trim(line.substr(0, brace))));
        state_ = State::kInAnimation;
      } else if (FindChar(line, '}') != std::string::npos) {
        state_ = State::kTop;
      }
      break;
    case State::kInAnimation:
      if (line[0] == '}') {
        // The finished animation is added only here, on its closing line.
        animations_->push_back(std::move(open_));
        open_ = Animation{};
        state_ = State::kAnimations;
      } else {
        ReadFrame(line, number);
      }
      break;
    case State::kStopped:
      break;
  }
}

// Reads "name , { left , top , right , bottom } , texture". A missing edge reads as 0, and a
// texture named after the brace overrides the current one.
void AnimationReader::ReadPattern(const std::string& line, int32_t number) {
  const size_t comma = FindChar(line, ',');
  const size_t open = comma == std::string::npos ? comma : FindChar(line, '{', comma);
  const size_t close = open == std::string::npos ? open : FindChar(line, '}', open);
  if (close == std::string::npos) {
    Report(animation_texts::kPatternSyntax, number, line);
    return;
  }
  const std::string name = Trim(line.substr(0, comma));
  AnimPattern pattern;
  CopyName(pattern.name, name);
  // The lookup uses the name already cut to fit, so it matches stored names; the match is
  // case-sensitive. A duplicate is only logged, and the first definition stays.
  if (FindAnimPattern(pattern.name) != -1) {
    char text[1024];
    std::snprintf(text, sizeof text, animation_texts::kDuplicatePattern, pattern.name, number, line.c_str());
    if (log_) log_(text);
    return;
  }
  const std::vector<std::string> numbers = Fields(line.substr(open + 1, close - open - 1));
  int32_t edges[4] = {};
  for (size_t i = 0; i < 4 && i < numbers.size(); ++i) edges[i] = ReadInt(numbers[i]);
  pattern.rect = SpriteRect{edges[0], edges[1], edges[2], edges[3]};
  pattern.texture = current_texture_;
  const size_t after = FindChar(line, ',', close);
  if (after != std::string::npos) {
    // Only the first field after the brace's comma names the texture.
    const std::string picture = UpperAscii(Fields(line.substr(after + 1)).front());
    if (!picture.empty()) pattern.texture = FindOrAddAnimTexture(picture.c_str());
  }
  // Ids equal table indices; ReadFrame relies on this when it indexes the patterns by a found id.
  pattern.id = static_cast<int32_t>(patterns_->size());
  patterns_->push_back(pattern);
}

void AnimationReader::ReadFrame(const std::string& line, int32_t number) {
  // name , duration , { x , y } , { width , height } , anything
  const size_t c1 = FindChar(line, ',');
  const size_t c2 = c1 == std::string::npos ? c1 : FindChar(line, ',', c1 + 1);
  const size_t o1 = c2 == std::string::npos ? c2 : FindChar(line, '{', c2 + 1);
  const size_t e1 = o1 == std::string::npos ? o1 : FindChar(line, '}', o1 + 1);
  const size_t c3 = e1 == std::string::npos ? e1 : FindChar(line, ',', e1 + 1);
  const size_t o2 = c3 == std::string::npos ? c3 : FindChar(line, '{', c3 + 1);
  const size_t e2 = o2 == std::string::npos ? o2 : FindChar(line, '}', o2 + 1);
  const size_t c4 = e2 == std::string::npos ? e2 : FindChar(line, ',', e2 + 1);
  const auto blank_between = [&line](size_t from, size_t to) {
    return Trim(line.substr(from + 1, to - from - 1)).empty();
  };
  // A comma must follow each closing brace, with nothing but blanks between.
  if (c4 == std::string::npos || !blank_between(e1, c3) || !blank_between(e2, c4)) {
    Report(animation_texts::kFrameSyntax, number, line);
    return;
  }
  const std::string duration_text = Trim(line.substr(c1 + 1, c2 - c1 - 1));
  // Only a blank field takes the default of 10; text with no digits reads as 0.
  const int32_t duration = duration_text.empty() ? kDefaultDuration : ReadInt(duration_text);
  // A negative length would never let a running animation reach its next frame; nor may the
  // animation's length grow past what a frame count holds.
  if (duration < 0 || static_cast<int64_t>(open_.total) + duration > INT32_MAX) {
    Report(animation_texts::kFrameSyntax, number, line);
    return;
  }
  const std::string name = Trim(line.substr(0, c1));
  // Looks the name up exactly as written, case-sensitively, so it must match the pattern's
  // spelling.
  const int32_t pattern = FindAnimPattern(name.c_str());
  if (pattern == -1) {
    char text[1024];
    std::snprintf(text, sizeof text, animation_texts::kUnknownPattern, name.c_str(), number, line.c_str());
    if (error_box_) error_box_(text);
    return;
  }
  const AnimPattern& p = (*patterns_)[static_cast<size_t>(pattern)];
  const std::vector<std::string> offset = Fields(line.substr(o1 + 1, e1 - o1 - 1));
  const std::vector<std::string> size = Fields(line.substr(o2 + 1, e2 - o2 - 1));
  AnimFrame frame;
  frame.index = open_.count;
  frame.pattern = pattern;
  // offset[0] and size[0] exist because Fields always answers at least one field.
  frame.x = ReadInt(offset[0]);
  frame.y = offset.size() > 1 ? ReadInt(offset[1]) : 0;
  // With a pattern rect of {0,0,64,32} and a size of "{ , 50% }", the width is 64 and the height
  // 16.
  frame.width = ReadSize(size[0], p.rect.right - p.rect.left);
  frame.height = ReadSize(size.size() > 1 ? size[1] : std::string(), p.rect.bottom - p.rect.top);
  frame.duration = duration;
  open_.frames.push_back(frame);
  open_.total += duration;
  ++open_.count;
}

int32_t AnimationReader::FindAnimation(const char* name) const {
  if (animations_ == nullptr || name == nullptr) return -1;
  for (const Animation& a : *animations_) {
    // Matching ignores ASCII case; stored names are already upper case.
    if (EqualsNoCase(a.name, name)) return a.id;
  }
  return -1;
}

int32_t AnimationReader::FindAnimPattern(const char* name) const {
  if (patterns_ == nullptr || name == nullptr) return -1;
  for (const AnimPattern& p : *patterns_) {
    if (std::strcmp(p.name, name) == 0) return p.id;
  }
  return -1;
}

int32_t AnimationReader::FindOrAddAnimTexture(const char* name) {
  if (textures_ == nullptr || name == nullptr) return -1;
  AnimTexture texture;
  // The name is cut to fit before comparing, so an over-long name finds its stored copy. Otherwise
  // it is added with its index as id.
  CopyName(texture.name, name);
  for (const AnimTexture& t : *textures_) {
    if (std::strcmp(t.name, texture.name) == 0) return t.id;
  }
  texture.id = static_cast<int32_t>(textures_->size());
  textures_->push_back(texture);
  return texture.id;
}

const AnimFrame* GetAnimationFrame(const Animation& animation, uint32_t elapsed) {
  if (animation.frames.empty() || animation.total <= 0) return nullptr;
  const auto total = static_cast<uint32_t>(animation.total);
  // Elapsed wraps only when it exceeds the total. With durations 10 and 20 (total 30), elapsed 0
  // to 10 gives the first frame, 11 to 30 the second, and 31 wraps to 1, the first again.
  if (elapsed > total) elapsed %= total;
  // Durations are never negative and add up to the total, so one pass finds the frame.
  int64_t left = elapsed;
  for (const AnimFrame& f : animation.frames) {
    left -= f.duration;
    if (left <= 0) return &f;
  }
  // Reached only when the durations fall short of the total; the last frame is answered.
  return &animation.frames.back();
}
