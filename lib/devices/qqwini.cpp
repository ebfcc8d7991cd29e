// The X11 window device: windows, drawing and waits.
//
// One display connection serves up to five windows; it opens with the first
// start-up of a window device and stays open until a plot end with mode 0.
// Windows draw straight into themselves, or (drawing mode STOR) into a
// backing pixmap of their size that is copied to the window when the
// drawing is shown and when the window is exposed during a wait. Each
// window remembers which of the two it has. Polylines collect in a buffer
// of 50 points and go to the server as one request. The waits at a new page
// and at the end read events until mouse button 2 or 3 is pressed.
//
// An X error is reported on standard output and never ends the process.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/kernel.h"
#include "devices/window.h"

namespace qqw {
Device g_dev = {};
}  // namespace qqw

namespace {

using qqw::g_clr;
using qqw::g_dev;
using qqw::Xid;

constexpr int kBufPoints = 50;
XPoint g_points[kBufPoints];  // the polyline buffer
int g_nray = 0;               // points in the buffer
int g_iopt = 0;               // 1 = the one point held is only a start point
XEvent g_event;               // the last event read

Display *dpy() { return g_dev.idspid; }
GC gc() { return g_dev.igraid; }

// Reports an X error; returning keeps the process alive.
int on_x_error(Display *d, XErrorEvent *e) {
  char text[160];
  XGetErrorText(d, e->error_code, text, sizeof text);
  std::printf(" <<<< X error: %s (request %d, resource 0x%lx)!\n", text,
              static_cast<int>(e->request_code), e->resourceid);
  std::fflush(stdout);
  return 0;
}

int slot_of(int dev) { return dev == 80 ? 0 : dev - 75; }
bool valid_device(int dev) { return dev >= 75 && dev <= 80; }
bool valid_number(int n) { return n >= 1 && n <= 5; }

short clamp16(int v) { return static_cast<short>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

void set_title(Xid win, const char *text) {
  if (win != 0) XStoreName(dpy(), win, text);
}

void set_numbered_title(int slot, const char *tail) {
  char text[96];
  std::snprintf(text, sizeof text, "KORVAL %d%s", slot + 1, tail);
  set_title(g_dev.iwid[slot], text);
}

bool is_external(int slot) { return slot >= 0 && g_dev.iopnwn[slot] == 2; }

void make_current(int slot) {
  g_dev.iwin = slot;
  if (slot < 0) {
    g_dev.iwinid = g_dev.ipixid = 0;
    g_dev.nxwind = g_dev.nywind = g_dev.nwwind = g_dev.nhwind = 0;
    return;
  }
  g_dev.iwinid = g_dev.iwid[slot];
  g_dev.ipixid = g_dev.ipid[slot];
  g_dev.nxwind = g_dev.nxwnd[slot];
  g_dev.nywind = g_dev.nywnd[slot];
  g_dev.nwwind = g_dev.nwwnd[slot];
  g_dev.nhwind = g_dev.nhwnd[slot];
}

// Unmaps, frees and destroys the window of a slot as far as the device owns
// it, and marks the slot closed.
void release_slot(int slot) {
  Display *d = dpy();
  const Xid win = g_dev.iwid[slot];
  const Xid pix = g_dev.ipid[slot];
  const bool own = g_dev.iopnwn[slot] == 1;
  if (own) XUnmapWindow(d, win);
  if (pix != 0 && pix != win) XFreePixmap(d, pix);
  if (own) XDestroyWindow(d, win);
  g_dev.iopnwn[slot] = 0;
  g_dev.iwid[slot] = g_dev.ipid[slot] = 0;
  g_dev.ititwn[slot] = 0;
  if (g_dev.iwold == slot) g_dev.iwold = -1;
}

void copy_pixmap(int slot) {
  const Xid win = g_dev.iwid[slot], pix = g_dev.ipid[slot];
  if (pix == 0 || pix == win) return;
  XCopyArea(dpy(), pix, win, gc(), 0, 0, static_cast<unsigned>(g_dev.nwwnd[slot]),
            static_cast<unsigned>(g_dev.nhwnd[slot]), 0, 0);
}

Bool is_no_expose(Display *, XEvent *ev, XPointer arg) {
  return ev->type == NoExpose && ev->xnoexpose.drawable == *reinterpret_cast<Xid *>(arg);
}

Bool is_expose(Display *, XEvent *ev, XPointer arg) {
  return ev->type == Expose && ev->xexpose.window == *reinterpret_cast<Xid *>(arg);
}

// Copies the current pixmap to its window, synchronises and waits for the
// NoExpose event of the copy; other events stay queued.
void show_pixmap(bool wait) {
  copy_pixmap(g_dev.iwin);
  XSync(dpy(), False);
  if (wait) {
    Xid win = g_dev.iwinid;
    XIfEvent(dpy(), &g_event, is_no_expose, reinterpret_cast<XPointer>(&win));
  }
}

// Waits for the first Expose event of a newly mapped window. A window that
// lies wholly outside the screen never gets one, so the wait ends after a
// few seconds; other events stay queued.
void wait_for_expose(Xid win) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (XCheckIfEvent(dpy(), &g_event, is_expose, reinterpret_cast<XPointer>(&win))) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now());
    if (left.count() <= 0) return;
    pollfd p = {ConnectionNumber(dpy()), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

// Reads events until button 2 or 3 is pressed in one of the device's
// windows. Expose events of windows with a pixmap repair them: only the
// current window's (page wait), or every window's (plot end).
void wait_for_button(bool all_windows) {
  for (;;) {
    XNextEvent(dpy(), &g_event);
    if (g_event.type == ButtonPress) {
      const unsigned b = g_event.xbutton.button;
      if (b == Button2 || b == Button3) return;
    } else if (g_event.type == Expose) {
      const Xid win = g_event.xexpose.window;
      for (int i = 0; i < 5; ++i) {
        if (g_dev.iopnwn[i] == 0 || g_dev.iwid[i] != win) continue;
        if (all_windows || i == g_dev.iwin) copy_pixmap(i);
      }
    }
  }
}

// Window size of the default geometry: the page's longer side takes the
// screen's limit in its direction, the other follows the page's aspect; a
// result beyond the limit in the other direction is fitted to that limit.
void default_size(bool large, int pagew, int pageh, int *w, int *h) {
  const int wlim = large ? g_dev.nxr - 22 : g_dev.nxr * 2 / 3;
  const int hlim = large ? g_dev.nyr - 42 : g_dev.nyr * 2 / 3;
  const double pw = pagew > 0 ? pagew : 1, ph = pageh > 0 ? pageh : 1;
  const double r = static_cast<double>(static_cast<float>(pw) / static_cast<float>(ph));
  if (pw > ph) {
    *w = wlim;
    *h = static_cast<int>(*w / r + 0.5);
    if (*h > hlim) {
      *h = hlim;
      *w = static_cast<int>(*h * r + 0.5);
    }
  } else {
    *h = hlim;
    *w = static_cast<int>(*h * r + 0.5);
    if (*w > wlim) {
      *w = wlim;
      *h = static_cast<int>(*w / r + 0.5);
    }
  }
}

}  // namespace

namespace qqw {

void flush_polyline() {
  const int x = 0, y = 0, pen = 999;
  qqwdrw(&x, &y, &pen);
}

}  // namespace qqw

void qqwini(const int *dev, const int *npagew, const int *npageh, const int *iopt, int *nx, int *ny,
            int *nw, int *nh, int *depth, const int *iclr, const int *ix11, const int *iscr) {
  if (!valid_device(*dev)) {
    std::printf(" <<<< Device code %d is not an X11 window!\n", *dev);
    return;
  }
  g_dev.iclrmd = *iclr;
  g_dev.iwin1 = *dev == 80 ? 1 : *dev - 74;
  g_dev.ix11 = *ix11;
  g_dev.irev = *iscr;
  if (!g_dev.iopnds) {
    XSetErrorHandler(on_x_error);
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
      std::printf(" <<<< X-Window display cannot be opened!\n");
      std::printf("        **** STOP in KORINI ****\n");
      std::fflush(stdout);
      std::exit(1);  // the plot cannot go on: a failure
    }
    g_dev.idspid = d;
    g_dev.iscrnr = DefaultScreen(d);
    g_dev.iscrid = RootWindow(d, g_dev.iscrnr);
    g_dev.igraid = DefaultGC(d, g_dev.iscrnr);
    g_dev.nxr = DisplayWidth(d, g_dev.iscrnr);
    g_dev.nyr = DisplayHeight(d, g_dev.iscrnr);
    g_dev.ndepth = DefaultDepth(d, g_dev.iscrnr);
    g_dev.visual = DefaultVisual(d, g_dev.iscrnr);
    g_dev.icells = 0;
    g_dev.iwold = -1;
    g_dev.iwin = -1;
    *depth = g_dev.ndepth;
  }
  qqwopn(dev, npagew, npageh, iopt, nx, ny, nw, nh);
  g_dev.iopnds = 1;
}

