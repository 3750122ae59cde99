#include "tests/support/process_reset.h"

#include <memory>

#include "base/run_record.h"
#include "engine/app/headless_player.h"
#include "engine/app/morvane.h"
#include "platform/audio/sound_device.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/video_memory.h"
#include "platform/input/input.h"
#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "platform/system/headless.h"
#include "platform/system/message_box.h"
#include "platform/system/trace.h"
#include "platform/window/window.h"

namespace testing_support {

void ResetProcessState() {
  CMorvane* app = GetMorvane();
  plat::SetMessageBoxResponder(nullptr);
  // The window's destruction releases the device objects, as when the player quits; an object
  // whose window never opened (or is gone) releases them itself.
  if (app->GetMainWnd().GetSafeHwnd() != 0) app->GetMainWnd().DestroyWindow();
  app->DestroyObjects();
  // The run's records end while the object they refer to stands, and begin with the new one.
  run_records::EndAll();
  std::destroy_at(app);
  std::construct_at(app);
  run_records::BeginAll();
  headless_player::AllowNextSession();
  CMorvane::SetFrameRates(60, 60);

  plat::ResetWindowLayer();
  plat::ResetInputState();
  plat::ClearRecordedMessageBoxes();
  plat::SetClockOverride(false);
  plat::SetLocalTimeOverride(nullptr);
  plat::SetCurrentFolder(nullptr);
  plat::SetFileFaultHook(nullptr, nullptr);
  plat::SetReadFailureHook(nullptr, nullptr);
  plat::InjectOutOfVideoMemory(0);
  plat::ResetAdapterProfiles();
  plat::SetSoundDevicePolicy({});
  plat::ClearHeadlessChoice();
  plat::ClearTraceChoice();
}

}  // namespace testing_support
