// Helpers of the window tests of the image tools (korgif, kortif, korimg,
// kormov): the test's own connection to the server, the top-level window
// found by its title, its pixels read back through its colour map, clicks
// until the program lets the window go, and the colour tables a window
// shows the pixels through.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/kernel.h"
#include "tool_run.h"
#include "x11_tool.h"

namespace imgtest {

// The title of a window that waits for its click.
inline const std::string kClickTitle = "Click MB2 or MB3 to continue";

// The test's connection to the current server. It survives requests on
// windows that are gone; with watch it also sees the creation and the
// destruction of every top-level window.
class Screen {
 public:
  explicit Screen(bool watch = false) {
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    d_ = XOpenDisplay(nullptr);
    if (d_ && watch) {
      XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
      XSync(d_, False);
    }
  }
  ~Screen() {
    if (d_) XCloseDisplay(d_);
  }
  Screen(const Screen &) = delete;
  Screen &operator=(const Screen &) = delete;
  Display *display() const { return d_; }

  // The first viewable top-level window whose title `title` accepts, 0 when
  // there is none.
  Window top_window(const std::function<bool(const std::string &)> &title) const {
    Window root = DefaultRootWindow(d_), parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d_, root, &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n && !found; ++i) {
        if (x11test::geometry_of(d_, kids[i]).viewable && title(x11test::title_of(d_, kids[i])))
          found = kids[i];
      }
    }
    if (kids) XFree(kids);
    return found;
  }

  // The window that waits for its click, looked for every poll_ms while
  // running(); 0 when none came within timeout_ms or the program ended.
  Window waiting(const std::function<bool()> &running, int timeout_ms, int poll_ms = 50) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end && running()) {
      const Window found =
          top_window([](const std::string &t) { return t.find(kClickTitle) != std::string::npos; });
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    return 0;
  }

  // The part (x, y, w, h) of a window as 0xRRGGBB through its colour map
  // (one query for all distinct pixel values), rows top first; empty when
  // the window is smaller.
  std::vector<int32_t> pixels(Window win, int x, int y, int w, int h) const {
    std::vector<int32_t> out;
    XWindowAttributes a;
    XSync(d_, False);
    if (!XGetWindowAttributes(d_, win, &a) || a.width < x + w || a.height < y + h) return out;
    XImage *img = XGetImage(d_, win, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
    if (!img) return out;
    std::vector<unsigned long> px;
    std::map<unsigned long, size_t> slot;
    std::vector<XColor> colours;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        px.push_back(XGetPixel(img, i, j));
        if (slot.emplace(px.back(), colours.size()).second) {
          XColor c = {};
          c.pixel = px.back();
          colours.push_back(c);
        }
      }
    XDestroyImage(img);
    XQueryColors(d_, a.colormap, colours.data(), static_cast<int>(colours.size()));
    for (unsigned long p : px) {
      const XColor &c = colours[slot[p]];
      out.push_back((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
    }
    return out;
  }

  // The whole picture of a window, its size in *w and *h.
  std::vector<int32_t> picture(Window win, int *w, int *h) const {
    XWindowAttributes a;
    XSync(d_, False);
    if (!XGetWindowAttributes(d_, win, &a)) return {};
    *w = a.width;
    *h = a.height;
    return pixels(win, 0, 0, a.width, a.height);
  }

  // Presses the button in the window, at most 40 times half a second apart,
  // until done() (asked every 20 ms); false when it never was. A press that
  // comes before the program reads its events is lost, hence the repeats.
  bool click_until(Window w, unsigned button, const std::function<bool()> &done) const {
    for (int i = 0; i < 40; ++i) {
      x11test::click(d_, w, button);
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return false;
  }

 private:
  Display *d_ = nullptr;
};

// The first pixel where a picture differs from the expected one, "" when
// none does.
inline std::string first_difference(const std::vector<int32_t> &got,
                                    const std::vector<int32_t> &want, int w) {
  if (got.size() != want.size()) {
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  }
  long bad = 0;
  std::string first;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i] && bad++ == 0) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "at %d,%d: %06X instead of %06X", static_cast<int>(i % w),
                    static_cast<int>(i / w), static_cast<unsigned>(got[i]),
                    static_cast<unsigned>(want[i]));
      first = buf;
    }
  }
  return bad == 0 ? "" : std::to_string(bad) + " pixels differ, first " + first;
}

// ---------------------------------------------------------------------------
// Colour tables
// ---------------------------------------------------------------------------
constexpr int kRain = 1;  // the default table of korimg and kormov
constexpr int kGrey = 3;
constexpr int kRgre = 6;

// A predefined colour table of the library as 0xRRGGBB entries.
inline std::vector<int32_t> library_table(int mode) {
  std::vector<int32_t> t(256, 0);
  qqvltb(mode, t.data());
  return t;
}

// The test's own table for V=: entry i is (i, 255 - i, 7 i mod 256).
inline std::vector<int32_t> own_table() {
  std::vector<int32_t> t(256);
  for (int i = 0; i < 256; ++i) t[i] = i << 16 | (255 - i) << 8 | (i * 7 & 0xFF);
  return t;
}

// Writes own_table() as a colour-table file of components 0 to 1.
inline void write_own_table(const std::string &name) {
  std::string text;
  char line[80];
  for (int32_t e : own_table()) {
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", (e >> 16 & 0xFF) / 255.0,
                  (e >> 8 & 0xFF) / 255.0, (e & 0xFF) / 255.0);
    text += line;
  }
  tooltest::spit(name, text);
}

// The table a window shows the colour numbers through: the grey ramps of
// GREY and RGREY, the test's own (mode -1) or another table of the library;
// reversed exchanges entries 0 and 255.
inline std::vector<int32_t> shown_table(int mode, bool reversed) {
  std::vector<int32_t> t;
  if (mode == kGrey) {
    for (int i = 0; i < 256; ++i) t.push_back(i * 0x010101);
  } else if (mode == kRgre) {
    for (int i = 0; i < 256; ++i) t.push_back((255 - i) * 0x010101);
  } else if (mode == -1) {
    t = own_table();
  } else {
    t = library_table(mode);
  }
  if (reversed) std::swap(t[0], t[255]);
  return t;
}

}  // namespace imgtest
