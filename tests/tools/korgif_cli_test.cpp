// korgif as a program: the command line, device resolution and output
// naming, printing through a stub print command, the PostScript image file
// line by line, the -i report and the exit status. Each test runs the built
// program in a temporary installation; the GIF files are built here byte by
// byte (literal codes, or a hand-written code stream) or written by PIL.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gif_fixtures.h"
#include "image_tools.h"
#include "korval.h"
#include "print_stub.h"
#include "tool_run.h"
#include "toolframe.h"

namespace {

using giffix::created;
using imgtest::version;
using tooltest::exists;
using tooltest::Install;
using tooltest::korgif;
using tooltest::lines_of;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;
using Args = std::vector<std::string>;

// No test may open a window: without a display the window route ends at
// once with the library's message.
[[maybe_unused]] const bool kNoDisplay = (unsetenv("DISPLAY"), true);
const std::string kNoWindow =
    " <<<< X-Window display cannot be opened!\n        **** STOP in KORINI ****\n";

void expect_run(const Result &r, int status, const std::string &out) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, out);
}

// The framed version box that -v prints at the end.
std::string version_box() { return imgtest::version_box("KORGIF"); }

// The files of the working directory, korval.log included.
std::set<std::string> listing() { return imgtest::listing(imgtest::kWithLog); }

// ---------------------------------------------------------------------------
// GIF files
// ---------------------------------------------------------------------------
struct Rgb {
  int r, g, b;
};
using Palette = std::vector<Rgb>;

struct GifImage {
  int w = 0, h = 0, x = 0, y = 0;
  std::vector<int> px;  // colour numbers, rows from the top
  Palette local;        // empty: no local colour table
  bool interlaced = false;
  int code_size = 0;  // 0: enough bits for the largest colour number, at least 2
};

struct GifFile {
  int sw = 0, sh = 0;  // logical screen
  Palette global;      // empty: no global colour table
  std::vector<GifImage> images;
  bool extension_between = false;  // a graphic control block before each later image
};

// The size field of a colour table: 2 << bits entries hold the palette.
int table_bits(size_t n) {
  int b = 0;
  while ((2u << b) < n) ++b;
  return b;
}

std::string table(const Palette &p) {
  std::string s;
  for (size_t i = 0; i < (2u << table_bits(p.size())); ++i) {
    const Rgb c = i < p.size() ? p[i] : Rgb{0, 0, 0};
    s += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  }
  return s;
}

// The pixels as literal codes only: a clear code before every clear - 2
// literals keeps the table below the next code width, so every code has
// code_size + 1 bits.
std::string literal_codes(const std::vector<int> &px, int cs) {
  const int clear = 1 << cs, width = cs + 1;
  std::vector<std::pair<int, int>> codes = {{clear, width}};
  int since = 0;
  for (int p : px) {
    if (since == clear - 2) {
      codes.push_back({clear, width});
      since = 0;
    }
    codes.push_back({p, width});
    ++since;
  }
  codes.push_back({clear + 1, width});
  return giffix::pack(codes);
}

std::string gif(const GifFile &f) {
  std::string s =
      giffix::logical_screen(f.sw, f.sh, f.global.empty() ? -1 : table_bits(f.global.size()));
  if (!f.global.empty()) s += table(f.global);
  for (size_t n = 0; n < f.images.size(); ++n) {
    const GifImage &im = f.images[n];
    if (n > 0 && f.extension_between) s += std::string("!\xF9\x04\0\0\0\0\0", 8);
    s += giffix::descriptor(
        im.x, im.y, im.w, im.h,
        (im.local.empty() ? 0 : 0x80 | table_bits(im.local.size())) | (im.interlaced ? 0x40 : 0));
    if (!im.local.empty()) s += table(im.local);
    int cs = im.code_size;
    if (cs == 0) {
      int top = 0;
      for (int p : im.px) top = std::max(top, p);
      for (cs = 2; (1 << cs) <= top;) ++cs;
    }
    s += static_cast<char>(cs);
    s += giffix::sub_blocks(literal_codes(im.px, cs));
  }
  return s + ';';
}

// A w by h image of a pattern of colour numbers below n.
GifImage pattern(int w, int h, int n) {
  GifImage im;
  im.w = w;
  im.h = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) im.px.push_back((x * 7 + y * 13 + x * y) % n);
  }
  return im;
}

// n colours whose sums leave every remainder by 3.
Palette colours(int n, int seed = 0) {
  Palette p;
  for (int i = 0; i < n; ++i) {
    p.push_back({(i * 5 + seed) % 256, (i * 11 + 3) % 256, (i * 17 + 7 + seed * 3) % 256});
  }
  return p;
}

// A GIF file of one image that fills its screen, with a global table.
std::string one_image(const GifImage &im, const Palette &pal) {
  GifFile f;
  f.sw = im.w;
  f.sh = im.h;
  f.global = pal;
  f.images = {im};
  return gif(f);
}

// Runs a Python snippet with PIL in the working directory: true when it
// ends with status 0.
bool python(const std::string &code) {
  spit("snippet.py", code);
  return tooltest::shell(imgtest::kPython + " snippet.py") == 0;
}

// ---------------------------------------------------------------------------
// PostScript image files
// ---------------------------------------------------------------------------
std::string hex2(int v) {
  static const char kHex[] = "0123456789ABCDEF";
  return {kHex[(v >> 4) & 0xF], kHex[v & 0xF]};
}

// The data of the window (x0, y0, w, h) of an image through a palette, as
// the file must hold them: colour numbers without an entry are black.
std::string expected_data(const GifImage &im, const Palette &pal, bool colour, int x0 = 0,
                          int y0 = 0, int w = -1, int h = -1) {
  if (w < 0) w = im.w;
  if (h < 0) h = im.h;
  std::string s;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const size_t i = static_cast<size_t>(im.px[static_cast<size_t>(y) * im.w + x]);
      const Rgb c = i < pal.size() ? pal[i] : Rgb{0, 0, 0};
      if (colour) {
        s += hex2(c.r) + hex2(c.g) + hex2(c.b);
      } else {
        s += hex2(static_cast<int>((c.r + c.g + c.b) / 3.0 + 0.5));
      }
    }
  }
  return s;
}

