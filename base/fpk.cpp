// CFPK: reads members of .fpk archives (stored, ZLC2, RLE0) or, in direct-access mode, plain files.
// Every count, offset and size taken from the archive is checked against the archive's own size
// before it is used to allocate or to read, so a damaged archive fails instead of misbehaving.
#include "base/fpk.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/debug_trace.h"
#include "platform/system/codepage.h"

namespace {

// "直接アクセスモード": the name an archive reports when it reads loose files.
constexpr const char kDirectAccessName[] = "\x92\xBC\x90\xDA\x83\x41\x83\x4E\x83\x5A\x83\x58\x83\x82\x81\x5B\x83\x68";
constexpr int64_t kMaxInt32 = 0x7FFFFFFF;

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void CopyName(char (&dest)[256], const char* src) {
  std::snprintf(dest, sizeof dest, "%s", src ? src : "");
}

// Not zeroed: every user fills the bytes before reading them (the ZLC2 history is cleared on restart).
template <typename T>
std::unique_ptr<T[]> AllocateArray(size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

uint8_t FoldAscii(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// The largest output an RLE0 stream of `packed` bytes can give: a 3-byte unit repeated 65 times
// costs 4 bytes; a shorter tail gives at most a 2-byte unit repeated 65 times.
int64_t MaxRleOutput(int64_t packed) {
  return packed / 4 * 195 + 130;
}

}  // namespace

CFPK::CFPK() = default;

CFPK::~CFPK() {
  Close();
  Delete();
}

uint16_t CFPK::HashName(const char* name) {
  unsigned char buffer[25] = {};
  if (name != nullptr) {
    for (int i = 0; i < 24 && name[i] != 0; ++i) buffer[i] = static_cast<unsigned char>(name[i]);
  }
  int32_t sum = 0;
  for (int i = 0; i < 23 && buffer[i] != 0; ++i) {
    sum += static_cast<int8_t>(FoldAscii(buffer[i])) * (i + 1);
  }
  return static_cast<uint16_t>(sum);
}

void CFPK::UnmaskEntries(FpkDirEntry* entries, uint32_t count, uint32_t key) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t words[9];
    std::memcpy(words, &entries[i], sizeof words);
    for (uint32_t& w : words) w ^= key;
    std::memcpy(&entries[i], words, sizeof words);
  }
}

bool CFPK::NameEquals(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(a);
  const auto* q = reinterpret_cast<const uint8_t*>(b);
  for (;;) {
    if (FoldAscii(*p) != FoldAscii(*q)) return false;
    if (*p == 0) return true;
    if (plat::IsDBCSLeadByte(*p)) {
      // The lead bytes are equal (they are never letters); the trail byte must match exactly.
      ++p;
      ++q;
      if (*p != *q) return false;
      if (*p == 0) return true;
    }
    ++p;
    ++q;
  }
}

