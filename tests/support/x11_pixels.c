/* The screen as the player sees it, for the shell tests of the real game:
     x11-pixels X Y W H    writes that rectangle of the X screen to stdout as a
                           binary PPM (P6), red, green and blue a byte each
   Exits 1, saying why, when the display or the rectangle cannot be read. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: x11-pixels X Y WIDTH HEIGHT\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), width = atoi(argv[3]), height = atoi(argv[4]);
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x11-pixels: cannot open the display\n");
        return 1;
    }
    XImage* image = width > 0 && height > 0 ? XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)width,
                                                        (unsigned)height, AllPlanes, ZPixmap)
                                            : NULL;
    if (image == NULL) {
        fprintf(stderr, "x11-pixels: cannot read %dx%d+%d+%d of the screen\n", width, height, x, y);
        XCloseDisplay(display);
        return 1;
    }
    printf("P6\n%d %d\n255\n", width, height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            putchar((int)((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask)));
            putchar((int)((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask)));
            putchar((int)((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask)));
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return fflush(stdout) == 0 ? 0 : 1;
}
