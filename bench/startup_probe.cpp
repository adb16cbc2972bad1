// startup_probe TITLE PROGRAM [ARGS...]
// Starts PROGRAM and prints how many milliseconds pass from the exec until a top-level
// window called TITLE is mapped on $DISPLAY; then stops the program (SIGTERM) and waits.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Reads the monotonic clock in milliseconds, so a change of the wall clock during the run cannot
// shift the measured interval.
double now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Compares the window's WM_NAME, fetched with XFetchName, to the title; a window with no name
// counts as a miss, and the fetched string is freed before returning.
bool named(Display* d, Window w, const char* title)
{
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 1;
    }
    // Listening for SubstructureNotify on the root window reports the MapNotify of every top-level
    // window; the XSync makes the selection take effect before the fork, so a window mapped very
    // early is not missed.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);

    const double t0 = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        // If the exec fails the child ends at once with 127, which the parent's waitpid then
        // reports as the program ending before its window showed.
        _exit(127);
    }
    double mapped = -1;
    const int fd = ConnectionNumber(d);
    // Each round drains the queued events, then waits at most 50 ms on the display connection's
    // descriptor, so new events wake the loop, and checks without blocking whether the child has
    // ended; the loop gives up after 10000 ms.
    while (mapped < 0 && now_ms() - t0 < 10000) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && named(d, e.xmap.window, argv[1])) {
                mapped = now_ms() - t0;
                break;
            }
        }
        if (mapped >= 0) break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "startup_probe: the program ended before its window showed\n");
            return 1;
        }
    }
    // The child is stopped and reaped whether or not the window was seen.
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(d);
    if (mapped < 0) {
        std::fprintf(stderr, "startup_probe: no window \"%s\" within 10 s\n", argv[1]);
        return 1;
    }
    std::printf("%.1f\n", mapped);
    return 0;
}