bool CFPK::Create(const char* archive_path) {
  // A reader reused without Delete would otherwise leak its directory and keep its file.
  if (file_.IsOpen() || direct_access_ || directory_ != nullptr) Delete();
  if (archive_path == nullptr || *archive_path == 0) {
    CopyName(archive_name_, kDirectAccessName);
    direct_access_ = 1;
    return true;
  }
  direct_access_ = 0;
  hashed_ = 0;

  bool ok = false;
  bool masked = false;
  uint32_t count = 0;
  FpkDirEntry* entries = nullptr;
  do {
    archive_position_ = -1;
    if (!file_.Open(archive_path, plat::OpenMode::kOpenExisting, false)) break;
    int64_t size = file_.Size();
    if (size < 4) break;
    uint8_t word[4];
    if (!ReadAt(0, word, 4)) break;
    uint32_t count_word = LoadU32(word);
    int64_t entry_size = 32;
    int64_t directory_offset = 4;
    if ((count_word >> 24) != 0) {
      entry_size = 36;
      count = count_word & 0x00FFFFFF;
      masked = (count_word & 0x80000000u) != 0;
      uint8_t trailer[8];
      if (size < 12 || !ReadAt(size - 8, trailer, 8)) break;
      directory_offset = LoadU32(trailer + 4);
      uint32_t key = LoadU32(trailer);
      // The key is only needed while the directory is read.
      if (directory_offset + static_cast<int64_t>(count) * entry_size > size) break;
      entries = count ? new (std::nothrow) FpkDirEntry[count] : nullptr;
      if (count && entries == nullptr) break;
      std::unique_ptr<uint8_t[]> raw = AllocateArray<uint8_t>(static_cast<size_t>(count) * entry_size);
      if (!raw || !ReadAt(directory_offset, raw.get(), static_cast<int64_t>(count) * entry_size)) break;
      if (count != 0) std::memcpy(entries, raw.get(), static_cast<size_t>(count) * 36);
      if (masked) {
        UnmaskEntries(entries, count, key);
      } else {
        for (uint32_t i = 0; i < count; ++i) {
          entries[i].hash = 0;
          entries[i].reserved = 0;
        }
      }
    } else {
      count = count_word;
      // No member, yet more than the count: zeros where an archive was (a damaged or sparse file),
      // which would pass for an empty archive and leave every look-up failing without a cause.
      if (count == 0 && size > 4) break;
      if (directory_offset + static_cast<int64_t>(count) * entry_size > size) break;
      entries = count ? new (std::nothrow) FpkDirEntry[count] : nullptr;
      if (count && entries == nullptr) break;
      std::unique_ptr<uint8_t[]> raw = AllocateArray<uint8_t>(static_cast<size_t>(count) * entry_size);
      if (!raw || !ReadAt(directory_offset, raw.get(), static_cast<int64_t>(count) * entry_size)) break;
      for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(&entries[i], raw.get() + static_cast<size_t>(i) * 32, 32);
        entries[i].hash = 0;
        entries[i].reserved = 0;
      }
    }
    archive_size_ = size;
    ok = true;
  } while (false);

  if (!ok) {
    if (file_.IsOpen()) plat::NoteReadFault(plat::MapPath(archive_path), "it is no archive the game can read");
    delete[] entries;
    file_.Close();
    archive_size_ = 0;
    DebugTrace("失敗：CFPK::Create オープンに失敗 (%s)\n", archive_path);
    return false;
  }
  CopyName(archive_name_, archive_path);
  directory_ = entries;
  member_count_ = static_cast<int32_t>(count);
  hashed_ = masked ? 1 : 0;
  current_entry_ = -1;
  DebugTrace("情報：CFPK::Create 成功 (%s)\n", archive_name_);
  return true;
}

void CFPK::Delete() {
  if (direct_access_) {
    DebugTrace("情報：CFPK::Delete 破棄 (%s)\n", archive_name_);
    if (file_.IsOpen()) {
      DebugTrace("警告：CFPK::Delete クローズされていないファイルがある [%s] (%s)\n", member_name_, archive_name_);
      Close();
    }
    direct_access_ = 0;
    archive_name_[0] = 0;
    return;
  }
  if (!file_.IsOpen() && directory_ == nullptr) return;
  DebugTrace("情報：CFPK::Delete 破棄 (%s)\n", archive_name_);
  if (current_entry_ >= 0) {
    DebugTrace("警告：CFPK::Delete クローズされていないファイルがある [%s] (%s)\n", member_name_, archive_name_);
    Close();
  }
  FreeMemberBuffers();
  file_.Close();
  delete[] directory_;
  directory_ = nullptr;
  member_count_ = 0;
  hashed_ = 0;
  archive_size_ = 0;
  archive_name_[0] = 0;
  current_entry_ = -1;
}

