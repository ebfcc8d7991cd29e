// Text output: glyph pen streams, lengths from nlmess, the text buffer,
// control characters, justification, page checks, shift characters,
// continuation texts, frames and shield boxes, numbers as text.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "text/fontdata.h"
#include "text_fixture.h"

namespace {

using Messag = TextPlot;

// Expected pens of a glyph from its strokes in font units: each stroke a
// list of (x, y) points, drawn with the base line at (bx, by), sw and sh
// plot units per font unit.
std::vector<Pen> glyph_pens(const std::vector<std::vector<std::pair<float, float>>> &strokes,
                            float bx, float by, float sw, float sh) {
  std::vector<Pen> out;
  for (const auto &s : strokes) {
    for (size_t i = 0; i < s.size(); ++i) {
      out.push_back({bx + s[i].first * sw, by - s[i].second * sh, i == 0 ? 3 : 2});
    }
  }
  return out;
}

// Strokes of glyph k (code - 31) of a packed table, decoded here on their
// own: points in font units, offsets at half their value.
std::vector<std::vector<std::pair<float, float>>> decoded(const int16_t *coords,
                                                          const int16_t *strokes, int k) {
  int s = 0;
  for (int j = 0; j < k - 2; ++j) s += strokes[s];
  const int n = strokes[s];
  std::vector<std::vector<std::pair<float, float>>> out;
  int i = 1;
  while (i < n) {
    int count = strokes[s + i];
    const int first = strokes[s + i + 1] - 1;
    i += 2;
    float ox = 0, oy = 0;
    if (count < 0) {
      count = -count;
      ox = 0.5f * static_cast<int8_t>(strokes[s + i] & 0xFF);
      oy = 0.5f * static_cast<int8_t>((strokes[s + i] >> 8) & 0xFF);
      ++i;
    }
    std::vector<std::pair<float, float>> st;
    for (int p = 0; p < count; ++p) {
      const int16_t w = coords[first + p];
      st.push_back({ox + static_cast<int8_t>(w & 0xFF), oy + static_cast<int8_t>((w >> 8) & 0xFF)});
    }
    out.push_back(st);
  }
  return out;
}

// Glyphs reach the device as their strokes: the "A" of the default set as
// its record layout reads, and glyphs of the complex set decoded from the
// table, upright and turned.
TEST_F(Messag, GlyphsReachTheDeviceAsTheirStrokes) {
  // Corner (100, 200): the base line lies h - 1 = 35 below it.
  expect_same_pens(pens_of("A", 100, 200),
                   glyph_pens({{{1, 0}, {1, 6}, {2, 7}, {4, 7}, {5, 6}, {5, 0}}, {{1, 4}, {5, 4}}},
                              100, 235, 35.0f / 6.0f, 35.0f / 7.0f));
  complx();
  for (char c : {'A', 'g', '&', '\x7f'}) {
    const int k = static_cast<unsigned char>(c) - 31;
    expect_same_pens(pens_of(std::string(1, c), 100, 200),
                     glyph_pens(decoded(kComplexRomanCoords, kComplexRomanStrokes, k), 100, 235,
                                35.0f / 20.0f, 35.0f / 21.0f));
  }
  // At 90 degrees the glyph's x runs up the page and its y to the left.
  angle(90);
  std::vector<Pen> want;
  for (const Pen &p : glyph_pens(decoded(kComplexRomanCoords, kComplexRomanStrokes, 'A' - 31), 0, 0,
                                 1.75f, 35.0f / 21.0f)) {
    want.push_back({135.0f + p.y, 200.0f - p.x, p.pen});
  }
  expect_same_pens(pens_of("A", 100, 200), want);
}

TEST_F(Messag, LengthsFollowTheAdvanceOfEachCharacter) {
  // The simple base font: every glyph 6 units = 35 plot units, no gap.
  EXPECT_EQ(nlmess("AB"), 70);
  EXPECT_EQ(nlmess("AB   "), 70);  // trailing blanks are not drawn
  EXPECT_EQ(nlmess("A B"), 105);   // the blank is 6 units too
  EXPECT_EQ(nlmess("   "), 0);
  EXPECT_EQ(nlmess(""), 0);
  // The text buffer holds 132 characters.
  EXPECT_EQ(nlmess(std::string(140, 'W').c_str()), 132 * 35);
  clear_pens();
  messag(std::string(140, 'I').c_str(), 0, 100);
  messag(std::string(132, 'I').c_str(), 0, 300);
  const std::vector<Pen> p = pens();
  ASSERT_EQ(p.size() % 2, 0u);
  const std::vector<Pen> first(p.begin(), p.begin() + static_cast<long>(p.size() / 2));
  std::vector<Pen> second(p.begin() + static_cast<long>(p.size() / 2), p.end());
  for (Pen &q : second) q.y -= 200;
  expect_same_pens(first, second);
  // Measuring draws nothing and keeps the text position.
  g_xvray.xtxpos = 11.0f;
  clear_pens();
  nlmess("measured");
  EXPECT_TRUE(pens().empty());
  EXPECT_EQ(g_xvray.xtxpos, 11.0f);
}

TEST_F(Messag, TrailingBlanksEndWhereTheTextEnds) {
  messag("ABC   ", 100, 100);
  const float end1 = g_xvray.xtxpos;
  messag("ABC", 100, 300);
  EXPECT_EQ(g_xvray.xtxpos, end1);
}

TEST_F(Messag, ExponentsAndIndicesMoveAndShrink) {
  g_ivray.itxctl = 1;
  // 10[5$: the 5 at nint(0.8 h) = 29, raised by 0.6 h = 21.6.
  EXPECT_EQ(nlmess("10[5$"), 70 + 28);
  const std::vector<Pen> raised = pens_of("10[5$", 100, 100);
  g_ivray.itxctl = 0;
  height(29);
  // The same 5 on its own, its base line at y = 28.
  const std::vector<Pen> five = pens_of("5", 170, 0);
  height(36);
  ASSERT_GT(raised.size(), five.size());
  std::vector<Pen> tail(raised.end() - static_cast<long>(five.size()), raised.end());
  const float dy = tail[0].y - five[0].y;
  for (size_t i = 0; i < five.size(); ++i) {
    EXPECT_NEAR(tail[i].x, five[i].x, 1e-3f);
    EXPECT_NEAR(tail[i].y - five[i].y, dy, 1e-3f);
  }
  // Base line of the raised 5: 135 - 21.6; of the separate one: 0 + 28.
  EXPECT_NEAR(dy, (135.0f - 21.6f) - 28.0f, 1e-3f);

  // x]i$: the i lowered by 0.6 of its reduced height, then back on the line.
  g_ivray.itxctl = 1;
  messag("x]i$", 100, 100);
  EXPECT_NEAR(g_xvray.ytxpos, 135.0f, 1e-4f);
  EXPECT_EQ(g_ivray.nchhgt, 36);
  const Extent b = extent_of(pens_of("x]i$", 100, 100));
  EXPECT_NEAR(b.y1, 135.0f + 0.6f * 29.0f, 1e-3f);  // the i sits on the lowered line
}

TEST_F(Messag, JustificationMovesTheStartAlongTheBaseLine) {
  // "AB" is 70 long; the arch of "A" starts one unit (35/6) in.
  const float in = 35.0f / 6.0f;
  struct Case {
    int jus, angle;
    float x, y;
  };
  const Case cases[] = {
      {0, 0, 1000 + in, 535},
      {1, 0, 965 + in, 535},
      {2, 0, 930 + in, 535},
      // At 90 degrees the base line runs upwards from x = 1000 + 35.
      {2, 90, 1035, 570 - in},
  };
  for (const Case &c : cases) {
    g_ivray.itxjus = c.jus;
    angle(c.angle);
    const std::vector<Pen> p = pens_of("AB", 1000, 500);
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(p[0].x, c.x, 1e-3f) << c.jus << " " << c.angle;
    EXPECT_NEAR(p[0].y, c.y, 1e-3f) << c.jus << " " << c.angle;
  }
}

TEST_F(Messag, StartAndEndOutsideThePageAreReported) {
  const int before = g_ivray.nwarns;
  messag("Left", -10, 100);
  EXPECT_EQ(g_ivray.nwarns, before + 1);
  EXPECT_EQ(messages(),
            " <<<< Warning: Startpoint (  -10/  100) in MESSAG out of page - (Left).\n");
  messag("A text beyond the right edge", 2900, 100);
  EXPECT_EQ(g_ivray.nwarns, before + 2);
  EXPECT_NE(messages().find(" <<<< Warning: Endpoint   ( 3880/  135) in MESSAG out of page - "
                            "(A text b).\n"),
            std::string::npos);
  g_ivray.inochk = 1;
  messag("Left", -10, 100);
  EXPECT_EQ(g_ivray.nwarns, before + 2);
  // Message unit 0: counted, not written.
  g_ivray.inochk = 0;
  unit(0);
  const std::string so_far = messages();
  messag("Left", -10, 100);
  EXPECT_EQ(g_ivray.nwarns, before + 3);
  EXPECT_EQ(messages(), so_far);
}

TEST_F(Messag, ShiftPairsBecomeNationalCodes) {
  eushft("GERM", "~");
  eushft("DANI", "@");
  eushft("SPAN", "^");
  eushft("FREN", "#");
  eushft("ACUT", "'");
  eushft("GRAV", "`");
  eushft("CIRC", "&");
  struct Case {
    const char *in;
    std::vector<int> out;
  };
  const Case cases[] = {
      {"~A~O~U~a~o~u~s", {127, 128, 129, 130, 131, 132, 133}},
      {"@A@O@E@a@o@e", {134, 135, 136, 137, 138, 139}},
      {"^N^n#C#c#E#I#e#i", {140, 141, 142, 143, 144, 145, 146, 147}},
      {"'A'u`A`u&A&u", {148, 157, 158, 167, 168, 177}},
      {"x~", {'x', '~'}},     // last position: stays
      {"a~O  ", {'a', 128}},  // trailing blanks dropped
      {"~", {'~'}},
  };
  for (const Case &c : cases) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    strsft(buf);
    std::vector<int> got;
    for (const char *p = buf; *p; ++p) got.push_back(static_cast<unsigned char>(*p));
    EXPECT_EQ(got, c.out) << c.in;
  }
  EXPECT_EQ(g_ivray.nwarns, 0);
  // An unknown letter: warning 18 with the letter, the shift character stays.
  char bad[] = "~x~A";
  strsft(bad);
  EXPECT_STREQ(bad, "~x\x7f");
  EXPECT_NE(messages().find("Warning  18: Incorrect character after the eushft operator"),
            std::string::npos);
  EXPECT_NE(messages().find("(x)"), std::string::npos);
}

