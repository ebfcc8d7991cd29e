// Alphabets and glyphs: the two font sets as registered, the mapping of the
// special alphabets, fallback to the base alphabet, italic shear, the
// script gap, fixed pitch, measuring, PostScript characters and filled
// outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "text/fontdata.h"
#include "text_fixture.h"

namespace {

using Alphabets = TextPlot;

// Texts in another alphabet: the text starts in its base alphabet, a field
// that no routine sets.
class AlphabetPlot : public TextPlot {
 protected:
  std::vector<Pen> draw_in(int a, const std::string &text, int x = 100, int y = 200) {
    g_ivray.nbsalf = a;
    std::vector<Pen> p = pens_of(text, x, y);
    g_ivray.nbsalf = 1;
    return p;
  }
  int length_in(int a, const std::string &text) {
    g_ivray.nbsalf = a;
    const int n = nlmess(text.c_str());
    g_ivray.nbsalf = 1;
    return n;
  }
};

TEST_F(Alphabets, BothSetsRegisterSixAlphabetsWithTheirBoxesAndGaps) {
  struct Expect {
    int chars, wd, ht;
    float gap;
  };
  // koralf after korini.
  const Expect def[7] = {{},
                         {102, 6, 7, 0.0f},
                         {95, 6, 7, 0.0f},
                         {95, 20, 21, 0.25f},
                         {102, 6, 7, 0.0f},
                         {102, 20, 21, 0.0f},
                         {95, 20, 21, 0.25f}};
  const Expect cpx[7] = {{},
                         {146, 20, 21, 0.25f},
                         {95, 20, 21, 0.25f},
                         {95, 20, 21, 0.25f},
                         {102, 20, 21, 0.25f},
                         {102, 20, 21, 0.0f},
                         {95, 20, 21, 0.25f}};
  for (int set = 0; set < 2; ++set) {
    if (set == 1) complx();
    const Expect *e = set == 0 ? def : cpx;
    EXPECT_EQ(g_ivray.nalfct, 6);
    EXPECT_EQ(g_ivray.ifntyp, set == 0 ? 1 : 3);
    EXPECT_EQ(g_ivray.nchwid, set == 0 ? 6 : 9);
    EXPECT_EQ(g_ivray.ipsfnt, 0);
    for (int a = 1; a <= 6; ++a) {
      EXPECT_EQ(g_fonts.nalfch[a], e[a].chars) << set << " " << a;
      EXPECT_EQ(g_fonts.ialfwd[a], e[a].wd) << set << " " << a;
      EXPECT_EQ(g_fonts.ialfht[a], e[a].ht) << set << " " << a;
      EXPECT_FLOAT_EQ(g_fonts.xalfsp[a], e[a].gap) << set << " " << a;
      EXPECT_EQ(g_fonts.ialfbs[a], a == 1 ? 1 : 0);
    }
  }
  // Stroke markers: the words registered before each alphabet's own table;
  // the italic of the default set has none of its own.
  koralf();
  EXPECT_EQ(g_fonts.ialfsk[1], 0);
  EXPECT_EQ(g_fonts.ialfsk[2], kSimpleBaseStrokeWords);
  EXPECT_EQ(g_fonts.ialfsk[3], kSimpleBaseStrokeWords + kSimpleGreekStrokeWords);
  EXPECT_EQ(g_fonts.ialfsk[4], 0);
  EXPECT_EQ(g_ivray.nstkct, kSimpleBaseStrokeWords + kSimpleGreekStrokeWords +
                                kMathSymbolStrokeWords + kScriptStrokeWords + kCyrillicStrokeWords);
}

TEST_F(Alphabets, SpecialAlphabetsMapTheirCharacters) {
  struct Case {
    int alphabet, fonttype, k, k_out, fallback;
  };
  const Case cases[] = {
      {2, 1, 'A' - 31, 2, 0},   {2, 1, 'Z' - 31, 27, 0}, {2, 1, 'a' - 31, 28, 0},
      {2, 1, 'z' - 31, 53, 0},  {2, 1, '5' - 31, 22, 1}, {3, 3, '[' - 31, 60, 1},
      {2, 3, 97, 32, 1},        {5, 1, 127 - 31, 54, 0}, {5, 1, 133 - 31, 60, 0},
      {6, 1, '$' - 31, 2, 0},   {6, 1, '&' - 31, 4, 0},  {6, 1, '<' - 31, 5, 0},
      {6, 1, '>' - 31, 7, 0},   {6, 1, 'A' - 31, 8, 0},  {6, 1, '^' - 31, 37, 0},
      {6, 1, 'a' - 31, 38, 0},  {6, 1, '~' - 31, 67, 0}, {6, 1, '!' - 31, 2, 1},
      {6, 1, 96, 32, 1},        {4, 3, 'a' - 31, 2, 0},  {4, 3, 'z' - 31, 27, 0},
      {4, 3, 130 - 31, 28, 0},  {4, 3, 132 - 31, 30, 0}, {4, 3, 'A' - 31, 34, 1},
      {4, 3, 133 - 31, 102, 1},
  };
  for (const Case &c : cases) {
    g_ivray.ncralf = c.alphabet;
    g_ivray.ifntyp = c.fonttype;
    int k = c.k, ifb = -1;
    gcspec(&k, &ifb);
    EXPECT_EQ(k, c.k_out) << c.alphabet << " " << c.k;
    EXPECT_EQ(ifb, c.fallback) << c.alphabet << " " << c.k;
  }
  // The base alphabet is never mapped.
  g_ivray.ncralf = 1;
  int k = 50, ifb = -1;
  gcspec(&k, &ifb);
  EXPECT_EQ(k, 50);
  EXPECT_EQ(ifb, 0);
}

TEST_F(Alphabets, OutOfRangeCodesDrawTheQuestionMark) {
  const std::vector<Pen> q = pens_of("?", 100, 100);
  for (const char *t : {"\x86", "\x01", "\x1f", "\xff"}) {
    expect_same_pens(pens_of(t, 100, 100), q);
  }
  complx();
  expect_same_pens(pens_of("\xb2", 100, 100), pens_of("?", 100, 100));  // 178
}

using AlphabetText = AlphabetPlot;

TEST_F(AlphabetText, GreekDrawsItsGlyphsAndFallsBackForDigits) {
  for (int set = 0; set < 2; ++set) {
    if (set == 1) complx();
    // A digit is the base alphabet's digit.
    expect_same_pens(draw_in(2, "5"), pens_of("5", 100, 200));
    // Letters are Greek glyphs: different from the Latin ones.
    EXPECT_NE(draw_in(2, "g").size(), pens_of("g", 100, 200).size());
    EXPECT_FALSE(draw_in(2, "Z").empty());
  }
}

TEST_F(AlphabetText, ItalicOfTheDefaultSetIsTheBaseFontSheared) {
  const std::vector<Pen> upright = pens_of("Ab", 100, 200);
  const std::vector<Pen> italic = draw_in(4, "Ab");
  ASSERT_EQ(upright.size(), italic.size());
  for (size_t i = 0; i < upright.size(); ++i) {
    const float above = 235.0f - upright[i].y;  // height above the base line
    EXPECT_NEAR(italic[i].x, upright[i].x + above / 3.732f, 1e-3f);
    EXPECT_NEAR(italic[i].y, upright[i].y, 1e-3f);
  }
}

TEST_F(AlphabetText, ScriptGetsOneGapBeforeAFallbackCharacter) {
  complx();
  const int base_gap = 9;                    // 0.25 of the height in the base alphabet
  const int blank = nintqq(35.0f / 20 * 9);  // blank of the base alphabet
  const int a = length_in(5, "a");
  const int one = length_in(5, "1");
  EXPECT_NEAR(length_in(5, "a1"), a + base_gap + one, 1);
  EXPECT_NEAR(length_in(5, "a 1"), a + blank + base_gap + one, 1);
  // Script letters join: no gap between them.
  const int b = length_in(5, "b");
  EXPECT_NEAR(length_in(5, "ab"), a + b, 1);
  // The fallback digit is sheared like the script.
  const std::vector<Pen> digit = draw_in(5, "1");
  const std::vector<Pen> plain = pens_of("1", 100, 200);
  ASSERT_EQ(digit.size(), plain.size());
  EXPECT_GT(extent_of(digit).x1, extent_of(plain).x1);
}

TEST_F(AlphabetText, FixedPitchGivesEveryCharacterTheSameCell) {
  complx();
  g_ivray.ifxdef = 1;
  g_xvray.xpitdf = 0.8f;
  const float cell = 0.8f * 1.4f * 35.0f;
  for (const char *t : {"iii", "WWW", "i W", "...", "M.i"}) {
    EXPECT_EQ(nlmess(t), nintqq(3 * cell)) << t;
  }
  // Glyphs are centred in their cells: an i and a W share the centre.
  const Extent i = extent_of(pens_of("i", 100, 200));
  const Extent w = extent_of(pens_of("W", 100, 200));
  EXPECT_NEAR((i.x0 + i.x1) / 2, (w.x0 + w.x1) / 2, 2.0f);
  // With extra spacing the cell grows by it.
  chaspc(0.5f);
  EXPECT_EQ(nlmess("iii"), nintqq(3 * cell + 2 * 18.0f));
}

TEST_F(AlphabetText, ExtraSpacingWidensTheGaps) {
  chaspc(0.5f);
  EXPECT_EQ(nlmess("AB"), 35 + 18 + 35);
  EXPECT_EQ(nlmess("ABC"), 3 * 35 + 2 * 18);
}

TEST_F(AlphabetText, PrinterFontCharactersAreCommandsAndOtherAlphabetsStrokes) {
  open_plot("POST", "DA4P");
  psfont("Times-Roman");
  clear_pens();
  messag("AV", 100, 200);
  EXPECT_TRUE(pens().empty());
  const float s = g_xvray.xscale;
  const int size = static_cast<int>(36 * s / 4);
  const float wa = 102.0f * size / 40;
  const float wv = static_cast<float>(g_fonts.ipswid['V' - 31]) * size / 40;
  EXPECT_NEAR(nlmess("AV"), wa + 3.6f + wv, 1.0f);
  // Greek is still stroked.
  draw_in(2, "ab");
  EXPECT_FALSE(pens().empty());
  korfin();
  const std::string body = slurp("korval.psc");
  const std::regex cmd(R"((\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+) c )");
  std::vector<std::smatch> found;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), cmd); it != std::sregex_iterator();
       ++it) {
    found.push_back(*it);
  }
  ASSERT_EQ(found.size(), 2u) << body;
  EXPECT_EQ(found[0][1], "65");
  EXPECT_EQ(found[1][1], "86");
  // The two centres lie half of A's advance, its gap and half of V's
  // advance apart, in device units, on one base line.
  const float apart = (wa / 2 + 0.1f * 36 + wv / 2) * s;
  EXPECT_NEAR(std::stof(found[1][2]) - std::stof(found[0][2]), apart, 1.0f);
  EXPECT_EQ(found[0][3], found[1][3]);
  EXPECT_EQ(found[0][4], "0");
}

