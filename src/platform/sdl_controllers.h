// Inside the platform layer only: the game controllers, through SDL's
// game-controller API (any controller in SDL's mapping database, and those a
// player adds with SDL_GAMECONTROLLERCONFIG). The event loop hands their
// events here and learns what the player did; what the buttons mean for the
// game is decided here, what moves the paddle in input.cpp.
#pragma once

#include <SDL.h>

// Starts SDL's game-controller subsystem beside the window. Controllers
// connected now or later are opened as their events come in. Where the
// subsystem cannot start the game plays on without them after one line
// "varnocle: playing without game controllers: <cause>" on stderr.
void openControllers();
void closeControllers();

// While the game sleeps out of play the controllers are not looked at: SDL
// would otherwise wake every millisecond to poll them. Nothing is lost: SDL
// takes no presses for a window without the focus, and what was plugged in or
// out meanwhile is heard on waking.
void sleepControllers(bool asleep);

// What one controller event means for the game.
struct ControllerNews {
    SDL_JoystickID pad = -1;  // the controller it came from
    bool steers = false;      // the stick left its dead zone or the d-pad was pressed up or down
    bool upPressed = false;   // d-pad presses, so that a tap between two frames still counts
    bool downPressed = false;
    bool pausePressed = false;  // Start, the P of the pad
    bool mutePressed = false;   // Back, its M
    bool removed = false;       // unplugged, and closed
    // For the pause menu: the d-pad's sides, A to choose and B to go back. A
    // holds the boost too (anyControllerBoosting); the menu keeps it from the
    // game while it shows.
    bool leftPressed = false;
    bool rightPressed = false;
    bool choosePressed = false;
    bool backPressed = false;
};

// Whether the event is one controllerEvent reads (added, removed, a button
// pressed, an axis moved).
bool isControllerEvent(Uint32 type);
// Whether it is any of SDL's joystick or controller events.
bool fromControllers(Uint32 type);
ControllerNews controllerEvent(const SDL_Event& event);

// The steering part of a controller's state now; false when it is not open.
struct ControllerState {
    int stickY = 0;  // left stick, down positive
    bool up = false;
    bool down = false;
};
bool readController(SDL_JoystickID pad, ControllerState& state);

// Whether any open controller holds its boost: A, or the right trigger pressed.
bool anyControllerBoosting();

// Asks the controller for a pulse of its two motors (0 to 65535 each); one
// that cannot rumble, or is gone, stays still.
void rumbleController(SDL_JoystickID pad, Uint16 low, Uint16 high, Uint32 milliseconds);
