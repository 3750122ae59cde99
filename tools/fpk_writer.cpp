// The .fpk packer. Besides encoding, it settles the corners where a reader could misjudge a
// member: a stored member that starts with a packing tag is written as RLE0 (mode 0, the bytes as
// they are), and a stored member shorter than 4 bytes is followed by zero bytes, so the 4 bytes at
// its offset never spell a tag and an empty member always has bytes after it.
#include "tools/fpk_writer.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>

#include "base/fpk.h"
#include "platform/system/codepage.h"

namespace fpk {
namespace {

// The LZSS window. A match may reach back as far as 4096 bytes; a distance of exactly 4096 is
// written as 0 in its 12-bit field.
constexpr int kWindow = 4096;
// The hash reads exactly this many bytes, so a position needs three bytes left before it can be
// hashed or matched.
constexpr int kMinMatch = 3;
// The length is written as length minus 3 in four bits, so 3 + 15 = 18 is the longest match.
constexpr int kMaxMatch = 18;
constexpr int kHashBits = 15;
// At most this many candidates are compared per search. This bounds the cost on very repetitive
// input, at the price of sometimes missing the longest match.
constexpr int kMaxChain = 256;

void PutU32(std::string* out, uint32_t v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  out->append(b, 4);
}

// Overwrites four bytes already in `out` with a little-endian value, for a size field that is only
// known once the output is built.
void SetU32(std::string* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<char>(v >> (8 * i));
}

bool StartsWithTag(std::string_view data) {
  return data.size() >= 4 && (data.substr(0, 4) == "ZLC2" || data.substr(0, 4) == "RLE0");
}

// The form under which two names count as equal for the reader (CFPK::NameEquals).
std::string FoldedName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    // A DBCS lead byte and the byte after it are copied unchanged, so a trail byte that falls in
    // 'a'..'z' is not upper-cased. A lead byte at the very end takes the single-byte branch.
    if (plat::IsDBCSLeadByte(c) && i + 1 < name.size()) {
      out.push_back(name[i]);
      out.push_back(name[++i]);
    } else {
      out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
  }
  return out;
}

// Finds back-references for EncodeZlc2 with hash chains. head_ holds the newest position for each
// three-byte hash, and prev_ links each position to the previous one with the same hash. Positions
// must be searched in non-decreasing order, because insertion only moves forward.
class MatchFinder {
 public:
  explicit MatchFinder(std::string_view data)
      : s_(reinterpret_cast<const uint8_t*>(data.data())),
        n_(data.size()),
        head_(1u << kHashBits, -1),
        prev_(kWindow, -1) {}

  // Makes every position before `pos` searchable.
  void InsertUpTo(size_t pos) {
    for (; next_insert_ < pos; ++next_insert_) {
      // The last two positions cannot be hashed, since three bytes are read, so they stay out of
      // the chains; no match can start there.
      if (next_insert_ + kMinMatch > n_) continue;
      uint32_t h = Hash(next_insert_);
      // prev_ is a ring over the window. A position's slot is reused 4096 positions later, by
      // which time the old position is out of reach.
      prev_[next_insert_ & (kWindow - 1)] = head_[h];
      head_[h] = static_cast<int64_t>(next_insert_);
    }
  }

  // Longest match for `pos` within the window; length 0 when none of at least kMinMatch.
  int Find(size_t pos, int* distance) {
    InsertUpTo(pos);
    // Near the end fewer bytes remain: with 2 bytes left, limit is 2 and no search is made.
    size_t limit = std::min<size_t>(kMaxMatch, n_ - pos);
    if (limit < static_cast<size_t>(kMinMatch)) return 0;
    int best = 0;
    int64_t cand = head_[Hash(pos)];
    // The walk goes from newest to oldest, so among equal lengths the nearest candidate wins; the
    // strict > below never replaces it.
    for (int chain = kMaxChain; cand >= 0 && chain > 0; --chain) {
      size_t dist = pos - static_cast<size_t>(cand);
      // Chains run in decreasing position order, so once one candidate lies beyond the window, all
      // later ones do too.
      if (dist > static_cast<size_t>(kWindow)) break;
      const uint8_t* a = s_ + cand;
      const uint8_t* b = s_ + pos;
      // A candidate can only beat `best` if it also matches at index best, and checking that one
      // byte first skips most candidates cheaply.
      if (a[best] == b[best]) {
        size_t len = 0;
        while (len < limit && a[len] == b[len]) ++len;
        if (static_cast<int>(len) > best) {
          best = static_cast<int>(len);
          *distance = static_cast<int>(dist);
          if (len == limit) break;
        }
      }
      cand = prev_[static_cast<size_t>(cand) & (kWindow - 1)];
    }
    // Hash collisions can leave best at 1 or 2; these are reported as no match.
    return best >= kMinMatch ? best : 0;
  }

