// The paddle played with a game controller: SDL's virtual joystick, plugged in
// while the game runs and given its mapping through SDL_GAMECONTROLLERCONFIG as
// a player would, drives the game through SDL's own event path.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/pause_menu.h"
#include "app/pause_menu_seams.h"
#include "app/player_files.h"
#include "app/startup.h"
#include "audio/sound_output.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/live_reads.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sdl_controllers.h"
#include "platform/sound.h"
#include "support/game_invariants.h"
#include "support/game_setup.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace fs = std::filesystem;

namespace {

// The pad's buttons, axes and hat, as its mapping names them.
enum : int { BUTTON_A, BUTTON_BACK, BUTTON_START, BUTTON_B, BUTTON_COUNT };
enum : int { AXIS_X, AXIS_Y, AXIS_TRIGGER, AXIS_COUNT };

// SDL's GUID of a virtual joystick: bus 0xFF, no name checksum (mappings carry
// none), vendor 0x1209, product 0x5643, version 0, driver 'v', type 0 (a plain
// joystick, which SDL maps only where a mapping names it).
constexpr const char* MAPPING =
    "ff000000091200004356000000007600,Varnocle test pad,a:b0,back:b1,start:b2,b:b3,"
    "dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,righttrigger:+a2,";

struct Rumble {
    int calls = 0;
    Uint16 low = 0;
    Uint16 high = 0;
};
Rumble rumbles;

int SDLCALL recordRumble(void*, Uint16 low, Uint16 high)
{
    if (low != 0 || high != 0) {
        ++rumbles.calls;
        rumbles.low = low;
        rumbles.high = high;
    }
    return 0;
}

// A virtual controller, plugged in now: its joystick index and the handle the
// test moves its sticks and buttons through.
struct Pad {
    int index = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
};

Pad plugIn()
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = AXIS_COUNT;
    desc.nbuttons = BUTTON_COUNT;
    desc.nhats = 1;
    desc.vendor_id = 0x1209;
    desc.product_id = 0x5643;
    desc.name = "Varnocle test pad";
    desc.Rumble = recordRumble;
    Pad pad;
    pad.index = SDL_JoystickAttachVirtualEx(&desc);
    if (pad.index < 0) return pad;
    pad.joystick = SDL_JoystickOpen(pad.index);
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    return pad;
}

void unplug(Pad& pad)
{
    if (pad.joystick == nullptr) return;
    SDL_JoystickClose(pad.joystick);
    pad.joystick = nullptr;
    // Other pads plugged in or out since may have moved its index.
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == pad.id) SDL_JoystickDetachVirtual(index);
}

void setStick(const Pad& pad, int y)
{
    SDL_JoystickSetVirtualAxis(pad.joystick, AXIS_Y, static_cast<Sint16>(y));
}

