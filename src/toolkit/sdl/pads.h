// Game pads on the desktop, through SDL's game-controller API, costing nothing while none is
// plugged in and never making the loop poll.
//
// SDL's own event wait falls back to polling (a wake-up every millisecond) while a joystick is
// open and its events are on. So the pads' events stay off: a small watcher thread sleeps in
// poll() on what tells of a pad (the folder of input devices, for pads coming and going, and
// each open pad's device) and wakes the loop with an SDL event; the loop then reads the pads'
// state (on_wake) and turns its changes into keys (host/pad_keys.h). SDL's game-controller
// subsystem runs only while a pad is open: it is started when the devices change (and once at
// the start, once the windows are drawn: begin()) to look for one, and stopped again when none
// is there.
//
// For tests: with TARVIK_TEST_PAD naming a FIFO, the watcher reads commands from it, one a line,
// carried out in the loop on SDL's virtual joystick: "attach" (a virtual pad plugged in),
// "detach", "button NAME 0|1" and "axis NAME VALUE" (SDL's names of a game controller's buttons
// and axes: a, start, dpleft, leftx, ...; an axis from -32768 to 32767). See docs/testing-pads.md.
#pragma once

#include "toolkit/host/pad_keys.h"

#include <SDL.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tk::sdl {

class Pads {
public:
    // Starts the watcher; SDL (its video subsystem) must be up.
    Pads();
    ~Pads();
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;

    // From here on the watcher looks for pads (the first look waits for it, so that SDL's
    // game-controller subsystem is not started before the windows are drawn).
    void begin();
    // The SDL event type the watcher wakes the loop with.
    Uint32 wake_event() const { return wake_; }
    // On that event: pads come and go, a test's commands are carried out, and the keys of the
    // pads that went down or came up since the last time are told, in order.
    std::vector<host::KeyChange> on_wake();
    // Whether a pad is open (SDL's game-controller subsystem is running).
    bool any() const { return !open_.empty(); }

private:
    void watch();
    void wake();
    bool start();
    void stop();
    void reconcile();
    void carry_out(const std::string& command);
    host::PadState state() const;
    void tell_watcher_paths();

    Uint32 wake_ = 0;
    std::atomic<bool> wake_pending_{false};
    bool started_ = false;
    bool begun_ = false;
    std::vector<SDL_GameController*> open_;
    SDL_JoystickID virtual_id_ = -1;  // the test's virtual pad
    host::PadKeys keys_;

    // Shared with the watcher.
    std::mutex mutex_;
    std::deque<std::string> commands_;  // from the test's FIFO
    std::vector<std::string> paths_;    // the open pads' devices
    int control_[2] = {-1, -1};         // a pipe: the loop tells the watcher to look again, or to end
    std::thread watcher_;
};

}  // namespace tk::sdl
