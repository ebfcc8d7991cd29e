// The in-memory raster device: its size rules, lines, boxes and erasing
// (directly and through the dispatcher), the "!Bitmap" image file written
// byte for byte, and the image-file reader on good, truncated and garbled
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "devices/raster.h"
#include "raster_util.h"
#include "tmpdir.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A raster of w by h pixels made directly, with the size option.
void make_raster(int w, int h) {
  int pw = 2969, ph = 2099, opt = 1;
  qqvini(&pw, &ph, &w, &h, &opt);
}

// The positions of all pixels that are not 0 in the first w by h pixels.
Pixels set_pixels(int w, int h) {
  Pixels out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (rt::pixel(x, y) != 0) out.insert({x, y});
    }
  }
  return out;
}

void write_file(const std::string &name, const std::string &bytes) {
  std::FILE *fp = std::fopen(name.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
}

// An image-file header with the given identification and nine fields.
std::string header(const char *ident, int w, int h, int depth, int row, int mode, int off) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%-20s%5d %5d %5d %5d %5d %5d %5d %5d %5d       ", ident, w, h,
                depth, row, 8, 32, 0, mode, off);
  return std::string(buf, 80);
}

int read_image(const std::string &name) {
  int opt = 1, ierr = -1;
  qqvfil(name.c_str(), &opt, &ierr);
  return ierr;
}

// ---------------------------------------------------------------------------
// Size of the raster
// ---------------------------------------------------------------------------

struct SizeCase {
  int iopt, nw, nh, pagew, pageh;
  int want_w, want_h;
  bool message;
};

TEST(QqviniSize, RequestsAreKeptInsideTenToTwoThousandElseTheDefault) {
  const SizeCase cases[] = {
      {1, 9, 500, 2969, 2099, 853, 603, true},         // too narrow
      {1, 10, 10, 2969, 2099, 10, 10, false},          // smallest
      {1, 2000, 2000, 2969, 2099, 2000, 2000, false},  // largest
      {1, 2001, 100, 2969, 2099, 853, 603, true},      // too wide
      {2, 100, 2001, 2099, 2969, 603, 853, true},      // too high, portrait page
      {0, 9, 9, 2969, 2099, 853, 603, false},          // no size option: default, no message
      {0, 500, 500, 2969, 2099, 853, 603, false},      // landscape page
      {0, 500, 500, 2099, 2099, 603, 853, false},      // square page counts as portrait
  };
  for (const SizeCase &c : cases) {
    int w = c.nw, h = c.nh;
    testing::internal::CaptureStdout();
    qqvini(&c.pagew, &c.pageh, &w, &h, &c.iopt);
    const std::string out = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(std::to_string(c.nw) + " by " + std::to_string(c.nh));
    EXPECT_EQ(w, c.want_w);
    EXPECT_EQ(h, c.want_h);
    EXPECT_EQ(out, c.message ? " >>>> Bad size of virtual device\n" : "");
    // Every pixel of the size used exists and starts at 0.
    EXPECT_EQ(rt::pixels(w, h), std::vector<unsigned char>(static_cast<size_t>(w) * h, 0));
  }
  qqvfin();  // each qqvini freed the raster before it (the leak check sees it)
  EXPECT_EQ(qqvhas(), 0);
}

// ---------------------------------------------------------------------------
// Lines, boxes, pixels
// ---------------------------------------------------------------------------

struct LineCase {
  int x0, y0, x1, y1;
  Pixels want;
};