int32_t CFPK::_SearchFile(const char* name) {
  uint16_t h = HashName(name);
  // An entry whose name fills all 24 bytes without a terminator is damaged and never matches.
  auto matches = [&](int32_t i) {
    return std::memchr(directory_[i].name, 0, 24) && NameEquals(directory_[i].name, name);
  };
  if (hashed_ && member_count_ > 0) {
    int32_t lo = 0, hi = member_count_ - 1, mid = 0;
    for (;;) {
      mid = lo + (hi - lo) / 2;
      if (directory_[mid].hash == h || lo >= hi) break;
      if (directory_[mid].hash < h) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    if (directory_[mid].hash == h) {
      int32_t first = mid;
      while (first > lo && directory_[first - 1].hash == h) --first;
      for (int32_t i = first; i <= hi && i < member_count_; ++i) {
        if (directory_[i].hash != h) break;
        if (matches(i)) return i;
      }
    }
  }
  for (int32_t i = 0; i < member_count_; ++i) {
    if (hashed_ && directory_[i].hash != h) continue;
    if (matches(i)) return i;
  }
  DebugTrace("警告：CFPK::_SearchFile 指定のファイルは存在しない [%s] (%s)\n", name, archive_name_);
  return -1;
}

int64_t CFPK::ReadArchive(int64_t offset, void* buffer, int64_t count) {
  // Sequential reads skip the seek: the archive's position is known.
  if (offset != archive_position_ && !file_.Seek(offset, plat::SeekOrigin::kBegin)) {
    archive_position_ = -1;
    return -1;
  }
  int64_t got = file_.Read(buffer, count);
  archive_position_ = got < 0 ? -1 : offset + got;
  return got;
}

bool CFPK::ReadAt(int64_t offset, void* buffer, int64_t count) {
  return ReadArchive(offset, buffer, count) == count;
}

int32_t CFPK::ReadPackMethod(const FpkDirEntry& entry) {
  // Only bytes inside the member count: a short stored member is never taken for a packed one
  // because of what follows it in the file.
  uint8_t head[8];
  if (entry.size < 4 || !ReadAt(entry.offset, head, 4)) return 0;
  if (std::memcmp(head, "ZLC2", 4) == 0 && entry.size >= 8) {
    if (!ReadAt(static_cast<int64_t>(entry.offset) + 4, head + 4, 4)) return 0;
    uint32_t unpacked = LoadU32(head + 4);
    unpacked_size_ = unpacked > kMaxInt32 ? -1 : static_cast<int32_t>(unpacked);
    return 1;
  }
  if (std::memcmp(head, "RLE0", 4) == 0 && entry.size >= sizeof(FpkRleHeader)) {
    if (!ReadAt(entry.offset, &rle_header_, sizeof rle_header_)) return 0;
    return 2;
  }
  return 0;
}

bool CFPK::OpenDirect(const char* path) {
  if (file_.IsOpen()) {
    DebugTrace("警告：CFPK::Open Close(%s)してからOpenしろ [%s] (%s)\n", member_name_, path ? path : "", archive_name_);
    Close();
  }
  if (path == nullptr || !file_.Open(path, plat::OpenMode::kOpenExisting, false)) {
    DebugTrace("失敗：CFPK::Open 指定のファイルを開けない [%s] (%s)\n", path ? path : "", archive_name_);
    return false;
  }
  CopyName(member_name_, path);
  DebugTrace("情報：CFPK::Open ファイルをオープンした [%s] (%s)\n", member_name_, archive_name_);
  return true;
}

bool CFPK::Open(const char* member_name) {
  if (direct_access_) return OpenDirect(member_name);
  bool ok = false;
  if (file_.IsOpen() && member_name != nullptr) {
    Close();
    int32_t index = _SearchFile(member_name);
    if (index >= 0) {
      const FpkDirEntry& entry = directory_[index];
      member_begin_ = entry.offset;
      member_end_ = member_begin_ + entry.size;
      // A member that claims bytes past the end of the archive is damaged.
      if (member_end_ <= archive_size_) {
        current_entry_ = index;
        pack_method_ = ReadPackMethod(entry);
        switch (pack_method_) {
          case 1:
            ok = PrepareLzss();
            break;
          case 2:
            ok = PrepareRle();
            break;
          default:
            ok = PrepareStored();
            break;
        }
      }
    }
  }
  if (!ok) {
    FreeMemberBuffers();
    DebugTrace("失敗：CFPK::Open 指定のファイルを開けない [%s] (%s)\n", member_name ? member_name : "", archive_name_);
    return false;
  }
  CopyName(member_name_, member_name);
  DebugTrace("情報：CFPK::Open ファイルをオープンした [%s] (%s)\n", member_name_, archive_name_);
  return true;
}

bool CFPK::PrepareStored() {
  output_area_ = AllocateArray<uint8_t>(kHistorySize + kChunkSize);
  if (!output_area_) return false;
  unpacked_size_ = static_cast<int32_t>(std::min<int64_t>(member_end_ - member_begin_, kMaxInt32));
  position_ = 0;
  next_file_offset_ = member_begin_;
  // An empty member has nothing to read ahead and opens all the same.
  return FillStoredCache() || unpacked_size_ == 0;
}

bool CFPK::FillStoredCache() {
  output_position_ = 0;
  output_fill_ = 0;
  int64_t want = std::min<int64_t>(kChunkSize, member_end_ - next_file_offset_);
  if (want <= 0) return false;
  int64_t got = ReadArchive(next_file_offset_, output_area_.get() + kHistorySize, want);
  if (got <= 0) return false;
  output_fill_ = static_cast<int32_t>(got);
  next_file_offset_ += got;
  return true;
}

bool CFPK::PrepareLzss() {
  if (unpacked_size_ < 0 || member_end_ - member_begin_ < 8) return false;
  input_ = AllocateArray<uint8_t>(kInputSize);
  output_area_ = AllocateArray<uint8_t>(kHistorySize + kChunkSize);
  if (!input_ || !output_area_) return false;
  RestartLzss();
  // A stream with no packed bytes is only valid for an empty member.
  return input_fill_ > 0 || unpacked_size_ == 0;
}

void CFPK::RestartLzss() {
  std::memset(output_area_.get(), 0, kHistorySize + kChunkSize);
  output_position_ = 0;
  output_fill_ = 0;
  input_position_ = 0;
  input_fill_ = 0;
  input_ended_ = false;
  next_file_offset_ = member_begin_ + 8;
  position_ = 0;
  RefillInput();
  flag_mask_ = 0xFF;
  have_flag_ = input_position_ < input_fill_;
  flag_byte_ = have_flag_ ? input_[input_position_++] : 0;
}

bool CFPK::RefillInput() {
  int32_t unread = input_fill_ - input_position_;
  if (unread > 0 && input_position_ > 0) std::memmove(input_.get(), input_.get() + input_position_, unread);
  input_position_ = 0;
  input_fill_ = unread;
  // The packed stream ends with the member; what follows it in the file is not part of it.
  int64_t want = std::min<int64_t>(kInputSize - unread, member_end_ - next_file_offset_);
  int64_t got = 0;
  if (want > 0) got = ReadArchive(next_file_offset_, input_.get() + unread, want);
  if (got <= 0) {
    input_ended_ = true;
    return false;
  }
  input_fill_ += static_cast<int32_t>(got);
  next_file_offset_ += got;
  return true;
}

bool CFPK::PrepareRle() {
  const FpkRleHeader& h = rle_header_;
  if (std::memcmp(h.magic, "RLE0", 4) != 0 || (h.mode != 0 && h.mode != 1)) return false;
  // Sizes are checked against what the member can hold before anything is allocated.
  int64_t room = member_end_ - member_begin_ - static_cast<int64_t>(sizeof(FpkRleHeader));
  int64_t packed = h.packed_size, unpacked = h.unpacked_size;
  if (packed > room || unpacked > kMaxInt32) return false;
  if (unpacked > (h.mode == 0 ? packed : MaxRleOutput(packed))) return false;
  std::unique_ptr<uint8_t[]> packed_bytes = AllocateArray<uint8_t>(static_cast<size_t>(packed));
  rle_buffer_ = AllocateArray<uint8_t>(static_cast<size_t>(unpacked));
  if (!packed_bytes || !rle_buffer_) return false;
  if (!ReadAt(member_begin_ + static_cast<int64_t>(sizeof(FpkRleHeader)), packed_bytes.get(), packed)) return false;
  if (!DecodeRle(h, packed_bytes.get(), rle_buffer_.get())) return false;
  rle_size_ = static_cast<int32_t>(unpacked);
  unpacked_size_ = rle_size_;
  position_ = 0;
  return true;
}

bool CFPK::DecodeRle(const FpkRleHeader& header, const uint8_t* packed, uint8_t* out) {
  if (std::memcmp(header.magic, "RLE0", 4) != 0) return false;
  const uint32_t in_size = header.packed_size;
  const uint32_t out_size = header.unpacked_size;
  if (header.mode == 0) {
    if (out_size > in_size) return false;
    if (out_size) std::memcpy(out, packed, out_size);
    return true;
  }
  if (header.mode != 1) return false;
  uint32_t ip = 0, op = 0;
  while (ip < in_size && op < out_size) {
    uint8_t control = packed[ip++];
    uint32_t n = control & 63;
    if (n == 0) n = 64;
    uint32_t left = out_size - op;
    uint32_t kind = control >> 6;
    if (kind == 0) {
      uint32_t take = std::min(n, left);
      if (in_size - ip < take) return false;
      std::memcpy(out + op, packed + ip, take);
      op += take;
      ip += std::min(n, in_size - ip);
      continue;
    }
    uint32_t unit = kind;  // 1, 2 or 3 bytes repeated n + 1 times
    if (in_size - ip < unit) return false;
    uint32_t total = std::min(unit * (n + 1), left);
    if (unit == 1) {
      std::memset(out + op, packed[ip], total);
    } else {
      for (uint32_t i = 0; i < total; ++i) out[op + i] = packed[ip + i % unit];
    }
    op += total;
    ip += unit;
  }
  // A stream that ends before the output is full would leave bytes undefined.
  return op == out_size;
}

void CFPK::FreeMemberBuffers() {
  rle_buffer_.reset();
  rle_size_ = 0;
  input_.reset();
  output_area_.reset();
  output_position_ = output_fill_ = 0;
  input_position_ = input_fill_ = 0;
  input_ended_ = false;
  have_flag_ = false;
  member_name_[0] = 0;
  current_entry_ = -1;
  pack_method_ = 0;
  unpacked_size_ = 0;
  position_ = 0;
  member_begin_ = member_end_ = 0;
}

void CFPK::Close() {
  if (!file_.IsOpen()) return;
  DebugTrace("情報：CFPK::Close ファイルをクローズ [%s] (%s)\n", member_name_, archive_name_);
  if (direct_access_) {
    file_.Close();
    member_name_[0] = 0;
    return;
  }
  FreeMemberBuffers();
}

int32_t CFPK::Read(void* buffer, int32_t count) {
  if (!file_.IsOpen()) {
    DebugTrace("失敗：CFPK::Read ファイルがオープンされていない (%s)\n", archive_name_);
    return 0;
  }
  if (buffer == nullptr || count <= 0) return 0;
  if (direct_access_) {
    int64_t got = file_.Read(buffer, count);
    return got > 0 ? static_cast<int32_t>(got) : 0;
  }
  if (current_entry_ < 0) return 0;
  int32_t left = unpacked_size_ - position_;
  if (count > left) count = left;
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  switch (pack_method_) {
    case 1:
      done = ReadLzss(out, count);
      break;
    case 2:
      std::memcpy(out, rle_buffer_.get() + position_, count);
      done = count;
      break;
    default:
      done = ReadStored(out, count);
      break;
  }
  position_ += done;
  return done;
}

int32_t CFPK::ReadStored(uint8_t* out, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    if (output_position_ < output_fill_) {
      int32_t n = std::min(count - done, output_fill_ - output_position_);
      std::memcpy(out + done, output_area_.get() + kHistorySize + output_position_, n);
      output_position_ += n;
      done += n;
      continue;
    }
    int32_t want = count - done;
    if (want >= kChunkSize) {
      // A large request goes straight to the caller's buffer instead of through the cache.
      int64_t got = ReadArchive(next_file_offset_, out + done, want);
      if (got <= 0) break;
      next_file_offset_ += got;
      done += static_cast<int32_t>(got);
      continue;
    }
    if (!FillStoredCache()) break;
  }
  return done;
}

