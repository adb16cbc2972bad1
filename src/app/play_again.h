// Playing again: one run of the program is one game, so a new game is a new run. The program
// image is started afresh in this same process (the desktop, a terminal or whatever started
// the game keeps it as its own), with the same arguments and environment.
#pragma once

namespace app {

// Starts the program again. Call it once everything this run opened is closed again (SDL
// included): nothing of this run is carried into the next but the standard streams. Returns
// only when that fails, with 1, after a line on stderr.
int play_again(char** argv);

}  // namespace app