TEST_F(Messag, NationalCodesDrawTheirGlyphsAfterComplx) {
  eushft("GERM", "~");
  // The default font ends at 133: 134 and above draw "?".
  EXPECT_EQ(pens_of("~A", 100, 100).size(), pens_of("\x7f", 100, 100).size());
  expect_same_pens(pens_of("\x86", 100, 100), pens_of("?", 100, 100));
  complx();
  const std::vector<Pen> ring = pens_of("\x86", 100, 100);  // A with ring
  const std::vector<Pen> query = pens_of("?", 100, 100);
  EXPECT_NE(ring.size(), query.size());
  // The letter with its accent is taller than the plain letter.
  EXPECT_LT(extent_of(ring).y0, extent_of(pens_of("A", 100, 100)).y0);
}

TEST_F(Messag, HeightOutsideItsRangeIsRefused) {
  for (int bad : {0, 10001, -5}) {
    height(bad);
    EXPECT_EQ(g_ivray.nchhgt, 36);
  }
  EXPECT_EQ(g_ivray.nwarns, 3);
  EXPECT_NE(messages().find("Warning   2: Incorrect parameter in height!   (10001)"),
            std::string::npos);
}

TEST_F(Messag, DtextDrawsWithItsOwnHeightAndAngleAndNeverContinues) {
  messag("X", 200, 200);
  dtext("X", 999, 999, 90, 50);
  EXPECT_EQ(g_ivray.nchhgt, 36);
  EXPECT_EQ(g_ivray.nangle, 0);
  // Drawn at (1000, 999) with height 50 and angle 90: the base line starts
  // at x = 1000 + 49 and runs upwards.
  EXPECT_NEAR(g_xvray.xtxst, 1049.0f, 1e-3f);
  EXPECT_NEAR(g_xvray.ytxst, 999.0f, 1e-3f);
  EXPECT_NEAR(g_xvray.xtxpos, 1049.0f, 1e-3f);
  EXPECT_NEAR(g_xvray.ytxpos, 999.0f - 49.0f, 1e-3f);
}