 private:
  uint32_t Hash(size_t pos) const {
    uint32_t v = static_cast<uint32_t>(s_[pos]) << 16 | static_cast<uint32_t>(s_[pos + 1]) << 8 | s_[pos + 2];
    // Multiplicative hashing: the three bytes times 2654435761, keeping the top kHashBits bits as
    // the head_ index.
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  const uint8_t* s_;
  size_t n_;
  std::vector<int64_t> head_;
  std::vector<int64_t> prev_;
  size_t next_insert_ = 0;
};

// Writes the ZLC2 item stream. Each group of up to eight items is led by one flag byte whose bits,
// from the highest down, mark a match (1) or a literal (0).
class ItemWriter {
 public:
  // The first flag byte is written at once, so even an empty stream holds one byte.
  explicit ItemWriter(std::string* out) : out_(out) { StartGroup(); }
  void Literal(uint8_t byte) {
    Next(false);
    out_->push_back(static_cast<char>(byte));
  }
  void Match(int length, int distance) {
    Next(true);
    int d = distance == kWindow ? 0 : distance;
    out_->push_back(static_cast<char>(d & 0xFF));
    // Example: length 5 and distance 300 (0x12C) give the bytes 0x2C and 0x12, the distance's high
    // four bits placed over length minus 3.
    out_->push_back(static_cast<char>(((d >> 8) << 4) | (length - kMinMatch)));
  }

