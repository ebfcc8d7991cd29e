// Test helpers for the X11 window device and the window programs: a
// private Xvfb server per depth (1280 by 1024, started on a free display
// number, killed at exit or when its starter dies), a second display
// connection for the test's own looks at the windows, a clicker thread that
// presses mouse buttons through XTest until the device routine that waits
// for them has returned, and the looks at and presses into the windows of
// another program (its top-level windows, posted menus, the PRIMARY
// selection).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <X11/Xatom.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "devices/window.h"

namespace x11test {

// Two connections are used from two threads (device and clicker).
inline const int kThreads = (XInitThreads(), 0);

class Xvfb {
 public:
  explicit Xvfb(int depth) : Xvfb("1280x1024x" + std::to_string(depth)) {}
  // A server of one screen of the given size, such as "800x600x24".
  explicit Xvfb(const std::string &screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t starter = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // The server ends with the process that started it, even when that
      // one crashes and runs no destructor.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != starter) _exit(1);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string num;
    pollfd p = {fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (poll(&p, 1, 200) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      num += c;
    }
    close(fds[0]);
    if (!num.empty()) display_ = ":" + num;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string &display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The server of a depth, started at the first use and stopped at exit.
inline const std::string &server(int depth) {
  static std::map<int, Xvfb *> servers;
  static const bool once = (std::atexit([] {
                              for (auto &s : servers) delete s.second;
                            }),
                            true);
  (void)once;
  auto &s = servers[depth];
  if (!s) s = new Xvfb(depth);
  return s->display();
}

// Points DISPLAY at a server of one screen of width by height pixels at
// depth 24, started at its first use and stopped at exit; false when it did
// not start.
inline bool use_screen(int width, int height) {
  static std::map<std::string, Xvfb *> servers;
  static const bool once = (std::atexit([] {
                              for (auto &s : servers) delete s.second;
                            }),
                            true);
  (void)once;
  const std::string spec = std::to_string(width) + "x" + std::to_string(height) + "x24";
  Xvfb *&s = servers[spec];
  if (!s) s = new Xvfb(spec);
  if (s->display().empty()) return false;
  setenv("DISPLAY", s->display().c_str(), 1);
  return true;
}

// Points DISPLAY at the server of a depth; false when it did not start.
inline bool use_server(int depth) {
  const std::string &d = server(depth);
  if (d.empty()) return false;
  setenv("DISPLAY", d.c_str(), 1);
  return true;
}

inline std::string title_of(Display *d, Window w) {
  char *name = nullptr;
  std::string t;
  if (XFetchName(d, w, &name) && name) t = name;
  if (name) XFree(name);
  return t;
}

struct Geometry {
  int x = -1, y = -1, w = 0, h = 0;
  bool exists = false;
  bool viewable = false;
  Colormap cmap = 0;
};

inline Geometry geometry_of(Display *d, Window w) {
  Geometry g;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return g;
  g.exists = true;
  g.viewable = a.map_state == IsViewable;
  g.cmap = a.colormap;
  Window child;
  XTranslateCoordinates(d, w, a.root, 0, 0, &g.x, &g.y, &child);
  g.w = a.width;
  g.h = a.height;
  return g;
}

// A window of the root with this title, 0 when there is none.
inline Window find_by_title(Display *d, const std::string &title) {
  Window root = DefaultRootWindow(d), parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      if (title_of(d, kids[i]) == title) found = kids[i];
    }
  }
  if (kids) XFree(kids);
  return found;
}

// One press and release of a button in the middle of a window (raised
// first, so that no other window covers the point).
inline void click(Display *d, Window w, unsigned button) {
  const Geometry g = geometry_of(d, w);
  if (!g.exists) return;
  XRaiseWindow(d, w);
  XTestFakeMotionEvent(d, DefaultScreen(d), g.x + g.w / 2, g.y + g.h / 2, 0);
  XTestFakeButtonEvent(d, button, True, 0);
  XTestFakeButtonEvent(d, button, False, 0);
  XSync(d, False);
}

// Runs a blocking device call while a helper thread presses a button in the
// window with the given title, again and again, until the call returns.
// before_release, when given, runs in the helper once the title has shown
// up (the call is waiting then), before the first press of the button.
// Returns false when the title never appeared within the timeout.
inline bool run_with_clicks(const std::function<void()> &call, const std::string &title,
                            unsigned button,
                            const std::function<void(Display *, Window)> &before_release = {}) {
  std::atomic<bool> done{false};
  std::atomic<bool> seen{false};
  std::thread helper([&] {
    Display *d = XOpenDisplay(nullptr);
    if (!d) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool first = true;
    while (!done && std::chrono::steady_clock::now() < end) {
      const Window w = find_by_title(d, title);
      if (w) {
        seen = true;
        if (first && before_release) before_release(d, w);
        first = false;
        click(d, w, button);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    XCloseDisplay(d);
  });
  call();
  done = true;
  helper.join();
  return seen;
}

// Closes the device (plot end with mode 0) by pressing button 3 at its
// wait; nothing happens when no window is current.
inline void close_device() {
  int opt = 0, id = -1;
  qqwxid(&opt, &id);
  if (id == -1) return;
  Display *d = XOpenDisplay(nullptr);
  std::string title;
  if (d) {
    title = title_of(d, static_cast<Window>(id));
    XCloseDisplay(d);
  }
  const int mode = 0;
  const std::string wait =
      title.rfind("KORVAL ", 0) == 0
          ? title.substr(0, title.find(" /")) + " / Click MB2 or MB3 to continue ..."
          : title;
  run_with_clicks([&] { qqwfin(&mode); }, wait, 3);
}

// The arguments that kori01 passes to qqwini.
struct Open {
  int dev = 75;
  int pagew = 2969, pageh = 2099;
  int opt = 0, x = 0, y = 0, w = 0, h = 0;
  int depth = 0;
  int clr = 0;  // 0 NONE, 1 FULL, 2 CONT
  int x11 = 1;  // 1 into the window, 0 backing pixmap
  int scr = 0;  // 2 reversed
  void operator()() {
    qqwini(&dev, &pagew, &pageh, &opt, &x, &y, &w, &h, &depth, &clr, &x11, &scr);
  }
};

inline Window current_window() {
  int opt = 0, id = -1;
  qqwxid(&opt, &id);
  return id == -1 ? 0 : static_cast<Window>(id);
}

// The picture of a window as the test's own connection sees it.
class Shot {
 public:
  Shot(Display *d, Window w) : d_(d) {
    XWindowAttributes a;
    XSync(d, False);
    if (!XGetWindowAttributes(d, w, &a)) return;
    cmap_ = a.colormap;
    img_ = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                     AllPlanes, ZPixmap);
  }
  ~Shot() {
    if (img_) XDestroyImage(img_);
  }
  Shot(const Shot &) = delete;
  Shot &operator=(const Shot &) = delete;
  bool ok() const { return img_ != nullptr; }
  unsigned long pixel(int x, int y) const { return XGetPixel(img_, x, y); }
  // The colour of a pixel as 0xRRGGBB, through the window's colour map.
  int32_t rgb(int x, int y) const {
    XColor c = {};
    c.pixel = pixel(x, y);
    XQueryColor(d_, cmap_, &c);
    return ((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8);
  }

 private:
  Display *d_;
  Colormap cmap_ = 0;
  XImage *img_ = nullptr;
};

// A table whose 256 entries all differ: red = i, green = 255 - i.
inline std::vector<int32_t> test_table() {
  std::vector<int32_t> t(256);
  for (int i = 0; i < 256; ++i) t[i] = (i << 16) | ((255 - i) << 8) | ((i * 7) & 0xFF);
  return t;
}

inline void draw(int x, int y, int pen) { qqwdrw(&x, &y, &pen); }
inline void colour(int n) { qqwclr(&n); }
inline void fill(int x, int y, int w, int h, int c) { qqwfll(&x, &y, &w, &h, &c); }
inline void load_table(int t, const std::vector<int32_t> &table) { qqwvlt(&t, table.data()); }

// ---------------------------------------------------------------------------
// Another program's windows, as the test's own connection sees them
// ---------------------------------------------------------------------------

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls until ok holds or ms milliseconds have passed; the last answer.
inline bool wait_for(const std::function<bool()> &ok, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    pause_ms(50);
  }
  return ok();
}

// A private Xvfb of one screen, width x height x 24, killed at the end,
// with DISPLAY pointing at it and a connection of the test's own (null
// when the server did not start).
class Server {
 public:
  Server(int width, int height) : x_(std::to_string(width) + "x" + std::to_string(height) + "x24") {
    if (x_.display().empty()) return;
    setenv("DISPLAY", x_.display().c_str(), 1);
    d_ = XOpenDisplay(x_.display().c_str());
  }
  ~Server() {
    if (d_) XCloseDisplay(d_);
  }
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;
  Display *display() const { return d_; }

 private:
  Xvfb x_;
  Display *d_ = nullptr;
};

// The instance name of a window's WM_CLASS ("" when it has none).
inline std::string instance_of(Display *d, Window w) {
  XClassHint hint = {nullptr, nullptr};
  std::string s;
  if (XGetClassHint(d, w, &hint)) {
    if (hint.res_name) s = hint.res_name;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return s;
}

// The children of a window, bottom of the stack first.
inline std::vector<Window> children(Display *d, Window w) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &kids, &n)) out.assign(kids, kids + n);
  if (kids) XFree(kids);
  return out;
}

// The viewable top-level windows whose WM_CLASS instance is name.
inline std::vector<Window> tops(Display *d, const std::string &name) {
  std::vector<Window> out;
  for (Window w : children(d, DefaultRootWindow(d))) {
    if (geometry_of(d, w).viewable && instance_of(d, w) == name) out.push_back(w);
  }
  return out;
}

// The viewable override-redirect top-level windows (posted menus).
inline std::vector<Window> menus(Display *d) {
  std::vector<Window> out;
  for (Window w : children(d, DefaultRootWindow(d))) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.override_redirect &&
        a.width > 10)
      out.push_back(w);
  }
  return out;
}

