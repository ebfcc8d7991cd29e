// Page formats and colour tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "tmpdir.h"

namespace {

// Checks setpag and setvlt by calling them and reading back the global blocks they fill: g_ivray,
// g_control and g_cycles. The two fixtures set the level, device and flags by hand, so no plot has
// to be opened; page formats are tested at level 0 and colour tables at level 1. Because the
// blocks are global, a value set in one test lasts until something sets it again, and the fixtures
// therefore preset the fields their tests depend on. The last test instead goes through korini and
// korfin and reads the PostScript file that results.
class PageFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    jqqlev(0, 3, "setup");
    g_ivray.nlevel = 0;
    g_ivray.iunmsg = 6;
    // Zero in both imetfl and idevic is the state in which no format has been chosen; setpag then
    // picks one itself.
    g_ivray.imetfl = 0;
    g_ivray.idevic = 0;
  }
};

// Case is ignored and only the first four characters count, so PS4Lxyz is stored as PS4L. The last
// letter gives the orientation: DA4L is 2969 by 2099 and da4p is 2099 by 2969.
TEST_F(PageFormats, NamesGiveTheirSizesAndPortraitExchangesThem) {
  struct Case {
    const char *arg, *name;
    int nx, ny;
  } cases[] = {
      {"DA4L", "DA4L", 2969, 2099}, {"da4p", "DA4P", 2099, 2969},    {"DA3L", "DA3L", 4199, 2969},
      {"DA2P", "DA2P", 4199, 5939}, {"da1l", "DA1L", 8399, 5939},    {"HP4L", "HP4L", 2716, 1899},
      {"HP3L", "HP3L", 3989, 2716}, {"hp2p", "HP2P", 3359, 5339},    {"HP1L", "HP1L", 7569, 5339},
      {"KY4L", "KY4L", 2869, 1999}, {"PS4Lxyz", "PS4L", 2799, 1949},
  };
  for (const Case &c : cases) {
    setpag(c.arg);
    EXPECT_STREQ(g_control.cpagnm, c.name) << c.arg;
    EXPECT_EQ(g_ivray.nxpage, c.nx) << c.arg;
    EXPECT_EQ(g_ivray.nypage, c.ny) << c.arg;
  }
}

TEST_F(PageFormats, FormatChoosesVormixUnlessAFormatWasChosen) {
  setpag("DA3L");
  EXPECT_EQ(g_ivray.idevic, 201);
  EXPECT_STREQ(g_control.cmetfl, "VORM");
  // With imetfl at 1 the format counts as chosen, so the next setpag must leave 211 and its name
  // alone.
  g_ivray.imetfl = 1;
  g_ivray.idevic = 211;
  std::strcpy(g_control.cmetfl, "CGM ");
  setpag("DA4L");
  EXPECT_EQ(g_ivray.idevic, 211);
  EXPECT_STREQ(g_control.cmetfl, "CGM ");
}

TEST_F(PageFormats, UnknownNameOrLevelChangesNothing) {
  setpag("DA3L");
  MessageCapture cap;
  setpag("DA5Landscape");
  // DA4 fails because the orientation letter is missing. A refused name is reported as given, not
  // cut to four characters.
  setpag("DA4");
  g_ivray.nlevel = 1;
  setpag("DA4L");
  EXPECT_STREQ(g_control.cpagnm, "DA3L");
  EXPECT_EQ(g_ivray.nxpage, 4199);
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in setpag!   (DA5Landscape)\n"
            " <<<< Warning   2: Incorrect parameter in setpag!   (DA4)\n"
            " <<<< Warning   3: Incorrect level in setpag!   (   1)\n");
  g_ivray.nlevel = 0;
}

// ---------------------------------------------------------------------------
// Colour tables
// ---------------------------------------------------------------------------

class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    jqqlev(0, 3, "setup");
    g_ivray.nlevel = 1;
    g_ivray.iunmsg = 6;
    g_ivray.idevic = 701;
    g_ivray.iscren = 0;
    g_ivray.ivltkp = 0;
    g_ivray.nplpts = 0;
    // Filler values from 1000 to 1255 match no colour expected here, so an entry that setvlt did
    // not write can be recognised.
    for (int i = 0; i < 256; ++i) g_cycles.ivltab[i] = 1000 + i;
  }
  void TearDown() override { g_ivray.nlevel = 0; }
  // The named colours are entries 1 to 9 of iclrnm, so named()[0] is iclrnm[1].
  static std::vector<int> named() {
    return std::vector<int>(g_cycles.iclrnm + 1, g_cycles.iclrnm + 10);
  }
};

