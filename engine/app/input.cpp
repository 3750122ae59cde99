// The input start-up and the per-frame input word: the mouse and the keyboard folded into
// InputAction bits, with the keyboard actions bound from [keyboard] of the settings file.
#include <string>
#include <vector>

#include "base/path_utils.h"
#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "platform/system/profile_file.h"

namespace {

constexpr char kSettingsFile[] = "Morvane.ini";
constexpr char kKeyboardSection[] = "keyboard";

// The other key of the pair `code` belongs to, or 0.
uint8_t PairedKey(uint8_t code) {
  for (const KeyPair& pair : kKeyPairs) {
    if (pair.first == code) return pair.second;
    if (pair.second == code) return pair.first;
  }
  return 0;
}

}  // namespace

bool CMorvane::InitInput() {
  const plat::WindowHandle window = main_wnd_.GetSafeHwnd();
  if (!mouse_.Create(window, true, true)) {
    ErrorBox(texts::kMouseFailed);
    return false;
  }
  if (!keyboard_.Create(window, true, true)) {
    ErrorBox(texts::kKeyboardFailed);
    return false;
  }
  input_current_ = 0;
  input_previous_ = 0;
  LoadKeyBindings();
  return true;
}

bool CMorvane::LoadKeyBindings() {
  const std::string& install = ini_config_.install_folder;
  std::vector<char> file(install.size() + sizeof kSettingsFile + 2);
  if (PathJoin(file.data(), file.size(), install.c_str(), kSettingsFile) == nullptr) file.assign(1, 0);
  for (int i = 0; i < kKeyActionCount; ++i) key_codes_[i] = kKeyActions[i].default_code;
  for (int i = 0; i < kKeyActionCount; ++i) {
    const uint32_t value = plat::GetPrivateProfileInt(kKeyboardSection, kKeyActions[i].key, key_codes_[i], file.data());
    // Kept in one byte: stored settings files rely on a larger number binding the key of its low
    // byte (284 is Enter).
    key_codes_[i] = static_cast<uint8_t>(value & 0xFF);
  }
  return true;
}

bool CMorvane::PollInput() {
  input_previous_ = input_current_;
  input_current_ = 0;

  if (mouse_.Update()) {
    constexpr uint32_t kButtons[4] = {INPUT_MOUSE0, INPUT_MOUSE1, INPUT_MOUSE2, INPUT_MOUSE3};
    for (int i = 0; i < 4; ++i) {
      if (mouse_.GetButton(i)) input_current_ |= kButtons[i];
    }
    const int32_t x = mouse_.GetAxis(0), y = mouse_.GetAxis(1), wheel = mouse_.GetAxis(2);
    if (x < 0) input_current_ |= INPUT_MOVE_LEFT;
    if (x > 0) input_current_ |= INPUT_MOVE_RIGHT;
    if (y < 0) input_current_ |= INPUT_MOVE_UP;
    if (y > 0) input_current_ |= INPUT_MOVE_DOWN;
    if (wheel < 0) input_current_ |= INPUT_WHEEL_DOWN;
    if (wheel > 0) input_current_ |= INPUT_WHEEL_UP;
  }

  if (keyboard_.GetDeviceState()) {
    for (int i = 0; i < kKeyActionCount; ++i) {
      const uint8_t code = key_codes_[i];
      if (code == 0) continue;
      const uint8_t pair = PairedKey(code);
      if (keyboard_.GetKey(code) || (pair != 0 && keyboard_.GetKey(pair))) input_current_ |= kKeyActions[i].bit;
    }
  }
  return true;
}
