// CGM output: the header, the polyline encoder, clamping into the VDC
// extent, whole files judged by an independent element walker, and the word
// helpers with which the drivers read the files back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "cgm_walk.h"
#include "core/kernel.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

class Cgm : public ::testing::Test {
 protected:
  void SetUp() override {
    jqqlev(0, 3, "setup");
    g_ivray.idevic = 211;
    g_ivray.nlevel = 1;
  }
  void TearDown() override {
    g_ivray.idevic = 0;
    g_ivray.nlevel = 0;
  }
  // A new plot: empty stream and line buffer, then the header.
  void new_plot() {
    plot_.clear();
    inicgm(2);
  }
  // Ends the plot as korfin does: flush, trailer, last record.
  void finish() {
    drwcgm(0.0f, 0.0f, 999);
    const char trailer[4] = {0x00, static_cast<char>(0xA0), 0x00, 0x40};
    qqsbuf(trailer, 4);
    qqsfls();
  }
  std::string written() { return plot_.text(); }
  // The POLYLINEs of the finished file, as lists of VDC points.
  std::vector<Points> polylines() {
    const std::string bytes = written();
    const CgmWalk w = cgm_walk(bytes);
    EXPECT_TRUE(w.ok) << w.error;
    std::vector<Points> out;
    for (const CgmElement &e : w.elements) {
      if (e.is(4, 1)) {
        EXPECT_TRUE(e.long_form);
        EXPECT_EQ(e.params.size() % 4, 0u);
        out.push_back(cgm_points(e));
      }
    }
    return out;
  }

  PlotCapture plot_;
};