void setButton(const Pad& pad, int button, bool down)
{
    SDL_JoystickSetVirtualButton(pad.joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void setHat(const Pad& pad, Uint8 value)
{
    SDL_JoystickSetVirtualHat(pad.joystick, 0, value);
}

// A press and its release between two frames: SDL hears each on its own.
void tapButton(const Pad& pad, int button)
{
    setButton(pad, button, true);
    PumpInputEvents();
    setButton(pad, button, false);
    PumpInputEvents();
}

class Gamepad : public ::testing::Test {
   protected:
    void SetUp() override
    {
        setenv("SDL_GAMECONTROLLERCONFIG", MAPPING, 1);
        DriveClock(100000);
        startTestGame(2024);
        // The mapping is read as the game starts its controllers.
        closeControllers();
        openControllers();
        acceptOnlyInjectedInput();
        drawOnlyOnePixel();  // the game's state is what counts here
        pushMouseMotion(100, 384);
        rumbles = Rumble{};
        pad = plugIn();
        ASSERT_GE(pad.index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(pad.index)) << "the mapping in SDL_GAMECONTROLLERCONFIG was not taken";
        // Plugged in while the game runs, it works from the next frame on.
        ASSERT_TRUE(runFrame());
        ASSERT_NE(SDL_GameControllerFromInstanceID(pad.id), nullptr) << "the game did not open the controller";
    }
    void TearDown() override
    {
        unplug(pad);
        PumpInputEvents();
        SetControllerRumble(true);
        drawEveryPixel();
    }
    Pad pad;
};

// Frames run, and how far the paddle moved over them.
float moveOver(int frames)
{
    const float before = game.playerPaddleY;
    for (int frame = 0; frame < frames; ++frame) EXPECT_TRUE(runFrame());
    return game.playerPaddleY - before;
}

}  // namespace

// The stick's deflection sets the paddle's speed, past a dead zone that holds
// it still; the d-pad moves it as the keys do, ramp and taps included.
TEST_F(Gamepad, TheStickAndTheDpadMoveThePaddle)
{
    struct Case {
        const char* what;
        int stickY;
        Uint8 hat;
        int frames;
        float moved;
    };
    const Case cases[] = {
        {"at rest", 0, SDL_HAT_CENTERED, 5, 0.0f},
        {"inside the dead zone", 7900, SDL_HAT_CENTERED, 5, 0.0f},
        {"fully down: 22 pixels a frame", 32767, SDL_HAT_CENTERED, 5, 110.0f},
        {"fully up", -32768, SDL_HAT_CENTERED, 5, -110.0f},
        {"half-way past the dead zone: a quarter of the speed", 20383, SDL_HAT_CENTERED, 5, 27.0f},
        {"back inside the dead zone, up", -7900, SDL_HAT_CENTERED, 5, 0.0f},
        {"d-pad held down: the keys' ramp", 0, SDL_HAT_DOWN, 4, 7.0f},
        {"d-pad held up", 0, SDL_HAT_UP, 3, -4.0f},
    };
    for (const Case& c : cases) {
        setStick(pad, c.stickY);
        setHat(pad, c.hat);
        EXPECT_EQ(moveOver(c.frames), c.moved) << c.what;
        setHat(pad, SDL_HAT_CENTERED);
        ASSERT_TRUE(runFrame());
    }
    // A tap of the d-pad between two frames still moves the ramp's first pixel.
    setHat(pad, SDL_HAT_DOWN);
    PumpInputEvents();
    setHat(pad, SDL_HAT_CENTERED);
    EXPECT_EQ(moveOver(1), 1.0f);
}

// A, or the right trigger, holds the boost; Start pauses and resumes as P does;
// Back mutes and unmutes as M does.
TEST_F(Gamepad, ABoostsStartPausesBackMutes)
{
    struct Case {
        const char* what;
        int button;
        int trigger;
        bool boost;
    };
    for (const Case& c : {Case{"A", BUTTON_A, 0, true}, Case{"trigger pressed", -1, 30000, true},
                          Case{"trigger touched", -1, 8000, false}, Case{"nothing", -1, 0, false}}) {
        if (c.button >= 0) setButton(pad, c.button, true);
        SDL_JoystickSetVirtualAxis(pad.joystick, AXIS_TRIGGER, static_cast<Sint16>(c.trigger));
        ASSERT_TRUE(runFrame());
        EXPECT_EQ(MouseButtonDown(1), c.boost) << c.what;
        if (c.button >= 0) setButton(pad, c.button, false);
        SDL_JoystickSetVirtualAxis(pad.joystick, AXIS_TRIGGER, 0);
    }

    for (const int paused : {1, 0}) {
        tapButton(pad, BUTTON_START);
        ASSERT_TRUE(runFrame());
        EXPECT_EQ(game.paused, paused) << "Start";
    }

    const bool muted = soundMuted();
    tapButton(pad, BUTTON_BACK);
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(soundMuted(), !muted) << "Back";
    tapButton(pad, BUTTON_BACK);
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(soundMuted(), muted) << "Back again";
}

// In the pause menu the d-pad moves, A chooses and B goes back; the A that
// chose Resume, still held, is no boost until it is let go.
TEST_F(Gamepad, TheDpadAAndBWorkThePauseMenu)
{
    usePauseMenu(true);
    tapButton(pad, BUTTON_START);
    ASSERT_TRUE(runFrame());
    updatePauseMenu();
    ASSERT_EQ(game.paused, 1);
    const auto tapHat = [&](Uint8 value) {
        setHat(pad, value);
        PumpInputEvents();
        setHat(pad, SDL_HAT_CENTERED);
        ASSERT_TRUE(runFrame());
        updatePauseMenu();
    };
    const auto tap = [&](int button) {
        tapButton(pad, button);
        ASSERT_TRUE(runFrame());
        updatePauseMenu();
    };
    tapHat(SDL_HAT_DOWN);
    EXPECT_EQ(pauseMenuRowText(pauseMenuSelected()), "Records");
    tap(BUTTON_A);
    EXPECT_EQ(pauseMenuScreen(), MenuScreen::Records);
    tap(BUTTON_B);
    EXPECT_EQ(pauseMenuScreen(), MenuScreen::Main);
    tapHat(SDL_HAT_DOWN);
    tapHat(SDL_HAT_DOWN);
    tap(BUTTON_A);
    ASSERT_EQ(pauseMenuScreen(), MenuScreen::Sound);
    tapHat(SDL_HAT_LEFT);
    tapHat(SDL_HAT_LEFT);
    tapHat(SDL_HAT_RIGHT);
    EXPECT_EQ(pauseMenuRowText(0), "Volume   <  9 >  of 10");
    tap(BUTTON_B);
    tapHat(SDL_HAT_UP);
    tapHat(SDL_HAT_UP);
    tapHat(SDL_HAT_UP);
    ASSERT_EQ(pauseMenuRowText(pauseMenuSelected()), "Resume");
    EXPECT_EQ(game.paused, 1) << "the menu's presses reached the pause";

    setButton(pad, BUTTON_A, true);
    ASSERT_TRUE(runFrame());
    updatePauseMenu();
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 0) << "A on Resume did not resume";
    EXPECT_TRUE(MouseButtonDown(1));
    EXPECT_FALSE(liveMouseButtonDown(1)) << "the A that chose Resume boosts";
    setButton(pad, BUTTON_A, false);
    ASSERT_TRUE(runFrame());
    setButton(pad, BUTTON_A, true);
    ASSERT_TRUE(runFrame());
    EXPECT_TRUE(liveMouseButtonDown(1)) << "A pressed again does not boost";
    setButton(pad, BUTTON_A, false);
    setMenuVolume(MENU_VOLUME_STEPS);
    usePauseMenu(false);
}

