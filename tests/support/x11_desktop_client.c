/* The other programs on a desktop, for the window checks under window managers.
     x11-desktop-client panel ROWS   a panel along the top of the screen: a dock
                                     window that reserves its rows
                                     (_NET_WM_STRUT_PARTIAL); says "ready" once the
                                     window manager has taken them off the work
                                     area (or after 10 s without that)
     x11-desktop-client window       another application's plain 320 x 240 window
                                     titled "Other"; says its id once mapped
   Either stays until killed. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long workAreaTop(Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = NULL;
    long top = -1;
    Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    if (XGetWindowProperty(display, DefaultRootWindow(display), workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                           &items, &remaining, &data) == Success &&
        type == XA_CARDINAL && items == 4)
        top = ((long*)data)[1];
    if (data) XFree(data);
    return top;
}

static void panel(Display* display, int rows)
{
    const int width = DisplayWidth(display, DefaultScreen(display));
    Window panel =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)width, (unsigned)rows, 0, 0, 0x303030);
    Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    (unsigned char*)&dock, 1);
    long strut[12] = {0, 0, rows, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char*)strut, 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    (unsigned char*)strut, 4);
    XMapWindow(display, panel);
    XSync(display, False);
    for (int i = 0; i < 200 && workAreaTop(display) < rows; ++i) usleep(50000);
    puts("ready");
}

static void window(Display* display)
{
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0xE0E0E0);
    XStoreName(display, other, "Other");
    XSelectInput(display, other, StructureNotifyMask);
    XMapWindow(display, other);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    printf("0x%lx\n", (unsigned long)other);
}

int main(int argc, char** argv)
{
    const int isPanel = argc == 3 && strcmp(argv[1], "panel") == 0 && atoi(argv[2]) > 0;
    if (!isPanel && !(argc == 2 && strcmp(argv[1], "window") == 0)) {
        fprintf(stderr, "usage: x11-desktop-client panel ROWS | window\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x11-desktop-client: cannot open display\n");
        return 1;
    }
    if (isPanel)
        panel(display, atoi(argv[2]));
    else
        window(display);
    fflush(stdout);
    for (;;) pause();
}
