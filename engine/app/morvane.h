// CMorvane: the application object and the one long-lived owner in the engine. Exactly one
// exists, the static global theApp; code everywhere reaches it through GetMorvane. Game logic
// (stage handlers, loaders, script operations) is written as its methods, spread over the source
// files of their areas: each group below names its files, and a method's notes sit at its definition.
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

  // --- Start-up and end (startup.cpp, app_object.cpp).
  bool Init(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command);
  int Exit();
  void DestroyObjects();
  bool InitInstance(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) override;
  int ExitInstance() override { return Exit(); }
  void OnIdle() override {}
  int ErrorBox(const char* text);
  void WaitRenderIdle();
  bool IsRendering() const { return handoff_.render_busy.load() != 0; }
  void SetInputActive(uint32_t activation_state, plat::WindowHandle other_window);
  CMainWnd& GetMainWnd() { return main_wnd_; }
  int32_t GetVersion() const { return product_version_; }  // bytes: major, minor, build, revision
  void DebugLog(const char* text);
  bool InitEffects() { return true; }

  // --- Settings file and folders (folders.cpp, settings.cpp).
  bool InitFolders();
  bool GetSaveFolder(std::string* out);
  bool LoadSettings();

  // --- Run loop and frame step (run_loop.cpp, frame_step.cpp, character_slots.cpp).
  int Run(uintptr_t instance, uintptr_t previous, const char* command_line, int show_command) override;
  void OnFrameTimer();
  void UpdateFrame();
  uint32_t GetFrameCount() const { return frame_counter_.load(); }
  void UpdateCharacterSlots();
  void ClearKG(int32_t slot);
  int ScaleFrames(int frames) const;
  int UnscaleFrames(int frames) const;
  static void SetFrameRates(int current, int nominal);
  bool IsFrameTimerRunning() const { return frame_timer_id_ != 0; }
  // Hooks called at fixed points of the frame and of the screens; empty in this game.
  void UpdateHudExtra() {}
  void ResetHudExtra(int, int) {}
  bool IsHudExtraBusy(bool) { return false; }
  bool ShowHudExtra(bool show);
  void OpenHudExtra() {}
  void CloseHudExtra() {}

  // --- Stages (stages.cpp, quit_stage.cpp, pictures_stage.cpp, screens/confirm.cpp).
  void PushStage(int32_t stage);
  int32_t PopStage();
  int32_t GetStackedStage(int32_t depth);
  void SetStage(int32_t stage);
  void ClearStageStack();
  void ResetStageState();
  void UpdateSpriteCover();
  int32_t GetSubState(int32_t stage) const;
  void SetSubState(int32_t stage, int32_t value);
  void RequestQuit();
  void StageQuit();
  void StagePictures();
  void SaveDisplayState();
  void RestoreDisplayState();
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
  int32_t GetConfirmResult() const;  // 1 yes, 0 no, -1 none yet
  void StageConfirm();

  // --- Input words and cursor (input.cpp).
  bool InitInput();
  bool LoadKeyBindings();
  bool PollInput();
  bool IsPressed(uint32_t mask) const { return (input_.current & mask & ~input_.previous) != 0; }
  bool IsHeld(uint32_t mask) const { return (input_.current & mask) != 0; }
  bool IsReleased(uint32_t mask) const { return (input_.previous & mask & ~input_.current) != 0; }
  void SetCursorKind(int32_t kind) { input_.cursor_kind = kind; }
  plat::CursorHandle GetCursorHandle() const;

  // --- Drawing objects: surfaces 0..6, texture slots 0..49; null out of range.
  CDD9Surface* GetSurface(int32_t n) { return n >= 0 && n < kSurfaceCount ? &graphics_.surfaces[n] : nullptr; }
  CDD9Texture* GetTexture(int32_t n) { return n >= 0 && n < kTextureCount ? &graphics_.textures[n] : nullptr; }

  // --- Render hand-off: the layer switches, handing a frame over (frame_renderer.cpp, main_wnd.cpp).
  void SetDrawBackground(bool on) { handoff_.draw_background.store(on); }
  void SetDrawLowerSprites(bool on) { handoff_.draw_lower_sprites.store(on); }
  void SetDrawCharacters(bool on) { handoff_.draw_characters.store(on); }
  void SetDrawMessageWindow(bool on) { handoff_.draw_message_window.store(on); }
  void SetDrawUpperSprites(bool on) { handoff_.draw_upper_sprites.store(on); }
  void SetDrawCutIn(bool on) { handoff_.draw_cut_in.store(on); }
  void SetRenderSuspended(bool on) { handoff_.render_suspended.store(on); }
  void DrawFrame();
  void PresentLastFrame();

  // --- System data and save slots (engine/data/system_save.cpp, save_game.cpp).
  void SetDefaultSettings();
  bool SaveSysSave(const char* file_name);
  bool LoadSysSave(const char* file_name);
  void ApplyReadingSettings();
  bool SaveGame(int32_t slot, const char* title);
  bool ReadSaveSlots();
  void DeleteSaveFile();

  // --- Scenario: scripts, flags, message pages, resource tables (engine/script/, engine/data/, engine/ui/).
  void RunScript();
  bool LoadFileTables();
  const char* GetBmpFileName(int32_t id) const;
  void SPTSetFlagValue(int32_t flag, int32_t value) { scenario_.script_flags.SetFlagValue(flag, value); }
  int32_t SPTGetFlagValue(int32_t flag) { return scenario_.script_flags.GetFlagValue(flag); }
  void SetResultRegister(int32_t value) { scenario_.script_flags.SetResultRegister(value); }
  int32_t GetResultRegister() const { return scenario_.script_flags.GetResultRegister(); }
  bool GetOperand(int32_t kind, int32_t value, int32_t& out);
  int32_t GetTransitionTime() { return scenario_.script_flags.GetTransitionTime(); }
  void BuildMessagePage(const ScriptCommand& command);
  bool SetMessageLine(int32_t line, const char* text) { return scenario_.message_window.SetLine(line, text); }
  void ClearMessageWindow() { scenario_.message_window.Clear(); }
  void SetNamePlate(const char* name) { scenario_.message_window.SetNamePlate(name); }
  void ShowMessageWindow(bool show);
  void SetMessageWindowLayout();
  void SetMessageWindowLayoutPlain();
  void ResetOptionNotice() { scenario_.option_notice_running = false; }
  void StartOptionNotice();
  void UpdateOptionNotice();
  bool StopOptionNotice();
  void ScriptError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool ExecuteScriptCommand(const ScriptCommand& command);

  // --- Sound (sound_startup.cpp, engine/sound/): volumes 0..100; main thread only.
  bool InitSound();
  bool LoadBGM(int32_t n);
  bool LoadSE(int32_t n);
  bool LoadSE2(int32_t n);
  bool LoadCV(int32_t character, int32_t number);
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
  int32_t PlaySE(int32_t id);
  int32_t PlaySELoop(int32_t id);
  int32_t PlaySE2(int32_t id);
  int32_t StopSE();
  void PlaySystemSE(int32_t n);
  int32_t SetSEVolume(int32_t volume);
  int32_t SetSystemSEVolume(int32_t volume);
  bool IsVoiceOff(int32_t character) const;
  int32_t PlayVoice(int32_t character, int32_t number);
  int32_t StopVoice();
  int32_t SetVoiceVolume(int32_t volume, int32_t character);
  static int32_t GetVoiceSettingIndex(int32_t character);
  void PlaySystemVoice(int32_t situation, int32_t character);
  int32_t SetMasterVolume(int32_t volume);
  void OnSaveLoadDone(int32_t) {}
  bool RunSoundCommand(int32_t opcode, int32_t a7, bool* sound_played);

  // --- Sprite slots and the viewport (engine/render/sprite_banks.h, viewport_app.cpp).
  int32_t AllocSprite(int32_t bank, int32_t start) { return scene_.sprite_banks.AllocSprite(bank, start); }
  void FreeSprite(int32_t index, int32_t bank) { scene_.sprite_banks.FreeSprite(index, bank); }
  SpriteSlot* GetSprite(int32_t bank, int32_t index) { return scene_.sprite_banks.GetSprite(bank, index); }
  int32_t SetSpriteText(int32_t bank, int32_t index, int32_t font, int32_t x, int32_t y, const char* text);
  void ResetViewport() { scene_.viewport.Reset(); }
  void SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void MoveViewport(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t frames);
  void UpdateViewport() { scene_.viewport.Update(GetFrameCount()); }
  void ApplyViewportFromFlags();

  // --- Graphics start-up and screen mode (graphics_startup.cpp, screen_mode.cpp).
  bool InitGraphics();
  bool InitDrawObjects();
  bool ChangeScreenMode(bool windowed, bool stretch, int32_t adapter, bool force);
  void ToggleScreenMode();

  // --- Fonts and the message-window layer (font_slots.cpp, engine/render/message_layer*.cpp).
  CFontHolder* GetFont(int32_t slot) { return slot >= 0 && slot < kFontSlotCount ? &graphics_.fonts[slot] : nullptr; }
  bool SetFontName(const char* face, bool force);
  bool CreateFonts();  // main thread, render thread idle
  void ReleaseFonts();
  bool RecreateFonts();
  void RenderMessageWindowLayer();  // render thread
  int LayoutMessageText(int count);

  // --- Frame renderer (engine/render/frame_renderer*.cpp); render_handoff.h says which thread touches what.
  void TakeRenderFlags();
  bool BuildRenderSnapshot();  // main thread, render thread idle
  int RenderFrame();           // render thread
  void RenderSnapshot(uint32_t t);
  void ClearDrawLists(int which);
  bool AddDrawCommand(const DrawCommand* command, int list);
  bool AddSpriteDrawCommand(const SpriteSlot* sprite, int list);
  int32_t MakeImageDrawCommand(DrawCommand* command, int32_t slot, int32_t x, int32_t y, const SpriteRect* source,
                               int32_t alpha);
  int ExecuteDrawList(int list);

  // --- Pictures, standing characters, new game and loading (engine/data/, engine/render/, engine/app/).
  bool LoadCG(int32_t id, int32_t layer);
  bool LoadKG(int32_t id, int32_t slot);
  bool LoadTexture(const char* file, int32_t slot, const char* archive);
  bool LoadSurface(const char* file, int32_t layer, const char* archive);
  int32_t SetSpriteImage(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y, const SpriteRect* source);
  int32_t SetSpriteImageEx(int32_t bank, int32_t index, int32_t texture, int32_t x, int32_t y, int32_t pivot_x,
                           int32_t pivot_y, int32_t w1, int32_t w2, int32_t h1, int32_t h2, const SpriteRect* source);
  bool InitMessageWindow();
  bool MessageWindowHook(bool) { return true; }  // the window needs nothing more at set-up
  bool SetKG(int32_t kg, int32_t position);
  int32_t FindCharacterAt(int32_t position) const;
  void RenderCharacters(uint32_t t);  // render thread
  void InitNewGame();
  bool RestoreScene();
  bool LoadGame(int32_t slot);

  // --- Buttons, button contexts and animations (engine/ui/, engine/render/button_draw.cpp, engine/data/).
  int32_t UpdateButtons();
  void AddButtonDrawCommands();
  void AddButtonDrawCommand(const ButtonRecord* button);
  void AddButtonDef(const ButtonDef& def) { ui_.button_manager.AddButton(def); }
  void PushMessageContext();
  void SetMessageOptionButton(bool on);
  void SetMessageSideButton();
  void PushPopupContext();
  void PushTitleContext(int32_t menu);
  void PushQueryContext();
  void PushSelectContext(bool bars_only);
  void PushBacklogContext();
  void AddBacklogVoiceButton(int32_t line, int32_t dx, int32_t dy);
  void PushSaveLoadContext(bool save, int32_t page);
  void SetSaveSlotButton(int32_t slot);
  void RemoveSaveSlotButton(int32_t slot);
  void PushSongContext();
  void AddCGModeButtons(int32_t category);
  void AddCGThumbnailButton(int32_t place);
  void AddReminiscenceButtons(int32_t category);
  void AddReminiscenceSceneButton(int32_t place);
  void PushMapContext(bool first, bool second, bool third, bool fourth, bool fifth);
  void PushMap2Context(const MapDestinations* destinations);
  void PushEndListContext();
  void PushStatusContext(int32_t page);
  void PushVoiceMessageContext();
  bool LoadAnimation(const char* file);
  bool LoadAnimationTextures();
  void ReleasePatternTextures();
  void SetAnimatedSprite(int32_t bank, int32_t index, int32_t animation, int32_t x, int32_t y);

  // --- Screen effects and scene transitions (engine/render/effects.cpp, transitions.cpp).
  uint32_t GetEffectDuration(uint32_t default_frames);
  void StartEffect(int32_t kind, uint32_t frames);
  bool IsEffectActive() const { return scene_.effect.running != 0; }
  void StopEffect();
  void CancelEffect() { StopEffect(); }
  bool CaptureScreen(int32_t slot);
  bool IsSkipRequested();
  void UpdateEffect();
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
  bool StartFxEffect();
  bool StartBulletEffect(int32_t path);
  void StartHoleEffect();
  void StartTransition(int32_t background);
  void StartMaskTransition(int32_t mask, int32_t background);
  void StartStripTransition(int32_t type, int32_t background);
  void StartSlideTransition(int32_t direction, int32_t background);
  void StartWipeTransition(int32_t direction, int32_t background);
  void StartIris(int32_t mode, int32_t shape, int32_t x, int32_t y);
  void EndIris() {}

  // --- Overlays, caption, cut-ins (engine/render/overlays.cpp, picture_cut_in.cpp, character_cut_in.cpp).
  void StartStars(int32_t area_type);
  void StopStars();
  void ResetStarParticles(int32_t area_type);
  void UpdateStars();
  bool IsStarsRunning() const;
  void StartPetals(int32_t parameter);
  void StopPetals();
  void UpdatePetals();
  bool IsPetalsRunning() const;
  void StopOverlays();
  void RestartOverlay(int32_t kind, int32_t parameter);
  void StartLoadedOverlay(int32_t kind, int32_t parameter);
  void UpdateOverlays();
  void InitCaption();
  void ShowCaption(int32_t track);
  void HideCaption();
  void UpdateCaption();
  void PrepareCutInStage(int32_t picture, int32_t entry_mode, int32_t entry_edge);
  void StageCutIn();
  void AnimateCutIn();
  bool StartCutIn(int32_t portrait_a, int32_t portrait_b);
  bool UpdateCutIn();
  void StopCutIn();

  // --- Calendar and date change (engine/render/calendar.cpp, screens/date_change.cpp): dates are month * 100 + day.
  void InitCalendar();
  void ShowCalendar(bool show);
  bool IsCalendarShown();
  bool BuildCalendar();
  void FreeCalendarSprites();
  void SlideCalendar(int32_t percent, bool outward);
  void SetPlace(int32_t place);
  void SetTimeOfDay(int32_t time);
  int32_t GetMonthFlag();
  int32_t GetDayFlag();
  void SetMonthFlag(int32_t month);
  void SetDayFlag(int32_t day);
  int32_t GetWeekday();
  static int32_t DayOfWeek(int32_t month, int32_t day);
  static int32_t NormalizeDate(int32_t date);
  void SetDateChange(int32_t new_date, int32_t old_date);
  void StageDateChange();

  // --- Movies (screens/movie.cpp).
  bool LoadVideo(int32_t n);
  void StageMovie();
  void OnMovieEvent();
  void SetMovieVoice(int32_t character, int32_t number, int32_t delay);

  // --- Scene picker, headless folders, ending on request (script_select.cpp, headless_player.cpp, stages.cpp).
  // Debug switch: the scene picker comes before the title and the run starts from the chosen scene.
  static constexpr char kSelectSceneSwitch[] = "--select-scene";
  bool StartFromChosenScene();
  // Folders named on the command line (engine paths; empty: none) in place of the found ones.
  void SetInstallFolderOverride(const std::string& folder) { install_folder_override_ = folder; }
  void SetSaveFolderOverride(const std::string& folder) { save_folder_override_ = folder; }
  // Any thread. False while the run loop has not started (the request is kept for it).
  bool RequestTermination();
  // Main thread, before a frame: a request made since the last call ends the game without asking.
  // True when there was one.
  bool TakeTerminationRequest();

  // --- Logo, title, system menu, message functions (screens/, engine/script/message_functions.cpp).
  void StageLogo();
  void StageTitle();
  void StageSystemMenu();
  void RunMessageFunctions();
  void RunMessageFunctionState();
  int32_t MapRightClick(int32_t save_load_action);
  void RestartOverlay();
  bool QuickSave();
  bool HasQuickSave() const;
  bool QuickLoad();
  bool LoadSlotAsNewGame(int32_t slot);
  void SetSceneLayers(bool on);

  // --- Choice, backlog, save/load and configuration screens (screens/).
  void StageSelect();
  void StageEmpty28();
  void StageBacklog();
  void SetSaveLoadMode(bool save, bool locked);
  void StageSaveLoad();
  void StageConfig();
  void ReplayNewestVoice();
  void AnimatePageCursor();

  // --- Galleries and music mode (screens/).
  void MakeCGTable();
  void StageCGMode();
  void StageReminiscence();
  void StageHold22();
  void StageEmpty25() {}
  void StageEndList();
  bool IsEndingSeen(int32_t n);
  void StageSong();

  // --- Voice message, status, map and boss-key screens (screens/).
  void StageVoiceMessage();
  void StageStatus();
  void SetMapDestinations(const MapDestinations* destinations);
  void StageMap();
  void StageEmpty27() {}
  void StageBoss();

 private:
  // --- Run loop, stages and the way out.
  void EnterCoveringScreen(int32_t stage);
  bool StartFrameTimer();
  void StopFrameTimer();
  void LoadCursors();
  void RunStageHandler();
  void StageBoot() { SetStage(GAMESTAGE_LOGO); }
  void QuitWithoutAsking();

  // --- Save slots.
  bool MakeSavePayload(const char* title, SaveSlotPayload* out);
  bool FinishSave(SlotFileResult result, int32_t slot, const SaveSlotPayload& payload, const std::string& reason,
                  const SlotFileSetAside& set_aside);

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

  // --- Configuration screen.
  void ResetConfigValueHandles();
  void FreeConfigValueSprites();
  int32_t GetConfigSliderWidth(int32_t slider);
  void FreeConfigSliders();
  void ShowConfigSliders();
  void SetConfigSlider(int32_t slider, int32_t x);
  bool HitConfigSlider(int32_t slider);
  void PushConfigContext(int32_t page, int32_t variant);
  void UpdateConfigButton(int32_t page, int32_t id);

  // --- Graphics start-up and screen modes.
  bool SearchScreenMode(bool windowed, int32_t start, int32_t* adapter, int32_t* format_index);
  void ReleaseDeviceObjects();
  void RestoreDeviceObjects(bool windowed);
  bool LoadSurfaceWithRetry(CDD9Surface* surface, const char* file, const char* archive);

  // --- Render thread; still frames run on the main thread with the render thread idle.
  bool StartRenderThread();
  void StopRenderThread();
  void RenderThreadProc();
  bool RenderBackground();
  bool ClearAroundBackground(const plat::GfxRect& drawn);
  void ExecuteDrawCommand(const DrawCommand& command);
  void ExecuteImageCommand(const DrawCommand& command);
  void ExecuteQuadCommand(const DrawCommand& command);
  void ExecuteTextCommand(const DrawCommand& command);
  bool RenderMovieFrame(bool* covering);
  void ExecuteMovieCommand(const DrawCommand& command);
  void ReportUndefinedTextCode(const MessageWindow& window);
  bool IsStillFrame(const FrameLook& look);
  // Render thread: keeps the back buffer's picture in `out` (false when there is none to keep), or
  // tells whether the back buffer still holds the picture kept.
  bool KeepBackBufferPicture(std::vector<uint8_t>* out);
  bool BackBufferHoldsPicture(const std::vector<uint8_t>& picture);
  void RememberFrameLook(const FrameLook& look);
  FrameLook FrameLookNow();

  // --- Buttons and animations.
  void PushButtonContext(const char* name, const char* map_file);
  bool AddAnimationDrawCommand(const SpriteSlot* sprite, int list);

  // --- Screen effects and transitions.
  SpriteSlot* AddEffectSprite(int32_t handle, int32_t bank, int32_t texture, int32_t x, int32_t y,
                              const SpriteRect* source);
  SpriteSlot* GetEffectSprite(int32_t handle);
  void MakeWhiteEffectTexture();
  void AddZoomFlashSprite();
  void GetCaptureSize(int32_t slot, int32_t* width, int32_t* height);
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
  std::string install_folder_override_;
  std::string save_folder_override_;
};

extern CMorvane theApp;
CMorvane* GetMorvane();
