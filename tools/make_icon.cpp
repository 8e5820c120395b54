// Build step: the desktop icon, rendered from the game's round glass lens.
// The lens normal map is lit by a light at the upper left and tinted in the
// colour the game first draws its level target in.
// Usage: varnocle-icon OUTPUT.png

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "assets/glass_sprites.h"
#include "png_file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnocle-icon OUTPUT.png\n");
        return 2;
    }
    generateGlassSprites();
    const ImageBuffer& lens = spriteImageA;

    // The level target is drawn in twice the lower tint.
    const float tint[3] = {2 * START_TINT_B.r, 2 * START_TINT_B.g, 2 * START_TINT_B.b};
    const double light[3] = {-0.45, -0.55, 0.7};
    const double lightLength = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);

    std::vector<std::uint8_t> icon(lens.pixels.size());
    for (int y = 0; y < lens.height; ++y) {
        for (int x = 0; x < lens.width; ++x) {
            const std::uint8_t* texel = &lens.pixels[static_cast<std::size_t>(y) * lens.pitch + 4 * x];
            std::uint8_t* out = &icon[static_cast<std::size_t>(y) * lens.pitch + 4 * x];
            // The texel's normal, as the glass shader decodes it.
            double n[3] = {2.0 * texel[0] / 255 - 1, 2.0 * texel[1] / 255 - 1, 1.0 - texel[2] / 255.0};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double& c : n) c /= length;
            const double diffuse = std::max(0.0, (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / lightLength);
            const double highlight = std::pow(diffuse, 40.0);
            for (int c = 0; c < 3; ++c) {
                const double value = tint[c] * (0.25 + 0.75 * diffuse) + 0.8 * highlight;
                out[c] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5);
            }
            out[3] = texel[3];
        }
    }
    std::string error;
    if (!writePngFile(argv[1], icon.data(), lens.width, lens.height, 4, lens.pitch, error)) {
        std::fprintf(stderr, "varnocle-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
