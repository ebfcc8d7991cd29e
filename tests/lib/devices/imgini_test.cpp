// The image access layer on the raster device: image mode, the clipping of
// writes and the refusal of reads outside the picture, the image-file
// routines with their warnings, and the devices that have no pixels or no
// picture.
#include <gtest/gtest.h>

#include <climits>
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

constexpr int kW = 20, kH = 12;  // the picture of these tests

// A plot on the in-memory raster with pixel access started.
class Picture : public testing::Test {
 protected:
  void SetUp() override {
    rt::open_raster("VIRT", kW, kH);
    erase();
    imgini();
  }
  void TearDown() override {
    if (g_ivray.nlevel > 0) korfin();
  }
  // The picture with every pixel that differs from 0 as its value.
  std::vector<unsigned char> picture() { return rt::pixels(kW, kH); }
  TempDir dir_;
};

std::vector<unsigned char> ramp(int n) {
  std::vector<unsigned char> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<unsigned char>(i + 1);
  return v;
}

// The warning numbers printed in a text, in order.
std::vector<int> warnings(const std::string &text) {
  std::vector<int> out;
  for (size_t p = text.find("Warning "); p != std::string::npos; p = text.find("Warning ", p + 1))
    out.push_back(std::atoi(text.c_str() + p + 8));
  return out;
}

// ---------------------------------------------------------------------------
// Row and block writes clip silently
// ---------------------------------------------------------------------------

struct RowCase {
  int x, y, n;
  int first_src, first_x, count;  // expected: source pixel first_src at first_x, count pixels
};

TEST_F(Picture, RowWritesClipToThePicture) {
  const RowCase cases[] = {
      {-3, 2, 10, 3, 0, 7},    // the first 3 source pixels are skipped
      {15, 2, 5, 0, 15, 5},    // ends exactly at the right edge: all kept
      {15, 2, 6, 0, 15, 5},    // one beyond: cut
      {19, 0, 1, 0, 19, 1},    // the last pixel
      {-5, 11, 30, 5, 0, 20},  // wider than the picture on both sides
      {20, 2, 5, 0, 0, 0},     // right of the picture
      {-10, 2, 10, 0, 0, 0},   // ends left of the picture
      {0, -1, 5, 0, 0, 0},     // above
      {0, 12, 5, 0, 0, 0},     // below
      {0, 3, 0, 0, 0, 0},      // no pixels
      {0, 3, -4, 0, 0, 0},     // a negative count

      // Starts at the far left end of the int range: nothing to skip to.
      {INT_MIN, 2, 10, 0, 0, 0},
      {INT_MIN + 1, 2, 40, 0, 0, 0},
  };
  const std::vector<unsigned char> src = ramp(40);
  for (const RowCase &c : cases) {
    erase();
    MessageCapture msg;
    wpxrow(src.data(), c.x, c.y, c.n);
    SCOPED_TRACE("x " + std::to_string(c.x) + " y " + std::to_string(c.y) + " n " +
                 std::to_string(c.n));
    EXPECT_EQ(msg.text(), "");
    std::vector<unsigned char> want(kW * kH, 0);
    for (int i = 0; i < c.count; ++i) want[c.y * kW + c.first_x + i] = src[c.first_src + i];
    EXPECT_EQ(picture(), want);
  }
}

struct BlockCase {
  int x, y, nw, nh;
};

TEST_F(Picture, BlockWritesClipEveryRowAlikeAndKeepTheSourceStride) {
  const BlockCase cases[] = {
      {3, -2, 4, 5},                    // source rows 2..4 go to rows 0..2
      {-2, 4, 5, 3},                    // two source columns skipped in every row
      {17, 10, 6, 4},                   // cut at the right and the bottom
      {-3, -3, 26, 18}, {20, 0, 3, 3},  // nothing: right of the picture
      {0, 12, 3, 3},                    // below
      {-3, 0, 3, 3},                    // ends left of it
      {0, -3, 3, 3},                    // ends above it
      {2, 2, 0, 3},                     // no columns
      {2, 2, 3, -1},                    // negative rows
  };
  for (const BlockCase &c : cases) {
    erase();
    const std::vector<unsigned char> src = ramp(c.nw > 0 && c.nh > 0 ? c.nw * c.nh : 1);
    wpixls(src.data(), c.x, c.y, c.nw, c.nh);
    std::vector<unsigned char> want(kW * kH, 0);
    for (int j = 0; j < c.nh; ++j)
      for (int i = 0; i < c.nw; ++i) {
        const int px = c.x + i, py = c.y + j;
        if (px >= 0 && px < kW && py >= 0 && py < kH) want[py * kW + px] = src[j * c.nw + i];
      }
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.nw) +
                 " by " + std::to_string(c.nh));
    EXPECT_EQ(picture(), want);
  }
}

TEST_F(Picture, SinglePixelsOutsideArePassedOverSilently) {
  MessageCapture msg;
  wpixel(-1, 0, 5);
  wpixel(kW, 0, 5);
  wpixel(0, kH, 5);
  wpixel(kW - 1, kH - 1, 256 + 5);
  EXPECT_EQ(msg.text(), "");
  std::vector<unsigned char> want(kW * kH, 0);
  want.back() = 5;
  EXPECT_EQ(picture(), want);
}

// ---------------------------------------------------------------------------
// Reads must lie wholly inside
// ---------------------------------------------------------------------------