TEST(QqvlinPixels, LinesSetExactlyTheSteppedPixels) {
  const LineCase cases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 1}, {0, 0}}},  // the pixels depend on the direction
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
      {6, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}},  // right to left
      {3, 4, 3, 0, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}}},          // upwards
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},                  // diagonal, y driving
      // The error term crosses only after the ninth step: the long flat run.
      {15,
       0,
       0,
       1,
       {{15, 0},
        {14, 0},
        {13, 0},
        {12, 0},
        {11, 0},
        {10, 0},
        {9, 0},
        {8, 0},
        {7, 0},
        {6, 1},
        {5, 1},
        {4, 1},
        {3, 1},
        {2, 1},
        {1, 1},
        {0, 1}}},
      // One-step diagonals end at their end point too.
      {0, 0, 1, 1, {{0, 0}, {1, 1}}},
      {4, 4, 3, 5, {{4, 4}, {3, 5}}},
      {2, 2, 1, 1, {{2, 2}, {1, 1}}},
  };
  make_raster(16, 12);
  for (const LineCase &c : cases) {
    qqvers();
    const int colour = 256 + 9;  // only the low 8 bits are drawn
    qqvclr(&colour);
    qqvlin(&c.x0, &c.y0, &c.x1, &c.y1);
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) +
                 "," + std::to_string(c.y1));
    EXPECT_EQ(set_pixels(16, 12), c.want);
    for (const auto &p : c.want) EXPECT_EQ(rt::pixel(p.first, p.second), 9);
  }
}

TEST(QqvlinPixels, EveryLineIsAnUnbrokenChainBetweenItsEnds) {
  make_raster(40, 30);
  const int one = 1;
  qqvclr(&one);
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (int k = 0; k < 300; ++k) {
    const int x0 = next(40), y0 = next(30), x1 = next(40), y1 = next(30);
    qqvers();
    qqvlin(&x0, &y0, &x1, &y1);
    const Pixels got = set_pixels(40, 30);
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    SCOPED_TRACE(std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
                 std::to_string(y1));
    ASSERT_EQ(static_cast<int>(got.size()), std::max(dx, dy) + 1);
    ASSERT_TRUE(got.count({x0, y0}) && got.count({x1, y1}));
    // One pixel per step of the driving axis, each next to the one before.
    for (const auto &p : got) {
      int neighbours = 0;
      for (const auto &q : got) {
        if (p != q && std::abs(p.first - q.first) <= 1 && std::abs(p.second - q.second) <= 1)
          ++neighbours;
      }
      const bool end = p == std::make_pair(x0, y0) || p == std::make_pair(x1, y1);
      if (got.size() > 1) {
        ASSERT_GE(neighbours, end ? 1 : 2);
      }
    }
  }
}

TEST(QqvfllPixels, BoxesFillTheirCornersInclusiveAndNeverReorder) {
  make_raster(16, 12);
  const int x0 = 2, y0 = 3, x1 = 5, y1 = 4, colour = 300;
  qqvfll(&x0, &y0, &x1, &y1, &colour);
  Pixels want;
  for (int y = 3; y <= 4; ++y)
    for (int x = 2; x <= 5; ++x) want.insert({x, y});
  EXPECT_EQ(set_pixels(16, 12), want);
  EXPECT_EQ(rt::pixel(2, 3), 300 % 256);
  qqvers();
  qqvfll(&x1, &y0, &x0, &y1, &colour);  // x0 > x1
  qqvfll(&x0, &y1, &x1, &y0, &colour);  // y0 > y1
  EXPECT_TRUE(set_pixels(16, 12).empty());
}

TEST(QqvwpxPixels, SinglePixelsOutsideTheRasterAreIgnoredAndReadAsZero) {
  make_raster(16, 12);
  const int c = 0x1234;
  const int pts[][2] = {{-1, 0}, {16, 0}, {0, -1}, {0, 12}, {15, 11}};
  for (const auto &p : pts) qqvwpx(&p[0], &p[1], &c);
  EXPECT_EQ(set_pixels(16, 12), (Pixels{{15, 11}}));
  EXPECT_EQ(rt::pixel(15, 11), 0x34);
  for (const auto &p : pts) {
    if (p[0] == 15) continue;
    int got = -7;
    qqvrpx(&p[0], &p[1], &got);
    EXPECT_EQ(got, 0);
  }
}

TEST(QqvfinState, NoRasterIsLeftAndTheRoutinesThenDoNothing) {
  make_raster(16, 12);
  qqvfin();
  EXPECT_EQ(qqvhas(), 0);
  const int a = 0, b = 5, c = 3;
  qqvlin(&a, &a, &b, &b);
  qqvfll(&a, &a, &b, &b, &c);
  qqvwpx(&a, &a, &c);
  qqvers();
  int got = -1;
  qqvrpx(&a, &a, &got);
  EXPECT_EQ(got, 0);
  int opt = 0, ierr = -1;
  qqvfil("none.img", &opt, &ierr);
  EXPECT_EQ(ierr, 2);
}

