// Colours of the X11 window device under a private Xvfb at depth 8
// (PseudoColor) and 24 (TrueColor): the colour cells and tables seen in the
// colour map, pixel access, and the window dump, read back by a reader of
// this test's own and loaded into the window again, also from hostile
// files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "devices/raster.h"
#include "tmpdir.h"
#include "devices/window.h"
#include "x11_xvfb.h"

using namespace x11test;

namespace {

class ColourFixture {
 protected:
  void start(int depth) {
    ASSERT_TRUE(use_server(depth)) << "Xvfb did not start";
    d_ = XOpenDisplay(nullptr);
    ASSERT_NE(d_, nullptr);
  }
  void stop() {
    close_device();
    if (d_) XCloseDisplay(d_);
    d_ = nullptr;
  }
  Display *d_ = nullptr;
};

// The colour number whose table entry a cell shows, for 8 bits in colour
// mode NONE: colours 2k - 1 and 2k share cell k, which holds entry 2k - 1.
int none8_entry(int n) { return n == 0 ? 0 : 2 * ((n + 1) / 2) - 1; }

// One column of 3 pixels per colour number 0..255.
void colour_strip() {
  for (int n = 0; n < 256; ++n) fill(3 * n, 0, 3, 10, n);
  qqwsbf();
}

class Cells8 : public ::testing::TestWithParam<int>, protected ColourFixture {
 protected:
  void SetUp() override { start(8); }
  void TearDown() override { stop(); }
};

TEST_P(Cells8, ColourMapHoldsTheTable) {
  const int mode = GetParam();
  Open o;
  o.clr = mode;
  o();
  EXPECT_EQ(o.depth, 8);
  const auto t = test_table();
  load_table(1, t);
  colour_strip();
  const Window win = current_window();
  Shot s(d_, win);
  ASSERT_TRUE(s.ok());
  std::vector<unsigned long> pix(256);
  std::set<unsigned long> distinct;
  for (int n = 0; n < 256; ++n) {
    pix[n] = s.pixel(3 * n + 1, 5);
    distinct.insert(pix[n]);
  }
  const Geometry g = geometry_of(d_, win);
  if (mode == 0) {  // NONE: 129 shared cells of the default map
    EXPECT_EQ(g.cmap, DefaultColormap(d_, DefaultScreen(d_)));
    EXPECT_EQ(distinct.size(), 129u);
    for (int n = 0; n < 256; ++n) EXPECT_EQ(s.rgb(3 * n + 1, 5), t[none8_entry(n)]) << n;
    EXPECT_EQ(pix[1], pix[2]);
    EXPECT_NE(pix[2], pix[3]);
    EXPECT_NE(pix[254], pix[255]);  // 255 has cell 128 alone
  } else if (mode == 1) {           // FULL: a private map of 256 cells
    EXPECT_NE(g.cmap, DefaultColormap(d_, DefaultScreen(d_)));
    EXPECT_EQ(distinct.size(), 256u);
    for (int n = 0; n < 256; ++n) EXPECT_EQ(s.rgb(3 * n + 1, 5), t[n]) << n;
  } else {  // CONT: 129 shared cells, colour n in cell n mod 128
    EXPECT_EQ(g.cmap, DefaultColormap(d_, DefaultScreen(d_)));
    EXPECT_EQ(distinct.size(), 128u);
    for (int n = 0; n < 256; ++n) EXPECT_EQ(s.rgb(3 * n + 1, 5), t[n % 128]) << n;
  }

  // A second window gets the same colours (and the private map).
  Open o2;
  o2.dev = 76;
  o2.clr = mode;
  o2();
  colour_strip();
  const Window win2 = current_window();
  EXPECT_EQ(geometry_of(d_, win2).cmap, g.cmap);
  Shot s2(d_, win2);
  ASSERT_TRUE(s2.ok());
  for (int n : {1, 2, 77, 130, 255}) EXPECT_EQ(s2.pixel(3 * n + 1, 5), pix[n]) << n;
}

INSTANTIATE_TEST_SUITE_P(Modes, Cells8, ::testing::Values(0, 1, 2), [](const auto &info) {
  return std::string(info.param == 0 ? "None" : info.param == 1 ? "Full" : "Cont");
});

// The small tables repeat their colours: SMAL colours 1..8, VGA 0..15.
class SmallTables : public ::testing::TestWithParam<int>, protected ColourFixture {
 protected:
  void SetUp() override { start(GetParam()); }
  void TearDown() override { stop(); }
};

TEST_P(SmallTables, SmalAndVgaRepeat) {
  Open o;
  o();
  auto t = test_table();
  load_table(1, t);
  const int32_t smal[9] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                           0xFFFF00, 0xFF5500, 0x00FFFF, 0xFF00FF};
  for (int i = 0; i < 9; ++i) t[i] = smal[i];
  load_table(0, t);
  colour_strip();
  {
    Shot s(d_, current_window());
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.rgb(3 * 0 + 1, 5), 0x000000);
    for (int n = 1; n < 256; ++n) EXPECT_EQ(s.rgb(3 * n + 1, 5), smal[(n - 1) % 8 + 1]) << n;
  }
  const int32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) t[i] = vga[i];
  load_table(7, t);
  colour_strip();
  Shot s(d_, current_window());
  ASSERT_TRUE(s.ok());
  for (int n = 0; n < 256; ++n) EXPECT_EQ(s.rgb(3 * n + 1, 5), vga[n % 16]) << n;
}