bool gs_accepts(const std::string &file) {
  return tooltest::shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + shell_quote(file) +
                         " >/dev/null 2>&1") == 0;
}

// Checks the frame of a PostScript image file of a w by h image (the
// header apart from the placement lines, the data lines of 80 upper-case
// hexadecimal digits but the last, the trailer) and that ghostscript takes
// it; returns the data digits.
std::string ps_data(const std::string &file, int w, int h, bool colour) {
  const std::vector<std::string> l = lines_of(slurp(file));
  const size_t head = colour ? 10 : 9;
  const size_t digits = static_cast<size_t>(w) * h * (colour ? 6 : 2);
  const size_t rows = (digits + 79) / 80;
  EXPECT_EQ(l.size(), head + rows + 1) << file;
  if (l.size() != head + rows + 1) return "";
  EXPECT_EQ(l[0], "%!PS-Adobe-2.0");
  EXPECT_EQ(l[2], "%%Creator: KORVAL  " + version());
  EXPECT_TRUE(
      std::regex_match(l[3], std::regex(R"(%%CreationDate: \d\d\.\d\d\.\d\d , \d\d:\d\d:\d\d)")))
      << l[3];
  EXPECT_EQ(l[4], "%%EndComments");
  EXPECT_EQ(l[5], "/picstr " + std::to_string(w) + " string def");
  if (colour) {
    EXPECT_EQ(l[8], "{currentfile picstr readhexstring pop} false 3");
    EXPECT_EQ(l[9], "colorimage");
  } else {
    EXPECT_EQ(l[8], "{currentfile picstr readhexstring pop} image");
  }
  std::string data;
  for (size_t i = head; i < head + rows; ++i) {
    const size_t want = i + 1 < head + rows ? 80 : digits - 80 * (rows - 1);
    EXPECT_EQ(l[i].size(), want) << file << " line " << i + 1;
    EXPECT_TRUE(std::regex_match(l[i], std::regex("[0-9A-F]*"))) << l[i];
    data += l[i];
  }
  EXPECT_EQ(l.back(), "grestore showpage");
  EXPECT_TRUE(gs_accepts(file)) << file;
  return data;
}

// Width and height of a TIFF file as tiffinfo reads it; "" when it cannot.
std::string tiff_size(const std::string &file) {
  int st = 0;
  const std::string out = run_command("tiffinfo " + shell_quote(file), &st);
  std::smatch m;
  if (st != 0 ||
      !std::regex_search(out, m, std::regex(R"(Image Width: (\d+) Image Length: (\d+))")))
    return "";
  return m[1].str() + "x" + m[2].str();
}

// ---------------------------------------------------------------------------
// The help text, with standard input held open
// ---------------------------------------------------------------------------
struct HelpRun {
  std::string before;   // the output until the program waits
  bool waited = false;  // it printed nothing more and kept running
  std::string after;    // the output after a RETURN
  int status = -1;
};

// Reads from fd until the text holds want or the deadline passes.
void read_until(int fd, std::string &text, const std::string &want, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  while (want.empty() || text.find(want) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    pollfd p = {fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    text.append(buf, static_cast<size_t>(n));
  }
}

HelpRun help_session() {
  HelpRun h;
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) return h;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[1]);
    close(out[0]);
    tooltest::exec_program(tooltest::kKorgif, {});
  }
  close(in[0]);
  close(out[1]);
  read_until(out[0], h.before, "Press RETURN to continue ... ", 10000);
  std::string more;
  read_until(out[0], more, "", 300);
  int st = 0;
  h.waited = more.empty() && waitpid(pid, &st, WNOHANG) == 0;
  signal(SIGPIPE, SIG_IGN);
  const ssize_t w = write(in[1], "\n", 1);
  (void)w;
  close(in[1]);
  h.after = more;
  read_until(out[0], h.after, "\x01", 10000);  // to the end of the output
  close(out[0]);
  kill(pid, SIGKILL);  // a no-op once it has ended
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) h.status = WEXITSTATUS(st);
  return h;
}

}  // namespace

// ===========================================================================
// Command line
// ===========================================================================

// 26 framed lines after an empty line; before line 23 the prompt, a read
// of standard input (the program waits for it) and two new lines.
TEST(KorgifCommandLine, HelpWithoutArgumentsWaitsForReturn) {
  Install in;
  const HelpRun h = help_session();
  EXPECT_EQ(h.status, 0);
  EXPECT_TRUE(h.waited) << "after the prompt: " << h.after;
  const std::string prompt = "\nPress RETURN to continue ... ";
  ASSERT_GE(h.before.size(), prompt.size() + 1);
  ASSERT_EQ(h.before.substr(h.before.size() - prompt.size()), prompt);
  ASSERT_EQ(h.before[0], '\n');
  ASSERT_EQ(h.after.substr(0, 2), "\n\n");
  const std::vector<std::string> first =
      lines_of(h.before.substr(1, h.before.size() - 1 - prompt.size()));
  const std::vector<std::string> rest = lines_of(h.after.substr(2));
  ASSERT_EQ(first.size(), 22u) << h.before;
  ASSERT_EQ(rest.size(), 4u) << h.after;
  std::vector<std::string> all = first;
  all.insert(all.end(), rest.begin(), rest.end());
  for (const std::string &l : all) {
    EXPECT_TRUE(std::regex_match(l, std::regex(R"(  /\*\*.{66}\*\*/)"))) << l;
  }
  EXPECT_EQ(all[0], "  /**" + std::string(66, '*') + "**/");
  EXPECT_EQ(all[25], all[0]);
  EXPECT_NE(all[1].find("K O R G I F"), std::string::npos);
  EXPECT_NE(all[5].find("KORGIF    filename[.GIF]   [device]   [options]"), std::string::npos);
  EXPECT_EQ(all[21].substr(0, 17), "  /**            ");  // the W= text goes on to line 22
  EXPECT_EQ(all[22].substr(0, 14), "  /**  -bs    ");
  // With standard input at its end the text is the same.
  const Result r = korgif({});
  expect_run(r, 0, h.before + h.after);
}

