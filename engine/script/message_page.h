// Building a message page: the speaker's name plate, up to four lines of scene text, the colours by
// read state, the typing counters, the read mark and one new history entry.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/script/script.h"
#include "engine/script/script_flags.h"
#include "engine/ui/backlog.h"
#include "engine/ui/message_window.h"

struct MessagePageContext {
  CScript* script = nullptr;
  ScriptFlags* flags = nullptr;
  CBacklog* backlog = nullptr;
  int32_t narrator_id = 0;
  bool speaker_colours = false;  // per-speaker text colours setting
  bool read_colour = true;       // already-read text in its own colour
  uint32_t now = 0;
  std::function<void(const char* text)> error_sink;
};

void BuildMessagePage(const ScriptCommand& command, MessageWindow& window, const MessagePageContext& context);
void SetSpeakerTextColors(MessageWindow& window, int32_t window_kind, bool read);
