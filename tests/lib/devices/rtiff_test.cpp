// TIFF files of the raster: the layout byte for byte, libtiff's tools and
// PIL as judges of every file written, the reader with its window, the
// reader on truncated and garbled files, and the demo's first page on TIFF
// and on PostScript compared as pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "devices/raster.h"
#include "raster_util.h"
#include "tmpdir.h"

namespace {

uint32_t le16(const std::string &f, size_t at) {
  return static_cast<unsigned char>(f[at]) | static_cast<unsigned char>(f[at + 1]) << 8;
}
uint32_t le32(const std::string &f, size_t at) { return le16(f, at) | le16(f, at + 2) << 16; }

std::vector<int> warnings(const std::string &text) {
  std::vector<int> out;
  for (size_t p = text.find("Warning "); p != std::string::npos; p = text.find("Warning ", p + 1))
    out.push_back(std::atoi(text.c_str() + p + 8));
  return out;
}

void write_file(const std::string &name, const std::string &bytes) {
  std::FILE *fp = std::fopen(name.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
}

// A picture with a pattern in every pixel and a colour table of distinct
// entries, among them the components 0, 128 and 255.
void paint_pattern() {
  const int w = g_ivray.nwinw, h = g_ivray.nwinh;
  for (int i = 0; i < 256; ++i)
    g_cycles.ivltab[i] = ((i * 3) & 0xFF) << 16 | ((255 - i) & 0xFF) << 8 | ((i * 7 + 1) & 0xFF);
  g_cycles.ivltab[1] = 0xFF8000;  // 255, 128, 0
  imgini();
  std::vector<unsigned char> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) row[x] = static_cast<unsigned char>((x * 5 + y * 11) % 256);
    wpxrow(row.data(), 0, y, w);
  }
  imgfin();
}

// The picture's rows without padding, as a TIFF holds them.
std::vector<unsigned char> picture() { return rt::pixels(); }

// libtiff's tools accept the file as a w by h palette picture.
void expect_libtiff_accepts(const std::string &file, int w, int h) {
  ASSERT_TRUE(rt::have_program("tiffinfo") && rt::have_program("tiffdump"))
      << "libtiff's tools are not installed";
  const rt::Run info = rt::run("tiffinfo " + rt::quote(file));
  EXPECT_EQ(info.status, 0) << info.output;
  EXPECT_EQ(info.output.find("rror"), std::string::npos) << info.output;
  EXPECT_EQ(info.output.find("arning"), std::string::npos) << info.output;
  EXPECT_NE(
      info.output.find("Image Width: " + std::to_string(w) + " Image Length: " + std::to_string(h)),
      std::string::npos)
      << info.output;
  EXPECT_NE(info.output.find("palette color"), std::string::npos) << info.output;
  const rt::Run dump = rt::run("tiffdump " + rt::quote(file));
  EXPECT_EQ(dump.status, 0) << dump.output;
  EXPECT_EQ(dump.output.find("rror"), std::string::npos) << dump.output;
}

void expect_palette_is_table(const rt::PilImage &img) {
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    gbyt03(g_cycles.ivltab[i], &r, &g, &b);
    ASSERT_EQ(img.palette[3 * i], r) << i;
    ASSERT_EQ(img.palette[3 * i + 1], g) << i;
    ASSERT_EQ(img.palette[3 * i + 2], b) << i;
  }
}

// The judges accept the file, and PIL reads the same pixels and palette
// that the raster and the colour table hold.
void expect_judges_accept(const std::string &file, int w, int h) {
  expect_libtiff_accepts(file, w, h);
  // PIL reads the same pixels and palette that the raster holds.
  const rt::PilImage img = rt::pil_read(file);
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.mode, "P");
  EXPECT_EQ(img.w, w);
  EXPECT_EQ(img.h, h);
  const std::vector<unsigned char> raster = rt::pixels(w, h);
  EXPECT_EQ(img.pixels, raster);
  expect_palette_is_table(img);
}

// ---------------------------------------------------------------------------
// The layout
// ---------------------------------------------------------------------------