int32_t CFPK::ReadLzss(uint8_t* out, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    if (output_position_ >= output_fill_ && done >= kHistorySize && count - done >= kChunkSize) {
      // A large read decodes straight into the caller's buffer, whose last 4096 bytes are the
      // history, instead of decoding into the output buffer and copying from there.
      const int32_t made = DecodeLzss(out + done, count - done);
      if (made <= 0) break;
      done += made;
      std::memcpy(output_area_.get(), out + done - kHistorySize, kHistorySize);
      output_position_ = 0;
      output_fill_ = 0;
      continue;
    }
    if (output_position_ >= output_fill_) {
      // Keep the last 4096 decoded bytes as the history of the next chunk.
      std::memmove(output_area_.get(), output_area_.get() + output_fill_, kHistorySize);
      output_position_ = 0;
      output_fill_ = 0;
      int32_t made = DecodeLzssChunk();
      if (made <= 0) break;
      output_fill_ = made;
    }
    int32_t n = std::min(count - done, output_fill_ - output_position_);
    std::memcpy(out + done, output_area_.get() + kHistorySize + output_position_, n);
    output_position_ += n;
    done += n;
  }
  return done;
}

int32_t CFPK::DecodeLzssChunk() {
  return DecodeLzss(output_area_.get() + kHistorySize, kChunkSize);
}

