// CProfile: an abstract store of named settings (text, 32-bit numbers, binary blocks) under a
// base key with optional sub-keys.
#pragma once

#include <cstdint>

class CProfile {
 public:
  virtual ~CProfile() = default;
  virtual bool Create(const char* sub_key) = 0;
  virtual bool Open(const char* sub_key) = 0;
  virtual bool Close() = 0;
  // Copies the text into buffer (capacity bytes with the NUL); false when it does not fit.
  virtual bool GetString(const char* name, char* buffer, uint32_t capacity) = 0;
  virtual bool GetDWORD(const char* name, uint32_t* value) = 0;
  virtual bool GetBinary(const char* name, void* buffer, uint32_t* size) = 0;
  virtual bool SetString(const char* name, const char* text) = 0;
  virtual bool SetDWORD(const char* name, uint32_t value) = 0;
  virtual bool SetBinary(const char* name, const void* data, uint32_t size) = 0;
  virtual bool OpenSubKey(const char* name) = 0;
  virtual bool CloseSubKey() = 0;
};
