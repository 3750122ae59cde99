// CMorvane: the application object and the one long-lived owner in the engine. Exactly one
// exists, the static global theApp; code everywhere reaches it through GetMorvane. Game logic
// (stage handlers, loaders, script operations) is written as its methods, spread over the source
// files of their areas.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/app.h"
#include "engine/app/input_state.h"
#include "engine/app/main_wnd.h"
#include "engine/app/stage_machine.h"
#include "engine/data/system_data.h"
#include "engine/render/graphics_objects.h"
#include "engine/render/render_handoff.h"
#include "engine/render/scene_objects.h"
#include "engine/script/scenario_state.h"
#include "engine/sound/sound_control.h"
#include "engine/ui/button_contexts.h"
#include "engine/ui/ui_objects.h"
#include "platform/system/event.h"
#include "platform/window/window.h"

// Bits of the input word that the application object itself tests.
inline constexpr uint32_t kInputMouse0 = INPUT_MOUSE0;
inline constexpr uint32_t kInputMesPg = INPUT_MESPG;

class CMorvane;
CMorvane* GetMorvane();

class CMorvane : public CApp {
 public:
  CMorvane();
  ~CMorvane() override;

  // The areas' state; the methods below are the game's operations on it.
  SoundControl& Sound() { return sound_; }
  const SoundControl& Sound() const { return sound_; }
  GraphicsObjects& Graphics() { return graphics_; }
  const GraphicsObjects& Graphics() const { return graphics_; }
  InputState& Input() { return input_; }
  const InputState& Input() const { return input_; }
  StageMachine& Stages() { return stages_; }
  const StageMachine& Stages() const { return stages_; }
  ScenarioState& Scenario() { return scenario_; }
  const ScenarioState& Scenario() const { return scenario_; }
  SceneObjects& Scene() { return scene_; }
  const SceneObjects& Scene() const { return scene_; }
  UiObjects& Ui() { return ui_; }
  const UiObjects& Ui() const { return ui_; }
  RenderHandoff& Handoff() { return handoff_; }
  const RenderHandoff& Handoff() const { return handoff_; }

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
  bool IsRendering() const { return handoff_.render_busy.load() != 0; }
  // Acquires or releases the input devices as the window is activated or deactivated.
  void SetInputActive(uint32_t activation_state, plat::WindowHandle other_window);
  CMainWnd& GetMainWnd() { return main_wnd_; }
  uint32_t GetRunStartTime() const { return run_start_time_; }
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
  void SetStage(int32_t stage) { stages_.stage_record.stage = stage; }
  void ClearStageStack() { stages_.stage_record.stage_stack.clear(); }
  void ResetStageState();
  int32_t GetSubState(int32_t stage) const;
  void SetSubState(int32_t stage, int32_t value);
  void RequestQuit();
  void StageQuit();
  void StagePictures();
  // Around a full-screen sub-screen: the background, characters, message-window and cut-in
  // switches and whether the calendar is shown.
  void SaveDisplayState();
  void RestoreDisplayState();
  // Confirmation (screens/confirm.cpp): one of the ConfirmPrompt questions; the answer is 1 yes,
  // 0 no, -1 none yet.
  enum ConfirmPrompt : int32_t {
    PROMPT_BACK_TO_TITLE = 0,
    PROMPT_QUIT = 1,
    PROMPT_SAVE = 2,  // also a quick save
    PROMPT_LOAD = 3,  // also a quick load
    PROMPT_OVERWRITE = 4,
    PROMPT_INITIALISE = 5,  // delete the save data, reset the settings
    PROMPT_COUNT = 6,
  };
  void StartConfirm(int32_t prompt);
  int32_t GetConfirmResult() const;
  void StageConfirm();

  // --- Input words and cursor (input.cpp).
  // Creates the mouse and the keyboard for the main window and reads the key bindings.
  bool InitInput();
  // Reads [keyboard] of the settings file into the key codes.
  bool LoadKeyBindings();
  // This frame's input word from the mouse and the keyboard; the last one becomes the previous.
  bool PollInput();
  bool IsPressed(uint32_t mask) const { return (input_.current & mask & ~input_.previous) != 0; }
  bool IsHeld(uint32_t mask) const { return (input_.current & mask) != 0; }
  bool IsReleased(uint32_t mask) const { return (input_.previous & mask & ~input_.current) != 0; }
  void SetCursorKind(int32_t kind) { input_.cursor_kind = kind; }
  plat::CursorHandle GetCursorHandle() const;

