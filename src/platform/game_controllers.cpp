/*
 * Keeps a list of opened SDL controllers and turns their events into small news records, which the
 * input code applies to its own key, menu and steering state. Opening the subsystem comes first;
 * devices then enter and leave the list through controllerEvent as SDL reports them. Presses and
 * stick movements arrive as news, while held buttons and the stick's position are polled from the
 * list, looked up by instance id.
 */
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/first_line.h"
#include "core/steering.h"
#include "platform/sdl_controllers.h"
#include "platform/stderr_capture.h"

namespace {

struct Controller {
    // Owned by the list, but copies of this struct share it and nothing closes it on destruction:
    // removeController and closeControllers do that.
    SDL_GameController* handle = nullptr;
    SDL_JoystickID id = -1;
    bool stickOut = false;  // the left stick beyond its dead zone, as last reported
};

bool started = false;
std::vector<Controller> controllers;

// The pointer goes into the vector, so adding or removing a controller can invalidate it.
Controller* findController(SDL_JoystickID id)
{
    for (Controller& controller : controllers)
        if (controller.id == id) return &controller;
    return nullptr;
}

// SDL reports the controllers present at start-up as added too; a device is
// opened once whichever way it is reported.
void addController(int deviceIndex)
{
    if (findController(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (handle == nullptr) return;  // gone again already, or not a controller after all
    Controller controller;
    controller.handle = handle;
    controller.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    // Seeded from the present position: a stick already held out when connected must return to its
    // dead zone before it can take the paddle.
    controller.stickOut = stickOutsideDeadZone(SDL_GameControllerGetAxis(handle, SDL_CONTROLLER_AXIS_LEFTY));
    controllers.push_back(controller);
}

bool removeController(SDL_JoystickID id)
{
    for (auto it = controllers.begin(); it != controllers.end(); ++it) {
        if (it->id != id) continue;
        SDL_GameControllerClose(it->handle);
        controllers.erase(it);
        return true;
    }
    return false;
}

}  // namespace

// On failure started stays false, so the game runs on without controllers and a later call tries
// again.
void openControllers()
{
    if (started) return;
    BeginStderrCapture();
    const bool ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    const std::string said = EndStderrCapture();
    if (!ok) {
        // What was written to stderr during the start is preferred as the reason; SDL's own error
        // text serves when that gives no line.
        std::string reason = FirstLine(said);
        if (reason.empty()) reason = SDL_GetError();
        std::fprintf(stderr, "varnocle: playing without game controllers: %s\n", reason.c_str());
        std::fflush(stderr);
        return;
    }
    started = true;
}

void closeControllers()
{
    if (!started) return;
    // Handles are closed while the subsystem that they belong to still runs.
    for (const Controller& controller : controllers) SDL_GameControllerClose(controller.handle);
    controllers.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

void sleepControllers(bool asleep)
{
    if (started) SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, asleep ? "0" : "1");
}

// Button releases are absent because held buttons are polled, not tracked from events.
bool isControllerEvent(Uint32 type)
{
    return type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED ||
           type == SDL_CONTROLLERAXISMOTION || type == SDL_CONTROLLERBUTTONDOWN;
}

// Wider than isControllerEvent: the range also takes in raw joystick events and button releases,
// so none of them ends the wait while out of play.
bool fromControllers(Uint32 type)
{
    return type >= SDL_JOYAXISMOTION && type < SDL_FINGERDOWN;
}

ControllerNews controllerEvent(const SDL_Event& event)
{
    ControllerNews news;
    if (!started) return news;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // Connected at any time, it works at once.
        addController(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // SDL gives an instance id here, but a device index when a controller is added.
        news.pad = event.cdevice.which;
        news.removed = removeController(event.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
        Controller* controller = findController(event.caxis.which);
        if (controller == nullptr) break;
        // Only leaving the dead zone takes the paddle: a stick that rests a
        // little off centre, or is held out while the mouse plays, does not.
        const bool out = stickOutsideDeadZone(event.caxis.value);
        news.pad = controller->id;
        // Compared before stickOut is overwritten: readings of in, out, out, in, out give steers
        // on the second and fifth only.
        news.steers = out && !controller->stickOut;
        controller->stickOut = out;
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        news.pad = event.cbutton.which;
        switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            news.steers = news.upPressed = true;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            news.steers = news.downPressed = true;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            news.pausePressed = true;
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
            news.mutePressed = true;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            news.leftPressed = true;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            news.rightPressed = true;
            break;
        case SDL_CONTROLLER_BUTTON_A:
            news.choosePressed = true;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            news.backPressed = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return news;
}

// False leaves state untouched, as when the pad has been unplugged.
bool readController(SDL_JoystickID pad, ControllerState& state)
{
    const Controller* controller = findController(pad);
    if (controller == nullptr) return false;
    state.stickY = SDL_GameControllerGetAxis(controller->handle, SDL_CONTROLLER_AXIS_LEFTY);
    state.up = SDL_GameControllerGetButton(controller->handle, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    state.down = SDL_GameControllerGetButton(controller->handle, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    return true;
}

// Asks every open controller, not only the one that steers.
bool anyControllerBoosting()
{
    for (const Controller& controller : controllers) {
        if (SDL_GameControllerGetButton(controller.handle, SDL_CONTROLLER_BUTTON_A) != 0) return true;
        if (triggerPressed(SDL_GameControllerGetAxis(controller.handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT))) return true;
    }
    return false;
}

// An id not in the list, such as -1 for no controller, is ignored.
void rumbleController(SDL_JoystickID pad, Uint16 low, Uint16 high, Uint32 milliseconds)
{
    const Controller* controller = findController(pad);
    if (controller != nullptr) SDL_GameControllerRumble(controller->handle, low, high, milliseconds);
}
