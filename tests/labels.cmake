# Labels of the tests by name, read by ctest after the discovered tests (the lists
# test_<area>_TESTS). They choose what a run takes:
#   real-display  an X server of the test's own (Xvfb) and a real window;
#   process       the game or a tool started as a program of its own;
#   threads       threads started by the engine or the test (the render thread alone, which the
#                 frame harness runs in step, does not count), run once more under
#                 ThreadSanitizer by ./test; a test that starts one without this label fails;
#   slow          over about five seconds in the ordinary build;
# `./test --quick` leaves out real-display and slow, `ctest -L threads` takes the thread tests.
set(morvane_label_rules
  real-display
  "^(Real[A-Za-z]*|PlayedGame(/PlayedGameByWay)?|DialogDisplay|DisplayWatch|WindowPresent|MessageBoxDisplay)\\.|^DbgWnd\\.ShowsItsLinesOnTheDisplay$|^SampleGame\\.(RunsOnARealDisplay|TheScenePickerStartsTheGameAtTheChosenScene)$"
  process
  "^(RealGame|RealWindow|PlayedGame(/PlayedGameByWay)?|SampleGame|StillFrames|MovieRuns|PlayRun|PlayInput|PlayTool|InstallFolderOption|FpkTool|ToolErrors|ToolOutputs|SaveTool|KGTool|HmpTool|InstallTool|FifoDataFiles|SoundCommands|NoDisplay|CommandLine|FileCensus|Census/HostileFiles|InterruptedWrites)\\.|^StartUp\\.TheProgramExitsWithAFailureStatusWhenStartUpFails$|^ScriptText\\.(WhatTheFormCannotCarryIsTold|ToolAssemblesPacksAndDisassembles)$|^CrashReport\\."
  threads
  "^(Real[A-Za-z]*|RenderThread|StillFrames?|Trace|MovieTrace|SaveLoadFromTitleTest|DisplayWatch|Snapshot|FrameTimer|Threads|MessageQueue|SoundStartup|OggPlayers|MusicRules|CompressedWave|SdlOutput|Events|MovieTest|MovieStage|MusicFade|SoundCommands|SoundEffects|SoundLoaders|SoundArchiveMembers|VolumeTable|SongTest|BossTest|Sample(Config|Route|SaveLoad|Screens|Questions|Buttons)(/SampleRouteToLogo)?)\\.|^(ConfigTest\\.TheMusicToggle|Coverage\\.ConcurrentReaders|GfxDrawTest\\.DrawsWaitForTheGraphicsLock|Mixer\\.AStreamWaiter|SaveScramble\\.DrawsOnAnotherThread|SampleGame\\.TwoRunsThroughAShakingCharacterStarsAndPetalsAreTheSame$)|TwoThreads|RenderThreadAnd"
  slow
  "^(PlayedGame(/PlayedGameByWay)?|RealGame|RealBoss|SampleGame|StillFrames|FileCensus|InterruptedWrites)\\.|^Threads\\.ATerminationRequestNothingTakesStillEndsTheProgram$"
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
    # The test itself learns its labels too: one that starts threads without `threads` fails
    # (tests/support/test_main.cpp).
    string(REPLACE ";" "," label_text "${labels}")
    set_tests_properties("${test}" PROPERTIES ENVIRONMENT_MODIFICATION "MORVANE_TEST_LABELS=set:${label_text}")
    if(labels)
      set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
    endif()
  endforeach()
endforeach()
