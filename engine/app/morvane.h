// CMorvane: the application object and the one long-lived owner in the engine. Exactly one
// exists, the static global theApp; code everywhere reaches it through GetMorvane. Game logic
// (stage handlers, loaders, script operations) is written as its methods, spread over the source
// files of their areas.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "base/app.h"
#include "engine/app/character_slot.h"
#include "engine/app/game_stage.h"
#include "engine/app/ini_config.h"
#include "engine/app/main_wnd.h"
#include "engine/sound/sound_state.h"
#include "engine/sound/sound_wrap.h"
#include "media/sound/ds_obj.h"
#include "media/sound/oggs.h"
#include "platform/system/event.h"
#include "platform/window/window.h"

// Bits of the input word that the application object itself tests.
inline constexpr uint32_t kInputMouse0 = 0x1;
inline constexpr uint32_t kInputMesPg = 0x1000000;

class CMorvane : public CApp {
 public:
  CMorvane();
  ~CMorvane() override;

  // --- Start-up and end (app_object.cpp, startup.cpp).
  // The start-up sequence; false ends the program (the failing step has shown its box).
  bool Init(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command);
  // After the run loop: writes what must be kept, stops the timer, waits (bounded) for the
  // render thread. Answers 0.
  int Exit();
  // Releases every device-backed object; harmless when run again.
  void DestroyObjects();
  bool InitInstance(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) override {
    return Init(instance, previous, command_line, show_command);
  }
  int ExitInstance() override { return Exit(); }
  void OnIdle() override {}

  // A modal error box ("システムエラー") owned by the main window when it exists.
  int ErrorBox(const char* text);
  // Returns once the render thread has finished its frame.
  void WaitRenderIdle();
  bool IsRendering() const { return render_busy_.load() != 0; }
  // Acquires or releases the input devices as the window is activated or deactivated.
  void SetInputActive(uint32_t activation_state, plat::WindowHandle other_window);
  // The product version: byte 0 major, 1 minor, 2 build, 3 revision.
  int32_t GetVersion() const { return product_version_; }
  // The one-text log of the start-up steps; kept empty in this build.
  void DebugLog(const char* text);
  bool InitEffects() { return true; }

  // --- Settings file and folders (folders.cpp, settings.cpp).
  bool InitFolders();
  // The per-user save folder (created); false when none can be named or made.
  bool GetSaveFolder(std::string* out);
  bool LoadSettings();
  IniConfig& GetIniConfig() { return ini_config_; }

  // --- Run loop and frame step (run_loop.cpp, frame_step.cpp).
  int Run(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) override;
  void OnFrameTimer();
  void UpdateFrame();
  uint32_t GetFrameCount() const { return frame_counter_.load(); }
  void UpdateCharacterSlots();
  // Takes the character out of a slot (0..2; others are ignored) and out of the drawing order.
  void ClearKG(int32_t slot);
  int ScaleFrames(int frames) const;
  int UnscaleFrames(int frames) const;
  // Both rates must be positive; anything else is ignored.
  static void SetFrameRates(int current, int nominal);
  bool IsFrameTimerRunning() const { return frame_timer_id_ != 0; }
  // Empty hooks called at fixed points of the frame and of the screens.
  void UpdateHudExtra() {}
  void ResetHudExtra(int, int) {}
  bool IsHudExtraBusy(bool) { return false; }
  bool ShowHudExtra(bool show);
  void OpenHudExtra() {}
  void CloseHudExtra() {}

