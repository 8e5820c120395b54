#include "app/startup.h"

#include "assets/glass_sprites.h"
#include "assets/height_map.h"
#include "assets/noise.h"
#include "assets/normal_map.h"
#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/replay_tape.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "render/glass_shader.h"
#include "render/progress.h"
#include "render/scene_target.h"

void applyFixedGLState()
{
    // The whole frame, whatever size the window shows it at.
    BindFrameFramebuffer();
    // Pixel space for the whole run: one unit a pixel, y down, origin top-left.
    // It lives in the model-view matrix; the projection stays identity.
    glOrtho(0, game.screenWidth, game.screenHeight, 0, -100, 100);
    // Fragments of alpha exactly 0 are dropped everywhere; the blend function is
    // chosen by each pass.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NOTEQUAL, 0);
    glEnable(GL_BLEND);
}

void createGameGLObjects()
{
    // Texturing stays on for unit 0 from here on; the plain textured draws rely on it.
    glEnable(GL_TEXTURE_2D);
    spriteTextureA = uploadTexture(spriteImageA);
    spriteTextureB = uploadTexture(spriteImageB);
    backgroundNormalTexture = uploadTexture(backgroundNormalImage);
    buildGlassProgram();
    sceneTarget = createSceneTarget();
}

void computeGameFromSeed(std::int32_t seed)
{
    generateGlassSprites();
    SeedRandom(seed);
    computeHeightMap();
    computeNormalMap(heightMap);
    createGameGLObjects();
    setStartingState();
}

void startGameUnseen()
{
    computeScreenCentre();
    OpenOffscreenGraphics(game.screenWidth, game.screenHeight);
    InitGLExtensions();
    applyFixedGLState();
    computeGameFromSeed(tapedSeed());
}

bool generateHeightMap()
{
    drawNoiseParameters();
    createHeightMap();
    const float width = static_cast<float>(game.screenWidth);
    for (float px = 0.0f; px < width; px += 1.0f) {
        fillHeightMapColumn(px);
        showProgress("rendering background heightmap", px);
        if (QuitRequestPending()) return false;
    }
    return true;
}

bool generateNormalMap(const std::vector<float>& heights)
{
    createNormalMap();
    const float width = static_cast<float>(game.screenWidth);
    for (float px = 1.0f; px < width; px += 1.0f) {
        fillNormalMapColumn(heights, px);
        showProgress("rendering background normals", px);
        if (QuitRequestPending()) return false;
    }
    return true;
}

bool startGame()
{
    SetAppTitle("Varnocle");
    computeScreenCentre();
    OpenGraphics(game.screenWidth, game.screenHeight, 0, 60, GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER);
    InitGLExtensions();

    applyFixedGLState();

    generateGlassSprites();
    // The only seeding: every run gets its own landscape.
    SeedRandom(tapedSeed());
    // A player who closes the window or a quit signal need not wait for the
    // textures: the game ends as it would at a frame, with nothing to keep.
    if (!generateHeightMap()) return false;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!generateNormalMap(heightMap)) return false;

    createGameGLObjects();
    // Made like the textures, from code, and heard from the first frame on. The
    // device is opened only now and on its own, so a sound problem can never
    // stand in the window's way.
    generateSoundEffects();
    startSound();

    setStartingState();
    SetMouseVisible(false);
    MoveMouse(100, game.centerY);
    return true;
}

bool computeLandscapeShown(std::int32_t seed)
{
    // The record as start-up finds it: another run's state must not leak in.
    resetGameState();
    computeScreenCentre();
    SeedRandom(seed);
    if (!generateHeightMap()) return false;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!generateNormalMap(heightMap)) return false;
    backgroundNormalTexture = uploadTexture(backgroundNormalImage);
    setStartingState();
    return true;
}

void shutdownGame()
{
    SetMouseVisible(true);
    destroySceneTarget(sceneTarget);
    CloseSound();
}