void qqwopn(const int *dev, const int *npagew, const int *npageh, const int *iopt, int *nx, int *ny,
            int *nw, int *nh) {
  if (!valid_device(*dev) || !dpy()) return;
  Display *d = dpy();
  const int code = *dev;
  const int slot = slot_of(code);
  bool external = g_dev.iwext != 0;
  int x = *nx, y = *ny, w = *nw, h = *nh;
  if (external) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, g_dev.nwext, &a)) {
      x = y = 0;
      w = a.width;
      h = a.height;
      *nx = x;
      *ny = y;
      *nw = w;
      *nh = h;
    } else {
      std::printf(" <<<< External window 0x%lx cannot be used!\n", g_dev.nwext);
      g_dev.iwext = 0;
      external = false;
    }
  }
  if (!external) {
    if (*iopt != 0) {
      if (w > g_dev.nxr - 22) w = g_dev.nxr - 22;
      if (h > g_dev.nyr - 42) h = g_dev.nyr - 42;
      if (w < 1) w = 1;
      if (h < 1) h = 1;
    } else {
      default_size(code == 80, *npagew, *npageh, &w, &h);
    }
    if (*iopt != 1) {
      const int sw = g_dev.nxr - w, sh = g_dev.nyr - h;
      if (code == 79) {
        x = sw / 2;
      } else if (code == 77 || code == 78) {
        x = 11;
      } else {
        x = sw - 11;
      }
      if (code == 79) {
        y = sh / 2 + 10;
      } else if (code == 76 || code == 77) {
        y = 31;
      } else {
        y = sh - 11;
      }
      if (x < 0) x = 0;
      if (y < 0) y = 0;
    }
    *nx = x;
    *ny = y;
    *nw = w;
    *nh = h;
  }

  // The window that was current loses its "Working" title below; a new
  // plot on a window number replaces that window.
  const int prev = g_dev.iwin != slot ? g_dev.iwin : -1;
  if (g_dev.iopnwn[slot] != 0) release_slot(slot);
  if (g_dev.iwin == slot) make_current(-1);
  g_dev.iopnwn[slot] = 1;
  g_dev.ititwn[slot] = 0;
  g_dev.nxwnd[slot] = x;
  g_dev.nywnd[slot] = y;
  g_dev.nwwnd[slot] = w;
  g_dev.nhwnd[slot] = h;

  Visual *vis = static_cast<Visual *>(g_dev.visual);
  Xid win;
  if (external) {
    win = g_dev.nwext;
    g_dev.iopnwn[slot] = 2;
  } else {
    XSetWindowAttributes attr = {};
    attr.event_mask = ExposureMask | ButtonPressMask;
    attr.backing_store = WhenMapped;
    unsigned long mask = CWEventMask | CWBackingStore;
    if (g_dev.icells && g_clr.iclrop == 2) {
      attr.colormap = g_clr.imapid;
      mask |= CWColormap;
    }
    win = XCreateWindow(d, g_dev.iscrid, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                        0, g_dev.ndepth, InputOutput, vis, mask, &attr);
    // The position is the program's choice, also under a window manager.
    XSizeHints hints = {};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = w;
    hints.height = h;
    XSetWMNormalHints(d, win, &hints);
  }
  g_dev.iwid[slot] = win;
  g_dev.ipid[slot] = win;
  make_current(slot);

  const bool first = !g_dev.icells;
  if (first) {
    const int scr = g_dev.iscrnr;
    Xid black = BlackPixel(d, scr), white = WhitePixel(d, scr);
    if (g_dev.irev == 2) {
      const Xid t = black;
      black = white;
      white = t;
    }
    g_clr.ipixls[0] = black;
    g_clr.ipixls[255] = white;
  }

  g_dev.iwold = prev;
  if (!external) {
    if (prev >= 0 && g_dev.iopnwn[prev] == 1 && !g_dev.ititwn[prev]) {
      set_numbered_title(prev, "");
    }
    set_numbered_title(slot, " / Working");
  }

  if (first) {
    const Xid map = qqw::alloc_cells(win);
    g_dev.icells = 1;
    if (map != 0) {
      XInstallColormap(d, map);
      XSetWindowColormap(d, win, map);
    }
  }

  const Xid c0 = g_clr.ipixls[0];
  XSetForeground(d, gc(), c0);
  Xid drawable = win;
  if (g_dev.ix11 == 0) {
    drawable = XCreatePixmap(d, win, static_cast<unsigned>(w), static_cast<unsigned>(h),
                             static_cast<unsigned>(g_dev.ndepth));
    XFillRectangle(d, drawable, gc(), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  } else {
    XSetWindowBackground(d, win, c0);
  }
  g_dev.ipid[slot] = drawable;
  g_dev.ipixid = drawable;
  XSetBackground(d, gc(), c0);
  XSetForeground(d, gc(), g_clr.ipixls[255]);
  g_nray = 0;
  g_iopt = 0;

  if (!external) {
    XMapWindow(d, win);
    wait_for_expose(win);
  }
  qqwque();
}

