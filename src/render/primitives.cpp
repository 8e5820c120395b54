#include "render/primitives.h"

#include <cmath>

#include "platform/gl.h"
#include "core/random.h"

void drawPaddleQuad(float centreX, float centreY, float halfHeight, int halfWidth)
{
    const float x1 = centreX - static_cast<float>(halfWidth);
    const float x2 = centreX + static_cast<float>(halfWidth);
    const float y1 = centreY - halfHeight;
    const float y2 = centreY + halfHeight;
    // Transparent light blue on the x1 side, opaque white on the x2 side: the
    // sign of halfWidth decides which way the paddle faces.
    glBegin(GL_QUADS);
    glColor4f(0.2f, 0.6f, 1.0f, 0.0f);
    glVertex2f(x1, y1);
    glColor4f(0.2f, 0.6f, 1.0f, 0.0f);
    glVertex2f(x1, y2);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glVertex2f(x2, y2);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glVertex2f(x2, y1);
    glEnd();
}

void drawSpriteQuad(float centreX, float centreY, float halfSize)
{
    // t grows with y, so the image's first row lies along the top edge.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(centreX - halfSize, centreY - halfSize);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(centreX - halfSize, centreY + halfSize);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(centreX + halfSize, centreY + halfSize);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(centreX + halfSize, centreY - halfSize);
    glEnd();
}

void drawGlow(float centreX, float centreY, float halfSize, float intensity)
{
    const float green = 0.5f * intensity;
    const float blue = intensity;
    const float x1 = centreX - halfSize;
    const float x2 = centreX + halfSize;
    const float y1 = centreY - halfSize;
    const float y2 = centreY + halfSize;
    // Four triangles fanning from the centre: alpha falls linearly from 1 at the
    // centre to 0 along the whole rim, a square pyramid.
    const float rim[4][2][2] = {
        {{x1, y1}, {x1, y2}},
        {{x1, y2}, {x2, y2}},
        {{x2, y2}, {x2, y1}},
        {{x2, y1}, {x1, y1}},
    };
    glBegin(GL_TRIANGLES);
    for (const auto& edge : rim) {
        glColor4f(0.0f, green, blue, 0.0f);
        glVertex2f(edge[0][0], edge[0][1]);
        glVertex2f(edge[1][0], edge[1][1]);
        glColor4f(0.0f, green, blue, 1.0f);
        glVertex2f(centreX, centreY);
    }
    glEnd();
}

void drawGridBars()
{
    const float width = static_cast<float>(game.screenWidth);
    const float height = static_cast<float>(game.screenHeight);
    const float pitch = 128.0f;
    const float barWidth = pitch * 0.5f;
    const float firstBar = 32.0f;
    // Fixed counts, not derived from the screen: at 1024 x 768 they tile it
    // exactly, each bar centred in its cell. Crossings are covered twice.
    glBegin(GL_QUADS);
    for (float i = 0.0f; i < 8.0f; i += 1.0f) {
        const float left = firstBar + pitch * i;
        const float right = left + barWidth;
        glVertex2f(left, 0.0f);
        glVertex2f(left, height);
        glVertex2f(right, height);
        glVertex2f(right, 0.0f);
    }
    for (float j = 0.0f; j < 6.0f; j += 1.0f) {
        const float top = firstBar + pitch * j;
        const float bottom = top + barWidth;
        glVertex2f(0.0f, top);
        glVertex2f(0.0f, bottom);
        glVertex2f(width, bottom);
        glVertex2f(width, top);
    }
    glEnd();
}

void drawGradientBackground(Rgb top, Rgb bottom)
{
    const float width = static_cast<float>(game.screenWidth);
    const float height = static_cast<float>(game.screenHeight);
    glBegin(GL_QUADS);
    glColor4f(top.r, top.g, top.b, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(width, 0.0f, 0.0f);
    glColor4f(bottom.r, bottom.g, bottom.b, 1.0f);
    glVertex3f(width, height, 0.0f);
    glVertex3f(0.0f, height, 0.0f);
    glEnd();
}

void drawLightningBolt(float x1, float y1, float x2, float y2, int jitter)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // Squares of floats are exact in double (what pow(d, 2.0) gives on any
    // library), and the square root is correctly rounded everywhere.
    const float length = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));

    // The three numbers are drawn whatever is drawn afterwards, so the
    // generator advances the same way for every bolt.
    const float amplitude = static_cast<float>(jitter);
    const float o1 = (RandomFloat() - 0.5f) * amplitude;
    const float o2 = (RandomFloat() - 0.5f) * amplitude;
    const float o3 = (RandomFloat() - 0.5f) * amplitude;

    if (length == 0.0f) {
        // Coinciding end points give no direction to bend the bolt along; it
        // has nothing to show. The colour still ends as after a drawn bolt.
        glColor4f(0.3f, 0.65f, 1.0f, 1.0f);
        return;
    }

    const float ux = dx / length;
    const float uy = dy / length;
    const float step = length / 3.0f;

    // The sideways offsets accumulate: P3 is abreast of the end point.
    const float p1x = x1 + step * ux - uy * o1;
    const float p1y = y1 + step * uy + ux * o1;
    const float p2x = p1x + (step * ux - uy * o2);
    const float p2y = p1y + (step * uy + ux * o2);
    const float p3x = p2x + (step * ux - uy * o3);
    const float p3y = p2y + (step * uy + ux * o3);

    glColor4f(0.01f, 0.05f, 0.2f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glColor4f(0.05f, 0.15f, 0.3f, 1.0f);
    glVertex2f(p1x, p1y);
    glVertex2f(p1x, p1y);
    glVertex2f(p2x, p2y);
    glVertex2f(p2x, p2y);
    glColor4f(0.15f, 0.45f, 0.7f, 1.0f);
    glVertex2f(p3x, p3y);
    glVertex2f(p3x, p3y);
    glColor4f(0.3f, 0.65f, 1.0f, 1.0f);
    glVertex2f(x2, y2);
    glEnd();
}
