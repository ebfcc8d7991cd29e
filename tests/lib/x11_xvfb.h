// Test helpers for the X11 window device: a private Xvfb server per depth
// (1280 by 1024, started on a free display number, killed at exit), a
// second display connection for the test's own looks at the windows, and
// a clicker thread that presses mouse buttons through XTest until the
// device routine that waits for them has returned.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
    pid_ = fork();
    if (pid_ == 0) {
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

}  // namespace x11test
