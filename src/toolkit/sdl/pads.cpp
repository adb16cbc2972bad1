#include "toolkit/sdl/pads.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tk::sdl {

namespace {

constexpr const char* devices = "/dev/input";

// Reads what is there to read and throws it away: the fd is only a bell.
void drain(int fd)
{
    char buf[4096];
    while (read(fd, buf, sizeof buf) > 0) {}
}

float axis(SDL_GameController* c, SDL_GameControllerAxis a)
{
    return static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
}

}  // namespace

Pads::Pads()
{
    wake_ = SDL_RegisterEvents(1);
    if (wake_ == static_cast<Uint32>(-1) || pipe2(control_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_ = 0;
        return;  // no pads then; the game goes on with the keyboard and the mouse
    }
    // The watcher takes no signal: they are for the loop's thread, whose wait they end.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    watcher_ = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Pads::~Pads()
{
    if (watcher_.joinable()) {
        const char quit = 'q';
        if (write(control_[1], &quit, 1) != 1) {
            // The pipe is empty enough for one byte; should it fail the thread is left to end with us.
        }
        watcher_.join();
    }
    for (int fd : control_)
        if (fd >= 0) close(fd);
    stop();
}

void Pads::begin()
{
    if (begun_ || !watcher_.joinable()) return;
    begun_ = true;
    const char go = 'g';
    if (write(control_[1], &go, 1) != 1) {
        // The pipe is full of reloads: the watcher is awake and looks then.
    }
}

void Pads::wake()
{
    if (wake_pending_.exchange(true)) return;  // one wake-up at a time: the loop reads everything then
    SDL_Event e{};
    e.type = wake_;
    if (SDL_PushEvent(&e) != 1) wake_pending_ = false;  // not queued: the next stir tries again
}

void Pads::watch()
{
    const int inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify >= 0 && inotify_add_watch(inotify, devices, IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        // No input devices here (a container): no pad can come.
    }
    int fifo = -1;
    if (const char* test = std::getenv("TARVIK_TEST_PAD"); test && *test)
        fifo = open(test, O_RDWR | O_NONBLOCK | O_CLOEXEC);  // read-write: it never hangs up
    if (struct stat st{}; fifo >= 0 && (fstat(fifo, &st) != 0 || !S_ISFIFO(st.st_mode))) {
        close(fifo);  // only a FIFO will do: anything else would always read as ready
        fifo = -1;
    }
    std::string line;
    std::vector<int> pads;  // the open pads' devices, opened here only to wake on their input
    // The first look waits for begin(): the windows come up first.
    const bool worth_a_look = access(devices, F_OK) == 0 || fifo >= 0;
    bool look = false;
    for (;;) {
        if (look) wake();  // at the start and whenever the devices change: look for pads
        look = false;
        std::vector<pollfd> fds{{control_[0], POLLIN, 0}, {inotify, POLLIN, 0}, {fifo, POLLIN, 0}};
        for (int fd : pads) fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char c = 0;
            bool quit = false, reload = false;
            while (read(control_[0], &c, 1) == 1) {
                if (c == 'q') quit = true;
                if (c == 'r') reload = true;
                if (c == 'g') look = worth_a_look;
            }
            if (quit) break;
            if (reload) {
                for (int fd : pads) close(fd);
                pads.clear();
                std::lock_guard lock(mutex_);
                for (const std::string& p : paths_)
                    if (const int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) pads.push_back(fd);
            }
        }
        if (fds[1].revents) {
            drain(inotify);
            look = true;
        }
        if (fds[2].revents) {
            char buf[512];
            ssize_t n = 0;
            while ((n = read(fifo, buf, sizeof buf)) > 0) line.append(buf, static_cast<std::size_t>(n));
            std::lock_guard lock(mutex_);
            for (std::size_t nl; (nl = line.find('\n')) != std::string::npos; line.erase(0, nl + 1))
                commands_.push_back(line.substr(0, nl));
            wake();
        }
        for (std::size_t i = 3; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                // The pad is gone: stop watching it until the loop says which are open now.
                close(fds[i].fd);
                std::erase(pads, fds[i].fd);
                look = true;
            } else {
                drain(fds[i].fd);
                wake();
            }
        }
    }
    for (int fd : pads) close(fd);
    if (fifo >= 0) close(fifo);
    if (inotify >= 0) close(inotify);
}

