// Mixed alphabets and the instruction alphabet: sections, the instructions
// and their warnings, measuring, and numbers that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

// The instruction alphabet between { and }, the Greek between < and >. No
// routine defines mixed alphabets: the fields are set here.
class Mixed : public TextPlot {
 protected:
  void SetUp() override {
    TextPlot::SetUp();
    g_fonts.imxalf[1] = 7;
    g_fonts.imxbeg[1] = '{';
    g_fonts.imxend[1] = '}';
    g_fonts.imxalf[2] = 2;
    g_fonts.imxbeg[2] = '<';
    g_fonts.imxend[2] = '>';
    g_ivray.imixal = 1;
  }
  int warnings_since(int before) { return g_ivray.nwarns - before; }
};

TEST_F(Mixed, SectionsSwitchAlphabetsAndConsumeTheirMarks) {
  // <g> is the Greek g; the marks draw nothing.
  g_ivray.nbsalf = 2;
  const std::vector<Pen> greek = pens_of("g", 100, 200);
  g_ivray.nbsalf = 1;
  expect_same_pens(pens_of("<g>", 100, 200), greek);
  g_ivray.nbsalf = 2;
  const int beta = nlmess("b");
  g_ivray.nbsalf = 1;
  EXPECT_EQ(nlmess("a<b>c"), 70 + beta);
  // A start character inside an open section is an ordinary character of
  // it: here the base alphabet's "<" that the Greek falls back to.
  const std::vector<Pen> both = pens_of("<<", 100, 200);
  g_ivray.imixal = 0;
  expect_same_pens(both, pens_of("<", 100, 200));
  g_ivray.imixal = 1;
  // Without the switch the marks are characters.
  g_ivray.imixal = 0;
  EXPECT_EQ(nlmess("<g>"), 3 * 35);
}

TEST_F(Mixed, DefinitionOfAnAlphabetThatIsNotRegisteredIsIgnored) {
  lcinit(1);
  complx();  // six alphabets again
  g_fonts.imxalf[3] = 9;
  g_fonts.imxbeg[3] = '|';
  g_fonts.imxend[3] = '|';
  const int plain = nlmess("x");
  EXPECT_GT(nlmess("|x|"), plain);  // the bars are drawn as characters
  lcinit(1);                        // no alphabet at all
  g_fonts.imxalf[3] = 2;
  g_ivray.nalfct = 0;
  EXPECT_EQ(nlmess("|x|"), 0);
}

TEST_F(Mixed, HeightInstructionsAndTheBaseLine) {
  // a{H0.5}b: b at height 18, 17 units wide in the simple font.
  EXPECT_EQ(nlmess("a{H0.5}b"), 35 + 17);
  EXPECT_EQ(nlmess("a{H}b"), 35 + nintqq(0.6f * 36) - 1);
  EXPECT_EQ(nlmess("a{H0.5}b{HX}c"), 35 + 17 + 35);
  EXPECT_EQ(nlmess("{H-0.5}b"), 17);  // not above 0: times the start height
  // {E}2 is raised by 0.75 h at 0.6 h; {R} returns to the base line.
  const Extent up = extent_of(pens_of("{E}2", 100, 100));
  EXPECT_NEAR(up.y1, 135.0f - 27.0f, 1e-3f);
  EXPECT_NEAR(up.y1 - up.y0, 21.0f, 1e-3f);  // height nint(21.6) = 22, glyph 21 tall
  const Extent back = extent_of(pens_of("{E}{R}2", 100, 100));
  EXPECT_NEAR(back.y1, 135.0f, 1e-3f);
  EXPECT_NEAR(back.y1 - back.y0, 35.0f, 1e-3f);
  // {I} lowers by 0.35 h; U and D shift by start heights.
  EXPECT_NEAR(extent_of(pens_of("{I}2", 100, 100)).y1, 135.0f + 12.6f, 1e-3f);
  EXPECT_NEAR(extent_of(pens_of("{U0.5}2", 100, 100)).y1, 135.0f - 18.0f, 1e-3f);
  EXPECT_NEAR(extent_of(pens_of("{D}2", 100, 100)).y1, 135.0f + 36.0f, 1e-3f);
  EXPECT_NEAR(extent_of(pens_of("{O2}2", 100, 100)).y1, 135.0f - 72.0f, 1e-3f);
  // The height is back at the end of the text.
  EXPECT_EQ(g_ivray.nchhgt, 36);
}