// A filled-font fixture on a 200 by 200 box: glyph "!" a ring of two closed
// sub-outlines, glyph """ one outline of 210 points.
std::vector<short> g_coords, g_strokes;

void register_outline_font() {
  g_coords.clear();
  g_strokes.clear();
  auto pt = [](int x, int y) { return static_cast<short>((x & 0xFF) | ((y & 0xFF) << 8)); };
  for (auto p : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
    g_coords.push_back(pt(p.first, p.second));
  for (auto p : {std::pair{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}})
    g_coords.push_back(pt(p.first, p.second));
  for (int i = 0; i < 210; ++i) {
    const double t = 2 * 3.14159265 * i / 209;
    g_coords.push_back(
        pt(static_cast<int>(50 + 40 * std::cos(t)), static_cast<int>(50 + 40 * std::sin(t))));
  }
  g_strokes = {5, 5, 1, 5, 6, 3, 210, 11};
  lcinit(11);
  lcsets(g_coords.data(), g_coords.data(), static_cast<int>(g_coords.size()), g_strokes.data(),
         static_cast<int>(g_strokes.size()), 3);
}

TEST_F(Alphabets, FilledGlyphsCollectTheirOutlineAndAreFilled) {
  register_outline_font();
  height(201);  // 200 plot units per 200 font units
  g_ivray.ishdch = 1;
  const std::vector<Pen> ring = pens_of("!", 100, 100);
  // Outline points: 5, 5, and the join back to the last point of the first.
  EXPECT_FLOAT_EQ(g_fonts.xshdpt[11], g_fonts.xshdpt[5]);
  // Ten outline pens and the fill lines after them: vertical strokes.
  ASSERT_GT(ring.size(), 10u);
  const Extent b = extent_of(ring);
  EXPECT_NEAR(b.x0, 100.0f, 1e-3f);
  EXPECT_NEAR(b.x1, 200.0f, 1e-3f);
  EXPECT_NEAR(b.y1, 300.0f, 1e-3f);  // the base line, 200 below the corner
  EXPECT_NEAR(b.y0, 200.0f, 1e-3f);
  bool vertical = false;
  for (size_t i = 11; i < ring.size(); ++i) {
    if (ring[i].pen == 2 && std::fabs(ring[i].x - ring[i - 1].x) < 1e-3f) vertical = true;
    // No fill line inside the hole.
    if (ring[i].pen == 2 && ring[i].x > 131 && ring[i].x < 169) {
      const float lo = std::min(ring[i].y, ring[i - 1].y), hi = std::max(ring[i].y, ring[i - 1].y);
      EXPECT_FALSE(lo < 268 && hi > 232) << i;
    }
  }
  EXPECT_TRUE(vertical);
  // More than 200 outline points: the outline is drawn, not filled.
  const std::vector<Pen> big = pens_of("\"", 100, 100);
  g_ivray.ishdch = 0;
  expect_same_pens(big, pens_of("\"", 100, 100));
  // Without the fill switch only the outline is drawn.
  EXPECT_EQ(pens_of("!", 100, 100).size(), 10u);
}

}  // namespace