void qqwsel(const int *n) {
  if (!n || !valid_number(*n) || !dpy()) return;
  const int slot = *n - 1;
  if (g_dev.iopnwn[slot] == 0) return;
  qqw::flush_polyline();
  g_nray = 0;
  const int prev = g_dev.iwin;
  g_dev.iwold = prev;
  make_current(slot);
  if (prev >= 0 && !g_dev.ititwn[prev]) {
    if (!is_external(prev)) set_numbered_title(prev, "");
    if (!is_external(slot) && !g_dev.ititwn[slot]) set_numbered_title(slot, " / Working");
  }
  // The titles are on the screen when the routine returns.
  XSync(dpy(), False);
}

void qqwcls(const int *n) {
  if (!n || !valid_number(*n) || !dpy()) return;
  const int slot = *n - 1;
  if (g_dev.iopnwn[slot] == 0) return;
  const int start = g_dev.iwin1 - 1;
  if (start != slot && start >= 0 && start < 5 && g_dev.iopnwn[start] != 0) {
    const int num = g_dev.iwin1;
    qqwsel(&num);
  }
  if (g_dev.iwin == slot) {
    // Closing the start window itself leaves no current window.
    qqw::flush_polyline();
    g_nray = 0;
    make_current(-1);
  }
  release_slot(slot);
  XSync(dpy(), True);  // done on the server, pending events discarded
}

