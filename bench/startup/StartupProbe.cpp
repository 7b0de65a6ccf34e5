// Preloaded into the game by scripts/startup-time: at the first frame the
// game presents it prints the time since STARTUP_PROBE_T0 (nanoseconds of
// the real-time clock, taken just before the exec) and the resident memory,
// then ends the process. With STARTUP_PROBE_NEW_GAME set it goes on: it
// clicks "Nueva partida" on the menu and then "Jugar", and prints how long
// the first frames after "Jugar" took (wall and processor time). Nothing of
// it is part of the game.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

struct SDL_Renderer;
struct SDL_Window;

namespace {

long ResidentKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A left click at a point of the window, as the window system would send it.
void Click(int x, int y, bool down) {
    static auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
    SDL_Event e{};
    if (down) {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(&e);
        e = SDL_Event{};
    }
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(&e);
}

// The menu's "Nueva partida" two seconds after the first frame, "Jugar" two
// seconds later; then the three frames after it are timed.
void NewGameStep() {
    static double first = 0, jugar = 0, jugarCpu = 0, last = 0;
    static int step = 0, after = 0;
    const double now = Seconds(CLOCK_MONOTONIC);
    if (first == 0) first = now;
    if (step == 0 && now - first > 2.0) {
        Click(287, 246, true);
        step = 1;
    } else if (step == 1) {
        Click(287, 246, false);
        step = 2;
    } else if (step == 2 && now - first > 4.0) {
        Click(674, 560, true);
        step = 3;
    } else if (step == 3) {
        Click(674, 560, false);
        step = 4;
        jugar = last = now;
        jugarCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    } else if (step == 4) {
        // The release is taken with the next frame's messages: the frames
        // from there on are the new game's.
        ++after;
        std::fprintf(stderr, "jugar: frame %d after %.3f s (%.3f s since the click, processor %.3f s)\n", after,
                     now - last, now - jugar, Seconds(CLOCK_PROCESS_CPUTIME_ID) - jugarCpu);
        std::fflush(stderr);
        last = now;
        if (after == 3) _exit(0);
    }
}

// The frames to let through before measuring (STARTUP_PROBE_FRAMES, default 1).
void OnPresent() {
    if (std::getenv("STARTUP_PROBE_NEW_GAME")) {
        NewGameStep();
        return;
    }
    static long seen = 0;
    const char* frames = std::getenv("STARTUP_PROBE_FRAMES");
    const long wanted = frames ? std::strtol(frames, nullptr, 10) : 1;
    if (++seen < wanted) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const char* t0 = std::getenv("STARTUP_PROBE_T0");
    const int64_t start = t0 ? std::strtoll(t0, nullptr, 10) : 0;
    const int64_t ns = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec - start;
    std::fprintf(stderr, "startup: frame %ld presented after %.3f s, resident %.1f MB\n", seen, double(ns) / 1e9,
                 double(ResidentKb()) / 1024.0);
    std::fflush(stderr);
    _exit(0);
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto real = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    real(renderer);
    OnPresent();
}

__attribute__((visibility("default"))) int SDL_UpdateWindowSurface(SDL_Window* window) {
    static auto real = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = real(window);
    OnPresent();
    return result;
}

} // extern "C"
