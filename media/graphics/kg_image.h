// CKG: a KG picture read from an archive: header, row table and run-length coded rows of 8-bit
// alpha with 24-bit colour. Every row is checked when the file is read, so decoding never leaves
// the data.
#pragma once

#include <cstddef>
#include <cstdint>

// Pictures with more pixels than this are refused (their decoded size would not be reasonable).
constexpr uint64_t kMaxKGPixels = uint64_t{8192} * 8192;

class CKG {
 public:
  CKG();
  virtual ~CKG();
  CKG(const CKG&) = delete;
  CKG& operator=(const CKG&) = delete;

  // Reads a member of an archive (null: a loose file). False, with the image empty, when the file
  // cannot be read or is not a whole KG picture.
  bool Load(const char* member_name, const char* archive_name);
  // The same from bytes in memory.
  bool LoadFromMemory(const uint8_t* file, size_t size);
  // The row's offset into the data; 0 without an image or for a row outside 0..height-1.
  uint32_t GetRow(int32_t row) const;
  void Free();

  uint16_t GetWidth() const { return width_; }
  uint16_t GetHeight() const { return height_; }
  const uint8_t* GetData() const { return data_; }

  // Decodes the picture into width x height 0xAARRGGBB pixels, rows top to bottom.
  void Decode(uint32_t* pixels) const;
  // The same for `count` rows from row `first` on (width x count pixels); rows outside the picture
  // are not written.
  void DecodeRows(int32_t first, int32_t count, uint32_t* pixels) const;

 private:
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint8_t* data_ = nullptr;  // data size plus 32 spare bytes
  uint32_t* row_table_ = nullptr;
  int32_t data_size_ = 0;
};
