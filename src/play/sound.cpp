// Sounds by file name through media command texts; the engine drone's watchdog.
#include "play/game.h"

#include <array>
#include <cctype>

namespace play {

void Game::play_sound(std::string_view file)
{
    const std::string command = "play \"" + std::string(file) + "\"";
    char none[1] = {0};
    (void)media_.send(command, none, 0);
}

void Game::close_sound(std::string_view file)
{
    const std::string command = "close \"" + std::string(file) + "\"";
    char none[1] = {0};
    (void)media_.send(command, none, 0);
}

std::string Game::sound_mode(std::string_view file)
{
    std::array<char, 20> reply;
    reply.fill(' ');
    const std::string command = "status \"" + std::string(file) + "\" mode";
    (void)media_.send(command, reply.data(), reply.size());
    // The reply ends at its first NUL; a reply without one counts as nothing.
    std::string mode;
    bool terminated = false;
    for (char c : reply) {
        if (c == '\0') {
            terminated = true;
            break;
        }
        mode += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return terminated ? mode : std::string();
}

// Every 100 ms from Start to game over: a finished engine pass starts again.
void Game::watch_engine()
{
    if (sound_mode("prop-plane.wav") == "STOPPED") {
        close_sound("prop-plane.wav");
        play_sound("prop-plane.wav");
    }
}

}  // namespace play
