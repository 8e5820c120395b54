#include "render/composition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/game_state.h"
#include "game/replay_tape.h"
#include "platform/gl.h"
#include "platform/presentation.h"
#include "render/glass_shader.h"
#include "render/lens_mask.h"
#include "render/level_target.h"
#include "render/primitives.h"
#include "render/scene_target.h"
#include "render/texture_coverage.h"

namespace {

constexpr float PADDLE_INSET = 100.0f;  // centre x of each paddle from its screen edge
constexpr float PADDLE_HALF_HEIGHT = 64.0f;
constexpr int PADDLE_HALF_WIDTH = 24;
constexpr int BALL_IN_PLAY_SIZE = 16;
constexpr float SERVE_START_SIZE = 128.0f;

void drawPowerMarker()
{
    // Glows red along the face of the player's paddle and fades out 20 pixels
    // into the playfield.
    const float top = game.playerPaddleY - PADDLE_HALF_HEIGHT;
    const float bottom = game.playerPaddleY + PADDLE_HALF_HEIGHT;
    glBegin(GL_QUADS);
    glColor4f(0.6f, 0.0f, 0.0f, 1.0f);
    glVertex2f(124.0f, top);
    glVertex2f(124.0f, bottom);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glVertex2f(144.0f, bottom);
    glVertex2f(144.0f, top);
    glEnd();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Whether a linear lookup at `coordinate` along an axis of `size` texels, with
// repeat wrapping, can read a marked texel.
bool lookupReachesMarked(const std::vector<std::uint8_t>& marked, double coordinate)
{
    const auto size = static_cast<long>(marked.size());
    const double texel = coordinate * static_cast<double>(size) - 0.5;
    const auto first = static_cast<long>(std::floor(texel - LOOKUP_SLACK));
    const auto last = static_cast<long>(std::floor(texel + LOOKUP_SLACK)) + 1;
    for (long i = first; i <= last; ++i)
        if (marked[static_cast<std::size_t>((i % size + size) % size)] != 0) return true;
    return false;
}

// For each pixel along an axis of `pixels`, whether the glass pass's lookup
// there, running from `low` at one edge to `high` at the other, can read a
// see-through texel.
std::vector<std::uint8_t> pixelsReachingMarked(const std::vector<std::uint8_t>& marked, int pixels, float low,
                                               float high)
{
    std::vector<std::uint8_t> reaching(static_cast<std::size_t>(pixels), 1);
    if (marked.empty()) return reaching;
    for (int i = 0; i < pixels; ++i) {
        const double centre = (static_cast<double>(i) + 0.5) / static_cast<double>(pixels);
        const double coordinate = static_cast<double>(low) + (static_cast<double>(high) - low) * centre;
        reaching[static_cast<std::size_t>(i)] = lookupReachesMarked(marked, coordinate) ? 1 : 0;
    }
    return reaching;
}

// One rectangle of the plain copy, in whole pixels. The target's first row
// holds the bottom of the scene, so t runs from 1 at the top of the window to 0
// at the bottom.
void copyRectangle(int left, int top, int right, int bottom)
{
    const float width = static_cast<float>(game.screenWidth);
    const float height = static_cast<float>(game.screenHeight);
    const float x1 = static_cast<float>(left), x2 = static_cast<float>(right);
    const float y1 = static_cast<float>(top), y2 = static_cast<float>(bottom);
    glTexCoord2f(x1 / width, 1.0f - y1 / height);
    glVertex2f(x1, y1);
    glTexCoord2f(x1 / width, 1.0f - y2 / height);
    glVertex2f(x1, y2);
    glTexCoord2f(x2 / width, 1.0f - y2 / height);
    glVertex2f(x2, y2);
    glTexCoord2f(x2 / width, 1.0f - y1 / height);
    glVertex2f(x2, y1);
}

// Calls visit(first, end) for each run of equal flags `wanted`.
template <class Visit>
void forEachRun(const std::vector<std::uint8_t>& flags, std::uint8_t wanted, Visit visit)
{
    const int count = static_cast<int>(flags.size());
    for (int i = 0; i < count;) {
        if (flags[static_cast<std::size_t>(i)] != wanted) {
            ++i;
            continue;
        }
        int end = i;
        while (end < count && flags[static_cast<std::size_t>(end)] == wanted) ++end;
        visit(i, end);
        i = end;
    }
}

// The plain copy shows only where the glass pass's alpha can fall short of 1:
// a fragment whose filtered alpha is exactly 1 replaces the window's pixel
// whatever it held. Every see-through texel of the map lies in a marked row or
// column, and the glass pass's s depends on x alone and its t on y alone, so
// the copy goes down whole columns and across whole rows of the window.
// Nowhere else, and not at all when the zoom keeps the lookups off the marks.
void drawPlainCopy(float low, float high)
{
    const int width = game.screenWidth;
    const int height = game.screenHeight;
    const AlphaCoverage* coverage = findAlphaCoverage(backgroundNormalTexture);
    glBegin(GL_QUADS);
    if (coverage == nullptr) {
        copyRectangle(0, 0, width, height);
    } else {
        const std::vector<std::uint8_t> columns = pixelsReachingMarked(coverage->seeThroughColumns, width, low, high);
        const std::vector<std::uint8_t> rows = pixelsReachingMarked(coverage->seeThroughRows, height, low, high);
        forEachRun(columns, 1, [&](int left, int right) { copyRectangle(left, 0, right, height); });
        // Across the rows only between those columns: laid twice, the copy
        // would blend over itself.
        forEachRun(rows, 1, [&](int top, int bottom) {
            forEachRun(columns, 0, [&](int left, int right) { copyRectangle(left, top, right, bottom); });
        });
    }
    glEnd();
}

// The gradient with the lattice over it, on a cleared target, with the
// blending beginScenePass sets.
void drawBackdrop()
{
    drawGradientBackground(game.tintA, game.tintB);
    glColor4f(0.5f * game.tintA.r, 0.5f * game.tintA.g, 0.5f * game.tintA.b, 1.0f);
    drawGridBars();
}

bool sameRgb(Rgb a, Rgb b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The backdrop changes only with the tints, once a level, yet drawing it is
// most of the scene pass. It is drawn once per pair of tints into a texture of
// its own, the same way as into the target, and its bytes are copied into the
// target at the head of every frame.
struct BackdropCache {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    bool drawn = false;
    Rgb tintA{};
    Rgb tintB{};
};

BackdropCache backdrop;

// Copies the backdrop into the scene target, drawing it first if the tints
// changed. Returns false, having done nothing, where it cannot: without the
// copy extension, and while a scissor box is set (drawn through one, the
// backdrop would be kept incomplete). Expects beginScenePass's blending,
// program and textures.
bool copyCachedBackdrop()
{
    if (!GLHasCopyImage() || glIsEnabled(GL_SCISSOR_TEST)) return false;
    const int width = game.screenWidth;
    const int height = game.screenHeight;
    if (backdrop.texture == 0 || backdrop.width != width || backdrop.height != height) {
        if (backdrop.texture != 0) {
            glDeleteFramebuffersEXT(1, &backdrop.framebuffer);
            glDeleteTextures(1, &backdrop.texture);
        }
        backdrop = BackdropCache{};
        glGenTextures(1, &backdrop.texture);
        glBindTexture(GL_TEXTURE_2D, backdrop.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffersEXT(1, &backdrop.framebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, backdrop.framebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, backdrop.texture, 0);
        backdrop.width = width;
        backdrop.height = height;
    }
    if (!backdrop.drawn || !sameRgb(backdrop.tintA, game.tintA) || !sameRgb(backdrop.tintB, game.tintB)) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, backdrop.framebuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        drawBackdrop();
        // The copy does not wait for immediate-mode drawing still queued.
        glFlush();
        backdrop.drawn = true;
        backdrop.tintA = game.tintA;
        backdrop.tintB = game.tintB;
    }
    glCopyImageSubData(backdrop.texture, GL_TEXTURE_2D, 0, 0, 0, 0, sceneTarget.sceneTexture, GL_TEXTURE_2D, 0, 0, 0, 0,
                       width, height, 1);
    return true;
}

}  // namespace

void beginScenePass()
{
    // The clear colour is never set: both clears give transparent black. The
    // window's depth holds where the lenses hide the glass pass.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Each fragment becomes source * (source + destination): the gradient over
    // black ends up squared, and a bar b over a gradient value g gives b * (b + g).
    glBlendFunc(GL_SRC_COLOR, GL_SRC_COLOR);
    glUseProgram(0);
    // Nothing bound on either unit: the whole scene is untextured. Unit 1 stays
    // active, and texturing is enabled on unit 0 only.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);

    const bool copied = copyCachedBackdrop();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, sceneTarget.sceneFramebuffer);
    if (copied) {
        glColor4f(0.5f * game.tintA.r, 0.5f * game.tintA.g, 0.5f * game.tintA.b, 1.0f);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
        drawBackdrop();
    }
}

void finishScenePass()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawPaddleQuad(PADDLE_INSET, game.playerPaddleY, PADDLE_HALF_HEIGHT, PADDLE_HALF_WIDTH);
    // The computer's paddle turns its white side to the playfield.
    drawPaddleQuad(static_cast<float>(game.screenWidth) - PADDLE_INSET, game.cpuPaddleY, PADDLE_HALF_HEIGHT,
                   -PADDLE_HALF_WIDTH);