TEST(TiffLayout, A853By603PictureHasTheStatedDirectoryArraysAndRows) {
  TempDir dir;
  rt::open_raster("TIFF");
  paint_pattern();
  rtiff("a.tif");
  const std::string f = slurp("a.tif");
  const uint32_t w = 853, h = 603;
  ASSERT_EQ(f.size(), 5300u + w * h);
  EXPECT_EQ(f.substr(0, 4), std::string("II*\0", 4));
  EXPECT_EQ(le32(f, 4), 8u);
  EXPECT_EQ(le16(f, 8), 11u);
  const uint32_t entries[11][4] = {
      {254, 4, 1, 0}, {256, 3, 1, w},           {257, 3, 1, h},      {258, 3, 1, 8},
      {259, 3, 1, 1}, {262, 3, 1, 3},           {273, 4, h, 146},    {277, 3, 1, 1},
      {278, 3, 1, 1}, {279, 3, h, 146 + 4 * h}, {320, 3, 768, 3764},
  };
  for (int i = 0; i < 11; ++i) {
    const size_t at = 10 + 12 * static_cast<size_t>(i);
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_EQ(le16(f, at), entries[i][0]);
    EXPECT_EQ(le16(f, at + 2), entries[i][1]);
    EXPECT_EQ(le32(f, at + 4), entries[i][2]);
    if (entries[i][1] == 3) {
      EXPECT_EQ(le16(f, at + 8), entries[i][3]);
      EXPECT_EQ(le16(f, at + 10), 0u);
    } else {
      EXPECT_EQ(le32(f, at + 8), entries[i][3]);
    }
  }
  EXPECT_EQ(le32(f, 142), 0u);
  for (uint32_t y = 0; y < h; ++y) {
    ASSERT_EQ(le32(f, 146 + 4 * y), 5300 + y * w);
    ASSERT_EQ(le16(f, 146 + 4 * h + 2 * y), w);
  }
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    gbyt03(g_cycles.ivltab[i], &r, &g, &b);
    ASSERT_EQ(le16(f, 3764 + 2 * i), static_cast<uint32_t>(r) * 257);
    ASSERT_EQ(le16(f, 3764 + 512 + 2 * i), static_cast<uint32_t>(g) * 257);
    ASSERT_EQ(le16(f, 3764 + 1024 + 2 * i), static_cast<uint32_t>(b) * 257);
  }
  // The components 255, 128 and 0 of entry 1.
  EXPECT_EQ(le16(f, 3764 + 2), 65535u);
  EXPECT_EQ(le16(f, 3764 + 512 + 2), 32896u);
  EXPECT_EQ(le16(f, 3764 + 1024 + 2), 0u);
  const std::vector<unsigned char> raster = picture();
  EXPECT_EQ(std::memcmp(f.data() + 5300, raster.data(), raster.size()), 0);
  korfin();
}

// Every size the raster can have, and the one- and two-row pictures that
// only a window can have (simulated by a smaller picture height), whose
// short arrays stand inline in their directory entries.
TEST(TiffJudges, LibtiffAndPilAcceptEveryPictureWithItsPixelsAndPalette) {
  TempDir dir;
  struct Case {
    int w, h, picture_h;
  } const cases[] = {{853, 603, 603}, {10, 10, 10}, {13, 11, 11}, {2000, 17, 17},
                     {11, 10, 1},     {11, 10, 2},  {11, 10, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " by " + std::to_string(c.picture_h));
    rt::open_raster("VIRT", c.w == 853 ? 0 : c.w, c.w == 853 ? 0 : c.h);
    paint_pattern();
    g_ivray.nwinh = c.picture_h;
    rtiff("j.tif");
    const std::string f = slurp("j.tif");
    const uint32_t h = static_cast<uint32_t>(c.picture_h), w = static_cast<uint32_t>(c.w);
    ASSERT_EQ(f.size(), 146 + 6 * h + 1536 + w * h);
    // Strip offsets (entry 7) and byte counts (entry 10) inline when short.
    EXPECT_EQ(le32(f, 10 + 12 * 6 + 8), h == 1 ? 146 + 6 + 1536 : 146u);
    if (h <= 2) {
      EXPECT_EQ(le16(f, 10 + 12 * 9 + 8), w);
      EXPECT_EQ(le16(f, 10 + 12 * 9 + 10), h == 2 ? w : 0u);
    } else {
      EXPECT_EQ(le32(f, 10 + 12 * 9 + 8), 146 + 4 * h);
    }
    expect_judges_accept("j.tif", c.w, c.picture_h);
    std::remove("j.tif");
    korfin();
  }
}

