// CFPK: the archive reader. One archive, one open member at a time; stored, ZLC2 and RLE0 members;
// without an archive name it reads plain files by path (direct-access mode).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/system/file.h"

#pragma pack(push, 1)
// One directory entry, 36 bytes in memory whatever the layout in the file.
struct FpkDirEntry {
  uint32_t offset;
  uint32_t size;
  char name[24];
  uint16_t hash;
  uint16_t reserved;
};
static_assert(sizeof(FpkDirEntry) == 36);

struct FpkRleHeader {
  char magic[4];
  uint32_t reserved0;
  uint32_t packed_size;
  uint32_t unpacked_size;
  uint32_t mode;
  uint32_t reserved1;
};
static_assert(sizeof(FpkRleHeader) == 24);
#pragma pack(pop)

class CFPK {
 public:
  CFPK();
  virtual ~CFPK();
  CFPK(const CFPK&) = delete;
  CFPK& operator=(const CFPK&) = delete;

  bool Create(const char* archive_path);
  void Delete();
  bool Open(const char* member_name);
  void Close();
  int32_t Read(void* buffer, int32_t count);
  bool Seek(int32_t origin, int32_t offset);
  int32_t GetFileSize();
  int32_t GetFilePosition();

  static uint16_t HashName(const char* name);

  // The packing of the open member: 0 stored, 1 ZLC2, 2 RLE0.
  int32_t GetPackMethod() const { return pack_method_; }
  bool IsDirectAccess() const { return direct_access_ != 0; }
  int32_t GetMemberCount() const { return member_count_; }
  // The directory as read. In a damaged archive a name may fill all 24 bytes without a terminator.
  const FpkDirEntry* GetDirectory() const { return directory_; }

  // RLE0 decoding of `packed` (packed_size bytes) into `out` (unpacked_size bytes). Refuses a wrong
  // magic or mode, and a packed stream that ends before the output is full.
  static bool DecodeRle(const FpkRleHeader& header, const uint8_t* packed, uint8_t* out);

  // True when two member names are equal without regard to ASCII case. The second byte of a
  // double-byte character is compared as it stands, so distinct Shift-JIS characters stay distinct.
  static bool NameEquals(const char* a, const char* b);

  // Sizes of the decoder's areas; a ZLC2 back-reference reaches at most kHistorySize bytes back.
  static constexpr int32_t kHistorySize = 4096;
  static constexpr int32_t kChunkSize = 65536;
  static constexpr int32_t kInputSize = 65536;

 private:
  int32_t _SearchFile(const char* name);
  int32_t DecodeLzssChunk();
  // Decodes into [out, out + room) (up to 24 bytes short of its end), the 4096 bytes before `out`
  // being the history; the bytes produced.
  int32_t DecodeLzss(uint8_t* out, int32_t room);
  int32_t ReadPackMethod(const FpkDirEntry& entry);
  bool OpenDirect(const char* path);
  bool PrepareStored();
  bool PrepareLzss();
  bool PrepareRle();
  void RestartLzss();
  bool FillStoredCache();
  bool RefillInput();
  int32_t ReadStored(uint8_t* out, int32_t count);
  int32_t ReadLzss(uint8_t* out, int32_t count);
  bool SkipLzss(int64_t count);
  bool ReadAt(int64_t offset, void* buffer, int64_t count);
  int64_t ReadArchive(int64_t offset, void* buffer, int64_t count);
  void FreeMemberBuffers();

  uint8_t direct_access_ = 0;
  uint8_t hashed_ = 0;
  int32_t pack_method_ = 0;
  char archive_name_[256] = {};
  char member_name_[256] = {};
  plat::File file_;
  int32_t member_count_ = 0;
  FpkDirEntry* directory_ = nullptr;
  int32_t current_entry_ = -1;

  int64_t archive_size_ = 0;
  int64_t archive_position_ = -1;  // where the archive file stands, -1 when not known
  int64_t member_begin_ = 0;       // file offset of the open member's first byte
  int64_t member_end_ = 0;         // file offset just past the open member
  int32_t unpacked_size_ = 0;
  int32_t position_ = 0;

  // RLE0: the whole unpacked member.
  std::unique_ptr<uint8_t[]> rle_buffer_;
  int32_t rle_size_ = 0;
  FpkRleHeader rle_header_ = {};

  // History followed by the output buffer. For stored members the output buffer caches the file.
  std::unique_ptr<uint8_t[]> output_area_;
  int32_t output_position_ = 0;
  int32_t output_fill_ = 0;
  int64_t next_file_offset_ = 0;  // archive offset of the byte after what has been buffered

  // ZLC2 packed input.
  std::unique_ptr<uint8_t[]> input_;
  int32_t input_position_ = 0;
  int32_t input_fill_ = 0;
  bool input_ended_ = false;  // the packed stream has no more bytes in the file
  uint8_t flag_byte_ = 0;
  uint8_t flag_mask_ = 0;
  bool have_flag_ = false;  // false once the packed stream ended where a flag byte was due
};
