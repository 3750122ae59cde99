// The input start-up and the per-frame input word: the mouse and the keyboard folded into
// InputAction bits, with the keyboard actions bound from [keyboard] of the settings file.
#include <string>
#include <vector>

#include "base/path_utils.h"
#include "engine/app/ini_config.h"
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

// Creates the mouse and the keyboard for the main window and reads the key bindings.
bool CMorvane::InitInput() {
  const plat::WindowHandle window = main_wnd_.GetSafeHwnd();
  if (!input_.mouse.Create(window, true, true)) {
    ErrorBox(texts::kMouseFailed);
    return false;
  }
  if (!input_.keyboard.Create(window, true, true)) {
    ErrorBox(texts::kKeyboardFailed);
    return false;
  }
  input_.current = 0;
  input_.previous = 0;
  LoadKeyBindings();
  return true;
}

// Reads [keyboard] of the settings file into the key codes.
bool CMorvane::LoadKeyBindings() {
  const std::string& install = scenario_.ini_config.install_folder;
  std::vector<char> file(install.size() + sizeof kSettingsFile + 2);
  if (PathJoin(file.data(), file.size(), install.c_str(), kSettingsFile) == nullptr) file.assign(1, 0);
  for (int i = 0; i < kKeyActionCount; ++i) input_.key_codes[i] = kKeyActions[i].default_code;
  for (int i = 0; i < kKeyActionCount; ++i) {
    const uint32_t value =
        plat::GetPrivateProfileInt(kKeyboardSection, kKeyActions[i].key, input_.key_codes[i], file.data());
    // Kept in one byte: stored settings files rely on a larger number binding the key of its low
    // byte (284 is Enter).
    input_.key_codes[i] = static_cast<uint8_t>(value & 0xFF);
  }
  ReportPassedOverFile();
  return true;
}

// This frame's input word from the mouse and the keyboard; the last one becomes the previous.
bool CMorvane::PollInput() {
  input_.previous = input_.current;
  input_.current = 0;

  if (input_.mouse.Update()) {
    constexpr uint32_t kButtons[4] = {INPUT_MOUSE0, INPUT_MOUSE1, INPUT_MOUSE2, INPUT_MOUSE3};
    for (int i = 0; i < 4; ++i) {
      if (input_.mouse.GetButton(i)) input_.current |= kButtons[i];
    }
    const int32_t x = input_.mouse.GetAxis(0), y = input_.mouse.GetAxis(1), wheel = input_.mouse.GetAxis(2);
    if (x < 0) input_.current |= INPUT_MOVE_LEFT;
    if (x > 0) input_.current |= INPUT_MOVE_RIGHT;
    if (y < 0) input_.current |= INPUT_MOVE_UP;
    if (y > 0) input_.current |= INPUT_MOVE_DOWN;
    if (wheel < 0) input_.current |= INPUT_WHEEL_DOWN;
    if (wheel > 0) input_.current |= INPUT_WHEEL_UP;
  }

  if (input_.keyboard.GetDeviceState()) {
    for (int i = 0; i < kKeyActionCount; ++i) {
      const uint8_t code = input_.key_codes[i];
      if (code == 0) continue;
      const uint8_t pair = PairedKey(code);
      if (input_.keyboard.GetKey(code) || (pair != 0 && input_.keyboard.GetKey(pair)))
        input_.current |= kKeyActions[i].bit;
    }
  }
  return true;
}
