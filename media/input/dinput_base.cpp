// Creation, acquisition and state reads common to the input devices.
#include "media/input/dinput_base.h"

#include "base/debug_trace.h"

DInputBase::~DInputBase() {
  Release();
}

bool DInputBase::Create(plat::WindowHandle window, bool foreground, bool nonExclusive) {
  // A second Create is refused as long as the input object exists.
  if (direct_input_) {
    DebugTrace("ERR (DI): すでに作成済みです\n");
    return false;
  }
  // A device left without an input object is dropped before a new one is made.
  if (device_) {
    DebugTrace("WARN (DI): 不明なデバイスを開放します\n");
    device_.reset();
  }
  int32_t hr = plat::CreateInputSystem(&direct_input_);
  if (!plat::InputSucceeded(hr)) {
    DebugTrace("ERR (DI): DirectInputの初期化が失敗 (%08x)\n", static_cast<unsigned>(hr));
    // Release clears whatever was made so far, leaving the object ready for another Create.
    Release();
    return false;
  }
  // This is the subclass hook that makes the device and sets its data format; the base form only
  // answers true.
  if (!CreateDevice()) {
    DebugTrace("ERR (DI): Deviceの作成が失敗\n");
    Release();
    return false;
  }
  uint32_t flags = (foreground ? plat::kInputForeground : plat::kInputBackground) |
                   (nonExclusive ? plat::kInputNonExclusive : plat::kInputExclusive);
  // A failed cooperative level is only warned about; creation goes on.
  hr = device_->SetCooperativeLevel(window, flags);
  if (!plat::InputSucceeded(hr)) {
    DebugTrace("WARN (DI): デバイスの動作設定が失敗しました (%08x)\n", static_cast<unsigned>(hr));
  }
  // The window is stored before PostCreate so that subclasses can use window_ there.
  window_ = window;
  if (!PostCreate()) {
    DebugTrace("ERR (DI): デバイスの後処理が失敗しました\n");
    Release();
    return false;
  }
  return true;
}

void DInputBase::Release() {
  device_.reset();
  direct_input_.reset();
  // After Release, a new Create can succeed.
  window_ = 0;
}

bool DInputBase::Acquire() {
  if (!device_) {
    DebugTrace("WARN (DI): デバイスがありません\n");
    return false;
  }
  return plat::InputSucceeded(device_->Acquire());
}

bool DInputBase::Unacquire() {
  if (!device_) {
    DebugTrace("WARN (DI): デバイスがありません\n");
    return false;
  }
  return plat::InputSucceeded(device_->Unacquire());
}

bool DInputBase::GetDeviceState() {
  if (!device_) {
    DebugTrace("WARN (DI): デバイスがありません\n");
    return false;
  }
  // On success the state buffer pointed to by state_ holds the new state.
  if (plat::InputSucceeded(device_->GetDeviceState(state_size_, state_))) return true;
  // The acquire's result is ignored; this read still answers false.
  Acquire();
  return false;
}

bool DInputBase::CreateDevice() {
  return true;
}

bool DInputBase::PostCreate() {
  return true;
}