std::string bytes_of(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Device units to VDC: 0 is the lower left corner of the extent.
int vdc(int device) { return device - 32767; }

TEST_F(Cgm, HeaderBytes) {
  new_plot();
  qqsfls();
  std::string want =
      bytes_of({0x00, 0x21, 0x00, 0x00, 0x10, 0x22, 0x00, 0x01, 0x10, 0x5F, 0x00, 0x28, 0x27});
  want += "CGM BINARY ENCODING ZURM 1.0 0" + std::string(9, ' ');
  want += bytes_of({0x11, 0x6E, 0x00, 0x03, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00,
                    0x02, 0x00, 0x01, 0x11, 0x8A, 0x20, 0xC8, 0x80, 0x01, 0x80, 0x01, 0x7F, 0xFF,
                    0x7F, 0xFF, 0x00, 0x61, 0x00, 0x00, 0x20, 0xC8, 0x80, 0x01, 0x80, 0x01, 0x7F,
                    0xFF, 0x7F, 0xFF, 0x20, 0x26, 0x00, 0x01, 0x3D, 0x4C, 0xCC, 0xC8, 0x00, 0x80});
  ASSERT_EQ(want.size(), 104u);
  EXPECT_EQ(written(), want + std::string(56, ' '));
}

// A plot with no lines: header, the LINE COLOUR of the foreground and the
// trailer, 112 bytes in two records. The walker sees every element of the
// header in order, the VDC extent nested in the defaults, and blanks after
// END METAFILE.
TEST_F(Cgm, EmptyPlotIsAWholeFile) {
  new_plot();
  const char colour[4] = {0x50, static_cast<char>(0x81), 0x01, 0x00};
  qqsbuf(colour, 4);
  finish();
  const std::string bytes = written();
  ASSERT_EQ(bytes.size(), 160u);
  const CgmWalk w = cgm_walk(bytes);
  ASSERT_TRUE(w.ok) << w.error;
  std::vector<std::string> names;
  for (const CgmElement &e : w.elements) names.push_back(cgm_name(e.cls, e.id));
  const std::vector<std::string> want = {"BEGIN METAFILE",
                                         "METAFILE VERSION",
                                         "METAFILE DESCRIPTION",
                                         "METAFILE ELEMENT LIST",
                                         "METAFILE DEFAULTS REPLACEMENT",
                                         "BEGIN PICTURE",
                                         "VDC EXTENT",
                                         "SCALING MODE",
                                         "BEGIN PICTURE BODY",
                                         "LINE COLOUR",
                                         "END PICTURE",
                                         "END METAFILE"};
  EXPECT_EQ(names, want);
  EXPECT_EQ(w.end, 112u);
  EXPECT_EQ(w.tail, std::string(48, ' '));
  const CgmElement &desc = w.elements[2];
  EXPECT_TRUE(desc.long_form);
  ASSERT_EQ(desc.params.size(), 40u);
  EXPECT_EQ(desc.params[0], 39);
  EXPECT_EQ(std::string(desc.params.begin() + 1, desc.params.end()),
            "CGM BINARY ENCODING ZURM 1.0 0         ");
  EXPECT_EQ(w.elements[1].word(0), 1);  // version 1
  std::string err;
  const std::vector<CgmElement> nested = cgm_nested(w.elements[4], &err);
  ASSERT_EQ(nested.size(), 1u) << err;
  EXPECT_TRUE(nested[0].is(2, 6));
  const CgmElement &extent = w.elements[6];
  ASSERT_EQ(extent.words(), 4u);
  EXPECT_EQ(extent.word(0), -32767);
  EXPECT_EQ(extent.word(1), -32767);
  EXPECT_EQ(extent.word(2), 32767);
  EXPECT_EQ(extent.word(3), 32767);
  // Scaling mode metric with 0.05 mm per VDC unit as an IEEE single.
  const CgmElement &scaling = w.elements[7];
  ASSERT_EQ(scaling.params.size(), 6u);
  EXPECT_EQ(scaling.word(0), 1);
  uint32_t bits = 0;
  for (int i = 2; i < 6; ++i) bits = bits << 8 | scaling.params[static_cast<size_t>(i)];
  float factor;
  std::memcpy(&factor, &bits, 4);
  EXPECT_NEAR(factor, 0.05f, 1e-7f);
  EXPECT_EQ(w.elements[9].params, (std::vector<uint8_t>{1}));
}

// A move and three draws: one POLYLINE of four points after the flush,
// 40 3F 00 10 and sixteen bytes of big-endian VDC, halves rounded away from
// zero.
TEST_F(Cgm, MoveAndThreeDraws) {
  new_plot();
  const size_t header = 104;
  drwcgm(0.0f, 0.0f, 3);
  drwcgm(100.5f, 200.49f, 2);
  drwcgm(65534.0f, 1.5f, 2);
  drwcgm(32767.0f, 40000.4f, 2);
  qqsfls();
  EXPECT_EQ(written().size(), 160u);  // nothing before the flush
  new_plot();
  drwcgm(0.0f, 0.0f, 3);
  drwcgm(100.5f, 200.49f, 2);
  drwcgm(65534.0f, 1.5f, 2);
  drwcgm(32767.0f, 40000.4f, 2);
  drwcgm(0.0f, 0.0f, 999);
  qqsfls();
  const std::string bytes = written();
  const std::string want = bytes_of({0x40, 0x3F, 0x00, 0x10, 0x80, 0x01, 0x80, 0x01, 0x80, 0x66,
                                     0x80, 0xC9, 0x7F, 0xFF, 0x80, 0x03, 0x00, 0x00, 0x1C, 0x41});
  EXPECT_EQ(bytes.substr(header, want.size()), want);
}

// 120 draws after a move: POLYLINEs of 50, 50 and 23 points, each after the
// first beginning with the last point of the one before.
TEST_F(Cgm, LongPolylinesAreSplitAtFiftyPoints) {
  new_plot();
  Points input;
  for (int i = 0; i <= 120; ++i) {
    const int x = 10 * i, y = (i * 37) % 1000;
    input.emplace_back(vdc(x), vdc(y));
    drwcgm(static_cast<float>(x), static_cast<float>(y), i == 0 ? 3 : 2);
  }
  finish();
  const std::vector<Points> lines = polylines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 50u);
  EXPECT_EQ(lines[1].size(), 50u);
  EXPECT_EQ(lines[2].size(), 23u);
  EXPECT_EQ(lines[1].front(), lines[0].back());
  EXPECT_EQ(lines[2].front(), lines[1].back());
  Points joined = lines[0];
  joined.insert(joined.end(), lines[1].begin() + 1, lines[1].end());
  joined.insert(joined.end(), lines[2].begin() + 1, lines[2].end());
  EXPECT_EQ(joined, input);
}

