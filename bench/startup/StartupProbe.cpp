// Preloaded into the game by scripts/startup-time: at the first frame the
// game presents it prints the time since STARTUP_PROBE_T0 (nanoseconds of
// the real-time clock, taken just before the exec) and the resident memory,
// then ends the process. Nothing of it is part of the game.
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

// The frames to let through before measuring (STARTUP_PROBE_FRAMES, default 1).
void OnPresent() {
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