namespace {

inline void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t w;
  std::memcpy(&w, from, 8);
  std::memcpy(to, &w, 8);
}

}  // namespace

int32_t CFPK::DecodeLzss(uint8_t* const out_begin, int32_t room) {
  // Each item writes at most 18 bytes; the copies below may write up to 24 (the rest is
  // overwritten later), so decoding stops while more than 24 bytes of room remain.
  uint8_t* const out_limit = out_begin + room - 24;
  uint8_t* out = out_begin;
  const uint8_t* in = input_.get() + input_position_;
  const uint8_t* in_end = input_.get() + input_fill_;
  uint8_t flags = flag_byte_;
  uint8_t mask = flag_mask_;
  bool have_flag = have_flag_;

  // A back-reference: 4096 bytes before `out` are always readable (the history area, or the
  // caller's own earlier bytes), so the source never leaves the buffer.
  auto copy_match = [&](uint32_t b0, uint32_t b1) {
    uint32_t distance = ((b1 >> 4) << 8) | b0;
    if (distance == 0) distance = 4096;
    uint32_t length = (b1 & 15) + 3;
    const uint8_t* src = out - distance;
    if (distance >= 8) {
      Copy8(out, src);
      Copy8(out + 8, src + 8);
      Copy8(out + 16, src + 16);
    } else if (distance == 1) {
      const uint64_t fill = src[0] * 0x0101010101010101ull;
      std::memcpy(out, &fill, 8);
      std::memcpy(out + 8, &fill, 8);
      std::memcpy(out + 16, &fill, 8);
    } else {
      for (uint32_t i = 0; i < length; ++i) out[i] = src[i];
    }
    out += length;
  };

  while (out < out_limit && have_flag) {
    if (in_end - in < 64 && !input_ended_) {
      input_position_ = static_cast<int32_t>(in - input_.get());
      RefillInput();
      in = input_.get() + input_position_;
      in_end = input_.get() + input_fill_;
    }
    if (mask == 0xFF && in_end - in >= 48 && out_limit - out > 8 * 18) {
      // A whole group of eight items fits: no bounds checks inside. A run of literals is one
      // 8-byte copy; each reference is copied in 8-byte words with no branch on its distance but
      // for the rare ones that read their own bytes. Branches on the kind of each item would be
      // mispredicted about as often as the data changes between literals and references.
      uint32_t rest = uint32_t{flags} << 24;
      int items = 8;
      for (;;) {
        const int literals = std::min(std::countl_zero(rest), items);
        Copy8(out, in);
        out += literals;
        in += literals;
        items -= literals;
        if (items == 0) break;
        const uint32_t b0 = in[0], b1 = in[1];
        const uint32_t distance = (((((b1 >> 4) << 8) | b0) - 1) & 0xFFF) + 1;
        if (distance - 2 < 22) {
          copy_match(b0, b1);
        } else {
          // A run of one byte repeats it; any other source lies 24 bytes or more behind, so all
          // of it is read before anything is written.
          const uint64_t run = 0 - static_cast<uint64_t>(distance == 1);
          const uint8_t* src = distance == 1 ? in : out - distance;
          const uint64_t fill = (out[-1] * 0x0101010101010101ull) & run;
          uint64_t w0, w1, w2;
          std::memcpy(&w0, src, 8);
          std::memcpy(&w1, src + 8, 8);
          std::memcpy(&w2, src + 16, 8);
          w0 = (w0 & ~run) | fill;
          w1 = (w1 & ~run) | fill;
          w2 = (w2 & ~run) | fill;
          std::memcpy(out, &w0, 8);
          std::memcpy(out + 8, &w1, 8);
          std::memcpy(out + 16, &w2, 8);
          out += (b1 & 15) + 3;
        }
        in += 2;
        rest <<= literals + 1;
        if (--items == 0) break;
      }
      flags = *in++;
      continue;
    }
    // One item with full checks (chunk end, stream end, or a group begun in an earlier chunk).
    if (flags & 0x80) {
      if (in_end - in < 2) {
        have_flag = false;
        break;
      }
      copy_match(in[0], in[1]);
      in += 2;
    } else {
      if (in_end - in < 1) {
        have_flag = false;
        break;
      }
      *out++ = *in++;
    }
    flags <<= 1;
    mask <<= 1;
    if (mask == 0) {
      mask = 0xFF;
      if (in == in_end && !input_ended_) {
        input_position_ = static_cast<int32_t>(in - input_.get());
        RefillInput();
        in = input_.get() + input_position_;
        in_end = input_.get() + input_fill_;
      }
      if (in < in_end) {
        flags = *in++;
      } else {
        have_flag = false;
      }
    }
  }
  input_position_ = static_cast<int32_t>(in - input_.get());
  flag_byte_ = flags;
  flag_mask_ = mask;
  have_flag_ = have_flag;
  return static_cast<int32_t>(out - out_begin);
}