// Unplugging the controller that steers pauses the game, as losing the focus
// does, until P or Start; unplugging one that lies idle changes nothing.
TEST_F(Gamepad, UnpluggingTheControllerThatSteersPausesTheGame)
{
    Pad idle = plugIn();
    ASSERT_GE(idle.index, 0) << SDL_GetError();
    setStick(pad, 32767);
    ASSERT_TRUE(runFrame());
    setStick(pad, 0);
    ASSERT_TRUE(runFrame());
    unplug(idle);
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 0) << "an idle controller unplugged paused the game";

    unplug(pad);
    ASSERT_TRUE(runFrame());
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 1) << "unplugging the controller in play did not pause";
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 1);
    tapKey(SDLK_p);
    ASSERT_TRUE(runFrame());
    ASSERT_TRUE(runFrame());
    EXPECT_EQ(game.paused, 0) << "P did not resume";
}

namespace {

// The ball meets the player's paddle in the next frame.
void ballAtThePaddle()
{
    game.serveCountdown = 16;
    game.ballX = 135.0f;
    game.ballY = game.playerPaddleY;
    game.ballVX = -10.0f;
    game.ballVY = 0.0f;
}

// The ball leaves at the player's edge in the next frame.
void ballPastThePaddle()
{
    game.serveCountdown = 16;
    game.ballX = 5.0f;
    game.ballY = 700.0f;
    game.ballVX = -10.0f;
    game.ballVY = 0.0f;
}

}  // namespace

// The controller in play rumbles, short and light, on a boosted hit and on a
// lost point; not on a plain hit, and not at all once the settings say
// rumble = off.
TEST_F(Gamepad, RumblesOnABoostedHitAndALostPointUnlessTheSettingsSayOff)
{
    setStick(pad, 32767);
    ASSERT_TRUE(runFrame());
    setStick(pad, 0);
    ASSERT_TRUE(runFrame());

    ballAtThePaddle();
    ASSERT_TRUE(runFrame());
    ASSERT_GT(game.ballVX, 0.0f) << "not returned";
    EXPECT_EQ(rumbles.calls, 0) << "a plain hit rumbled";

    setButton(pad, BUTTON_A, true);
    ballAtThePaddle();
    ASSERT_TRUE(runFrame());
    setButton(pad, BUTTON_A, false);
    ASSERT_GT(game.ballVX, 0.0f) << "not returned";
    EXPECT_EQ(rumbles.calls, 1) << "a boosted hit did not rumble";
    EXPECT_LT(rumbles.low, 0x8000) << "not light";
    EXPECT_LT(rumbles.high, 0x8000) << "not light";

    const int cpuScore = game.cpuScore;
    ballPastThePaddle();
    ASSERT_TRUE(runFrame());
    ASSERT_EQ(game.cpuScore, cpuScore + 1) << "no point lost";
    EXPECT_EQ(rumbles.calls, 2) << "a lost point did not rumble";

    // The player's settings turn it off, in a home of this test's own.
    std::string scratch = (fs::temp_directory_path() / "varnocle-rumble-XXXXXX").string();
    ASSERT_NE(mkdtemp(scratch.data()), nullptr);
    const char* const homes[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};
    std::vector<std::string> saved;
    for (const char* name : homes) saved.push_back(std::getenv(name) != nullptr ? std::getenv(name) : "");
    setenv("HOME", (fs::path(scratch) / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(scratch) / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (fs::path(scratch) / "state").c_str(), 1);
    fs::create_directories(fs::path(scratch) / "config/varnocle");
    std::ofstream(fs::path(scratch) / "config/varnocle/settings") << "rumble = off\n";
    loadPlayerFiles();
    setButton(pad, BUTTON_A, true);
    ballAtThePaddle();
    ASSERT_TRUE(runFrame());
    setButton(pad, BUTTON_A, false);
    ballPastThePaddle();
    ASSERT_TRUE(runFrame());
    closePlayerFiles();
    fs::remove_all(scratch);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].empty())
            unsetenv(homes[i]);
        else
            setenv(homes[i], saved[i].c_str(), 1);
    }
    EXPECT_EQ(rumbles.calls, 2) << "rumbled with rumble = off";
}