// The options in their order (W=, -I, -BS, -V, F=), then the input file,
// the device and a surplus argument, each with its message. Every refused
// line writes nothing.
TEST(KorgifCommandLine, OptionsAndTheirMessages) {
  const std::string f60(60, 'f'), f61(61, 'f');
  const std::string missing = " <<<< The GIF file is missing!\n";
  const std::string refused = " <<<< Not allowed parameters\n";
  const std::string info =
      "Screen format of GIF file: 10 5\nNumber of colours        : 4\n"
      "Picture width and height : 10 5\nX and Y offsets          : 0 0\n";
  struct Case {
    Args args;
    int status;
    std::string out;
    std::string file;    // the PostScript file written
    int w = 0, h = 0;    // its image size
    int x0 = 0, y0 = 0;  // and its first column and row
  };
  const std::string made = created("POST", "in.ps");
  const Case cases[] = {
      {{"-v"}, 0, version_box(), ""},
      {{"-VERSION", "-bs"}, 0, version_box(), ""},
      {{"-i"}, 1, missing, ""},
      {{"F=o.ps", "w=1,1,2,2"}, 1, missing, ""},
      {{"-info.gif"}, 1, missing, ""},  // a name beginning with an option word
      {{"in.gif", "-info.gif"}, 0, info, ""},
      {{"in.gif", "POST"}, 0, made, "in.ps", 10, 5},
      {{"in.gif", "post", "-v"}, 0, made + version_box(), "in.ps", 10, 5},
      {{"in.gif", "POST", "-bs"}, 0, made, "in.ps", 10, 5},
      {{"in.gif", "POST", "extra"}, 1, " <<<< Not allowed parameter extra in KORGIF\n", ""},
      {{"in.gif", "POSTSCR"},
       1,
       " <<<< The device name POSTSCR is longer than 6 characters!\n",
       ""},
      {{"in.gif", "POST", "F="},
       1,
       " <<<< Not allowed output file name '' (1 to 60 characters)!\n",
       ""},
      {{"in.gif", "POST", "F=" + f61},
       1,
       " <<<< Not allowed output file name '" + f61 + "' (1 to 60 characters)!\n",
       ""},
      {{"in.gif", "POST", "F=" + f60}, 0, created("POST", f60), f60, 10, 5},
      // W=: four numbers, rounded; sizes beyond the image are cut to it.
      {{"in.gif", "POST", "W=1,2,3"}, 1, " <<<< Syntax error in 1,2,3\n", ""},
      {{"in.gif", "POST", "W="}, 1, " <<<< Syntax error in \n", ""},
      {{"in.gif", "POST", "W=nan,0,1,1"}, 1, refused, ""},
      {{"in.gif", "POST", "W=0,0,inf,1"}, 1, refused, ""},
      {{"in.gif", "POST", "W=0,0,1e9,1"}, 1, refused, ""},
      {{"in.gif", "POST", "W=0,0,65536,1"}, 1, refused, ""},
      {{"in.gif", "POST", "W=-1,0,1,1"}, 1, refused, ""},
      {{"in.gif", "POST", "W=0,-0.6,1,1"}, 1, refused, ""},
      {{"in.gif", "POST", "W=0,0,0,1"}, 1, refused, ""},
      {{"in.gif", "POST", "W=0,0,1,0.4"}, 1, refused, ""},
      {{"in.gif", "POST", "W=a,b,c,d"}, 1, refused, ""},
      {{"in.gif", "POST", "W=-0.4,0,65535,0.5"}, 0, made, "in.ps", 10, 1},
      {{"in.gif", "POST", "W=9.4,4.4,2,2"}, 0, made, "in.ps", 1, 1, 9, 4},
      {{"in.gif", "POST", "W=9.5,0,1,1"}, 1, refused, ""},  // column 10 of 0..9
      {{"in.gif", "POST", "W=0,5,1,1"}, 1, refused, ""},
      // The scan stops at a bad W= and at a surplus argument; other
      // refused values are all reported.
      {{"in.gif", "W=1", "F=", "POST"}, 1, " <<<< Syntax error in 1\n", ""},
      {{"in.gif", "F=", "W=1"},
       1,
       " <<<< Not allowed output file name '' (1 to 60 characters)!\n"
       " <<<< Syntax error in 1\n",
       ""},
      {{"in.gif", "POSTSCR", "F=", "x", "y"},
       1,
       " <<<< The device name POSTSCR is longer than 6 characters!\n"
       " <<<< Not allowed output file name '' (1 to 60 characters)!\n"
       " <<<< Not allowed parameter x in KORGIF\n",
       ""},
  };
  const GifImage im = pattern(10, 5, 4);
  const Palette pal = colours(4);
  for (const Case &c : cases) {
    SCOPED_TRACE(imgtest::words(c.args));
    Install in;
    spit("in.gif", one_image(im, pal));
    spit("-info.gif", one_image(im, pal));
    const std::set<std::string> before = listing();
    expect_run(korgif(c.args), c.status, c.out);
    std::set<std::string> now = listing();
    if (!c.file.empty()) {
      EXPECT_EQ(now.erase(c.file), 1u);
      EXPECT_EQ(ps_data(c.file, c.w, c.h, false),
                expected_data(im, pal, false, c.x0, c.y0, c.w, c.h));
    }
    now.erase("korval.log");
    EXPECT_EQ(now, before);
  }
}

// Options go before, between and after the two names, in either case.
TEST(KorgifCommandLine, OptionsAnywhere) {
  const Args orders[] = {{"F=o.ps", "W=2,1,5,3", "in.gif", "POST"},
                         {"in.gif", "F=o.ps", "POST", "W=2,1,5,3"},
                         {"in.gif", "POST", "w=2,1,5,3", "f=o.ps"},
                         {"w=2,1,5,3", "in", "f=o.ps", "post"}};
  Install in;
  const GifImage im = pattern(10, 5, 16);
  const Palette pal = colours(16);
  spit("in.gif", one_image(im, pal));
  for (const Args &a : orders) {
    SCOPED_TRACE(a[0] + " " + a[1] + " " + a[2] + " " + a[3]);
    expect_run(korgif(a), 0, created("POST", "o.ps"));
    EXPECT_EQ(ps_data("o.ps", 5, 3, false), expected_data(im, pal, false, 2, 1, 5, 3));
    std::filesystem::remove("o.ps");
  }
}

