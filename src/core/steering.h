// How keys, a d-pad and a stick move the paddle's pointer: a speed per frame,
// never per second, so the same inputs give the same game on every machine.
// Distances are in 1/256 of a frame pixel.
#pragma once

inline constexpr int SUBPIXELS = 256;

// Movement in the n-th frame (n >= 1) a key or d-pad direction has been held:
// a ramp, then a steady speed.
int heldDirectionStep(int framesHeld);

// Frames after which a held direction moves at its steady speed.
inline constexpr int RAMP_FRAMES = 11;

// Movement in one frame for a stick's vertical axis (SDL's -32768 to 32767,
// down positive); 0 inside the dead zone.
int stickStep(int axis);

// Whether the stick is pushed beyond its dead zone, up or down.
bool stickOutsideDeadZone(int axis);

// Whether a trigger (0 to 32767) is pressed far enough to count as held.
bool triggerPressed(int axis);