// Moves end polylines; a lone move is a polyline of one point; a draw after
// a flush (as after a colour change) continues from the saved last point.
TEST_F(Cgm, MovesFlushesAndTheSavedPoint) {
  new_plot();
  drwcgm(1.0f, 2.0f, 3);
  drwcgm(3.0f, 4.0f, 3);  // the lone move above is written
  drwcgm(5.0f, 6.0f, 2);
  drwcgm(0.0f, 0.0f, 999);
  drwcgm(0.0f, 0.0f, 999);  // nothing held: nothing written
  drwcgm(7.0f, 8.0f, 2);    // continues from (5, 6)
  drwcgm(9.0f, 10.0f, 3);
  finish();  // the lone move (9, 10)
  const std::vector<Points> want = {{{vdc(1), vdc(2)}},
                                    {{vdc(3), vdc(4)}, {vdc(5), vdc(6)}},
                                    {{vdc(5), vdc(6)}, {vdc(7), vdc(8)}},
                                    {{vdc(9), vdc(10)}}};
  EXPECT_EQ(polylines(), want);
}

// A second plot of the process starts like the first: inicgm forgets the
// held points and the saved point of the plot before.
TEST_F(Cgm, ASecondPlotStartsClean) {
  auto sequence = [] {
    drwcgm(40.0f, 50.0f, 2);  // a draw before any move
    drwcgm(60.0f, 70.0f, 3);
    drwcgm(80.0f, 90.0f, 2);
  };
  new_plot();
  sequence();
  finish();
  const std::string first = written();
  new_plot();
  drwcgm(1000.0f, 2000.0f, 3);
  drwcgm(3000.0f, 4000.0f, 2);
  drwcgm(0.0f, 0.0f, 999);  // saves (3000, 4000)
  drwcgm(5000.0f, 6000.0f, 3);
  drwcgm(7000.0f, 8000.0f, 2);  // left held
  new_plot();
  sequence();
  finish();
  EXPECT_EQ(written(), first);
}

// Coordinates outside the extent are clamped to its edges, with warning 39
// once per plot; inicgm starts a new plot with the warning armed again.
TEST_F(Cgm, CoordinatesOutsideTheExtentAreClamped) {
  MessageCapture msg;
  g_ivray.iunmsg = 6;
  struct Case {
    float x;
    int vdc;
    bool warns;
  };
  const Case cases[] = {
      {65534.4f, 32767, false}, {-0.4f, -32767, false},    {65534.5f, 32767, true},
      {-0.5f, -32767, true},    {1e9f, 32767, true},       {-1e9f, -32767, true},
      {INFINITY, 32767, true},  {-INFINITY, -32767, true}, {NAN, -32767, true},
  };
  for (const Case &c : cases) {
    new_plot();
    const std::string before = msg.text();
    drwcgm(c.x, 100.0f, 3);
    drwcgm(100.0f, c.x, 2);
    drwcgm(c.x, c.x, 2);
    finish();
    const std::string warnings = msg.text().substr(before.size());
    size_t count = 0;
    for (size_t p = warnings.find("Warning  39"); p != std::string::npos;
         p = warnings.find("Warning  39", p + 1)) {
      ++count;
    }
    EXPECT_EQ(count, c.warns ? 1u : 0u) << c.x << ": " << warnings;
    const std::vector<Points> lines = polylines();
    ASSERT_EQ(lines.size(), 1u);
    const Points want = {{c.vdc, vdc(100)}, {vdc(100), c.vdc}, {c.vdc, c.vdc}};
    EXPECT_EQ(lines[0], want) << c.x;
  }
  if (msg.text().find("Warning  39") != std::string::npos) {
    EXPECT_NE(msg.text().find("Too many pages for CGM file (max. length 327 cm)"),
              std::string::npos);
  }
}

