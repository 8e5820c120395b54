// Start-up and whole frames timed on whatever runs the program, for comparing
// one build's platform with another's on the same display (the Windows build
// under Wine against the Linux build, rounds interleaved by the caller): the
// game's window, textures and GL objects made as start-up makes them (without
// the progress frames), then frames of play as fast as the driver allows.
// Prints "startup_ms S frame_ms F".
// Usage: varnocle-frame-timing [FRAMES]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/normal_map.h"
#include "platform/gl.h"
#include "platform/random.h"
#include "platform/window.h"

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const auto started = Clock::now();
    SetAppTitle("Varnocle frame timing");
    OpenGraphics(1024, 768, 0, 60, GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER);
    InitGLExtensions();
    applyFixedGLState();
    SetFrameRateCap(0);
    generateGlassSprites();
    SeedRandom(4660);
    computeHeightMap();
    computeNormalMap(heightMap);
    createGameGLObjects();
    setStartingState();
    glFinish();
    const auto ready = Clock::now();
    // The first frames settle the driver's caches.
    for (int i = 0; i < 30; ++i) runFrame();
    glFinish();
    const auto first = Clock::now();
    for (int i = 0; i < frames; ++i) runFrame();
    glFinish();
    const auto last = Clock::now();
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("startup_ms %.1f frame_ms %.2f\n", ms(ready - started), ms(last - first) / frames);
    CloseGraphics();
    return 0;
}
