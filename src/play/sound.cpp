// Sounds by file name; the engine drone's watchdog.
#include "play/game.h"

namespace play {

void Game::PlaySound(std::string_view file) { sounds_.play(file); }

void Game::CloseSound(std::string_view file) { sounds_.close(file); }

// Every 100 ms from Start to game over: a finished engine pass starts again. A sound whose
// state cannot be told is left alone.
void Game::Timer4_Timer()
{
    if (sounds_.state("prop-plane.wav") == SoundState::stopped) {
        CloseSound("prop-plane.wav");
        PlaySound("prop-plane.wav");
    }
}

}  // namespace play