// ".gif" is appended when no "." follows the directory part (up to the
// first "]", else "/", else "\"); the name may then have 60 characters.
// The output is the base name with ".ps" in the working directory.
TEST(KorgifCommandLine, InputNames) {
  const std::string n56(56, 'n'), n57(57, 'n');
  struct Case {
    std::string arg, file, out;
  };
  const Case cases[] = {
      {"pic", "pic.gif", "pic.ps"},
      {"dir/pic", "dir/pic.gif", "pic.ps"},
      {"pic.old", "pic.old", "pic.ps"},
      {"dir/v.2/pic", "dir/v.2/pic", "pic.ps"},
      {"v.1/pic", "v.1/pic.gif", "pic.ps"},
      {"v.1]pic", "v.1]pic.gif", "pic.ps"},
      {"v.1\\pic", "v.1\\pic.gif", "pic.ps"},
      {"dir/a.b.c", "dir/a.b.c", "a.ps"},
      {"./-info.gif", "./-info.gif", "-info.ps"},
      {n56, n56 + ".gif", n56 + ".ps"},
  };
  const std::string content = one_image(pattern(3, 2, 4), colours(4));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arg);
    Install in;
    std::filesystem::create_directories("dir/v.2");
    std::filesystem::create_directories("v.1");
    if (c.file != c.arg) {
      spit(c.arg, content);  // the name as given is not what is read
      expect_run(korgif({c.arg, "POST"}), 1, " <<<< Cannot find file " + c.file + "!\n");
      EXPECT_FALSE(exists(c.out));
    }
    spit(c.file, content);
    expect_run(korgif({c.arg, "POST"}), 0, created("POST", c.out));
    ps_data(c.out, 3, 2, false);
  }
  Install in;
  spit(n57 + ".gif", content);
  expect_run(korgif({n57, "POST"}), 1,
             " <<<< The file name " + n57 + ".gif is longer than 60 characters!\n");
  // A base name that gets too long with its extension.
  const std::string n59 = std::string(59, 'n');
  spit(n59 + ".", content);
  expect_run(korgif({n59 + ".", "TIFF"}), 1,
             " <<<< The output file name " + n59 + ".tif is longer than 60 characters!\n");
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", n57 + ".gif", n59 + "."}));
}

// ===========================================================================
// Devices and output names
// ===========================================================================

// POST and PSCL write PostScript (grey and colour), TIFF a TIFF file; the
// window names (and CONS, which is XWND, also without a device name) take
// the window route, before any device.dat record of the same name.
TEST(KorgifDevices, BuiltInNames) {
  Install in;
  tooltest::PrintStub stub(in.path());
  in.add_devices("-\nCONS\nPOST\n" + stub.command() + " x %\n" + stub.command() + " x %\n");
  const GifImage im = pattern(12, 10, 8);
  const Palette pal = colours(8);
  spit("in.gif", one_image(im, pal));
  expect_run(korgif({"in.gif", "POST"}), 0, created("POST", "in.ps"));
  EXPECT_EQ(ps_data("in.ps", 12, 10, false), expected_data(im, pal, false));
  expect_run(korgif({"in.gif", "pscl"}), 0, created("PSCL", "in_1.ps"));
  EXPECT_EQ(ps_data("in_1.ps", 12, 10, true), expected_data(im, pal, true));
  expect_run(korgif({"in.gif", "TIFF"}), 0, created("TIFF", "in.tif"));
  EXPECT_EQ(tiff_size("in.tif"), "12x10");
  for (const char *d :
       {"", "CONS", "cons", "XWND", "XWIN", "XWI1", "XWI2", "XWI3", "XWI4", "XWI5"}) {
    SCOPED_TRACE(d);
    Args a = {"in.gif"};
    if (*d) a.push_back(d);
    expect_run(korgif(a), 1, kNoWindow);
  }
  EXPECT_TRUE(stub.args().empty());
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", "in.gif", "in.ps", "in_1.ps", "in.tif",
                                              "korval.log", "stub"}));
}

// Conversion names: the base name after the last "/", "]" or "\", cut at
// its first ".", with the device's extension, in the working directory; an
// existing name gets a version name; F= names the file as it stands.
TEST(KorgifDevices, ConversionNames) {
  struct Case {
    Args args;
    std::string written;
  };
  const Case cases[] = {
      {{"pics/photo.new.gif", "POST"}, "photo.ps"},
      {{"pics/photo.new.gif", "PSCL"}, "photo.ps"},
      {{"pics/photo.new.gif", "TIFF"}, "photo.tif"},
      {{"pics/photo.new.gif", "POST", "F=out.ps"}, "out.ps"},
      {{"pics/photo.new.gif", "TIFF", "F=out.ps"}, "out.ps"},
      {{"pics/photo.new.gif", "POST", "F=pics/x.eps"}, "pics/x.eps"},
      {{"pics/photo.new.gif", "POST", "F=old.ps"}, "old_1.ps"},
      {{"photo.ps.gif", "POST"}, "photo_1.ps"},  // photo.ps is there
      {{"photo.ps.gif", "TIFF"}, "photo.tif"},
  };
  const GifImage im = pattern(14, 10, 4);
  const Palette pal = colours(4);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    Install in;
    std::filesystem::create_directory("pics");
    spit("pics/photo.new.gif", one_image(im, pal));
    spit("photo.ps.gif", one_image(im, pal));
    spit("old.ps", "old\n");
    if (c.args[0] == "photo.ps.gif") spit("photo.ps", "old\n");
    expect_run(korgif(c.args), 0, created(upper_ascii(c.args[1]), c.written));
    if (c.args[1] == "TIFF") {
      EXPECT_EQ(tiff_size(c.written), "14x10");
    } else {
      EXPECT_EQ(ps_data(c.written, 14, 10, c.args[1] == "PSCL"),
                expected_data(im, pal, c.args[1] == "PSCL"));
    }
    EXPECT_EQ(slurp("old.ps"), "old\n");
  }
}

