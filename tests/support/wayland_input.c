/* A mouse and a keyboard for compositors that have none: makes a virtual
 * pointer and a virtual keyboard (the wlroots protocols) on the compositor that
 * WAYLAND_DISPLAY names, then reads commands on standard input, one a line:
 *   motion DX DY   moves the pointer by (DX, DY)
 *   key CODE       presses and releases the key of that evdev code (P 25, Escape 1)
 * Headless sway has no input devices of its own; these stay for the whole run,
 * so the game's window sees one mouse and one keyboard as on a desktop.
 * Usage: wayland-input < commands */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

/* The protocols' interfaces, written out: Debian ships no header for them. */
extern const struct wl_interface pointer_interface;
extern const struct wl_interface keyboard_interface;
static const struct wl_interface* types[] = {
    NULL, NULL, NULL, NULL, NULL, &wl_seat_interface, &pointer_interface, &wl_seat_interface, &keyboard_interface,
};
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", types},   {"motion_absolute", "uuuuu", types},
    {"button", "uuu", types},   {"axis", "uuf", types},
    {"frame", "", types},       {"axis_source", "u", types},
    {"axis_stop", "uu", types}, {"axis_discrete", "uufi", types},
    {"destroy", "", types},
};
const struct wl_interface pointer_interface = {"zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL};
static const struct wl_message pointer_manager_requests[] = {
    {"create_virtual_pointer", "?on", types + 5},
    {"destroy", "", types},
};
static const struct wl_interface pointer_manager_interface = {"zwlr_virtual_pointer_manager_v1", 1, 2,
                                                              pointer_manager_requests,          0, NULL};
static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", types},
    {"key", "uuu", types},
    {"modifiers", "uuuu", types},
    {"destroy", "", types},
};
const struct wl_interface keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4, keyboard_requests, 0, NULL};
static const struct wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", types + 7},
};
static const struct wl_interface keyboard_manager_interface = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                                               keyboard_manager_requests,         0, NULL};

static struct wl_seat* seat;
static struct wl_proxy* pointerManager;
static struct wl_proxy* keyboardManager;

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, "wl_seat") == 0 && seat == NULL)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    if (strcmp(interface, pointer_manager_interface.name) == 0)
        pointerManager = wl_registry_bind(registry, name, &pointer_manager_interface, 1);
    if (strcmp(interface, keyboard_manager_interface.name) == 0)
        keyboardManager = wl_registry_bind(registry, name, &keyboard_manager_interface, 1);
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

/* The keyboard's layout, as a file the compositor can map: US on a PC keyboard. */
static int keymapFile(uint32_t* size)
{
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    struct xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, 0) : NULL;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    int fd = text ? memfd_create("keymap", MFD_CLOEXEC) : -1;
    if (fd >= 0) {
        *size = (uint32_t)strlen(text) + 1;
        if (write(fd, text, *size) != (ssize_t)*size) {
            close(fd);
            fd = -1;
        }
    }
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return fd;
}

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "wayland-input: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (seat == NULL || pointerManager == NULL || keyboardManager == NULL) {
        fprintf(stderr, "wayland-input: the compositor offers no virtual pointer and keyboard\n");
        return 1;
    }
    struct wl_proxy* pointer = wl_proxy_marshal_constructor(pointerManager, 0, &pointer_interface, seat, NULL);
    struct wl_proxy* keyboard = wl_proxy_marshal_constructor(keyboardManager, 0, &keyboard_interface, seat, NULL);
    uint32_t size = 0;
    const int keymap = keymapFile(&size);
    if (keymap < 0) {
        fprintf(stderr, "wayland-input: cannot make a keymap\n");
        return 1;
    }
    wl_proxy_marshal(keyboard, 0, (uint32_t)WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap, size);
    close(keymap);
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ready\n");
    fflush(stdout);

    char line[128];
    uint32_t time = 0;
    while (fgets(line, sizeof line, stdin) != NULL) {
        double dx = 0, dy = 0;
        unsigned code = 0;
        time += 16;
        if (sscanf(line, "motion %lf %lf", &dx, &dy) == 2) {
            wl_proxy_marshal(pointer, 0, time, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            wl_proxy_marshal(pointer, 4);
        } else if (sscanf(line, "key %u", &code) == 1) {
            wl_proxy_marshal(keyboard, 1, time, code, (uint32_t)WL_KEYBOARD_KEY_STATE_PRESSED);
            wl_proxy_marshal(keyboard, 1, time + 8, code, (uint32_t)WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
    }
    wl_proxy_marshal(pointer, 8);
    wl_proxy_destroy(pointer);
    wl_proxy_marshal(keyboard, 3);
    wl_proxy_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
