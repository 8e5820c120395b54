/*
 * Pushes made-up mouse and key events onto SDL's queue, each stamped with one window id, and
 * installs a filter that lets pointer, button and key events through only with that stamp.
 */
#include "support/scripted_input.h"

#include "platform/input.h"

namespace {

// Carried in the window id of every scripted event; real ones carry the window's.
constexpr Uint32 SCRIPTED = 0x5C21F7u;

// SDL keeps an event when this returns nonzero and drops it on 0. SDL_PushEvent consults it too,
// so a scripted event without the mark would be lost.
int keepScriptedInput(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_MOUSEMOTION:
        return event->motion.windowID == SCRIPTED;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event->button.windowID == SCRIPTED;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event->key.windowID == SCRIPTED;
    case SDL_WINDOWEVENT:
        // Focus changes go whatever their window id; other window events, such as a resize, pass.
        return event->window.event != SDL_WINDOWEVENT_FOCUS_GAINED && event->window.event != SDL_WINDOWEVENT_FOCUS_LOST;
    default:
        return 1;
    }
}

}  // namespace

void useScriptedInputOnly()
{
    SDL_SetEventFilter(keepScriptedInput, nullptr);
    // Drops what was queued before the filter.
    SDL_FilterEvents(keepScriptedInput, nullptr);
    PumpInputEvents();
    ResetInputState();
}

void scriptMouseY(int y)
{
    // Zeroed, so the relative motion stays 0 and only the absolute position tells of the move.
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SCRIPTED;
    event.motion.x = 100;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void scriptLeftButton(bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SCRIPTED;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

void scriptKeyTap(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SCRIPTED;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
    // The same event turned into the release: mark and key carry over, and no frame runs between
    // the two pushes.
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}