void qqwtit(const char *title) {
  if (!title || !dpy() || g_dev.iwin < 0) return;
  const int slot = g_dev.iwin;
  XStoreName(dpy(), g_dev.iwinid, title);
  std::snprintf(g_dev.ctitwn[slot], sizeof g_dev.ctitwn[slot], "%s", title);
  g_dev.ititwn[slot] = 1;
  XSync(dpy(), False);
}

void qqwdrw(const int *x, const int *y, const int *pen) {
  const int px = *x, py = *y, ipen = *pen;
  if (ipen == 2) {
    if (g_nray > 0) {
      const XPoint &last = g_points[g_nray - 1];
      if (last.x != clamp16(px) || last.y != clamp16(py)) {
        g_points[g_nray].x = clamp16(px);
        g_points[g_nray].y = clamp16(py);
        ++g_nray;
      }
    }
    g_iopt = 0;
    if (g_nray < kBufPoints) return;
  }
  if (dpy() && g_dev.ipixid != 0) {
    if (g_nray > 1) {
      XDrawLines(dpy(), g_dev.ipixid, gc(), g_points, g_nray, CoordModeOrigin);
    } else if (g_nray == 1 && g_iopt == 0) {
      XDrawPoint(dpy(), g_dev.ipixid, gc(), g_points[0].x, g_points[0].y);
    }
  }
  if (ipen == 999) {
    if (g_nray > 0) {
      g_points[0] = g_points[g_nray - 1];
      g_nray = 1;
    }
  } else {
    g_points[0].x = clamp16(px);
    g_points[0].y = clamp16(py);
    g_nray = 1;
  }
  g_iopt = 1;
}

