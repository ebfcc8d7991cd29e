// Parameter setters and queries.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "tmpdir.h"

void qqwsiz();  // korini takes up a window size requested during a plot

namespace {

// NaN fails every ordered comparison, so a range check that only looks for values below or above
// its limits would let it through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The parameter blocks are globals shared by all tests of the process, so the fixture puts back
// the fields that the tests count on. Many tests set nlevel by hand to act as if a plot were open,
// without calling korini.
class Setters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first level check of a process stores the presets, unit 6 and device 0 among them. It
    // has to come before the assignments below, or the first setter called by a test would
    // overwrite them.
    jqqlev(0, 3, "setup");
    g_ivray.nlevel = 0;
    g_ivray.iunmsg = 6;
    g_ivray.nwarns = 0;
    g_ivray.idevic = 701;
    g_xvray.xeps = 1.0e-35f;
  }
  // A test may end with nlevel at 1 or 2, and the next suite would then have its level-0 calls
  // refused.
  void TearDown() override { g_ivray.nlevel = 0; }
};

TEST_F(Setters, PageSizeAndName) {
  page(3000, 2000);
  // The page is stored as its last coordinate, counted from 0, so a width of 3000 becomes 2999.
  EXPECT_EQ(g_ivray.nxpage, 2999);
  EXPECT_EQ(g_ivray.nypage, 1999);
  EXPECT_STREQ(g_control.cpagnm, "PAGE");
  // The protocol box names it, and the plot keeps the size.
  TempDir dir;
  metafl("VORM");
  testing::internal::CaptureStdout();
  korini();
  // Start-up copies the page width into this element of the clipping window, so 2999 shows that
  // korini kept the page set before it.
  EXPECT_EQ(g_ivray.nclpwn[3], 2999);
  korfin();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Pageformat: PAGE"), std::string::npos) << out;
}

TEST_F(Setters, LevelZeroRoutinesRejectBadValuesAndOpenPlots) {
  MessageCapture cap;
  page(3000, 2000);
  hwpage(100, 200);
  // One bad side is enough to refuse the whole call: neither the good 500 here nor the one in the
  // next line may be stored.
  page(0, 500);
  page(500, -1);
  hwpage(0, 5);
  EXPECT_EQ(g_ivray.nxpage, 2999);
  EXPECT_EQ(g_ivray.nhwpgw, 100);
  g_ivray.nlevel = 1;
  page(1000, 1000);
  setfil("x.ps");
  EXPECT_EQ(g_ivray.nxpage, 2999);
  // Comparing the whole text fixes the number and order of the warnings as well as their wording.
  // The two valid calls at the top must add nothing, and a level warning ends with the current
  // level.
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in page!\n"
            " <<<< Warning   2: Incorrect parameter in page!\n"
            " <<<< Warning   2: Incorrect parameter in hwpage!\n"
            " <<<< Warning   3: Incorrect level in page!   (   1)\n"
            " <<<< Warning   3: Incorrect level in setfil!   (   1)\n");
}

TEST_F(Setters, KeywordModes) {
  // Each row pairs a setter with the global it writes. The keys mix upper and lower case and run
  // past four letters, as in PORTRAIT, because all these spellings must select the same mode.
  struct Case {
    void (*routine)(const char *);
    const char *key;
    int32_t *field;
    int want;
  } cases[] = {
      {pagmod, "COMI", &g_ivray.ipgmod, 0},    {pagmod, "movi", &g_ivray.ipgmod, 1},
      {pagmod, "LAND", &g_ivray.ipgmod, 0},    {pagmod, "PORTRAIT", &g_ivray.ipgmod, 1},
      {pagmod, "none", &g_ivray.ipgmod, 2},    {sclmod, "DOWN", &g_ivray.iscmod, 0},
      {sclmod, "full", &g_ivray.iscmod, 1},    {sclmod, "NONE", &g_ivray.iscmod, 2},
      {scrmod, "ERAS", &g_ivray.iscren, 0},    {scrmod, "noer", &g_ivray.iscren, 1},
      {scrmod, "REVERSE", &g_ivray.iscren, 2}, {clrmod, "NONE", &g_ivray.iclmod, 0},
      {clrmod, "FULL", &g_ivray.iclmod, 1},    {clrmod, "cont", &g_ivray.iclmod, 2},
      {x11mod, "STORE", &g_ivray.ix11md, 0},   {x11mod, "nost", &g_ivray.ix11md, 1},
  };
  for (const Case &c : cases) {
    *c.field = 99;
    // The field holds 99 at this point, a mode that no row expects, so a setter that stores
    // nothing fails even where the wanted value is 0.
    c.routine(c.key);
    EXPECT_EQ(*c.field, c.want) << c.key;
  }
}

