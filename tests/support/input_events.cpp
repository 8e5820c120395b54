/*
 * Builds SDL events by hand, stamps those with a window id with a marker, and pushes them onto
 * SDL's queue. Once acceptOnlyInjectedInput has installed the filter, the marker tells them from
 * the display's own input, since pushed events pass through the same filter.
 */
#include "support/input_events.h"

#include "platform/input.h"

namespace {

// Carried as the window id of every injected event; the display's carry the
// window's real id.
constexpr Uint32 INJECTED = 0x5C21F7u;

Uint32 windowId()
{
    return INJECTED;
}

// Returns 0 to drop an event and 1 to keep it. Of the window events only unmarked focus changes
// are dropped, so a resize from the display still gets through.
int keepInjectedInput(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_MOUSEMOTION:
        return event->motion.windowID == INJECTED;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event->button.windowID == INJECTED;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event->key.windowID == INJECTED;
    case SDL_WINDOWEVENT:
        return event->window.windowID == INJECTED || (event->window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
                                                      event->window.event != SDL_WINDOWEVENT_FOCUS_LOST);
    default:
        return 1;
    }
}

// SDL copies the event into its queue, so callers can pass a local.
void push(SDL_Event& event)
{
    SDL_PushEvent(&event);
}

}  // namespace

void acceptOnlyInjectedInput()
{
    // Installed before the queue is cleaned, so that no display input can slip in between the two
    // steps.
    SDL_SetEventFilter(keepInjectedInput, nullptr);
    SDL_FilterEvents(keepInjectedInput, nullptr);  // what was queued before the filter
    PumpInputEvents();
    ResetInputState();
}

void pushKey(SDL_Keycode key, bool down, bool repeat)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    push(event);
}

// Both events are queued without a pump between them.
void tapKey(SDL_Keycode key)
{
    pushKey(key, true);
    pushKey(key, false);
}

void pushMouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId();
    event.motion.x = x;
    event.motion.y = y;
    push(event);
}

void pushMouseButton(Uint8 button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId();
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(event);
}

void pushWindowEvent(SDL_WindowEventID id)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId();
    event.window.event = static_cast<Uint8>(id);
    push(event);
}

// Carries no marker: the filter's default case lets it through.
void pushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    push(event);
}

// The path is duplicated, so the caller's string need only last for this call.
void pushDroppedFile(const char* path)
{
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.windowID = windowId();
    // The game frees it, as it frees SDL's own.
    event.drop.file = SDL_strdup(path);
    push(event);
}
