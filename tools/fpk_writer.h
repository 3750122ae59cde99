// The .fpk packer: ZLC2 and RLE0 encoders and the archive builder used by `morvane-tool fpk` and by
// the tests. Every archive it writes reads back exactly through CFPK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fpk {

enum class Packing { kAuto, kStored, kZlc2, kRle0 };

enum class Layout {
  kCompact,  // count word, 32-byte entries right after it, then the members
  kTrailer,  // members, then 36-byte entries; key and directory offset in the last 8 bytes
};

struct WriteOptions {
  Layout layout = Layout::kTrailer;
  // Masked and sorted by name hash (trailer layout only).
  bool hashed = true;
  // The masking key; drawn at random per archive when not given.
  std::optional<uint32_t> key;
};

struct MemberInput {
  std::string name;  // Shift-JIS, at most 23 bytes
  std::string data;
  Packing packing = Packing::kAuto;
};

// What was written for one member, in input order.
struct MemberReport {
  std::string name;
  uint32_t offset = 0;
  uint32_t packed_size = 0;
  uint32_t unpacked_size = 0;
  Packing packing = Packing::kStored;  // never kAuto
};

// "ZLC2", the unpacked size and the LZSS stream (hash-chain match search, 4096-byte window).
std::string EncodeZlc2(std::string_view data);
// An RLE0 header and its packed bytes; `coded` false stores the bytes behind the header (mode 0).
std::string EncodeRle0(std::string_view data, bool coded = true);

// Builds the archive in memory. False with a message in `error` when a name is empty, longer
// than 23 bytes, collides with another ignoring case, or the sizes do not fit the format.
bool BuildArchive(const std::vector<MemberInput>& members, const WriteOptions& options, std::string* archive,
                  std::vector<MemberReport>* report, std::string* error);

const char* PackingName(Packing packing);
std::optional<Packing> ParsePacking(std::string_view text);

}  // namespace fpk