TEST_F(Setters, UnknownKeywordChangesNothing) {
  MessageCapture cap;
  g_ivray.ipgmod = 1;
  pagmod("SIDE");
  pagmod("PO");  // two letters match only a two-letter entry
  EXPECT_EQ(g_ivray.ipgmod, 1);
  // The text is what proves that PO was refused: had it matched PORTRAIT, the field would hold the
  // same 1.
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in pagmod!   (SIDE)\n"
            " <<<< Warning   2: Incorrect parameter in pagmod!   (PO)\n");
}

TEST_F(Setters, ScalingFactor) {
  g_ivray.iscmod = 2;
  sclfac(2.5f);
  EXPECT_FLOAT_EQ(g_xvray.xsfact, 2.5f);
  // Giving a factor also switches the scaling mode from 2 (NONE) to 0 (DOWN).
  EXPECT_EQ(g_ivray.iscmod, 0);
  for (float bad : {0.0f, -1.0f, kNaN, kInf}) {
    // Clearing the counter in each round ties the single warning to this value; the last good
    // factor must survive all four.
    g_ivray.nwarns = 0;
    sclfac(bad);
    EXPECT_EQ(g_ivray.nwarns, 1) << bad;
    EXPECT_FLOAT_EQ(g_xvray.xsfact, 2.5f);
  }
}

TEST_F(Setters, FileNameKeepsSixtyCharacters) {
  const std::string sixty(60, 'a');
  setfil((sixty + "bcdef").c_str());
  // cflnam has 61 bytes, which leaves 60 characters and the terminator, so the five letters after
  // the sixty are cut off without refusing the name.
  EXPECT_EQ(std::string(g_control.cflnam), sixty);
  EXPECT_EQ(g_ivray.isetfl, 1);
  // A shorter name over a longer one must be terminated anew, or the rest of the sixty letters
  // would still follow it.
  setfil("plot.ps");
  EXPECT_STREQ(g_control.cflnam, "plot.ps");
  g_ivray.nlevel = 1;
  EXPECT_STREQ(getfil(), "plot.ps");
}

TEST_F(Setters, PaperAndOrigin) {
  // Unlike page, hwpage stores the sizes as given, without taking one off. An origin may be
  // negative, and the flags ihwpgf and ihworf record that the program set these values.
  hwpage(2100, 2970);
  hworig(-50, 70);
  EXPECT_EQ(g_ivray.ihwpgf, 1);
  EXPECT_EQ(g_ivray.nhwpgw, 2100);
  EXPECT_EQ(g_ivray.nhwpgh, 2970);
  EXPECT_EQ(g_ivray.ihworf, 1);
  EXPECT_EQ(g_ivray.nhworx, -50);
  EXPECT_EQ(g_ivray.nhwory, 70);
}

