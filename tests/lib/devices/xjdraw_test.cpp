// The device dispatcher and the text encoders: VORMIX, HPGL, PRESCRIBE and
// Tektronix streams, colours, boxes and erasing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"

namespace {

// A plot stream on a temporary file with the line buffer of a fresh plot.
class Encoder : public ::testing::Test {
 protected:
  void SetUp() override {
    jqqlev(0, 3, "setup");
    g_ivray.nlevel = 1;
    g_ivray.nxpage = 2969;
    g_ivray.nypage = 2099;
    g_ivray.nplvec = 0;
    g_ivray.ilstpn = 0;
    g_ivray.ipgmod = 0;
    g_ivray.icurcl = 0;
    g_ivray.nxorig = g_ivray.nyorig = 0;
    g_ivray.nclpwn[1] = g_ivray.nclpwn[2] = 0;
    g_ivray.nclpwn[3] = 2969;
    g_ivray.nclpwn[4] = 2099;
    g_ivray.nplpts = 0;
    g_xvray.xpgoff = 0;
  }
  void TearDown() override { g_ivray.nlevel = 0; }
  void device(int dev, float scale) {
    g_ivray.idevic = dev;
    g_xvray.xscale = scale;
    if (is_tektronix(dev)) {
      g_control.ctkold[1] = 0x1D;
      dtdraw(0, 0, 0);
    }
  }
  // A new empty plot stream.
  void restart() { plot_.clear(); }
  // Everything written so far, with the held line.
  std::string output() {
    qqsfls();
    return plot_.text();
  }
  PlotCapture plot_;
};

std::string item(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%10.7f", v);
  return b;
}

// A VORMIX coordinate item: the fraction, kept within 0..1.
std::string coord(float v) { return item(v < 0 ? 0 : (v > 1 ? 1 : v)); }

TEST_F(Encoder, VormixPairsGetPenItemsOnlyWhenThePenChanges) {
  device(201, 1.0f / 2969.0f);
  xjdraw(0, 2099, 3);
  xjdraw(2969, 2099, 2);
  xjdraw(2969, 0, 2);
  xjdraw(10, 20, 3);
  const float s = 1.0f / 2969.0f;
  const std::string want = coord(0) + coord(0) + " 3.0000000" + coord(2969 * s) + coord(0) +
                           " 2.0000000" + coord(2969 * s) + coord(2099 * s) + "\n" + coord(10 * s) +
                           coord(2079 * s) + " 3.0000000\n";
  EXPECT_EQ(output(), want);
  EXPECT_EQ(g_ivray.nplvec, 4);
}

TEST_F(Encoder, VormixItemsMatchTheCFormatter) {
  device(201, 1.0f);
  g_ivray.nypage = 1;
  std::vector<float> values = {0.0f,        1.0f,  0.5f,  1.0f / 256,  3.0f / 256,
                               0.99999997f, 1e-8f, 5e-8f, 0.12345675f, 0.33333334f};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int i = 0; i < 2000; ++i) values.push_back(u(rng));
  std::string want;
  int items = 0;
  for (float v : values) {
    xjdraw(v, 1.0f - v, 2);
    for (float w : {v, 1.0f - (1.0f - v)}) {
      want += item(w);
      if (++items % 8 == 0) want += "\n";
    }
    if (items == 2) {
      want += " 2.0000000";
      ++items;
    }
  }
  want += "\n";
  EXPECT_EQ(output(), want);
}

TEST_F(Encoder, VormixClampsToThePageAndNeverWritesMinusZero) {
  device(201, 1.0f / 2969.0f);
  xjdraw(-5, 3000, 3);      // left of and below the page
  xjdraw(99999, -5000, 2);  // right of and above it
  xjdraw(-0.0f, 2099, 2);
  EXPECT_EQ(output(), item(0) + item(0) + " 3.0000000" + item(1) + item(1) + " 2.0000000" +
                          item(0) + item(0) + "\n");
}

TEST_F(Encoder, VormixColourItems) {
  device(201, 1.0f / 2969.0f);
  g_ivray.icurcl = 5;
  struct Case {
    int colour;
    std::string items;
  } cases[] = {
      {0, "99.000000099.000000087.0000000"},
      {90, "99.000000010.0000000"},
      {89, "98.0000000"},
      {1, "10.0000000"},
      {1, ""},  // the current colour writes nothing
      {255, "99.000000099.000000086.0000000"},
      {178, "99.000000098.0000000"},
  };
  for (const Case &c : cases) {
    restart();
    qqsclr(c.colour);
    std::string out = output();
    if (!out.empty()) out.pop_back();  // the newline of the last line
    EXPECT_EQ(out, c.items) << c.colour;
    EXPECT_EQ(g_ivray.icurcl, c.colour);
  }
}

