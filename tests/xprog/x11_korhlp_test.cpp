// korhlp's window under a private Xvfb: the layout on screens of 800, 801
// and 1280 pixels, the routine list, the category window, the help dialog
// and Quit. The test presses the mouse buttons through XTest; it reads the
// description text back by selecting all of it (a quadruple click) and
// asking the text widget for the PRIMARY selection, as any client could.
// GoogleTest first: Xlib's macros (None, Bool, ...) would clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "x11_tool.h"

namespace {

const std::string kFixtures = KORVAL_FIXTURES;
using namespace x11test;

// An installation directory with the help fixtures.
class Help : public TempDir {
 public:
  Help() {
    std::filesystem::create_directory(path() + "/hlp");
    for (const auto &e : std::filesystem::directory_iterator(kFixtures + "/hlp"))
      std::filesystem::copy_file(e.path(), path() + "/hlp/" + e.path().filename().string());
  }
  std::string log() const { return slurp(path() + "/korhlp.log"); }
  void write(const std::string &name, const std::string &content) const {
    std::ofstream(path() + "/hlp/" + name, std::ios::binary) << content;
  }
};

Window parent_of(Display *d, Window w) {
  Window root, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n) && kids) XFree(kids);
  return parent;
}

// The deepest viewable window at a point of the screen.
Window deepest_at(Display *d, int x, int y) {
  Window root = DefaultRootWindow(d), from = root, child = 0, found = 0;
  int tx, ty;
  while (XTranslateCoordinates(d, root, from, x, y, &tx, &ty, &child) && child) {
    found = child;
    from = child;
  }
  return found;
}

// What a window shows on the screen (the part of it inside the screen).
struct Picture {
  size_t colours = 0;  // distinct colours
  int dark = 0;        // pixels darker than a quarter of full brightness
};

