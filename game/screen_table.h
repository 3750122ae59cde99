// The top of the program, where the engine and the screens meet.
#pragma once

// Gives the engine the stage handlers and the screens' entry points. Every program that runs the
// game (the game itself, the tests, the benchmarks) calls it once before the first frame.
void InstallGameScreens();