// Each image of a file is its own output, reported under its own name; a
// local colour table is in force for the later images without one.
TEST(KorgifDevices, EveryImageItsOwnFile) {
  GifFile f;
  f.sw = 40;
  f.sh = 40;
  f.global = colours(4);
  f.images = {pattern(30, 20, 16), pattern(20, 33, 16)};
  f.images[0].local = colours(16, 99);
  f.images[1].x = 7;
  f.images[1].y = 5;
  f.extension_between = true;
  const Palette &pal = f.images[0].local;
  for (const char *dev : {"POST", "PSCL"}) {
    SCOPED_TRACE(dev);
    const bool colour = dev[1] == 'S';
    Install in;
    spit("photo.gif", gif(f));
    spit("photo.ps", "old\n");
    expect_run(korgif({"photo", dev}), 0,
               "<<<< Extension block will be ignored!\n" + created(dev, "photo_1.ps") +
                   created(dev, "photo_2.ps"));
    EXPECT_EQ(ps_data("photo_1.ps", 30, 20, colour), expected_data(f.images[0], pal, colour));
    EXPECT_EQ(ps_data("photo_2.ps", 20, 33, colour), expected_data(f.images[1], pal, colour));
    EXPECT_EQ(slurp("photo.ps"), "old\n");
  }
  Install in;
  spit("photo.gif", gif(f));
  expect_run(korgif({"photo", "TIFF"}), 0,
             "<<<< Extension block will be ignored!\n" + created("TIFF", "photo.tif") +
                 created("TIFF", "photo_1.tif"));
  EXPECT_EQ(tiff_size("photo.tif"), "30x20");
  EXPECT_EQ(tiff_size("photo_1.tif"), "20x33");
}

// Other names are device.dat records, matched by their whole name of up to
// six characters; the emulation must be one of the built-in names. A
// record's file is printed and never reported as created.
TEST(KorgifDevices, DeviceRecords) {
  struct Case {
    const char *arg;
    int status;
    std::string out;
    Args args;    // of the print command
    bool colour;  // the printed file is colour PostScript
  };
  const Case cases[] = {
      {"LAS", 0, "", {"las", "kor00000.tmp"}, false},
      {"las", 0, "", {"las", "kor00000.tmp"}, false},
      {"LASER5", 0, "", {"laser5", "kor00000.tmp"}, true},
      {"LASER", 0, "", {"lpr", "kor00000.tmp"}, false},  // the shipped record
      {"COLOR", 0, "", {"lpr", "-P", "color", "kor00000.tmp"}, true},
      {"LASE", 1, " <<<< The device LASE is not defined!\n", {}, false},
      {"LASER6", 1, " <<<< The device LASER6 is not defined!\n", {}, false},
      {"NODEV", 1, " <<<< The device NODEV is not defined!\n", {}, false},
      {"BADEM", 1, " <<<< The emulation HPGL is not defined!\n", {}, false},
      {"LOWEM", 1, " <<<< The emulation post is not defined!\n", {}, false},
      {"PLOTER", 1, " <<<< The emulation HPGL is not defined!\n", {}, false},
  };
  const GifImage im = pattern(6, 5, 4);
  const Palette pal = colours(4);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arg);
    Install in;
    tooltest::PrintStub stub(in.path());
    const std::string s = stub.command();
    in.add_devices("-\nLAS\nPOST\n" + s + " las %\n" + s + " las %\n" + "-\nLASER5\nPSCL\n" + s +
                   " laser5 %\n" + s + " laser5 %\n" + "-\nBADEM\nHPGL\ntrue %\ntrue %\n" +
                   "-\nLOWEM\npost\ntrue %\ntrue %\n");
    // lpr of the shipped records records its arguments in the stub's
    // files and copies its last argument.
    std::filesystem::create_directory("bin");
    spit("bin/lpr", "#!/bin/sh\nprintf '%s\\0' lpr \"$@\" >> '" + in.path() +
                        "/args'\nfor f; do :; done\ncat -- \"$f\" > '" + in.path() + "/printed'\n");
    std::filesystem::permissions("bin/lpr", std::filesystem::perms::owner_all);
    const char *old_path = std::getenv("PATH");
    const std::string path = old_path ? old_path : "/usr/bin:/bin";
    setenv("PATH", (in.path() + "/bin:" + path).c_str(), 1);
    spit("in.gif", one_image(im, pal));
    expect_run(korgif({"in.gif", c.arg}), c.status, c.out);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(stub.args(), c.args);
    if (c.status == 0) {
      spit("printed.ps", stub.printed());
      EXPECT_EQ(ps_data("printed.ps", 6, 5, c.colour), expected_data(im, pal, c.colour));
    }
    EXPECT_FALSE(exists("kor00000.tmp"));
  }
}

// The device is resolved before the file is read: -i with an undefined
// device ends with its message.
TEST(KorgifDevices, InfoNeedsADefinedDevice) {
  Install in;
  spit("in.gif", one_image(pattern(6, 5, 4), colours(4)));
  expect_run(korgif({"in.gif", "NODEV", "-i"}), 1, " <<<< The device NODEV is not defined!\n");
  in.add_devices("-\nBADEM\nHPGL\ntrue %\ntrue %\n");
  expect_run(korgif({"-i", "in.gif", "BADEM"}), 1, " <<<< The emulation HPGL is not defined!\n");
  expect_run(korgif({"in.gif", "POSTSCR", "-i"}), 1,
             " <<<< The device name POSTSCR is longer than 6 characters!\n");
}

// ===========================================================================
// Printing through device records
// ===========================================================================
namespace {

// The stub's printers: STUB (POST, two commands), STUBEQ (PSCL, equal
// commands), STUBTF (TIFF), STUBNP (POST, equal commands without "%").
class Printers : public tooltest::PrintStub {
 public:
  explicit Printers(const Install &in) : PrintStub(in.path()) {
    const std::string s = command();
    in.add_devices("-\nSTUB\nPOST\n" + s + " keep %\n" + s + " del %\n" + "-\nSTUBEQ\nPSCL\n" + s +
                   " same %\n" + s + " same %\n" + "-\nSTUBTF\nTIFF\n" + s + " keep %\n" + s +
                   " del %\n" + "-\nSTUBNP\nPOST\n" + s + " same\n" + s + " same\n");
  }
};

}  // namespace