TEST_F(Setters, OriginWhoseDoubleDoesNotFitIsRefusedAndThePlotGoesOn) {
  // The PostScript header writes the origin doubled: values at the ends of
  // the int range are refused with warning 2, the largest that fit are
  // written as they are, and in every case the plot is a valid file.
  struct Case {
    int x, y;
    bool kept;
    const char *header;  // the translate line of the kept origin
  };
  // INT_MIN / 2 - 1 is -1073741825, and its double -2147483650 lies two below the int range.
  // INT_MAX / 2 doubles to 2147483646 and INT_MIN / 2 to exactly INT_MIN, so both still fit. A
  // refused origin leaves the default translation of 150 and 200 in the header.
  const Case cases[] = {
      {0, INT_MIN, false, "  150 cm   200 cm translate"},
      {INT_MAX, 5, false, "  150 cm   200 cm translate"},
      {INT_MIN / 2 - 1, 0, false, "  150 cm   200 cm translate"},
      {INT_MAX / 2, INT_MIN / 2, true, "2147483646 cm -2147483648 cm translate"},
  };
  int st = 0;
  run_command("command -v gs", &st);
  // A missing interpreter fails the test instead of skipping it, so the check of the plot files
  // cannot drop out unnoticed.
  if (st != 0) FAIL() << "ghostscript (gs) is not installed";
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    TempDir dir;
    // The flag outlives a plot, so it is cleared to keep one case from passing its origin on to
    // the next.
    g_ivray.ihworf = 0;
    MessageCapture cap;
    hworig(c.x, c.y);
    EXPECT_EQ(g_ivray.ihworf, c.kept ? 1 : 0);
    if (!c.kept) {
      EXPECT_NE(cap.text().find(" <<<< Warning   2: Incorrect parameter in hworig!"),
                std::string::npos)
          << cap.text();
    }
    metafl("POST");
    setfil("o.ps");
    testing::internal::CaptureStdout();
    korini();
    line(100, 100, 900, 700);
    korfin();
    testing::internal::GetCapturedStdout();
    const std::string ps = slurp("o.ps");
    EXPECT_NE(ps.find(c.header), std::string::npos) << ps.substr(0, 800);
    if (c.kept) continue;  // an origin that far away leaves nothing to render
    // The nullpage device interprets the whole file but draws nothing; a PostScript error shows up
    // as a nonzero exit status.
    const std::string out =
        run_command("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage ./o.ps", &st);
    EXPECT_EQ(st, 0) << out;
  }
  // The last case was accepted, and without this reset its huge origin would shift the plots of
  // later tests.
  g_ivray.ihworf = 0;
}

TEST_F(Setters, WindowSizeAtLevelZero) {
  MessageCapture cap;
  winsiz(640, 480);
  EXPECT_EQ(g_ivray.iwnopt, 2);
  EXPECT_EQ(g_ivray.nwinw, 640);
  EXPECT_EQ(g_ivray.nwinh, 480);
  winsiz(0, 500);
  winsiz(500, -3);
  EXPECT_EQ(g_ivray.nwinw, 640);
  // The number in parentheses is the side that was refused: the width 0 in the first call, the
  // height -3 in the second.
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in winsiz!   (   0)\n"
            " <<<< Warning   2: Incorrect parameter in winsiz!   (  -3)\n");
}

TEST_F(Setters, WindowSizeDuringAPlotWaitsForTheNextOne) {
  g_ivray.iwnopt = 0;
  g_ivray.nwinw = 800;  // as the device returned it
  g_ivray.nwinh = 600;
  g_ivray.nlevel = 2;
  // Inside a plot nwinw and nwinh describe the window in use, so the request is held apart and the
  // three fields stay as they are.
  winsiz(300, 200);
  EXPECT_EQ(g_ivray.nwinw, 800);
  EXPECT_EQ(g_ivray.nwinh, 600);
  EXPECT_EQ(g_ivray.iwnopt, 0);
  qqwsiz();  // next start-up
  EXPECT_EQ(g_ivray.iwnopt, 2);
  EXPECT_EQ(g_ivray.nwinw, 300);
  EXPECT_EQ(g_ivray.nwinh, 200);
  // A value unlike the request makes a second transfer visible: if qqwsiz kept the request, the
  // width would return to 300.
  g_ivray.nwinw = 1000;  // taken once only
  qqwsiz();
  EXPECT_EQ(g_ivray.nwinw, 1000);
  // A size set at level 0 replaces a request made during the plot.
  g_ivray.nlevel = 1;
  winsiz(111, 222);
  g_ivray.nlevel = 0;
  // The call at level 0 must also drop the pending 111 by 222, otherwise qqwsiz would put it back
  // over the newer size.
  winsiz(333, 444);
  qqwsiz();
  EXPECT_EQ(g_ivray.nwinw, 333);
  EXPECT_EQ(g_ivray.nwinh, 444);
}

