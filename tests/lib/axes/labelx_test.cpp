// Label texts of every type and kind, the power-of-ten forms, the end
// selection, the widest label, the placement of the labels of one axis, and
// the label texts of whole axis systems with very large, very small and
// imprecise values.
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "axis_fixture.h"

namespace {

class Labels : public AxisPlot {
 protected:
  // Label text of value v with the given type, kind and digits on axis iax.
  static std::string text(float v, int type, int kind, int digits, int iax = 1, int ilog = 0,
                          int k = 0) {
    g_ivray.ilabtp[iax] = type;
    g_ivray.ilbknd[iax] = kind;
    g_ivray.ndigit[iax] = digits;
    char buf[kLabelBufSize + 8];
    std::memset(buf, 'x', sizeof buf);
    glabxy(v, k, ilog, iax, buf);
    EXPECT_LT(std::strlen(buf), static_cast<size_t>(kLabelBufSize));
    EXPECT_EQ(buf[kLabelBufSize], 'x');  // nothing written beyond the buffer
    return buf;
  }
};

struct TextCase {
  float v;
  int type, kind, digits, iax, ilog, ilglab, itimcl, igeolb;
  const char *want;
};

class LabelText : public Labels, public ::testing::WithParamInterface<TextCase> {};

void PrintTo(const TextCase &c, std::ostream *os) { *os << '"' << c.want << '"'; }

TEST_P(LabelText, IsBuiltInItsForm) {
  const TextCase &c = GetParam();
  g_ivray.ilglab[c.iax] = c.ilglab;
  g_ivray.itimcl = c.itimcl;
  g_ivray.igeolb = c.igeolb;
  EXPECT_EQ(text(c.v, c.type, c.kind, c.digits, c.iax, c.ilog), c.want);
}

// Control characters are the defaults: "[" raises, "$" returns.
INSTANTIATE_TEST_SUITE_P(
    Forms, LabelText,
    ::testing::Values(
        // plain numbers
        TextCase{3.14159f, 1, 0, 2, 1, 0, 2, 0, 0, "3.14"},
        TextCase{-2.5f, 1, 0, -1, 1, 0, 2, 0, 0, "-3"},
        TextCase{0.0f, 1, 0, 1, 2, 0, 2, 0, 0, "0.0"},
        // power of ten
        TextCase{1500, 2, 0, 1, 1, 0, 2, 0, 0, "1.5*10[3$"},
        TextCase{-0.02f, 2, 0, 1, 1, 0, 2, 0, 0, "-2.0*10[-2$"},
        TextCase{3, 2, 0, 1, 1, 1, 2, 0, 0, "1.0*10[3$"},  // log axis: the exponent 3
        TextCase{0.00025f, 13, 0, 2, 1, 0, 2, 0, 0, "2.50E-4"},
        TextCase{9.96f, 13, 0, 1, 1, 0, 2, 0, 0, "10.0E0"},  // not renormalised
        // logarithmic forms
        TextCase{2, 1, 0, -1, 1, 1, 1, 0, 0, "10[2$"},
        TextCase{-1, 1, 0, -1, 2, 1, 1, 0, 0, "10[-1$"},
        TextCase{2, 1, 0, -1, 1, 1, 2, 0, 0, "100"}, TextCase{2, 1, 0, 1, 1, 1, 2, 0, 0, "100.0"},
        TextCase{-1, 1, 0, 1, 1, 1, 2, 0, 0, "0.1"},
        // time of day
        TextCase{-60, 1, 1, 1, 1, 0, 2, 0, 0, "2359"},
        TextCase{3599.4f, 9, 1, 1, 1, 0, 2, 0, 0, "0100"},
        TextCase{3599.4f, 11, 1, 1, 1, 0, 2, 0, 0, "005959"},
        TextCase{3599.4f, 11, 1, 1, 1, 0, 2, 1, 0, "00:59:59"},
        TextCase{45000, 9, 1, 1, 1, 0, 2, 1, 0, "12:30"},
        TextCase{7200, 10, 1, 1, 1, 0, 2, 0, 0, "2"},
        TextCase{50000, 10, 1, 1, 1, 0, 2, 0, 0, "14"},
        TextCase{86399.6f, 10, 1, 1, 1, 0, 2, 0, 0, "0"},
        TextCase{3 * 86400.0f + 61, 11, 1, 1, 1, 0, 2, 0, 0, "000101"},
        TextCase{-1e9f, 11, 1, 1, 1, 0, 2, 0, 0, "221320"},  // whole days removed exactly
        // geographic degrees
        TextCase{-30, 6, 2, -1, 1, 0, 2, 0, 0, "30[o$ W"},
        TextCase{0, 6, 2, -1, 1, 0, 2, 0, 0, "0[o$"},
        TextCase{45, 6, 2, -1, 2, 0, 2, 0, 0, "45[o$ N"},
        TextCase{-45, 6, 2, -1, 2, 0, 2, 0, 0, "45[o$ S"},
        TextCase{30, 8, 2, -1, 2, 0, 2, 0, 0, "30[o$ n"},
        TextCase{-30, 7, 2, -1, 1, 0, 2, 0, 0, "-30[o$  "},
        TextCase{-30, 1, 2, -1, 1, 0, 2, 0, 0, "30[o$  "},
        TextCase{30, 1, 2, -1, 1, 0, 2, 0, 0, "30[o$  "},
        TextCase{12.5f, 1, 2, 1, 1, 0, 2, 0, 3, "12.5[o$ e"},
        // another kind gives no text
        TextCase{5, 1, 7, 1, 1, 0, 2, 0, 0, ""}));

TEST_F(Labels, UserLabelsComeFromTheStoreOfTheirAxis) {
  std::strcpy(g_labels.cmylab[1], "first");
  std::strcpy(g_labels.cmylab[2], "second");
  std::strcpy(g_labels.cmylab[21], "y first");
  std::memcpy(g_labels.cmylab[40], "sixteen-chars-xx", 16);  // no terminator
  g_labels.cmylab[40][16] = '\0';
  g_ivray.nmylab[1] = 2;
  EXPECT_EQ(text(0, 12, 0, 1, 1, 0, 0), "first");
  EXPECT_EQ(text(0, 12, 0, 1, 1, 0, 1), "second");
  EXPECT_EQ(text(0, 12, 0, 1, 1, 0, 2), "");  // beyond the count
  g_ivray.nmylab[2] = -20;                    // reversed: the count is 20
  EXPECT_EQ(text(0, 12, 0, 1, 2, 0, 0), "y first");
  EXPECT_EQ(text(0, 12, 0, 1, 2, 0, 19), "sixteen-chars-xx");
  g_ivray.nmylab[2] = 25;                      // more than the store holds
  EXPECT_EQ(text(0, 12, 0, 1, 2, 0, 20), "");  // not the next axis's label
  EXPECT_EQ(text(0, 12, 0, 1, 2, 0, -1), "");
}

TEST_F(Labels, LongTextsAreWrittenWholeAndNonFiniteValuesWarn) {
  // Plain numbers longer than 19 characters take the power-of-ten form.
  EXPECT_EQ(text(3e38f, 1, 0, 5, 1), "3*10[38$");
  EXPECT_EQ(text(-1.5e25f, 1, 0, 1, 1), "-1.5*10[25$");
  EXPECT_EQ(text(1e30f, 1, 2, 20, 2), "1*10[30$[o$  ");
  EXPECT_EQ(text(1e-20f, 1, 0, 20, 1), "1*10[-20$");
  EXPECT_EQ(text(12345.0f, 1, 0, 12, 1), "12345.000000000000");  // 18 fit
  // The chosen power-of-ten form keeps all its digits.
  EXPECT_EQ(text(-3e38f, 2, 0, 30, 1), "-3." + std::string(30, '0') + "*10[38$");
  EXPECT_EQ(text(2.5f, 13, 0, 100, 1), "2.5" + std::string(99, '0') + "E0");
  EXPECT_EQ(text(std::numeric_limits<float>::quiet_NaN(), 1, 0, 1, 1), "");
  EXPECT_NE(messages().find("Warning   2:"), std::string::npos);
  EXPECT_EQ(text(std::numeric_limits<float>::infinity(), 11, 1, 1, 1), "");
  EXPECT_EQ(text(1e30f, 11, 1, 1, 1, 1), "");  // 10^1e30 is not a time
}

TEST_F(Labels, AnAxisFormPutInForceAppliesToEveryLabelOfItsAxis) {
  // 0 .. 0.1 in steps of 0.02 with one digit would repeat 0.0.
  EXPECT_EQ(lbform(0.1f, 0, 0.02f, 0, 1, 1), 1);
  EXPECT_EQ(text(0.04f, 1, 0, 1, 1), "4*10[-2$");
  EXPECT_EQ(text(0.04f, 1, 0, 1, 2), "0.0");  // not the other axes
  lbform(0.1f, 0, 0.02f, 0, 1, 0);
  EXPECT_EQ(text(0.04f, 1, 0, 1, 1), "0.0");
  // Labels that are already distinct keep their plain form.
  EXPECT_EQ(lbform(1, 0, 0.25f, 0, 1, 1), 0);
  EXPECT_EQ(text(0.5f, 1, 0, 1, 1), "0.5");
  lbform(1, 0, 0.25f, 0, 1, 0);
}

TEST_F(Labels, ExponentFormsAndLengths) {
  char buf[kLabelBufSize];
  EXPECT_EQ(gexpno(1500, 1, buf, 1), 9);
  EXPECT_STREQ(buf, "1.5*10[3$");
  EXPECT_EQ(gexpno(-0.00025f, 2, buf, 2), 8);
  EXPECT_STREQ(buf, "-2.50E-4");
  gexpno(0, 1, buf, 2);
  EXPECT_STREQ(buf, "0.0E0");
  gexpno(1, -1, buf, 2);
  EXPECT_STREQ(buf, "1E0");
  gexpno(1.4e-45f, 1, buf, 2);  // the smallest denormal
  EXPECT_STREQ(buf, "1.4E-45");
  gexpno(3.4e38f, 1, buf, 2);
  EXPECT_STREQ(buf, "3.4E38");
  // Values that are not numbers end at once with a text that fits.
  EXPECT_LE(gexpno(std::numeric_limits<float>::infinity(), 1, buf, 1), 19);
  EXPECT_LE(gexpno(std::numeric_limits<float>::quiet_NaN(), 1, buf, 2), 19);
  char big[kLabelBufSize];
  EXPECT_EQ(gexpno(-1e30f, 40, big, 1), 50);
  EXPECT_EQ(std::string(big), "-1." + std::string(40, '0') + "*10[30$");
}

TEST(EndSelection, ModesSelectTheEnds) {
  struct Case {
    int n, mode, first, last, step;
  } cases[] = {
      {5, 0, 0, 5, 1}, {5, 1, 1, 5, 1}, {5, 2, 0, 4, 1}, {5, 3, 1, 4, 1}, {5, 4, 0, 5, 5},
      {5, 5, 0, 0, 1}, {5, 6, 5, 5, 1}, {1, 3, 1, 0, 1}, {0, 4, 0, 0, 1}, {5, 9, 0, 5, 1},
  };
  for (const Case &c : cases) {
    int f = -9, l = -9, s = -9;
    endpar(c.n, c.mode, &f, &l, &s);
    EXPECT_EQ(f, c.first) << c.n << " " << c.mode;
    EXPECT_EQ(l, c.last) << c.n << " " << c.mode;
    EXPECT_EQ(s, c.step) << c.n << " " << c.mode;
  }
}

TEST_F(Labels, WidestLabelIsMeasuredAsDrawn) {
  Ivray &iv = g_ivray;
  iv.ilabtp[1] = 1;
  iv.ilbknd[1] = 0;
  iv.ndigit[1] = -1;
  EXPECT_EQ(maxnuy(1000, 0, 250, 1), nlmess("1000"));
  EXPECT_EQ(maxnuy(1000, 0, 2000, 1), nlmess("0"));
  iv.iaxend[1] = 2;  // not the last
  EXPECT_EQ(maxnuy(1000, 0, 250, 1), nlmess("750"));
  iv.iaxend[1] = 0;
  // Crossed axes skip negative values.
  iv.icross = 1;
  EXPECT_EQ(maxnuy(1000, -1000, 500, 1), nlmess("1000"));
  iv.icross = 0;
  EXPECT_EQ(maxnuy(1000, -1000, 500, 1), nlmess("-1000"));
  // Control characters count as the drawing interprets them.
  iv.ilabtp[1] = 2;
  iv.ndigit[1] = 1;
  const int saved = iv.itxctl;
  iv.itxctl = 1;
  const int raised = nlmess("1.5*10[3$");
  iv.itxctl = 0;
  const int literal = nlmess("1.5*10[3$");
  iv.itxctl = saved;
  EXPECT_LT(raised, literal);
  EXPECT_EQ(maxnuy(1500, 1500, 1, 1), raised);
  EXPECT_EQ(iv.itxctl, saved);
  // Nothing to measure.
  EXPECT_EQ(maxnuy(0, 10, 1, 1), 0);
  EXPECT_EQ(maxnuy(std::numeric_limits<float>::quiet_NaN(), 0, 1, 1), 0);
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

class Placement : public Labels {
 protected:
  void SetUp() override {
    Labels::SetUp();
    Ivray &iv = g_ivray;
    iv.nchhgt = 36;
    iv.ndigit[1] = iv.ndigit[2] = -1;
    iv.ilabtp[1] = iv.ilabtp[2] = 1;
  }
  // Draws only the label at end position mode (5 first, 6 last) and returns
  // the bounds of its strokes.
  Extent one(int mode, float a, float e, float org, float step, int side, int nx, int ny, int iax,
             int *w = nullptr, int ilog = 0) {
    clear_pens();
    g_ivray.iaxend[iax] = mode;
    settic(side, g_ivray.itcpos[iax]);
    const int r = labelx(a, e, org, step, 1000, side, nx, ny, ilog, iax);
    settic(0, 0);
    if (w) *w = r;
    return extent_of(pens());
  }
};

TEST_F(Placement, LowerXLabelsAreCentredBelowTheirTicks) {
  int w = 0;
  // o = ny + label distance 24 + major tick 24.
  const Extent first = one(5, 0, 10, 0, 2, 0, 300, 1800, 1, &w);
  EXPECT_EQ(w, 36);
  EXPECT_NEAR((first.x0 + first.x1) / 2, 300.0f, 3.0f);
  EXPECT_GE(first.y0, 1800 + 48);
  EXPECT_LE(first.y1, 1800 + 48 + 36);
  const Extent last = one(6, 0, 10, 0, 2, 0, 300, 1800, 1);
  EXPECT_NEAR((last.x0 + last.x1) / 2, 1299.0f, 3.0f);
  // Upper side: above the axis, clear of the outward ticks.
  const Extent up = one(5, 0, 10, 0, 2, 1, 300, 1100, 1);
  EXPECT_LE(up.y1, 1100 - 48);
  EXPECT_GE(up.y0, 1100 - 48 - 36);
  // Ticks inside: the labels move up to the label distance.
  g_ivray.itcpos[1] = 1;
  EXPECT_GE(one(5, 0, 10, 0, 2, 0, 300, 1800, 1).y0, 1800 + 24);
  EXPECT_LT(one(5, 0, 10, 0, 2, 0, 300, 1800, 1).y0, 1800 + 48);
  g_ivray.itcpos[1] = 0;
  g_ivray.nticks[1] = 0;  // no ticks: no tick length either
  EXPECT_LT(one(5, 0, 10, 0, 2, 0, 300, 1800, 1).y0, 1800 + 48);
}

TEST_F(Placement, YLabelsEndOrStartInAColumn) {
  // Two labels, "10" at y 1800 and "1000" at y 801 (same first and last
  // glyphs, so that ink edges align as the cells do); each found by its band.
  auto column = [&](int side, int nx, int jus, Extent *narrow, Extent *wide) {
    g_ivray.ilbvjs[2] = jus;
    g_ivray.iaxend[2] = 0;
    clear_pens();
    settic(side, 0);
    const int w = labelx(10, 1000, 10, 990, 1000, side, nx, 1800, 0, 2);
    settic(0, 0);
    *narrow = extent_of(pens_in(0, 1700, 3000, 1900));
    *wide = extent_of(pens_in(0, 700, 3000, 900));
    return w;
  };
  Extent n, w;
  const int wmax = column(1, 300, 0, &n, &w);
  EXPECT_EQ(wmax, nlmess("1000"));
  // Left side: labels end at o = nx - 48.
  EXPECT_NEAR(n.x1, w.x1, 4.0f);
  EXPECT_LE(w.x1, 300 - 48);
  EXPECT_GT(w.x1, 300 - 48 - 8);
  EXPECT_NEAR((n.y0 + n.y1) / 2, 1800.0f, 4.0f);
  EXPECT_NEAR((w.y0 + w.y1) / 2, 801.0f, 4.0f);
  // Justification 1 on the left: all start at o - W.
  column(1, 300, 1, &n, &w);
  EXPECT_NEAR(n.x0, w.x0, 4.0f);
  EXPECT_GE(w.x0, 300 - 48 - wmax - 1);
  // Right side: justification 1 starts at o, 0 ends at o + W.
  column(0, 1300, 1, &n, &w);
  EXPECT_NEAR(n.x0, w.x0, 4.0f);
  EXPECT_GE(n.x0, 1300 + 48);
  EXPECT_LT(n.x0, 1300 + 48 + 14);  // the bearing of "1"
  column(0, 1300, 0, &n, &w);
  EXPECT_NEAR(n.x1, w.x1, 4.0f);
  EXPECT_LE(w.x1, 1300 + 48 + wmax + 1);
  // Justification 3: away from the axis system on the left, towards it on
  // the right.
  column(1, 300, 3, &n, &w);
  EXPECT_NEAR(n.x0, w.x0, 4.0f);
  column(0, 1300, 3, &n, &w);
  EXPECT_NEAR(n.x1, w.x1, 4.0f);
}

TEST_F(Placement, VerticalLabelsStayOnTheirSide) {
  int w = 0;
  g_ivray.ilbori[2] = 1;
  // Left y axis, 90 degrees: the label column is one height wide.
  const Extent left = one(5, 0, 1000, 0, 1000, 1, 300, 1800, 2, &w);
  EXPECT_EQ(w, 36);
  EXPECT_LE(left.x1, 300 - 48);
  EXPECT_GE(left.x0, 300 - 48 - 36);
  EXPECT_NEAR((left.y0 + left.y1) / 2, 1800.0f, 4.0f);
  // Right y axis reads downwards by default, upwards with ivrdir.
  const Extent right = one(6, 0, 1000, 0, 1000, 0, 1300, 1800, 2);
  EXPECT_GE(right.x0, 1300 + 48);
  EXPECT_LE(right.x1, 1300 + 48 + 36);
  EXPECT_NEAR((right.y0 + right.y1) / 2, 801.0f, 4.0f);
  g_ivray.ivrdir = 1;
  const Extent up = one(6, 0, 1000, 0, 1000, 0, 1300, 1800, 2);
  EXPECT_GE(up.x0, 1300 + 48);
  EXPECT_NEAR((up.y0 + up.y1) / 2, 801.0f, 4.0f);
  g_ivray.ilbori[2] = 0;
  // Vertical x labels below the lower axis: extent is the widest label.
  g_ivray.ilbori[1] = 1;
  const Extent xv = one(6, 0, 1000, 0, 1000, 0, 300, 1800, 1, &w);
  EXPECT_EQ(w, nlmess("1000"));
  EXPECT_GE(xv.y0, 1800 + 48);
  EXPECT_LE(xv.y1, 1800 + 48 + w + 1);
  EXPECT_NEAR((xv.x0 + xv.x1) / 2, 1299.0f, 4.0f);
  g_ivray.ilbori[1] = 2;  // 270 degrees
  const Extent x270 = one(6, 0, 1000, 0, 1000, 0, 300, 1800, 1);
  EXPECT_GE(x270.y0, 1800 + 48);
  EXPECT_NEAR((x270.x0 + x270.x1) / 2, 1299.0f, 4.0f);
}

TEST_F(Placement, ExponentLabelsKeepTheirRaisedPartClearOfTheTicks) {
  g_ivray.ilglab[1] = 1;
  int w = 0;
  const Extent b = one(5, 0, 3, 0, 1, 0, 300, 1800, 1, &w, 1);
  EXPECT_EQ(w, static_cast<int>(1.4f * 36 + 0.5f));
  EXPECT_GE(b.y0, 1800 + 48 - 2);
  // Centred on the "10", the exponent sticks out to the right.
  EXPECT_LT(b.x0, 300.0f);
  EXPECT_GT(b.x1 - 300.0f, 300.0f - b.x0);
}

TEST_F(Placement, LabelsBetweenTicksAreShiftedByHalfAStep) {
  g_ivray.ilbpos[1] = 1;
  // 0 .. 10 step 2: the last label is 8, at the place of 9.
  const Extent first = one(5, 0, 10, 0, 2, 0, 300, 1800, 1);
  const Extent last = one(6, 0, 10, 0, 2, 0, 300, 1800, 1);
  EXPECT_NEAR((first.x0 + first.x1) / 2, 300 + 99.9f, 3.0f);
  EXPECT_NEAR((last.x0 + last.x1) / 2, 300 + 9 * 99.9f, 3.0f);
  EXPECT_NEAR(last.x1 - last.x0, first.x1 - first.x0, 8.0f);  // "8", one digit
}

TEST_F(Placement, LabelsKeptWithinTheAxis) {
  g_ivray.ilbpos[1] = 2;
  const Extent first = one(5, 0, 1000, 0, 1000, 0, 300, 1800, 1);
  const Extent last = one(6, 0, 1000, 0, 1000, 0, 300, 1800, 1);
  EXPECT_GE(first.x0, 300.0f);
  EXPECT_LE(last.x1, 300.0f + 1000);
  EXPECT_GT(last.x1, 300.0f + 1000 - 10);
  g_ivray.ilbpos[2] = 2;
  const Extent bottom = one(5, 0, 1000, 0, 1000, 1, 300, 1800, 2);
  const Extent top = one(6, 0, 1000, 0, 1000, 1, 300, 1800, 2);
  EXPECT_LE(bottom.y1, 1800.0f);
  EXPECT_GE(top.y0, 1800.0f - 1000);
}

TEST_F(Placement, UserLabelsInReverseOrder) {
  std::strcpy(g_labels.cmylab[1], "i");
  std::strcpy(g_labels.cmylab[2], "MM");
  std::strcpy(g_labels.cmylab[3], "WWWW");
  g_ivray.ilabtp[1] = 12;
  g_ivray.nmylab[1] = 3;
  const float fwd = one(5, 0, 2, 0, 1, 0, 300, 1800, 1).x1 - one(5, 0, 2, 0, 1, 0, 300, 1800, 1).x0;
  g_ivray.nmylab[1] = -3;
  const Extent rev = one(5, 0, 2, 0, 1, 0, 300, 1800, 1);
  EXPECT_GT(rev.x1 - rev.x0, 3 * fwd);
  EXPECT_NEAR(rev.x1 - rev.x0, nlmess("WWWW"), 12.0f);
  // A fourth position gets no label.
  g_ivray.nmylab[1] = 3;
  EXPECT_TRUE(one(6, 0, 3, 0, 1, 0, 300, 1800, 1).empty());
}

TEST_F(Placement, CrossedAxesLeaveTheOriginUnlabelled) {
  g_ivray.icross = 1;
  clear_pens();
  labelx(-5, 5, -5, 5, 1000, 0, 300, 1800, 0, 1);
  g_ivray.icross = 0;
  const std::vector<Pen> p = pens();
  ASSERT_FALSE(p.empty());
  for (const Pen &q : p) EXPECT_GT(std::fabs(q.x - 799.5f), 30.0f) << q.x;
}

TEST_F(Placement, NoLabelsForTypeZeroAndTheTextSwitchIsRestored) {
  g_ivray.ilabtp[1] = 0;
  clear_pens();
  EXPECT_EQ(labelx(0, 10, 0, 2, 1000, 0, 300, 1800, 0, 1), 0);
  EXPECT_TRUE(pens().empty());
  g_ivray.ilabtp[1] = 2;
  g_ivray.itxctl = 0;
  labelx(0, 10, 0, 2, 1000, 0, 300, 1800, 0, 1);
  EXPECT_EQ(g_ivray.itxctl, 0);
}

TEST_F(Placement, HugeLabelCountsEnd) {
  const auto t0 = std::chrono::steady_clock::now();
  g_ivray.iunmsg = 0;
  labelx(0, 1e30f, 0, 1e-30f, 1000, 0, 300, 1800, 0, 1);
  labelx(0, 1, 0, 1e-38f, 1000, 0, 300, 1800, 0, 1);
  maxnuy(1e30f, 0, 1e-30f, 2);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 30.0);
}

// ---------------------------------------------------------------------------
// Label texts of whole axis systems, as labelx hands them to the text
// routines
// ---------------------------------------------------------------------------

std::vector<std::string> g_drawn[4];

void record_label(const char *text, int iax) {
  if (iax >= 1 && iax <= 3) g_drawn[iax].push_back(text);
}

class AxisLabels : public AxisPlot {
 protected:
  void SetUp() override {
    AxisPlot::SetUp();
    for (auto &d : g_drawn) d.clear();
    qqltap(record_label);
  }
  void TearDown() override {
    qqltap(nullptr);
    AxisPlot::TearDown();
  }
};

struct AxisCase {
  const char *name;
  // x axis: limits, first label, step; automatic scaling of the data limits
  // lo .. hi instead when step is 0.
  float a, e, org, step;
  int log, digits;  // logarithmic x axis; digits (-2 keeps the default)
  std::vector<std::string> want;
};

class AxisLabelTexts : public AxisLabels, public ::testing::WithParamInterface<AxisCase> {};

void PrintTo(const AxisCase &c, std::ostream *os) { *os << c.name; }

TEST_P(AxisLabelTexts, ShowEveryValueCorrectly) {
  const AxisCase &c = GetParam();
  g_ivray.nframe = 0;
  if (c.log) g_ivray.ilogax[1] = 1;
  if (c.digits != -2) g_ivray.ndigit[1] = c.digits;
  if (c.step == 0) {
    g_scales.iautos[1] = 1;
    g_scales.xautmn[1] = c.a;
    g_scales.xautmx[1] = c.e;
    graf(0, 1, 0, 1, 0, 1, 0, 1);
  } else {
    graf(c.a, c.e, c.org, c.step, 0, 1, 0, 1);
  }
  EXPECT_EQ(g_ivray.nlevel, 2) << messages();
  EXPECT_EQ(g_drawn[1], c.want);
  // The y axis 0 .. 1 keeps its plain labels.
  EXPECT_EQ(g_drawn[2], (std::vector<std::string>{"0.0", "1.0"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AxisLabelTexts,
    ::testing::Values(
        AxisCase{"plain labels that fit stay plain",
                 0,
                 10,
                 0,
                 2.5f,
                 0,
                 -2,
                 {"0.0", "2.5", "5.0", "7.5", "10.0"}},
        AxisCase{"single precision: 1e12 is not 999999995904",
                 0,
                 2e12f,
                 0,
                 1e12f,
                 0,
                 -2,
                 {"0.0", "1000000000000.0", "2000000000000.0"}},
        AxisCase{"single precision with integer digits",
                 0,
                 3e15f,
                 0,
                 1.5e15f,
                 0,
                 -1,
                 {"0", "1500000000000000", "3000000000000000"}},
        AxisCase{"1e20 .. 5e20 step 1e20: power of ten",
                 1e20f,
                 5e20f,
                 1e20f,
                 1e20f,
                 0,
                 -2,
                 {"1*10[20$", "2*10[20$", "3*10[20$", "4*10[20$", "5*10[20$"}},
        AxisCase{"half steps keep a mantissa digit",
                 1e20f,
                 2.5e20f,
                 1e20f,
                 0.5e20f,
                 0,
                 -2,
                 {"1.0*10[20$", "1.5*10[20$", "2.0*10[20$", "2.5*10[20$"}},
        AxisCase{"automatic scaling of 0 .. 3e19",
                 0,
                 3e19f,
                 0,
                 0,
                 0,
                 -2,
                 {"0.0*10[0$", "5.0*10[18$", "1.0*10[19$", "1.5*10[19$", "2.0*10[19$", "2.5*10[19$",
                  "3.0*10[19$"}},
        AxisCase{"automatic scaling of 1e-20 .. 7e-20",
                 1e-20f,
                 7e-20f,
                 0,
                 0,
                 0,
                 -2,
                 {"1*10[-20$", "2*10[-20$", "3*10[-20$", "4*10[-20$", "5*10[-20$", "6*10[-20$",
                  "7*10[-20$"}},
        // 5 * 0.02 is 0.099999994 in single precision: 1*10^-1, not 10*10^-2.
        AxisCase{"too few digits would repeat 0.0",
                 0,
                 0.1f,
                 0,
                 0.02f,
                 0,
                 1,
                 {"0*10[0$", "2*10[-2$", "4*10[-2$", "6*10[-2$", "8*10[-2$", "1*10[-1$"}},
        AxisCase{"logarithmic values below the digits",
                 -3,
                 0,
                 -3,
                 1,
                 1,
                 1,
                 {"1*10[-3$", "1*10[-2$", "1*10[-1$", "1*10[0$"}},
        AxisCase{"rounding noise near zero labels 0",
                 -1,
                 1,
                 -1,
                 0.1f,
                 0,
                 0,
                 {"-1*10[0$",  "-9*10[-1$", "-8*10[-1$", "-7*10[-1$", "-6*10[-1$", "-5*10[-1$",
                  "-4*10[-1$", "-3*10[-1$", "-2*10[-1$", "-1*10[-1$", "0*10[0$",   "1*10[-1$",
                  "2*10[-1$",  "3*10[-1$",  "4*10[-1$",  "5*10[-1$",  "6*10[-1$",  "7*10[-1$",
                  "8*10[-1$",  "9*10[-1$",  "1*10[0$"}}));

TEST_F(AxisLabels, PowerLabelsAreMeasuredAsDrawn) {
  // Labels of the y axis in the power-of-ten form: the extent returned is
  // the widest label with its raised exponent, and the text switch is back.
  Ivray &iv = g_ivray;
  iv.nchhgt = 36;
  iv.ndigit[2] = 1;
  iv.itxctl = 0;
  settic(1, 0);
  const int w = labelx(1e20f, 1.5e21f, 1e20f, 7e20f, 1000, 1, 300, 1800, 0, 2);
  settic(0, 0);
  EXPECT_EQ(iv.itxctl, 0);
  // One digit for all: 1.5e21 needs it.
  ASSERT_EQ(g_drawn[2], (std::vector<std::string>{"1.0*10[20$", "8.0*10[20$", "1.5*10[21$"}));
  iv.itxctl = 1;
  const int raised = nlmess("1.5*10[21$");
  iv.itxctl = 0;
  EXPECT_EQ(w, raised);
  EXPECT_LT(w, nlmess("1.5*10[21$"));
  EXPECT_EQ(maxnuy(1.5e21f, 1e20f, 7e20f, 2), raised);
  // The labels were drawn with the exponent raised: no bracket was drawn, so
  // the strokes are narrower than the literal text.
  clear_pens();
  iv.iaxend[2] = 6;
  labelx(1e20f, 1.5e21f, 1e20f, 7e20f, 1000, 1, 300, 1800, 0, 2);
  const Extent last = extent_of(pens());
  EXPECT_LE(last.x1 - last.x0, raised + 2);
}

}  // namespace