TEST_F(Messag, ContinuationIsNotJustifiedAgainAndItsFrameStartsAtItsStart) {
  messag("AB", 100, 100);
  g_ivray.itxjus = 2;
  g_ivray.nfrmes = 1;
  const std::vector<Pen> p = pens_of("CD", 999, 999);
  // The text goes on at x = 170; the frame box round "CD" starts 9 to its
  // left (a quarter of the height) and 9 above the corner (170, 100).
  const Extent b = extent_of(p);
  EXPECT_NEAR(b.x0, 161.0f, 1e-3f);
  EXPECT_NEAR(b.y0, 91.0f, 1e-3f);
  EXPECT_NEAR(b.x1, 161.0f + 88.0f - 1.0f, 1e-3f);
  EXPECT_NEAR(b.y1, 91.0f + 54.0f - 1.0f, 1e-3f);
  EXPECT_NEAR(g_xvray.xtxpos, 240.0f, 1e-3f);
}

TEST_F(Messag, FrameAndShieldBoxOfATextWithExponentAndIndex) {
  g_ivray.nfrmes = 1;
  // Without control characters: (91, 91), 88 by 54.
  std::vector<Pen> p = pens_of("AB", 100, 100);
  std::vector<Pen> frame(p.end() - 5, p.end());
  const Extent b = extent_of(frame);
  EXPECT_FLOAT_EQ(b.x0, 91.0f);
  EXPECT_FLOAT_EQ(b.y0, 91.0f);
  EXPECT_FLOAT_EQ(b.x1, 178.0f);
  EXPECT_FLOAT_EQ(b.y1, 144.0f);
  // With an exponent and an index both extensions (0.4 h each) go on top.
  g_ivray.itxctl = 1;
  p = pens_of("A[2$B]3$", 100, 100);
  const Extent e = extent_of(std::vector<Pen>(p.end() - 5, p.end()));
  const float A = (0.8f + 0.6f - 1.0f) * 36.0f;
  EXPECT_NEAR(e.y0, std::trunc(100 - 9 - 2 * A), 1.0f);
  EXPECT_NEAR(e.y1 - e.y0 + 1, std::trunc(54 + 2 * A), 1.0f);
  // MESS shielding: one region per text, owned by the text area.
  g_ivray.nfrmes = 0;
  g_ivray.itxctl = 0;
  const int regions = g_ivray.nshreg;
  g_control.ishaut[1] = 1;
  messag("AB", 100, 100);
  EXPECT_EQ(g_ivray.nshreg, regions + 1);
  EXPECT_EQ(g_ivray.ishlow, 0);
}

