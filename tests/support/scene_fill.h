// Puts a known picture into the off-screen scene texture, for tests of what the
// window shows of it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gl.h"
#include "render/scene_target.h"

// colourAt(x, y) gives the RGBA of window pixel (x, y down); the texture's first
// row is the window's bottom. Binds the texture on the active unit and leaves
// texture 0 bound there.
template <class Colour>
void fillSceneTexture(Colour colourAt)
{
    std::vector<std::uint8_t> texels(1024 * 768 * 4);
    for (int row = 0; row < 768; ++row)
        for (int x = 0; x < 1024; ++x) {
            const std::array<std::uint8_t, 4> c = colourAt(x, 767 - row);
            std::memcpy(&texels[(static_cast<std::size_t>(row) * 1024 + x) * 4], c.data(), 4);
        }
    glBindTexture(GL_TEXTURE_2D, sceneTarget.sceneTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}