TEST_F(Setters, MessageUnit) {
  g_ivray.nlevel = 1;
  struct Case {
    int nu;
    // Units 0 and 1000 are the accepted ends of the range; 15 and 16 lie within it but are
    // refused.
    bool ok;
  } cases[] = {{0, true},   {6, true},   {1000, true}, {15, false},
               {16, false}, {-1, false}, {1001, false}};
  for (const Case &c : cases) {
    // Unit 6 is restored in each round because an accepted unit, 0 for instance, would otherwise
    // stay in force for the next case.
    g_ivray.iunmsg = 6;
    g_ivray.nwarns = 0;
    MessageCapture cap;
    unit(c.nu);
    EXPECT_EQ(g_ivray.iunmsg, c.ok ? c.nu : 6) << c.nu;
    EXPECT_EQ(g_ivray.nwarns, c.ok ? 0 : 1) << c.nu;
  }
  // With unit 0 later warnings are silent but counted.
  MessageCapture cap;
  unit(0);
  g_ivray.nwarns = 0;
  // Unit 15 is refused, which makes it a handy way to raise one warning while unit 0 is in force.
  unit(15);
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(g_ivray.nwarns, 1);
}

TEST_F(Setters, QueriesWarnOutsideThePlotAndStillAnswer) {
  MessageCapture cap;
  g_ivray.icurcl = 42;
  g_ivray.ivltmd = 4;
  EXPECT_EQ(getclr(), 42);
  EXPECT_STREQ(getvlt(), "RRAIN");
  EXPECT_EQ(cap.text(),
            " <<<< Warning   3: Incorrect level in getclr!   (   0)\n"
            " <<<< Warning   3: Incorrect level in getvlt!   (   0)\n");
}

TEST_F(Setters, TableNamesAndBitsPerPixel) {
  g_ivray.nlevel = 1;
  // The position of a name is the value of ivltmd, so the 4 used in the test above gives RRAIN.
  const char *names[8] = {"SMALL", "RAIN", "SPEC", "GREY", "RRAIN", "RSPEC", "RGREY", "VGA"};
  for (int m = 0; m < 8; ++m) {
    g_ivray.ivltmd = m;
    EXPECT_STREQ(getvlt(), names[m]);
  }
  g_ivray.nbppix = 24;
  // Device 501 answers 8 whatever nbppix holds, while device 80 passes the stored 24 on.
  g_ivray.idevic = 501;
  EXPECT_EQ(getbpp(), 8);
  g_ivray.idevic = 80;
  EXPECT_EQ(getbpp(), 24);
}

// ---------------------------------------------------------------------------
// Colour-table entries
// ---------------------------------------------------------------------------

class Entries : public Setters {
 protected:
  void SetUp() override {
    // The base set-up comes first because it sets the level to 0, which would undo the level 1 set
    // here.
    Setters::SetUp();
    g_ivray.nlevel = 1;
    // With entry i holding i, an entry that a call left alone can be told from one it wrote.
    for (int i = 0; i < 256; ++i) g_cycles.ivltab[i] = i;
  }
};

TEST_F(Entries, ComponentsAcceptedFromZeroToOne) {
  // Red fills the high byte, then green, then blue. For 0.5, 0.25 and 1.0 the products with 255
  // are 127.5, 63.75 and 255, stored as 128, 64 and 255, which gives 0x8040FF.
  struct Case {
    float r, g, b;
    bool ok;
    int32_t want;
  } cases[] = {
      {0.0f, 0.0f, 0.0f, true, 0x000000},  {1.0f, 1.0f, 1.0f, true, 0xFFFFFF},
      {0.5f, 0.25f, 1.0f, true, 0x8040FF}, {1.1f, 0.0f, 0.0f, false, 0},
      {0.0f, -0.1f, 0.0f, false, 0},       {0.0f, 0.0f, kNaN, false, 0},
      {kInf, 0.0f, 0.0f, false, 0},
  };
  for (const Case &c : cases) {
    g_cycles.ivltab[7] = 12345;
    g_ivray.nwarns = 0;
    setind(7, c.r, c.g, c.b);
    EXPECT_EQ(g_cycles.ivltab[7], c.ok ? c.want : 12345) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(g_ivray.nwarns, c.ok ? 0 : 1);
  }
}