namespace {

constexpr int MIXED_FRAMES = 2400;

// A game played in turns with the mouse, the keys, the stick and the d-pad,
// boosting with the button, Space and A, pausing with P and Start: the
// states after every frame.
std::vector<GameState> playMixedGame(const Pad& pad, int& keyFrames, int& padFrames)
{
    resetGameState();
    SeedRandom(777);
    setStartingState();
    pushMouseMotion(100, 384);
    ResetInputState();
    setStick(pad, 0);
    setHat(pad, SDL_HAT_CENTERED);
    std::vector<GameState> states;
    bool downHeld = false, upHeld = false, spaceHeld = false;
    // Keys change only when the player presses or lets go.
    const auto holdKey = [](SDL_Keycode key, bool& held, bool want) {
        if (want != held) pushKey(key, held = want);
    };
    for (int frame = 0; frame < MIXED_FRAMES; ++frame) {
        DriveClock(static_cast<std::uint32_t>(2000000 + frame * 17));
        const int turn = (frame / 300) % 4;  // mouse, keys, stick, d-pad
        const float aim = game.ballY + static_cast<float>((frame / 90) % 3 - 1) * 40.0f;
        const bool below = aim > game.playerPaddleY + 8.0f;
        const bool above = aim < game.playerPaddleY - 8.0f;
        const bool boost = (frame / 120) % 3 == 2;
        if (turn == 0) {
            pushMouseMotion(100, static_cast<int>(std::clamp(aim, 0.0f, 767.0f)));
        } else if (turn == 1) {
            // Keys follow the ball, let go when close.
            holdKey(SDLK_DOWN, downHeld, below);
            holdKey(SDLK_UP, upHeld, above);
        } else if (turn == 2) {
            setStick(pad, below ? 26000 : above ? -26000 : 0);
        } else {
            setHat(pad, below ? SDL_HAT_DOWN : above ? SDL_HAT_UP : SDL_HAT_CENTERED);
        }
        if (turn != 1) {
            holdKey(SDLK_DOWN, downHeld, false);
            holdKey(SDLK_UP, upHeld, false);
        }
        if (turn != 2) setStick(pad, 0);
        if (turn != 3) setHat(pad, SDL_HAT_CENTERED);
        holdKey(SDLK_SPACE, spaceHeld, boost && turn == 1);
        setButton(pad, BUTTON_A, boost && turn >= 2);
        pushMouseButton(SDL_BUTTON_LEFT, boost && turn == 0);
        if (frame % 700 == 650) tapKey(SDLK_p);
        if (frame % 700 == 680) tapButton(pad, BUTTON_START);

        const float before = game.playerPaddleY;
        EXPECT_TRUE(runFrame()) << "frame " << frame;
        EXPECT_TRUE(gameInvariantsHold(game)) << "frame " << frame;
        if (game.playerPaddleY != before) {
            if (turn == 1) ++keyFrames;
            if (turn >= 2) ++padFrames;
        }
        states.push_back(game);
        if (::testing::Test::HasFailure()) break;
    }
    holdKey(SDLK_DOWN, downHeld, false);
    holdKey(SDLK_UP, upHeld, false);
    holdKey(SDLK_SPACE, spaceHeld, false);
    pushMouseButton(SDL_BUTTON_LEFT, false);
    setButton(pad, BUTTON_A, false);
    return states;
}

}  // namespace

// The same inputs give the same game, whichever devices play it.
TEST_F(Gamepad, AMixedGameOfMouseKeysAndPadPlaysTheSameTwice)
{
    int keyFrames = 0, padFrames = 0;
    const std::vector<GameState> first = playMixedGame(pad, keyFrames, padFrames);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(keyFrames, 100) << "the keys hardly moved the paddle";
    EXPECT_GT(padFrames, 100) << "the pad hardly moved the paddle";
    int ignored = 0;
    const std::vector<GameState> second = playMixedGame(pad, ignored, ignored);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t frame = 0; frame < first.size(); ++frame)
        ASSERT_TRUE(sameGameState(first[frame], second[frame])) << "frame " << frame;
    ReleaseClock();
}
