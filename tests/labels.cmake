# Labels of the tests by name, read by ctest after the discovered tests (the lists
# test_<area>_TESTS). They choose what a run takes:
#   real-display  an X server of the test's own (Xvfb), and the real windows on it;
#   process       a program of its own besides the X server: the game, the tool, a command (a
#                 shell, xdotool and xwd driving the display, another test executable);
#   threads       threads started by the engine or the test (the render thread alone, which the
#                 frame harness runs in step, does not count), run once more under
#                 ThreadSanitizer by ./test;
#   slow          over five seconds on an idle machine, in the ordinary build, of processor time
#                 (the test's own process and the programs it starts) or of wall time; or one
#                 of a family (a suite, a table's rows) that together cost much more: the quick
#                 loop leaves these out, and ./test fails a test or family without the label
#                 whose processor time is that of a slow one (scripts/test_times.py --slow-check:
#                 past twice the figure, ten seconds, or sixty for a family; a crowded machine
#                 stretches the wall time, not the work), so the label follows the cost;
#   ordinary-only a row of the hostile-file table whose file is refused at its open or by its size
#                 (a FIFO, a device, a folder, a huge or forbidden file): no byte of it reaches a
#                 reader, so the sanitizer pass leaves it out; the rows whose bytes reach a reader
#                 (empty, garbage, failing part-way) run there for every file.
# The tests that crowd a processor with busy loops run alone (ctest's RUN_SERIAL): beside them,
# whatever else ctest -j runs on that processor would be starved, and would crowd their case.
set(morvane_run_alone_tests
  "^(WatchedRuns\\.|Threads\\.ARequestTakenButNeverServedEndsTheProgramBySignalAfterTwoSeconds$)")
# `./test --quick` leaves out real-display and slow, `ctest -L threads` takes the thread tests.
# The names only give the labels; each test is held to what it does when it runs
# (tests/support/test_main.cpp): one that starts threads, an X server or a program without the
# label for it fails, naming the label, and one that carries a label it did not earn is noted in
# its output.
set(morvane_real_display_tests
  "^(Real[A-Za-z]*|PlayedGame(/PlayedGameByWay)?|PlayedMovie|DialogDisplay|DisplayWatch|WindowPresent|MessageBoxDisplay|CrashBoxDisplay)\\.|^DbgWnd\\.ShowsItsLinesOnTheDisplay$|^SampleGame\\.(RunsOnARealDisplay|TheScenePickerStartsTheGameAtTheChosenScene)$")