bool CFPK::SkipLzss(int64_t count) {
  while (count > 0) {
    int32_t left = unpacked_size_ - position_;
    if (left <= 0) return false;
    if (output_position_ >= output_fill_) {
      std::memmove(output_area_.get(), output_area_.get() + output_fill_, kHistorySize);
      output_position_ = 0;
      output_fill_ = 0;
      int32_t made = DecodeLzssChunk();
      if (made <= 0) return false;
      output_fill_ = made;
    }
    int64_t n = std::min<int64_t>({count, output_fill_ - output_position_, left});
    output_position_ += static_cast<int32_t>(n);
    position_ += static_cast<int32_t>(n);
    count -= n;
  }
  return true;
}

bool CFPK::Seek(int32_t origin, int32_t offset) {
  if (!file_.IsOpen()) {
    DebugTrace("失敗：CFPK::Seek ファイルがオープンされていない (%s)\n", archive_name_);
    return false;
  }
  if (direct_access_) {
    bool ok = origin >= 0 && origin <= 2 && file_.Seek(offset, static_cast<plat::SeekOrigin>(origin));
    if (!ok) DebugTrace("失敗：CFPK::Seek シーク失敗 [%s] (%s)\n", member_name_, archive_name_);
    return ok;
  }
  if (current_entry_ < 0) return false;
  if (pack_method_ == 1) {
    if (offset < 0) return false;
    if (origin == 0) {
      RestartLzss();
      return SkipLzss(offset);
    }
    if (origin == 1) return SkipLzss(offset);
    DebugTrace("警告：CFPK::Seek 不正なパラメータ %d (%s)\n", origin, archive_name_);
    return false;
  }
  int64_t target;
  switch (origin) {
    case 0:
      target = offset;
      break;
    case 1:
      target = static_cast<int64_t>(position_) + offset;
      break;
    case 2:
      target = static_cast<int64_t>(unpacked_size_) + offset;
      break;
    default:
      DebugTrace("警告：CFPK::Seek 不正なパラメータ %d (%s)\n", origin, archive_name_);
      return false;
  }
  if (target < 0 || target > unpacked_size_) {
    DebugTrace("警告：CFPK::Seek 範囲外へのシーク (%s)\n", archive_name_);
    return false;
  }
  position_ = static_cast<int32_t>(target);
  if (pack_method_ == 2) return true;
  next_file_offset_ = member_begin_ + target;
  return FillStoredCache() || target == unpacked_size_;
}

int32_t CFPK::GetFileSize() {
  if (!file_.IsOpen()) return 0;
  if (direct_access_) return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(file_.Size(), 0), kMaxInt32));
  return current_entry_ >= 0 ? unpacked_size_ : 0;
}

int32_t CFPK::GetFilePosition() {
  if (!file_.IsOpen()) {
    DebugTrace("失敗：CFPK::GetFilePosition ファイルがオープンされていない (%s)\n", archive_name_);
    return -1;
  }
  if (direct_access_) {
    int64_t pos = file_.Tell();
    return pos < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(pos, kMaxInt32));
  }
  if (current_entry_ < 0 || pack_method_ == 1) return -1;
  return position_;
}