    // Additive for the rest of the scene: marker, ball and glows light it up.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (tapedMouseButtonDown(1)) drawPowerMarker();

    // During a serve the ball starts large and fully transparent, then shrinks
    // and fades in until it is in play.
    if (game.serveCountdown > BALL_IN_PLAY_SIZE) {
        const float fadeIn = (SERVE_START_SIZE - static_cast<float>(game.serveCountdown)) / SERVE_START_SIZE;
        // The square of a float is exact in double: the same as pow(fadeIn, 2.0)
        // on any library.
        const float alpha = static_cast<float>(static_cast<double>(fadeIn) * fadeIn);
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    }
    const float ballSize = static_cast<float>(game.serveCountdown);
    drawSpriteQuad(game.ballX, game.ballY, ballSize);
    for (int rings = 4; rings >= 2; --rings)
        drawGlow(game.ballX, game.ballY, static_cast<float>(rings * game.serveCountdown), game.ballPulse);

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, FrameFramebuffer());
}

void drawGlassPasses(const LensPlacement& lenses)
{
    const float width = static_cast<float>(game.screenWidth);
    const float height = static_cast<float>(game.screenHeight);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(0);

    // The zoom is half the side of the map's region around its centre that is
    // stretched over the window; the map's first row is towards the top.
    const float zoom = game.backgroundZoom;
    const float low = 0.5f - zoom;
    const float high = 0.5f + zoom;

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.sceneTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawPlainCopy(low, high);

    // The glass pass over it. Where the normal map's alpha is 0 the alpha test
    // drops the fragment and the plain copy shows through.
    const bool masked = maskUnderOpaqueLenses(lenses);
    // The mask's depth stays as it is for the glass pass, which draws only
    // where there is none.
    if (masked) glDepthMask(GL_FALSE);

    glUseProgram(glassProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, backgroundNormalTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.sceneTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(low, low);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(low, high);
    glVertex2f(0.0f, height);
    glTexCoord2f(high, high);
    glVertex2f(width, height);
    glTexCoord2f(high, low);
    glVertex2f(width, 0.0f);
    glEnd();
    if (masked) {
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
    // The level target carries on from here: glass program in use, unit 1 active.
}

void endGlassComposition()
{
    glUseProgram(0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