// ---------------------------------------------------------------------------
// The raster device through the kernel
// ---------------------------------------------------------------------------

int rnd(float v) { return static_cast<int>(static_cast<double>(v) + 0.5); }

TEST(RasterDevice, KoriniMakesTheRasterAndFitsThePageIntoIt) {
  TempDir dir;
  rt::open_raster("VIRT", 100, 71);
  EXPECT_EQ(g_ivray.idevic, 603);
  EXPECT_EQ(g_ivray.nwinw, 100);
  EXPECT_EQ(g_ivray.nwinh, 71);
  EXPECT_FLOAT_EQ(g_xvray.xscale, std::min(99.0f / 2969.0f, 70.0f / 2099.0f));
  // The far corner of the page is the far corner of the raster.
  xjdraw(2969.0f, 2099.0f, 3);
  xjdraw(2969.0f, 2099.0f, 2);
  EXPECT_EQ(rt::pixel(rnd(2969 * g_xvray.xscale), rnd(2099 * g_xvray.xscale)),
            g_ivray.icurcl & 0xFF);
  korfin();
  EXPECT_EQ(qqvhas(), 0);
}

TEST(RasterDevice, DrawsJoinAtTheLastPointAndMovesDrawNothing) {
  TempDir dir;
  rt::open_raster("VIRT", 200, 150);
  erase();
  setclr(7);
  const float s = g_xvray.xscale;
  xjdraw(300.0f, 200.0f, 3);
  xjdraw(900.0f, 200.0f, 2);
  xjdraw(900.0f, 800.0f, 2);
  xjdraw(1500.0f, 1500.0f, 3);  // a move: no pixel
  const int ax = rnd(300 * s), ay = rnd(200 * s), bx = rnd(900 * s), by = rnd(800 * s);
  Pixels want;
  for (int x = ax; x <= bx; ++x) want.insert({x, ay});
  for (int y = ay; y <= by; ++y) want.insert({bx, y});
  EXPECT_EQ(set_pixels(200, 150), want);
  EXPECT_EQ(rt::pixel(bx, by), 7);
  // The next draw starts at the point of the move.
  xjdraw(1500.0f, 1800.0f, 2);
  EXPECT_EQ(rt::pixel(rnd(1500 * s), rnd(1500 * s)), 7);
  EXPECT_EQ(rt::pixel(rnd(1500 * s), rnd(1800 * s)), 7);
  korfin();
}

TEST(RasterDevice, TurnedPagesDrawAlongTheOtherAxis) {
  TempDir dir;
  pagmod("PORT");
  rt::open_raster("VIRT", 200, 150);
  erase();
  setclr(3);
  const float s = g_xvray.xscale;
  EXPECT_FLOAT_EQ(s, std::min(199.0f / 2099.0f, 149.0f / 2969.0f));
  xjdraw(100.0f, 50.0f, 3);
  xjdraw(100.0f, 950.0f, 2);  // along y on the page: along x on the raster
  Pixels want;
  const int row = rnd((2969 - 100) * s);
  for (int x = rnd(50 * s); x <= rnd(950 * s); ++x) want.insert({x, row});
  EXPECT_EQ(set_pixels(200, 150), want);
  // A box keeps its corners ordered on the turned page.
  erase();
  recfll(100, 200, 301, 401, -1);  // a negative colour counts modulo 256
  Pixels box;
  for (int y = rnd((2969 - 400) * s); y <= rnd((2969 - 100) * s); ++y)
    for (int x = rnd(200 * s); x <= rnd(600 * s); ++x) box.insert({x, y});
  EXPECT_EQ(set_pixels(200, 150), box);
  EXPECT_EQ(rt::pixel(rnd(200 * s), rnd((2969 - 400) * s)), 255);
  korfin();
  pagmod("LAND");
}

