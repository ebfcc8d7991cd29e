// korgif on the window device under private Xvfb servers of depth 24 (true
// colour) and 8 (PseudoColor). GIF files are made at run time with PIL, which
// also decodes them to RGB as the reference. The test waits for the window
// that waits for its click, reads its pixels back through the window's
// colour map, compares them with the reference, and then releases the wait
// with mouse button 2 or 3; korgif must end with status 0. Without a usable
// display the program ends with a message and status 1.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "x11_image.h"
#include "x11_tool.h"

namespace {

// ---------------------------------------------------------------------------
// Fixtures
// ---------------------------------------------------------------------------
// Writes a GIF of w by h pixels with a table of ncol distinct colours and
// nframes full-size images (random pixels; each later image shifts every
// pixel's colour number by ncol / 2, so that no pixel stays the same), then
// reads it back: per image "frame X0 Y0 X1 Y1 INTERLACE" and the image's RGB
// decoding in NAME.rgbN; "table N" is the size of the global colour table.
const char *const kMakeGif = R"PY(
import random, sys
from PIL import Image
name, w, h, ncol, nframes, inter = sys.argv[1], *map(int, sys.argv[2:7])
pal = []
for i in range(ncol):
    pal += [i * 53 % 256, i * 97 % 256, (i * 29 + 7) % 256]
rnd = random.Random(ncol * 1000 + w)
base = [rnd.randrange(ncol) for _ in range(w * h)]
frames = []
for f in range(nframes):
    im = Image.new('P', (w, h))
    im.putpalette(pal)
    im.putdata([(v + f * (ncol // 2)) % ncol for v in base])
    frames.append(im)
frames[0].save(name, save_all=nframes > 1, append_images=frames[1:], optimize=False,
               interlace=inter)
print('table', 2 << (open(name, 'rb').read()[10] & 7))
im = Image.open(name)
for f in range(nframes):
    im.seek(f)
    print('frame', *im.tile[0][1], int(im.tile[0][3][1]))
    open('%s.rgb%d' % (name, f), 'wb').write(im.convert('RGB').tobytes())
)PY";

struct Gif {
  int w = 0, h = 0;
  int table = 0;                  // entries of the global colour table
  std::vector<std::string> rgb;   // PIL's RGB decoding of each image
  std::vector<std::string> info;  // the "frame" lines
};

Gif make_gif(const std::string &name, int w, int h, int ncol, int nframes, bool interlaced) {
  Gif g;
  const tooltest::Result r =
      tooltest::run("/usr/bin/python3",
                    {"-c", kMakeGif, name, std::to_string(w), std::to_string(h),
                     std::to_string(ncol), std::to_string(nframes), interlaced ? "1" : "0"},
                    "", 30);
  EXPECT_EQ(r.status, 0) << r.out;
  g.w = w;
  g.h = h;
  for (const std::string &l : tooltest::lines_of(r.out)) {
    if (l.rfind("table ", 0) == 0) g.table = std::atoi(l.c_str() + 6);
    if (l.rfind("frame ", 0) == 0) g.info.push_back(l);
  }
  const std::string full = "frame 0 0 " + std::to_string(w) + " " + std::to_string(h) + " ";
  for (int f = 0; f < nframes; ++f) {
    g.rgb.push_back(tooltest::slurp(name + ".rgb" + std::to_string(f)));
    EXPECT_EQ(g.rgb.back().size(), static_cast<size_t>(w) * h * 3) << "image " << f;
    // Every image covers the whole screen with the asked interlacing.
    if (f < static_cast<int>(g.info.size())) {
      EXPECT_EQ(g.info[f], full + (interlaced ? "1" : "0")) << r.out;
    }
  }
  EXPECT_EQ(static_cast<int>(g.info.size()), nframes) << r.out;
  return g;
}

// The part x, y, w, h of an RGB picture of width pw.
std::string crop(const std::string &rgb, int pw, int x, int y, int w, int h) {
  std::string out;
  for (int j = y; j < y + h; ++j) out += rgb.substr((static_cast<size_t>(j) * pw + x) * 3, w * 3u);
  return out;
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------
// A connection of the test that sees the creation and destruction of
// top-level windows and survives requests on windows that are gone.
class Screen : public imgtest::Screen {
 public:
  Screen() : imgtest::Screen(true) {}

  // The window that waits for its click at the end of an image; 0 when the
  // program ended or none came within the timeout.
  Window waiting(tooltest::Background &prog, int timeout_ms) {
    return imgtest::Screen::waiting([&] { return prog.running(); }, timeout_ms, 100);
  }

  // Presses the button in the window until the window is destroyed or the
  // program has ended (a press that comes before the program reads its
  // events is discarded by it). False when neither happened in time.
  bool release(Window w, unsigned button, tooltest::Background &prog) {
    Display *d = display();
    XEvent ev;
    XSync(d, False);
    // Destructions seen so far belong to earlier windows, whatever their id.
    while (XCheckTypedEvent(d, DestroyNotify, &ev)) {
    }
    return click_until(w, button, [&] {
      while (XCheckTypedEvent(d, DestroyNotify, &ev)) {
        if (ev.xdestroywindow.window == w) return true;
      }
      return !prog.running();
    });
  }
};

// The top-left w by h pixels of a window as RGB bytes, through the window's
// colour map.
std::string window_rgb(const Screen &s, Window win, int w, int h) {
  std::string out;
  for (int32_t p : s.pixels(win, 0, 0, w, h)) {
    out += static_cast<char>(p >> 16 & 0xFF);
    out += static_cast<char>(p >> 8 & 0xFF);
    out += static_cast<char>(p & 0xFF);
  }
  return out;
}

// Pixels of got that differ from want, with the first one and the largest
// difference of a component for the message.
struct Diff {
  long bad = 0;
  int first_x = -1, first_y = -1, largest = 0;
};
Diff compare(const std::string &got, const std::string &want, int w) {
  Diff r;
  for (size_t i = 0; i + 2 < want.size() && i + 2 < got.size(); i += 3) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) {
      const int e = std::abs(static_cast<unsigned char>(got[i + k]) -
                             static_cast<unsigned char>(want[i + k]));
      worst = std::max(worst, e);
    }
    r.largest = std::max(r.largest, worst);
    if (worst > 0 && r.bad++ == 0) {
      r.first_x = static_cast<int>(i / 3 % w);
      r.first_y = static_cast<int>(i / 3 / w);
    }
  }
  return r;
}

struct Picture {
  std::string rgb;  // the expected RGB pixels
  int w, h;
};

// Runs korgif with args on the current server; for each picture waits for
// the window, compares its top-left w by h pixels with the picture and
// releases the wait (buttons 2 and 3 in turn). Expects status 0 after the
// last release. The colours must be exact at both depths: at depth 24 the
// visual has 8 bits a component, at depth 8 the library's cells (129 of the
// default map, or a private map of 256 in the mode "full") get the GIF's
// table as it is.
void show(const std::vector<std::string> &args, const std::vector<Picture> &pictures) {
  Screen s;
  ASSERT_NE(s.display(), nullptr);
  tooltest::Background prog(tooltest::kKorgif, args, "korgif.log");
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture &p = pictures[i];
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const Window w = s.waiting(prog, 30000);
    ASSERT_NE(w, 0u) << "no waiting window; output: " << tooltest::slurp("korgif.log");
    const x11test::Geometry g = x11test::geometry_of(s.display(), w);
    const std::string got = window_rgb(s, w, p.w, p.h);
    ASSERT_EQ(got.size(), p.rgb.size())
        << "window " << g.w << "x" << g.h << " for a picture of " << p.w << "x" << p.h;
    const Diff diff = compare(got, p.rgb, p.w);
    std::printf("image %zu: window %dx%d, %ld of %d pixels off, largest difference %d\n", i + 1,
                g.w, g.h, diff.bad, p.w * p.h, diff.largest);
    EXPECT_EQ(diff.bad, 0) << "first at " << diff.first_x << "," << diff.first_y;
    ASSERT_TRUE(s.release(w, i % 2 == 0 ? 2 : 3, prog))
        << "the click did not end the wait; output: " << tooltest::slurp("korgif.log");
  }
  EXPECT_EQ(prog.wait(20000), 0) << tooltest::slurp("korgif.log");
}

// ---------------------------------------------------------------------------
// One image at each depth
// ---------------------------------------------------------------------------
struct DepthCase {
  const char *name;
  int depth;
  int w, h, ncol;
  bool interlaced;
  const char *option;  // an extra argument, or ""
};

void PrintTo(const DepthCase &c, std::ostream *os) { *os << c.name; }

class KorgifDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(KorgifDepth, ShowsTheImageAndEndsOnTheClick) {
  const DepthCase &c = GetParam();
  ASSERT_TRUE(x11test::use_server(c.depth)) << "Xvfb did not start";
  tooltest::Install inst;
  const Gif gif = make_gif("pic.gif", c.w, c.h, c.ncol, 1, c.interlaced);
  ASSERT_EQ(gif.rgb.size(), 1u);
  // More than 128 table entries choose the colour mode "full".
  EXPECT_EQ(gif.table > 128, c.ncol > 128) << "table of " << gif.table;
  std::vector<std::string> args = {"pic.gif"};
  if (*c.option) args.push_back(c.option);
  show(args, {{gif.rgb[0], c.w, c.h}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KorgifDepth,
    ::testing::Values(DepthCase{"d24_16colours", 24, 64, 48, 16, false, ""},
                      DepthCase{"d24_200colours_full", 24, 64, 48, 200, false, ""},
                      DepthCase{"d24_interlaced_portrait", 24, 40, 61, 16, true, "XWIN"},
                      DepthCase{"d24_backing_store", 24, 64, 48, 200, false, "-bs"},
                      DepthCase{"d8_16colours", 8, 64, 48, 16, false, ""},
                      DepthCase{"d8_100colours", 8, 64, 48, 100, false, ""},
                      DepthCase{"d8_interlaced_backing_store", 8, 50, 37, 100, true, "-bs"},
                      DepthCase{"d8_200colours_full", 8, 64, 48, 200, false, ""}),
    [](const ::testing::TestParamInfo<DepthCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Two images: one window each, the second after the click on the first
// ---------------------------------------------------------------------------
class KorgifTwoImages : public ::testing::TestWithParam<int> {};

TEST_P(KorgifTwoImages, ShowsEachImageAfterTheClickOnThePrevious) {
  const int depth = GetParam();
  ASSERT_TRUE(x11test::use_server(depth)) << "Xvfb did not start";
  tooltest::Install inst;
  const Gif gif = make_gif("two.gif", 56, 40, depth == 8 ? 64 : 200, 2, false);
  ASSERT_EQ(gif.rgb.size(), 2u);
  ASSERT_NE(gif.rgb[0], gif.rgb[1]);
  show({"two"}, {{gif.rgb[0], 56, 40}, {gif.rgb[1], 56, 40}});
}

INSTANTIATE_TEST_SUITE_P(Depths, KorgifTwoImages, ::testing::Values(24, 8),
                         [](const ::testing::TestParamInfo<int> &i) {
                           return "d" + std::to_string(i.param);
                         });

// ---------------------------------------------------------------------------
// W=: the window shows the chosen part of the image
// ---------------------------------------------------------------------------
struct WindowCase {
  const char *name;
  const char *option;
  int x, y, w, h;  // the part shown
};

void PrintTo(const WindowCase &c, std::ostream *os) { *os << c.option; }

class KorgifWindowPart : public ::testing::TestWithParam<WindowCase> {};

TEST_P(KorgifWindowPart, ShowsTheChosenPart) {
  const WindowCase &c = GetParam();
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  const Gif gif = make_gif("pic.gif", 64, 48, 200, 1, false);
  ASSERT_EQ(gif.rgb.size(), 1u);
  show({"pic.gif", c.option}, {{crop(gif.rgb[0], 64, c.x, c.y, c.w, c.h), c.w, c.h}});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KorgifWindowPart,
    ::testing::Values(WindowCase{"inside", "W=10,8,30,20", 10, 8, 30, 20},
                      WindowCase{"cut_at_the_edges", "W=40,30,100,100", 40, 30, 24, 18},
                      WindowCase{"rounded_lower_case", "w=5.4,2.6,20,12.5", 5, 3, 20, 13},
                      WindowCase{"last_column_and_row", "W=63,47,5,5", 63, 47, 1, 1}),
    [](const ::testing::TestParamInfo<WindowCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// No usable display
// ---------------------------------------------------------------------------
// DISPLAY for the case: "" unsets it; "dead" names a TCP display whose port
// is bound by the test but not listening, so that every connection is
// refused.
class KorgifNoDisplay : public ::testing::TestWithParam<const char *> {};

TEST_P(KorgifNoDisplay, EndsWithAMessageAndStatus1) {
  tooltest::Install inst;
  const Gif gif = make_gif("pic.gif", 20, 16, 16, 1, false);
  const char *old = std::getenv("DISPLAY");
  const std::string saved = old ? old : "";
  int fd = -1;
  if (std::string(GetParam()) == "dead") {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int number = -1;
    for (int n = 150; n < 250 && number < 0; ++n) {
      sockaddr_in a = {};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(6000 + n));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) number = n;
    }
    ASSERT_GE(number, 0) << "no free port for a dead display";
    setenv("DISPLAY", ("127.0.0.1:" + std::to_string(number)).c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  const tooltest::Result r = tooltest::korgif({"pic.gif"}, "", 30);
  if (fd >= 0) close(fd);
  if (old)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0) << r.out;
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(" <<<< X-Window display cannot be opened!"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Displays, KorgifNoDisplay, ::testing::Values("", "dead"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                           return std::string(*i.param ? "dead_server" : "unset");
                         });

}  // namespace