TEST(TiffJudges, TheSamePlotAsTiffAndAsImageFileHasTheSamePixels) {
  TempDir dir;
  for (const char *device : {"TIFF", "IMAG"}) {
    rt::open_raster(device);
    setvlt("RAIN");
    for (int i = 0; i < 30; ++i) {
      setclr(8 * i + 3);
      line(100 + 90 * i, 100, 2900 - 80 * i, 2000);
    }
    recfll(300, 300, 600, 400, 77);
    korfin();
  }
  const rt::PilImage tif = rt::pil_read("korval.tif");
  ASSERT_TRUE(tif.ok) << tif.error;
  expect_libtiff_accepts("korval.tif", 853, 603);
  expect_palette_is_table(tif);  // the colour table of the plots stays RAIN
  const std::string img = slurp("korval.img");
  ASSERT_EQ(img.size(), 80u + 856u * 603u);
  size_t ink = 0;
  for (int y = 0; y < 603; ++y) {
    for (int x = 0; x < 853; ++x) {
      const unsigned char p = static_cast<unsigned char>(img[80 + 856 * y + x]);
      ASSERT_EQ(tif.pixels[853 * y + x], p) << x << "," << y;
      ink += p != 0;
    }
  }
  EXPECT_GT(ink, 20000u);  // the plot is there
}

// ---------------------------------------------------------------------------
// Refusals of the writer
// ---------------------------------------------------------------------------

TEST(TiffWriter, RefusesWrongLevelsDevicesAndNamesAndVersionsExistingOnes) {
  TempDir dir;
  jqqlev(0, 0, "test");  // the presets of the first level check come first
  {
    MessageCapture msg;
    rtiff("level0.tif");
    wtiff("level0.tif");
    EXPECT_EQ(warnings(msg.text()), (std::vector<int>{3, 3}));
  }
  metafl("POST");
  korini();
  {
    MessageCapture msg;
    rtiff("post.tif");
    wtiff("post.tif");
    EXPECT_EQ(warnings(msg.text()), (std::vector<int>{40, 40}));
  }
  korfin();
  rt::open_raster("VIRT", 12, 10);
  {
    MessageCapture msg;
    const std::string long_name(57, 'n');
    rtiff((long_name + ".tif").c_str());  // 61 characters
    rtiff("no/such/dir/a.tif");
    write_file("old.tif", "keep");
    rtiff("old.tif");
    EXPECT_EQ(warnings(msg.text()), (std::vector<int>{37, 36}));
    EXPECT_FALSE(file_exists(long_name + ".tif"));
  }
  EXPECT_EQ(slurp("old.tif"), "keep");
  EXPECT_EQ(slurp("old_1.tif").substr(0, 4), std::string("II*\0", 4));
  korfin();
  EXPECT_FALSE(file_exists("level0.tif"));
  EXPECT_FALSE(file_exists("post.tif"));
}

// ---------------------------------------------------------------------------
// The reader and its window
// ---------------------------------------------------------------------------

TEST(TiffReader, ReadsBackThePictureAndItsColourTable) {
  TempDir dir;
  rt::open_raster("VIRT", 37, 23);
  paint_pattern();
  const std::vector<unsigned char> before = picture();
  std::vector<int32_t> table(g_cycles.ivltab, g_cycles.ivltab + 256);
  rtiff("r.tif");
  erase();
  setvlt("GREY");
  MessageCapture msg;
  wtiff("r.tif");
  EXPECT_EQ(msg.text(), "");
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(std::vector<int32_t>(g_cycles.ivltab, g_cycles.ivltab + 256), table);
  korfin();
}

TEST(TiffReader, TifwinChecksItsValuesAndKeepsTheLastGoodWindow) {
  TempDir dir;
  rt::open_raster("VIRT", 12, 10);
  struct Case {
    int nx, ny, nw, nh;
    int warning;  // 0: stored
  } const cases[] = {
      {-1, 5, 10, 10, -1}, {5, -7, 10, 10, -7}, {-3, -2, 0, 0, -3},
      {0, 0, 0, 7, 0},     {0, 0, 7, -4, -4},   {4, 5, 6, 7, 1},
  };
  for (const Case &c : cases) {
    g_ivray.itifwn = 0;
    MessageCapture msg;
    tifwin(c.nx, c.ny, c.nw, c.nh);
    SCOPED_TRACE(std::to_string(c.nx) + "," + std::to_string(c.ny) + "," + std::to_string(c.nw) +
                 "," + std::to_string(c.nh));
    if (c.warning == 1) {
      EXPECT_EQ(msg.text(), "");
      EXPECT_EQ(g_ivray.itifwn, 1);
      EXPECT_EQ(g_ivray.ntifwn[1], 4);
      EXPECT_EQ(g_ivray.ntifwn[2], 5);
      EXPECT_EQ(g_ivray.ntifwn[3], 6);
      EXPECT_EQ(g_ivray.ntifwn[4], 7);
    } else {
      char want[80];
      std::snprintf(want, sizeof want,
                    " <<<< Warning   2: Incorrect parameter in tifwin!   (%4d)\n", c.warning);
      EXPECT_EQ(msg.text(), want);
      EXPECT_EQ(g_ivray.itifwn, 0);
    }
  }
  korfin();
  // The next plot starts without a window.
  rt::open_raster("VIRT", 12, 10);
  EXPECT_EQ(g_ivray.itifwn, 0);
  korfin();
}