INSTANTIATE_TEST_SUITE_P(Depths, SmallTables, ::testing::Values(24, 8),
                         [](const auto &info) { return "Depth" + std::to_string(info.param); });

class Colour24 : public ::testing::Test, protected ColourFixture {
 protected:
  void SetUp() override { start(24); }
  void TearDown() override { stop(); }
};

// True colour: every entry of the table shows exactly.
TEST_F(Colour24, TrueColourShowsEveryEntry) {
  Open o;
  o();
  const auto t = test_table();
  load_table(3, t);
  colour_strip();
  Shot s(d_, current_window());
  ASSERT_TRUE(s.ok());
  for (int n = 0; n < 256; ++n) EXPECT_EQ(s.rgb(3 * n + 1, 5), t[n]) << n;
}

// A reversed screen exchanges the black and white of colours 0 and 255
// until a table is loaded: the window's background is white.
TEST_F(Colour24, ReversedScreenStartsWhite) {
  Open o;
  o.scr = 2;
  o();
  Shot s(d_, current_window());
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.rgb(400, 300), 0xFFFFFF);
}

// Pixel access: writes map colour numbers to cells, reads invert that.
struct AccessCase {
  int depth, mode, table;
};

class PixelAccess : public ::testing::TestWithParam<AccessCase>, protected ColourFixture {
 protected:
  void SetUp() override { start(GetParam().depth); }
  void TearDown() override { stop(); }
};