// A reversed table holds at i what the plain one holds at 255 - i: RRAI 117 is the green of RAIN
// 138, and RGREY 200 is 0x37, which is 55.
TEST_F(Tables, FullTables) {
  struct Case {
    const char *name;
    int mode;
    int idx[5];
    int32_t want[5];
  } cases[] = {
      {"RAIN", 1, {0, 1, 138, 192, 255}, {0x000000, 0x220044, 0x00FF00, 0xFFFF00, 0xFFFFFF}},
      {"rainbow", 1, {30, 96, 223, 254, 128}, {0x0000FF, 0x00FFFF, 0xFF7F00, 0xFF0000, 0x00FF52}},
      {"SPEC", 2, {1, 53, 103, 205, 254}, {0xFF00FF, 0x0007FF, 0x00FFFB, 0xFFF700, 0xFF0000}},
      {"GREY", 3, {0, 1, 128, 200, 255}, {0x000000, 0x010101, 0x808080, 0xC8C8C8, 0xFFFFFF}},
      {"RRAI", 4, {0, 1, 117, 254, 255}, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x220044, 0x000000}},
      {"RSPE", 5, {0, 254, 2, 127, 128}, {0xFFFFFF, 0xFF00FF, 0xFF0500, 0x00FF7D, 0x00FF82}},
      {"RGREY", 6, {0, 1, 128, 200, 255}, {0xFFFFFF, 0xFEFEFE, 0x7F7F7F, 0x373737, 0x000000}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setvlt(c.name);
    EXPECT_EQ(g_ivray.ivltmd, c.mode);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(g_cycles.ivltab[c.idx[j]], c.want[j]) << c.idx[j];
    EXPECT_EQ(g_ivray.icurcl, 255);  // the foreground
  }
}

// SMAL writes entries 0 to 8 and VGA 0 to 15; entries above keep the filler. Entry 6 shows that
// VGA replaces what SMAL left.
TEST_F(Tables, PartialTablesKeepTheirOtherEntries) {
  setvlt("SMAL");
  const int32_t small[9] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                            0xFFFF00, 0xFF5500, 0x00FFFF, 0xFF00FF};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g_cycles.ivltab[i], small[i]) << i;
  EXPECT_EQ(g_cycles.ivltab[9], 1009);
  EXPECT_EQ(g_cycles.ivltab[255], 1255);
  EXPECT_EQ(g_ivray.icurcl, 1);
  setvlt("VGA");
  EXPECT_EQ(g_cycles.ivltab[6], 0xAA5500);
  EXPECT_EQ(g_cycles.ivltab[15], 0xFFFFFF);
  EXPECT_EQ(g_cycles.ivltab[16], 1016);
  EXPECT_EQ(g_ivray.icurcl, 15);
}

