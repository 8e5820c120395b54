#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/steering.h"
#include "platform/quit_signals.h"
#include "platform/sdl_controllers.h"
#include "platform/sdl_input.h"
#include "platform/sdl_presentation.h"
#include "platform/sdl_sound.h"
#include "platform/sdl_window.h"
#include "platform/system.h"
#include "platform/window_placement.h"

namespace {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_SPACE = 32;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;

// Whichever moved last steers the paddle's pointer: the mouse by where it is,
// keys and a controller by moving it a little every frame.
enum class Driver { Mouse, Keys, Controller };

std::array<bool, 256> keyHeld{};
std::array<int, 256> keyHits{};
std::array<bool, 4> buttonHeld{};  // index 1 left, 2 right, 3 middle
int pointerY = 0;                  // in frame pixels
Driver driver = Driver::Mouse;
SDL_JoystickID drivingController = -1;  // the one that steers while driver is Controller
// Where in its pixel the steered pointer is, in 1/256: a slow stick moves it
// by less than a pixel a frame.
int pointerSubpixel = SUBPIXELS / 2;
// Up and down presses since the pointer last stepped: a tap that begins and
// ends between two frames still moves it.
bool upTapped = false;
bool downTapped = false;
// The held direction (-1 up, 1 down) and the frames it has been held, for the ramp.
int rampDirection = 0;
int rampFrames = 0;
// Whether this frame has stepped the pointer: once a frame, at its first MouseY.
bool steppedThisFrame = false;
// Where the game last put the pointer, in window pixels. An X server reports
// the pointer arriving there like any movement; that is no news of the
// player's hand, and must not give the paddle back to the mouse.
int warpedWindowX = -1;
int warpedWindowY = -1;
// Frames left in which a controller that steered, and was unplugged, keeps
// the game out of play: the frame that hears of it and the next.
int controllerLostFrames = 0;
// The same for a file dropped on the window: the player has turned to it.
int fileDroppedFrames = 0;
// The file dropped last and not yet taken, and whether there is one.
std::string& droppedPath = *new std::string;
bool fileDropped = false;
bool rumbleAllowed = true;
// Where the pointer last was in window pixels, which may be coarser or finer
// than the frame's.
int pointerWindowX = 0;
int pointerWindowY = 0;
// The pause menu's presses, and the left button's, since it last asked.
std::array<int, MENU_PRESSES> menuHits{};
int leftClicks = 0;
bool closeRequested = false;
bool pointerLeftToPlayer = false;
// Whether the window has the focus, as the server last answered within this
// frame: -1 until asked. A frame asks before it plays and again before it
// holds the pointer; one answer serves both. The frame being shown, and any
// window event, make the next question go to the server again.
int focusAnswer = -1;
// How often start-up looks for a close request among the window's events.
constexpr Uint64 QUIT_LOOK_INTERVAL_MS = 4;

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
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        // In a page the game cannot quit: Escape is the pause key there (see system.h).
        return EscapePauses() ? 'P' : static_cast<int>(KEY_ESCAPE);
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
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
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

bool isUpKey(int code)
{
    return code == KEY_UP || code == 'W';
}

bool isDownKey(int code)
{
    return code == KEY_DOWN || code == 'S';
}

// The paddle goes to a new driver with no ramp and no taps of the old one.
void steerWith(Driver newDriver, SDL_JoystickID controller)
{
    if (newDriver == driver && controller == drivingController) return;
    driver = newDriver;
    drivingController = controller;
    upTapped = downTapped = false;
    rampDirection = rampFrames = 0;
}

void handleControllerEvent(const SDL_Event& event)
{
    const ControllerNews news = controllerEvent(event);
    if (news.removed && driver == Driver::Controller && news.pad == drivingController) {
        // As losing the focus does: the game pauses, and P or Start resumes.
        steerWith(Driver::Mouse, -1);
        controllerLostFrames = 2;
    }
    if (news.steers) steerWith(Driver::Controller, news.pad);
    if (news.pad == drivingController && driver == Driver::Controller) {
        upTapped = upTapped || news.upPressed;
        downTapped = downTapped || news.downPressed;
    }
    if (news.pausePressed) ++keyHits['P'];
    if (news.mutePressed) ++keyHits['M'];
    if (news.upPressed) ++menuHits[MENU_UP];
    if (news.downPressed) ++menuHits[MENU_DOWN];
    if (news.leftPressed) ++menuHits[MENU_LEFT];
    if (news.rightPressed) ++menuHits[MENU_RIGHT];
    if (news.choosePressed) ++menuHits[MENU_CHOOSE];
    if (news.backPressed) ++menuHits[MENU_BACK];
}

// The menu's presses among the keys: the arrows, Enter and Backspace.
void countMenuKey(int code)
{
    switch (code) {
    case KEY_UP:
        ++menuHits[MENU_UP];
        break;
    case KEY_DOWN:
        ++menuHits[MENU_DOWN];
        break;
    case KEY_LEFT:
        ++menuHits[MENU_LEFT];
        break;
    case KEY_RIGHT:
        ++menuHits[MENU_RIGHT];
        break;
    case KEY_ENTER:
        ++menuHits[MENU_CHOOSE];
        break;
    case KEY_BACKSPACE:
        ++menuHits[MENU_BACK];
        break;
    default:
        break;
    }
}

// One frame of steering by keys or a controller: a ramp for held directions,
// the stick's own speed, kept to the frame's rows.
void stepSteeredPointer()
{
    int direction = 0;
    int step = 0;
    if (driver == Driver::Keys) {
        const bool up = upTapped || keyHeld[KEY_UP] || keyHeld['W'];
        const bool down = downTapped || keyHeld[KEY_DOWN] || keyHeld['S'];
        direction = (down ? 1 : 0) - (up ? 1 : 0);
    } else if (driver == Driver::Controller) {
        ControllerState state;
        if (readController(drivingController, state)) {
            step = stickStep(state.stickY);
            if (step == 0) direction = ((downTapped || state.down) ? 1 : 0) - ((upTapped || state.up) ? 1 : 0);
        }
    }
    upTapped = downTapped = false;
    rampFrames = direction != 0 && direction == rampDirection ? std::min(rampFrames + 1, RAMP_FRAMES + 1)
                                                              : (direction != 0 ? 1 : 0);
    rampDirection = direction;
    if (direction != 0) step = direction * heldDirectionStep(rampFrames);
    const int rows = presentedFrameHeight();
    if (step == 0 || rows <= 0) return;
    const int at = std::clamp(pointerY * SUBPIXELS + pointerSubpixel + step, 0, rows * SUBPIXELS - 1);
    pointerY = at / SUBPIXELS;
    pointerSubpixel = at % SUBPIXELS;
}

void handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT || event.type == SDL_DISPLAYEVENT) {
        focusAnswer = -1;
    }
    switch (event.type) {
    case SDL_QUIT:
        // SDL says a lost compositor the way it says a close request.
        CheckDisplayConnection();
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
    case SDL_DROPFILE:
        // The newest drop is the one the player means; SDL's copy is ours to free.
        if (event.drop.file != nullptr) {
            droppedPath = event.drop.file;
            fileDropped = true;
            fileDroppedFrames = 2;
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPTEXT:
        SDL_free(event.drop.file);
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = event.key.keysym.sym;
        if (sym == SDLK_F11 || (sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0)) {
            if (!event.key.repeat) toggleFullScreen(platformWindow());
            break;
        }
        const int code = keyCodeFor(sym);
        if (code == 0 || event.key.repeat) break;
        if (!keyHeld[code]) {
            ++keyHits[code];
            countMenuKey(code);
        }
        keyHeld[code] = true;
        if (isUpKey(code) || isDownKey(code)) {
            steerWith(Driver::Keys, -1);
            upTapped = upTapped || isUpKey(code);
            downTapped = downTapped || isDownKey(code);
        }
        break;
    }
    case SDL_KEYUP: {
        const int code = keyCodeFor(event.key.keysym.sym);
        if (code != 0) keyHeld[code] = false;
        break;
    }
    case SDL_MOUSEMOTION: {
        const bool warped = event.motion.x == warpedWindowX && event.motion.y == warpedWindowY;
        pointerWindowX = event.motion.x;
        pointerWindowY = event.motion.y;
        // Keys or a controller steer, and this is only the pointer arriving
        // where the game put it.
        if (warped && driver != Driver::Mouse) break;
        // The mouse touched: it has the paddle back at once.
        steerWith(Driver::Mouse, -1);
        pointerY = frameYFromWindow(event.motion.y);
        pointerSubpixel = SUBPIXELS / 2;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = buttonFor(event.button.button);
        if (button != 0) buttonHeld[button] = event.type == SDL_MOUSEBUTTONDOWN;
        if (button == 1 && event.type == SDL_MOUSEBUTTONDOWN) ++leftClicks;
        break;
    }
    // Headphones pulled out, a USB device unplugged: the sound's business.
    case SDL_AUDIODEVICEREMOVED:
        soundDeviceRemoved(event.adevice.which, event.adevice.iscapture != 0);
        break;
    default:
        if (isControllerEvent(event.type)) handleControllerEvent(event);
        break;
    }
}

