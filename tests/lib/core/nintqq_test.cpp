// Small kernel helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <string>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"

namespace {

TEST(Helpers, MinimumAndSubstring) {
  EXPECT_EQ(amin1(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(amin1(2.0f, -1.0f), -1.0f);
  EXPECT_EQ(jindex("korval.psc", "."), 7);
  EXPECT_EQ(jindex("korval.psc", "psc"), 8);
  EXPECT_EQ(jindex("korval", "x"), 0);
}

TEST(Helpers, NearestInteger) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x;
    int n;
  } cases[] = {{2.5f, 3},   {-2.5f, -3},       {-0.4f, 0},       {0.49999997f, 0}, {1e10f, INT_MAX},
               {-1e10f, INT_MIN}, {inf, INT_MAX}, {-inf, INT_MIN}, {2147483520.0f, 2147483520},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case &c : cases) EXPECT_EQ(nintqq(c.x), c.n) << c.x;
}

TEST(Helpers, PairedSort) {
  g_ivray.nlevel = 0;
  float x[] = {3, 1, 2}, y[] = {30, 10, 20};
  sortr2(x, y, 3, "A");
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(x[2], 3);
  EXPECT_EQ(y[0], 10);
  EXPECT_EQ(y[1], 20);
  EXPECT_EQ(y[2], 30);
  sortr2(x, y, 3, "descending");
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(y[0], 30);
  EXPECT_EQ(y[2], 10);

  float one[] = {5}, oney[] = {6};
  sortr2(one, oney, 1, "a");
  EXPECT_EQ(one[0], 5);

  // A larger random set ends sorted with its pairs kept together.
  float bx[200], by[200];
  for (int i = 0; i < 200; ++i) {
    bx[i] = static_cast<float>((i * 7919) % 211);
    by[i] = bx[i] * 2;
  }
  sortr2(bx, by, 200, "a");
  for (int i = 1; i < 200; ++i) EXPECT_LE(bx[i - 1], bx[i]);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(by[i], bx[i] * 2);
}

TEST(Helpers, PairedSortRejectsAnUnknownOrder) {
  g_ivray.nlevel = 0;
  float x[] = {3, 1}, y[] = {30, 10};
  jqqlev(0, 3, "test");  // the presets of the first check set the message stream
  MessageCapture cap;
  g_ivray.iunmsg = 0;  // a level-0 call switches messages on before it warns
  sortr2(x, y, 2, "up");
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(cap.text(), " <<<< Warning   2: Incorrect parameter in sortr2!   (up)\n");
}

TEST(Helpers, PairedSortRefusesNullArrays) {
  // As the other array routines: warning 2, nothing touched, and the run
  // goes on (a later call still sorts).
  jqqlev(0, 3, "test");
  g_ivray.nlevel = 1;
  MessageCapture cap;
  const int before = g_ivray.nwarns;
  float x[] = {3, 1, 2, 5, 4}, y[] = {30, 10, 20, 50, 40};
  sortr2(nullptr, nullptr, 5, "A");
  sortr2(x, nullptr, 5, "A");
  sortr2(nullptr, y, 5, "D");
  EXPECT_EQ(g_ivray.nwarns, before + 3);
  EXPECT_EQ(cap.text(), std::string(" <<<< Warning   2: Incorrect parameter in sortr2!\n") +
                            " <<<< Warning   2: Incorrect parameter in sortr2!\n"
                            " <<<< Warning   2: Incorrect parameter in sortr2!\n");
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(y[0], 30);
  sortr2(x, y, 5, "A");
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(y[4], 50);
  // Before a plot the warning is shown even with messages off.
  g_ivray.nlevel = 0;
  g_ivray.iunmsg = 0;
  MessageCapture cap0;
  sortr2(nullptr, nullptr, 5, "A");
  EXPECT_EQ(cap0.text(), " <<<< Warning   2: Incorrect parameter in sortr2!\n");
}

// The other user routines that take arrays or texts: missing arrays are
// refused with warning 2 under the routine's name, and the text and byte
// helpers give a defined result for a missing text (nothing written).
TEST(Helpers, MissingArraysOfTheUserRoutines) {
  jqqlev(0, 3, "test");
  g_ivray.nlevel = 1;
  MessageCapture cap;
  const int before = g_ivray.nwarns;
  float v = 1;
  trfrel(nullptr, nullptr, 3);
  trfrel(&v, nullptr, 1);
  pos2pt(10, 20, nullptr, &v);
  EXPECT_EQ(g_ivray.nwarns, before + 3);
  EXPECT_EQ(cap.text(), std::string(" <<<< Warning   2: Incorrect parameter in trfrel!\n") +
                            " <<<< Warning   2: Incorrect parameter in trfrel!\n"
                            " <<<< Warning   2: Incorrect parameter in pos2pt!\n");
  EXPECT_EQ(v, 1);
  trfrel(nullptr, nullptr, 0);  // nothing to convert: no warning
  EXPECT_EQ(g_ivray.nwarns, before + 3);
  EXPECT_EQ(trmlen(nullptr), 0);
  upstr(nullptr);
  EXPECT_EQ(intcha(12, nullptr), 0);
  EXPECT_EQ(fcha(1.5f, 2, nullptr), 0);
  swapi2(nullptr, 4);
  swapi4(nullptr, 4);
  g_ivray.nlevel = 0;
}

TEST(Helpers, Rotation) {
  float x[] = {1, 0}, y[] = {0, 2};
  trfro2(x, y, 2, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(x[0], 0);
  EXPECT_FLOAT_EQ(y[0], 1);
  EXPECT_FLOAT_EQ(x[1], -2);
  EXPECT_FLOAT_EQ(y[1], 0);
}

TEST(Helpers, MapOutlineReader) {
  FILE *fp = std::tmpfile();
  const unsigned char data[] = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 1, 0};
  std::fwrite(data, 1, sizeof data, fp);
  std::rewind(fp);
  g_ivray.iswap = 1;
  int32_t a[3] = {};
  EXPECT_EQ(qqgmap(a, 2, fp), 0);  // more data follows
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], -2);
  EXPECT_EQ(qqgmap(a, 1, fp), 1);  // the last word: at the end
  EXPECT_EQ(a[0], 256);
  std::rewind(fp);
  EXPECT_EQ(qqgmap(a, 5, fp), 1);  // fewer values than wanted
  std::fclose(fp);
}

}  // namespace
