#include "app/main_loop.h"

#include "app/ball.h"
#include "app/game_state.h"
#include "app/level_flow.h"
#include "app/paddles.h"
#include "app/pause_hint.h"
#include "app/player_files.h"
#include "app/records.h"
#include "app/replay_tape.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "render/composition.h"
#include "render/level_target.h"

namespace {
constexpr int KEY_P = 'P';
constexpr int KEY_M = 'M';
}  // namespace

bool runFrame()
{
    // Escape first; the close request is only asked for when Escape is quiet.
    if (tapedKeyHit(KEY_ESCAPE) != 0 || tapedTerminateRequested()) {
        endTapeFrame(false);
        return false;
    }

    beginScenePass();

    if (tapedKeyHit(KEY_P) != 0) {
        game.paused = game.paused ? 0 : 1;
        SetMouseVisible(false);
    }
    // A window the player is not in (another has the focus, or it cannot be
    // seen) pauses the game as P does, from the first frame on; coming back
    // does not resume: the player resumes with P when ready.
    if (!game.paused && tapedWindowOutOfPlay()) {
        game.paused = 1;
        SetMouseVisible(false);
    }
    // The sound is no part of the game: M works paused or not, and touches no state.
    if (KeyHit(KEY_M) != 0) SetSoundMuted(!SoundMuted());
    if (game.paused) {
        // Shown in every paused frame, hidden again by the frame that unpauses.
        SetMouseVisible(true);
    } else {
        updatePlayerPaddle();
        updateCpuPaddle();
        updateBall();
        updateLevelGrowth();
    }

    finishScenePass();
    drawGlassPasses();
    const TargetPosition target = drawLevelTarget();
    updateBonusEffect(target.x, target.y);
    endGlassComposition();
    drawScoreText();
    drawRecordsLine();
    drawPauseHint();
    updateLevelStep();
    Flip(1);
    endTapeFrame(true);
    return true;
}

void waitBetweenFrames()
{
    watchForPlayerFiles();
    // A paused game nobody is playing draws nothing until that changes. Only
    // a paused one: the window may have left play since the frame looked, and
    // a game that slept now would wake up unpaused when the player came back.
    // The next frame pauses it first.
    if (game.paused) WaitWhileOutOfPlay();
}

void runMainLoop()
{
    while (runFrame()) waitBetweenFrames();
}
