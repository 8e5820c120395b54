// Inside the platform layer only: what each operating system's folder gives
// the portable code, beside the interfaces the game calls itself
// (quit_signals.h, saved_files.h) and the desktop's answers (desktop.h).
// On Linux posix/ provides them, with x11/ and wayland/ behind it.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

// The system's millisecond counter, 32 bits, wrapping: what Milliseconds
// returns while no test drives the clock.
std::uint32_t systemMilliseconds();

// Brings SDL's video up on a driver that shows windows, or ends the game with
// its line naming the display and why it cannot be used.
void startVideo();

// The game window, so that the display's errors about it say the window has
// gone and a lost connection to the display is noticed; null forgets it.
void watchDisplay(SDL_Window* window);

// Ends the game with its line when the connection to the display has failed.
void checkDisplayConnection();

// Shows the message of a failure that ends the game (stderr has had its line)
// where a player without a console sees it.
void showFatalMessage(const std::string& message);

// Asks the display to say when it has shown the frame about to be presented
// and would take another (a Wayland compositor's frame callback); nothing
// where it need not be asked.
void askDisplayForNextFrame();

// Whether the display has said so since the last ask; true where nothing was
// asked or nothing need be. Never waits. Start-up's unpaced frames wait for it:
// a swap made sooner may wait in the graphics driver until the display gives a
// buffer back, once a repaint.
bool displayTakesFrame();

// Makes current an OpenGL context that needs no display at all (no window, no
// surface: the game draws into framebuffer objects), where the system offers
// one; else false with the reason in fault.
bool openDisplaylessContext(std::string& fault);
void closeDisplaylessContext();
