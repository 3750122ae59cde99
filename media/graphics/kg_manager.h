// KGManager: the standing-character pictures kept loaded as textures, 20 at most, handed out by
// file name. Missing slots are filled on demand; when all are taken the least recently used one
// gives way. A name that cannot be loaded is reported once and answered with a transparent 1 x 1
// texture from then on, so drawing never stops over a missing file.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/qv_string.h"
#include "media/graphics/texture.h"

class CD3D9;

class KGManager {
 public:
  static constexpr int32_t kSlotCount = 20;
  // Shows the text of a load failure to the user (the application's error box).
  using ErrorReporter = std::function<void(const char* text)>;

  KGManager();
  explicit KGManager(ErrorReporter report_error);
  ~KGManager();
  KGManager(const KGManager&) = delete;
  KGManager& operator=(const KGManager&) = delete;

  void SetDevice(CD3D9* device);
  void SetPackName(const CQVString& archive_name) { archive_name_ = archive_name; }
  void SetErrorReporter(ErrorReporter report_error) { report_error_ = std::move(report_error); }

  // Never null: the slot's texture, or the fallback.
  CDD9Texture* Get(const CQVString& name);

  int32_t FindSlot(const CQVString& name) const;
  int32_t FindFreeSlot() const;
  int32_t FindLeastRecentlyUsed() const;
  bool LoadSlot(int32_t slot, const CQVString& name);
  void FreeSlot(int32_t slot);
  void FreeAll();

  void OnLostDevice();
  bool OnResetDevice(CD3D9* device);
  void ReleaseAll();
  bool Reset();

  // Read-only views for the renderer's bookkeeping and for checks.
  bool IsSlotInUse(int32_t slot) const { return ValidSlot(slot) && in_use_[slot]; }
  int32_t GetUseClock() const { return use_clock_; }
  bool IsFailedName(const CQVString& name) const;
  const CDD9Texture* GetFallback() const { return &fallback_; }
  CD3D9* GetDevice() const { return device_; }

 private:
  static bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount; }
  // A 1 x 1 fully transparent picture, so a missing character shows as nothing.
  bool CreateFallback();

  CDD9Texture textures_[kSlotCount];
  bool in_use_[kSlotCount] = {};
  CQVString names_[kSlotCount];
  int32_t last_use_[kSlotCount] = {};
  int32_t use_clock_ = 0;
  CD3D9* device_ = nullptr;
  CQVString archive_name_;
  CDD9Texture fallback_;
  std::vector<CQVString> failed_names_;
  ErrorReporter report_error_;
};
