// What one frame costs on the machine's GL (llvmpipe on the build machines):
// the whole composition, presented, with the pipeline drained every frame, in
// each state that play reaches. Every case draws the game's frame and the old
// composition (kept in the tests as the reference) in turn, so the ratio of the
// two comes out of one run on one machine load.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/normal_map.h"
#include "bench_window.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/level_flow.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render/composition.h"
#include "render/level_target.h"
#include "render/score_text.h"
#include "support/reference_frame.h"

namespace {

// The states of the table play goes through. Ball in play at (700, 250) and
// target at the centre unless the level's pattern moves it.
struct FrameState {
    const char* name;
    int serveCountdown;
    float zoom;
    float targetSize;
    int level;
    std::uint8_t bonusState;
    float bonusFade;
    bool leftButton;
};

constexpr FrameState FRAME_STATES[] = {
    {"Serve", 128, 0.5f, 16.0f, 0, 0, 0.0f, false},
    {"BallInPlay", 16, 0.5f, 16.0f, 0, 0, 0.0f, false},
    {"Zoom042", 16, 0.42f, 16.0f, 0, 0, 0.0f, false},
    {"Zoom007", 16, 0.07f, 16.0f, 0, 0, 0.0f, false},
    {"Zoom0", 16, 0.0f, 16.0f, 0, 0, 0.0f, false},
    {"Target256", 16, 0.5f, 256.0f, 0, 0, 0.0f, false},
    {"Target768", 16, 0.5f, 768.0f, 0, 0, 0.0f, false},
    {"Pattern4", 16, 0.5f, 256.0f, 4, 0, 0.0f, false},
    {"Pattern6", 16, 0.42f, 512.0f, 6, 0, 0.0f, false},
    {"BonusAppearing", 16, 0.5f, 256.0f, 0, 1, 0.5f, false},
    {"BonusCollectable", 16, 0.5f, 256.0f, 0, 2, 0.09f, false},
    {"LeftButtonHeld", 16, 0.5f, 16.0f, 0, 0, 0.0f, true},
};

// The window and the GL objects of the game, with the real generated textures
// (the background map's transparent first row and column decide what the
// composition may leave out), made once for every benchmark here.
bool prepareFrameObjects(benchmark::State& state)
{
    static bool ready = false;
    if (ready) return true;
    if (!openBenchWindow(state)) return false;
    generateGlassSprites();
    SeedRandom(4242);
    computeHeightMap();
    computeNormalMap(heightMap);
    glActiveTexture(GL_TEXTURE0);
    createGameGLObjects();
    setStartingState();
    ready = true;
    return true;
}

void enterState(const FrameState& s)
{
    game.serveCountdown = s.serveCountdown;
    game.backgroundZoom = s.zoom;
    game.targetSize = s.targetSize;
    game.level = s.level;
    game.bonusState = s.bonusState;
    game.bonusFade = s.bonusFade;
    game.ballX = 700.0f;
    game.ballY = 250.0f;
    game.playerPaddleY = 300.0f;
    game.cpuPaddleY = 500.0f;
    game.rallyHits = 0;
}

void holdLeftButton(bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
    MouseButtonDown(1);  // takes the event in
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct FrameTime {
    double wall;
    double cpu;  // every thread of the process: llvmpipe shades on its own threads
};

// One presented frame from the state's starting values (the bonus and the
// target size change as they are drawn), drained.
template <class Draw>
FrameTime timeFrame(const GameState& start, Draw draw)
{
    game = start;
    const double cpuStart = processCpuMilliseconds();
    const auto begin = std::chrono::steady_clock::now();
    draw();
    drawScoreText();
    Flip(1);
    glFinish();
    return {millisecondsSince(begin), processCpuMilliseconds() - cpuStart};
}

// Each iteration draws the game's frame and the reference frame, in turns that
// swap order every iteration. The manual time is the game's frame; counters in
// milliseconds give the median and 99th percentile of both and the ratio of
// the medians.
void BM_WholeFrame(benchmark::State& state, const FrameState& frameState)
{
    if (!prepareFrameObjects(state)) return;
    enterState(frameState);
    holdLeftButton(frameState.leftButton);
    const GameState start = game;
    // The first frames pay for shader variants and texture residency.
    timeFrame(start, drawGameFrame);
    timeFrame(start, drawReferenceFrame);

    std::vector<double> frames, references, frameCpu, referenceCpu;
    bool referenceFirst = false;
    for (auto _ : state) {
        // Again each time: a late focus event from the display forgets held buttons.
        if (frameState.leftButton) holdLeftButton(true);
        FrameTime frame{}, reference{};
        if (referenceFirst) reference = timeFrame(start, drawReferenceFrame);
        frame = timeFrame(start, drawGameFrame);
        if (!referenceFirst) reference = timeFrame(start, drawReferenceFrame);
        referenceFirst = !referenceFirst;
        state.SetIterationTime(frame.wall / 1000.0);
        frames.push_back(frame.wall);
        references.push_back(reference.wall);
        frameCpu.push_back(frame.cpu);
        referenceCpu.push_back(reference.cpu);
    }
    holdLeftButton(false);
    if (frames.empty()) return;
    state.counters["median_ms"] = quantile(frames, 0.5);
    state.counters["p99_ms"] = quantile(frames, 0.99);
    state.counters["ref_median_ms"] = quantile(references, 0.5);
    state.counters["ref_p99_ms"] = quantile(references, 0.99);
    state.counters["ratio"] = quantile(frames, 0.5) / quantile(references, 0.5);
    // The work itself, which the shared machine's other load disturbs less.
    state.counters["cpu_ms"] = quantile(frameCpu, 0.5);
    state.counters["ref_cpu_ms"] = quantile(referenceCpu, 0.5);
    state.counters["cpu_ratio"] = quantile(frameCpu, 0.5) / quantile(referenceCpu, 0.5);
}

// Where a frame's work goes: the game's frame with the pipeline drained after
// each stage (which costs a little on its own), median CPU time per stage.
void BM_FrameStages(benchmark::State& state, const FrameState& frameState)
{
    if (!prepareFrameObjects(state)) return;
    enterState(frameState);
    holdLeftButton(frameState.leftButton);
    const GameState start = game;
    std::vector<double> scene, glass, lenses, present;
    for (auto _ : state) {
        if (frameState.leftButton) holdLeftButton(true);
        game = start;
        const auto begin = std::chrono::steady_clock::now();
        double stage = processCpuMilliseconds();
        const auto lap = [&stage](std::vector<double>& into) {
            glFinish();
            const double now = processCpuMilliseconds();
            into.push_back(now - stage);
            stage = now;
        };
        beginScenePass();
        finishScenePass();
        lap(scene);
        const LensPlacement placement = placeLevelTarget();
        drawGlassPasses(placement);
        lap(glass);
        drawLevelTarget(placement);
        const TargetPosition target = targetOf(placement);
        updateBonusEffect(target.x, target.y);
        endGlassComposition();
        lap(lenses);
        drawScoreText();
        Flip(1);
        lap(present);
        state.SetIterationTime(millisecondsSince(begin) / 1000.0);
    }
    holdLeftButton(false);
    if (scene.empty()) return;
    state.counters["scene_ms"] = quantile(scene, 0.5);
    state.counters["glass_ms"] = quantile(glass, 0.5);
    state.counters["target_bonus_ms"] = quantile(lenses, 0.5);
    state.counters["hud_present_ms"] = quantile(present, 0.5);
}

const bool registered = [] {
    for (const FrameState& s : FRAME_STATES) {
        benchmark::RegisterBenchmark((std::string("BM_WholeFrame/") + s.name).c_str(), BM_WholeFrame, s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(150);
    }
    for (const FrameState& s : FRAME_STATES) {
        benchmark::RegisterBenchmark((std::string("BM_FrameStages/") + s.name).c_str(), BM_FrameStages, s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(100);
    }
    return true;
}();

}  // namespace
