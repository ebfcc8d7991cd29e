// The X11 window device.
#include <X11/Xlib.h>

#include "kernel.h"

int qqwchk() {
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) return 0;
  XCloseDisplay(dpy);
  return 1;
}
