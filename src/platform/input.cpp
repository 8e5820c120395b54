#include "platform/input.h"

#include <SDL.h>

#include <array>
#include <cstring>

#include "platform/desktop.h"
#include "platform/quit_signals.h"
#include "platform/sdl_presentation.h"
#include "platform/sdl_sound.h"
#include "platform/sdl_window.h"
#include "platform/system.h"
#include "platform/window_placement.h"

namespace {

std::array<bool, 256> keyHeld{};
std::array<int, 256> keyHits{};
std::array<bool, 4> buttonHeld{};  // index 1 left, 2 right, 3 middle
int pointerY = 0;                  // in frame pixels
// Where the pointer last was in window pixels, which may be coarser or finer
// than the frame's.
int pointerWindowX = 0;
int pointerWindowY = 0;
bool closeRequested = false;
bool pointerLeftToPlayer = false;
// Whether the window has the focus, as the server last answered within this
// frame: -1 until asked. A frame asks before it plays and again before it
// holds the pointer; one answer serves both. The frame being shown, and any
// window event, make the next question go to the server again.
int focusAnswer = -1;

// The game's key codes: letters by their upper-case code, digits by theirs.
int keyCodeFor(SDL_Keycode sym)
{
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    switch (sym) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
        return 13;
    case SDLK_ESCAPE:
        return KEY_ESCAPE;
    case SDLK_SPACE:
        return 32;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    default:
        return 0;
    }
}

// The game numbers the middle button 3 and the right one 2.
int buttonFor(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    default:
        return 0;
    }
}

void handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT || event.type == SDL_DISPLAYEVENT) {
        focusAnswer = -1;
    }
    switch (event.type) {
    case SDL_QUIT:
        // SDL says a lost compositor the way it says a close request.
        checkDisplayConnection();
        closeRequested = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested = true;
            break;
        // Keys and buttons released while another application had the focus
        // never reach us: forget them rather than leave them stuck.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ResetInputState();
            break;
        default:
            // Moved, resized, shown, hidden, minimised: the placement looks again.
            noteWindowEvent();
            break;
        }
        break;
    case SDL_DISPLAYEVENT:
        noteWindowEvent();
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = event.key.keysym.sym;
        if (sym == SDLK_F11 || (sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0)) {
            if (!event.key.repeat) toggleFullScreen(platformWindow());
            break;
        }
        const int code = keyCodeFor(sym);
        if (code == 0 || event.key.repeat) break;
        if (!keyHeld[code]) ++keyHits[code];
        keyHeld[code] = true;
        break;
    }
    case SDL_KEYUP: {
        const int code = keyCodeFor(event.key.keysym.sym);
        if (code != 0) keyHeld[code] = false;
        break;
    }
    case SDL_MOUSEMOTION:
        pointerWindowX = event.motion.x;
        pointerWindowY = event.motion.y;
        pointerY = frameYFromWindow(event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = buttonFor(event.button.button);
        if (button != 0) buttonHeld[button] = event.type == SDL_MOUSEBUTTONDOWN;
        break;
    }
    // Headphones pulled out, a USB device unplugged: the sound's business.
    case SDL_AUDIODEVICEREMOVED:
        soundDeviceRemoved(event.adevice.which, event.adevice.iscapture != 0);
        break;
    default:
        break;
    }
}

bool hasInputFocus(SDL_Window* window)
{
    if (focusAnswer < 0) focusAnswer = windowHasInputFocus(window) ? 1 : 0;
    return focusAnswer == 1;
}

}  // namespace

void forgetInputFocus()
{
    focusAnswer = -1;
}

void PumpInputEvents()
{
    if (platformWindow() == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void ResetInputState()
{
    keyHeld.fill(false);
    keyHits.fill(0);
    buttonHeld.fill(false);
    focusAnswer = -1;
}

int KeyHit(int key)
{
    PumpInputEvents();
    if (key < 1 || key > 255) return 0;
    const int hits = keyHits[key];
    keyHits[key] = 0;
    return hits;
}

bool KeyDown(int key)
{
    PumpInputEvents();
    return key >= 1 && key <= 255 && keyHeld[key];
}

bool TerminateRequested()
{
    PumpInputEvents();
    const bool requested = closeRequested || QuitSignalReceived();
    closeRequested = false;
    return requested;
}

int MouseY()
{
    PumpInputEvents();
    return pointerY;
}

bool MouseButtonDown(int button)
{
    PumpInputEvents();
    return button >= 1 && button <= 3 && buttonHeld[button];
}

bool WindowOutOfPlay()
{
    PumpInputEvents();
    SDL_Window* window = platformWindow();
    if (window == nullptr) return true;
    // Whatever the window system just reported about the window counts now.
    followDesktop(window);
    return !hasInputFocus(window) || !windowInView(window);
}

void WaitWhileOutOfPlay()
{
    SDL_Window* window = platformWindow();
    if (window == nullptr) return;
    while (!closeRequested && !QuitSignalReceived()) {
        followDesktop(window);
        forgetInputFocus();
        if (hasInputFocus(window) && windowInView(window)) return;
        // A quarter of a second at most: a quit signal wakes nobody.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 250) == 0) continue;
        handleEvent(event);
        // Whatever else happened (the window shown, uncovered, moved, closed)
        // is worth a frame; the pointer passing over it is not.
        if (event.type != SDL_MOUSEMOTION) return;
    }
}

void MoveMouse(int x, int y)
{
    SDL_Window* window = platformWindow();
    // The pointer is the focused application's: never take it from another.
    if (pointerLeftToPlayer || window == nullptr || !hasInputFocus(window)) return;
    // Wayland moves no pointer: SDL holds it by locking it where it is, and a
    // lock taken while the pointer is outside the window would hold it there,
    // out of the game's reach. Only once it has come over the window.
    if (SDL_GetMouseFocus() != window && std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) return;
    // Where a frame pixel spans several window pixels, the pointer stays on the
    // one it is on, so holding it in place never nudges it.
    const int windowX = frameXFromWindow(pointerWindowX) == x ? pointerWindowX : windowXFromFrame(x);
    const int windowY = frameYFromWindow(pointerWindowY) == y ? pointerWindowY : windowYFromFrame(y);
    SDL_WarpMouseInWindow(window, windowX, windowY);
}

void SetMouseVisible(bool visible)
{
    if (pointerLeftToPlayer) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void LeavePointerToPlayer(bool on)
{
    pointerLeftToPlayer = on;
}
