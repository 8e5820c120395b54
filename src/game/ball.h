// Ball motion, serve, hits on both paddles, points and wall bounces.
#pragma once

// Moves the ball one frame and answers what it meets.
void updateBall();

// Ball back to the centre with the serve velocity, countdown restarted.
void serveReset();

// A flash where the ball met a paddle, as large as the serve countdown then
// made it: the drawing puts it into the scene beneath the paddles.
struct HitFlash {
    float x;
    float y;
    float radius;
};

// The flashes of the last updateBall, in the order of the hits (at most one a
// paddle).
struct BallHitFlashes {
    int count = 0;
    HitFlash flashes[2] = {};
};
extern BallHitFlashes ballHitFlashes;