TEST_P(PixelAccess, ReadsInvertWrites) {
  const AccessCase c = GetParam();
  Open o;
  o.clr = c.mode;
  o();
  auto t = test_table();
  if (c.depth == 24) t[9] = t[5];  // two entries of one colour: the first one is read
  load_table(c.table, t);
  int err = -1;
  const int fetch = 0, put = 1;
  qqwimg(&fetch, &err);
  ASSERT_EQ(err, 0);
  unsigned char row[256];
  for (int n = 0; n < 256; ++n) {
    const int x = n, y = 0;
    qqwwpx(&x, &y, &n);
    row[n] = static_cast<unsigned char>(n);
  }
  const int x0 = 0, y0 = 0, y1 = 1, count = 256;
  qqwrow(row, &x0, &y1, &count);
  const int big = 256 + 7, x7 = 300, y7 = 2;  // numbers are reduced to 0..255
  qqwwpx(&x7, &y7, &big);

  auto expected = [&](int n) {
    if (c.table == 0) return n == 0 ? 0 : (n - 1) % 8 + 1;
    if (c.depth == 8 && c.mode == 0) return none8_entry(n);
    if (c.depth == 24 && n == 9) return 5;
    return n;
  };
  for (int n = 0; n < 256; ++n) {
    int got = -1;
    const int x = n, y = 0;
    qqwrpx(&x, &y, &got);
    EXPECT_EQ(got, expected(n)) << n;
  }
  unsigned char back[2 * 256];
  const int w = 256, h = 2;
  qqwrdr(back, &x0, &y0, &w, &h);
  for (int n = 0; n < 256; ++n) {
    EXPECT_EQ(back[n], expected(n)) << n;
    EXPECT_EQ(back[256 + n], expected(n)) << n;
  }
  int got7 = -1;
  qqwrpx(&x7, &y7, &got7);
  EXPECT_EQ(got7, expected(7));

  // Put back, the written pixels show in the window.
  qqwimg(&put, &err);
  Shot s(d_, current_window());
  ASSERT_TRUE(s.ok());
  for (int n : {0, 1, 2, 9, 100, 201, 255}) {
    const int e = c.table == 0 ? (n == 0 ? 0 : (n - 1) % 8 + 1)
                               : (c.depth == 8 && c.mode == 0 ? none8_entry(n) : n);
    EXPECT_EQ(s.rgb(n, 1), t[e]) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelAccess,
                         ::testing::Values(AccessCase{24, 0, 1}, AccessCase{8, 0, 1},
                                           AccessCase{8, 1, 1}, AccessCase{8, 0, 0},
                                           AccessCase{24, 0, 0}),
                         [](const auto &info) {
                           const AccessCase &c = info.param;
                           return "Depth" + std::to_string(c.depth) +
                                  (c.mode == 0 ? "None" : "Full") +
                                  (c.table == 0 ? "Smal" : "Rain");
                         });

// A window destroyed by somebody else cannot be fetched: a message and an
// error status, and the process goes on.
TEST_F(Colour24, FetchOfAVanishedWindowFails) {
  TempDir dir;
  Open o;
  o();
  XDestroyWindow(d_, current_window());
  XSync(d_, False);
  testing::internal::CaptureStdout();
  int err = -1;
  const int fetch = 0, write = 0;
  qqwimg(&fetch, &err);
  EXPECT_EQ(err, 1);
  qqwfil("dump.img", &write, &err);
  EXPECT_EQ(err, 2);
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<<<< Error in GetImage!\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" <<<< X error: "), std::string::npos) << out;
  // Pixel reads and writes without an image do nothing.
  int c = 42;
  const int x = 1, y = 1;
  qqwrpx(&x, &y, &c);
  qqwwpx(&x, &y, &c);
  EXPECT_EQ(c, 42);
  Open other;  // a window that the closing click can reach
  other.dev = 76;
  other();
}

// The test's own reader of the file format.
struct Dump {
  std::string id;
  int f[9] = {};
  std::string tail;
  std::string data;
  bool ok = false;
  int width() const { return f[0]; }
  int height() const { return f[1]; }
  int bpl() const { return f[3]; }
  int bits() const { return f[4]; }
  unsigned long pixel(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * bpl() + static_cast<size_t>(x) * bits() / 8;
    unsigned long v = 0;
    for (int k = bits() / 8 - 1; k >= 0; --k) {  // the server's byte order: LSB first
      v = (v << 8) | static_cast<unsigned char>(data[at + k]);
    }
    return v;
  }
};

Dump read_dump(const std::string &name) {
  Dump d;
  const std::string all = slurp(name);
  if (all.size() < 80) return d;
  d.id = all.substr(0, 20);
  std::istringstream in(all.substr(20, 53));
  for (int &v : d.f) in >> v;
  d.tail = all.substr(73, 7);
  d.data = all.substr(80);
  d.ok = static_cast<bool>(in);
  return d;
}

std::string header(int w, int h, int depth, int bpl, int bits, int pad, int off, int mode, int c0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "!Bitmap KORVAL X11  %5d %5d %5d %5d %5d %5d %5d %5d %5d       ",
                w, h, depth, bpl, bits, pad, off, mode, c0);
  return buf;
}

