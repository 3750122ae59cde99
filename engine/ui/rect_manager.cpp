/*
 * Reads a text table of numbered records, ten comma-separated integers per line, into a vector
 * indexed by the record's id, and answers lookups by id. Load clears the table, reads the whole
 * file as one string and cuts each line at its comment. It parses the line with ReadNumbers and
 * grows the table with zero-filled records when a higher id appears. GetChipRect hands back a
 * stored record only when that slot's id field equals the id asked for, and otherwise the shared
 * empty record.
 */
#include "engine/ui/rect_manager.h"

#include <cstring>
#include <string>

#include "base/debug_trace.h"
#include "base/qv_string.h"

namespace {

constexpr int kNumbersPerLine = 10;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the line's ten numbers: blanks may come before each, a comma right after each but the
// last. False when fewer than ten read or a number does not fit 32 bits.
bool ReadNumbers(const std::string& line, int32_t (&out)[kNumbersPerLine]) {
  size_t at = 0;
  for (int i = 0; i < kNumbersPerLine; ++i) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    bool negative = false;
    if (at < line.size() && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
    const size_t digits = at;
    int64_t value = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
      value = value * 10 + (line[at++] - '0');
      // The cap is one above INT32_MAX so that "-2147483648" still reads, and the 64-bit
      // accumulator can never overflow however many digits follow.
      if (value > int64_t{INT32_MAX} + 1) return false;
    }
    if (at == digits) return false;
    value = negative ? -value : value;
    // Catches "+2147483648" or "2147483648", which pass the digit cap but do not fit once the sign
    // is applied.
    if (value > INT32_MAX || value < INT32_MIN) return false;
    out[i] = static_cast<int32_t>(value);
    // The tenth number needs no comma after it, and whatever text follows it is not looked at.
    if (i == kNumbersPerLine - 1) break;
    if (at >= line.size() || line[at] != ',') return false;
    ++at;
  }
  return true;
}

}  // namespace

CRectManager::CRectManager(int32_t capacity) : capacity_(capacity == 0 ? 10 : capacity) {
  Clear();
}

void CRectManager::Clear() {
  empty_ = ChipRect{};
  table_.clear();
  table_.shrink_to_fit();
  // A negative capacity also falls back to reserving 10.
  table_.reserve(static_cast<size_t>(capacity_ > 0 ? capacity_ : 10));
  highest_ = -1;
}

bool CRectManager::Load(const char* file, const char* archive) {
  Clear();
  CQVString content;
  if (!content.LoadFromFile(file, archive)) return false;
  content.Replace("\r\n", "\n");
  // Read as a zero-terminated text: a zero byte ends it.
  const std::string text = content.GetString();
  if (text.empty()) return false;

  size_t start = 0;
  // Using <= lets a last line with no newline be read; after it, start becomes size + 1 and the
  // loop ends.
  for (int32_t number = 1; start <= text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t comment = line.find_first_of(";#/");
    if (comment != std::string::npos) line.resize(comment);
    if (line.empty()) continue;
    int32_t n[kNumbersPerLine];
    if (!ReadNumbers(line, n)) {
      DebugTrace("CRectManager::Load parse error in %d : %s\n", number, line.c_str());
      continue;
    }
    if (n[0] < 0 || n[0] > kMaxId) {
      DebugTrace("CRectManager::Load invalid id in %d : %s\n", number, line.c_str());
      continue;
    }
    if (n[0] > highest_) {
      // Grows with 100 spare slots: a first id of 5 gives highest_ 105 and a table of 106, so a
      // later id 50 needs no resize; the largest possible table is kMaxId + 101.
      highest_ = n[0] + 100;
      // Records no line names stay zero-filled.
      ChipRect zero;
      zero.id = 0;
      // The default ChipRect has values[0] = -1, so the fill record is zeroed explicitly.
      std::memset(zero.values, 0, sizeof zero.values);
      table_.resize(static_cast<size_t>(highest_) + 1, zero);
    }
    ChipRect& r = table_[static_cast<size_t>(n[0])];
    r.id = n[0];
    for (int i = 0; i < 5; ++i) r.values[i] = n[1 + i];
    r.rect = SpriteRect{n[6], n[7], n[8], n[9]};
  }
  return true;
}

const ChipRect& CRectManager::GetChipRect(int32_t id) const {
  // Unnamed slots hold id 0, so for example slot 7 fails the id match and yields the empty record.
  if (id < 0 || static_cast<size_t>(id) >= table_.size() || table_[static_cast<size_t>(id)].id != id) return empty_;
  return table_[static_cast<size_t>(id)];
}