set(morvane_label_rules
  real-display
  "${morvane_real_display_tests}"
  # The display is driven and read back by programs of their own.
  process
  "${morvane_real_display_tests}|^(SampleGame|SampleEffects|StillFrames|MovieRuns|PlayRun|PlayInput|PlayTool|InstallFolderOption|FpkTool|ToolErrors|ToolOutputs|SaveTool|InterruptedWrites|KGTool|HmpTool|InstallTool|FifoDataFiles|SoundCommands|NoDisplay|HeldEnd|CommandLine|FileCensus|Census/HostileFiles|TerminationSignals|WatchedRuns|SharedOutputFolder)\\.|^StartUp\\.TheProgramExitsWithAFailureStatusWhenStartUpFails$|^ScriptText\\.(WhatTheFormCannotCarryIsTold|ToolAssemblesPacksAndDisassembles)$|^CrashReport\\.|^ProgramStarts\\.EveryWayOfStartingAProgramIsCounted$|^(SampleConfig\\.ChangesTakeEffectAndStayAndCancelPutsThemBack|SampleOverlays\\.ASaveFromAChoiceRecordsTheOverlayTheChoiceIsAskedOver|SampleRoute\\.FromTheLogoToTheEndingThenTheGalleriesShowWhatWasSeen|SampleSaveLoad\\.(ASaveMadeDuringPlayIsLoadedFromTheTitle|QuickSavesOfTwoRunsInOneFolderTakeTurnsOverTheSlots)|Threads\\.ATerminationRequestNothingTakesStillEndsTheProgram|Threads\\.ARequestTakenButNeverServedEndsTheProgramBySignalAfterTwoSeconds)$"
  threads
  "^(Real[A-Za-z]*|DialogDisplay|MessageBoxDisplay|WindowPresent|RenderThread|StillFrames?|Trace|MovieTrace|SaveLoadFromTitleTest|DisplayWatch|Snapshot|FrameTimer|Threads|MessageQueue|SoundStartup|OggPlayers|MusicRules|CompressedWave|SdlOutput|Events|MovieTest|MovieStage|MusicFade|SoundCommands|SoundEffects|SoundLoaders|SoundArchiveMembers|VolumeTable|SongTest|BossTest|SampleFlashes/SampleFlashes|SampleMovieHandBack/SampleMovieHandBack|Sample(Config|Route|SaveLoad|Screens|Questions|Buttons|Effects|Plates|Scenes|Overlays|DateChange)(/SampleRouteToLogo)?|SamplePlates/(ExtrasScreens|DateChangeSheets|EndingEntries))\\.|^(ConfigTest\\.TheMusicToggle|Coverage\\.ConcurrentReaders|GfxDrawTest\\.DrawsWaitForTheGraphicsLock|Mixer\\.AStreamWaiter|SaveScramble\\.DrawsOnAnotherThread|SaveFolderWriters\\.|SampleGame\\.TwoRunsThroughAShakingCharacterStarsAndPetalsAreTheSame$|WatchedRuns\\.TheOwnClockLeavesOut)|^DbgWnd\\.ShowsItsLinesOnTheDisplay$|TwoThreads|RenderThreadAnd"
  slow
  "^(PlayedGame(/PlayedGameByWay)?|PlayedMovie|WatchedRuns|RealGame|RealBoss|SampleGame|SampleEffects|SampleScenes|SampleOverlays|SampleFlashes/SampleFlashes|SampleMovieHandBack/SampleMovieHandBack|StillFrames|SamplePlates/ExtrasScreens|FileCensus|InterruptedWrites|Census/HostileFiles|TerminationSignals|MovieStage)\\.|^Threads\\.(ATerminationRequestNothingTakesStillEndsTheProgram|ARequestTakenButNeverServedEndsTheProgramBySignalAfterTwoSeconds)$|^ToolOutputs\\.(EveryWriterRefusesWhatIsNoFileAndItsOwnInput|ScriptAssembleWritesMoreScenesThanFilesMayBeOpen|EveryCommandAnswersHelp|AFileSizeLimitFailsTheWriteWithItsReason)$|^PlayTool\\.TwoRunsAtOnceOnOneSaveFolderLoseNoStateAndRefuseNothing$|^SaveFolderWriters\\.TwoThreadsSavingAtOnceLoseNoStateAndRefuseNothing$|^SystemDataFiles\\.ASaveRefusedTenTimesOverLeavesEveryFileAsItWas$|^SampleRoute\\.EveryPlaceOfTheRecollectionReplaysAndComesBack$|^SampleScreens\\.NoLayerOfThePageIsDrawnOverAScreenOpenedOnIt$|^MovieTest\\.EveryContainerAndCodecPlaysEachFrameToTheEnd$|^SampleRoute\\.FromTheLogoToTheEndingThenTheGalleriesShowWhatWasSeen$|^MovieRuns\\.TheToolShowsTheSameMoviePicturesOnEveryRun$"
  ordinary-only
  # (A table's row name is followed by its parameter, "  # GetParam() = ...".)
  "^Census/HostileFiles\\.[^ ]*_(fifo|dev_zero|dev_urandom|sparse_4gb|folder|eacces|no_permission)( |$)"
  # The exit write on a slow disk: death tests (the test's own executable again), the watcher's
  # thread, the guard's minute; the game and the tool on a slow save folder.
  process "^(ExitWrite|SlowDisk)\\."
  # A death test: the table of tiny movies plays in the test's own executable again.
  process "^MovieTest\\.PicturesAFewPixelsWidePlayWithinTheirBuffers$"
  # The slow-check's own tests run the check's script, and a test executable again.
  process "^SlowCheck\\."
  threads "^ExitWrite\\."
  slow "^(ExitWrite|SlowDisk)\\."
  slow "^MovieTest\\.PicturesAFewPixelsWidePlayWithinTheirBuffers$"
  # The game played to the logo over the skipped extra scenario, and every screen's names opened:
  # five seconds and more of work each.
  slow "^(SampleRoute/SampleRouteToLogo\\.TheLogoLooksAsAtStartUp/extra_scenario_skipped|SampleCensus\\.WhatTheScreensNameIsInTheArchivesAndOpens)( |$)"
)

foreach(target IN LISTS morvane_test_targets)
  foreach(test IN LISTS ${target}_TESTS)
    set(labels)
    set(rules ${morvane_label_rules})
    while(rules)
      list(POP_FRONT rules label pattern)
      if(test MATCHES "${pattern}")
        list(APPEND labels ${label})
      endif()
    endwhile()
    # The test itself learns its labels too, to be held to them.
    string(REPLACE ";" "," label_text "${labels}")
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT_MODIFICATION "MORVANE_TEST_LABELS=set:${label_text}")
    if(labels)
      set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
    endif()
    if(test MATCHES "${morvane_run_alone_tests}")
      set_tests_properties("${test}" PROPERTIES RUN_SERIAL TRUE)
    endif()
    # A slow test's hang guard: on two cores that busy loops and a build share, its half minute
    # becomes minutes.
    list(FIND labels slow slow_at)
    if(NOT slow_at EQUAL -1)
      set_tests_properties("${test}" PROPERTIES TIMEOUT 900)
    endif()
  endforeach()
endforeach()
