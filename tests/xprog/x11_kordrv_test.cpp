// kordrv's window under a private Xvfb. Stub programs first on the search
// path record the words they are started with (NUL-separated, one file per
// program); the test presses the window's toggles, lists, scales and the
// file selection box through XTest, types names with xdotool, and compares
// what each stub received with kordrv::command() for the same settings and,
// for some routes, with literal word lists. It also looks at the layout on
// a small and a normal screen, the warning dialogs, Help and Exit, and runs
// the real plot-file driver once, judged by ghostscript.
// GoogleTest first: Xlib's macros (None, Bool, ...) would clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "drvw_cmd.h"
#include "korval.h"
#include "x11_tool.h"

namespace {

using Words = std::vector<std::string>;
using namespace x11test;

// The viewable children of w, top to bottom, then left to right.
std::vector<Window> shown_children(Display *d, Window w) {
  std::vector<Window> out;
  for (Window c : children(d, w)) {
    if (geometry_of(d, c).viewable) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [&](Window a, Window b) {
    const Geometry ga = geometry_of(d, a), gb = geometry_of(d, b);
    return ga.y != gb.y ? ga.y < gb.y : ga.x < gb.x;
  });
  return out;
}

// xdotool with its arguments (no shell); true when it succeeded.
bool xdotool(const Words &args) {
  const tooltest::Result r = tooltest::run("/usr/bin/xdotool", args, "", 30);
  return r.status == 0;
}

// The words of a command line as the POSIX shell splits them: blanks
// separate words, single quotes keep everything up to the next one, a
// backslash outside quotes keeps the next character.
Words shell_words(const std::string &cmd) {
  Words out;
  std::string w;
  bool in_word = false;
  for (size_t i = 0; i < cmd.size(); ++i) {
    const char c = cmd[i];
    if (c == '\'') {
      const size_t end = cmd.find('\'', i + 1);
      w += cmd.substr(i + 1, end - i - 1);
      i = end == std::string::npos ? cmd.size() : end;
      in_word = true;
    } else if (c == '\\' && i + 1 < cmd.size()) {
      w += cmd[++i];
      in_word = true;
    } else if (c == ' ') {
      if (in_word) out.push_back(w);
      w.clear();
      in_word = false;
    } else {
      w += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(w);
  return out;
}

std::string joined(const Words &w) {
  std::string s;
  for (const std::string &x : w) s += "[" + x + "]";
  return s;
}

// The window of kordrv and the parts the test presses.
struct Kordrv {
  Display *d;
  Window shell = 0;
  Window exit = 0, help = 0;        // menu bar buttons
  Window columns[3] = {0, 0, 0};    // the three row-columns
  std::vector<Window> formats;      // the nine format toggles
  Window fsb = 0, selection = 0;    // file selection box and its text field
  Window files = 0;                 // the scrolled window of its file list
  Window devices = 0, colours = 0;  // scrolled windows of the two lists
  Window cout = 0, cvfile = 0;      // the two text fields
  Window xwin = 0, ywin = 0, page1 = 0, pages = 0, scale = 0;
  Window del = 0, rev = 0, backs = 0;
  std::vector<Window> rotation;  // AUTOMATIC, ROTATE, NOROTATE
  Window device_label = 0;

  explicit Kordrv(Display *dpy) : d(dpy) {}

  bool find() {
    shell = 0;
    for (Window w : tops(d, "kordrv")) {
      if (geometry_of(d, w).w > 100) shell = w;
    }
    if (!shell) return false;
    const std::vector<Window> s = shown_children(d, shell);
    if (s.size() != 1) return false;
    const std::vector<Window> main = shown_children(d, s[0]);  // menu bar, frame
    if (main.size() != 2) return false;
    std::vector<Window> bar = shown_children(d, main[0]);
    if (bar.size() != 2) return false;
    exit = bar[0];
    help = bar[1];
    const std::vector<Window> frame = shown_children(d, main[1]);
    if (frame.size() != 1) return false;
    std::vector<Window> cols = shown_children(d, frame[0]);
    if (cols.size() != 3) return false;
    std::sort(cols.begin(), cols.end(),
              [&](Window a, Window b) { return geometry_of(d, a).x < geometry_of(d, b).x; });
    std::copy(cols.begin(), cols.end(), columns);
    const std::vector<Window> c1 = shown_children(d, cols[0]);
    const std::vector<Window> c2 = shown_children(d, cols[1]);
    const std::vector<Window> c3 = shown_children(d, cols[2]);
    if (c1.size() != 3 || c2.size() != 10 || c3.size() != 8) return false;
    formats = shown_children(d, c1[1]);
    fsb = c1[2];
    // The box's own windows: two text fields (filter, selection) and two
    // scrolled lists (directories, files); its buttons are gadgets.
    std::vector<Window> texts, lists;
    for (Window w : shown_children(d, fsb)) (geometry_of(d, w).h < 60 ? texts : lists).push_back(w);
    if (texts.size() != 2 || lists.size() != 2) return false;
    selection = texts[1];
    files = geometry_of(d, lists[0]).x > geometry_of(d, lists[1]).x ? lists[0] : lists[1];
    device_label = c2[0];
    devices = c2[1];
    cout = c2[3];
    xwin = c2[4];
    page1 = c2[5];
    del = c2[6];
    rev = c2[7];
    backs = c2[8];
    scale = c2[9];
    colours = c3[1];
    cvfile = c3[3];
    ywin = c3[4];
    pages = c3[5];
    rotation = shown_children(d, c3[7]);
    return formats.size() == 9 && rotation.size() == 3;
  }

  // The OK and Cancel buttons of the file selection box: the first and the
  // last of its bottom row, below the selection field.
  void press_ok() {
    const Geometry f = geometry_of(d, fsb), s = geometry_of(d, selection);
    press(d, f.x + f.w / 6, (s.y + s.h + f.y + f.h) / 2 + 6);
  }
  void press_cancel() {
    const Geometry f = geometry_of(d, fsb), s = geometry_of(d, selection);
    press(d, f.x + 5 * f.w / 6, (s.y + s.h + f.y + f.h) / 2 + 6);
  }

  // Replaces the text of a text field by text.
  bool type_into(Window field, const std::string &text) {
    const Geometry g = geometry_of(d, field);
    press(d, g.x + g.w - 10, g.y + g.h / 2);
    if (!xdotool({"key", "--delay", "2", "End"})) return false;
    if (!xdotool({"key", "--delay", "1", "--repeat", "120", "BackSpace"})) return false;
    if (!text.empty() && !xdotool({"type", "--delay", "4", "--", text})) return false;
    pause_ms(100);
    return true;
  }

  // Types a file name into the selection field and presses OK.
  bool confirm(const std::string &file) {
    if (!type_into(selection, file)) return false;
    press_ok();
    return true;
  }

  // Presses item k (from 0) of the list of n items in scrolled window sw,
  // scrolling with the arrows of its vertical scroll bar until it shows.
  bool choose(Window sw, int k, int n, int times = 1) {
    std::vector<Window> parts = children(d, sw);
    Window clip = 0, bar = 0;
    for (Window w : parts) {
      const Geometry g = geometry_of(d, w);
      if (g.w < 30 && g.h > 40) bar = w;
      if (g.w > 40 && g.h > 40) clip = w;
    }
    if (!clip || !bar) return false;
    if (children(d, clip).empty()) {
      // The file selection box's lists scroll themselves: the list is the
      // scrolled window's child, its first item at the top.
      if (k != 0) return false;
      const Geometry l = geometry_of(d, clip);
      press(d, l.x + 20, l.y + 12, times);
      return true;
    }
    const Window list = children(d, clip)[0];
    for (int tries = 0; tries < 60; ++tries) {
      const Geometry l = geometry_of(d, list), c = geometry_of(d, clip), b = geometry_of(d, bar);
      const int y = l.y + (2 * k + 1) * l.h / (2 * n);
      if (y >= c.y + 6 && y <= c.y + c.h - 6) {
        press(d, l.x + 30, y, times);
        return true;
      }
      press(d, b.x + b.w / 2, y > c.y ? b.y + b.h - 6 : b.y + 6);
    }
    return false;
  }

  // Moves a scale's slider by n pages by pressing the trough at its end.
  void scale_pages(Window scale_window, int n) {
    const std::vector<Window> sb = children(d, scale_window);
    if (sb.empty()) return;
    const Geometry g = geometry_of(d, sb[0]);
    for (int i = 0; i < std::abs(n); ++i) {
      press(d, n > 0 ? g.x + g.w - 12 : g.x + 12, g.y + g.h / 2);
      pause_ms(60);
    }
  }
};

// The warning and status dialogs of kordrv ("kordrv", a child of the file
// selection box) and the help dialog.
std::vector<Window> messages(Display *d) { return tops(d, "kordrv_popup"); }
std::vector<Window> helps(Display *d) { return tops(d, "helpbox_popup"); }

// Presses the only button of a message dialog, in the middle of its
// bottom row.
void press_dialog_button(Display *d, Window dialog) {
  const Geometry g = geometry_of(d, dialog);
  press(d, g.x + g.w / 2, g.y + g.h - 30);
}

// A working and installation directory with stub programs first on PATH,
// a device.dat of its own and small files of each kind.
class Stubs : public TempDir {
 public:
  static constexpr const char *kPrograms[] = {"kordrv_nw", "korhpj", "korgif", "kortif", "korimg"};
  explicit Stubs(const std::string &device_dat) {
    const std::string bin = path() + "/bin";
    std::filesystem::create_directory(bin);
    for (const char *p : kPrograms) {
      const std::string stub = bin + "/" + p;
      // The words go to a file beside it, moved into place whole.
      std::string script = "#!/bin/sh\nd='" + path() + "'\n";
      script += "printf '%s\\0' \"$@\" > \"$d/.rec.$$\" && mv \"$d/.rec.$$\" \"$d/";
      script += std::string(p) + ".args\"\n";
      script += "if [ -f \"$d/stub_exit\" ]; then exit \"$(cat \"$d/stub_exit\")\"; fi\nexit 0\n";
      tooltest::spit(stub, script);
      chmod(stub.c_str(), 0755);
    }
    old_path_ = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + old_path_).c_str(), 1);
    tooltest::spit(path() + "/device.dat", device_dat);
    for (const auto &f : kFiles) tooltest::spit(path() + "/" + f.first, f.second);
  }
  ~Stubs() { setenv("PATH", old_path_.c_str(), 1); }

  // Small files of each kind: only their first bytes matter to kordrv.
  inline static const std::vector<std::pair<std::string, std::string>> kFiles = {
      {"plot.met", "VORMIX test plot\n"},
      {"plot.cgm", std::string("\0!\0\0", 4) + "cgm"},
      {"plot.hpg", " SP1;PU0,0;PD100,100;\n"},
      {"plot.psc", "%!PS-Adobe-3.0\n%%EOF\n"},
      {"pic.gif", "GIF89a\1\0\1\0"},
      {"pic.tif", std::string("II*\0\10\0\0\0", 8)},
      {"pic.img", "!Bitmap 2 2\n"},
  };
  std::string file(const std::string &name) const { return path() + "/" + name; }

  // The words a stub was last started with, once it ran (empty when it did
  // not within ms); the record is removed.
  Words words(const char *program, int ms = 8000) const {
    const std::string rec = path() + "/" + program + ".args";
    Words w;
    if (!wait_for([&] { return tooltest::exists(rec); }, ms)) return w;
    const std::string text = slurp(rec);
    std::filesystem::remove(rec);
    std::string cur;
    for (char c : text) {
      if (c == '\0') {
        w.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return w;
  }
  // True when no stub ran at all.
  bool none_ran() const {
    for (const char *p : kPrograms) {
      if (tooltest::exists(path() + "/" + p + ".args")) return false;
    }
    return true;
  }
  void exit_with(int status) const {
    const std::string f = path() + "/stub_exit";
    if (status == 0) {
      std::filesystem::remove(f);
    } else {
      tooltest::spit(f, std::to_string(status) + "\n");
    }
  }
  std::string log() const { return slurp(path() + "/kordrv.log"); }

 private:
  std::string old_path_;
};

// Two printer records (one whose name kordrv_nw would read as its option
// DEL) between the screen and the conversion entries.
const char *const kDeviceDat =
    "! printers of the test\n"
    "HPJ550\n"
    "HPGL 2100 2970\n"
    "exec true %\n"
    "exec true %\n"
    "-\n"
    "DELX\n"
    "POST\n"
    "exec true %\n"
    "exec true %\n"
    "-\n";

// kordrv started in the background with its window found.
struct Started {
  tooltest::Background prog;
  Kordrv win;
  bool ok = false;
  Started(Display *d, const std::string &log, const Words &args = {})
      : prog(KORVAL_PROGRAM, args, log), win(d) {
    ok = wait_for([&] { return win.find(); }, 15000);
    pause_ms(300);
  }
};

// The position of an entry in the device list.
int item_of(const std::vector<std::string> &items, const std::string &keyword) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (kordrv::device_keyword(items[i]) == keyword) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Routes: each file kind, devices, toggles, scales and names
// ---------------------------------------------------------------------------
// One step of a run: what the test does in the window before it confirms a
// file, how the settings change by it, and what the started program must
// receive.
struct Route {
  const char *what;
  std::function<void(Kordrv &, kordrv::Run &)> act;  // presses in the window
  std::string file;                                  // file to confirm ("" : act does it)
  int kind;
  Words literal;  // the expected words after the program name ({}: only command())
};

TEST(KordrvWindow, RoutesStartTheirProgramsWithTheirWords) {
  Server x(1280, 1024);
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  Display *d = x.display();
  Stubs s(kDeviceDat);
  const std::vector<std::string> items = kordrv::get_items();
  ASSERT_EQ(items.size(), 12u);
  EXPECT_EQ(items[2], "HPJ550");
  EXPECT_EQ(items[3], "DELX");
  const int n = static_cast<int>(items.size());
  tooltest::spit(s.file("tab.vlt"), "0.0 0.0 0.0\n1.0 1.0 1.0\n0.5 0.5 0.5\n");

  Started r(d, s.path() + "/kordrv.log");
  ASSERT_TRUE(r.ok) << s.log();
  const std::string met = s.file("plot.met");
  const std::string cgm = s.file("plot.cgm");

  auto device = [&](const char *key) {
    return [&, key](Kordrv &w, kordrv::Run &run) {
      ASSERT_TRUE(w.choose(w.devices, item_of(items, key), n)) << key;
      run.cdev = key;
    };
  };
  const std::vector<Route> routes = {
      {"defaults", [](Kordrv &, kordrv::Run &) {}, "plot.met", kordrv::kVormix, {met, "CONS"}},
      {"CGM on XWIN with DELETE, REVERSE and the scales",
       [&](Kordrv &w, kordrv::Run &run) {
         device("XWIN")(w, run);
         press_middle(d, w.del);
         press_middle(d, w.rev);
         run.istat = run.irevsc = 1;
         // A press in a scale's trough moves it by a tenth of its range.
         w.scale_pages(w.scale, -3);
         run.xsclfc = 0.4f;
         w.scale_pages(w.xwin, 5);
         run.nxwin = 640;
         w.scale_pages(w.ywin, 3);
         run.nywin = 384;
         w.scale_pages(w.page1, 1);
         run.npage1 = 10;
         w.scale_pages(w.pages, -1);
         run.npages = 91;
       },
       "plot.cgm",
       kordrv::kCgm,
       {cgm, "XWIN", "DEL", "REV", "S=0.400000", "P=10", "N=91", "WS=640,384"}},
      {"HPGL on a printer of device.dat: korhpj without its rejected words",
       [&](Kordrv &w, kordrv::Run &run) {
         device("HPJ550")(w, run);
         press_middle(d, w.backs);
         run.ibacks = 1;
         press_middle(d, w.rotation[1]);
         run.irotmd = 1;
         ASSERT_TRUE(w.choose(w.colours, 2, 9));  // RAINBOW
         run.cvlt = "RAIN";
         ASSERT_TRUE(w.type_into(w.cout, "out.file"));
         run.cout = "out.file";
         run.iout = 1;
       },
       "plot.hpg",
       kordrv::kHpgl,
       {s.file("plot.hpg"), "HPJ550", "DEL", "REV", "F=out.file", "RAIN", "ROT", "S=0.400000"}},
      {"PostScript converted: every word",
       device("POST"),
       "plot.psc",
       kordrv::kPostScript,
       {s.file("plot.psc"), "POST", "DEL", "REV", "-BS", "F=out.file", "RAIN", "ROT", "S=0.400000",
        "P=10", "N=91", "WS=640,384"}},
      {"GIF picked from the file list after the GIF format toggle",
       [&](Kordrv &w, kordrv::Run &run) {
         device("TIFF")(w, run);
         press_middle(d, w.rotation[2]);
         run.irotmd = 2;
         press_middle(d, w.formats[6]);  // "GIF": the box lists *.gif only
         pause_ms(400);
         run.cfil = s.file("pic.gif");
         ASSERT_TRUE(w.choose(w.files, 0, 1, 2));  // a double click confirms it
       },
       "",
       kordrv::kGif,
       {s.file("pic.gif"), "TIFF", "F=out.file"}},
      {"TIFF: kortif gets NOR but no ROT",
       [](Kordrv &, kordrv::Run &) {},
       "pic.tif",
       kordrv::kTiff,
       {s.file("pic.tif"), "TIFF", "DEL", "F=out.file", "NOR"}},
      {"image file with a colour table file: V= replaces the keyword",
       [&](Kordrv &w, kordrv::Run &run) {
         device("IMAG")(w, run);
         ASSERT_TRUE(w.type_into(w.cvfile, s.file("tab.vlt")));
         run.cvfile = s.file("tab.vlt");
         run.iclrtb = 1;
       },
       "pic.img",
       kordrv::kImage,
       {s.file("pic.img"), "IMAG", "DEL", "REV", "-BS", "F=out.file", "V=" + s.file("tab.vlt"),
        "NOR"}},
      {"a name with a leading '-', a blank, a semicolon and a quote",
       [&](Kordrv &w, kordrv::Run &run) {
         device("CONS")(w, run);
         press_middle(d, w.del);
         press_middle(d, w.rev);
         press_middle(d, w.backs);
         run.istat = run.irevsc = run.ibacks = 0;
         press_middle(d, w.rotation[0]);
         run.irotmd = 0;
         ASSERT_TRUE(w.choose(w.colours, 0, 9));
         run.cvlt = "Defa";
         ASSERT_TRUE(w.type_into(w.cvfile, ""));
         run.cvfile.clear();
         run.iclrtb = 0;
         ASSERT_TRUE(w.type_into(w.cout, ""));
         run.cout.clear();
         run.iout = 0;
         w.scale_pages(w.scale, 3);
         run.xsclfc = 1.0f;
         tooltest::spit(s.file("-odd name;'q.met"), "plot\n");
       },
       "-odd name;'q.met",
       kordrv::kVormix,
       {"./-odd name;'q.met", "CONS", "P=10", "N=91", "WS=640,384"}},
  };

  kordrv::Run run;
  for (const Route &rt : routes) {
    SCOPED_TRACE(rt.what);
    rt.act(r.win, run);
    if (::testing::Test::HasFatalFailure()) return;
    if (!rt.file.empty()) {
      const bool relative = rt.file[0] == '-';
      run.cfil = relative ? rt.file : s.file(rt.file);
      ASSERT_TRUE(r.win.confirm(run.cfil));
    }
    const Words want = shell_words(kordrv::command(run, rt.kind));
    ASSERT_FALSE(want.empty());
    const Words got = s.words(want[0].c_str());
    EXPECT_EQ(joined(got), joined(Words(want.begin() + 1, want.end())))
        << "program " << want[0] << "\n"
        << s.log();
    EXPECT_EQ(joined(got), joined(rt.literal));
    // A program that succeeded leaves no dialog, and nothing else ran.
    pause_ms(300);
    EXPECT_TRUE(messages(d).empty());
    EXPECT_TRUE(s.none_ran());
  }
  EXPECT_TRUE(r.prog.running());
}

// ---------------------------------------------------------------------------
// Dialogs: unreadable files, refused names, bad colour tables, a failing
// program
// ---------------------------------------------------------------------------
TEST(KordrvWindow, WarningsRunNothingAndAFailedProgramIsReported) {
  Server x(1280, 1024);
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  Display *d = x.display();
  Stubs s(kDeviceDat);
  const std::vector<std::string> items = kordrv::get_items();
  const int n = static_cast<int>(items.size());
  Started r(d, s.path() + "/kordrv.log");
  ASSERT_TRUE(r.ok) << s.log();
  Kordrv &w = r.win;

  // Shows one dialog, closes it; its width, 0 when none came.
  auto one_dialog = [&]() {
    if (!wait_for([&] { return messages(d).size() == 1; })) return 0;
    const Window m = messages(d)[0];
    EXPECT_EQ(x11test::title_of(d, m), "kordrv");
    const int width = geometry_of(d, m).w;
    press_dialog_button(d, m);
    EXPECT_TRUE(wait_for([&] { return messages(d).empty(); }));
    return width;
  };

  // A missing file, an empty one and a directory: "Can't open file!".
  tooltest::spit(s.file("empty.met"), "");
  int cant_open = 0;
  for (const std::string &f : {s.file("missing.met"), s.file("empty.met"), s.path() + "/"}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(w.confirm(f));
    const int width = one_dialog();
    EXPECT_GT(width, 0);
    if (cant_open == 0) cant_open = width;
    EXPECT_EQ(width, cant_open);  // the same short text each time
  }

  // Refused: a name over 60 characters, and a device record whose name
  // kordrv_nw would read as its option DEL. Their texts are longer than
  // "Can't open file!".
  const std::string long_name = s.file(std::string(61, 'n') + ".met");
  tooltest::spit(long_name, "plot\n");
  ASSERT_TRUE(w.confirm(long_name));
  EXPECT_GT(one_dialog(), cant_open);
  ASSERT_TRUE(w.choose(w.devices, item_of(items, "DELX"), n));
  ASSERT_TRUE(w.confirm(s.file("plot.met")));
  EXPECT_GT(one_dialog(), cant_open);

  // Colour table files that cannot be opened or hold 257 records.
  ASSERT_TRUE(w.choose(w.devices, item_of(items, "CONS"), n));
  std::string many;
  for (int i = 0; i < 257; ++i) many += "0.5 0.5 0.5\n";
  tooltest::spit(s.file("many.vlt"), many);
  std::vector<int> table_widths;
  for (const std::string &t : {s.file("none.vlt"), s.file("many.vlt")}) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(w.type_into(w.cvfile, t));
    ASSERT_TRUE(w.confirm(s.file("plot.met")));
    table_widths.push_back(one_dialog());
    EXPECT_GT(table_widths.back(), cant_open);
  }
  // "Can't open Colour Table File!" is shorter than "Too many records in
  // Colour Table File!".
  EXPECT_LT(table_widths[0], table_widths[1]);
  ASSERT_TRUE(w.type_into(w.cvfile, ""));
  pause_ms(300);
  EXPECT_TRUE(s.none_ran());

  // A started program that ends with status 1: it ran, and a dialog says so.
  s.exit_with(1);
  ASSERT_TRUE(w.confirm(s.file("plot.met")));
  EXPECT_EQ(joined(s.words("kordrv_nw")), joined({s.file("plot.met"), "CONS"}));
  EXPECT_GT(one_dialog(), cant_open);
  // With status 0 again: no dialog.
  s.exit_with(0);
  ASSERT_TRUE(w.confirm(s.file("plot.met")));
  EXPECT_EQ(joined(s.words("kordrv_nw")), joined({s.file("plot.met"), "CONS"}));
  pause_ms(500);
  EXPECT_TRUE(messages(d).empty());

  // Cancel of the file selection box ends kordrv with status 0.
  w.press_cancel();
  EXPECT_EQ(r.prog.wait(8000), 0) << s.log();
}

// ---------------------------------------------------------------------------
// Help and Exit
// ---------------------------------------------------------------------------
TEST(KordrvWindow, HelpOpensItsDialogAndQuitEnds) {
  Server x(1280, 1024);
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  Display *d = x.display();
  Stubs s(kDeviceDat);
  Started r(d, s.path() + "/kordrv.log");
  ASSERT_TRUE(r.ok) << s.log();

  press_middle(d, r.win.help);
  ASSERT_TRUE(wait_for([&] { return helps(d).size() == 1; }));
  const Window h = helps(d)[0];
  EXPECT_EQ(x11test::title_of(d, h), "kordrv");
  // Nine usage lines in a 14-pixel font.
  EXPECT_GT(geometry_of(d, h).h, 9 * 14);
  press_dialog_button(d, h);
  ASSERT_TRUE(wait_for([&] { return helps(d).empty(); }));
  EXPECT_TRUE(r.prog.running());

  press_middle(d, r.win.exit);
  ASSERT_TRUE(wait_for([&] { return menus(d).size() == 1; }));
  press_middle(d, menus(d)[0]);  // "Quit"
  EXPECT_EQ(r.prog.wait(8000), 0) << s.log();
  EXPECT_TRUE(s.none_ran());
}

// ---------------------------------------------------------------------------
// Layout on a small and a normal screen
// ---------------------------------------------------------------------------
struct Look {
  int list_height = 0;  // the scrolled windows of both lists
  int label_height = 0;
  Geometry shell;
  bool ok = false;
};

Look look_at(int width, int height, const Words &args) {
  Look l;
  Server x(width, height);
  if (!x.display()) return l;
  Display *d = x.display();
  Stubs s(kDeviceDat);
  Started r(d, s.path() + "/kordrv.log", args);
  if (!r.ok) return l;
  const Kordrv &w = r.win;
  const int dh = geometry_of(d, w.devices).h, ch = geometry_of(d, w.colours).h;
  l.list_height = dh == ch ? dh : -1;
  l.label_height = geometry_of(d, w.device_label).h;
  l.shell = geometry_of(d, w.shell);
  // Columns 2 and 3 stand 20 pixels right of the one before them.
  const Geometry c1 = geometry_of(d, w.columns[0]), c2 = geometry_of(d, w.columns[1]),
                 c3 = geometry_of(d, w.columns[2]);
  EXPECT_EQ(c2.x - (c1.x + c1.w), 20);
  EXPECT_EQ(c3.x - (c2.x + c2.w), 20);
  EXPECT_EQ(c1.y, c2.y);
  EXPECT_EQ(c1.y, c3.y);
  // Both scroll bars of a list are always shown.
  int bars = 0;
  for (Window c : children(d, w.devices)) bars += geometry_of(d, c).viewable ? 1 : 0;
  EXPECT_EQ(bars, 3);  // clip window and two bars
  l.ok = true;
  return l;
}

TEST(KordrvWindow, SmallAndNormalLayout) {
  const Look small = look_at(800, 600, {});
  const Look normal = look_at(1280, 1024, {});
  const Look asked = look_at(1280, 1024, {"-s"});
  const Look wider = look_at(801, 600, {});
  ASSERT_TRUE(small.ok && normal.ok && asked.ok && wider.ok);
  EXPECT_EQ(wider.list_height, 150);
  EXPECT_EQ(wider.label_height, normal.label_height);
  EXPECT_EQ(small.list_height, 120);
  EXPECT_EQ(asked.list_height, 120);
  EXPECT_EQ(normal.list_height, 150);
  // The label font is 12 pixels in the small layout, 14 in the normal one.
  EXPECT_LT(small.label_height, normal.label_height);
  EXPECT_EQ(small.label_height, asked.label_height);
  EXPECT_EQ(small.shell.w, asked.shell.w);
  EXPECT_EQ(small.shell.h, asked.shell.h);
  EXPECT_LT(small.shell.h, normal.shell.h);
  // The small window fits the small screen.
  EXPECT_LE(small.shell.w, 800);
  EXPECT_LE(small.shell.h, 600);
}

// ---------------------------------------------------------------------------
// The real plot-file driver
// ---------------------------------------------------------------------------
TEST(KordrvWindow, RealDriverTurnsAVormixFileIntoPostScript) {
  Server x(1280, 1024);
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  Display *d = x.display();
  tooltest::Install inst;
  const std::string tools = std::filesystem::path(KORVAL_KORDRV_NW).parent_path().string();
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (tools + ":" + old_path).c_str(), 1);

  // A VORMIX plot written by the library.
  metafl("VORM");
  setfil("drawing.met");
  korini();
  for (int i = 0; i < 10; ++i) line(100 + 200 * i, 100, 2800 - 200 * i, 2000);
  korfin();
  const std::string met = inst.path() + "/drawing.met";
  ASSERT_TRUE(tooltest::exists(met));
  ASSERT_EQ(kordrv::chkfil(met), kordrv::kVormix);

  const std::vector<std::string> items = kordrv::get_items();
  const int post = item_of(items, "POST");
  ASSERT_GE(post, 0);
  Started r(d, inst.path() + "/kordrv.log");
  ASSERT_TRUE(r.ok) << slurp(inst.path() + "/kordrv.log");
  ASSERT_TRUE(r.win.choose(r.win.devices, post, static_cast<int>(items.size())));
  ASSERT_TRUE(r.win.confirm(met));

  // The driver says which PostScript file it created; ghostscript must
  // accept it.
  const std::string log = inst.path() + "/kordrv.log";
  const std::string said = "' is created!";
  std::string ps;
  const bool found = wait_for(
      [&] {
        const std::string text = slurp(log);
        const size_t end = text.find(said);
        if (end == std::string::npos) return false;
        const size_t begin = text.rfind('\'', end - 1);
        if (begin == std::string::npos) return false;
        ps = inst.path() + "/" + text.substr(begin + 1, end - begin - 1);
        return true;
      },
      30000);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(found) << slurp(log);
  ASSERT_EQ(slurp(ps).rfind("%!PS-Adobe", 0), 0u) << ps;
  pause_ms(300);
  const tooltest::Result gs = tooltest::run(
      "/usr/bin/gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", ps}, "", 60);
  EXPECT_EQ(gs.status, 0) << gs.out;
  EXPECT_TRUE(messages(d).empty());
  EXPECT_TRUE(r.prog.running());
}

}  // namespace
