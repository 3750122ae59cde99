// CRegProfile: CProfile over the registry store (HKEY_CURRENT_USER\Software by default).
#pragma once

#include <memory>

#include "base/profile.h"
#include "platform/system/registry.h"

class CRegProfile : public CProfile {
 public:
  CRegProfile();
  ~CRegProfile() override;

  bool Create(const char* sub_key) override;
  bool Open(const char* sub_key) override;
  bool Close() override;
  bool GetString(const char* name, char* buffer, uint32_t capacity) override;
  bool GetDWORD(const char* name, uint32_t* value) override;
  bool GetBinary(const char* name, void* buffer, uint32_t* size) override;
  bool SetString(const char* name, const char* text) override;
  bool SetDWORD(const char* name, uint32_t value) override;
  bool SetBinary(const char* name, const void* data, uint32_t size) override;
  bool OpenSubKey(const char* name) override;
  bool CloseSubKey() override;

  // Opens for reading only; every write is refused until Create clears the flag.
  virtual bool OpenReadOnly(const char* sub_key);
  // Only while nothing is open and both are given.
  virtual bool SetRoot(plat::RegistryRoot root, const char* base_path);
  virtual int GetSubKeyCount();
  virtual bool EnumSubKey(int index, char* name, uint32_t capacity);
  // Deletes a sub-key of the current key with every key below it.
  virtual bool DeleteSubKey(const char* name);
  // The host path of the file that holds the current key's values (empty while nothing is open).
  std::string ValuesFile() const { return sub_key_ ? sub_key_->ValuesFile() : base_key_.ValuesFile(); }

 private:
  bool DeleteKeyTree(plat::RegistryKey& key);
  std::string KeyPath(const char* sub_key) const;
  bool IsSubKeyCurrent() const { return sub_key_ != nullptr; }

  plat::RegistryKey base_key_;
  // The open sub-key; null while the base key is current.
  std::unique_ptr<plat::RegistryKey> sub_key_;
  plat::RegistryRoot root_ = plat::RegistryRoot::kCurrentUser;
  char base_path_[256] = "Software";
  bool read_only_ = false;

  plat::RegistryKey* Current() { return sub_key_ ? sub_key_.get() : &base_key_; }
};