TEST_F(Messag, NumbersAreDrawnAsTheirText) {
  clear_pens();
  dnumqq(3.14159f, 2, 100, 100);
  const std::vector<Pen> number = pens();
  expect_same_pens(number, pens_of("3.14", 100, 100));
  clear_pens();
  dnumqq(-2.5f, -1, 100, 100);
  expect_same_pens(pens(), pens_of("-3", 100, 100));
  // A number whose text cannot fit 43 characters is refused, whatever the
  // number of decimals.
  for (int ndig : {60, 2000000000}) {
    clear_pens();
    const int before = g_ivray.nwarns;
    dnumqq(1.0f, ndig, 100, 100);
    EXPECT_TRUE(pens().empty());
    EXPECT_EQ(g_ivray.nwarns, before + 1);
  }
  clear_pens();
  dnumqq(3.0e38f, 2, 100, 100);  // 42 characters: fits
  EXPECT_FALSE(pens().empty());
  clear_pens();
  dnumqq(std::nanf(""), 2, 100, 100);
  EXPECT_FALSE(pens().empty());
}

TEST_F(Messag, NlmessWithoutFontAndItsSavedState) {
  g_ivray.nhgtst = 17;
  g_ivray.nclrst = 5;
  g_ivray.itxctl = 1;
  EXPECT_EQ(nlmess("x[2$"), 35 + 28);
  EXPECT_EQ(g_ivray.nhgtst, 17);
  EXPECT_EQ(g_ivray.nclrst, 5);
  EXPECT_EQ(g_ivray.nchhgt, 36);
  lcinit(1);
  EXPECT_EQ(nlmess("AB"), 0);
  clear_pens();
  messag("AB", 100, 100);
  EXPECT_TRUE(pens().empty());
}

TEST_F(Messag, PrinterFontTextAtAnyAngleOnATurnedPage) {
  // On a landscape page the printer-font command adds a quarter turn to the
  // text angle; an angle near the end of the int range takes the same
  // direction without overflow, and the text goes on being drawn.
  struct Case {
    int angle;
    const char *command;  // the angle field of the character command
  };
  const Case cases[] = {
      {INT_MAX, "2147483377 c "},
      {INT_MAX - 90, "2147483647 c "},
      {INT_MIN, "-2147483558 c "},
      {30, "  120 c "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.angle);
    open_plot("POST", "DA4L");
    const std::string name = getfil();
    psfont("Helvetica");
    angle(c.angle);
    messag("AB", 1000, 1000);
    angle(0);
    messag("C", 500, 500);
    korfin();
    std::string file;
    for (char ch : slurp(name)) {
      if (ch != '\n') file += ch;
    }
    EXPECT_NE(file.find(c.command), std::string::npos) << file.substr(file.size() - 400);
    EXPECT_NE(file.find("   90 c "), std::string::npos);  // the text after it, upright
    int st = 0;
    run_command("command -v gs", &st);
    if (st != 0) FAIL() << "ghostscript (gs) is not installed";
    const std::string out =
        run_command("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage ./" + name, &st);
    EXPECT_EQ(st, 0) << out;
  }
}

TEST_F(Messag, WrongLevelDrawsNothing) {
  korfin();
  const int before = g_ivray.nwarns;
  g_pens.clear();
  messag("AB", 100, 100);
  EXPECT_TRUE(g_pens.empty());
  EXPECT_EQ(g_ivray.nwarns, before + 1);
}

}  // namespace
