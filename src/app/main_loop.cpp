#include "app/main_loop.h"

#include "app/pause_menu.h"
#include "app/player_files.h"
#include "app/records.h"
#include "audio/sound_output.h"
#include "audio/sound_queue.h"
#include "game/ball.h"
#include "game/bonus.h"
#include "game/game_state.h"
#include "game/level_flow.h"
#include "game/paddles.h"
#include "game/replay_tape.h"
#include "game/sound_cues.h"
#include "game/target_motion.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render/composition.h"
#include "render/hit_flash.h"
#include "render/level_target.h"
#include "render/pause_hint.h"
#include "render/records_line.h"
#include "render/score_text.h"

namespace {
constexpr int KEY_P = 'P';
constexpr int KEY_M = 'M';
constexpr int PLAYER_PADDLE_X = 100;

// One step of the rules, with the flashes of its hits drawn into the scene.
void simulationStep()
{
    updatePlayerPaddle();
    // Holds the hidden pointer on the paddle's x so that only its y matters.
    MoveMouse(PLAYER_PADDLE_X, static_cast<int>(game.playerPaddleY));
    updateCpuPaddle();
    updateBall();
    drawBallHitFlashes();
    updateLevelGrowth();
}

// What the rules reported should be heard goes to the sound; two effects are
// felt too, in the hands of a player on a controller: a short, light tap for
// the hard return, a longer, deeper one for the lost point. Short enough never
// to run into the next.
void passOnSoundCues()
{
    SoundCue cues[SOUND_CUES_KEPT];
    const int count = takeSoundCues(cues);
    for (int i = 0; i < count; ++i) {
        // Full means the device has stopped taking events (or there is none):
        // the sound is dropped, the frame goes on.
        pushSoundEvent(cues[i]);
        if (cues[i].effect == SOUND_BOOSTED_HIT) RumbleController(20, 35, 80);
        if (cues[i].effect == SOUND_POINT_LOST) RumbleController(40, 20, 160);
    }
}

}  // namespace

void updateBonusEffect(float targetX, float targetY)
{
    startBonusWhenEarned(targetX);
    if (game.bonusState == 1) {
        drawBonusLightning(targetX, targetY);
        fadeBonusLightning();
    }
    // Also in the frame the lightning ended.
    if (game.bonusState == 2) {
        drawBonusMarker(targetX, targetY);
        collectBonusMarker(targetX, targetY);
    }
}

TargetPosition drawGlassAndLenses()
{
    const LensPlacement lenses = placeLevelTarget();
    drawGlassPasses(lenses);
    drawLevelTarget(lenses);
    return targetOf(lenses);
}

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
    if (KeyHit(KEY_M) != 0) setSoundMuted(!soundMuted());
    if (game.paused) {
        // Shown in every paused frame, hidden again by the frame that unpauses.
        SetMouseVisible(true);
    } else {
        simulationStep();
    }

    finishScenePass();
    const TargetPosition target = drawGlassAndLenses();
    updateBonusEffect(target.x, target.y);
    endGlassComposition();
    drawScoreText();
    // Paused, the menu holds the records and the controls the plain pause
    // screen lists.
    if (!drawPauseMenu()) {
        drawRecordsLine(recordsLine());
        drawPauseHint();
    }
    updateLevelStep();
    passOnSoundCues();
    Flip(1);
    endTapeFrame(true);
    return true;
}

void waitBetweenFrames()
{
    watchForPlayerFiles();
    updatePauseMenu();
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