// The next question about the focus goes to the window system.
void forgetInputFocus()
{
    focusAnswer = -1;
}

bool hasInputFocus(SDL_Window* window)
{
    if (focusAnswer < 0) focusAnswer = WindowHasInputFocus(window) ? 1 : 0;
    return focusAnswer == 1;
}

}  // namespace

void inputFrameShown()
{
    forgetInputFocus();
    // A frame that did not step (paused, or still starting) ends a held
    // direction's ramp and drops its taps: a key pressed while paused does
    // not nudge the paddle on resuming.
    if (!steppedThisFrame) {
        upTapped = downTapped = false;
        rampDirection = rampFrames = 0;
    }
    steppedThisFrame = false;
    if (controllerLostFrames > 0) --controllerLostFrames;
    if (fileDroppedFrames > 0) --fileDroppedFrames;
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
    menuHits.fill(0);
    leftClicks = 0;
    focusAnswer = -1;
    driver = Driver::Mouse;
    drivingController = -1;
    upTapped = downTapped = false;
    rampDirection = rampFrames = 0;
    steppedThisFrame = false;
    warpedWindowX = warpedWindowY = -1;
    controllerLostFrames = 0;
}

int KeyHit(int key)
{
    PumpInputEvents();
    if (key < 1 || key > 255) return 0;
    const int hits = keyHits[key];
    keyHits[key] = 0;
    return hits;
}