  // --- Drawing objects (the device, surfaces 0..6, texture slots 0..49). Null out of range.
  CD3D9& GetD3D() { return graphics_.d3d; }
  CDD9Surface* GetSurface(int32_t n) { return n >= 0 && n < kSurfaceCount ? &graphics_.surfaces[n] : nullptr; }
  CDD9Texture* GetTexture(int32_t n) { return n >= 0 && n < kTextureCount ? &graphics_.textures[n] : nullptr; }

  // --- Render hand-off: switches of the layers the render thread draws.
  void SetDrawBackground(bool on) { handoff_.draw_background.store(on); }
  void SetDrawLowerSprites(bool on) { handoff_.draw_lower_sprites.store(on); }
  void SetDrawCharacters(bool on) { handoff_.draw_characters.store(on); }
  void SetDrawMessageWindow(bool on) { handoff_.draw_message_window.store(on); }
  void SetDrawUpperSprites(bool on) { handoff_.draw_upper_sprites.store(on); }
  void SetDrawCutIn(bool on) { handoff_.draw_cut_in.store(on); }
  void SetRenderSuspended(bool on) { handoff_.render_suspended.store(on); }
  struct RenderSwitches {
    bool background, lower_sprites, characters, message_window, upper_sprites, cut_in;
    bool operator==(const RenderSwitches&) const = default;
  };
  RenderSwitches GetRenderSwitches() const;
  // Hands the frame to the render thread, or skips drawing it.
  void DrawFrame();
  // Puts the last drawn frame on the window again (a paint of the uncovered window); a frame
  // being drawn presents itself.
  void PresentLastFrame();

  // --- System data and save slots (engine/data/system_save.cpp).
  // The settings block and every persistent cell to their defaults.
  void SetDefaultSettings();
  // Writes "system.dat" (file name null) with the play time up to now; false after its box.
  bool SaveSysSave(const char* file_name);
  // Reads "system.dat" (file name null) over the defaults; a damaged file shows its box and the
  // newest good backup is taken. False when the defaults stay.
  bool LoadSysSave(const char* file_name);
  // Hands the reading options of the settings to the interpreter's copy.
  void ApplyReadingSettings();
  // Saves the running game into slot 0..99 (engine/data/save_game.cpp); title null takes the
  // current scene's. Other slots of the file survive any failure.
  bool SaveGame(int32_t slot, const char* title);
  // Fills the slot summaries from "gamesave.sav"; damaged records show a box and stay unlisted.
  bool ReadSaveSlots();
  // Deletes "gamesave.sav" and forgets the last slots.
  void DeleteSaveFile();
  const SaveSlotSummary& GetSaveSlotSummary(int32_t slot) const;

  // --- Scenario: script files, interpreter, flags and marks, message pages, history and resource
  // tables (engine/script/, engine/data/, engine/ui/).
  void RunScript();
  bool LoadFileTables();
  // Name of picture id (empty for an undefined one), null outside 0..7999.
  const char* GetBmpFileName(int32_t id) const;
  void SPTSetFlagValue(int32_t flag, int32_t value) { scenario_.script_flags.SetFlagValue(flag, value); }
  int32_t SPTGetFlagValue(int32_t flag) { return scenario_.script_flags.GetFlagValue(flag); }
  void SetResultRegister(int32_t value) { scenario_.script_flags.SetResultRegister(value); }
  int32_t GetResultRegister() const { return scenario_.script_flags.GetResultRegister(); }
  bool GetOperand(int32_t kind, int32_t value, int32_t& out) {
    return scenario_.script_flags.GetOperand(kind, value, &out);
  }
  int32_t GetTransitionTime() { return scenario_.script_flags.GetTransitionTime(); }
  void BuildMessagePage(const ScriptCommand& command);
  bool SetMessageLine(int32_t line, const char* text) { return scenario_.message_window.SetLine(line, text); }
  void ClearMessageWindow() { scenario_.message_window.Clear(); }
  void SetNamePlate(const char* name) { scenario_.message_window.SetNamePlate(name); }
  void ShowMessageWindow(bool show);
  void SetMessageWindowLayout();
  void SetMessageWindowLayoutPlain();
  // The option button's notice image, shown for 60 frames.
  void ResetOptionNotice() { scenario_.option_notice_running = false; }
  void StartOptionNotice();
  void UpdateOptionNotice();
  bool StopOptionNotice();
  // An error box with a formatted text.
  void ScriptError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Executes one command of the batch; false when the batch ends after it.
  bool ExecuteScriptCommand(const ScriptCommand& command);
  PersistentCells& GetPersistentCells() { return scenario_.persistent_cells; }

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
  bool IsBGMFading() const { return sound_.bgm_fade.fading != 0; }
  void ResetBGMFade() { sound_.bgm_fade = BGMFadeState{}; }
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
  // True when no voice of the character sounds: voices muted, a character without a voice
  // setting, or its voice switched off.
  bool IsVoiceOff(int32_t character) const;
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