Picture picture(Display *d, Window w) {
  Picture p;
  const Geometry g = geometry_of(d, w);
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  const int x0 = std::max(g.x, 0), y0 = std::max(g.y, 0);
  const int x1 = std::min(g.x + g.w, sw), y1 = std::min(g.y + g.h, sh);
  if (x1 <= x0 || y1 <= y0) return p;
  XImage *img = XGetImage(d, DefaultRootWindow(d), x0, y0, static_cast<unsigned>(x1 - x0),
                          static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (!img) return p;
  std::set<unsigned long> seen;
  for (int y = 0; y < y1 - y0; ++y) {
    for (int x = 0; x < x1 - x0; ++x) {
      const unsigned long px = XGetPixel(img, x, y);  // TrueColor 24: 0xRRGGBB
      seen.insert(px);
      if ((px & 0xFF) < 0x40 && ((px >> 8) & 0xFF) < 0x40 && ((px >> 16) & 0xFF) < 0x40) ++p.dark;
    }
  }
  XDestroyImage(img);
  p.colours = seen.size();
  return p;
}

// The window of korhlp and the parts the test presses.
struct Korhlp {
  Display *d;
  Window shell = 0;
  Window menu_bar = 0;
  std::vector<Window> buttons;  // cascade buttons from left to right
  Window list = 0;              // the routine list's own window
  Window swindow = 0;           // its scrolled window
  Window text = 0;              // the text widget's window

  explicit Korhlp(Display *dpy) : d(dpy) {}

  bool find() {
    const std::vector<Window> t = tops(d, "korhlp");
    for (Window w : t) {
      if (geometry_of(d, w).w > 100) shell = w;
    }
    if (!shell) return false;
    const Geometry g = geometry_of(d, shell);
    menu_bar = deepest_at(d, g.x + 2, g.y + 2);
    buttons.clear();
    for (Window b : children(d, menu_bar)) {
      if (geometry_of(d, b).viewable) buttons.push_back(b);
    }
    std::sort(buttons.begin(), buttons.end(),
              [&](Window a, Window b) { return geometry_of(d, a).x < geometry_of(d, b).x; });
    const Geometry m = geometry_of(d, menu_bar);
    list = deepest_at(d, g.x + 16, m.y + m.h + 14);
    swindow = parent_of(d, parent_of(d, list));
    const Geometry s = geometry_of(d, swindow);
    text = deepest_at(d, s.x + s.w + 30, m.y + m.h + 30);
    return buttons.size() >= 3 && list && text;
  }

  // Presses item k (from 0) of a list window with n items.
  void choose(Window lw, int k, int n) {
    const Geometry g = geometry_of(d, lw);
    press(d, g.x + std::min(g.w / 2, 30), g.y + (2 * k + 1) * g.h / (2 * n));
  }

  // The whole text of the text widget.
  std::string shown() {
    const Geometry g = geometry_of(d, text);
    press(d, g.x + 20, g.y + 20, 4);
    return primary(d);
  }

  // Waits until the text widget holds want; the text last read.
  std::string wait_text(const std::string &want) {
    std::string got;
    wait_for([&] { return (got = shown()) == want; }, 6000);
    return got;
  }
};

// The window text of a description: 31 blanks, the name, "\n \n", then the
// block's lines with call and note lines set apart.
const std::string kCurve3Text =
    std::string(31, ' ') + "CURVE3\n \n" +
    "CURVE3 plots coloured rectangles where the colours are given\n"
    "by a third coordinate.\n"
    "\n"
    "\nThe call is:  CALL CURVE3 (XRAY, YRAY, ZRAY, N)     level 2, 3\n";
const std::string kShdpatText =
    std::string(31, ' ') + "SHDPAT\n \n" +
    "SHDPAT selects a shading pattern.\n"
    "\n"
    "\nThe call is:  CALL SHDPAT (IPAT)                    level 1, 2, 3\n"
    " IPAT         is the pattern number between 0 and 17.\n";
const std::string kSetfilText = std::string(31, ' ') + "SETFIL\n \n" +
                                "SETFIL sets the name of the plot file.\n"
                                "\n"
                                "\nThe call is:  CALL SETFIL (CFIL)                    level 0\n"
                                "\n         or:  void setfil (const char *cfil);\n"
                                " CFIL         is a character string that contains the file name.\n"
                                "\nNote:         An existing file gets a new version number.\n";

constexpr int kRoutines = 13;    // index lines of the fixture
constexpr int kCategories = 31;  // entries of the category window

// Starts korhlp with args on the server; the window found. prepare, when
// given, changes the help files first.
struct Started {
  static bool apply(const Help &h, const std::function<void(const Help &)> &prepare) {
    if (prepare) prepare(h);
    return true;
  }
  Help help;
  bool prepared;
  tooltest::Background prog;
  Korhlp win;
  bool ok = false;
  Started(Display *d, const std::vector<std::string> &args,
          const std::function<void(const Help &)> &prepare = {})
      : prepared(apply(help, prepare)),
        prog(KORVAL_PROGRAM, args, help.path() + "/korhlp.log"),
        win(d) {
    ok = wait_for([&] { return win.find(); }, 15000);
  }
};

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
struct LayoutCase {
  int screen;
  std::vector<std::string> args;
  int width, height;  // of the main window
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
  *os << "screen " << c.screen << ", window " << c.width << "x" << c.height;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, SizesTitleAndPicture) {
  const LayoutCase &c = GetParam();
  Server x(c.screen, 700);
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  Display *d = x.display();
  Started r(d, c.args);
  ASSERT_TRUE(r.ok) << r.help.log();
  EXPECT_EQ(x11test::title_of(d, r.win.shell), "korhlp");
  const Geometry g = geometry_of(d, r.win.shell);
  EXPECT_EQ(g.w, c.width);
  EXPECT_EQ(g.h, c.height);
  // The list's scrolled window has the list width of both layouts.
  EXPECT_EQ(geometry_of(d, r.win.swindow).w, 110);
  // Menu bar: Exit, Select, and Help at its right end.
  const Geometry bar = geometry_of(d, r.win.menu_bar);
  ASSERT_EQ(r.win.buttons.size(), 3u);
  const Geometry help = geometry_of(d, r.win.buttons[2]);
  EXPECT_GT(help.x + help.w, bar.x + bar.w - 20);
  EXPECT_LT(geometry_of(d, r.win.buttons[1]).x, bar.x + bar.w / 2);
  // A picture with text in it: several colours, and dark pixels of text.
  const Picture p = picture(d, r.win.shell);
  EXPECT_GE(p.colours, 3u);
  EXPECT_GT(p.dark, 200);
  // The routine given on the command line is shown at once.
  EXPECT_EQ(r.win.wait_text(kSetfilText), kSetfilText);
}

INSTANTIATE_TEST_SUITE_P(Korhlp, Layout,
                         ::testing::Values(LayoutCase{800, {"setfil"}, 750, 452},
                                           LayoutCase{801, {"setfil"}, 880, 475},
                                           LayoutCase{1280, {"setfil"}, 880, 475},
                                           LayoutCase{1280, {"setfil", "-s"}, 750, 452},
                                           LayoutCase{1280, {"-SMALLER", "setfil"}, 750, 452}),
                         [](const ::testing::TestParamInfo<LayoutCase> &info) {
                           return std::to_string(info.param.screen) + "_" +
                                  std::to_string(info.param.width) + "_" +
                                  std::to_string(info.index);
                         });

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------
TEST(KorhlpWindow, MissingFontIsReportedAndTheWindowOpens) {
  Server x(1280, 1024);
  ASSERT_NE(x.display(), nullptr);
  Started r(x.display(), {"-F=no-such-font-at-all", "setfil"});
  ASSERT_TRUE(r.ok);
  EXPECT_NE(r.help.log().find(" <<<< Font no-such-font-at-all doesn't exist!\n"), std::string::npos)
      << r.help.log();
  EXPECT_EQ(r.win.wait_text(kSetfilText), kSetfilText);

  Started f(x.display(), {"-f=fixed"});
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.help.log().find("doesn't exist"), std::string::npos) << f.help.log();
}

