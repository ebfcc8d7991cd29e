// korman's window under a private Xvfb: the layout on a screen of 800 and
// of 1280 pixels (and -s), the contents list and the text read back through
// the PRIMARY selection after a selection in the list, the help dialog and
// its "Close", the contents limit and "Quit". Mouse clicks come from XTest;
// every wait has a deadline.
// GoogleTest comes before Xlib, whose None macro would hit its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "x11_tool.h"

namespace {

const char *const kKorman = KORVAL_PROGRAM;
const char *const kManFixtures = KORVAL_FIXTURES "/man";
using x11test::children;
using x11test::wait_for;

// The server of a screen width (three quarters as high), started at its
// first use.
bool use_screen(int width) { return x11test::use_screen(width, width * 3 / 4); }

// A temporary installation directory with the fixture manual in man/.
class Manual : public TempDir {
 public:
  Manual() {
    namespace fs = std::filesystem;
    fs::create_directory(path() + "/man");
    for (const auto &e : fs::directory_iterator(kManFixtures)) {
      if (e.is_regular_file())
        fs::copy_file(e.path(), path() + "/man/" + e.path().filename().string());
    }
  }
  void put(const std::string &name, const std::string &content) const {
    tooltest::spit(path() + "/man/" + name, content);
  }
};

// The fixture file's lines from the first one that begins with key (from
// the first line for an empty key) to its end, each with its line end: what
// the text area is to show.
std::string file_from(const std::string &file, const std::string &key) {
  const std::vector<std::string> lines =
      tooltest::lines_of(tooltest::slurp(std::string(kManFixtures) + "/" + file));
  std::string text;
  bool on = key.empty();
  for (const std::string &l : lines) {
    if (!on && l.compare(0, key.size(), key) == 0) on = true;
    if (on) text += l + "\n";
  }
  return text;
}

// The viewable top-level windows with this title.
std::vector<Window> titled(Display *d, const std::string &title) {
  std::vector<Window> out;
  for (Window w : children(d, DefaultRootWindow(d))) {
    if (x11test::geometry_of(d, w).viewable && x11test::title_of(d, w) == title) out.push_back(w);
  }
  return out;
}

// The viewable top-level windows without a title: the posted menus.
std::vector<Window> untitled_shown(Display *d, int min_side) {
  std::vector<Window> out;
  for (Window w : children(d, DefaultRootWindow(d))) {
    const x11test::Geometry g = x11test::geometry_of(d, w);
    if (g.viewable && g.w > min_side && g.h > min_side && x11test::title_of(d, w).empty())
      out.push_back(w);
  }
  return out;
}

// Presses button 1 count times at a point of a window (clicks 30 ms apart
// make one multi-click).
void click_at(Display *d, Window w, int x, int y, int count = 1) {
  const x11test::Geometry g = x11test::geometry_of(d, w);
  XTestFakeMotionEvent(d, DefaultScreen(d), g.x + x, g.y + y, 0);
  XSync(d, False);
  for (int i = 0; i < count; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
  }
}

// The widgets' windows of korman's main window, found by the layout of the
// shell: main window (menu bar above the frame), the row-column in the
// frame with the list's scrolled window left of the text's.
struct Widgets {
  Window top = 0, menu_bar = 0, exit_button = 0, help_button = 0;
  Window list_sw = 0, list = 0, text_sw = 0, text = 0;
};

bool find_widgets(Display *d, Window top, Widgets &p) {
  p.top = top;
  const std::vector<Window> shell_kids = children(d, top);
  if (shell_kids.size() != 1) return false;
  std::vector<Window> main_kids = children(d, shell_kids[0]);
  if (main_kids.size() != 2) return false;
  auto height = [&](Window w) { return x11test::geometry_of(d, w).h; };
  auto x_of = [&](Window w) { return x11test::geometry_of(d, w).x; };
  std::sort(main_kids.begin(), main_kids.end(),
            [&](Window a, Window b) { return height(a) < height(b); });
  p.menu_bar = main_kids[0];
  std::vector<Window> buttons = children(d, p.menu_bar);
  if (buttons.size() != 2) return false;
  std::sort(buttons.begin(), buttons.end(), [&](Window a, Window b) { return x_of(a) < x_of(b); });
  p.exit_button = buttons[0];
  p.help_button = buttons[1];
  const std::vector<Window> frame_kids = children(d, main_kids[1]);
  if (frame_kids.size() != 1) return false;
  std::vector<Window> row = children(d, frame_kids[0]);
  if (row.size() != 2) return false;
  std::sort(row.begin(), row.end(), [&](Window a, Window b) { return x_of(a) < x_of(b); });
  p.list_sw = row[0];
  p.text_sw = row[1];
  for (Window c : children(d, p.list_sw)) {
    const std::vector<Window> clip = children(d, c);
    if (clip.size() == 1) p.list = clip[0];
  }
  long best = 0;
  for (Window c : children(d, p.text_sw)) {
    const x11test::Geometry g = x11test::geometry_of(d, c);
    if (static_cast<long>(g.w) * g.h > best) {
      best = static_cast<long>(g.w) * g.h;
      p.text = c;
    }
  }
  return p.list && p.text;
}

// The text shown in the text area: a quadruple click selects all of it.
std::string shown_text(Display *d, const Widgets &p) {
  click_at(d, p.text, 40, 20, 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return x11test::primary(d);
}

// Clicks the list item at position pos (from 0) of n items: the items share
// the list's height.
void select_item(Display *d, const Widgets &p, int pos, int n) {
  const x11test::Geometry g = x11test::geometry_of(d, p.list);
  click_at(d, p.list, 30, static_cast<int>((pos + 0.5) * g.h / n));
}

// The share of the pixels of a window's part on the screen that differ from
// its most common pixel (read from the root window, so that a window that
// reaches past the screen's edge can be looked at too).
double ink(Display *d, Window w) {
  const x11test::Geometry g = x11test::geometry_of(d, w);
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  const int x0 = std::max(g.x, 0), y0 = std::max(g.y, 0);
  const int x1 = std::min(g.x + g.w, sw), y1 = std::min(g.y + g.h, sh);
  if (x1 <= x0 || y1 <= y0) return 0.0;
  XSync(d, False);
  XImage *img = XGetImage(d, DefaultRootWindow(d), x0, y0, static_cast<unsigned>(x1 - x0),
                          static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (!img) return 0.0;
  std::map<unsigned long, long> count;
  for (int y = 0; y < y1 - y0; y += 2)
    for (int x = 0; x < x1 - x0; x += 2) ++count[XGetPixel(img, x, y)];
  XDestroyImage(img);
  long most = 0, all = 0;
  for (const auto &c : count) {
    most = std::max(most, c.second);
    all += c.second;
  }
  return all ? 1.0 - static_cast<double>(most) / all : 0.0;
}

// A started korman with the test's display connection and its window.
class Started {
 public:
  Started(const std::vector<std::string> &args, const std::string &log) : log_(log) {
    // A faulty contents entry asks on the terminal: give it no input.
    std::FILE *in = std::freopen("/dev/null", "r", stdin);
    (void)in;
    prog_ = std::make_unique<tooltest::Background>(kKorman, args, log);
    d_ = XOpenDisplay(nullptr);
  }
  ~Started() {
    if (d_) XCloseDisplay(d_);
  }
  Display *display() const { return d_; }
  tooltest::Background &prog() { return *prog_; }
  std::string log() const { return tooltest::slurp(log_); }
  // Waits for the main window and finds its widgets.
  bool window(Widgets &p) {
    Window top = 0;
    if (!d_ || !wait_for([&] {
          const std::vector<Window> w = titled(d_, "korman");
          top = w.empty() ? 0 : w.front();
          return top != 0 && children(d_, top).size() == 1;
        }))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return find_widgets(d_, top, p);
  }

 private:
  std::string log_;
  std::unique_ptr<tooltest::Background> prog_;
  Display *d_ = nullptr;
};

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

struct LayoutCase {
  int screen;
  bool small_option;
  int main_w, main_h, list_w, text_w;
};

class KormanLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(KormanLayout, WindowHasTitleAndLayoutSizes) {
  const LayoutCase &c = GetParam();
  ASSERT_TRUE(use_screen(c.screen)) << "Xvfb did not start";
  Manual m;
  std::vector<std::string> args;
  if (c.small_option) args.push_back("-s");
  Started k(args, m.path() + "/log.txt");
  Widgets p;
  ASSERT_TRUE(k.window(p)) << k.log();
  Display *d = k.display();
  const x11test::Geometry top = x11test::geometry_of(d, p.top);
  EXPECT_EQ(top.w, c.main_w);
  EXPECT_EQ(top.h, c.main_h);
  EXPECT_EQ(x11test::geometry_of(d, p.list_sw).w, c.list_w);
  // The text keeps its width beside its vertical scroll bar, give or take
  // the few pixels that the row-column's spacing takes from it.
  EXPECT_NEAR(x11test::geometry_of(d, p.text).w, c.text_w, 5);
  // The list is left of the text, both under the menu bar.
  EXPECT_LT(x11test::geometry_of(d, p.list_sw).x, x11test::geometry_of(d, p.text_sw).x);
  // Chapter 0 is shown, and the window is drawn.
  EXPECT_EQ(shown_text(d, p), file_from("kap0.txt", ""));
  EXPECT_GT(ink(d, p.text), 0.01);
  EXPECT_GT(ink(d, p.list_sw), 0.01);
  EXPECT_TRUE(k.prog().running());
  EXPECT_EQ(k.log(), "");
}

INSTANTIATE_TEST_SUITE_P(Korman, KormanLayout,
                         ::testing::Values(LayoutCase{800, false, 785, 470, 185, 570},
                                           LayoutCase{801, false, 950, 550, 230, 690},
                                           LayoutCase{1280, false, 950, 550, 230, 690},
                                           LayoutCase{1280, true, 785, 470, 185, 570}),
                         [](const ::testing::TestParamInfo<LayoutCase> &i) {
                           return std::to_string(i.param.screen) +
                                  (i.param.small_option ? "_s" : "");
                         });

// ---------------------------------------------------------------------------
// Contents selection, help dialog, quit
// ---------------------------------------------------------------------------

TEST(KormanWindow, SelectionShowsTheParagraphToTheFilesEnd) {
  ASSERT_TRUE(use_screen(1280));
  Manual m;
  Started k({}, m.path() + "/log.txt");
  Widgets p;
  ASSERT_TRUE(k.window(p)) << k.log();
  Display *d = k.display();
  const int n = 32;  // entries of the fixture contents
  struct Pick {
    int pos;
    const char *file, *key;
  };
  for (const Pick &pick : {Pick{5, "kap3.txt", "3.2 "}, Pick{15, "kap6_2.txt", "6.11 "},
                           Pick{13, "kap6.txt", "6.2.3 "}, Pick{10, "kap6.txt", ""},
                           Pick{0, "kap0.txt", ""}, Pick{14, "kap6_1.txt", "6.5 "}}) {
    select_item(d, p, pick.pos, n);
    std::string shown;
    const std::string want = file_from(pick.file, pick.key);
    EXPECT_TRUE(wait_for([&] { return (shown = shown_text(d, p)) == want; }, 5000))
        << pick.file << " from '" << pick.key << "':\n"
        << shown;
  }
  EXPECT_EQ(k.log(), "");
  EXPECT_TRUE(k.prog().running());
}

TEST(KormanWindow, EntriesWithoutTheirParagraphAndFaultyEntries) {
  ASSERT_TRUE(use_screen(1280));
  Manual m;
  // 3.9 is no paragraph of kap3.txt: the file from its first line. 3.14 is
  // refused and asked for on the terminal, whose input has ended: the text
  // stays. B.2 is keyed by its letter.
  m.put("contents.txt",
        "Contents\n========\n3.9      Missing\n  3.14   Refused\nB.2      Warnings\n");
  Started k({}, m.path() + "/log.txt");
  Widgets p;
  ASSERT_TRUE(k.window(p)) << k.log();
  Display *d = k.display();
  select_item(d, p, 0, 3);
  std::string shown;
  EXPECT_TRUE(wait_for([&] { return (shown = shown_text(d, p)) == file_from("kap3.txt", ""); }))
      << shown;
  select_item(d, p, 2, 3);
  EXPECT_TRUE(wait_for([&] { return (shown = shown_text(d, p)) == file_from("appb.txt", "B.2 "); }))
      << shown;
  select_item(d, p, 1, 3);
  EXPECT_TRUE(wait_for([&] {
    return k.log().find("      Give paragraph, ? or q: ") != std::string::npos;
  })) << k.log();
  EXPECT_EQ(k.log(), " >>>> Paragraph 3.14 doesn't exist!\n      Give paragraph, ? or q: ");
  EXPECT_EQ(shown_text(d, p), file_from("appb.txt", "B.2 "));
  EXPECT_TRUE(k.prog().running());
}

TEST(KormanWindow, HelpOpensADialogThatCloseCloses) {
  ASSERT_TRUE(use_screen(1280));
  Manual m;
  Started k({}, m.path() + "/log.txt");
  Widgets p;
  ASSERT_TRUE(k.window(p)) << k.log();
  Display *d = k.display();
  const x11test::Geometry hb = x11test::geometry_of(d, p.help_button);
  click_at(d, p.help_button, hb.w / 2, hb.h / 2);
  Window dialog = 0;
  ASSERT_TRUE(wait_for([&] {
    for (Window w : titled(d, "korman"))
      if (w != p.top) dialog = w;
    return dialog != 0;
  }));
  const x11test::Geometry g = x11test::geometry_of(d, dialog);
  // The usage lines need room: eight lines of the help font.
  EXPECT_GT(g.w, 300);
  EXPECT_GT(g.h, 150);
  EXPECT_TRUE(wait_for([&] { return ink(d, dialog) > 0.01; }));
  // "Close", the only button, stands in the middle under the message.
  click_at(d, dialog, g.w / 2, g.h - 32);
  EXPECT_TRUE(wait_for([&] { return titled(d, "korman").size() == 1; }));
  EXPECT_TRUE(k.prog().running());
}

TEST(KormanWindow, QuitEndsWithStatusZero) {
  ASSERT_TRUE(use_screen(1280));
  Manual m;
  Started k({}, m.path() + "/log.txt");
  Widgets p;
  ASSERT_TRUE(k.window(p)) << k.log();
  Display *d = k.display();
  const x11test::Geometry eb = x11test::geometry_of(d, p.exit_button);
  click_at(d, p.exit_button, eb.w / 2, eb.h / 2);
  std::vector<Window> menus;
  ASSERT_TRUE(wait_for([&] { return !(menus = untitled_shown(d, 10)).empty(); }));
  const x11test::Geometry mg = x11test::geometry_of(d, menus.front());
  click_at(d, menus.front(), mg.w / 2, mg.h / 2);
  EXPECT_EQ(k.prog().wait(10000), 0);
}

TEST(KormanWindow, ContentsKeepTwoHundredEntries) {
  ASSERT_TRUE(use_screen(1280));
  Manual m;
  std::string contents = "Contents\n========\n";
  for (int i = 1; i <= 201; ++i) contents += "3.2 entry " + std::to_string(i) + "\n";
  m.put("contents.txt", contents);
  Started k({}, m.path() + "/log.txt");
  Widgets p;
  ASSERT_TRUE(k.window(p)) << k.log();
  EXPECT_EQ(k.log(), " <<<< Too many records in contents.txt!\n");
  // The window works with the entries it kept.
  Display *d = k.display();
  select_item(d, p, 0, 200);
  std::string shown;
  EXPECT_TRUE(wait_for([&] { return (shown = shown_text(d, p)) == file_from("kap3.txt", "3.2 "); }))
      << shown;
}

TEST(KormanWindow, MissingContentsOrEmptyChapterZeroEndWithStatusOne) {
  ASSERT_TRUE(use_screen(1280));
  {
    Manual m;
    std::filesystem::remove(m.path() + "/man/contents.txt");
    const tooltest::Result r = tooltest::run(kKorman, {}, "", 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " <<<< Cannot find file " + m.path() + "/man/contents.txt!\n");
  }
  {
    Manual m;
    m.put("kap0.txt", "");
    const tooltest::Result r = tooltest::run(kKorman, {}, "", 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " <<<< The file kap0.txt is empty!\n");
  }
  {
    Manual m;
    m.put("contents.txt", "Contents\n========\n\n\n");
    const tooltest::Result r = tooltest::run(kKorman, {}, "", 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " <<<< No entries in contents.txt!\n");
  }
}

TEST(KormanWindow, FontThatDoesNotExistIsReportedAndTheDefaultServes) {
  ASSERT_TRUE(use_screen(1280));
  Manual m;
  Started k({"-F=*no-such-font*"}, m.path() + "/log.txt");
  Widgets p;
  ASSERT_TRUE(k.window(p)) << k.log();
  EXPECT_EQ(k.log(), " <<<< Font *no-such-font* doesn't exist!\n");
  EXPECT_EQ(shown_text(k.display(), p), file_from("kap0.txt", ""));
}

TEST(KormanWindow, WithoutADisplayTheTerminalTakesOver) {
  Manual m;
  setenv("DISPLAY", ":9999", 1);
  const tooltest::Result r = tooltest::run(kKorman, {}, "q\n", 20);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.compare(0, 48, "                        KORVAL Manual: Contents\n"), 0) << r.out;
}

}  // namespace