 private:
  void StartGroup() {
    flag_at_ = out_->size();
    out_->push_back(0);
    items_ = 0;
  }
  void Next(bool match) {
    // A new flag byte starts only when a ninth item arrives, so no empty group trails the stream.
    if (items_ == 8) StartGroup();
    // Item k of a group sets bit 0x80 >> k; for example, the third item (k = 2) sets 0x20.
    if (match) (*out_)[flag_at_] = static_cast<char>((*out_)[flag_at_] | (0x80 >> items_));
    ++items_;
  }
  std::string* out_;
  size_t flag_at_ = 0;
  int items_ = 0;
};

}  // namespace

std::string EncodeZlc2(std::string_view data) {
  std::string out = "ZLC2";
  PutU32(&out, static_cast<uint32_t>(data.size()));
  out.reserve(out.size() + data.size() / 2 + 16);
  const auto* s = reinterpret_cast<const uint8_t*>(data.data());
  MatchFinder finder(data);
  ItemWriter items(&out);
  size_t pos = 0;
  int length = 0, distance = 0;
  bool have = false;  // `length`/`distance` already hold the match at `pos`
  while (pos < data.size()) {
    // After a lazy step, `have` is set and the match already found for this position is reused
    // without searching again.
    if (!have) length = finder.Find(pos, &distance);
    have = false;
    if (length == 0) {
      items.Literal(s[pos++]);
      continue;
    }
    // One step of lazy matching: a longer match at the next byte wins over this one.
    if (length < kMaxMatch && pos + 1 < data.size()) {
      int next_distance = 0;
      int next_length = finder.Find(pos + 1, &next_distance);
      // Example: a 4-byte match at pos and a 9-byte match at pos + 1 give one literal and then the
      // 9-byte match.
      if (next_length > length) {
        items.Literal(s[pos++]);
        length = next_length;
        distance = next_distance;
        have = true;
        continue;
      }
    }
    items.Match(length, distance);
    pos += length;
  }
  return out;
}

// Writes six little-endian words (tag, 0, packed size, unpacked size, mode, 0) and then the bytes.
// Mode 1 means coded, mode 0 means the bytes stored as they are.
std::string EncodeRle0(std::string_view data, bool coded) {
  std::string out = "RLE0";
  PutU32(&out, 0);
  PutU32(&out, 0);  // packed size, set below
  PutU32(&out, static_cast<uint32_t>(data.size()));
  PutU32(&out, coded ? 1 : 0);
  PutU32(&out, 0);
  if (!coded) {
    out.append(data);
  } else {
    const auto* s = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    size_t literal_start = 0, literal_count = 0;
    // Writes the pending literals as one control byte, with the top two bits 0 and the count in
    // the low six, followed by the bytes copied from data.
    auto flush = [&] {
      if (literal_count == 0) return;
      out.push_back(static_cast<char>(literal_count & 63));
      out.append(data.substr(literal_start, literal_count));
      literal_count = 0;
    };
    size_t i = 0;
    while (i < n) {
      int best_gain = 0, best_unit = 0, best_reps = 0;
      for (int unit = 1; unit <= 3; ++unit) {
        int reps = 1;
        // Counts back-to-back copies of the unit at i, up to 65, stopping where one more whole
        // copy would run past the end.
        while (reps < 65 && i + (reps + 1) * static_cast<size_t>(unit) <= n &&
               std::memcmp(s + i + reps * unit, s + i, unit) == 0) {
          ++reps;
        }
        // The gain is the bytes saved against writing them as literals; a repeat costs one control
        // byte plus one unit. For "abababab", unit 2 and reps 4 give 8 - 3 = 5; three equal bytes
        // give a gain of 1.
        int gain = reps * unit - (1 + unit);
        // The strict > keeps the shortest unit when gains tie.
        if (reps >= 2 && gain > best_gain) {
          best_gain = gain;
          best_unit = unit;
          best_reps = reps;
        }
      }
      if (best_gain > 0) {
        // Pending literals go out first so the stream keeps the input order.
        flush();
        // The control byte holds the unit length (1 to 3) in its top two bits, which tells it
        // apart from a literal run's 0, and the repeat count minus one in the low six.
        out.push_back(static_cast<char>(best_unit << 6 | ((best_reps - 1) & 63)));
        out.append(data.substr(i, best_unit));
        i += static_cast<size_t>(best_reps) * best_unit;
        continue;
      }
      if (literal_count == 0) literal_start = i;
      ++literal_count;
      ++i;
      if (literal_count == 64) flush();
    }
    flush();
  }
  // The packed size is everything after the header struct; in mode 0 this is simply data.size().
  SetU32(&out, 8, static_cast<uint32_t>(out.size() - sizeof(FpkRleHeader)));
  return out;
}

const char* PackingName(Packing packing) {
  switch (packing) {
    case Packing::kAuto:
      return "auto";
    case Packing::kStored:
      return "stored";
    case Packing::kZlc2:
      return "ZLC2";
    case Packing::kRle0:
      return "RLE0";
  }
  return "?";
}

std::optional<Packing> ParsePacking(std::string_view text) {
  std::string t;
  for (char c : text) t.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (t == "auto") return Packing::kAuto;
  if (t == "stored" || t == "store") return Packing::kStored;
  if (t == "zlc2") return Packing::kZlc2;
  if (t == "rle0") return Packing::kRle0;
  return std::nullopt;
}

bool BuildArchive(const std::vector<MemberInput>& members, const WriteOptions& options, std::string* archive,
                  std::vector<MemberReport>* report, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  // Outside the compact layout, the count shares its word with flag bits from 0x01000000 up,
  // leaving 24 bits. The same cap applies to both layouts.
  if (members.size() >= (1u << 24)) return fail("too many members (at most 16777215)");
  std::unordered_map<std::string, size_t> seen;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string& name = members[i].name;
    if (name.empty()) return fail("empty member name");
    if (name.find('\0') != std::string::npos) return fail("member name with a NUL byte: " + name);
    // A directory entry holds 24 name bytes, so at most 23 leaves room for the terminating zero.
    if (name.size() > 23) {
      return fail("member name longer than 23 bytes (" + std::to_string(name.size()) + "): " + name);
    }
    // Names are compared in folded form; for a pair that collides, the earlier member is named
    // first in the message.
    auto [it, added] = seen.emplace(FoldedName(name), i);
    if (!added) {
      return fail("member names differ only in letter case: " + members[it->second].name + " and " + name);
    }
    if (members[i].data.size() > 0x7FFFFFFFu) return fail("member larger than 2 GB: " + name);
  }

  const size_t count = members.size();
  const bool compact = options.layout == Layout::kCompact;
  const bool hashed = !compact && options.hashed;
  std::string out;
  // The first word is the plain count in the compact layout. Otherwise it is the count with
  // 0x80000000 for a hashed directory or 0x01000000 for a plain one.
  PutU32(&out,
         compact ? static_cast<uint32_t>(count) : static_cast<uint32_t>(count) | (hashed ? 0x80000000u : 0x01000000u));
  // Reserves 32 bytes per member for the compact directory, filled in once offsets are known.
  if (compact) out.append(count * 32, '\0');