bool Pads::start()
{
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // The pads' events stay off, or SDL's wait would poll: the loop reads their state instead.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    started_ = true;
    return true;
}

void Pads::stop()
{
    for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
    virtual_id_ = -1;
}

void Pads::reconcile()
{
    // Pads gone are let go; pads come are opened.
    std::erase_if(open_, [](SDL_GameController* c) {
        if (SDL_GameControllerGetAttached(c)) return false;
        SDL_GameControllerClose(c);
        return true;
    });
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (std::any_of(open_.begin(), open_.end(), [id](SDL_GameController* c) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
            }))
            continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) open_.push_back(c);
    }
    tell_watcher_paths();
}

void Pads::tell_watcher_paths()
{
    std::vector<std::string> paths;
    for (SDL_GameController* c : open_)
        if (const char* p = SDL_GameControllerPath(c)) paths.emplace_back(p);
    {
        std::lock_guard lock(mutex_);
        if (paths == paths_) return;
        paths_ = std::move(paths);
    }
    const char reload = 'r';
    if (write(control_[1], &reload, 1) != 1) {
        // A reload is already waiting in the pipe.
    }
}

void Pads::carry_out(const std::string& command)
{
    std::istringstream in(command);
    std::string verb, name;
    int value = 0;
    in >> verb >> name >> value;
    if (verb == "attach") {
        if (virtual_id_ >= 0 || !start()) return;
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) virtual_id_ = SDL_JoystickGetDeviceInstanceID(index);
        return;
    }
    if (virtual_id_ < 0) return;
    SDL_Joystick* j = SDL_JoystickFromInstanceID(virtual_id_);
    if (verb == "detach") {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == virtual_id_) SDL_JoystickDetachVirtual(i);
        virtual_id_ = -1;
    } else if (j && verb == "button") {
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
        if (b != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(j, b, static_cast<Uint8>(value != 0));
    } else if (j && verb == "axis") {
        const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
        if (a != SDL_CONTROLLER_AXIS_INVALID) SDL_JoystickSetVirtualAxis(j, a, static_cast<Sint16>(value));
    }
}

host::PadState Pads::state() const
{
    host::PadState s;
    for (SDL_GameController* c : open_) {
        const auto held = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
        s.left = s.left || held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        s.right = s.right || held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        s.up = s.up || held(SDL_CONTROLLER_BUTTON_DPAD_UP);
        s.down = s.down || held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        s.a = s.a || held(SDL_CONTROLLER_BUTTON_A);
        s.b = s.b || held(SDL_CONTROLLER_BUTTON_B);
        s.start = s.start || held(SDL_CONTROLLER_BUTTON_START);
        s.back = s.back || held(SDL_CONTROLLER_BUTTON_BACK);
        const float x = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
        if (std::abs(x) > std::abs(s.stick_x)) s.stick_x = x;
    }
    return s;
}

std::vector<host::KeyChange> Pads::on_wake()
{
    wake_pending_ = false;
    std::deque<std::string> commands;
    {
        std::lock_guard lock(mutex_);
        commands.swap(commands_);
    }
    std::vector<host::KeyChange> out;
    const auto read_state = [this, &out] {
        if (!started_) return;
        SDL_GameControllerUpdate();
        reconcile();
        for (host::KeyChange& k : keys_.update(state())) out.push_back(std::move(k));
    };
    if (commands.empty()) {
        // The devices changed, or a pad moved: look for pads (SDL's subsystem started to look).
        if (start()) read_state();
    }
    for (const std::string& c : commands) {
        carry_out(c);
        read_state();  // each command's change on its own, as a pad's would come
    }
    if (started_ && open_.empty() && virtual_id_ < 0) {
        for (host::KeyChange& k : keys_.release_all()) out.push_back(std::move(k));
        stop();
    }
    return out;
}

}  // namespace tk::sdl