// Without F= the temporary kor00000.tmp gets the delete command and is
// removed after it when the two commands are equal; an F= file gets the
// keep command and stays. An old kor00000.tmp is neither printed nor
// removed: its version name is.
TEST(KorgifPrint, TemporaryAndNamedFiles) {
  struct Case {
    Args args;  // after the input file
    bool stale;
    Args printed;
    std::set<std::string> left;  // files written or kept besides the usual ones
    std::string kind;            // "grey", "colour" or "tiff"
  };
  const Case cases[] = {
      {{"STUB"}, false, {"del", "kor00000.tmp"}, {"kor00000.tmp"}, "grey"},
      {{"STUBEQ"}, false, {"same", "kor00000.tmp"}, {}, "colour"},
      {{"STUBTF"}, false, {"del", "kor00000.tmp"}, {"kor00000.tmp"}, "tiff"},
      {{"STUB", "F=out.ps"}, false, {"keep", "out.ps"}, {"out.ps"}, "grey"},
      {{"STUBEQ", "F=out.ps"}, false, {"same", "out.ps"}, {"out.ps"}, "colour"},
      {{"STUBEQ"}, true, {"same", "kor000_1.tmp"}, {"kor00000.tmp"}, "colour"},
      {{"STUB"}, true, {"del", "kor000_1.tmp"}, {"kor00000.tmp", "kor000_1.tmp"}, "grey"},
  };
  const GifImage im = pattern(12, 10, 4);
  const Palette pal = colours(4);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") +
                 (c.stale ? " stale" : ""));
    Install in;
    Printers p(in);
    spit("in.gif", one_image(im, pal));
    if (c.stale) spit("kor00000.tmp", "stale\n");
    Args a = {"in.gif"};
    a.insert(a.end(), c.args.begin(), c.args.end());
    expect_run(korgif(a), 0, "");
    EXPECT_EQ(p.args(), c.printed);
    std::set<std::string> want = {"device.dat", "in.gif", "stub", "args", "printed"};
    want.insert(c.left.begin(), c.left.end());
    std::set<std::string> now = listing();
    now.erase("korval.log");
    EXPECT_EQ(now, want);
    if (c.stale) {
      EXPECT_EQ(slurp("kor00000.tmp"), "stale\n");
    }
    spit("printed.ps", p.printed());
    if (c.kind == "tiff") {
      EXPECT_EQ(tiff_size("printed.ps"), "12x10");
    } else {
      EXPECT_EQ(ps_data("printed.ps", 12, 10, c.kind == "colour"),
                expected_data(im, pal, c.kind == "colour"));
    }
    if (c.left.count(c.printed[1])) {
      EXPECT_EQ(slurp(c.printed[1]), p.printed());
    }
  }
}

// Names a shell would take apart reach the print command unchanged.
TEST(KorgifPrint, HostileNames) {
  const GifImage im = pattern(5, 4, 4);
  const Palette pal = colours(4);
  for (const std::string &n : tooltest::kHostileNames) {
    SCOPED_TRACE(n);
    Install in;
    Printers p(in);
    spit("y", "sentinel");
    spit("in.gif", one_image(im, pal));
    expect_run(korgif({"in.gif", "STUB", "F=" + n}), 0, "");
    EXPECT_EQ(p.args(), (Args{"keep", tooltest::as_printed(n)}));
    ASSERT_TRUE(exists(n));
    EXPECT_EQ(slurp(n), p.printed());
    EXPECT_EQ(ps_data(n, 5, 4, false), expected_data(im, pal, false));
    EXPECT_FALSE(exists("pwned"));
    EXPECT_EQ(slurp("y"), "sentinel");
  }
}

// A print command that fails, is killed or has no "%" keeps the file, also
// when the record's commands are equal; the run ends with status 1.
TEST(KorgifPrint, FailingCommands) {
  struct Case {
    const char *what, *env, *device;
    std::string first;  // the first message
    size_t calls;
  };
  Install in;
  Printers p(in);
  const std::string cmd = p.command() + " same 'kor00000.tmp'";
  const Case cases[] = {
      {"exit 3", "STUB_EXIT", "STUBEQ",
       " <<<< The print command ended with exit status 3: " + cmd + "\n", 2},
      {"signal", "STUB_KILL", "STUBEQ",
       " <<<< The print command was ended by signal 9: " + cmd + "\n", 4},
      {"no %", "NO_SUCH_VARIABLE", "STUBNP", " <<<< A % ist missing in 'device.dat'!\n", 4},
  };
  const GifImage im = pattern(8, 3, 4);
  const Palette pal = colours(4);
  spit("in.gif", one_image(im, pal));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("kor00000.tmp");
    tooltest::Env env(c.env, "3");
    expect_run(korgif({"in.gif", c.device}), 1,
               c.first + " <<<< Nothing is removed: kor00000.tmp is kept!\n");
    EXPECT_EQ(p.args().size(), c.calls);
    ASSERT_TRUE(exists("kor00000.tmp"));
    EXPECT_EQ(ps_data("kor00000.tmp", 8, 3, c.device[4] == 'E'),
              expected_data(im, pal, c.device[4] == 'E'));
  }
}

// ===========================================================================
// The PostScript image file
// ===========================================================================