TEST_F(Mixed, MovesTabsAndRegisters) {
  EXPECT_EQ(nlmess("a{A2}b"), 35 + 72 + 35);
  EXPECT_EQ(nlmess("a{T500}b"), 500 + 35);
  EXPECT_EQ(nlmess("ab{P5}{T0}{G5}{A3}e"), 70 + 108 + 35);
  EXPECT_EQ(nlmess("a{F3}b"), 35 + 3 * 35 + 35);  // three blanks of 6 units
  // {H2a} is H2 and then A: b at twice the height, moved by 2 h.
  EXPECT_EQ(nlmess("{H2a}b"), 72 + 71);
  // An instruction still collecting when the text ends is dropped.
  EXPECT_EQ(nlmess("x{A2"), 35);
  EXPECT_EQ(nlmess("x{A2}"), 35 + 72);
  // Blanks inside instructions are ignored.
  EXPECT_EQ(nlmess("a{ T 5 0 0 }b"), 535);
}

TEST_F(Mixed, UnderlinesAndStrikeThrough) {
  // {P}abc{L}: from the start to the end of abc, 0.2 h below the base line.
  std::vector<Pen> p = pens_of("{P}abc{L}", 100, 100);
  ASSERT_GE(p.size(), 2u);
  Pen a = p[p.size() - 2], b = p.back();
  EXPECT_EQ(a.pen, 3);
  EXPECT_NEAR(a.x, 100.0f, 1e-3f);
  EXPECT_NEAR(b.x, 205.0f, 1e-3f);
  EXPECT_NEAR(a.y, 142.0f, 1e-3f);  // nint(135 + 7.2)
  EXPECT_NEAR(b.y, 142.0f, 1e-3f);
  // {P3}...{L3}: register 3; {J}: two lines; {V}: half a height above.
  p = pens_of("x{P3}abc{J3}", 100, 100);
  ASSERT_GE(p.size(), 4u);
  EXPECT_NEAR(p[p.size() - 4].x, 135.0f, 1e-3f);
  EXPECT_NEAR(p[p.size() - 4].y, 142.0f, 1e-3f);
  EXPECT_NEAR(p[p.size() - 2].y, 149.0f, 1e-3f);  // nint(135 + 14.4)
  p = pens_of("{P}ab{V}", 100, 100);
  EXPECT_NEAR(p.back().y, 117.0f, 1e-3f);  // 135 - 18
  // While measuring nothing is drawn, not even checked.
  clear_pens();
  const int before = g_ivray.nwarns;
  nlmess("{P}ab{L}{L99}");
  EXPECT_TRUE(pens().empty());
  EXPECT_EQ(warnings_since(before), 0);
}

TEST_F(Mixed, SymbolsSitInACellOfOneHeight) {
  // {S5}: a diamond of size 36 centred at (118, 117), then the advance.
  const std::vector<Pen> p = pens_of("{S5}", 100, 100);
  const Extent b = extent_of(p);
  EXPECT_NEAR(b.x0, 100.0f, 1e-3f);
  EXPECT_NEAR(b.x1, 136.0f, 1e-3f);
  EXPECT_NEAR(b.y0, 99.0f, 1e-3f);
  EXPECT_NEAR(b.y1, 135.0f, 1e-3f);
  EXPECT_EQ(nlmess("{S5}a"), 36 + 35);
  EXPECT_EQ(g_ivray.nsymsz, 36);
  EXPECT_EQ(g_xvray.xsymrt, 0.0f);
}