  std::vector<MemberReport> written(count);
  for (size_t i = 0; i < count; ++i) {
    const MemberInput& m = members[i];
    const std::string& data = m.data;
    // The bytes for each choice; a stored form that a reader would take for a packed one is
    // written as RLE0 mode 0 instead.
    auto stored_form = [&](Packing* packing) -> std::string {
      if (StartsWithTag(data)) {
        *packing = Packing::kRle0;
        return EncodeRle0(data, false);
      }
      *packing = Packing::kStored;
      return data;
    };
    Packing used = Packing::kStored;
    std::string bytes;
    if (data.empty()) {
      // An empty member writes no bytes but still gets four zero bytes of padding below.
      used = Packing::kStored;  // nothing to pack; an empty packed member gains nothing
    } else if (m.packing == Packing::kStored) {
      bytes = stored_form(&used);
    } else if (m.packing == Packing::kZlc2) {
      bytes = EncodeZlc2(data);
      used = Packing::kZlc2;
    } else if (m.packing == Packing::kRle0) {
      bytes = EncodeRle0(data);
      used = Packing::kRle0;
    } else {
      // For auto, ZLC2 and then RLE0 replace the best form so far only when strictly smaller, so
      // ties keep the simpler form. Example: ten distinct bytes give stored 10, ZLC2 20 and RLE0
      // 35, so stored wins.
      bytes = stored_form(&used);
      std::string zlc2 = EncodeZlc2(data);
      if (zlc2.size() < bytes.size()) {
        bytes = std::move(zlc2);
        used = Packing::kZlc2;
      }
      std::string rle = EncodeRle0(data);
      if (rle.size() < bytes.size()) {
        bytes = std::move(rle);
        used = Packing::kRle0;
      }
    }
    // The extra 4 covers the padding a short stored member may get.
    if (out.size() + bytes.size() + 4 > 0xFFFFFFFFu) return fail("archive larger than 4 GB");
    MemberReport& r = written[i];
    r.name = m.name;
    r.offset = static_cast<uint32_t>(out.size());
    r.packed_size = static_cast<uint32_t>(bytes.size());
    r.unpacked_size = static_cast<uint32_t>(data.size());
    r.packing = used;
    out.append(bytes);
    // Packed forms are at least 9 bytes long, so only stored members can need padding. The padding
    // is not counted in packed_size.
    if (used == Packing::kStored && bytes.size() < 4) out.append(4 - bytes.size(), '\0');
  }

  // One directory entry: the offset, the packed size and the name zero-padded to 24 bytes, 32
  // bytes in all. With the hash, the name's 16-bit hash follows little-endian with two zero bytes,
  // making 36.
  auto entry_bytes = [&](const MemberReport& r, bool with_hash) {
    std::string e;
    PutU32(&e, r.offset);
    PutU32(&e, r.packed_size);
    std::string name = r.name;
    name.resize(24, '\0');
    e.append(name);
    if (with_hash) {
      uint16_t h = CFPK::HashName(r.name.c_str());
      e.push_back(static_cast<char>(h & 0xFF));
      e.push_back(static_cast<char>(h >> 8));
      e.append(2, '\0');
    }
    return e;
  };

  if (compact) {
    for (size_t i = 0; i < count; ++i) out.replace(4 + 32 * i, 32, entry_bytes(written[i], false));
  } else {
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    if (hashed) {
      // A hashed directory is sorted by name hash; stable_sort keeps input order among equal
      // hashes.
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CFPK::HashName(written[a].name.c_str()) < CFPK::HashName(written[b].name.c_str());
      });
    }
    uint32_t key = 0;
    // A plain directory records key 0.
    if (hashed) key = options.key ? *options.key : std::random_device{}();
    // count * 36 bytes of entries plus 8 for the key and the directory offset.
    if (out.size() + count * 36 + 8 > 0xFFFFFFFFu) return fail("archive larger than 4 GB");
    uint32_t directory_offset = static_cast<uint32_t>(out.size());
    for (size_t i : order) {
      std::string e = entry_bytes(written[i], true);
      if (hashed) {
        // All nine 32-bit words of the 36-byte entry are XORed with the key, the hash field
        // included.
        for (int w = 0; w < 9; ++w) {
          uint32_t v;
          std::memcpy(&v, e.data() + 4 * w, 4);
          v ^= key;
          std::memcpy(e.data() + 4 * w, &v, 4);
        }
      }
      out.append(e);
    }
    PutU32(&out, key);
    PutU32(&out, directory_offset);
  }

  // The outputs are written only on success, and either pointer may be null.
  if (archive) *archive = std::move(out);
  if (report) *report = std::move(written);
  return true;
}

}  // namespace fpk