// Presses button 1 times times at a point of the screen (presses 30 ms
// apart make one multi-click), then gives the program time to react.
inline void press(Display *d, int x, int y, int times = 1) {
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
  XSync(d, False);
  pause_ms(30);
  for (int i = 0; i < times; ++i) {
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    pause_ms(30);
  }
  pause_ms(120);
}

// One press of button 1 in the middle of a window.
inline void press_middle(Display *d, Window w) {
  const Geometry g = geometry_of(d, w);
  press(d, g.x + g.w / 2, g.y + g.h / 2);
}

// What the owner of PRIMARY hands over as STRING, read through a window of
// the test's own ("" when nobody answers within 5 seconds).
inline std::string primary(Display *d) {
  const Window me = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom prop = XInternAtom(d, "KORVAL_TEST_SELECTION", False);
  XConvertSelection(d, XA_PRIMARY, XA_STRING, prop, me, CurrentTime);
  XFlush(d);
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < end) {
    XEvent ev;
    if (XCheckTypedWindowEvent(d, me, SelectionNotify, &ev)) {
      answered = true;
      if (ev.xselection.property == None) break;
      Atom type;
      int format;
      unsigned long n, after;
      unsigned char *data = nullptr;
      if (XGetWindowProperty(d, me, prop, 0, 1 << 20, True, AnyPropertyType, &type, &format, &n,
                             &after, &data) == Success &&
          data) {
        text.assign(reinterpret_cast<char *>(data), n);
      }
      if (data) XFree(data);
    } else {
      pause_ms(20);
    }
  }
  XDestroyWindow(d, me);
  XSync(d, False);
  return text;
}

}  // namespace x11test