TEST_F(Entries, IndexOutsideTheTableIsRejected) {
  MessageCapture cap;
  setind(256, 0.5f, 0.5f, 0.5f);
  // No component can be -1, so finding it again shows that a refused getind does not write its
  // results.
  float r = -1, g = -1, b = -1;
  getind(-1, &r, &g, &b);
  EXPECT_EQ(r, -1.0f);
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in setind!   ( 256)\n"
            " <<<< Warning   2: Incorrect parameter in getind!   (  -1)\n");
}

TEST_F(Entries, GetindSplitsTheEntry) {
  g_cycles.ivltab[200] = 0xFF8000;
  float r, g, b;
  getind(200, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(b, 0.0f);
}

TEST_F(Entries, UserTableIsCheckedWhole) {
  const float r[3] = {0.0f, 1.0f, 0.5f};
  const float g[3] = {0.0f, 1.0f, 0.5f};
  const float bad[3] = {0.0f, 1.0f, 1.5f};
  // Only the last blue value is out of range, yet entries 0 and 1 must stay too: the table is
  // checked in full before the first entry is stored.
  myvlt(r, g, bad, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_cycles.ivltab[i], i);
  myvlt(r, g, r, 0);
  // The arrays hold three values, so a count of 257 has to be refused before any element is read.
  myvlt(r, g, r, 257);
  EXPECT_EQ(g_ivray.nwarns, 3);
  myvlt(r, g, r, 3);
  EXPECT_EQ(g_cycles.ivltab[0], 0x000000);
  EXPECT_EQ(g_cycles.ivltab[1], 0xFFFFFF);
  EXPECT_EQ(g_cycles.ivltab[2], 0x808080);
  EXPECT_EQ(g_cycles.ivltab[3], 3);
  EXPECT_EQ(g_ivray.ivltkp, 0);  // during a plot the table is shown at once
}

TEST_F(Entries, UserTableBeforeThePlotIsKeptForIt) {
  g_ivray.nlevel = 0;
  g_ivray.ivltkp = 0;
  const float c[1] = {1.0f};
  myvlt(c, c, c, 1);
  // The entries are written at once even before a plot; the flag only tells korini not to load its
  // default table over them.
  EXPECT_EQ(g_ivray.ivltkp, 1);
  EXPECT_EQ(g_cycles.ivltab[0], 0xFFFFFF);
}

TEST_F(Entries, UserTableBeforeKoriniIsTheTableOfThePlot) {
  TempDir dir;
  g_ivray.nlevel = 0;
  metafl("VORM");
  const float r[2] = {0.2f, 1.0f}, g[2] = {0.4f, 0.0f}, b[2] = {0.6f, 0.0f};
  myvlt(r, g, b, 2);
  testing::internal::CaptureStdout();
  korini();
  // The products of 0.2, 0.4 and 0.6 with 255 are 51, 102 and 153, or 33, 66 and 99 in
  // hexadecimal.
  EXPECT_EQ(g_cycles.ivltab[0], 0x336699);
  EXPECT_EQ(g_cycles.ivltab[1], 0xFF0000);
  // korini takes the flag back, so the table serves one plot only.
  EXPECT_EQ(g_ivray.ivltkp, 0);
  korfin();
  // The next plot gets the default table again.
  korini();
  EXPECT_EQ(g_cycles.ivltab[0], 0x000000);
  EXPECT_EQ(g_cycles.ivltab[1], 0x220044);
  korfin();
  testing::internal::GetCapturedStdout();
}

TEST_F(Entries, ReversedScreenExchangesBackgroundAndForeground) {
  // The foreground entry depends on the table: 1 for mode 0 (SMALL), 15 for mode 7 (VGA) and 255
  // for the other two modes tried here.
  struct Case {
    int mode, fg;
  } cases[] = {{0, 1}, {7, 15}, {1, 255}, {6, 255}};
  for (const Case &c : cases) {
    // The previous round left two entries exchanged, so the table is filled again before the next
    // swap.
    for (int i = 0; i < 256; ++i) g_cycles.ivltab[i] = i;
    g_ivray.ivltmd = c.mode;
    revscr();
    EXPECT_EQ(g_cycles.ivltab[0], c.fg);
    EXPECT_EQ(g_cycles.ivltab[c.fg], 0);
  }
}

}  // namespace