  // --- Standing-character texture cache and sprite slots (engine/render/).
  SpriteBanks& GetSpriteBanks() { return scene_.sprite_banks; }
  int32_t AllocSprite(int32_t bank, int32_t start) { return scene_.sprite_banks.AllocSprite(bank, start); }
  void FreeSprite(int32_t index, int32_t bank) { scene_.sprite_banks.FreeSprite(index, bank); }
  SpriteSlot* GetSprite(int32_t bank, int32_t index) { return scene_.sprite_banks.GetSprite(bank, index); }
  int32_t SetSpriteText(int32_t bank, int32_t index, int32_t font, int32_t x, int32_t y, const char* text) {
    return scene_.sprite_banks.SetSpriteText(bank, index, font, x, y, text);
  }
  // Viewport of the background (engine/render/viewport_app.cpp).
  void ResetViewport() { scene_.viewport.Reset(); }
  void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    scene_.viewport.Set(left, top, right, bottom);
  }
  void MoveViewport(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t frames) {
    scene_.viewport.Move(left, top, right, bottom, frames, GetFrameCount());
  }
  void UpdateViewport() { scene_.viewport.Update(GetFrameCount()); }
  // Flag 30: below 100 no viewport, 100..996 the first of four flags holding the rectangle.
  void ApplyViewportFromFlags();

  // --- Render copies (engine/render/render_handoff.h says who may touch them when).
  // Takes what the render copies' layers read beside them, as it stands now: the flags the
  // characters' position codes name, the window kind (flag 26) and the window's opacity. Part of
  // the snapshot; tests that fill the render copies themselves call it before drawing.
  void TakeRenderFlags();

  // --- Graphics start-up and screen-mode change (graphics_startup.cpp, screen_mode.cpp).
  // Chooses adapter, back-buffer format and screen mode, creates the device and surface 6, and
  // ends with the drawing objects. False after its box (the caller shows the start-up failure).
  bool InitGraphics();
  bool InitDrawObjects();
  // Throws away every device-bound object, makes a new device (adapter -1: the one in use) and
  // brings the objects back. False when nothing was changed, or when the asked mode could not be
  // made: then the previous mode (or another usable one) is back in place after an error box, or,
  // when no mode can be made at all, the objects stay released.
  bool ChangeScreenMode(bool windowed, bool stretch, int32_t adapter, bool force);
  // The mode key of the frame step: window -> full screen, full screen or stretched -> window.
  void ToggleScreenMode();

  // --- Fonts and the message-window layer (engine/render/message_layer*.cpp).
  // Font slots 0..5 (engine/app/font_slots.cpp); null out of range. Slot 0 is the system font,
  // 1..5 the message font at the heights of the text sizes, the ruby and the captions.
  CFontHolder* GetFont(int32_t slot) { return slot >= 0 && slot < kFontSlotCount ? &graphics_.fonts[slot] : nullptr; }
  // Takes a new message-font face into the settings; true when it differs from the face the slots
  // were made with. Forced, the slots are made again in any case.
  bool SetFontName(const char* face, bool force);
  // Makes the six slots when a new face or a force asks for it; false when a slot could not be
  // made (the others stay usable). Main thread, render thread idle.
  bool CreateFonts();
  // Around a new device: the slots drop their device resources, then are made again as they were.
  void ReleaseFonts();
  bool RecreateFonts();
  // The message window from its render copy, with its text (render thread).
  void RenderMessageWindowLayer();
  // Lays out and draws the first `count` characters of the page (-1: all); -1 when the end of
  // the fourth line was reached, else 0.
  int LayoutMessageText(int count);

  // --- Frame renderer and render thread (engine/render/frame_renderer*.cpp).
  // Copies what the render thread reads (stage record, characters, message window, viewport) and
  // builds both draw lists from the sprite banks. Main thread, while the render thread is idle.
  bool BuildRenderSnapshot();
  // The render thread's body: one frame at the snapshot frame, then the busy flag cleared.
  int RenderFrame();
  // Draws and presents one frame at time t from the render copies and the draw lists.
  void RenderSnapshot(uint32_t t);
  // 0 the lower list, 1 the upper list, -1 both.
  void ClearDrawLists(int which);
  // Appends a copy to list 0 or 1; false for a null command, and nothing for another list.
  bool AddDrawCommand(const DrawCommand* command, int list);
  // The slot's commands at the current frame; false when nothing was appended.
  bool AddSpriteDrawCommand(const SpriteSlot* sprite, int list);
  // An opaque-state image command (no tint, no rotation) of `source` at (x, y); a null source
  // leaves the command untouched. Answers the slot.
  int32_t MakeImageDrawCommand(DrawCommand* command, int32_t slot, int32_t x, int32_t y, const SpriteRect* source,
                               int32_t alpha);
  // Draws every active command of list 0 or 1 in order; 0, or -1 for another list.
  int ExecuteDrawList(int list);
  const DrawList& GetDrawList(int list) const { return handoff_.draw_lists[list == kLowerDrawList ? 0 : 1]; }

  // --- Picture loaders, standing characters and picture opcodes (engine/render/, engine/data/).
  // Picture loaders (engine/data/picture_loaders.cpp). Picture ids 0..7999 name picture-table
  // entries; LoadCG also takes kBackgroundBlack and kBackgroundWhite. A null archive means
  // "chip.fpk", an empty one a plain file. False after the box (numbers, kinds) or the log line
  // (reading, decoding).
  bool LoadCG(int32_t id, int32_t layer);
  bool LoadKG(int32_t id, int32_t slot);
  bool LoadTexture(const char* file, int32_t slot, const char* archive);
  bool LoadSurface(const char* file, int32_t layer, const char* archive);
  // Sprite slot (bank, index) as the picture of texture slot `texture` (source null: all of it;
  // 1 x 1 for a negative texture). An index that no allocation gave (-1) writes nothing and
  // answers -1 (engine/render/sprite_image_app.cpp).
  int32_t SetSpriteImage(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y, const SpriteRect* source);
  // The same as a quad (kind 3) with pivots and two widths and two heights packed as 16-bit halves.
  int32_t SetSpriteImageEx(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y, int32_t pivot_x,
                           int32_t pivot_y, int32_t w1, int32_t w2, int32_t h1, int32_t h2, const SpriteRect* source);
  // The message window's chip sheet and initial state (engine/ui/message_window_init.cpp).
  bool InitMessageWindow();
  // Called once when the drawing objects are set up; the window needs nothing more there.
  bool MessageWindowHook(bool) { return true; }

  // Standing characters (engine/app/character_slots.cpp): places KG `kg` at position code
  // `position`, replacing the character standing there; false after the box when all three slots
  // hold other positions.
  bool SetKG(int32_t kg, int32_t position);
  // The slot whose character stands at `position`, or -1.
  int32_t FindCharacterAt(int32_t position) const;
  // Draws the standing characters from the render copies at snapshot frame t (render thread;
  // engine/render/character_layer.cpp).
  void RenderCharacters(uint32_t t);

  // A new play-through and the scene of a loaded one (engine/app/new_game.cpp).
  void InitNewGame();
  bool RestoreScene();
  // Restores slot 0..99 into the running game (engine/data/save_game.cpp). The slot is read and
  // checked completely, and its scene found, before anything of the running game changes.
  bool LoadGame(int32_t slot);

  // --- Button manager, button contexts and animations (engine/ui/, engine/data/).
  CButtonManager& GetButtonManager() { return ui_.button_manager; }
  // The per-frame hit test with the mouse pointer and the left button or the page key held;
  // answers the id clicked on this frame, -1 none (engine/ui/button_app.cpp).
  int32_t UpdateButtons();
  // The enabled manager's current buttons into the upper draw list, by their states
  // (engine/render/button_draw.cpp).
  void AddButtonDrawCommands();
  void AddButtonDrawCommand(const ButtonRecord* button);

  // The screens' button contexts (engine/ui/button_contexts.cpp). Each Push...Context pushes the
  // named context, adds its buttons and loads its hit map from "data.fpk" where it has one.
  void AddButtonDef(const ButtonDef& def) { ui_.button_manager.AddButton(def); }
  // Nothing when "Message" is already current. Quick save and load are left out during a replay,
  // the option button unless flag 27 shows it.
  void PushMessageContext();
  // Adds the message window's option button once, or takes it away.
  void SetMessageOptionButton(bool on);
  void SetMessageSideButton();
  void PushPopupContext();
  // Menu 0 "Title" (continue only with a last saved slot), 1 "Omake" (id 4 only with flag 17 at
  // 1), 2 "Init"; any other menu pushes nothing.
  void PushTitleContext(int32_t menu);
  void PushQueryContext();
  // The bars of the current choice; unless `bars_only`, the message window's buttons too.
  void PushSelectContext(bool bars_only);
  void PushBacklogContext();
  // The voice button of backlog line 0..3, moved by (dx, dy).
  void AddBacklogVoiceButton(int32_t line, int32_t dx, int32_t dy);
  // `save` chooses the save title over the load title; the tab of `page` (0..9) is left out.
  void PushSaveLoadContext(bool save, int32_t page);
  void SetSaveSlotButton(int32_t slot);
  void RemoveSaveSlotButton(int32_t slot);
  void PushSongContext();
  // The gallery's buttons but the tab of `category`; a thumbnail of place 0..7.
  void AddCGModeButtons(int32_t category);
  void AddCGThumbnailButton(int32_t place);
  void AddReminiscenceButtons(int32_t category);
  void AddReminiscenceSceneButton(int32_t place);
  // Back, then destinations 1..5 each when its flag is set.
  void PushMapContext(bool first, bool second, bool third, bool fourth, bool fifth);
  // Back, then the button of each of the first seven active destinations whose jump / 10 is 1..7.
  void PushMap2Context(const MapDestinations* destinations);
  // Back and the button of each ending seen.
  void PushEndListContext();
  // Back and the page tabs but that of `page`.
  void PushStatusContext(int32_t page);
  void PushVoiceMessageContext();

  // Animated sprites (engine/data/animation_app.cpp): a definition file of "data.fpk" into the
  // tables, its pictures into texture slots 18..21 from "chip.fpk", and a sprite slot made kind 6,
  // which the render snapshot draws frame by frame (engine/render/animation_draw.cpp).
  bool LoadAnimation(const char* file);
  bool LoadAnimationTextures();
  void ReleasePatternTextures();
  void SetAnimatedSprite(int32_t bank, int32_t index, int32_t animation, int32_t x, int32_t y);

  // --- Screen effects and scene transitions (engine/render/).
  // The length of the next effect: flag 41 in milliseconds when set (and then cleared), at least
  // one frame; else `default_frames`.
  uint32_t GetEffectDuration(uint32_t default_frames);
  // Records a new running effect of `kind` lasting `frames` from now; draws nothing by itself.
  void StartEffect(int32_t kind, uint32_t frames);
  bool IsEffectActive() const { return scene_.effect.running != 0; }
  // Stops the overlays and the running effect, freeing its sprites and pictures.
  void StopEffect();
  void CancelEffect() { StopEffect(); }
  // The last presented frame into texture slot `slot`; false when the back buffer cannot be had.
  bool CaptureScreen(int32_t slot);
  // The effects-off option, or skipping (mode or key) when effects are cut while skipping.
  bool IsSkipRequested();
  // The frame step's part: ends the effect by time or skip, else runs its kind's step.
  void UpdateEffect();
  // Clears the effect record, as the drawing objects are made.
  void ResetEffectState() { scene_.effect = EffectState{}; }

  // Screen effects (engine/render/effects.cpp). Mode: 0 both axes, 1 vertical, 2 horizontal.
  void StartQuake(int32_t mode);
  void StartFlash();
  void StartNegativeEffect(int32_t unused);
  void StartShakeFade();
  void StartRadialEffect();
  bool StartRayEffect();
  void StartZoomBurst();
  void StartZoomFlash();
  void StartZoomFlashToWhite();
  bool StartWaveOverlay();
  // Offered, started by nothing: a turning, growing picture; four shots along entry `path` of the
  // bullet paths; a hole picture whose middle part scrolls. The first two answer false without
  // their picture (or, for the bullet, a path).
  bool StartFxEffect();
  bool StartBulletEffect(int32_t path);
  void StartHoleEffect();

  // Scene transitions (engine/render/transitions.cpp); `background` becomes the pending background.
  void StartTransition(int32_t background);
  void StartMaskTransition(int32_t mask, int32_t background);
  void StartStripTransition(int32_t type, int32_t background);
  void StartSlideTransition(int32_t direction, int32_t background);
  void StartWipeTransition(int32_t direction, int32_t background);
  void StartIris(int32_t mode, int32_t shape, int32_t x, int32_t y);
  void EndIris() {}

  // --- Overlays, cut-ins and the calendar (engine/render/).
  // Stars and petals (engine/render/overlays.cpp): particles as sprites with their picture in
  // texture slot 22. Flags 48 (1 stars, 3 petals, 0 none) and 49 (the parameter) record the running
  // overlay, so a loaded scene or a returning screen starts it again.
  void StartStars(int32_t area_type);
  void StopStars();
  // The band of area type 0..2, 5 or 6 (any other: no stars); every particle waits anew.
  void ResetStarParticles(int32_t area_type);
  void UpdateStars();
  bool IsStarsRunning() const;
  void StartPetals(int32_t parameter);
  void StopPetals();
  void UpdatePetals();
  bool IsPetalsRunning() const;
  // Stops stars and petals where they run; the screen effects' stop begins with it.
  void StopOverlays();
  // Starts the overlay of kind `kind` (as in flag 48) with its parameter; other kinds start nothing.
  void RestartOverlay(int32_t kind, int32_t parameter);
  // The frame step's overlay step: stars, then petals, each while it runs.
  void UpdateOverlays();
  // The music caption: two bank-1 sprites reserved for the whole run, never showing anything.
  void InitCaption();
  void ShowCaption(int32_t track);
  void HideCaption();
  void UpdateCaption();

  // Cut-ins (engine/render/picture_cut_in.cpp, engine/render/character_cut_in.cpp). The picture
  // cut-in is stage 14; its picture (texture slot 13) stays drawn while the flag below is set.
  void PrepareCutInStage(int32_t picture, int32_t entry_mode, int32_t entry_edge);
  void StageCutIn();
  // The picture's draw commands at the snapshot frame, into the upper list (render snapshot).
  void AnimateCutIn();
  void SetPictureCutInShown(bool shown) { scene_.cg_shown = shown ? 1 : 0; }
  // The character cut-in with portrait a (0..49) and b (-1 none, else 0..49); false starts nothing.
  bool StartCutIn(int32_t portrait_a, int32_t portrait_b);
  // One step; true once it is over (150 frames) or when none runs.
  bool UpdateCutIn();
  void StopCutIn();

  // Calendar (engine/render/calendar.cpp). Flags: 20 enabled, 21 month, 22 day, 23 shown, 24 place,
  // 25 time of day, 26 the window kind that picks the plate.
  void InitCalendar();
  void ShowCalendar(bool show);
  bool IsCalendarShown();
  // False only when the plate's sprite could not be had.
  bool BuildCalendar();
  void FreeCalendarSprites();
  // Moves the plate `percent` of the way out of the picture (outward) or back in.
  void SlideCalendar(int32_t percent, bool outward);
  void SetPlace(int32_t place);
  void SetTimeOfDay(int32_t time);
  int32_t GetMonthFlag();
  int32_t GetDayFlag();
  void SetMonthFlag(int32_t month);
  void SetDayFlag(int32_t day);
  int32_t GetWeekday();
  static int32_t DayOfWeek(int32_t month, int32_t day);
  // Month * 100 + day, carried over the year and month ends.
  static int32_t NormalizeDate(int32_t date);

  // Date change screen, stage 15 (screens/date_change.cpp): dates are month * 100 + day.
  void SetDateChange(int32_t new_date, int32_t old_date);
  void StageDateChange();

  // --- Movies and the movie screen (media/video/, screens/movie.cpp).
  // Opens movie-table entry n (0..9) from "movie.fpk" in the first player.
  bool LoadVideo(int32_t n);
  // Stage 24: one movie of the table, full-window, then back to the stage below. The screen sets
  // the movie flags itself.
  void StageMovie();
  // The movie event message of the main window.
  void OnMovieEvent();
  // A delay above 0 arms the movie voice to start that many frames from now; 0 disarms it.
  void SetMovieVoice(int32_t character, int32_t number, int32_t delay);

  // --- Crash report and the script selection dialog (engine/app/).
  // Debug switch for scenario writers: the scene picker before the title, and the run starts
  // from the chosen scene.
  static constexpr char kSelectSceneSwitch[] = "--select-scene";
  // Shows the picker over the main window; on OK jumps to the chosen scene and enters the
  // scenario. False when cancelled or when the jump fails.
  bool StartFromChosenScene();

  // --- Headless player (engine/app/).
  // Folders named on the command line (engine paths; empty: none): the install folder takes the
  // place of the registry lookup, the save folder that of the per-user one.
  void SetInstallFolderOverride(const std::string& folder) { install_folder_override_ = folder; }
  void SetSaveFolderOverride(const std::string& folder) { save_folder_override_ = folder; }

  // --- The game on a real display: ending on the system's request (engine/app/).
  // From any thread: the system asks the game to end (SIGTERM, SIGINT). The run loop then quits
  // as after a confirmed quit, without asking.
  void RequestTermination();

  // --- Still frames (engine/render/still_frames.cpp).
  // Off, every frame is composed even when it would look as the last one (tests compare with it;
  // MORVANE_DRAW_EVERY_FRAME=1 in the environment turns it off at start).
  void SetStillFrameSkipping(bool on) { handoff_.still_frame_skipping = on; }
  // The next frame is composed whatever it shows (the window was uncovered or resized).
  void RedrawNextFrame() { handoff_.redraw_requested.store(true); }

  // ==== Logo, title, system menu and the message screen functions (screens/, engine/script/). ====
 public:
  // Stage handlers (screens/logo_title.cpp, screens/system_menu.cpp).
  void StageLogo();
  void StageTitle();
  void StageSystemMenu();
  // The message window's functions (engine/script/message_functions.cpp): the reader's input on a
  // complete page (sub-state 200 of the script stage), and the sub-states its functions pass
  // through (250 to 800).
  void RunMessageFunctions();
  void RunMessageFunctionState();
  // The action of the right-click setting (MessageAction); `save_load_action` is what function 5
  // stands for on the calling screen. An unknown setting shows its box and gives none.
  int32_t MapRightClick(int32_t save_load_action);
  // The overlay of the flag copies started again after a screen.
  void RestartOverlay();
  // The next quick-save slot (90..99, in turn) written; false when nothing was written (the box
  // was shown, or the stored index is not one of a quick-save slot).
  bool QuickSave();
  // The quick-save index names a slot: a quick save has been made.
  bool HasQuickSave() const;
  // The last quick save brought back as a running game (the script stage pushed over a clean
  // stage machine); false when there is none, or after the box and with the title set.
  bool QuickLoad();
  // Slot 0..99 loaded into a new play-through over a clean stage machine; on failure the box says
  // so and the title comes next (stage 3 from its set-up).
  bool LoadSlotAsNewGame(int32_t slot);
  // The layers of the scene a covering screen hides: the characters, the message window and the
  // cut-in.
  void SetSceneLayers(bool on);

 private:
  void EnterCoveringScreen(int32_t stage);
  // ==== end of this area ====

  // ==== Choice, backlog, save/load and configuration screens (screens/). ====
 public:
  // Choice screen, stage 5 (screens/choice.cpp): the interpreter fills the choice set and switches here.
  void StageSelect();
  void StageEmpty28();
  // Backlog, stage 16 (screens/backlog.cpp).
  void StageBacklog();
  // Save/load, stage 17 (screens/save_load.cpp): callers set the mode (true save) and whether the
  // screen may switch it before pushing the stage.
  void SetSaveLoadMode(bool save, bool locked);
  void StageSaveLoad();
  // Configuration, stage 8 (screens/config.cpp).
  void StageConfig();
  // The voice of the newest history entry again, unless it is the narrator's or has none
  // (screens/backlog.cpp).
  void ReplayNewestVoice();
  // The waiting page's cursor: one step after every four frames (engine/ui/message_window_app.cpp).
  void AnimatePageCursor();

 private:
  // The six value pictures (bank 0): marked empty without freeing / freed and marked empty.
  void ResetConfigValueHandles();
  void FreeConfigValueSprites();
  int32_t GetConfigSliderWidth(int32_t slider);
  void FreeConfigSliders();
  void ShowConfigSliders();
  void SetConfigSlider(int32_t slider, int32_t x);
  bool HitConfigSlider(int32_t slider);
  void PushConfigContext(int32_t page, int32_t variant);
  void UpdateConfigButton(int32_t page, int32_t id);
  // ==== end of this area ====

  // ==== Galleries and music mode (screens/). ====
 public:
  // Reads "CG.DEF" into the gallery table (screens/gallery_table.cpp); a missing file leaves it empty.
  void MakeCGTable();
  // CG gallery, stage 20 (screens/cg_gallery.cpp).
  void StageCGMode();
  // Recollection, stage 21, the holding stage 22 and the empty stage 25 (screens/reminiscence.cpp).
  void StageReminiscence();
  void StageHold22();
  void StageEmpty25() {}
  // Ending list, stage 23 (screens/end_list.cpp); ending n is seen when its mark is 1.
  void StageEndList();
  bool IsEndingSeen(int32_t n);
  // Music mode, stage 18 (screens/song.cpp).
  void StageSong();
  // ==== end of this area ====

  // ==== Voice message, status, map and boss-key screens (screens/). ====
 public:
  // Voice message, stage 7 (screens/voice_message.cpp).
  void StageVoiceMessage();
  // Status, stage 29 (screens/status.cpp).
  void StageStatus();
  // Map, stage 6 (screens/map.cpp): the interpreter hands over the map scene's destinations
  // (copied; null changes nothing) before it switches to the stage.
  void SetMapDestinations(const MapDestinations* destinations);
  void StageMap();
  void StageEmpty27() {}
  // Boss key, stage 19 (screens/boss.cpp); the screen ends a music change under way itself.
  void StageBoss();
  // ==== end of this area ====

 private:
  // --- Run loop, stages and the way out.
  bool StartFrameTimer();
  void StopFrameTimer();
  void LoadCursors();
  void RunStageHandler();
  void StageBoot() { SetStage(GAMESTAGE_LOGO); }
  void QuitWithoutAsking();

  // --- Script stage.
  void ScriptSetUp();
  void ScriptSceneStart();
  void ScriptBatch();
  void ScriptPageWait();
  void ScriptSceneEnd();
  void ScriptChoiceSetUp();
  void ScriptMapSetUp();
  void ScriptReturnToBoot();

  // --- Sound control.
  bool PlayMusic(int32_t id, bool looped);
  int32_t PlaySoundEffect(CSoundWrap* channel, int32_t id, bool second_channel, bool looped);
  bool LoadSoundEffect(CSoundWrap* channel, int32_t n);

  // --- Graphics start-up and screen modes.
  // First adapter and format index (from `start`) that can run windowed, or full screen; false
  // when none can.
  bool SearchScreenMode(bool windowed, int32_t start, int32_t* adapter, int32_t* format_index);
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects(bool windowed);
  // CDD9Surface::Load into `surface`; when the card is full, once more after the character cache
  // is emptied and then in system memory.
  bool LoadSurfaceWithRetry(CDD9Surface* surface, const char* file, const char* archive);

  // --- Render thread (engine/render/).
  bool StartRenderThread();
  void StopRenderThread();
  void RenderThreadProc();
  // True when the background covered the whole screen.
  bool RenderBackground();
  void ExecuteDrawCommand(const DrawCommand& command);
  void ExecuteImageCommand(const DrawCommand& command);
  void ExecuteQuadCommand(const DrawCommand& command);
  void ExecuteTextCommand(const DrawCommand& command);
  // The movie frame (engine/render/movie_frame.cpp); true when it drew the frame.
  bool RenderMovieFrame();
  void ExecuteMovieCommand(const DrawCommand& command);
  void ReportUndefinedTextCode(const MessageWindow& window);
  // Still frames, main thread with the render thread idle: whether the frame just snapshotted
  // would look exactly as the last one composed, and keeping what the next one is compared with.
  bool IsStillFrame(const FrameLook& look);
  void RememberFrameLook(const FrameLook& look);
  FrameLook FrameLookNow();

  // --- Buttons and animations.
  // Pushes `name`, then loads `map_file` when not null.
  void PushButtonContext(const char* name, const char* map_file);
  // The command of an animated sprite's current frame; false when it shows nothing.
  bool AddAnimationDrawCommand(const SpriteSlot* sprite, int list);

  // --- Screen effects and transitions.
  // A sprite of the effect in `bank` showing texture `texture` (source null: all of it) at (x, y),
  // its handle kept in entry `handle`; null when no slot was free.
  SpriteSlot* AddEffectSprite(int32_t handle, int32_t bank, int32_t texture, int32_t x, int32_t y,
                              const SpriteRect* source);
  SpriteSlot* GetEffectSprite(int32_t handle);
  // Texture slot 22 as a white 256 x 256 picture.
  void MakeWhiteEffectTexture();
  // The zoom flash's copy of capture 23 (handle 1), growing threefold as it fades.
  void AddZoomFlashSprite();
  // Size of a capture texture (the screen's when it has none).
  void GetCaptureSize(int32_t slot, int32_t* width, int32_t* height);
  void SetPendingBackground(int32_t background) { scenario_.script_state.pending_background = background; }
  void UpdateQuake();
  void UpdateFlash();
  void UpdateShakeFade();
  void UpdateWaveOverlay();
  void UpdateTransition();
  void UpdateSlideTransition();
  void UpdateIris();
  // The mask, strip and wipe transitions move by their sprites alone.
  void UpdateMaskTransition() {}
  void UpdateStripTransition() {}
  void UpdateWipeTransition() {}

  // --- State. Members go in reverse order: the sound device outlives the movie players that
  // hold it, the drawing device everything made on it, and the render thread goes first.
  CMainWnd main_wnd_;
  int32_t product_version_ = 0;
  SoundControl sound_;
  GraphicsObjects graphics_;
  InputState input_;
  StageMachine stages_;
  ScenarioState scenario_;
  SceneObjects scene_;
  UiObjects ui_;
  RenderHandoff handoff_;
  std::atomic<uint32_t> frame_counter_{0};
  plat::Event frame_event_;
  uint32_t frame_timer_id_ = 0;
  uint32_t run_start_time_ = 0;
  std::string install_folder_override_;
  std::string save_folder_override_;
};

extern CMorvane theApp;
CMorvane* GetMorvane();