// A plot of many random polylines: the walker tiles the whole file across
// its records and hands back every point that was drawn.
TEST_F(Cgm, ManyPolylinesSurviveTheRecordCuts) {
  new_plot();
  std::mt19937 rng(3);
  std::vector<Points> want;
  for (int line = 0; line < 300; ++line) {
    const int n = 1 + static_cast<int>(rng() % 48);  // at most 49 points: no split
    Points pts;
    for (int i = 0; i <= n; ++i) {
      const int x = static_cast<int>(rng() % 65535), y = static_cast<int>(rng() % 65535);
      pts.emplace_back(vdc(x), vdc(y));
      drwcgm(static_cast<float>(x), static_cast<float>(y), i == 0 ? 3 : 2);
    }
    drwcgm(0.0f, 0.0f, 999);
    want.push_back(pts);
    if (line % 10 == 0) {
      const char colour[4] = {0x50, static_cast<char>(0x81), static_cast<char>(line % 256), 0};
      qqsbuf(colour, 4);
    }
  }
  finish();
  const std::string bytes = written();
  EXPECT_EQ(bytes.size() % 80, 0u);
  EXPECT_EQ(polylines(), want);
  const CgmWalk w = cgm_walk(bytes);
  EXPECT_EQ(w.tail, std::string(w.tail.size(), ' '));
  EXPECT_LT(w.tail.size(), 80u);
}

// The walker itself: long-form partitions, odd lengths with their pad byte,
// and broken files.
TEST(CgmWalker, JudgesTheElementLayout) {
  // BEGIN METAFILE with a 3-byte name (count 2, "ab") and its pad byte; an
  // element of class 7 id 2 in two partitions of 2 and 1 bytes; END.
  const std::string good = bytes_of({0x00, 0x23, 0x02, 'a',  'b',  0x00, 0x70, 0x5F, 0x80, 0x02,
                                     0x11, 0x22, 0x00, 0x01, 0x33, 0x00, 0x00, 0x40, ' ',  ' '});
  CgmWalk w = cgm_walk(good);
  ASSERT_TRUE(w.ok) << w.error;
  ASSERT_EQ(w.elements.size(), 3u);
  EXPECT_EQ(w.elements[0].params, (std::vector<uint8_t>{2, 'a', 'b'}));
  EXPECT_TRUE(w.elements[1].is(7, 2));
  EXPECT_EQ(w.elements[1].params, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
  EXPECT_EQ(w.end, 18u);
  EXPECT_EQ(w.tail, "  ");
  const std::string broken[] = {
      good.substr(0, 8),                                                 // partition cut short
      good.substr(0, 16),                                                // no END METAFILE
      bytes_of({0x00, 0x40}),                                            // no BEGIN METAFILE
      bytes_of({0x00, 0x21, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x10, 0x00}),  // short polyline
  };
  for (const std::string &b : broken) {
    w = cgm_walk(b);
    EXPECT_FALSE(w.ok) << b.size();
    EXPECT_FALSE(w.error.empty());
  }
}

// Without a plot stream the encoder runs and writes nothing.
TEST_F(Cgm, MissingStreamWritesNothing) {
  g_control.ifpplt = nullptr;
  new_plot();
  for (int i = 0; i < 500; ++i) drwcgm(static_cast<float>(i), 10.0f, i % 70 ? 2 : 3);
  drwcgm(0.0f, 0.0f, 999);
  qqsfls();
  g_control.ifpplt = plot_.file();
  EXPECT_EQ(written(), "");
}

// gbyte2 reads 80-byte records of big-endian words; the restart flag forces
// a new record and is reset; a short last record gives its whole words.
TEST(CgmWords, Gbyte2ReadsRecords) {
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  for (int r = 0; r < 2; ++r) {
    for (int k = 0; k < 40; ++k) {
      std::fputc(r == 0 ? 0x80 + k : k, fp);
      std::fputc(r == 0 ? 0x01 : 0xFE, fp);
    }
  }
  const unsigned char last[5] = {0x12, 0x34, 0xAB, 0xCD, 0x77};
  std::fwrite(last, 1, 5, fp);
  std::rewind(fp);
  int16_t w = 0;
  int restart = 1;
  gbyte2(fp, &w, &restart);
  EXPECT_EQ(restart, 0);
  EXPECT_EQ(static_cast<uint16_t>(w), 0x8001);
  gbyte2(fp, &w, &restart);
  EXPECT_EQ(static_cast<uint16_t>(w), 0x8101);
  restart = 1;  // the rest of the first record is skipped
  gbyte2(fp, &w, &restart);
  EXPECT_EQ(restart, 0);
  EXPECT_EQ(static_cast<uint16_t>(w), 0x00FE);
  for (int k = 1; k < 40; ++k) {
    gbyte2(fp, &w, &restart);
    ASSERT_EQ(static_cast<uint16_t>(w), (k << 8) | 0xFE) << k;
  }
  gbyte2(fp, &w, &restart);
  EXPECT_EQ(static_cast<uint16_t>(w), 0x1234);
  gbyte2(fp, &w, &restart);
  EXPECT_EQ(static_cast<uint16_t>(w), 0xABCD);
  // The lone last byte is no word: the file ends here.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        gbyte2(fp, &w, &restart);
        std::fprintf(stderr, "returned\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(1), ">>>> Unexpected end of CGM file!");
  std::fclose(fp);
}

TEST(CgmWords, Gbyte2AtTheEndOfAnEmptyFile) {
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  int16_t w = 0;
  int restart = 1;
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        gbyte2(fp, &w, &restart);
        std::exit(3);
      },
      ::testing::ExitedWithCode(1), ">>>> Unexpected end of CGM file!");
  std::fclose(fp);
}