// The header lines exactly: a landscape image is turned; portrait and
// square images are not.
TEST(KorgifPostScript, HeaderLines) {
  struct Case {
    int w, h;
    std::string box, place, scale;
  };
  const Case cases[] = {
      {100, 50, "20 28 417 821", "gsave 417 28 translate 90 rotate",
       "793 397 scale 100 50 8 [100 0 0 -50 0 50]"},
      {40, 90, "20 28 372 821", "gsave 20 28 translate", "352 793 scale 40 90 8 [40 0 0 -90 0 90]"},
      {100, 120, "20 28 572 690", "gsave 20 28 translate",
       "552 662 scale 100 120 8 [100 0 0 -120 0 120]"},
      {40, 40, "20 28 572 580", "gsave 20 28 translate", "552 552 scale 40 40 8 [40 0 0 -40 0 40]"},
      {300, 20, "20 28 73 821", "gsave 73 28 translate 90 rotate",
       "793 53 scale 300 20 8 [300 0 0 -20 0 20]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Install in;
    const GifImage im = pattern(c.w, c.h, 64);
    spit("in.gif", one_image(im, colours(64)));
    for (const char *dev : {"POST", "PSCL"}) {
      ASSERT_EQ(korgif({"in.gif", dev, std::string("F=") + dev}).status, 0);
      const std::vector<std::string> l = lines_of(slurp(dev));
      ASSERT_GT(l.size(), 10u);
      const std::vector<std::string> head(l.begin(), l.begin() + 8);
      EXPECT_EQ(head, (std::vector<std::string>{
                          "%!PS-Adobe-2.0", "%%BoundingBox:  " + c.box,
                          "%%Creator: KORVAL  " + version(), l[3], "%%EndComments",
                          "/picstr " + std::to_string(c.w) + " string def", c.place, c.scale}));
      ps_data(dev, c.w, c.h, dev[1] == 'S');
    }
  }
}

// Data lines of 80 digits, the last with the rest.
TEST(KorgifPostScript, DataLines) {
  struct Case {
    int w, h;
    bool colour;
    size_t lines, last;
  };
  const Case cases[] = {{40, 40, false, 40, 80}, {41, 1, false, 2, 2}, {1, 1, false, 1, 2},
                        {40, 40, true, 120, 80}, {41, 1, true, 4, 6},  {1, 1, true, 1, 6},
                        {3, 27, false, 3, 2},    {27, 5, true, 11, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.colour ? " colour" : ""));
    Install in;
    const GifImage im = pattern(c.w, c.h, 16);
    const Palette pal = colours(16);
    spit("in.gif", one_image(im, pal));
    ASSERT_EQ(korgif({"in.gif", c.colour ? "PSCL" : "POST"}).status, 0);
    const std::vector<std::string> l = lines_of(slurp("in.ps"));
    const size_t head = c.colour ? 10 : 9;
    ASSERT_EQ(l.size(), head + c.lines + 1);
    EXPECT_EQ(l[head + c.lines - 1].size(), c.last);
    EXPECT_EQ(ps_data("in.ps", c.w, c.h, c.colour), expected_data(im, pal, c.colour));
  }
}

// The pixels through the colour table in force: grey (r+g+b)/3 rounded,
// colour r g b; colour numbers without an entry and files without any
// table give black; W= takes its window, cut to the image.
TEST(KorgifPostScript, PixelsThroughThePalette) {
  struct Case {
    const char *what;
    int entries;  // of the global table; 0: none
    std::string window;
    int x0, y0, w, h;
  };
  const Case cases[] = {
      {"256 colours", 256, "", 0, 0, 40, 40},
      {"W= cut to the image", 256, "W=10,10,50,50", 10, 10, 30, 30},
      {"W= inside", 256, "W=3,38,5,2", 3, 38, 5, 2},
      {"two entries for 64 colours", 2, "", 0, 0, 40, 40},
      {"no colour table", 0, "", 0, 0, 40, 40},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Install in;
    const GifImage im = pattern(40, 40, c.entries == 256 ? 256 : 64);
    const Palette pal = colours(c.entries);
    spit("in.gif", one_image(im, pal));
    for (bool colour : {false, true}) {
      Args a = {"in.gif", colour ? "PSCL" : "POST", colour ? "F=c.ps" : "F=g.ps"};
      if (!c.window.empty()) a.push_back(c.window);
      ASSERT_EQ(korgif(a).status, 0);
      const std::string data = ps_data(a[2].substr(2), c.w, c.h, colour);
      EXPECT_EQ(data, expected_data(im, pal, colour, c.x0, c.y0, c.w, c.h));
      if (c.entries == 0) {
        EXPECT_EQ(data, std::string(data.size(), '0'));
      }
    }
  }
}

// A hand-written code stream of three-bit codes for a 2 by 2 image of two
// colours: clear, 1, 6 (the code being defined: 1 1), 0, then the end code
// in four bits. PIL reads the same pixels. The greys round: 2/3 gives 1,
// 301/3 gives 100.
TEST(KorgifPostScript, HandWrittenCodes) {
  Install in;
  const std::string file = std::string("GIF87a\x02\0\x02\0\x80\0\0", 13) +
                           std::string("\x01\x00\x01\x64\x64\x65", 6) +
                           std::string(",\0\0\0\0\x02\0\x02\0\0\x02\x02\x8C\x51\0;", 16);
  spit("two.gif", file);
  ASSERT_TRUE(
      python("from PIL import Image\n"
             "im = Image.open('two.gif')\n"
             "open('pil.txt', 'w').write(''.join(str(p) for p in im.getdata()))\n"));
  EXPECT_EQ(slurp("pil.txt"), "1110");
  expect_run(korgif({"two", "POST"}), 0, created("POST", "two.ps"));
  EXPECT_EQ(ps_data("two.ps", 2, 2, false), "64646401");
  expect_run(korgif({"two", "PSCL"}), 0, created("PSCL", "two_1.ps"));
  EXPECT_EQ(ps_data("two_1.ps", 2, 2, true), "646465646465646465010001");
}

// A file of PIL's own compression (noise of 256 colours, so that the code
// table fills up): the data are PIL's pixels through PIL's palette.
TEST(KorgifPostScript, CompressedByPil) {
  Install in;
  ASSERT_TRUE(python(
      "import random\n"
      "from PIL import Image\n"
      "random.seed(5)\n"
      "w, h = 160, 120\n"
      "im = Image.new('P', (w, h))\n"
      "im.putpalette([random.randrange(256) for _ in range(768)])\n"
      "im.putdata([(x // 5 + y // 4) % 256 if x < 60 else random.randrange(256)\n"
      "            for y in range(h) for x in range(w)])\n"
      "im.save('real.gif', interlace=False, optimize=False)\n"
      "r = Image.open('real.gif')\n"
      "p = r.getpalette()\n"
      "px = list(r.getdata())\n"
      "grey = ''.join('%02X' % int((p[3*i] + p[3*i+1] + p[3*i+2]) / 3.0 + 0.5) for i in px)\n"
      "colour = ''.join('%02X%02X%02X' % tuple(p[3*i:3*i+3]) for i in px)\n"
      "open('real.txt', 'w').write(grey + '\\n' + colour + '\\n')\n"));
  const std::vector<std::string> want = lines_of(slurp("real.txt"));
  ASSERT_EQ(want.size(), 2u);
  const Result g = korgif({"real", "POST"});
  EXPECT_EQ(g.status, 0) << g.out;
  EXPECT_EQ(ps_data("real.ps", 160, 120, false), want[0]);
  const Result c = korgif({"real", "PSCL", "F=c.ps"});
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(ps_data("c.ps", 160, 120, true), want[1]);
}

