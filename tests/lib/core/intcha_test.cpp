// String, number and bit helpers, and the blank remover.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "core/kernel.h"

namespace {

// Exercises the string, number and bit helpers with plain calls that need no fixture or library
// start. Text results are checked together with the returned length, and intlen and flen must
// predict exactly the length that intcha and fcha produce. The cases concentrate on limits: empty
// strings, zero counts, extreme integers, rounding carries and shifts as wide as the word.
TEST(Strings, BoundedCopy) {
  char buf[16];
  EXPECT_EQ(qqcopy(buf, "korval", 4), 4);
  EXPECT_STREQ(buf, "korv");
  EXPECT_EQ(qqcopy(buf, "ab", 4), 2);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(qqcopy(buf, "", 4), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(qqcopy(buf, "abc", 0), 0);
  EXPECT_STREQ(buf, "");
}

TEST(Strings, TrimmedLength) {
  EXPECT_EQ(trmlen("ab  "), 2);
  EXPECT_EQ(trmlen("  "), 0);
  EXPECT_EQ(trmlen(""), 0);
  EXPECT_EQ(trmlen(" a\t"), 3);  // only the blank counts
}

TEST(Strings, UpperCaseTouchesOnlyAsciiLetters) {
  // The brace directly follows z in ASCII, so it catches a range test that reaches one character
  // too far.
  char s[] = "abz AZ09{}\x7f\x84\xb1";
  upstr(s);
  EXPECT_STREQ(s, "ABZ AZ09{}\x7f\x84\xb1");
}

TEST(Strings, BlankRemover) {
  char a[] = "PD     123,      45;";
  EXPECT_EQ(dsblnk(a, 20), 9);
  EXPECT_STREQ(a, "PD123,45;");
  char b[] = "a b c d";
  // The result ends after the part looked at: "a b" becomes "ab" and the remaining " c d" is
  // dropped.
  EXPECT_EQ(dsblnk(b, 3), 2);  // only the first three characters are looked at
  EXPECT_STREQ(b, "ab");
  char c[] = "   ";
  EXPECT_EQ(dsblnk(c, 10), 0);  // stops at the terminator
  EXPECT_STREQ(c, "");
}

TEST(Numbers, IntegerText) {
  struct Case {
    int v;
    const char *text;
  } cases[] = {{-42, "-42"}, {0, "0"}, {123456789, "123456789"}, {-5, "-5"},
               {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const Case &c : cases) {
    char buf[16];
    const int n = intcha(c.v, buf);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(intlen(c.v), n) << c.v;
  }
  // Ten digits and the sign; the magnitude of INT_MIN does not fit in an int, so simple negation
  // would overflow.
  EXPECT_EQ(intlen(INT_MIN), 11);
}

// A positive n is the number of decimals, -1 gives an integer without a point, and 0 gives one
// with a leading blank. Halves round away from zero, so 2.5 becomes "3", and a carry can lengthen
// the text, as 9.96 becomes "10.0". A small negative value keeps its sign in "-0.00", but negative
// zero loses it.
TEST(Numbers, RealText) {
  struct Case {
    float x;
    int n;
    const char *text;
  } cases[] = {
      {3.14159f, 2, "3.14"},  {-2.5f, -1, "-3"},   {2.5f, -1, "3"},     {9.96f, 1, "10.0"},
      {7.0f, 0, " 7"},        {-7.4f, 0, " -7"},    {0.0f, 3, "0.000"},  {-0.0f, 2, "0.00"},
      {-0.3f, -1, " 0"},      {-0.001f, 2, "-0.00"}, {99.5f, 0, " 100"}, {1234.5f, -1, "1235"},
      {0.04f, 1, "0.0"},      {-12.345f, 1, "-12.3"},
  };
  for (const Case &c : cases) {
    char buf[64];
    const int n = fcha(c.x, c.n, buf);
    EXPECT_STREQ(buf, c.text) << c.x << " with " << c.n;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(flen(c.x, c.n), n) << c.x << " with " << c.n;
  }
}

TEST(Numbers, RealTextOfExtremeValues) {
  const float big = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x;
    int n;
  } cases[] = {{big, 2}, {-big, -1}, {big, 0}, {inf, 2}, {-inf, -1}, {nan, 3}, {1e-30f, 5}};
  for (const Case &c : cases) {
    char buf[128];
    const int n = fcha(c.x, c.n, buf);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    EXPECT_EQ(flen(c.x, c.n), n);
    if (std::isfinite(c.x)) {
      // The digits are those printf gives for the rounded value.
      char want[128];
      // A negative precision would make printf fall back to six decimals, so it is raised to 0.
      std::snprintf(want, sizeof want, "%.*f", c.n < 0 ? 0 : c.n, static_cast<double>(c.x));
      // A search instead of an equality test, because n = 0 puts a blank before the digits.
      EXPECT_NE(std::string(buf).find(want), std::string::npos) << buf;
    }
  }
  char buf[16];
  fcha(inf, 2, buf);
  EXPECT_STREQ(buf, "inf");
  fcha(-inf, -1, buf);
  EXPECT_STREQ(buf, "-inf");
  fcha(nan, 1, buf);
  EXPECT_STREQ(buf, "nan");
}

// Arguments are field width, source, source position, target and target position, with positions
// counted from the most significant bit. Five bits at 22 are therefore bits 5..9 counted from the
// low end, and target position 27 puts them at the bottom of the word.
TEST(Bits, FieldInsertion32) {
  const int32_t v = 0x12345678;
  // Bits 5..9 and 0..4 of v.
  EXPECT_EQ(bitsi4(5, v, 22, 0, 27), (v >> 5) & 31);
  EXPECT_EQ(bitsi4(5, v, 27, 0, 27), v & 31);
  EXPECT_EQ(bitsi4(8, 0xAB, 24, 0x100, 24), 0x1AB);
  // Shifts of the word width or more and counts of 0 are defined.
  EXPECT_EQ(bitsi4(32, v, 32, 7, 0), 7);
  EXPECT_EQ(bitsi4(32, v, 0, 0, 40), 0);
  EXPECT_EQ(bitsi4(0, v, 0, 9, 0), 9);
  EXPECT_EQ(bitsi4(32, v, 0, 0, 0), v);
  // The sign bit of -1 arrives as a single 1, without sign extension.
  EXPECT_EQ(bitsi4(1, -1, 0, 0, 31), 1);
}

TEST(Bits, FieldInsertion16) {
  const int16_t v = static_cast<int16_t>(0xBEEF);
  EXPECT_EQ(bitsi2(4, v, 0, 0, 12), 0xB);
  EXPECT_EQ(bitsi2(4, v, 12, 0, 12), 0xF);
  EXPECT_EQ(bitsi2(16, v, 0, 0, 0), v);
  EXPECT_EQ(bitsi2(16, v, 16, 3, 0), 3);
  EXPECT_EQ(bitsi2(0, v, 0, 0, 0), 0);
  EXPECT_EQ(bitsi2(8, v, 8, 0, 0), static_cast<int16_t>(0xEF00));  // signed result
}

TEST(Bits, ByteSwapping) {
  int32_t w[2];
  const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Copying bytes in and out keeps the expectation independent of the host's byte order.
  std::memcpy(w, bytes, 8);
  swapi4(w, 2);
  unsigned char out[8];
  std::memcpy(out, w, 8);
  const unsigned char want[8] = {4, 3, 2, 1, 8, 7, 6, 5};
  EXPECT_EQ(std::memcmp(out, want, 8), 0);

  int16_t h[2] = {0x0102, static_cast<int16_t>(0xFF00)};
  swapi2(h, 2);
  EXPECT_EQ(h[0], 0x0201);
  EXPECT_EQ(h[1], 0x00FF);
  // Counts of zero or less are accepted, and h keeps its swapped value.
  swapi2(h, 0);
  swapi4(w, -3);
  EXPECT_EQ(h[0], 0x0201);
}

}  // namespace
