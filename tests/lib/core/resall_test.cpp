// The parameter blocks, the presets of the first level check, the default
// axis geometry and the defaults of resall.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// Runs a check in a process of its own, started afresh, so that it sees the
// blocks as they are at program start.
#define IN_FRESH_PROCESS(body)                                              \
  do {                                                                      \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                         \
    EXPECT_EXIT(                                                            \
        {                                                                   \
          body;                                                             \
          std::exit(::testing::Test::HasFailure() ? 1 : 0);                 \
        },                                                                  \
        ::testing::ExitedWithCode(0), "");                                  \
  } while (0)

// Looks at raw bytes, so padding and array elements count too and a field added to a block is
// covered without a change here. A size of 0 gives true.
bool all_zero(const void *p, size_t n) {
  const unsigned char *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Apart from the leading fields, which must sit at offset 0, only the relative order of some
// fields is fixed. Inserting a field between two of them is allowed, but moving one across its
// partner fails.
TEST(Blocks, FieldsLieInTableOrder) {
  EXPECT_EQ(offsetof(Ivray, idevic), 0u);
  EXPECT_LT(offsetof(Ivray, nypage), offsetof(Ivray, icross));
  EXPECT_LT(offsetof(Ivray, nclpwn), offsetof(Ivray, naxlen));
  EXPECT_LT(offsetof(Ivray, ilbori), offsetof(Ivray, ifntyp));
  EXPECT_LT(offsetof(Ivray, ix11md), offsetof(Ivray, itifwn));
  EXPECT_EQ(offsetof(Xvray, xscale), 0u);
  EXPECT_LT(offsetof(Xvray, ymplst), offsetof(Xvray, xmitre));
  EXPECT_EQ(offsetof(Control, ifpmsg), 0u);
  EXPECT_LT(offsetof(Control, ndshln), offsetof(Control, ishbuf));
  EXPECT_LT(offsetof(Cycles, ivltab), offsetof(Cycles, nshpat));
  EXPECT_LT(offsetof(Titles, czname), offsetof(Titles, ctitle));
  // Capacities: 1-based arrays carry one element more.
  EXPECT_EQ(sizeof(g_control.cflnam), 61u);
  // The colour table is indexed from 0 to 255 and so has no spare element, unlike ishbuf below,
  // whose 1001 elements serve the indices 1 to 1000.
  EXPECT_EQ(sizeof(g_cycles.ivltab) / sizeof(int32_t), 256u);
  EXPECT_EQ(sizeof(g_control.ishbuf) / sizeof(int16_t), 1001u);
  // 61 rows leave row 0 unused and make 60 the last label; each row has 17 bytes, terminator
  // included.
  EXPECT_EQ(sizeof(g_labels.cmylab), 61u * 17u);
  EXPECT_EQ(sizeof(g_fonts.cpsfnt), 42u);
}

// No level check may come before these comparisons, because the first one stores the presets and
// the blocks would no longer be zero.
TEST(Blocks, AllZeroAtProgramStart) {
  // The checks run in a child process, whose failed expectations the parent does not see. The
  // macro therefore turns them into exit code 1, and the parent accepts only 0.
  IN_FRESH_PROCESS({
    EXPECT_TRUE(all_zero(&g_ivray, sizeof g_ivray));
    EXPECT_TRUE(all_zero(&g_xvray, sizeof g_xvray));
    EXPECT_TRUE(all_zero(&g_control, sizeof g_control));
    EXPECT_TRUE(all_zero(&g_cycles, sizeof g_cycles));
    EXPECT_TRUE(all_zero(&g_fonts, sizeof g_fonts));
    EXPECT_TRUE(all_zero(&g_scales, sizeof g_scales));
    EXPECT_TRUE(all_zero(&g_titles, sizeof g_titles));
    EXPECT_TRUE(all_zero(&g_labels, sizeof g_labels));
    EXPECT_TRUE(all_zero(&g_legend, sizeof g_legend));
    EXPECT_STREQ(qqgrtn(), "");
    EXPECT_STREQ(qqgtxt(), " ");
  });
}

// A level inside the given bounds, here 0 to 0, makes jqqlev return 0. The preset page is 2970 by
// 2100, stored one less on each side, and the routine name passed in is what qqgrtn gives back.
TEST(Presets, FirstLevelCheckPresetsTheLevelZeroOptions) {
  IN_FRESH_PROCESS({
    EXPECT_EQ(jqqlev(0, 0, "setpag"), 0);
    EXPECT_EQ(g_ivray.iunmsg, 6);
    EXPECT_EQ(g_control.ifpmsg, stdout);
    EXPECT_EQ(g_ivray.idevic, 0);
    EXPECT_EQ(g_ivray.nxpage, 2969);
    EXPECT_EQ(g_ivray.nypage, 2099);
    EXPECT_STREQ(g_control.cpagnm, "DA4L");
    EXPECT_EQ(g_xvray.xsfact, 1.0f);
    EXPECT_EQ(g_ivray.ix11md, 1);
    EXPECT_EQ(g_ivray.iscmod, 0);
    EXPECT_STREQ(qqgrtn(), "setpag");
  });
}

// Presetting again would silently undo whatever the program had set between two calls, so the
// later check has to leave all three values alone.
TEST(Presets, RunOnlyOnce) {
  IN_FRESH_PROCESS({
    jqqlev(0, 3, "first");
    // A setting made after the first check survives every later check.
    g_ivray.nxpage = 4199;
    g_ivray.iunmsg = 0;
    g_xvray.xsfact = 0.5f;
    jqqlev(0, 3, "second");
    EXPECT_EQ(g_ivray.nxpage, 4199);
    EXPECT_EQ(g_ivray.iunmsg, 0);
    EXPECT_EQ(g_xvray.xsfact, 0.5f);
  });
}

// Level 2 lies outside the bounds 0 to 0, so the check returns 1 and counts a warning. The presets
// must be stored all the same, and storing them must not lose that count.
TEST(Presets, FailingFirstCheckStillPresets) {
  IN_FRESH_PROCESS({
    g_ivray.nlevel = 2;  // as if the first check came in at a wrong level
    EXPECT_EQ(jqqlev(0, 0, "page"), 1);
    EXPECT_EQ(g_ivray.nxpage, 2969);
    EXPECT_EQ(g_ivray.nwarns, 1);
  });
}

TEST(Defaults, AxisGeometryFromThePage) {
  // The axis lengths are two thirds of the page: 2970 * 2 / 3 = 1980 and 2100 * 2 / 3 = 1400. The
  // left position centres the axis with the fraction dropped, (2969 - 1980) / 2 = 494, and the
  // lower one is 300 above the bottom edge, 2099 - 300 = 1799. For a page of one point, 2/3 rounds
  // up to a length of 1.
  struct Case {
    int nx, ny, xl, yl, xa, ya;
  } cases[] = {{2969, 2099, 1980, 1400, 494, 1799},
               {4199, 2969, 2800, 1980, 699, 2669},
               {2099, 2969, 1400, 1980, 349, 2669},
               {0, 0, 1, 1, -0, -300}};
  for (const Case &c : cases) {
    // The fields are set directly, since defvar works from the stored last coordinates and not
    // from the sizes passed to page.
    g_ivray.nxpage = c.nx;
    g_ivray.nypage = c.ny;
    defvar();
    EXPECT_EQ(g_ivray.nxldef, c.xl);
    EXPECT_EQ(g_ivray.nyldef, c.yl);
    EXPECT_EQ(g_ivray.nxadef, c.xa);
    EXPECT_EQ(g_ivray.nyadef, c.ya);
  }
}

TEST(Defaults, CurveAttributeReset) {
  // Each field starts with a value other than its default, so one that resatt forgets is noticed.
  // The curve and cycle counters go back to 1, not 0, because they count from 1.
  g_ivray.ncrvcn = 7;
  g_ivray.ncycix = 3;
  g_ivray.ilegpd = 0;
  g_ivray.nsymbl = 12;
  resatt();
  EXPECT_EQ(g_ivray.ncrvcn, 1);
  EXPECT_EQ(g_ivray.ncycix, 1);
  EXPECT_EQ(g_ivray.ilegpd, 1);
  EXPECT_EQ(g_ivray.nsymbl, 0);
}

// The fields are first filled with values unlike the defaults, so that both a reset and a
// preserved value can be recognised. defvar has to run before resall, which takes over its
// geometry: with a page of 4199 by 2969 the axis starts at 699 and 2669 and is 2800 by 1980 long.
// The colours repeat after eight curves, so curve 30 gets the sixth one, as 30 = 3 * 8 + 6.
TEST(Defaults, ResallStoresItsDefaultsAndKeepsTheLevelZeroOptions) {
  IN_FRESH_PROCESS({
    jqqlev(0, 0, "test");
    g_ivray.nlevel = 1;     // as inside korini
    g_ivray.idevic = 999;   // a device that draws nothing
    g_ivray.nxpage = 4199;
    g_ivray.nypage = 2969;
    g_ivray.iscmod = 2;
    g_xvray.xsfact = 0.5f;
    g_xvray.xpgoff = 100.0f;
    g_ivray.nwarns = 4;
    g_ivray.nplvec = 9;
    g_ivray.nxorig = 55;
    g_ivray.nticks[2] = 9;
    std::strcpy(g_titles.ctitle[4], "old");
    std::strcpy(g_labels.cmylab[60], "old");
    defvar();
    resall();
    EXPECT_EQ(g_ivray.nxorig, 0);
    EXPECT_EQ(g_ivray.nxaxis, 699);
    EXPECT_EQ(g_ivray.nyaxis, 2669);
    EXPECT_EQ(g_ivray.naxlen[1], 2800);
    EXPECT_EQ(g_ivray.naxlen[3], 1980);
    EXPECT_EQ(g_ivray.nclpwn[3], 4199);
    EXPECT_EQ(g_ivray.nclpwn[4], 2969);
    EXPECT_EQ(g_ivray.nticks[2], 2);
    EXPECT_EQ(g_ivray.ilglab[3], 2);
    EXPECT_EQ(g_ivray.nlbdis[1], 24);
    EXPECT_EQ(g_ivray.nnmdis[2], 30);
    EXPECT_EQ(g_control.isetgr[1], 4);
    EXPECT_EQ(g_control.isetgr[2], 2);
    EXPECT_EQ(g_control.iaxclr[12], -1);
    EXPECT_EQ(g_control.ctxctl[1], '[');
    EXPECT_EQ(g_control.ctxctl[3], '$');
    EXPECT_STREQ(g_titles.ctitle[4], "");
    EXPECT_STREQ(g_labels.cmylab[60], "");
    EXPECT_EQ(g_ivray.nclpbr, -1);
    EXPECT_EQ(g_ivray.nlncap, 2);
    EXPECT_EQ(g_xvray.xmitre, 2.0f);
    EXPECT_FLOAT_EQ(g_xvray.xazang, 1.5707964f);
    EXPECT_EQ(g_xvray.xpi, 3.14159274f);
    EXPECT_EQ(g_xvray.xitshr, 3.732f);
    EXPECT_EQ(g_cycles.icyltp[9], 0);
    EXPECT_EQ(g_cycles.icyltp[30], 5);
    // Level-0 options, the page offset and the counters.
    EXPECT_EQ(g_ivray.iscmod, 2);
    EXPECT_EQ(g_xvray.xsfact, 0.5f);
    EXPECT_EQ(g_xvray.xpgoff, 0.0f);
    EXPECT_EQ(g_ivray.nwarns, 4);
    EXPECT_EQ(g_ivray.nplvec, 9);
    EXPECT_EQ(g_ivray.iunmsg, 6);
    // The setters called by resall.
    EXPECT_EQ(g_ivray.nchhgt, 36);
    EXPECT_EQ(g_ivray.nangle, 0);
    EXPECT_EQ(g_xvray.xcosan, 1.0f);
    EXPECT_EQ(g_ivray.ndshct, 1);
    EXPECT_EQ(g_ivray.ishtyp, 0);
    EXPECT_EQ(g_cycles.nshpat, 0);
    EXPECT_EQ(g_ivray.ivltmd, 1);        // the rainbow table
    EXPECT_EQ(g_ivray.icurcl, 255);      // and its foreground
    EXPECT_EQ(g_cycles.icyclr[1], 255);  // curve 1: WHIT of the rainbow table
    EXPECT_EQ(g_cycles.icyclr[2], 254);  // curve 2: RED
    EXPECT_EQ(g_cycles.icyclr[9], 255);  // curve 9 repeats curve 1
    EXPECT_EQ(g_cycles.icyclr[30], g_cycles.iclrnm[6]);
  });
}

// Device 501 gets table 6, RGREY, in place of the rainbow table 1. Entry 0 is then white and entry
// 255 black, so the foreground index stays 255 although its colour is reversed. A colour at index
// 230 of the plain grey table moves to 255 - 230 = 25.
TEST(Defaults, PostScriptGetsTheReversedGreyTable) {
  IN_FRESH_PROCESS({
    jqqlev(0, 0, "test");
    g_ivray.nlevel = 1;
    g_ivray.idevic = 501;
    g_control.ifpplt = nullptr;  // nothing to write to
    defvar();
    resall();
    EXPECT_EQ(g_ivray.ivltmd, 6);
    EXPECT_EQ(g_cycles.ivltab[0], 0xFFFFFF);
    EXPECT_EQ(g_cycles.ivltab[255], 0);
    EXPECT_EQ(g_ivray.icurcl, 255);
    EXPECT_EQ(g_cycles.icyclr[2], 255 - 230);  // RED of the reversed grey table
  });
}

// Unlike the other resall tests this one runs in the test process itself, so what it does to the
// message unit and file has to be undone at its end.
TEST(Defaults, ResallKeepsTheErrorFileOfATerminal) {
  FILE *err = std::tmpfile();
  // The presets set unit 6 and stdout, so they have to be stored before the test puts in its own
  // unit and file.
  jqqlev(0, 3, "test");
  g_ivray.nlevel = 1;
  g_ivray.idevic = 999;
  g_ivray.iunmsg = 15;
  g_control.ifpmsg = err;
  // The unit and its file belong together: if resall reset only one of them, messages would go to
  // a stream that does not match the unit.
  resall();
  EXPECT_EQ(g_ivray.iunmsg, 15);
  EXPECT_EQ(g_control.ifpmsg, err);
  g_ivray.iunmsg = 6;
  // The global must point to stdout again before err is closed, or the next message would be
  // written to a closed stream.
  g_control.ifpmsg = stdout;
  std::fclose(err);
}

}  // namespace