// ---------------------------------------------------------------------------
// Routine list and category window
// ---------------------------------------------------------------------------
TEST(KorhlpWindow, ListAndCategories) {
  Server x(800, 600);
  ASSERT_NE(x.display(), nullptr);
  Display *d = x.display();
  Started r(d, {});
  ASSERT_TRUE(r.ok) << r.help.log();
  Korhlp &w = r.win;
  EXPECT_EQ(w.shown(), "");

  // All routines are listed: CURVE3 is the sixth.
  const int all_height = geometry_of(d, w.list).h;
  w.choose(w.list, 5, kRoutines);
  EXPECT_EQ(w.wait_text(kCurve3Text), kCurve3Text);

  // "Select" opens the category window in the middle of the main window.
  press_middle(d, w.buttons[1]);
  const Geometry main = geometry_of(d, w.shell);
  Window cat = 0;
  auto find_cat = [&] {
    cat = 0;
    Window at = deepest_at(d, main.x + main.w / 2, main.y + main.h / 2);
    // Up from the list to the scrolled window that is 250 pixels wide.
    for (Window p = at; p && p != DefaultRootWindow(d); p = parent_of(d, p)) {
      if (geometry_of(d, p).w == 250) cat = p;
    }
    return cat != 0;
  };
  ASSERT_TRUE(wait_for(find_cat));
  const Geometry cg = geometry_of(d, cat);
  EXPECT_EQ(cg.x - main.x, (750 - 250) / 2);
  EXPECT_EQ(cg.y - main.y, (452 - 452 * 2 / 3) / 2);
  EXPECT_EQ(cg.h, 452 * 2 / 3);
  Window cat_list = deepest_at(d, cg.x + 20, cg.y + 20);
  ASSERT_NE(cat_list, 0u);

  // "Select" again opens no second window.
  press_middle(d, w.buttons[1]);
  pause_ms(300);
  int wide = 0;
  std::function<void(Window)> walk = [&](Window p) {
    for (Window c : children(d, p)) {
      const Geometry g = geometry_of(d, c);
      if (g.viewable && g.w == 250 && g.h == 452 * 2 / 3) ++wide;
      walk(c);
    }
  };
  walk(w.shell);
  EXPECT_EQ(wide, 1);

  // The current category again: nothing changes.
  w.choose(cat_list, 1, kCategories);
  pause_ms(300);
  EXPECT_EQ(geometry_of(d, w.list).h, all_height);

  // Category 12 holds one routine (its field is "1 2"): the list has one
  // name, the category window stays open.
  w.choose(cat_list, 13, kCategories);
  ASSERT_TRUE(wait_for([&] { return geometry_of(d, w.list).h < 2 * all_height / kRoutines; }))
      << geometry_of(d, w.list).h;
  EXPECT_TRUE(geometry_of(d, cat).viewable);
  w.choose(w.list, 0, 1);
  EXPECT_EQ(w.wait_text(kShdpatText), kShdpatText);

  // Category 10: CURVE and CURVE3.
  w.choose(cat_list, 11, kCategories);
  ASSERT_TRUE(wait_for([&] {
    const int h = geometry_of(d, w.list).h;
    return h > 3 * all_height / (2 * kRoutines) && h < 3 * all_height / kRoutines;
  }));
  w.choose(w.list, 1, 2);
  EXPECT_EQ(w.wait_text(kCurve3Text), kCurve3Text);

  // "Exit" closes the category window; "Select" opens it again.
  w.choose(cat_list, 0, kCategories);
  EXPECT_TRUE(wait_for([&] { return !find_cat(); }));
  press_middle(d, w.buttons[1]);
  EXPECT_TRUE(wait_for(find_cat));
  EXPECT_TRUE(r.prog.running());
}