TEST(RasterDevice, BoxesColoursAndEraseReachTheRaster) {
  TempDir dir;
  rt::open_raster("VIRT", 300, 212);
  erase();
  const float s = g_xvray.xscale;
  recfll(100, 200, 400, 300, 300);  // corners 100..499 by 200..499, colour 300 mod 256
  Pixels box;
  for (int y = rnd(200 * s); y <= rnd(499 * s); ++y)
    for (int x = rnd(100 * s); x <= rnd(499 * s); ++x) box.insert({x, y});
  EXPECT_EQ(set_pixels(300, 212), box);
  EXPECT_EQ(rt::pixel(rnd(100 * s), rnd(200 * s)), 44);
  EXPECT_EQ(g_ivray.icurcl, getclr());  // recfll restores the colour
  // A box wholly outside the clip window draws nothing.
  erase();
  dbox(3000, 10, 3100, 20, 5);
  EXPECT_TRUE(set_pixels(300, 212).empty());
  // A colour outside 0..255 is refused and the drawing colour stays.
  setclr(12);
  {
    MessageCapture msg;
    setclr(256);
    EXPECT_NE(msg.text().find("Warning   2"), std::string::npos);
  }
  line(0, 1000, 2969, 1000);
  qqstrk();  // the pending polyline
  EXPECT_EQ(rt::pixel(100, rnd(1000 * s)), 12);
  // A new page leaves the picture as it is; erase clears it.
  newpag();
  EXPECT_EQ(rt::pixel(100, rnd(1000 * s)), 12);
  erase();
  EXPECT_TRUE(set_pixels(300, 212).empty());
  korfin();
}

TEST(RasterDevice, KorfinSavesEachDeviceInItsFormatUnderAVersionedName) {
  TempDir dir;
  struct Case {
    const char *device;
    const char *first, *second;
    const char *magic;
  } const cases[] = {
      {"TIFF", "korval.tif", "korval_1.tif", "II*"},
      {"IMAG", "korval.img", "korval_1.img", "!Bitmap KORVAL VIRT "},
  };
  for (const Case &c : cases) {
    for (const char *name : {c.first, c.second}) {
      rt::open_raster(c.device);
      line(0, 0, 2969, 2099);
      testing::internal::CaptureStdout();
      korfin();
      const std::string box = testing::internal::GetCapturedStdout();
      EXPECT_NE(box.find(std::string("Metafile: ") + name), std::string::npos) << box;
      EXPECT_EQ(slurp(name).rfind(c.magic, 0), 0u) << name;
      EXPECT_EQ(qqvhas(), 0);
    }
  }
  // VIRT is only kept in memory.
  rt::open_raster("VIRT");
  testing::internal::CaptureStdout();
  korfin();
  const std::string box = testing::internal::GetCapturedStdout();
  EXPECT_EQ(box.find("Metafile: korval"), std::string::npos) << box;
  EXPECT_EQ(qqvhas(), 0);
  // Four pictures, no more.
  int pictures = 0;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".tif" || ext == ".img") ++pictures;
  }
  EXPECT_EQ(pictures, 4);
}

// ---------------------------------------------------------------------------
// The image file
// ---------------------------------------------------------------------------

TEST(ImageFile, HeaderOf853By603IsByteForByteTheGoldenOne) {
  TempDir dir;
  rt::open_raster("IMAG");
  line(0, 0, 2969, 2099);
  qqstrk();  // the pending polyline
  const std::vector<unsigned char> raster = rt::pixels(856, 603);  // rows with their padding
  korfin();
  const std::string file = slurp("korval.img");
  ASSERT_EQ(file.size(), 80u + 856u * 603u);
  EXPECT_EQ(file.substr(0, 80), slurp(rt::fixture("raster_header_853x603.bin")));
  EXPECT_EQ(std::memcmp(file.data() + 80, raster.data(), raster.size()), 0);
}

