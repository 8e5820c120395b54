// Loaded into the game with LD_PRELOAD by bench/startup.sh, which times the
// game's start from outside on any desktop. Writes to the file that
// VARNOCLE_PROBE_OUT names, one line each, the wall-clock time, the CPU time
// the process has taken (all its threads), and how long the game's main thread
// has waited for a processor that other programs held, at:
//   shown  the first frame the game presents (the first progress frame);
//   play   the first frame of play: the first one presented after the pointer
//          is hidden, which start-up does as its last step.
// With VARNOCLE_PROBE_QUIT=shown, the game is sent SIGTERM right after its
// first frame, so that the script can time how long a quit during start-up
// takes. The game's own code is untouched: only its calls into SDL are seen.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int pointerHidden = 0;
static int firstShown = 0;
static int playShown = 0;

// The next definition of an SDL function after this one's (ISO C has no cast
// from dlsym's object pointer to a function pointer; the bytes are the same).
static void findReal(const char* name, void* function, size_t size)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    memcpy(function, &symbol, size);
}

// How long the calling thread has waited for a processor while it could run
// (the scheduler's run-queue delay), in seconds; 0 where the kernel does not say.
static double waitedForProcessor(void)
{
    unsigned long long running = 0, waiting = 0;
    FILE* stats = fopen("/proc/thread-self/schedstat", "r");
    if (stats == NULL) return 0.0;
    if (fscanf(stats, "%llu %llu", &running, &waiting) != 2) waiting = 0;
    fclose(stats);
    return (double)waiting / 1e9;
}

static void mark(const char* what)
{
    const char* path = getenv("VARNOCLE_PROBE_OUT");
    if (path == NULL) return;
    struct timespec now, cpu;
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    FILE* out = fopen(path, "a");
    if (out == NULL) return;
    fprintf(out, "%s %lld.%09ld %lld.%09ld %.6f\n", what, (long long)now.tv_sec, now.tv_nsec, (long long)cpu.tv_sec,
            cpu.tv_nsec, waitedForProcessor());
    fclose(out);
}

int SDL_ShowCursor(int toggle)
{
    static int (*real)(int) = NULL;
    if (real == NULL) findReal("SDL_ShowCursor", &real, sizeof real);
    if (toggle == 0) pointerHidden = 1;
    return real(toggle);
}

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*) = NULL;
    if (real == NULL) findReal("SDL_GL_SwapWindow", &real, sizeof real);
    real(window);
    if (!firstShown) {
        firstShown = 1;
        mark("shown");
        const char* quit = getenv("VARNOCLE_PROBE_QUIT");
        if (quit != NULL && strcmp(quit, "shown") == 0) raise(SIGTERM);
    }
    if (pointerHidden && !playShown) {
        playShown = 1;
        mark("play");
    }
}
