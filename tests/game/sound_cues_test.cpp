// The game's events as the sound hears them, through the real frame loop with
// injected input, a driven clock and a seeded generator: each event of play
// reports its effect in the frame it happens, from where it happens, and the
// game runs frame for frame the same with a sound device playing or muted.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "assets/glass_sprites.h"
#include "assets/normal_map.h"
#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "audio/sound_queue.h"
#include "core/image_buffer.h"
#include "core/random.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "support/game_invariants.h"
#include "support/gl_test.h"
#include "support/input_events.h"

namespace {

enum Place { LEFT, MIDDLE, RIGHT };

struct Heard {
    int frame;
    SoundEffect effect;
    int pitchStep;
    Place place;
    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "{frame " << h.frame << ", effect " << int{h.effect} << ", step " << h.pitchStep << ", "
        << (h.place == LEFT    ? "left"
            : h.place == RIGHT ? "right"
                               : "middle")
        << "}";
}

Place placeOf(std::int8_t pan)
{
    return pan < -20 ? LEFT : pan > 20 ? RIGHT : MIDDLE;
}

class SoundEventsTest : public GLTest {
   protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // The GL objects start-up makes, with a flat background glass instead of
        // the computed landscape.
        generateGlassSprites();
        backgroundNormalImage = CreateImageBuffer(64, 48, IMAGE_FORMAT_RGBA8, 4);
        for (int y = 0; y < backgroundNormalImage.height; ++y)
            for (int x = 0; x < backgroundNormalImage.width; ++x) WritePixel(backgroundNormalImage, x, y, 0xFF808020u);
        createGameGLObjects();
        acceptOnlyInjectedInput();
        drawOnlyOnePixel();
    }
    void TearDown() override
    {
        ReleaseClock();
        GLTest::TearDown();
    }

    // A game at its starting values with the player's paddle at `paddleY`.
    static void startAt(float paddleY)
    {
        resetGameState();
        SeedRandom(4242);
        setStartingState();
        pushMouseMotion(100, static_cast<int>(paddleY));
        PumpInputEvents();
        ResetInputState();
        SoundEvent stale;
        while (popSoundEvent(stale)) {
        }
    }

    static void ballInPlay(float x, float y, float vx, float vy)
    {
        game.serveCountdown = 16;
        game.ballX = x;
        game.ballY = y;
        game.ballVX = vx;
        game.ballVY = vy;
    }

    // Runs `frames` frames, standing in for the sound device: what each frame
    // reported, in order.
    static std::vector<Heard> play(int frames, int paddleY)
    {
        std::vector<Heard> heard;
        for (int frame = 0; frame < frames; ++frame) {
            DriveClock(static_cast<std::uint32_t>(5000 + 16 * frame));
            pushMouseMotion(100, paddleY);
            EXPECT_TRUE(runFrame());
            SoundEvent event;
            while (popSoundEvent(event))
                heard.push_back({frame, static_cast<SoundEffect>(event.effect), event.pitchStep, placeOf(event.pan)});
        }
        return heard;
    }
};

struct EventCase {
    const char* name;
    int paddleY;
    std::function<void()> setUp;  // the game as the case needs it, input included
    int frames;
    std::vector<Heard> expected;
};

