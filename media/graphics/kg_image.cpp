/*
 * Reads KG pictures and decodes them into 0xAARRGGBB pixels. LoadFromMemory checks the header and
 * the sizes, and RowFits checks every row in the table, before anything is allocated. Only then
 * are the row table and data copied into arrays of the object's own. Any failure leaves the image
 * empty through Free. DecodeRows then walks the runs from each row's offset with no further bounds
 * checks.
 */
#include "media/graphics/kg_image.h"

#include <cstring>
#include <new>
#include <vector>

#include "media/graphics/archive_member.h"

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kSpareBytes = 32;

uint32_t U16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True when the row starting at offset is made of runs that cover width pixels inside the data.
bool RowFits(const uint8_t* data, size_t size, uint32_t offset, uint32_t width) {
  size_t p = offset;
  uint32_t x = 0;
  while (x < width) {
    // Testing p against size first keeps size - p from wrapping; each run needs its alpha and
    // count bytes.
    if (p > size || size - p < 2) return false;
    const uint32_t alpha = data[p];
    // A count byte of 0 stands for 256, as the encoder writes it.
    const uint32_t count = data[p + 1] == 0 ? 256 : data[p + 1];
    p += 2;
    if (alpha != 0) {
      if (size - p < size_t{count} * 3) return false;
      p += size_t{count} * 3;
    }
    // The last run may end past the width and the row still fits; decoding drops the excess pixels
    // but still consumes their bytes.
    x += count;
  }
  return true;
}

}  // namespace

CKG::CKG() = default;

CKG::~CKG() {
  Free();
}

void CKG::Free() {
  delete[] data_;
  delete[] row_table_;
  data_ = nullptr;
  row_table_ = nullptr;
  width_ = 0;
  height_ = 0;
  data_size_ = 0;
}

bool CKG::Load(const char* member_name, const char* archive_name) {
  Free();
  std::vector<uint8_t> file;
  if (!ReadArchiveMember(member_name, archive_name, &file)) return false;
  return LoadFromMemory(file.data(), file.size());
}

bool CKG::LoadFromMemory(const uint8_t* file, size_t size) {
  Free();
  if (file == nullptr || size < kHeaderSize || std::memcmp(file, "GCGK", 4) != 0) return false;
  const uint32_t width = U16(file + 4);
  const uint32_t height = U16(file + 6);
  const uint32_t data_size = U32(file + 8);
  // Capping the data size keeps it within int32_t for data_size_ and leaves room to add the spare
  // bytes.
  if (width == 0 || height == 0 || data_size == 0 || data_size > 0x7FFFFFFF) return false;
  if (uint64_t{width} * height > kMaxKGPixels) return false;
  const size_t table_bytes = size_t{height} * 4;
  // Subtracting from size, already known to be at least the header, keeps the bounds check from
  // overflowing.
  if (size - kHeaderSize < table_bytes || size - kHeaderSize - table_bytes < data_size) return false;
  const uint8_t* table = file + kHeaderSize;
  const uint8_t* data = table + table_bytes;
  for (uint32_t r = 0; r < height; ++r) {
    if (!RowFits(data, data_size, U32(table + r * 4), width)) return false;
  }
  row_table_ = new (std::nothrow) uint32_t[height];
  data_ = new (std::nothrow) uint8_t[data_size + kSpareBytes];
  if (row_table_ == nullptr || data_ == nullptr) {
    Free();
    return false;
  }
  for (uint32_t r = 0; r < height; ++r) row_table_[r] = U32(table + r * 4);
  std::memcpy(data_, data, data_size);
  std::memset(data_ + data_size, 0, kSpareBytes);
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  data_size_ = static_cast<int32_t>(data_size);
  return true;
}

uint32_t CKG::GetRow(int32_t row) const {
  if (row_table_ == nullptr || row < 0 || row >= height_) return 0;
  return row_table_[row];
}

void CKG::Decode(uint32_t* pixels) const {
  DecodeRows(0, height_, pixels);
}

void CKG::DecodeRows(int32_t first, int32_t count, uint32_t* pixels) const {
  if (data_ == nullptr || pixels == nullptr || first < 0) return;
  const uint32_t width = width_;
  // The end is clamped to the height: with height 100, first 90 and count 20, only rows 90 to 99
  // are decoded. A count of 0 or less, or a first row at or past the height, writes nothing.
  const int32_t end = count < height_ - first ? first + count : height_;
  for (int32_t r = first; r < end; ++r) {
    const uint8_t* p = data_ + GetRow(r);
    uint32_t* out = pixels + static_cast<size_t>(r - first) * width;
    uint32_t x = 0;
    while (x < width) {
      const uint32_t alpha = p[0];
      const uint32_t run = p[1] == 0 ? 256 : p[1];
      p += 2;
      // Pixels of a run beyond the row's end are dropped; their bytes are still consumed.
      const uint32_t n = run < width - x ? run : width - x;
      if (alpha == 0) {
        std::memset(out + x, 0, size_t{n} * 4);
      } else {
        const uint32_t a = alpha << 24;
        uint32_t* o = out + x;
        for (uint32_t i = 0; i < n; ++i, p += 3) o[i] = a | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        p += size_t{run - n} * 3;
      }
      x += run;
    }
  }
}