TEST_F(Mixed, SlantAndPitch) {
  const std::vector<Pen> upright = pens_of("H", 100, 100);
  const std::vector<Pen> slanted = pens_of("{Z15}H", 100, 100);
  ASSERT_EQ(upright.size(), slanted.size());
  const float t = 1.0f / std::tan((90.0f - 15.0f) * 3.1415927f / 180.0f);
  for (size_t i = 0; i < upright.size(); ++i) {
    EXPECT_NEAR(slanted[i].x, upright[i].x + (135.0f - upright[i].y) * t, 1e-3f);
  }
  expect_same_pens(pens_of("{Z0.3}H", 100, 100), upright);
  // The pitch instruction clears the scale cache: in the complex set the
  // gap of 0.25 h gives way to the cell at once.
  complx();
  const int a = nlmess("a");
  const float cell = 0.8f * 1.4f * 35.0f;
  EXPECT_NEAR(nlmess("a{K}bb"), a + 9 + 2 * cell, 1.5f);
  EXPECT_NEAR(nlmess("a{K}b{KX}b"), a + 9 + cell + nlmess("b"), 1.5f);
  // Width and spacing instructions.
  koralf();
  EXPECT_EQ(nlmess("{W2}ab"), 140);
  EXPECT_EQ(nlmess("{Y0.5}ab"), 35 + 18 + 35);
  EXPECT_EQ(nlmess("{C2}a"), 35);  // no gap in the default base font
}

TEST_F(Mixed, FaultyInstructionsWarnAndHaveNoEffect) {
  struct Case {
    const char *text;
    int warning;
    const char *tail;
  };
  const Case cases[] = {
      {"{G21}", 44, "(G21)"}, {"{C1.5}", 45, "(C1.5)"}, {"{Q}", 46, "(Q)"},
      {"{H2X}", 43, "(H2X)"}, {"{Z61}", 43, "(Z61)"},   {"{S22}", 43, "(S22)"},
      {"{M7}", 43, "(M7)"},   {"{RX}", 43, "(RX)"},     {"{E2}", 43, "(E2)"},
      {"{TX}", 45, "(TX)"},   {"{P0}", 44, "(P0)"},     {"{L21}", 44, "(L21)"},
      {"{AX}", 43, "(AX)"},
  };
  for (const Case &c : cases) {
    const int before = g_ivray.nwarns;
    messag(c.text, 100, 100);
    EXPECT_EQ(warnings_since(before), 1) << c.text;
    char want[64];
    std::snprintf(want, sizeof want, "Warning  %2d: ", c.warning);
    const std::string m = messages();
    const size_t at = m.rfind(want);
    ASSERT_NE(at, std::string::npos) << c.text;
    EXPECT_NE(m.find(c.tail, at), std::string::npos) << c.text;
  }
  // A warned instruction has no effect.
  EXPECT_EQ(nlmess("a{H2X}b"), 70);
  EXPECT_EQ(nlmess("a{Z61}b"), 70);
}

TEST_F(Mixed, InstructionsLookOnlyAtTheirOwnCharacters) {
  char one[2] = {'h', 'x'};
  inscmd(one, 1);  // "h": height 0.6 h, the x beyond it untouched
  EXPECT_EQ(one[0], 'H');
  EXPECT_EQ(one[1], 'x');
  EXPECT_EQ(g_ivray.nchhgt, 22);
  char lower[] = "hx";
  inscmd(lower, 2);  // the X form: back to the start height
  EXPECT_STREQ(lower, "HX");
}

TEST_F(Mixed, HugeNumbersAreHeldBeforeAnyConversion) {
  // Every number fits 20 characters; the values are clamped, so the integer
  // commands reject them and the real ones stay finite.
  const int before = g_ivray.nwarns;
  nlmess("{G9999999999999999999}{S-9999999999999999}{M99999999999999}");
  EXPECT_EQ(warnings_since(before), 3);
  nlmess("{H9999999999999999999}a");  // height refuses the value
  EXPECT_EQ(warnings_since(before), 4);
  EXPECT_EQ(g_ivray.nchhgt, 36);
  EXPECT_LT(nlmess("a{T-9999999999999999999}b{A99999999999999999}c"), 2147483647);
  messag("a{T-9999999999999999999}b{Y99999999999}c{W-99999999}d", 100, 100);
  EXPECT_TRUE(std::isfinite(g_xvray.xtxpos));
}

}  // namespace