TEST_F(SoundEventsTest, EachEventOfPlayIsHeardInItsFrameFromItsPlace)
{
    const std::vector<EventCase> cases = {
        {"nothing while serving", 384, [] {}, 60, {}},
        {"player hit", 384, [] { ballInPlay(135, 384, -10, 0); }, 1, {{0, SOUND_PLAYER_HIT, 0, LEFT}}},
        {"boosted hit",
         384,
         [] {
             ballInPlay(135, 384, -10, 0);
             pushMouseButton(SDL_BUTTON_LEFT, true);
         },
         1,
         {{0, SOUND_BOOSTED_HIT, 0, LEFT}}},
        {"the player's fourth stroke of a rally climbs two steps",
         384,
         [] {
             ballInPlay(135, 384, -10, 0);
             game.rallyHits = 4;
         },
         1,
         {{0, SOUND_PLAYER_HIT, 2, LEFT}}},
        {"computer hit", 600, [] { ballInPlay(889, 384, 10, 0); }, 1, {{0, SOUND_CPU_HIT, 0, RIGHT}}},
        {"wall bounce", 600, [] { ballInPlay(512, 3, 4, -5); }, 1, {{0, SOUND_WALL_BOUNCE, 0, MIDDLE}}},
        {"point won, then the serve 112 frames on",
         384,
         [] {
             ballInPlay(1020, 100, 10, 0);
             game.cpuPaddleY = 700;
         },
         113,
         {{0, SOUND_POINT_WON, 0, RIGHT}, {112, SOUND_SERVE, 0, MIDDLE}}},
        {"third point levels up",
         384,
         [] {
             ballInPlay(1020, 100, 10, 0);
             game.cpuPaddleY = 700;
             game.playerScore = 2;
         },
         1,
         {{0, SOUND_POINT_WON, 0, RIGHT}, {0, SOUND_LEVEL_UP, 0, MIDDLE}}},
        {"A levels up", 384, [] { tapKey(SDLK_a); }, 1, {{0, SOUND_LEVEL_UP, 0, MIDDLE}}},
        {"A levels up while paused",
         384,
         [] {
             game.paused = 1;
             tapKey(SDLK_a);
         },
         1,
         {{0, SOUND_LEVEL_UP, 0, MIDDLE}}},
        {"the computer's third point sends the game back to level 0",
         700,
         [] {
             ballInPlay(5, 100, -10, 0);
             game.level = 3;
             game.cpuScore = 2;
         },
         1,
         {{0, SOUND_POINT_LOST, 0, LEFT}, {0, SOUND_GAME_RESET, 0, MIDDLE}}},
        {"the seventh hit of a rally brings the lightning",
         384,
         [] {
             ballInPlay(135, 384, -10, 0);
             game.rallyHits = 6;
         },
         1,
         {{0, SOUND_PLAYER_HIT, 3, LEFT}, {0, SOUND_LIGHTNING, 0, MIDDLE}}},
        {"the ball collects the bonus at the target",
         384,
         [] {
             ballInPlay(500, 384, 4, 0);
             game.bonusState = 2;
         },
         1,
         {{0, SOUND_BONUS, 0, MIDDLE}}},
        {"the bonus far right at level 4 is heard there",
         384,
         [] {
             ballInPlay(890, 300, -2, 0);
             game.level = 4;
             game.cpuPaddleY = 310;
             game.bonusState = 2;
         },
         1,
         {{0, SOUND_BONUS, 0, RIGHT}}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAt(static_cast<float>(c.paddleY));
        c.setUp();
        EXPECT_EQ(play(c.frames, c.paddleY), c.expected);
        pushMouseButton(SDL_BUTTON_LEFT, false);
    }
}

// The player follows the ball loosely, misses now and then, holds the button
// for a while, levels up with A and pauses: hits of both kinds, bounces, points,
// a level-up, the bonus.
std::vector<GameState> playScriptedGame(std::vector<std::int32_t>& randomStates)
{
    resetGameState();
    SeedRandom(777);
    setStartingState();
    pushMouseMotion(100, 384);
    PumpInputEvents();
    ResetInputState();
    std::vector<GameState> states;
    bool button = false;
    for (int frame = 0; frame < 2400; ++frame) {
        DriveClock(static_cast<std::uint32_t>(90000 + frame * 17));
        int y = static_cast<int>(game.ballY) + ((frame / 50) % 3 - 1) * 7;
        if ((frame >= 900 && frame < 1100) || frame >= 2000) y += 250;
        pushMouseMotion(100, std::clamp(y, 0, 767));
        const bool wantButton = (frame / 200) % 3 == 2;
        if (wantButton != button) pushMouseButton(SDL_BUTTON_LEFT, button = wantButton);
        // Up to level 5 first, where the target rides on the ball and a rally of
        // seven collects the bonus at once.
        if ((frame > 0 && frame <= 50 && frame % 10 == 0) || frame == 1400) tapKey(SDLK_a);
        if (frame == 1200 || frame == 1260) tapKey(SDLK_p);
        if (frame == 300 || frame == 330) tapKey(SDLK_m);  // the sound's own key changes nothing
        EXPECT_TRUE(runFrame());
        states.push_back(game);
        randomStates.push_back(RandomState());
    }
    if (button) pushMouseButton(SDL_BUTTON_LEFT, false);
    return states;
}

TEST_F(SoundEventsTest, TheGameIsTheSameFrameForFrameWithSoundPlayingOrMuted)
{
    // A real device on its own thread: SDL's disk driver, writing the mix to a file.
    char path[] = "/tmp/varnocle-sound-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);
    generateSoundEffects();
    startSound();
    ASSERT_TRUE(SoundPlaying());
    std::vector<std::int32_t> randomWithSound;
    const std::vector<GameState> withSound = playScriptedGame(randomWithSound);
    EXPECT_FALSE(soundMuted());  // M pressed twice
    CloseSound();

    setSoundMuted(true);
    std::vector<std::int32_t> randomMuted;
    const std::vector<GameState> muted = playScriptedGame(randomMuted);
    setSoundMuted(false);

    ASSERT_EQ(withSound.size(), muted.size());
    for (std::size_t frame = 0; frame < withSound.size(); ++frame) {
        ASSERT_TRUE(sameGameState(withSound[frame], muted[frame])) << "frame " << frame;
        ASSERT_EQ(randomWithSound[frame], randomMuted[frame]) << "frame " << frame;
    }
    // The script played a real game, and the device really played it.
    int levelUps = 0, points = 0, bonuses = 0;
    for (std::size_t frame = 1; frame < withSound.size(); ++frame) {
        const GameState &before = withSound[frame - 1], &after = withSound[frame];
        levelUps += after.level > before.level;
        points += after.playerScore > before.playerScore || after.cpuScore > before.cpuScore;
        bonuses += after.ballGravity > before.ballGravity;
    }
    std::printf("scripted game: %d level-ups, %d points, %d bonuses\n", levelUps, points, bonuses);
    EXPECT_GT(levelUps, 0);
    EXPECT_GT(points, 0);
    EXPECT_GT(bonuses, 0);
    std::FILE* written = std::fopen(path, "rb");
    ASSERT_NE(written, nullptr);
    std::int16_t sample;
    int loud = 0;
    while (std::fread(&sample, sizeof sample, 1, written) == 1) loud += sample > 1000 || sample < -1000;
    std::fclose(written);
    std::remove(path);
    EXPECT_GT(loud, 0);
}

}  // namespace