TEST(TiffReader, AWindowDrawsItsPartOfTheFileAtThePlacement) {
  TempDir dir;
  rt::open_raster("TIFF");  // 853 by 603
  paint_pattern();
  const std::vector<unsigned char> file = picture();
  rtiff("w.tif");
  struct Case {
    int nx, ny, nw, nh, ox, oy;
  } const cases[] = {
      {800, 0, 100, 5, 0, 0},      // 53 pixels per row: the file ends at column 852
      {2, 3, 4, 2, 5, 7},          // placed at (5, 7)
      {0, 700, 10, 10, 0, 0},      // first row below the image: nothing
      {900, 0, 10, 10, 0, 0},      // first column right of the image: nothing
      {10, 598, 20, 50, 0, 0},     // the last five rows
      {0, 0, 853, 603, 840, 590},  // cut at the picture's edges
  };
  for (const Case &c : cases) {
    erase();
    g_ivray.ntifox = c.ox;
    g_ivray.ntifoy = c.oy;
    tifwin(c.nx, c.ny, c.nw, c.nh);
    MessageCapture msg;
    wtiff("w.tif");
    SCOPED_TRACE(std::to_string(c.nx) + "," + std::to_string(c.ny) + " " + std::to_string(c.nw) +
                 " by " + std::to_string(c.nh) + " at " + std::to_string(c.ox) + "," +
                 std::to_string(c.oy));
    EXPECT_EQ(msg.text(), "");
    const std::vector<unsigned char> got = picture();
    for (int y = 0; y < 603; ++y)
      for (int x = 0; x < 853; ++x) {
        const int fx = x - c.ox + c.nx, fy = y - c.oy + c.ny;
        const bool drawn = fx >= c.nx && fx < c.nx + c.nw && fx < 853 && fy >= c.ny &&
                           fy < c.ny + c.nh && fy < 603;
        ASSERT_EQ(got[853 * y + x], drawn ? file[853 * fy + fx] : 0) << x << "," << y;
      }
  }
  korfin();
}

// ---------------------------------------------------------------------------
// Hostile files
// ---------------------------------------------------------------------------

class TiffHostile : public testing::Test {
 protected:
  void SetUp() override {
    rt::open_raster("VIRT", 13, 11);
    paint_pattern();
    file_pixels_ = picture();
    rtiff("v.tif");
    valid_ = slurp("v.tif");
    for (int i = 0; i < 256; ++i) marker_table_[i] = 0x010203 * (i % 80);
  }
  void TearDown() override { korfin(); }

  // Reads a file into a cleared picture with the marker colour table; the
  // warnings it gave.
  std::vector<int> read(const std::string &bytes) {
    write_file("h.tif", bytes);
    erase();
    std::memcpy(g_cycles.ivltab, marker_table_, sizeof marker_table_);
    MessageCapture msg;
    wtiff("h.tif");
    return warnings(msg.text());
  }
  bool table_is_marker() const {
    return std::memcmp(g_cycles.ivltab, marker_table_, sizeof marker_table_) == 0;
  }

  TempDir dir_;
  std::vector<unsigned char> file_pixels_;
  std::string valid_;
  int32_t marker_table_[256];
};

// Every truncation: the rows that are complete are drawn, the colour table
// is taken only when the whole map is there, and the reader says the file
// is not what it should be.
TEST_F(TiffHostile, EveryTruncationEndsWithWarning56AfterTheCompleteRows) {
  const size_t rows_at = 146 + 6 * 11 + 1536;
  ASSERT_EQ(valid_.size(), rows_at + 13 * 11);
  for (size_t len = 0; len <= valid_.size(); ++len) {
    SCOPED_TRACE("length " + std::to_string(len));
    const std::vector<int> w = read(valid_.substr(0, len));
    ASSERT_EQ(w, len == valid_.size() ? std::vector<int>{} : std::vector<int>{56});
    ASSERT_EQ(table_is_marker(), len < rows_at);
    const size_t complete = len < rows_at ? 0 : (len - rows_at) / 13;
    const std::vector<unsigned char> got = picture();
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], i / 13 < complete ? file_pixels_[i] : 0) << i;
  }
}