// A description of long lines and all bytes reaches the text widget whole.
TEST(KorhlpWindow, HostileDescriptionsShow) {
  Server x(1280, 1024);
  ASSERT_NE(x.display(), nullptr);
  std::string bytes;
  for (int c = 1; c < 256; ++c)
    if (c != '\n') bytes += static_cast<char>(c);
  const std::string longline(10000, 'L');
  Started r(x.display(), {"long"}, [&](const Help &h) {
    h.write("hlp0.txt", "LONG   1    1\nBIN    1    1," + std::string(10000, '7') + "\n");
    h.write("hlp3.txt", "Name: LONG\n" + longline + "\nName: BIN\n" + bytes +
                            "\nThe call is:" + bytes + "\n" + "\xe4\xf6\xfc\n");
  });
  ASSERT_TRUE(r.ok) << r.help.log();
  const std::string want = std::string(31, ' ') + "LONG\n \n" + longline + "\n";
  EXPECT_EQ(r.win.wait_text(want), want);
  r.win.choose(r.win.list, 1, 2);
  const std::string head = std::string(31, ' ') + "BIN\n \n";
  std::string got;
  EXPECT_TRUE(wait_for([&] { return (got = r.win.shown()).compare(0, head.size(), head) == 0; }))
      << got;
  EXPECT_NE(got.find("\nThe call is:"), std::string::npos);
  EXPECT_NE(got.find("\xe4\xf6\xfc\n"), std::string::npos);
  EXPECT_TRUE(r.prog.running());
}

// ---------------------------------------------------------------------------
// Help dialog and Quit
// ---------------------------------------------------------------------------
TEST(KorhlpWindow, HelpDialogsCloseAndQuitEnds) {
  Server x(1280, 1024);
  ASSERT_NE(x.display(), nullptr);
  Display *d = x.display();
  Started r(d, {});
  ASSERT_TRUE(r.ok) << r.help.log();
  Korhlp &w = r.win;

  // Each press of Help opens a dialog of its own, titled "korhlp".
  press_middle(d, w.buttons[2]);
  ASSERT_TRUE(wait_for([&] { return tops(d, "helpbox_popup").size() == 1; }));
  const Window first = tops(d, "helpbox_popup")[0];
  EXPECT_EQ(x11test::title_of(d, first), "korhlp");
  EXPECT_GT(picture(d, first).dark, 500);  // the usage lines
  // The second dialog opens at the same place: move the first one away.
  XMoveWindow(d, first, 0, 500);
  XSync(d, False);
  press_middle(d, w.buttons[2]);
  ASSERT_TRUE(wait_for([&] { return tops(d, "helpbox_popup").size() == 2; }));

  // "Close" is the only button; each closes its own dialog. The dialog's
  // buttons are gadgets (no windows of their own): "Close" stands alone in
  // the middle of its bottom row.
  auto close_button = [&](Window dialog) {
    const Geometry g = geometry_of(d, dialog);
    press(d, g.x + g.w / 2, g.y + g.h - 30);
  };
  close_button(first);
  ASSERT_TRUE(wait_for([&] { return tops(d, "helpbox_popup").size() == 1; }));
  EXPECT_FALSE(geometry_of(d, first).viewable);
  const Window second = tops(d, "helpbox_popup")[0];
  close_button(second);
  ASSERT_TRUE(wait_for([&] { return tops(d, "helpbox_popup").empty(); }));

  // Exit, then Quit in its menu: status 0.
  press_middle(d, w.buttons[0]);
  ASSERT_TRUE(wait_for([&] { return menus(d).size() == 1; }));
  press_middle(d, menus(d)[0]);
  EXPECT_EQ(r.prog.wait(8000), 0) << r.help.log();
}

// Without a display the terminal dialogue runs.
TEST(KorhlpWindow, NoDisplayMeansTerminal) {
  Help h;
  setenv("DISPLAY", ":9999", 1);
  const tooltest::Result r = tooltest::run(KORVAL_PROGRAM, {"graf"}, "\n", 30);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("GRAF plots a two-dimensional axis system."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n     _Routine: "), std::string::npos);
}

}  // namespace