  // --- Stages (stages.cpp, quit_stage.cpp, pictures_stage.cpp).
  void PushStage(int32_t stage);
  int32_t PopStage();
  int32_t GetStackedStage(int32_t depth);
  void SetStage(int32_t stage) { stage_record_.stage = stage; }
  int32_t GetStage() const { return stage_record_.stage; }
  void ClearStageStack() { stage_record_.stage_stack.clear(); }
  void ResetStageState();
  int32_t GetSubState(int32_t stage) const;
  void SetSubState(int32_t stage, int32_t value);
  StageRecord& GetStageRecord() { return stage_record_; }
  void RequestQuit();
  bool IsQuitRunning() const { return quit_running_; }
  void StageQuit();
  void StagePictures();
  // Confirmation (screens/confirm.cpp): prompt 0..5; the answer is 1 yes, 0 no, -1 none yet.
  void StartConfirm(int32_t prompt);
  int32_t GetConfirmResult() const;
  void StageConfirm();

  // --- Input words and cursor.
  bool IsPressed(uint32_t mask) const { return (input_current_ & mask & ~input_previous_) != 0; }
  bool IsHeld(uint32_t mask) const { return (input_current_ & mask) != 0; }
  bool IsReleased(uint32_t mask) const { return (input_previous_ & mask & ~input_current_) != 0; }
  void SetCursorKind(int32_t kind) { cursor_kind_ = kind; }
  int32_t GetCursorKind() const { return cursor_kind_; }
  plat::CursorHandle GetCursorHandle() const;

  // --- Render hand-off: switches of the layers the render thread draws.
  void SetDrawBackground(bool on) { draw_background_.store(on); }
  void SetDrawLowerSprites(bool on) { draw_lower_sprites_.store(on); }
  void SetDrawCharacters(bool on) { draw_characters_.store(on); }
  void SetDrawMessageWindow(bool on) { draw_message_window_.store(on); }
  void SetDrawUpperSprites(bool on) { draw_upper_sprites_.store(on); }
  void SetDrawCutIn(bool on) { draw_cut_in_.store(on); }
  void SetRenderSuspended(bool on) { render_suspended_.store(on); }
  bool IsRenderSuspended() const { return render_suspended_.load(); }
  struct RenderSwitches {
    bool background, lower_sprites, characters, message_window, upper_sprites, cut_in;
    bool operator==(const RenderSwitches&) const = default;
  };
  RenderSwitches GetRenderSwitches() const;
  // Hands the frame to the render thread, or skips drawing it.
  void DrawFrame();

  // --- Sound start-up (sound_startup.cpp) and sound control (engine/sound/). Volumes are 0..100
  // and reach the channels through the decibel table; every operation runs on the main thread.
  bool InitSound();
  // Loaders: open a table entry on a channel without starting it (true also when that kind of
  // sound is muted and nothing was opened).
  bool LoadBGM(int32_t n);
  bool LoadSE(int32_t n);
  bool LoadSE2(int32_t n);
  bool LoadCV(int32_t character, int32_t number);
  // Music. The current piece and its looped flag live in the stage record (saved with a slot).
  bool PlayBGM(int32_t id);
  bool PlayBGMOnce(int32_t id);
  void StopBGM();
  void ChangeBGM(int32_t id);
  uint32_t GetBGMFadeTime();
  void UpdateBGMFade();
  void RewindBGM();
  int32_t SetBGMVolume(int32_t volume);
  void ResumeBGM();
  bool IsBGMFading() const { return bgm_fade_.fading != 0; }
  void ResetBGMFade() { bgm_fade_ = BGMFadeState{}; }
  // Sound effects: channel 1 for the script, channel 2 for the system sounds. 0, or -1 when the
  // sound could not be opened (after the error box).
  int32_t PlaySE(int32_t id);
  int32_t PlaySELoop(int32_t id);
  int32_t PlaySE2(int32_t id);
  int32_t StopSE();
  void PlaySystemSE(int32_t n);
  int32_t SetSEVolume(int32_t volume);
  int32_t SetSystemSEVolume(int32_t volume);
  // Voices.
  int32_t PlayVoice(int32_t character, int32_t number);
  int32_t StopVoice();
  int32_t SetVoiceVolume(int32_t volume, int32_t character);
  static int32_t GetVoiceSettingIndex(int32_t character);
  void PlaySystemVoice(int32_t situation, int32_t character);
  int32_t SetMasterVolume(int32_t volume);
  void OnSaveLoadDone(int32_t) {}
  // The sound opcodes of the scenario (music change, play, fade, stop; sound effect, looped,
  // stop). `sound_played` is the batch's record that a sound effect already started in it.
  // False for any other opcode.
  bool RunSoundCommand(int32_t opcode, int32_t a7, bool* sound_played);