TEST(ImageFile, RowsArePaddedToMultiplesOfFourBytes) {
  TempDir dir;
  const int widths[][2] = {{604, 604}, {853, 856}, {10, 12}, {11, 12}, {13, 16}};
  for (const auto &w : widths) {
    rt::open_raster("VIRT", w[0], 20);
    rimage("pic.img");
    korfin();
    const std::string file = slurp("pic.img");
    std::remove("pic.img");
    ASSERT_EQ(file.size(), 80u + static_cast<size_t>(w[1]) * 20u) << w[0];
    char fields[64];
    std::snprintf(fields, sizeof fields, "%5d %5d %5d %5d", w[0], 20, 8, w[1]);
    EXPECT_EQ(file.substr(20, 23), fields);
  }
}

TEST(ImageFile, WrittenAndReadBackGivesTheSamePicture) {
  TempDir dir;
  make_raster(13, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 16; ++x) {
      const int c = (x * 7 + y * 31) & 0xFF;
      qqvwpx(&x, &y, &c);
    }
  const std::vector<unsigned char> before = rt::pixels(16, 11);
  int opt = 0, ierr = -1;
  qqvfil("a.img", &opt, &ierr);
  ASSERT_EQ(ierr, 0);
  qqvers();
  EXPECT_EQ(read_image("a.img"), 0);
  EXPECT_EQ(rt::pixels(16, 11), before);
  EXPECT_EQ(read_image("missing.img"), 1);
  opt = 0;
  qqvfil("no/such/dir/a.img", &opt, &ierr);
  EXPECT_EQ(ierr, 1);
}

TEST(ImageFile, ColourModeZeroTurnsWindowCellsIntoColourNumbers) {
  TempDir dir;
  make_raster(12, 10);
  // A 129-colour window dump whose colour 0 is the cell 10.
  std::string pixels(12 * 10, static_cast<char>(10));
  const unsigned char cells[] = {10, 11, 12, 138, 9, 0, 255};
  const int want[] = {0, 1, 3, 255, 253, 235, 233};
  for (size_t i = 0; i < sizeof cells; ++i) pixels[i] = static_cast<char>(cells[i]);
  write_file("dump.img", header("!Bitmap KORVAL X11  ", 12, 10, 8, 12, 0, 10) + pixels);
  ASSERT_EQ(read_image("dump.img"), 0);
  for (size_t i = 0; i < sizeof cells; ++i) EXPECT_EQ(rt::pixel(static_cast<int>(i), 0), want[i]);
  EXPECT_EQ(rt::pixel(11, 9), 0);
  // Colour modes 1 and 2 keep the bytes; a window dump of depth 8 reads.
  write_file("full.img", header("!Bitmap KORVAL X11  ", 12, 10, 8, 12, 2, 16) + pixels);
  ASSERT_EQ(read_image("full.img"), 0);
  EXPECT_EQ(rt::pixel(3, 0), 138);
  EXPECT_EQ(rt::pixel(4, 0), 9);
}

TEST(ImageFile, OtherSizesCopyTheOverlapAndKeepTheRest) {
  TempDir dir;
  make_raster(16, 12);
  const int keep = 0x77;
  struct Case {
    int row, rows;
  } const cases[] = {{8, 3}, {20, 14}, {16, 5}, {12, 12}};
  for (const Case &c : cases) {
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) qqvwpx(&x, &y, &keep);
    std::string data;
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.row; ++x) data.push_back(static_cast<char>(1 + (x + 3 * y) % 200));
    write_file("o.img", header("!Bitmap KORVAL VIRT ", c.row, c.rows, 8, c.row, 1, 0) + data);
    ASSERT_EQ(read_image("o.img"), 0);
    SCOPED_TRACE(std::to_string(c.row) + " by " + std::to_string(c.rows));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool from_file = y < c.rows && x < c.row;
        ASSERT_EQ(rt::pixel(x, y), from_file ? 1 + (x + 3 * y) % 200 : keep) << x << "," << y;
      }
  }
}

