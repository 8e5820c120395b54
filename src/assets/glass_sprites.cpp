#include "assets/glass_sprites.h"

#include <cmath>
#include <vector>

#include "core/portable_math.h"

ImageBuffer spriteImageA;
ImageBuffer spriteImageB;

namespace {

constexpr int SPRITE_SIZE = 256;
constexpr int SPRITE_RADIUS = 128;

// The single-precision 0.025, widened: the normals lean by exactly this much.
constexpr double NORMAL_SCALE_EXPONENT = static_cast<double>(0.025f);

// Everything about a texel that depends only on the squares of its shape
// coordinates, so it is the same for (X, Y) and its mirror images.
struct LensProfile {
    float depth;  // Z
    float scale;  // s, applied to X and Y
    int alpha;
};

// The lens at shape coordinates whose squares sum to d: a unit hemisphere seen
// from above, with a coverage that stays opaque out to three quarters of the
// radius and fades smoothly to nothing at the outline.
LensProfile lensProfile(float X, float Y)
{
    // X and Y are floats, so their squares are exact in double, the same as
    // pow(X, 2.0) returns.
    const double xx = static_cast<double>(X) * X;
    const double yy = static_cast<double>(Y) * Y;
    const float d = static_cast<float>(xx + yy);
    if (d == 0.0f) return {1.0f, 1.0f, 255};  // the centre: upright, fully covered
    if (d > 1.0f) return {1.0f, 1.0f, 0};     // outside the outline: untouched

    const float Z = static_cast<float>(1.0 - std::sqrt(1.0 - static_cast<double>(d)));
    const float r = static_cast<float>(std::sqrt(static_cast<double>(d)));
    // (1 - r)^0.5 as a square root, correctly rounded on every system: for every
    // float r from 0 to 1 it gives the float that pow(1 - r, 0.5) gives.
    const float b = static_cast<float>(std::sqrt(1.0 - static_cast<double>(r)));
    int alpha = static_cast<int>(512.0 * (static_cast<double>(b) * b) * (3.0 - 2.0 * b));
    if (alpha > 255) alpha = 255;
    const double length = std::sqrt(xx + yy + static_cast<double>(Z) * Z);
    const float s = static_cast<float>(portablePow(1.0 / length, NORMAL_SCALE_EXPONENT));
    return {Z, s, alpha};
}

std::uint32_t packTexel(float X, float Y, const LensProfile& lens)
{
    const float x = X * lens.scale;
    const float y = Y * lens.scale;
    const auto red = static_cast<std::uint32_t>(static_cast<int>(128.0 + 127.0 * x));
    const auto green = static_cast<std::uint32_t>(static_cast<int>(128.0 + 127.0 * y));
    // 256 where the depth is 1 (centre, outline, outside): OR-ed in unmasked it
    // leaves blue 0 and sets the low bit of green, as the shader expects.
    const auto blue = static_cast<std::uint32_t>(static_cast<int>(256.0 * lens.depth));
    return static_cast<std::uint32_t>(lens.alpha) << 24 | red << 16 | green << 8 | blue;
}

float textureCoordinate(int i)
{
    return static_cast<float>(i - SPRITE_RADIUS) / static_cast<float>(SPRITE_RADIUS);
}

// The rounded square: odd fifth powers keep the sign, flatten the middle and push
// the outline out towards the image's edges.
float roundedSquareCoordinate(float u)
{
    return static_cast<float>(portablePow(static_cast<double>(u), 5.0));
}

// Depth, scale and coverage depend on X^2 and Y^2 alone, and both shapes are
// odd in u and v (the fifth power keeps the sign), so a texel shares its lens
// profile with its mirror images in the two centre lines and the diagonal. One
// quadrant of profiles, mirrored, fills the whole image; the test suite checks
// every texel against the direct computation.
void fillSprite(ImageBuffer& image, bool roundedSquare)
{
    constexpr int QUADRANT = SPRITE_RADIUS + 1;  // distances 0 .. 128 from the centre
    float shape[SPRITE_SIZE];
    for (int i = 0; i < SPRITE_SIZE; ++i) {
        const float u = textureCoordinate(i);
        shape[i] = roundedSquare ? roundedSquareCoordinate(u) : u;
    }
    std::vector<LensProfile> profiles(QUADRANT * QUADRANT);
    for (int j = 0; j < QUADRANT; ++j) {
        for (int i = j; i < QUADRANT; ++i) {
            // shape[128 - k] is the coordinate at distance k to the left of the centre.
            const LensProfile lens = lensProfile(shape[SPRITE_RADIUS - i], shape[SPRITE_RADIUS - j]);
            profiles[static_cast<std::size_t>(i + j * QUADRANT)] = lens;
            profiles[static_cast<std::size_t>(j + i * QUADRANT)] = lens;
        }
    }
    for (int y = 0; y < SPRITE_SIZE; ++y) {
        const int dy = y < SPRITE_RADIUS ? SPRITE_RADIUS - y : y - SPRITE_RADIUS;
        for (int x = 0; x < SPRITE_SIZE; ++x) {
            const int dx = x < SPRITE_RADIUS ? SPRITE_RADIUS - x : x - SPRITE_RADIUS;
            const LensProfile& lens = profiles[static_cast<std::size_t>(dx + dy * QUADRANT)];
            WritePixel(image, x, y, packTexel(shape[x], shape[y], lens));
        }
    }
}

}  // namespace

std::uint32_t glassSpriteTexel(int x, int y, bool roundedSquare)
{
    const float u = textureCoordinate(x);
    const float v = textureCoordinate(y);
    const float X = roundedSquare ? roundedSquareCoordinate(u) : u;
    const float Y = roundedSquare ? roundedSquareCoordinate(v) : v;
    return packTexel(X, Y, lensProfile(X, Y));
}

void generateGlassSprites()
{
    spriteImageA = CreateImageBuffer(SPRITE_SIZE, SPRITE_SIZE, IMAGE_FORMAT_RGBA8, 4);
    spriteImageB = CreateImageBuffer(SPRITE_SIZE, SPRITE_SIZE, IMAGE_FORMAT_RGBA8, 4);
    fillSprite(spriteImageA, false);
    fillSprite(spriteImageB, true);
}
