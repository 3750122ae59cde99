// CFPK: the archive reader. One archive, one open member at a time; stored, ZLC2 and RLE0 members;
// without an archive name it reads plain files by path (direct-access mode).
#pragma once

#include <cstdint>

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
  const FpkDirEntry* GetDirectory() const { return directory_; }

  // RLE0 decoding of `packed` (packed_size bytes) into `out` (unpacked_size bytes).
  static bool DecodeRle(const FpkRleHeader& header, const uint8_t* packed, uint8_t* out);

 private:
  int32_t _SearchFile(const char* name);
  int32_t DecodeLzssChunk();
  // ... further private state as the implementation needs it

  uint8_t direct_access_ = 0;
  uint8_t hashed_ = 0;
  int32_t pack_method_ = 0;
  char archive_name_[256] = {};
  char member_name_[256] = {};
  plat::File file_;
  int32_t member_count_ = 0;
  FpkDirEntry* directory_ = nullptr;
  int32_t current_entry_ = -1;
};