// For reversed tables the middle seven names are mirrored as well, RAIN 138 becoming RRAI 117,
// while the first and last stay the same.
TEST_F(Tables, NamedAndCurveColours) {
  struct Case {
    const char *name;
    std::vector<int> want;
  } cases[] = {
      {"SMAL", {1, 2, 3, 5, 4, 6, 7, 8, 1}},
      {"RAIN", {255, 254, 138, 192, 30, 223, 96, 13, 0}},
      {"RRAI", {255, 1, 117, 63, 225, 32, 159, 242, 0}},
      {"SPEC", {255, 254, 154, 205, 53, 235, 103, 1, 0}},
      {"RSPE", {255, 1, 101, 50, 202, 20, 152, 254, 0}},
      {"GREY", {255, 230, 185, 150, 95, 215, 175, 110, 255}},
      {"RGRE", {255, 25, 70, 105, 160, 40, 80, 145, 255}},
      {"VGA", {15, 4, 2, 14, 1, 12, 3, 5, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setvlt(c.name);
    EXPECT_EQ(named(), c.want);
    EXPECT_EQ(g_cycles.icyclr[1], c.want[0]);
    EXPECT_EQ(g_cycles.icyclr[8], c.want[7]);
    EXPECT_EQ(g_cycles.icyclr[9], c.want[0]);
    // The curve colours repeat the first eight names from index 1: (30 - 1) % 8 is 5, hence
    // want[5]. The ninth name is not part of the cycle.
    EXPECT_EQ(g_cycles.icyclr[30], c.want[5]);
  }
}

// Device 301 gets the small table whatever name is passed, so the mode is 0 and entry 100 is
// untouched.
TEST_F(Tables, PrinterUsesTheSmallTable) {
  g_ivray.idevic = 301;
  setvlt("RAIN");
  EXPECT_EQ(g_ivray.ivltmd, 0);
  EXPECT_EQ(named()[0], 1);
  EXPECT_EQ(g_cycles.ivltab[2], 0xFF0000);
  EXPECT_EQ(g_cycles.ivltab[100], 1100);
}

// A set ivltkp makes one setvlt call skip the colour entries and clears itself; the second call
// then writes entry 138.
TEST_F(Tables, UserTableFromBeforeThePlotIsKeptOnce) {
  g_ivray.ivltkp = 1;
  setvlt("RAIN");
  EXPECT_EQ(g_ivray.ivltkp, 0);
  EXPECT_EQ(g_cycles.ivltab[138], 1138);
  EXPECT_EQ(named()[2], 138);  // the names follow the table asked for
  setvlt("RAIN");
  EXPECT_EQ(g_cycles.ivltab[138], 0x00FF00);
}

// With iscren at 2, entry 0 and the foreground entry trade black and white on device 701.
TEST_F(Tables, ReversedScreenOnDrawingDevices) {
  g_ivray.iscren = 2;
  struct Case {
    int dev;
    const char *name;
    int32_t want0, wantfg;
    int fg;
  } cases[] = {
      {701, "RAIN", 0xFFFFFF, 0x000000, 255},
      {701, "SMAL", 0xFFFFFF, 0x000000, 1},
      {701, "VGA", 0xFFFFFF, 0x000000, 15},
      {201, "RAIN", 0x000000, 0xFFFFFF, 255},  // a metafile keeps the table as it is
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(c.dev));
    g_ivray.idevic = c.dev;
    g_ivray.icurcl = c.fg;  // the metafile then writes no colour item
    setvlt(c.name);
    EXPECT_EQ(g_cycles.ivltab[0], c.want0);
    EXPECT_EQ(g_cycles.ivltab[c.fg], c.wantfg);
  }
}

// setvlt refuses level 0, the level at which setpag works. Mode and entries stay those of GREY
// after both refusals.
TEST_F(Tables, UnknownTableOrLevelChangesNothing) {
  setvlt("GREY");
  MessageCapture cap;
  setvlt("BLUE");
  g_ivray.nlevel = 0;
  setvlt("RAIN");
  EXPECT_EQ(g_ivray.ivltmd, 3);
  EXPECT_EQ(g_cycles.ivltab[1], 0x010101);
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in setvlt!   (BLUE)\n"
            " <<<< Warning   3: Incorrect level in setvlt!   (   0)\n");
}

// korini itself loads reversed grey here, giving white at 0 and black at 255 without a setvlt
// call.
TEST(TablesOnPaper, PostScriptOnWhitePaperStartsWithReversedGrey) {
  TempDir dir;
  jqqlev(0, 3, "setup");
  g_ivray.nlevel = 0;
  metafl("POST");
  setfil("vlt.ps");
  testing::internal::CaptureStdout();
  korini();
  EXPECT_EQ(g_ivray.ivltmd, 6);
  EXPECT_EQ(g_cycles.ivltab[0], 0xFFFFFF);
  EXPECT_EQ(g_cycles.ivltab[255], 0x000000);
  EXPECT_EQ(g_ivray.icurcl, 255);
  // The small table on paper: white background, black foreground.
  setvlt("SMAL");
  EXPECT_EQ(g_cycles.ivltab[0], 0xFFFFFF);
  // Only entries 0 and 1 are exchanged compared with the screen version; red stays at 2.
  EXPECT_EQ(g_cycles.ivltab[1], 0x000000);
  EXPECT_EQ(g_cycles.ivltab[2], 0xFF0000);
  EXPECT_EQ(g_ivray.icurcl, 1);
  // Grey and the rainbow draw with colour 0 on paper.
  setvlt("GREY");
  EXPECT_EQ(g_ivray.icurcl, 0);
  setvlt("RAIN");
  EXPECT_EQ(g_ivray.icurcl, 0);
  // The plot is ended before the file is read back.
  korfin();
  testing::internal::GetCapturedStdout();
  // Every colour selection wrote its colour command.
  const std::string ps = slurp("vlt.ps");
  EXPECT_NE(ps.find("  0   0   0 f "), std::string::npos);
}

}  // namespace
