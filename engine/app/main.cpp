// Entry point of the game.
#include <cstdio>

int main() {
  std::fprintf(stderr,
               "morvane: this build holds the base library only; the application start-up, the window and the "
               "game screens are not built yet, so there is nothing to run.\n");
  return 1;
}
