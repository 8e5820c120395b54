#include <gtest/gtest.h>

#include <SDL.h>

#include "app/startup.h"
#include "assets/height_map.h"
#include "assets/normal_map.h"
#include "core/random.h"
#include "game/game_state.h"
#include "platform/input.h"
#include "support/desktop_probe.h"
#include "support/gl_test.h"

namespace {

// The two texture computations start-up shows its progress for, and the
// last texel each computes: still as created (zero) if it stopped early.
struct Computation {
    const char* name;
    bool (*run)();
    bool (*lastTexelComputed)();
};

const Computation computations[] = {
    {"height map", [] { return generateHeightMap(); },
     [] { return heightMap[static_cast<std::size_t>(game.screenWidth) * game.screenHeight - 1] != 0.0f; }},
    {"normal map", [] { return generateNormalMap(heightMap); },
     [] {
         const std::size_t last = backgroundNormalImage.pixels.size() - 1;
         return backgroundNormalImage.pixels[last] != 0;  // alpha of the last texel
     }},
};

}  // namespace

using StartupQuit = GLTest;

// Closing the window while the textures are computed ends start-up between
// two columns (the game then ends without a frame), not once all are done.
TEST_F(StartupQuit, ACloseRequestStopsEitherComputationBetweenColumns)
{
    SeedRandom(4660);
    ASSERT_TRUE(generateHeightMap());
    for (const Computation& computation : computations) {
        requestClose(gameXWindow());
        EXPECT_FALSE(computation.run()) << computation.name;
        EXPECT_FALSE(computation.lastTexelComputed()) << computation.name;
        // The request stays for the frame's own question, as it was made.
        EXPECT_TRUE(TerminateRequested()) << computation.name;
        EXPECT_FALSE(TerminateRequested()) << computation.name;
    }
}

// Start-up looks for a close request among the window's events without taking
// any: keys pressed meanwhile, Escape too, count at the first frame as before.
TEST_F(StartupQuit, KeysPressedWhileTheTexturesAreComputedStillCount)
{
    // The focus first, and its news taken (it clears the keys held and hit).
    focusWindow(gameXWindow());
    for (int i = 0; i < 30; ++i) {
        SDL_Delay(10);
        PumpInputEvents();
    }
    ResetInputState();
    typeKeys("p Escape p");
    SeedRandom(4660);
    for (const Computation& computation : computations) {
        EXPECT_TRUE(computation.run()) << computation.name;
        EXPECT_TRUE(computation.lastTexelComputed()) << computation.name;
    }
    EXPECT_EQ(KeyHit('P'), 2);
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 1);
    EXPECT_FALSE(TerminateRequested());
}