void qqwfll(const int *x, const int *y, const int *w, const int *h, const int *c) {
  qqwclr(c);
  if (!dpy() || g_dev.ipixid == 0 || *w <= 0 || *h <= 0) return;
  XFillRectangle(dpy(), g_dev.ipixid, gc(), clamp16(*x), clamp16(*y), static_cast<unsigned>(*w),
                 static_cast<unsigned>(*h));
}

void qqwers() {
  if (!dpy() || g_dev.ipixid == 0) return;
  XFillRectangle(dpy(), g_dev.ipixid, gc(), 0, 0, static_cast<unsigned>(g_dev.nwwind),
                 static_cast<unsigned>(g_dev.nhwind));
  if (qqw::current_has_pixmap()) copy_pixmap(g_dev.iwin);
  XSync(dpy(), True);
}

void qqwsbf() {
  if (!dpy()) return;
  qqw::flush_polyline();
  qqwque();
  if (g_dev.iwin < 0) return;
  if (qqw::current_has_pixmap()) {
    show_pixmap(!is_external(g_dev.iwin));
  } else {
    XSync(dpy(), False);
  }
}

// Draws the pending polyline and the queued requests and brings the
// picture onto the screen (from the pixmap in the drawing mode that keeps
// one), before a wait or the end of a plot.
namespace {
void show_everything(bool external) {
  qqw::flush_polyline();
  qqwque();
  if (qqw::current_has_pixmap()) {
    show_pixmap(!external);
  } else {
    XSync(dpy(), False);
  }
}
}  // namespace

void qqwnpg() {
  if (!dpy() || g_dev.iwin < 0) return;
  const int slot = g_dev.iwin;
  const bool external = is_external(slot);
  if (!external) set_numbered_title(slot, " / Click MB2 or MB3 for next page ...");
  show_everything(external);
  // No button press can reach a window of another program.
  if (external) return;
  wait_for_button(false);
  if (g_dev.ititwn[slot]) {
    set_title(g_dev.iwid[slot], g_dev.ctitwn[slot]);
  } else {
    set_numbered_title(slot, "");
  }
  XSync(dpy(), False);
}

void qqwfin(const int *mode) {
  if (!dpy()) return;
  const int m = *mode;
  const int slot = g_dev.iwin;
  const bool external = is_external(slot);
  if (slot >= 0 && !g_dev.ititwn[slot] && !external) {
    set_numbered_title(slot, m == 2 ? "" : " / Click MB2 or MB3 to continue ...");
  }
  show_everything(external);
  if (m == 2 || external) return;
  // Without a current window no button press could end the wait.
  if (slot >= 0) wait_for_button(true);
  if (m == 1) return;

  // Mode 0: close every window and the connection.
  if (g_clr.image) {
    XDestroyImage(g_clr.image);
    g_clr.image = nullptr;
  }
  for (int i = 0; i < 5; ++i) {
    if (g_dev.iopnwn[i] != 0) release_slot(i);
  }
  XCloseDisplay(dpy());
  g_dev.idspid = nullptr;
  g_dev.iopnds = 0;
  g_dev.iwold = -1;
  g_dev.icells = 0;
  make_current(-1);
  g_nray = 0;
  qqw::reset_colours();
}

void qqwque() {
  if (!dpy()) return;
  for (int n = XPending(dpy()); n > 0; --n) XNextEvent(dpy(), &g_event);
}

int qqwchk() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return 0;
  XCloseDisplay(d);
  return 1;
}

void qqwchk(int *ok) { *ok = qqwchk(); }

void qqwxid(const int *opt, int *id) {
  if (g_dev.iopnds && dpy() && *opt == 0 && g_dev.iwin >= 0) {
    *id = static_cast<int>(g_dev.iwinid);
  } else {
    *id = -1;
  }
}

void qqwext(int flag, const int *id) {
  if (flag != 0 && id) {
    g_dev.iwext = 1;
    g_dev.nwext = static_cast<Xid>(static_cast<unsigned int>(*id));
  } else {
    g_dev.iwext = 0;
  }
}