// gbyte2 reads back what the encoder wrote, word for word.
TEST_F(Cgm, Gbyte2ReadsTheWrittenFile) {
  new_plot();
  for (int i = 0; i < 200; ++i) drwcgm(static_cast<float>(300 * i), static_cast<float>(7 * i), 2);
  finish();
  const std::string bytes = written();
  std::rewind(plot_.file());
  int restart = 1;
  for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
    int16_t w = 0;
    gbyte2(plot_.file(), &w, &restart);
    const uint16_t want = static_cast<uint16_t>(static_cast<uint8_t>(bytes[k]) << 8 |
                                                static_cast<uint8_t>(bytes[k + 1]));
    ASSERT_EQ(static_cast<uint16_t>(w), want) << k;
  }
}

TEST(CgmWords, ByteAndColourSplitters) {
  struct Bytes {
    uint16_t w;
    int lo, hi;
  };
  const Bytes words[] = {{0x80FF, -1, -128}, {0x7F01, 1, 127},  {0x0000, 0, 0},
                         {0xFFFF, -1, -1},   {0x0180, -128, 1}, {0x407F, 127, 64}};
  for (const Bytes &b : words) {
    int lo = 99, hi = 99;
    gbyt01(static_cast<int16_t>(b.w), &lo, &hi);
    EXPECT_EQ(lo, b.lo) << std::hex << b.w;
    EXPECT_EQ(hi, b.hi) << std::hex << b.w;
  }
  struct Colour {
    int32_t c;
    int r, g, b;
  };
  const Colour colours[] = {{0xFF8000, 255, 128, 0},
                            {0x010203, 1, 2, 3},
                            {0, 0, 0, 0},
                            {0xFFFFFF, 255, 255, 255},
                            {0x00FF00, 0, 255, 0}};
  for (const Colour &c : colours) {
    int r = -1, g = -1, b = -1;
    gbyt03(c.c, &r, &g, &b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
}

}  // namespace
