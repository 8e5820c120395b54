#include "render/lens_mask.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/game_state.h"
#include "platform/gl.h"
#include "render/glass_shader.h"
#include "render/scene_target.h"
#include "render/texture_coverage.h"

namespace {

constexpr int BAND = 4;           // rows of pixels per masking quad
constexpr int CORNER_DEPTH = 50;  // pixel-space z in front of the lenses' 0

// One axis of a sprite quad drawn from `start` to `end` over `texels`.
struct SpriteAxis {
    double start;
    double end;
    int texels;

    // The texel position of the lookup at the centre of pixel i.
    double lookupAt(int pixel) const
    {
        return (static_cast<double>(pixel) + 0.5 - start) / (end - start) * texels - 0.5;
    }

    // The first of the texels the lookup at pixel i can read (up to three).
    int firstTexelAt(int pixel) const
    {
        return static_cast<int>(std::floor(lookupAt(pixel) - LOOKUP_SLACK));
    }

    // The run of pixels [first, end) inside [0, limit) whose lookups read only
    // texels in [low, high), without wrapping; the lookup moves one way along
    // the pixels, so they are one run.
    std::pair<int, int> pixelsReadingOnly(int low, int high, int limit) const
    {
        const auto inside = [&](int pixel) {
            const double texel = lookupAt(pixel);
            return std::floor(texel - LOOKUP_SLACK) >= low && std::floor(texel + LOOKUP_SLACK) + 1 < high;
        };
        const double perTexel = (end - start) / texels;
        const auto onScreen = [limit](double pixel) {
            return static_cast<int>(std::clamp(pixel, 0.0, static_cast<double>(limit)));
        };
        int first = onScreen(std::floor(start + (low + 0.5) * perTexel));
        int last = onScreen(std::ceil(start + (high - 0.5) * perTexel));
        while (first < last && !inside(first)) ++first;
        while (last > first && !inside(last - 1)) --last;
        return {first, last};
    }
};

// A lens the masks can work out: a real square somewhere near the window.
bool maskable(float centreX, float centreY, float halfSize)
{
    const float reach = 1.0e6f;
    return halfSize > 0.0f && halfSize < reach && std::fabs(centreX) < reach && std::fabs(centreY) < reach;
}

// The quad exactly as drawSpriteQuad lays it, in floats.
std::pair<SpriteAxis, SpriteAxis> spriteAxes(float centreX, float centreY, float halfSize, const AlphaCoverage& sprite)
{
    return {SpriteAxis{centreX - halfSize, centreX + halfSize, sprite.width},
            SpriteAxis{centreY - halfSize, centreY + halfSize, sprite.height}};
}

void rectangle(int left, int top, int right, int bottom, int z)
{
    glVertex3i(left, top, z);
    glVertex3i(left, bottom, z);
    glVertex3i(right, bottom, z);
    glVertex3i(right, top, z);
}

// Calls lay(left, top, right, bottom) for the parts of the lens quad where its
// alpha is surely 0: whole bands whose lookups read only clear rows, and
// beside the visible part of the others.
template <class Lay>
void forEachClearPart(const AlphaCoverage& sprite, float centreX, float centreY, float halfSize, Lay lay)
{
    const auto [across, down] = spriteAxes(centreX, centreY, halfSize, sprite);
    const std::pair<int, int> rows = down.pixelsReadingOnly(0, sprite.height, game.screenHeight);
    const std::pair<int, int> columns = across.pixelsReadingOnly(0, sprite.width, game.screenWidth);
    if (columns.first >= columns.second) return;
    for (int top = rows.first; top < rows.second; top += BAND) {
        const int bottom = std::min(top + BAND, rows.second);
        int low = sprite.width, high = 0;
        for (int row = down.firstTexelAt(top); row <= down.firstTexelAt(bottom - 1) + 2; ++row) {
            const auto texelRow = static_cast<std::size_t>(std::clamp(row, 0, sprite.height - 1));
            if (sprite.visibleStart[texelRow] >= sprite.visibleEnd[texelRow]) continue;
            low = std::min(low, sprite.visibleStart[texelRow]);
            high = std::max(high, sprite.visibleEnd[texelRow]);
        }
        if (low >= high) {
            lay(columns.first, top, columns.second, bottom);
            continue;
        }
        const std::pair<int, int> left = across.pixelsReadingOnly(0, low, game.screenWidth);
        const std::pair<int, int> right = across.pixelsReadingOnly(high, sprite.width, game.screenWidth);
        if (left.first < left.second) lay(left.first, top, left.second, bottom);
        if (right.first < right.second) lay(right.first, top, right.second, bottom);
    }
}

}  // namespace

bool maskUnderOpaqueLenses(const LensPlacement& lenses)
{
    const AlphaCoverage* sprite = findAlphaCoverage(spriteTextureA);
    if (sprite == nullptr || lenses.count == 0 || sprite->width == 0) return false;

    bool laid = false;
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_QUADS);
    for (int lens = 0; lens < lenses.count; ++lens) {
        if (!maskable(lenses.centres[lens].x, lenses.centres[lens].y, lenses.halfSize)) continue;
        const auto [across, down] =
            spriteAxes(lenses.centres[lens].x, lenses.centres[lens].y, lenses.halfSize, *sprite);
        const std::pair<int, int> rows = down.pixelsReadingOnly(0, sprite->height, game.screenHeight);
        for (int top = rows.first; top < rows.second; top += BAND) {
            const int bottom = std::min(top + BAND, rows.second);
            // Opaque on every row any lookup of the band can read.
            int low = 0, high = sprite->width;
            for (int row = down.firstTexelAt(top); row <= down.firstTexelAt(bottom - 1) + 2; ++row) {
                const auto texelRow = static_cast<std::size_t>(std::clamp(row, 0, sprite->height - 1));
                low = std::max(low, sprite->opaqueStart[texelRow]);
                high = std::min(high, sprite->opaqueEnd[texelRow]);
            }
            if (low >= high) continue;
            const std::pair<int, int> columns = across.pixelsReadingOnly(low, high, game.screenWidth);
            if (columns.first >= columns.second) continue;
            rectangle(columns.first, top, columns.second, bottom, 0);
            laid = true;
        }
    }
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!laid) glDisable(GL_DEPTH_TEST);
    return laid;
}

bool maskClearLensCorners(float centreX, float centreY, float halfSize)
{
    const AlphaCoverage* sprite = findAlphaCoverage(spriteTextureA);
    if (sprite == nullptr || sprite->width == 0 || !maskable(centreX, centreY, halfSize)) return false;
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);

    // Untextured, so the current colour's opaque alpha passes the alpha test.
    bool laid = false;
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_QUADS);
    forEachClearPart(*sprite, centreX, centreY, halfSize, [&](int left, int top, int right, int bottom) {
        rectangle(left, top, right, bottom, CORNER_DEPTH);
        laid = true;
    });
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, spriteTextureA);
    glUseProgram(static_cast<GLuint>(program));
    if (!laid) {
        glDisable(GL_DEPTH_TEST);
        return false;
    }
    // The lens passes over the cleared depth and over the glass pass's mask.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    return true;
}

void unmaskClearLensCorners(float centreX, float centreY, float halfSize, bool another)
{
    const AlphaCoverage* sprite = findAlphaCoverage(spriteTextureA);
    if (another && sprite != nullptr) {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glBegin(GL_QUADS);
        forEachClearPart(*sprite, centreX, centreY, halfSize,
                         [](int left, int top, int right, int bottom) { rectangle(left, top, right, bottom, 0); });
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, spriteTextureA);
        glUseProgram(static_cast<GLuint>(program));
    }
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}
