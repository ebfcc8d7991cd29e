// Level checks, keyword lookup, range checks and warning lines.
#include <gtest/gtest.h>

#include <string>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"

namespace {

// Provokes warnings and compares their text byte for byte with what reaches the message stream,
// along with return values and the counter g_ivray.nwarns. The tests share the global g_ivray,
// which the fixture puts at level 1, message unit 6 and zero warnings. jqqlev also records the
// routine name that later warnings print, so a test that expects its own name calls it first. A
// MessageCapture has to exist before the warning is provoked.
class Warnings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name given here stays in force until another jqqlev call: KeywordLookup expects "in
    // setup!" for that reason. The fields are assigned after this call so that its presets cannot
    // replace them.
    jqqlev(0, 3, "setup");  // presets done, message unit 6
    g_ivray.nlevel = 1;
    g_ivray.iunmsg = 6;
    g_ivray.nwarns = 0;
  }
  void TearDown() override { g_ivray.nlevel = 0; }
};

TEST_F(Warnings, PrintingFormsWriteTheirExactLines) {
  MessageCapture cap;
  jqqlev(1, 3, "korfin");
  warnin(2);
  warni1(53, 7);
  warnc1(18, "x");
  // The warning number is right-aligned in three columns and an integer argument in four, so 7
  // prints as "(   7)"; a string argument is printed unpadded.
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in korfin!\n"
            " <<<< Warning  53: Not enough memory in korfin!   (   7)\n"
            " <<<< Warning  18: Incorrect character after the eushft operator in korfin!   (x)\n");
  EXPECT_EQ(g_ivray.nwarns, 3);
}

TEST_F(Warnings, WrongLevelGivesWarning3WithTheLevel) {
  MessageCapture cap;
  g_ivray.nlevel = 0;
  EXPECT_EQ(jqqlev(1, 3, "korfin"), 1);
  EXPECT_EQ(cap.text(), " <<<< Warning   3: Incorrect level in korfin!   (   0)\n");
  g_ivray.nlevel = 2;
  // Both limits are inclusive: level 2 passes 2..2, while further down it fails 0..1.
  EXPECT_EQ(jqqlev(2, 2, "graf"), 0);
  EXPECT_EQ(chkini("unit"), 0);
  EXPECT_EQ(jqqlev(0, 1, "page"), 1);
}

TEST_F(Warnings, MessageUnitZeroSilencesButCounts) {
  MessageCapture cap;
  g_ivray.iunmsg = 0;
  warnin(2);
  warni1(2, 5);
  warnc1(2, "abc");
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(g_ivray.nwarns, 3);
}

TEST_F(Warnings, FailingCheckAtLevelZeroSwitchesMessagesBackOn) {
  MessageCapture cap;
  g_ivray.nlevel = 0;
  g_ivray.iunmsg = 0;
  EXPECT_EQ(jqqlev(1, 3, "line"), 1);
  // The unit is restored before the warning is written, otherwise the text expected next would be
  // missing.
  EXPECT_EQ(g_ivray.iunmsg, 6);
  EXPECT_EQ(cap.text(), " <<<< Warning   3: Incorrect level in line!   (   0)\n");
}

TEST_F(Warnings, NumbersOutsideTheTable) {
  MessageCapture cap;
  jqqlev(1, 3, "demo");
  testing::internal::CaptureStdout();
  warnin(59);
  warnin(0);
  std::fflush(stdout);
  // A number without a table entry gives two outputs: a complaint on stdout and the warning
  // itself, with an empty text, on the message stream. Only the latter is counted, hence 2 and not
  // 4.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "<<<< Incorrect parameter in errmes! (  59)\n"
            "<<<< Incorrect parameter in errmes! (   0)\n");
  EXPECT_EQ(cap.text(),
            " <<<< Warning  59:   in demo!\n"
            " <<<< Warning   0:   in demo!\n");
  EXPECT_EQ(g_ivray.nwarns, 2);
}

TEST_F(Warnings, NumbersAbove100UseTheTextSetBefore) {
  MessageCapture cap;
  jqqlev(1, 3, "shield");
  qqserr("Shield store full");
  warni1(101, 12);
  // The text stays for a later warning above 100 as well.
  warnin(102);
  EXPECT_EQ(cap.text(),
            " <<<< Warning 101: Shield store full in shield!   (  12)\n"
            " <<<< Warning 102: Shield store full in shield!\n");
}

// An upper bound below the lower one lifts only the upper limit: with 1..0, 5 passes but 0 still
// fails.
TEST_F(Warnings, RangeCheck) {
  struct Case {
    int v, lo, hi, result;
  } cases[] = {
      {5, 1, 10, 0}, {1, 1, 10, 0}, {10, 1, 10, 0}, {0, 1, 10, 1}, {11, 1, 10, 1},
      {5, 1, 0, 0},  // upper bound below lower: no upper bound
      {0, 1, 0, 1},  {-7, -7, -7, 0}, {1000000, 0, -1, 0},
  };
  for (const Case &c : cases) {
    MessageCapture cap;
    // The counter runs on across the cases, so each one is judged by its increase.
    const int before = g_ivray.nwarns;
    EXPECT_EQ(jqqval(c.v, c.lo, c.hi), c.result) << c.v << " in " << c.lo << ".." << c.hi;
    EXPECT_EQ(g_ivray.nwarns - before, c.result);
    if (c.result) {
      EXPECT_NE(cap.text().find("Warning   2: Incorrect parameter"), std::string::npos);
    }
  }
}

TEST_F(Warnings, KeywordLookup) {
  // Entries are four characters wide, padded with blanks and separated by "+"; the result is the
  // position counted from 1, or 0 for no match. Thus "cgm" gives 4, while "CG" gives 0 because a
  // mere prefix is no match.
  const char *list = "DOWN+FULL+NONE+CGM +PIE +VG  ";
  struct Case {
    const char *key;
    int n;
    int result;
  } cases[] = {
      {"DOWN", 6, 1},  {"full", 6, 2},   {"NoNe", 6, 3},   {"cgm", 6, 4},   {"CGM ", 6, 4},
      {"pie", 6, 5},   {"vg", 6, 6},     {"NONEXT", 6, 3},  // longer words match their first four
      {"CG", 6, 0},    {"PI", 6, 0},     {"", 6, 0},        {"XXXX", 6, 0},
      {"NONE", 2, 0},  // only the first n entries are scanned
      {"DOWN", 0, 0},  {"VG", 9, 6},     // n beyond the string ends the scan
  };
  for (const Case &c : cases) {
    MessageCapture cap;
    EXPECT_EQ(jqqind(list, c.n, c.key), c.result) << "'" << c.key << "' n=" << c.n;
    if (c.result == 0) {
      EXPECT_EQ(cap.text(), std::string(" <<<< Warning   2: Incorrect parameter in setup!   (") +
                                c.key + ")\n");
    } else {
      EXPECT_EQ(cap.text(), "");
    }
  }
}

TEST_F(Warnings, KeywordLookupKeepsNationalBytes) {
  // Only ASCII letters are upper-cased: a national byte never matches its
  // ASCII neighbour.
  const char list[] = "\x84XYZ+AXYZ";
  EXPECT_EQ(jqqind(list, 2, "\x84xyz"), 1);
  // Result 2 shows that the first entry, which differs only in its national byte, was passed over.
  EXPECT_EQ(jqqind(list, 2, "axyz"), 2);
}

}  // namespace
