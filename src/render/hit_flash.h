// The flash of the ball's paddle hits, drawn into the off-screen scene.
#pragma once

// Draws the flashes of this frame's ball step (game/ball.h) into the scene,
// which is still bound: they lie beneath the paddles and the ball drawn later
// in the frame.
void drawBallHitFlashes();
