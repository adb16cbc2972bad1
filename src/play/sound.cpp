// Sounds by file name; the engine drone's watchdog.
#include "play/game.h"

namespace play {

void Game::play_sound(std::string_view file) { sounds_.play(file); }

void Game::close_sound(std::string_view file) { sounds_.close(file); }

// Every 100 ms from Start to game over: a finished engine pass starts again. A sound whose
// state cannot be told is left alone.
void Game::watch_engine()
{
    if (sounds_.state(engine_sound) == SoundState::Stopped) {
        close_sound(engine_sound);
        play_sound(engine_sound);
    }
}

}  // namespace play
