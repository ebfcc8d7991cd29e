// kortif and korimg on the window device under private Xvfb servers of
// depth 24 (true colour) and 8 (PseudoColor). The test waits for the window
// that waits for its click, reads its pixels back through the window's
// colour map, compares them with the source pixels through the colour
// table, and releases the wait with mouse button 2 or 3; the program must
// then end with status 0.
//
// kortif gets a TIFF file of the library's layout: PIL writes a GIF, korgif
// converts it, and PIL reads the TIFF back (colour numbers and colour map)
// as the reference. korimg gets image files written by the test, and a
// window dump that the test makes in a child process through the library.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "image_files.h"
#include "core/kernel.h"
#include "korval.h"
#include "x11_image.h"
#include "x11_tool.h"

namespace {

using imgtest::first_difference;
using imgtest::kGrey;
using imgtest::kRain;
using imgtest::kRgre;
using imgtest::library_table;
using imgtest::Screen;

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------
// Runs prog with args on the current server, waits for its window, checks
// its size and picture and releases the wait with the button; the program
// must end with status 0. The output (no messages) is checked as well.
void show(const char *prog, const std::vector<std::string> &args, int w, int h,
          const std::vector<int32_t> &want, unsigned button) {
  Screen s;
  ASSERT_NE(s.display(), nullptr);
  tooltest::Background p(prog, args, "prog.log");
  const Window win = s.waiting([&] { return p.running(); }, 30000);
  ASSERT_NE(win, 0u) << "no waiting window; output: " << tooltest::slurp("prog.log");
  int gw = 0, gh = 0;
  const std::vector<int32_t> got = s.picture(win, &gw, &gh);
  EXPECT_EQ(gw, w);
  EXPECT_EQ(gh, h);
  if (gw == w && gh == h) {
    EXPECT_EQ(first_difference(got, want, w), "");
  }
  ASSERT_TRUE(s.click_until(win, button, [&] { return !p.running(); }))
      << "the click did not end the wait; output: " << tooltest::slurp("prog.log");
  EXPECT_EQ(p.wait(0), 0) << tooltest::slurp("prog.log");
  EXPECT_EQ(tooltest::slurp("prog.log"), "");
}

// ---------------------------------------------------------------------------
// kortif
// ---------------------------------------------------------------------------
// PIL writes a GIF of W by H pixels with 256 distinct colours (colour
// numbers 0 and 255 included), korgif converts it to the library's TIFF,
// and PIL reads that back: its colour numbers to NAME.idx, its colour map
// (8 bits a component) to NAME.pal.
const char *const kMakeGif = R"PY(
import random, sys
from PIL import Image
name, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pal = []
for i in range(256):
    pal += [i, (i * 97 + 31) % 256, (255 - i * 3) % 256]
rnd = random.Random(w * 1000 + h)
data = [rnd.randrange(256) for _ in range(w * h)]
data[0], data[1] = 0, 255
im = Image.new('P', (w, h))
im.putpalette(pal)
im.putdata(data)
im.save(name, optimize=False)
)PY";

const char *const kReadTiff = R"PY(
import sys
from PIL import Image
name = sys.argv[1]
im = Image.open(name + '.tif')
print(im.mode, im.size[0], im.size[1])
open(name + '.idx', 'wb').write(im.tobytes())
open(name + '.pal', 'wb').write(bytes((im.getpalette() + [0] * 768)[:768]))
)PY";

struct Tiff {
  int w = 0, h = 0;
  std::string idx;             // colour numbers, rows top first
  std::vector<int32_t> table;  // the colour map as 0xRRGGBB
};

// Makes NAME.tif; fails the test when a step fails.
Tiff make_tiff(const std::string &name, int w, int h) {
  Tiff t;
  tooltest::Result r =
      tooltest::run("/usr/bin/python3",
                    {"-c", kMakeGif, name + ".gif", std::to_string(w), std::to_string(h)}, "", 30);
  EXPECT_EQ(r.status, 0) << r.out;
  r = tooltest::korgif({name + ".gif", "TIFF"}, "", 30);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, " The 'TIFF' file '" + name + ".tif' is created!\n");
  r = tooltest::run("/usr/bin/python3", {"-c", kReadTiff, name}, "", 30);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "P " + std::to_string(w) + " " + std::to_string(h) + "\n");
  t.w = w;
  t.h = h;
  t.idx = tooltest::slurp(name + ".idx");
  EXPECT_EQ(t.idx.size(), static_cast<size_t>(w) * h);
  const std::string pal = tooltest::slurp(name + ".pal");
  EXPECT_EQ(pal.size(), 768u);
  if (pal.size() == 768) {
    for (int i = 0; i < 256; ++i) {
      const auto c = [&](int k) { return static_cast<unsigned char>(pal[3 * i + k]); };
      t.table.push_back(c(0) << 16 | c(1) << 8 | c(2));
    }
  }
  return t;
}

struct TifCase {
  const char *name;
  int depth;
  std::vector<std::string> args;  // after the file name
  int x, y, w, h;                 // the part of the image shown
  bool reversed;                  // colour map entries 0 and 255 exchanged
};