// Every truncation of a valid file: a short header leaves the raster as it
// was (status 3); a short pixel part fills what it holds and keeps the rest.
TEST(ImageFileHostile, EveryTruncationIsReadSafely) {
  TempDir dir;
  make_raster(13, 11);
  std::string data;
  for (int i = 0; i < 16 * 11; ++i) data.push_back(static_cast<char>(1 + i % 250));
  const std::string whole = header("!Bitmap KORVAL VIRT ", 13, 11, 8, 16, 1, 0) + data;
  for (int mode : {1, 0}) {
    std::string file = whole;
    file.replace(62, 5, mode == 1 ? "    1" : "    0");
    for (size_t len = 0; len < file.size(); ++len) {
      qqvers();
      write_file("t.img", file.substr(0, len));
      const int status = read_image("t.img");
      SCOPED_TRACE("length " + std::to_string(len) + " mode " + std::to_string(mode));
      ASSERT_EQ(status, len < 80 ? 3 : 0);
      const std::vector<unsigned char> got = rt::pixels(16, 11);
      const size_t read = len < 80 ? 0 : len - 80;
      for (size_t i = 0; i < got.size(); ++i) {
        int want = 0;
        if (i < read) {
          const int b = static_cast<unsigned char>(data[i]);
          want = mode == 1 ? b : (b == 0 ? 0 : (2 * b - 1) % 256);
        }
        ASSERT_EQ(got[i], want) << i;
      }
    }
  }
}

TEST(ImageFileHostile, GarbledHeadersGetStatusThreeAndChangeNothing) {
  TempDir dir;
  make_raster(16, 12);
  const std::string data(16 * 12, static_cast<char>(5));
  auto with_fields = [](const char *fields) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "!Bitmap KORVAL VIRT %-60s", fields);
    return std::string(buf, 80);
  };
  struct Case {
    std::string head;
    int status;
  } const cases[] = {
      {header("!Bitmop KORVAL VIRT ", 16, 12, 8, 16, 1, 0), 3},   // identification
      {header("!Bitmap KORVAL VIRT ", 16, 12, 24, 16, 1, 0), 3},  // depth
      {header("!Bitmap KORVAL VIRT ", 16, 12, 0, 16, 1, 0), 3},
      {header("!Bitmap KORVAL VIRT ", 16, 12, 8, 0, 1, 0), 3},      // row length zero
      {header("!Bitmap KORVAL VIRT ", 16, 12, 8, -16, 1, 0), 3},    // negative
      {header("!Bitmap KORVAL VIRT ", 0, 12, 8, 100000, 1, 0), 3},  // too long
      {header("!Bitmap KORVAL VIRT ", 17, 12, 8, 16, 1, 0), 3},     // width beyond the row
      {header("!Bitmap KORVAL VIRT ", -1, 12, 8, 16, 1, 0), 3},     // negative width
      {header("!Bitmap KORVAL VIRT ", 16, -12, 8, 16, 1, 0), 3},    // negative height
      {with_fields("16 12 8 16 8 32 0 1"), 3},                      // a field missing
      {with_fields("16 12 8 16 8 32 0 1 x"), 3},                    // not a number
      {with_fields("16 12 8 99999999999999999999 8 32 0 1 0"), 3},  // beyond int
      {with_fields("16 12 8 16 8 32 0 1 99999999999999"), 3},
      {with_fields(""), 3},
      // Valid headers that promise more than the file holds, or nothing.
      {header("!Bitmap KORVAL VIRT ", 16, 0, 8, 16, 1, 0), 0},
      {header("!Bitmap KORVAL VIRT ", 16, 99999, 8, 16, 1, 0), 0},
      {header("!Bitmap KORVAL VIRT ", 99999, 99999, 8, 99999, 1, 0), 0},
      {header("!Bitmap KORVAL VIRT ", 16, 12, 8, 16, 0, -2147483647), 0},  // huge offset
  };
  const int marker = 0x42;
  for (const Case &c : cases) {
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) qqvwpx(&x, &y, &marker);
    write_file("g.img", c.head + data);
    SCOPED_TRACE(c.head);
    EXPECT_EQ(read_image("g.img"), c.status);
    if (c.status != 0) {
      EXPECT_EQ(rt::pixels(16, 12), std::vector<unsigned char>(16 * 12, marker));
    }
  }
}

}  // namespace