  CDSObj& GetSoundDevice() { return sound_device_; }
  CSoundWrap& GetMusicChannel() { return music_channel_; }
  CSoundWrap& GetSEChannel() { return se_channel_; }
  CSoundWrap& GetSystemSEChannel() { return se2_channel_; }
  COGGS& GetVoiceChannel() { return voice_channel_; }
  const BGMFadeState& GetBGMFadeState() const { return bgm_fade_; }
  SoundSettings& GetSoundSettings() { return sound_settings_; }
  SoundTables& GetSoundTables() { return sound_tables_; }
  // Script flag 42, the length of the next music change in milliseconds (0: two seconds).
  int32_t GetMusicFadeFlag() const { return music_fade_flag_; }
  void SetMusicFadeFlag(int32_t milliseconds) { music_fade_flag_ = milliseconds; }

  CMainWnd& GetMainWnd() { return main_wnd_; }
  CharacterSlot& GetCharacterSlot(int index) { return character_slots_[index]; }
  uint32_t GetRunStartTime() const { return run_start_time_; }

 private:
  bool StartFrameTimer();
  void StopFrameTimer();
  void LoadCursors();
  void RunStageHandler();
  void StageBoot() { SetStage(GAMESTAGE_LOGO); }
  bool PlayMusic(int32_t id, bool looped);
  int32_t PlaySoundEffect(CSoundWrap* channel, int32_t id, bool second_channel, bool looped);
  bool LoadSoundEffect(CSoundWrap* channel, int32_t n);

  CMainWnd main_wnd_;
  int32_t product_version_ = 0;
  // Graphics (the Direct3D wrapper, 7 surfaces, 50 textures, 6 font slots) and the movie player
  // join here with the graphics start-up.
  plat::CursorHandle cursors_[3] = {};
  int32_t cursor_kind_ = 0;
  // The device first: it must outlive the channels' buffers.
  CDSObj sound_device_;
  CSoundWrap music_channel_;
  CSoundWrap se_channel_;
  CSoundWrap se2_channel_;
  COGGS voice_channel_;
  BGMFadeState bgm_fade_;
  SoundSettings sound_settings_;
  SoundTables sound_tables_;
  int32_t music_fade_flag_ = 0;
  // The mouse and keyboard devices join here with the input start-up.
  uint32_t input_current_ = 0;
  uint32_t input_previous_ = 0;
  uint8_t key_codes_[17] = {};
  CharacterSlot character_slots_[3];
  uint8_t cg_shown_ = 0;
  std::atomic<uint32_t> frame_counter_{0};
  plat::Event frame_event_;
  uint32_t frame_timer_id_ = 0;
  StageRecord stage_record_;
  IniConfig ini_config_;
  uint32_t run_start_time_ = 0;
  bool quit_running_ = false;
  // The stage values already reported as undefined, so each is told once, not every frame.
  std::set<int32_t> undefined_stages_reported_;

  std::atomic<uint8_t> render_busy_{0};
  std::atomic<uint8_t> device_lost_{0};
  std::atomic<bool> render_suspended_{false};
  std::atomic<bool> draw_background_{true};
  std::atomic<bool> draw_lower_sprites_{true};
  std::atomic<bool> draw_characters_{false};
  std::atomic<bool> draw_message_window_{false};
  std::atomic<bool> draw_upper_sprites_{true};
  std::atomic<bool> draw_cut_in_{false};
};

extern CMorvane theApp;
CMorvane* GetMorvane();