void PrintTo(const TifCase &c, std::ostream *os) { *os << c.name; }

class KortifWindow : public ::testing::TestWithParam<TifCase> {};

constexpr int kTw = 61, kTh = 45;  // the TIFF's size

TEST_P(KortifWindow, ShowsTheTiffPixels) {
  const TifCase &c = GetParam();
  ASSERT_TRUE(x11test::use_server(c.depth)) << "Xvfb did not start";
  tooltest::Install inst;
  const Tiff t = make_tiff("pic", kTw, kTh);
  ASSERT_EQ(t.idx.size(), static_cast<size_t>(kTw) * kTh);
  ASSERT_EQ(t.table.size(), 256u);
  std::vector<int32_t> table = t.table;
  ASSERT_NE(table[0], table[255]);
  if (c.reversed) std::swap(table[0], table[255]);
  std::vector<int32_t> want;
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x)
      want.push_back(table[static_cast<unsigned char>(t.idx[static_cast<size_t>(y) * kTw + x])]);
  std::vector<std::string> args = {"pic"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  show(tooltest::kKortif, args, c.w, c.h, want, c.depth == 8 ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KortifWindow,
    ::testing::Values(TifCase{"d24_default", 24, {}, 0, 0, kTw, kTh, false},
                      TifCase{"d24_xwin_backing_store", 24, {"XWIN", "-bs"}, 0, 0, kTw, kTh, false},
                      TifCase{"d24_window", 24, {"W=10,5,30,20"}, 10, 5, 30, 20, false},
                      TifCase{
                          "d24_window_cut", 24, {"XWND", "w=40,30,100,100"}, 40, 30, 21, 15, false},
                      TifCase{"d8_default", 8, {}, 0, 0, kTw, kTh, false},
                      // On a PseudoColor display the exchange of the colours after
                      // drawing changes the colour map, and so the picture.
                      TifCase{"d8_reversed", 8, {"REV"}, 0, 0, kTw, kTh, true}),
    [](const ::testing::TestParamInfo<TifCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// korimg
// ---------------------------------------------------------------------------
constexpr int kIw = 61, kIh = 45;  // the image's size: rows of 64 bytes

// Every pixel value appears: (x + 61 y) modulo 256.
unsigned char ramp(int x, int y) { return static_cast<unsigned char>((x + kIw * y) & 0xFF); }

struct ImgCase {
  const char *name;
  int depth;
  std::vector<std::string> args;  // after the file name
  int table;                      // the table expected, -1 the test's own
  bool reversed;                  // entries 0 and 255 exchanged
  int mode, offset;               // colour mode and pixel of colour 0 of the file
};

void PrintTo(const ImgCase &c, std::ostream *os) { *os << c.name; }

class KorimgWindow : public ::testing::TestWithParam<ImgCase> {};

TEST_P(KorimgWindow, ShowsThePixelsThroughTheTable) {
  const ImgCase &c = GetParam();
  ASSERT_TRUE(x11test::use_server(c.depth)) << "Xvfb did not start";
  tooltest::Install inst;
  // A file of colour mode 0 (a dump of a window of 129 colour cells) holds
  // the cells counted from the pixel of colour 0: cell v > 0 is colour
  // 2 v - 1.
  auto pixel = [&](int x, int y) {
    return static_cast<unsigned char>(c.mode == 0 ? c.offset + ramp(x, y) % 129 : ramp(x, y));
  };
  // Rows of 64 bytes; the padding bytes 0x5A are never shown.
  imgtest::write_image("pic.img", kIw, kIh, pixel, c.mode, c.offset, 0x5A);
  imgtest::write_own_table("own.tab");
  const std::vector<int32_t> t = imgtest::shown_table(c.table, c.reversed);
  std::vector<int32_t> want;
  for (int y = 0; y < kIh; ++y)
    for (int x = 0; x < kIw; ++x) {
      int n = pixel(x, y) - c.offset;
      if (c.mode == 0) n = n == 0 ? 0 : 2 * n - 1;
      want.push_back(t[static_cast<size_t>((n % 256 + 256) % 256)]);
    }
  std::vector<std::string> args = {"pic"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  show(tooltest::kKorimg, args, kIw, kIh, want, c.depth == 8 ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KorimgWindow,
    ::testing::Values(ImgCase{"d24_rain", 24, {}, kRain, false, 1, 0},
                      ImgCase{"d24_grey", 24, {"GREY"}, kGrey, false, 1, 0},
                      ImgCase{"d24_grey_reversed", 24, {"XWIN", "rev", "grey"}, kGrey, true, 1, 0},
                      ImgCase{"d24_rgrey", 24, {"RGREY"}, kRgre, false, 1, 0},
                      ImgCase{
                          "d24_own_table_backing_store", 24, {"V=own.tab", "-BS"}, -1, false, 1, 0},
                      ImgCase{"d24_colour_offset", 24, {"GREY"}, kGrey, false, 2, 10},
                      ImgCase{"d24_129_colours", 24, {"GREY"}, kGrey, false, 0, 20},
                      ImgCase{"d8_rain", 8, {}, kRain, false, 1, 0},
                      ImgCase{"d8_129_colours", 8, {"GREY"}, kGrey, false, 0, 20},
                      ImgCase{"d8_grey_reversed", 8, {"GREY", "REV"}, kGrey, true, 1, 0}),
    [](const ::testing::TestParamInfo<ImgCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Window dumps
// ---------------------------------------------------------------------------
// A child process draws the ramp through the library into a window of 61 by
// 45 pixels (colours of the default table), writes the window dump with
// rimage and waits at korfin for its click. Its exit status is 0 after a
// complete dump; its output goes to child.log.
pid_t draw_and_dump(const std::string &name) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!std::freopen("child.log", "w", stdout)) _exit(2);
  metafl("XWIN");
  x11mod("store");
  winsiz(kIw, kIh);
  korini();
  unit(0);
  std::vector<unsigned char> buf;
  for (int y = 0; y < kIh; ++y)
    for (int x = 0; x < kIw; ++x) buf.push_back(ramp(x, y));
  imgini();
  wpixls(buf.data(), 0, 0, kIw, kIh);
  imgfin();
  rimage(name.c_str());
  korfin();
  std::fflush(stdout);
  // No exit handlers: they belong to the test (its Xvfb servers).
  _exit(tooltest::exists(name) ? 0 : 1);
}

class KorimgDump : public ::testing::TestWithParam<int> {};

// korimg shows a window dump of the display's depth as it was drawn.
TEST_P(KorimgDump, ShowsTheDumpAsItWasDrawn) {
  const int depth = GetParam();
  ASSERT_TRUE(x11test::use_server(depth)) << "Xvfb did not start";
  tooltest::Install inst;
  const std::vector<int32_t> rain = library_table(kRain);
  std::vector<int32_t> want;
  for (int y = 0; y < kIh; ++y)
    for (int x = 0; x < kIw; ++x) want.push_back(rain[ramp(x, y)]);
  std::vector<int32_t> drawn;
  {
    Screen s;
    ASSERT_NE(s.display(), nullptr);
    const pid_t child = draw_and_dump("dump.img");
    ASSERT_GT(child, 0);
    int status = -1;
    auto ended = [&] {
      int st = 0;
      if (status == -1 && waitpid(child, &st, WNOHANG) == child) {
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      return status != -1;
    };
    const Window win = s.waiting([&] { return !ended(); }, 30000);
    int gw = 0, gh = 0;
    if (win) drawn = s.picture(win, &gw, &gh);
    const bool released = win && s.click_until(win, 2, ended);
    if (!released && !ended()) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ASSERT_NE(win, 0u) << "the drawing child did not wait; status " << status;
    ASSERT_TRUE(released);
    ASSERT_EQ(status, 0) << "no complete dump: " << tooltest::slurp("child.log");
    ASSERT_EQ(gw, kIw);
    ASSERT_EQ(gh, kIh);
  }
  // A true-colour window shows the table's colours; a window of 129 colour
  // cells one colour of each pair of colour numbers.
  if (depth == 24) {
    EXPECT_EQ(first_difference(drawn, want, kIw), "") << "the drawing itself";
  }
  EXPECT_GE(std::set<int32_t>(drawn.begin(), drawn.end()).size(), 100u) << "no ramp was drawn";

  const std::string dump = tooltest::slurp("dump.img");
  ASSERT_GE(dump.size(), 80u);
  EXPECT_EQ(dump.substr(0, 20), "!Bitmap KORVAL X11  ");
  const tooltest::Result info = tooltest::korimg({"dump.img", "-I"}, "", 20);
  EXPECT_EQ(info.status, 0) << info.out;
  const int bytes = depth == 24 ? 4 * kIw : (kIw + 3) / 4 * 4;
  EXPECT_EQ(info.out.substr(0, info.out.find("Colour offset")),
            "\nWidth and height: 61 45\nBytes per line  : " + std::to_string(bytes) +
                "\nColour depth    : " + std::to_string(depth) +
                "\nColour mode     : 0 (129 colours)\n");
  ASSERT_EQ(dump.size(), 80u + static_cast<size_t>(bytes) * kIh);
  if (depth == 24) {
    // The server's 32-bit pixels of the true-colour visual, low byte first.
    EXPECT_NE(info.out.find("Colour offset   : 0\n"), std::string::npos) << info.out;
    std::vector<int32_t> stored;
    for (int y = 0; y < kIh; ++y)
      for (int x = 0; x < kIw; ++x) {
        const size_t at = 80 + static_cast<size_t>(y) * bytes + 4 * static_cast<size_t>(x);
        const auto b = [&](int k) { return static_cast<unsigned char>(dump[at + k]); };
        stored.push_back(b(2) << 16 | b(1) << 8 | b(0));
      }
    EXPECT_EQ(first_difference(stored, want, kIw), "") << "the pixels of the dump";
  }
  show(tooltest::kKorimg, {"dump.img"}, kIw, kIh, drawn, 3);
}

INSTANTIATE_TEST_SUITE_P(Depths, KorimgDump, ::testing::Values(24, 8),
                         [](const ::testing::TestParamInfo<int> &i) {
                           return "d" + std::to_string(i.param);
                         });

}  // namespace