void write_file(const std::string &name, const std::string &bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

class WindowDump : public ::testing::TestWithParam<int>, protected ColourFixture {
 protected:
  void SetUp() override { start(GetParam()); }
  void TearDown() override { stop(); }
};

// The dump's header describes the window's image and its data are the
// window's pixels; loading it into an erased window brings the picture
// back.
TEST_P(WindowDump, HeaderPixelsAndLoad) {
  const int depth = GetParam();
  TempDir dir;
  Open o;
  o();
  const auto t = test_table();
  load_table(1, t);
  colour(0);
  qqwers();
  fill(10, 10, 50, 40, 201);
  colour(99);
  draw(100, 200, 3);
  draw(300, 200, 2);
  qqwsbf();
  const Window win = current_window();
  int err = -1;
  const int write = 0, read = 1;
  qqwfil("dump.img", &write, &err);
  ASSERT_EQ(err, 0);

  const Dump dump = read_dump("dump.img");
  ASSERT_TRUE(dump.ok);
  EXPECT_EQ(dump.id, "!Bitmap KORVAL X11  ");
  EXPECT_EQ(dump.tail, "       ");
  EXPECT_EQ(dump.width(), 853);
  EXPECT_EQ(dump.height(), 603);
  EXPECT_EQ(dump.f[2], depth);
  EXPECT_EQ(dump.bits(), depth == 8 ? 8 : 32);
  EXPECT_GE(dump.bpl(), 853 * dump.bits() / 8);
  EXPECT_EQ(dump.f[5], 32);  // bitmap pad
  EXPECT_EQ(dump.f[6], 0);   // x offset
  EXPECT_EQ(dump.f[7], 0);   // colour mode NONE
  EXPECT_EQ(dump.data.size(), static_cast<size_t>(603) * dump.bpl());

  {
    Shot s(d_, win);
    ASSERT_TRUE(s.ok());
    for (auto [x, y] : {std::pair{5, 5}, {10, 10}, {59, 49}, {200, 200}, {600, 500}}) {
      EXPECT_EQ(dump.pixel(x, y), s.pixel(x, y)) << x << "," << y;
    }
    // The colour-0 field is the pixel of colour 0 for one-byte pixels.
    EXPECT_EQ(static_cast<unsigned long>(dump.f[8]), depth == 8 ? s.pixel(5, 5) : 0ul);
  }
  if (depth == 8) {
    // Read as the image file's reader reads colour mode 0: cells counted
    // from the colour-0 pixel give the colour numbers 0, 1, 3, ... 255.
    auto number = [&](int x, int y) {
      const int v = static_cast<int>(dump.pixel(x, y)) - dump.f[8];
      return v == 0 ? 0 : (2 * v - 1 + 256) % 256;
    };
    EXPECT_EQ(number(5, 5), 0);
    EXPECT_EQ(number(30, 30), 201);
    EXPECT_EQ(number(200, 200), 99);
  }

  colour(255);
  qqwers();
  qqwfil("dump.img", &read, &err);
  ASSERT_EQ(err, 0);
  Shot s(d_, win);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.rgb(5, 5), t[0]);
  EXPECT_EQ(s.rgb(30, 30), t[201]);
  EXPECT_EQ(s.rgb(200, 200), t[99]);
  EXPECT_EQ(s.rgb(200, 201), t[0]);

  if (depth == 8) {
    // A dump whose colour-0 pixel lies 4 below this connection's: every
    // pixel byte is moved up by 4.
    std::string bytes = dump.data;
    for (int y = 0; y < dump.height(); ++y) {
      for (int x = 0; x < dump.width(); ++x) {
        char &b = bytes[static_cast<size_t>(y) * dump.bpl() + x];
        b = static_cast<char>(static_cast<unsigned char>(b) - 4);
      }
    }
    write_file("moved.img", header(853, 603, 8, dump.bpl(), 8, 32, 0, 0, dump.f[8] - 4) + bytes);
    colour(255);
    qqwers();
    qqwfil("moved.img", &read, &err);
    ASSERT_EQ(err, 0);
    Shot m(d_, win);
    ASSERT_TRUE(m.ok());
    for (auto [x, y] : {std::pair{5, 5}, {30, 30}, {200, 200}}) {
      EXPECT_EQ(m.pixel(x, y), s.pixel(x, y)) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowDump, ::testing::Values(24, 8),
                         [](const auto &info) { return "Depth" + std::to_string(info.param); });

// An 8-bit file on the 24-bit display: bytes are colour numbers (colour
// modes 1 and 2) or window cells counted from the colour-0 pixel (mode 0).
TEST_F(Colour24, EightBitFileOnTrueColour) {
  TempDir dir;
  Open o;
  o();
  const auto t = test_table();
  load_table(1, t);
  std::string bytes(16 * 8, '\0');
  for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(i * 2);
  write_file("numbers.img", header(16, 8, 8, 16, 8, 32, 0, 1, 0) + bytes);
  const std::string cells = {10, 11, 12, static_cast<char>(138), 9, 0, 0, 0};
  write_file("cells.img", header(5, 1, 8, 8, 8, 32, 0, 0, 10) + cells);
  int err = -1;
  const int read = 1;
  qqwfil("numbers.img", &read, &err);
  ASSERT_EQ(err, 0);
  {
    Shot s(d_, current_window());
    ASSERT_TRUE(s.ok());
    for (int i = 0; i < 128; ++i) EXPECT_EQ(s.rgb(i % 16, i / 16), t[i * 2]) << i;
  }
  qqwfil("cells.img", &read, &err);
  ASSERT_EQ(err, 0);
  Shot s(d_, current_window());
  ASSERT_TRUE(s.ok());
  const int numbers[5] = {0, 1, 3, 255, 253};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.rgb(i, 0), t[numbers[i]]) << i;
  EXPECT_EQ(s.rgb(0, 1), t[32]);  // the rows below the file's one row stay
}

// The colour-0 field of a dump can be any int: far from the connection's
// own pixel, at the ends of int, the file loads with the field's value
// taken modulo 256, on a true-colour display of 24 or 16 bits (each byte a
// colour cell counted from the field) and on an 8-bit one (each byte moved
// by the difference of the two pixels).
class HostileColourZero : public ::testing::TestWithParam<int>, protected ColourFixture {
 protected:
  void SetUp() override { start(GetParam()); }
  void TearDown() override { stop(); }
};

TEST_P(HostileColourZero, LoadsWithTheFieldModulo256) {
  const int depth = GetParam();
  TempDir dir;
  Open o;
  o();
  const Window win = current_window();
  colour(0);
  qqwers();
  qqwsbf();
  unsigned long pixel0;
  {
    Shot s(d_, win);
    ASSERT_TRUE(s.ok());
    pixel0 = s.pixel(5, 5);
  }
  const int read = 1;
  for (const char *c0 : {"-1111111111", "-2147483648", "2147483647"}) {
    // Blank-padded to 80 bytes, then the two pixels.
    std::string head = std::string("!Bitmap KORVAL X11  2 1 8 2 8 8 0 0 ") + c0;
    head.resize(80, ' ');
    const unsigned char bytes[2] = {5, 200};
    write_file("c0.img", head + std::string(reinterpret_cast<const char *>(bytes), 2));
    const long long field = std::stoll(c0);
    colour(0);
    qqwers();
    int err = -1;
    qqwfil("c0.img", &read, &err);
    ASSERT_EQ(err, 0) << c0;
    Shot s(d_, win);
    ASSERT_TRUE(s.ok());
    for (int x = 0; x < 2; ++x) {
      const long long b = bytes[x];
      if (depth == 8) {
        const long long moved = b + static_cast<long long>(pixel0) - field;
        EXPECT_EQ(s.pixel(x, 0), static_cast<unsigned long>((moved % 256 + 256) % 256))
            << c0 << " x " << x;
      } else {
        const long long v = b - field;
        const int n = static_cast<int>(((v == 0 ? 0 : 2 * v - 1) % 256 + 256) % 256);
        fill(10, 10, 1, 1, n);  // the pixel of that colour number, as the device draws it
        qqwsbf();
        Shot r(d_, win);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(s.pixel(x, 0), r.pixel(10, 10)) << c0 << " x " << x << " colour " << n;
      }
    }
    EXPECT_EQ(s.pixel(0, 1), pixel0) << c0;  // below the file's one row
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, HostileColourZero, ::testing::Values(24, 16, 8),
                         [](const auto &info) { return "Depth" + std::to_string(info.param); });

// The image files of the window and of the in-memory raster are one
// format: the raster's reader gets the colour numbers back from an 8-bit
// window dump, and a raster's file shows in a true-colour window.
TEST_P(WindowDump, RasterAndWindowReadEachOthersFiles) {
  const int depth = GetParam();
  TempDir dir;
  Open o;
  o();
  const auto t = test_table();
  load_table(1, t);
  int err = -1;
  const int write = 0, read = 1;
  if (depth == 8) {
    colour(0);
    qqwers();
    fill(10, 10, 50, 40, 201);
    fill(300, 200, 20, 20, 255);
    qqwfil("window.img", &write, &err);
    ASSERT_EQ(err, 0);
    const int pw = 2969, ph = 2099, none = 0;
    int w = 0, h = 0;
    qqvini(&pw, &ph, &w, &h, &none);
    qqvfil("window.img", &read, &err);
    EXPECT_EQ(err, 0);
    for (auto [x, y, n] : {std::tuple{5, 5, 0}, {30, 30, 201}, {310, 210, 255}}) {
      int got = -1;
      qqvrpx(&x, &y, &got);
      EXPECT_EQ(got, n) << x << "," << y;
    }
    qqvfin();
  } else {
    const int pw = 2969, ph = 2099, given = 1;
    int w = 64, h = 32;
    qqvini(&pw, &ph, &w, &h, &given);
    for (int n = 0; n < 256; ++n) {
      const int x0 = n % 64, y0 = n / 64 * 8, y1 = y0 + 7;
      qqvfll(&x0, &y0, &x0, &y1, &n);
    }
    qqvfil("raster.img", &write, &err);
    ASSERT_EQ(err, 0);
    qqvfin();
    qqwfil("raster.img", &read, &err);
    ASSERT_EQ(err, 0);
    Shot s(d_, current_window());
    ASSERT_TRUE(s.ok());
    for (int n = 0; n < 256; ++n) EXPECT_EQ(s.rgb(n % 64, n / 64 * 8 + 3), t[n]) << n;
  }
}

// Hostile files end with a message and a status; the window is unchanged.
TEST_F(Colour24, HostileFilesAreRefused) {
  TempDir dir;
  Open o;
  o();
  const auto t = test_table();
  load_table(1, t);
  fill(0, 0, 853, 603, 77);
  qqwsbf();
  struct Case {
    const char *what;
    std::string bytes;
    int status;
  };
  const std::string d64(64 * 8, '\x01');
  const Case cases[] = {
      {"short header", "!Bitmap KO", 3},
      {"wrong magic", "!Bitmop" + header(16, 8, 24, 64, 32, 32, 0, 0, 0).substr(7) + d64, 3},
      {"fields not numbers", std::string("!Bitmap KORVAL X11  ") + std::string(53, 'x') + "       ",
       3},
      {"width 0", header(0, 8, 24, 64, 32, 32, 0, 0, 0) + d64, 3},
      {"width 40000", header(40000, 8, 24, 64, 32, 32, 0, 0, 0) + d64, 3},
      {"height -1", header(16, -1, 24, 64, 32, 32, 0, 0, 0) + d64, 3},
      {"pad 7", header(16, 8, 24, 64, 32, 7, 0, 0, 0) + d64, 3},
      {"bits 12", header(16, 8, 24, 64, 12, 32, 0, 0, 0) + d64, 3},
      {"rows too short", header(100, 8, 24, 100, 32, 32, 0, 0, 0) + d64, 3},
      {"offset beyond pad", header(16, 8, 24, 256, 32, 32, 40, 0, 0) + d64, 3},
      {"size beyond int", header(32767, 32767, 8, 99999, 8, 32, 0, 0, 0) + d64, 3},
      {"truncated data", header(16, 8, 24, 64, 32, 32, 0, 0, 0) + d64.substr(0, 100), 3},
      {"depth of no display", header(16, 8, 16, 32, 16, 32, 0, 0, 0) + d64, 3},
      {"number too long",
       std::string("!Bitmap KORVAL X11  99999999999999999999 8 24 64 32 32 0 0 0") +
           std::string(20, ' ') + d64,
       3},
  };
  int err = -1;
  const int read = 1;
  for (const Case &c : cases) {
    write_file("bad.img", c.bytes);
    testing::internal::CaptureStdout();
    qqwfil("bad.img", &read, &err);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, c.status) << c.what;
    EXPECT_NE(out.find(" <<<< Image file bad.img: "), std::string::npos) << c.what << out;
  }
  qqwfil("missing.img", &read, &err);
  EXPECT_EQ(err, 1);
  const int write = 0;
  qqwfil("no-such-dir/dump.img", &write, &err);
  EXPECT_EQ(err, 1);
  Shot s(d_, current_window());
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.rgb(8, 4), t[77]);
  EXPECT_EQ(s.rgb(400, 300), t[77]);

  // A valid 24-bit file is shown, as the control.
  std::string px;
  for (int i = 0; i < 16 * 8; ++i) px += std::string("\x10\x20\x30\x00", 4);
  write_file("good.img", header(16, 8, 24, 64, 32, 32, 0, 0, 0) + px);
  qqwfil("good.img", &read, &err);
  EXPECT_EQ(err, 0);
  Shot g(d_, current_window());
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g.rgb(8, 4), 0x302010);
  EXPECT_EQ(g.rgb(400, 300), t[77]);
}

}  // namespace