// The plot-file driver reads the files back by their header lines: it
// makes TIFF files of the image size from both kinds, and refuses a file
// whose creator line names another program.
TEST(KorgifPostScript, RewritingDriverReadsTheFiles) {
  Install in;
  const GifImage im = pattern(100, 50, 32);
  spit("in.gif", one_image(im, colours(32)));
  ASSERT_EQ(korgif({"in.gif", "POST", "F=first.ps"}).status, 0);
  ASSERT_EQ(korgif({"in.gif", "PSCL", "F=second.ps"}).status, 0);
  EXPECT_EQ(ps_data("first.ps", 100, 50, false), expected_data(im, colours(32), false));
  EXPECT_EQ(ps_data("second.ps", 100, 50, true), expected_data(im, colours(32), true));
  for (const char *name : {"first", "second"}) {
    SCOPED_TRACE(name);
    const Result r = tooltest::kordrv({std::string(name) + ".ps", "TIFF"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(tiff_size(std::string(name) + ".tif"), "100x50") << r.out;
  }
  std::string other = slurp("first.ps");
  other.replace(other.find("KORVAL"), 6, "OTHERS");
  spit("other.ps", other);
  EXPECT_TRUE(gs_accepts("other.ps"));
  expect_run(tooltest::kordrv({"other.ps", "TIFF"}), 1,
             " <<<< The PostScript file is not created by KORVAL!\n");
  EXPECT_FALSE(exists("other.tif"));
}

// ===========================================================================
// The -i report
// ===========================================================================

// Four lines of the first image with the colour table in force (a local
// one counts); nothing is drawn, written or printed on any device.
TEST(KorgifInfo, FourLinesOfTheFirstImage) {
  struct Case {
    int local;  // entries of the first image's local table; 0: none
    const char *colours;
  };
  const Case cases[] = {{0, "4"}, {16, "16"}, {256, "256"}, {2, "2"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.local);
    GifFile f;
    f.sw = 50;
    f.sh = 40;
    f.global = colours(4);
    f.images = {pattern(20, 10, 2), pattern(5, 5, 2)};
    f.images[0].x = 3;
    f.images[0].y = 4;
    if (c.local) f.images[0].local = colours(c.local);
    f.images[1].local = colours(128);
    Install in;
    Printers p(in);
    spit("in.gif", gif(f));
    const std::set<std::string> before = listing();
    for (const Args &a : {Args{"in.gif", "-i"}, Args{"in.gif", "POST", "-I"},
                          Args{"-info", "in.gif", "TIFF"}, Args{"in.gif", "STUBEQ", "-i"}}) {
      SCOPED_TRACE(a[1]);
      expect_run(korgif(a), 0,
                 std::string("Screen format of GIF file: 50 40\n") +
                     "Number of colours        : " + c.colours +
                     "\nPicture width and height : 20 10\nX and Y offsets          : 3 4\n");
    }
    EXPECT_EQ(listing(), before);
  }
}

// ===========================================================================
// Exit status
// ===========================================================================

// Interlaced images cannot become PostScript (the window and TIFF routes
// take them); the images before one are written and reported.
TEST(KorgifRun, InterlacedToPostScript) {
  const std::string message = " <<<< Interlaced GIF files cannot be converted to PostScript!\n";
  GifImage im = pattern(10, 10, 4);
  im.interlaced = true;
  GifFile f;
  f.sw = 10;
  f.sh = 10;
  f.global = colours(4);
  f.images = {pattern(10, 10, 4), im, pattern(10, 10, 4)};
  Install in;
  spit("one.gif", one_image(im, colours(4)));
  spit("three.gif", gif(f));
  for (const char *dev : {"POST", "PSCL"}) {
    SCOPED_TRACE(dev);
    expect_run(korgif({"one", dev}), 1, message);
    EXPECT_FALSE(exists("one.ps"));
    expect_run(korgif({"three", dev}), 1, message + created(dev, "three.ps"));
    ps_data("three.ps", 10, 10, dev[1] == 'S');
    EXPECT_FALSE(exists("three_1.ps"));
    std::filesystem::remove("three.ps");
  }
  expect_run(korgif({"one", "TIFF"}), 0, created("TIFF", "one.tif"));
  expect_run(korgif({"three", "TIFF"}), 0,
             created("TIFF", "three.tif") + created("TIFF", "three_1.tif") +
                 created("TIFF", "three_2.tif"));
}

// The TIFF device takes at most 2000 by 2000 pixels; W= can choose a window
// that fits. PostScript has no such limit.
TEST(KorgifRun, TiffSizeLimit) {
  struct Case {
    int w, h;
    Args options;
    int status;
    std::string out, size;
  };
  const std::string big =
      " <<<< The picture of %s pixels is too large for the TIFF device (at most "
      "2000 by 2000)!\n";
  auto too_large = [&](const std::string &s) {
    std::string m = big;
    return m.replace(m.find("%s"), 2, s);
  };
  const Case cases[] = {
      {2001, 10, {}, 1, too_large("2001 by 10"), ""},
      {10, 2001, {}, 1, too_large("10 by 2001"), ""},
      {2000, 10, {}, 0, created("TIFF", "in.tif"), "2000x10"},
      {2001, 10, {"W=0,0,2000,10"}, 0, created("TIFF", "in.tif"), "2000x10"},
      {2001, 10, {"W=1,0,5000,10"}, 0, created("TIFF", "in.tif"), "2000x10"},
      {10, 2001, {"W=0,1,10,3000"}, 0, created("TIFF", "in.tif"), "10x2000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Install in;
    spit("in.gif", one_image(pattern(c.w, c.h, 4), colours(4)));
    Args a = {"in.gif", "TIFF"};
    a.insert(a.end(), c.options.begin(), c.options.end());
    expect_run(korgif(a), c.status, c.out);
    EXPECT_EQ(tiff_size("in.tif"), c.size);
    if (c.status == 1) {
      expect_run(korgif({"in.gif", "POST"}), 0, created("POST", "in.ps"));
      ps_data("in.ps", c.w, c.h, false);
    }
  }
}