TEST_F(Picture, ReadsOutsideThePictureWarnAndReadNothing) {
  const std::vector<unsigned char> src = ramp(kW * kH);
  wpixls(src.data(), 0, 0, kW, kH);
  struct Case {
    int x, y, nw, nh;  // nh 0: a row read of nw pixels; nw 0: a pixel read
    bool inside;
  } const cases[] = {
      {5, 3, 15, 0, true},   // x + n - 1 = nwinw - 1
      {5, 3, 16, 0, false},  // x + n - 1 = nwinw
      {-1, 3, 4, 0, false},         {0, kH, 4, 0, false},
      {kW - 1, kH - 1, 0, 0, true}, {kW, 0, 0, 0, false},
      {0, -1, 0, 0, false},         {2, 9, 18, 3, true},
      {2, 9, 18, 4, false},         {2, -1, 3, 2, false},
      {3, 3, 2147483647, 1, false},  // a count that reaches past int
  };
  for (const Case &c : cases) {
    MessageCapture msg;
    std::vector<unsigned char> buf(64 * 4, 0xEE);
    int colour = -9;
    if (c.nw == 0) {
      rpixel(c.x, c.y, &colour);
    } else if (c.nh == 0) {
      rpxrow(buf.data(), c.x, c.y, c.nw);
    } else {
      rpixls(buf.data(), c.x, c.y, c.nw, c.nh);
    }
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.nw) +
                 " by " + std::to_string(c.nh));
    EXPECT_EQ(warnings(msg.text()), c.inside ? std::vector<int>{} : std::vector<int>{58});
    if (!c.inside) {
      EXPECT_EQ(colour, -9);
      EXPECT_EQ(buf, std::vector<unsigned char>(64 * 4, 0xEE));
      continue;
    }
    if (c.nw == 0) {
      EXPECT_EQ(colour, src[c.y * kW + c.x]);
      continue;
    }
    const int rows = c.nh == 0 ? 1 : c.nh;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < c.nw; ++i) ASSERT_EQ(buf[j * c.nw + i], src[(c.y + j) * kW + c.x + i]);
    EXPECT_EQ(buf[rows * c.nw], 0xEE);  // nothing beyond the request
  }
}

// ---------------------------------------------------------------------------
// Image mode, levels and devices
// ---------------------------------------------------------------------------

TEST_F(Picture, ImageModeIsStartedOnceAndEndedOnce) {
  MessageCapture msg;
  imgini();  // already started by the fixture
  imgfin();
  imgfin();
  wpixel(1, 1, 3);
  int c = -1;
  rpixel(1, 1, &c);
  EXPECT_EQ(warnings(msg.text()), (std::vector<int>{54, 55, 55, 55}));
  EXPECT_EQ(c, -1);
  EXPECT_EQ(rt::pixel(1, 1), 0);
  EXPECT_NE(msg.text().find("in imgini"), std::string::npos);
  EXPECT_NE(msg.text().find("in wpixel"), std::string::npos);
}

TEST(ImageLayer, DevicesWithoutPixelsAreRefused) {
  TempDir dir;
  metafl("POST");
  korini();
  {
    MessageCapture msg;
    imgini();
    wpixel(0, 0, 1);
    rimage("x.img");
    wimage("x.img");
    EXPECT_EQ(warnings(msg.text()), (std::vector<int>{40, 55, 40, 40}));
  }
  korfin();
  EXPECT_FALSE(file_exists("x.img"));
}

TEST(ImageLayer, AfterKorfinNothingReachesTheFreedRaster) {
  TempDir dir;
  rt::open_raster("VIRT", kW, kH);
  imgini();
  korfin();  // the image mode stays 1 until the next korini
  MessageCapture msg;
  const unsigned char row[4] = {1, 2, 3, 4};
  unsigned char buf[4] = {9, 9, 9, 9};
  int c = -1;
  wpixel(1, 1, 1);
  wpxrow(row, 0, 0, 4);
  wpixls(row, 0, 0, 2, 2);
  rpixel(1, 1, &c);
  rpxrow(buf, 0, 0, 4);
  rpixls(buf, 0, 0, 2, 2);
  imgfin();
  rimage("late.img");
  wimage("late.img");
  EXPECT_EQ(warnings(msg.text()), std::vector<int>(9, 3));
  EXPECT_EQ(c, -1);
  EXPECT_EQ(buf[0], 9);
  EXPECT_FALSE(file_exists("late.img"));
}

// The window side is not connected yet: window devices report it and never
// enter image mode.
// ---------------------------------------------------------------------------
// Image files through the layer
// ---------------------------------------------------------------------------

TEST_F(Picture, RimageVersionsAnExistingNameAndWimageLoadsIt) {
  const std::vector<unsigned char> src = ramp(kW * kH);
  wpixls(src.data(), 0, 0, kW, kH);
  imgfin();  // the image routines need no pixel access
  {
    std::FILE *fp = std::fopen("pic.img", "w");
    std::fclose(fp);
  }
  MessageCapture msg;
  rimage("pic.img");
  EXPECT_EQ(slurp("pic.img"), "");  // kept
  const std::string file = slurp("pic_1.img");
  ASSERT_EQ(file.size(), 80u + 20u * kH);
  erase();
  wimage("pic_1.img");
  EXPECT_EQ(msg.text(), "");
  EXPECT_EQ(picture(), src);
}

TEST_F(Picture, ImageFileProblemsGiveTheirWarnings) {
  std::FILE *fp = std::fopen("text.img", "w");
  std::fputs("just some text, not a picture\n", fp);
  std::fclose(fp);
  const std::string long_name(61, 'a');
  MessageCapture msg;
  wimage("missing.img");
  wimage("text.img");
  rimage("no/such/dir/x.img");
  rimage(long_name.c_str());
  EXPECT_EQ(warnings(msg.text()), (std::vector<int>{36, 56, 36, 37}));
  EXPECT_NE(msg.text().find("(missing.img)"), std::string::npos);
  EXPECT_FALSE(file_exists(long_name));
}

}  // namespace