TEST_F(Encoder, HpglInstructions) {
  device(401, 4.0f);
  xjdraw(30.75f, 2099 - 11.25f, 2);
  xjdraw(0, 2099, 3);
  qqsclr(3);
  qqsclr(3);
  qqsclr(12345);
  EXPECT_EQ(output(), "PD123,45;PU0,0;SP3;SP12345;\n");
}

TEST_F(Encoder, HpglLinesNeverSplitAnInstruction) {
  device(401, 4.0f);
  std::string want, line;
  for (int i = 0; i < 30; ++i) {
    xjdraw(static_cast<float>(i * 100), 0, 2);
    const std::string ins = "PD" + std::to_string(i * 400) + ",8396;";
    if (line.size() + ins.size() > 80) {
      want += line + "\n";
      line.clear();
    }
    line += ins;
  }
  want += line + "\n";
  EXPECT_EQ(output(), want);
}

TEST_F(Encoder, HpglAreaDevicesTurnPortraitPages) {
  device(402, 2.0f);
  g_ivray.nxpage = 2099;
  g_ivray.nypage = 2969;
  xjdraw(100, 200, 3);
  EXPECT_EQ(output(), "PU5538,3998;\n");  // ((2969 - 200) * 2, (2099 - 100) * 2)
}

TEST_F(Encoder, PrescribePoints) {
  device(301, 300.0f / 254.0f);
  xjdraw(254, 508, 3);
  xjdraw(2540, 10, 2);
  qqsclr(7);
  EXPECT_EQ(output(), "MAP  300, 600;DAP 3000,  12;\n");
  EXPECT_EQ(g_ivray.icurcl, 7);
}

TEST_F(Encoder, TektronixTenBit) {
  device(151, 0.25f);
  // Page y 2099 - 4 * 393 = 527: device (100, 393).
  xjdraw(400, 2099 - 4 * 393, 3);
  const char move[] = {0x1D, 32 + 393 / 32, 96 + 393 % 32, 32 + 100 / 32, 64 + 100 % 32};
  // Only the low x byte changes.
  xjdraw(404, 2099 - 4 * 393, 2);
  const char draw1[] = {64 + 101 % 32};
  // Only the high y byte changes (393 and 425 share their low y byte): HiY
  // and LoX.
  xjdraw(404, 2099 - 4 * 425, 2);
  const char draw2[] = {32 + 425 / 32, 0, 64 + 101 % 32};
  // Far beyond the address range: clamped to (1023, 0).
  xjdraw(99999, 99999, 2);
  const char draw3[] = {32 + 0, 96 + 0, 32 + 1023 / 32, 64 + 1023 % 32};
  std::string want = std::string(move, 5) + std::string(draw1, 1) + std::string(draw2, 1) +
                     draw2[2] + std::string(draw3, 4) + "\n";
  EXPECT_EQ(output(), want);
}

TEST_F(Encoder, TektronixLinesRestartWithTheLastAddress) {
  device(151, 0.25f);
  xjdraw(0, 2099, 3);  // (0, 0): GS 32 96 32 64
  std::string want = std::string("\x1D\x20\x60\x20\x40", 5);
  int held = 5;
  std::string line = want;
  want.clear();
  for (int i = 1; i <= 100; ++i) {
    const int x = i % 2 ? 31 : 0;  // only LoX changes: one byte per draw
    xjdraw(static_cast<float>(4 * x), 2099, 2);
    if (held + 1 > 80) {
      want += line + "\n";
      // GS and the address of the last point sent before the break.
      const int last = (i - 1) % 2 ? 31 : 0;
      line = std::string("\x1D\x20\x60\x20", 4) + static_cast<char>(64 + last);
      held = 5;
    }
    line += static_cast<char>(64 + x);
    ++held;
  }
  want += line + "\n";
  EXPECT_EQ(output(), want);
}

TEST_F(Encoder, TektronixTwelveBit) {
  device(161, 1.0f);
  g_ivray.nxpage = 4095;
  g_ivray.nypage = 3071;
  xjdraw(1001, 3071 - 2002, 3);
  unsigned char hix, lox, hiy, loy, ext;
  gtk12b(1001, 2002, &hix, &lox, &hiy, &loy, &ext);
  EXPECT_EQ(hiy, 32 + 2002 / 128);
  EXPECT_EQ(ext, 96 + 4 * (2002 % 4) + 1001 % 4);
  EXPECT_EQ(loy, 96 + (2002 / 4) % 32);
  EXPECT_EQ(hix, 32 + 1001 / 128);
  EXPECT_EQ(lox, 64 + (1001 / 4) % 32);
  std::string want = {0x1D,
                      static_cast<char>(hiy),
                      static_cast<char>(ext),
                      static_cast<char>(loy),
                      static_cast<char>(hix),
                      static_cast<char>(lox)};
  // A draw to x + 1 changes the extra byte: Extra, LoY (because Extra
  // changed) and LoX.
  xjdraw(1002, 3071 - 2002, 2);
  gtk12b(1002, 2002, &hix, &lox, &hiy, &loy, &ext);
  want += {static_cast<char>(ext), static_cast<char>(loy), static_cast<char>(lox)};
  EXPECT_EQ(output(), want + "\n");
}