TEST_F(TiffHostile, GarbledHeadersAreRefusedWithWarning56) {
  auto patched = [this](size_t at, std::initializer_list<int> bytes) {
    std::string f = valid_;
    for (int b : bytes) f[at++] = static_cast<char>(b);
    return f;
  };
  const size_t width_value = 10 + 12 * 1 + 8, height_value = 10 + 12 * 2 + 8;
  struct Case {
    const char *what;
    std::string bytes;
    bool map_taken;  // the colour map lies where it should and is read
  } const cases[] = {
      {"big-endian mark", patched(0, {'M', 'M', 0, 42}), false},
      {"10 entries", patched(8, {10, 0}), false},
      {"12 entries", patched(8, {12, 0}), false},
      {"65535 entries", patched(8, {0xFF, 0xFF}), false},
      {"a further directory", patched(142, {0, 0, 0, 1}), false},
      {"width 0", patched(width_value, {0, 0}), false},
      {"height 0", patched(height_value, {0, 0}), false},
      {"no width tag", patched(10 + 12 * 1, {0xE7, 0x03}), false},
      {"no height tag", patched(10 + 12 * 2, {0xE7, 0x03}), false},
      {"height 65535", patched(height_value, {0xFF, 0xFF}), false},
      {"width 65535", patched(width_value, {0xFF, 0xFF}), true},
      {"empty file", std::string(), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.bytes), std::vector<int>{56});
    EXPECT_EQ(table_is_marker(), !c.map_taken);
    EXPECT_EQ(picture(), std::vector<unsigned char>(13 * 11, 0));
  }
  // A height larger than the file's rows: the rows there are drawn.
  EXPECT_EQ(read(patched(height_value, {12, 0}).substr(0, valid_.size() - 13 * 11 + 6 + 13 * 5)),
            std::vector<int>{56});
}

// ---------------------------------------------------------------------------
// The demo's first page on TIFF and on PostScript
// ---------------------------------------------------------------------------

// The first page of the demo program (examples/demo.c).
void demo_page() {
  static const char *colours[] = {"RED", "GREEN", "BLUE", "ORANGE", "CYAN", "MAGENTA", "YELLOW"};
  pagera();
  for (int i = 0; i < 8; ++i) {
    color(colours[i % 7]);
    lintyp(i);
    line(200, 1900, 200 + 350 * i, 300);
  }
  solid();
  for (int i = 0; i < 12; ++i) {
    setclr(20 * i + 15);
    line(2300, 1050, 2300 + 1200 * (i % 4 - 1), 1050 + 900 * (i / 4 - 1));
  }
  static const int pattern[4] = {40, 10, 5, 10};
  myline(pattern, 4);
  color("FORE");
  for (int i = 0; i < 10; ++i) {
    line(1500 + 60 * i, 1900 - 60 * i, 1560 + 60 * i, 1900 - 60 * i);
    line(1560 + 60 * i, 1900 - 60 * i, 1560 + 60 * i, 1840 - 60 * i);
  }
}

void demo_plot(const char *device) {
  metafl(device);
  korini();
  setvlt("RAIN");
  demo_page();
  korfin();
}

TEST(TiffDemo, TheFirstPageAsTiffLooksLikeItsPostScriptRendering) {
  TempDir dir;
  demo_plot("TIFF");
  demo_plot("POST");
  ASSERT_TRUE(file_exists("korval.tif") && file_exists("korval.psc"));
  expect_libtiff_accepts("korval.tif", 853, 603);
  const std::string py = rt::python_with_pil();
  ASSERT_FALSE(py.empty()) << "Python's PIL is not installed";
  ASSERT_TRUE(rt::have_program("gs")) << "ghostscript is not installed";
  // PIL converts the TIFF to PNG; ghostscript renders the PostScript page
  // at the resolution that makes the plot as wide as the raster; the script
  // compares the two pictures' coverage in coarse cells.
  const rt::Run r =
      rt::run(py + " " + rt::quote(rt::fixture("raster_pngcmp.py")) + " korval.tif korval.psc");
  ASSERT_EQ(r.status, 0) << r.output;
  std::printf("%s", r.output.c_str());  // the figures, for the test log
  double agree = -1, mirrored = -1;
  int ink = -1;
  ASSERT_EQ(std::sscanf(r.output.c_str(), "agree %lf mirrored %lf ink %d", &agree, &mirrored, &ink),
            3)
      << r.output;
  EXPECT_GT(ink, 100) << r.output;               // the page has lines in many cells
  EXPECT_GE(agree, 0.9) << r.output;             // and they lie in the same cells
  EXPECT_LT(mirrored, agree - 0.1) << r.output;  // which a mirrored page does not
  EXPECT_TRUE(file_exists("korval_tif.png") && file_exists("korval_psc.png"));
}

}  // namespace