void PressKey(int key)
{
    if (key >= 1 && key <= 255) ++keyHits[key];
}

int MenuPressHit(int press)
{
    PumpInputEvents();
    if (press < 0 || press >= MENU_PRESSES) return 0;
    const int hits = menuHits[press];
    menuHits[press] = 0;
    return hits;
}

int MouseClicks()
{
    PumpInputEvents();
    const int clicks = leftClicks;
    leftClicks = 0;
    return clicks;
}

void PointerInFrame(int& x, int& y)
{
    PumpInputEvents();
    if (platformWindow() == nullptr) {
        x = y = -1;
        return;
    }
    x = frameXFromWindow(pointerWindowX);
    y = frameYFromWindow(pointerWindowY);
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
    if (!steppedThisFrame) {
        steppedThisFrame = true;
        stepSteeredPointer();
    }
    return pointerY;
}

bool MouseButtonDown(int button)
{
    PumpInputEvents();
    if (button == 1 && (keyHeld[KEY_SPACE] || anyControllerBoosting())) return true;
    return button >= 1 && button <= 3 && buttonHeld[button];
}

bool WindowOutOfPlay()
{
    PumpInputEvents();
    SDL_Window* window = platformWindow();
    if (window == nullptr) return true;
    // Whatever the window system just reported about the window counts now.
    followDesktop(window);
    return controllerLostFrames > 0 || fileDroppedFrames > 0 || !hasInputFocus(window) || !windowInView(window);
}

bool EscapeQuits()
{
    return !EscapePauses();
}

bool TakeDroppedFile(std::string& path)
{
    PumpInputEvents();
    if (!fileDropped) return false;
    path = droppedPath;
    fileDropped = false;
    droppedPath.clear();
    return true;
}

namespace {

// Until the window is back in play, or something worth a frame happens to it.
void waitForPlay(SDL_Window* window)
{
    while (!closeRequested && !QuitSignalReceived()) {
        followDesktop(window);
        forgetInputFocus();
        if (hasInputFocus(window) && windowInView(window)) return;
        // A quarter of a second at most: a quit signal wakes nobody.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 250) == 0) continue;
        handleEvent(event);
        // Whatever else happened (the window shown, uncovered, moved, closed)
        // is worth a frame; the pointer passing over it, or a controller
        // touched, is not.
        if (event.type != SDL_MOUSEMOTION && !fromControllers(event.type)) return;
    }
}

}  // namespace

void WaitWhileOutOfPlay()
{
    SDL_Window* window = platformWindow();
    if (window == nullptr) return;
    sleepControllers(true);
    waitForPlay(window);
    sleepControllers(false);
}

bool QuitRequestPending()
{
    if (closeRequested || QuitSignalReceived()) return true;
    if (platformWindow() == nullptr) return false;
    // Fetching the window system's news costs some microseconds (on Wayland
    // tens), more than a column of the textures: it is looked at every few
    // milliseconds, which nobody closing a window can tell from at once.
    static Uint64 nextLook = 0;
    const Uint64 now = SDL_GetTicks64();
    if (now < nextLook) return false;
    nextLook = now + QUIT_LOOK_INTERVAL_MS;
    // The news goes into SDL's queue, where it waits in order for the frame's
    // queries; only a close request is looked for there.
    SDL_PumpEvents();
    SDL_Event events[16];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
        // SDL says a lost compositor the way it says a close request.
        CheckDisplayConnection();
        return true;
    }
    const int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    return false;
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
    warpedWindowX = windowX;
    warpedWindowY = windowY;
}

void SetControllerRumble(bool on)
{
    rumbleAllowed = on;
}

void RumbleController(int lowPercent, int highPercent, int milliseconds)
{
    if (!rumbleAllowed || driver != Driver::Controller) return;
    const auto strength = [](int percent) { return static_cast<Uint16>(std::clamp(percent, 0, 100) * 65535 / 100); };
    rumbleController(drivingController, strength(lowPercent), strength(highPercent),
                     static_cast<Uint32>(std::max(milliseconds, 0)));
}

void SetMouseVisible(bool visible)
{
    if (pointerLeftToPlayer) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    // Hidden is held: where the game cannot move the pointer, it is locked.
    LockPointer(platformWindow(), !visible);
}

void LeavePointerToPlayer(bool on)
{
    pointerLeftToPlayer = on;
    if (on) LockPointer(platformWindow(), false);
}
