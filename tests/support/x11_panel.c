/* A panel along the top of the screen, as desktops have: a dock window that
   reserves its rows (_NET_WM_STRUT_PARTIAL). Prints "ready" once the window
   manager has taken the rows off the work area (or after 10 s without that),
   then stays until killed.
   Usage: x11-panel ROWS */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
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

int main(int argc, char** argv)
{
    if (argc != 2 || atoi(argv[1]) <= 0) {
        fprintf(stderr, "usage: x11-panel ROWS\n");
        return 2;
    }
    const int rows = atoi(argv[1]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x11-panel: cannot open display\n");
        return 1;
    }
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
    fflush(stdout);
    for (;;) pause();
}