TEST_F(Encoder, BoxesOnTextDevices) {
  struct Case {
    int dev;
    float scale;
    int x1, y1, x2, y2, c;
    std::string want;
  } cases[] = {
      // Clipped corners that cross: nothing.
      {301, 1.0f, 500, 500, 400, 600, 9, ""},
      {301, 1.0f, 3000, 10, 3100, 20, 9, ""},
      // Pattern 0 draws nothing; 19 is the solid pattern 9.
      {301, 1.0f, 10, 20, 30, 40, 10, ""},
      {301, 1.0f, 10, 20, 30, 40, 19,
       "MAP   10,  20; FPAT 255,255,255,255,255,255,255,255; BLK   21,  21;\n"},
      // A negative pattern is reduced into 0..9: -1 is pattern 9.
      {301, 1.0f, 10, 20, 30, 40, -1,
       "MAP   10,  20; FPAT 255,255,255,255,255,255,255,255; BLK   21,  21;\n"},
      {301, 1.0f, 0, 0, 7, 0, 2,
       "MAP    0,   0; FPAT 128,  0,  0,  0,  8,  0,  0,  0; BLK    8,   1;\n"},
      {151, 1.0f, 0, 2099, 3, 2099, 10, ""},
  };
  for (const Case &c : cases) {
    restart();
    device(c.dev, c.scale);
    dbox(c.x1, c.y1, c.x2, c.y2, c.c);
    EXPECT_EQ(output(), c.want) << c.dev << " colour " << c.c;
  }
}

TEST_F(Encoder, TektronixBoxPlotsThePatternDots) {
  device(151, 1.0f);
  // Device rows 0..1 and columns 0..9 with pattern 2 (dots at (0,0) and
  // (4,4) of the 8 by 8 cell): only (0, 0) and (8, 0) fall inside.
  g_control.ctkold[2] = g_control.ctkold[3] = g_control.ctkold[4] = g_control.ctkold[5] = 0;
  dbox(0, 2098, 9, 2099, 2);
  // FS, the dot (0, 0) with all four bytes, the dot (8, 0) with its low x
  // byte, then US.
  EXPECT_EQ(output(), std::string("\x1C\x20\x60\x20\x40\x48\x1F\n"));
  EXPECT_EQ(g_control.ctkold[1], 0x1D);
  EXPECT_EQ(g_ivray.nplvec, 2);
}

TEST_F(Encoder, VormixBoxIsASerpentineInTheBoxColour) {
  device(201, 1.0f);
  g_ivray.nypage = 10;
  std::vector<std::pair<float, float>> pts;
  static std::vector<std::pair<float, float>> *sink;
  sink = &pts;
  qqxtap([](float x, float y, int) { sink->push_back({x, y}); });
  dbox(1, 2, 5, 5, 7);
  qqxtap(nullptr);
  EXPECT_EQ(g_ivray.icurcl, 7);
  const std::vector<std::pair<float, float>> want = {{1, 2},    {5, 2},    {5, 3.4f},
                                                     {1, 3.4f}, {1, 4.8f}, {5, 4.8f}};
  ASSERT_EQ(pts.size(), want.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(pts[i].first, want[i].first);
    EXPECT_FLOAT_EQ(pts[i].second, want[i].second);
  }
}

TEST_F(Encoder, SetclrChecksLevelAndRange) {
  device(401, 4.0f);
  MessageCapture cap;
  setclr(256);
  setclr(-1);
  g_ivray.nlevel = 0;
  setclr(5);
  g_ivray.nlevel = 1;
  EXPECT_EQ(output(), "");
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in setclr!   ( 256)\n"
            " <<<< Warning   2: Incorrect parameter in setclr!   (  -1)\n"
            " <<<< Warning   3: Incorrect level in setclr!   (   0)\n");
  setclr(4);
  EXPECT_EQ(output(), "SP4;\n");
}

TEST_F(Encoder, EraseOnTektronix) {
  device(151, 1.0f);
  erase();
  EXPECT_EQ(output(), std::string("\x1C\x1B\x0C\n"));
}

}  // namespace
