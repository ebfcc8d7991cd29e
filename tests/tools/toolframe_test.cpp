// The tool frame: value splitter, blank remover, shell quoting.
#include "toolframe.h"

#include <gtest/gtest.h>

#include <string>

TEST(Qqgval, SplitsCommaSeparatedValues) {
  double v[3] = {0, 0, 0};
  EXPECT_EQ(qqgval("12,5", v, 2), 0);
  EXPECT_DOUBLE_EQ(v[0], 12.0);
  EXPECT_DOUBLE_EQ(v[1], 5.0);
  EXPECT_EQ(qqgval("1,2,3", v, 2), 0);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 2.0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(qqgval("12", v, 2), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " <<<< Syntax error in 12\n");
}

TEST(Delblk, CutsTrailingBlanksAndNewlines) {
  char a[] = "abc  \n";
  delblk(a);
  EXPECT_STREQ(a, "abc");
  char b[] = "   ";
  delblk(b);
  EXPECT_STREQ(b, "");
}

TEST(ShellQuote, QuotesEveryWordAndProtectsLeadingDash) {
  EXPECT_EQ(shell_quote("plot.psc"), "'plot.psc'");
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote("-rf"), "'./-rf'");
  EXPECT_EQ(shell_quote(""), "''");
}
