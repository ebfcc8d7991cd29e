// korprv on sources that are not tidy FORTRAN: hostile bytes, long lines,
// unterminated strings, full tables, long names and files. They are made by
// the tests, since they are not valid FORTRAN 77.
#include <gtest/gtest.h>

#include <string>

#include "korprv_run.h"

namespace {

using namespace korprv_test;

// The directory lives until the return, after the output has been collected, so callers get only
// text and status. Entries of extra follow the file name on the command line.
RunResult check_source(const std::string &src, const std::vector<std::string> &extra = {}) {
  TempDir dir;
  write_file(dir / "src.f", src);
  std::vector<std::string> args{"src.f"};
  args.insert(args.end(), extra.begin(), extra.end());
  return korprv(dir.path(), args);
}

// korprv echoes a record as one blank and 72 columns. s must not be longer than 72, because the
// unsigned subtraction would wrap around.
std::string line72(const std::string &s) { return " " + s + std::string(72 - s.size(), ' '); }

// The User line shows the types found in the call, the Correct line those of the table: 3.6 is X
// where HEIGHT takes I.
const std::string kHeightReal =
    "      User   :  CALL HEIGHT (X)                                        \n"
    "      Correct:  CALL HEIGHT (I)                          \n";

TEST(KorprvRobust, LastStatementWithoutEndAndNewlineIsExamined) {
  RunResult r = check_source("      CALL HEIGHT (3.6)");
  // The record number is right-justified in five columns after a blank, and the total follows an
  // empty line.
  EXPECT_EQ(r.out, " <<<< Incorrect CALL in record     1!\n" + line72("      CALL HEIGHT (3.6)") +
                       "\n" + kHeightReal + "\n  ****     1 errors detected! ****  \n");
  EXPECT_EQ(r.status, 0);
}

TEST(KorprvRobust, ContinuationBeforeAnyInitialLineIsItsOwnFirstRecord) {
  // The comment line counts as record 1, so the line with the mark in column 6 is record 2.
  RunResult r = check_source("C\n     *CALL HEIGHT (3.6)\n      END\n");
  EXPECT_EQ(r.out, " <<<< Incorrect CALL in record     2!\n" + line72("     *CALL HEIGHT (3.6)") +
                       "\n" + kHeightReal + "\n  ****     1 errors detected! ****  \n");
}

TEST(KorprvRobust, RecordNumbersBeyondFiveColumnsPrintStars) {
  std::string src;
  // The comments push the call to record 100001, whose six digits do not fit the five-column
  // field.
  for (int i = 0; i < 100000; ++i) src += "C\n";
  src += "      CALL HEIGHT (3.6)\n      END\n";
  RunResult r = check_source(src);
  EXPECT_EQ(lines_of(r.out).at(0), " <<<< Incorrect CALL in record *****!");
}

TEST(KorprvRobust, HugeLinesAreCutAtColumn72) {
  // 4 MB after column 72, once with and once without a newline at the end.
  std::string tail(4 << 20, 'Z');
  // The statement has 22 characters and 50 blanks fill it to 72, so the first Z stands in column
  // 73. HEIGHT (36) is correct, hence the empty output.
  std::string first = std::string("      CALL HEIGHT (36)").append(50, ' ');
  // In the second round the file ends inside the long line.
  for (const std::string &end : {std::string("\n      END\n"), std::string()}) {
    RunResult r = check_source(first + tail + end);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(KorprvRobust, BinaryBytesDoNotUpsetTheReader) {
  std::string src;
  unsigned v = 12345;
  for (int i = 0; i < 200000; ++i) {
    // A fixed seed and unsigned wraparound give the same bytes in every run, so a failure can be
    // repeated.
    v = v * 1103515245u + 12345u;
    char c = static_cast<char>((v >> 16) & 0xff);
    // Random newlines are replaced, so that lines begin only where the loop puts them.
    src += c == '\n' ? '\r' : c;
    // Initial lines: a run of continuation lines of garbage ends the reading.
    if (i % 97 == 0) src += "\n      (((((''''";
  }
  RunResult r = check_source(src);
  EXPECT_EQ(r.status, 0);
  // A clean statement after the garbage is still examined.
  r = check_source(src + "\n      CALL HEIGHT (3.6)\n      END\n");
  EXPECT_EQ(r.status, 0);
  // The newline in front of the call ends the last garbage line; without it the call would be part
  // of that line.
  EXPECT_NE(r.out.find("      User   :  CALL HEIGHT (X)"), std::string::npos);
}

TEST(KorprvRobust, UnterminatedStringAndParentheses) {
  RunResult r = check_source(
      "      CALL MESSAG ('ABC, NX, NY)\n"
      "      CALL CURVE ((((((((X, Y, N\n"
      "      CALL HEIGHT (\n"
      "      CALL HEIGHT ()\n"
      "      END\n");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> l = lines_of(r.out);
  // A report takes four lines, so four reports fill 16. Index 2 is the User line of the first
  // report and 3 * 4 + 2 = 14 that of the fourth.
  ASSERT_GE(l.size(), 16u);
  // The open string swallows the rest of the statement, NX and NY included, which leaves a single
  // text argument.
  EXPECT_EQ(l[2], "      User   :  CALL MESSAG (C)                                        ");
  EXPECT_EQ(l[14], "      User   :  CALL HEIGHT                                            ");
}

TEST(KorprvRobust, LongArgumentListIsCutToFiftyColumns) {
  std::string call = "      CALL GETMAT (";
  for (int i = 0; i < 25; ++i) call += i ? ",1" : "1";
  RunResult r = check_source(call + ")\n      END\n");
  std::vector<std::string> l = lines_of(r.out);
  ASSERT_GE(l.size(), 4u);
  // Counted from the routine name, the full list would need 8 + 25 + 24 + 1 = 58 columns, so the
  // line breaks off without a closing parenthesis.
  EXPECT_EQ(l[2], "      User   :  CALL GETMAT (I,I,I,I,I,I,I,I,I,I,I,I,I,I,I,I,I,I,I,I,I,");
}

TEST(KorprvRobust, FullVariableTableTakesNoFurtherNames) {
  std::string src = "      PROGRAM FULL\n";
  // 125 lines of eight names declare V1000 to V1999. Each line is 65 columns long and so stays
  // clear of the cut at column 72.
  for (int i = 0; i < 1000; i += 8) {
    src += "      REAL";
    for (int k = 0; k < 8; ++k) src += (k ? ", V" : " V") + std::to_string(1000 + i + k);
    src += "\n";
  }
  src += "      REAL W(10)\n      CALL CURVE (W, W, 1)\n      END\n";
  src += "      SUBROUTINE NEXT\n      REAL W(10)\n      CALL CURVE (W, W, 1)\n      END\n";
  RunResult r = check_source(src);
  std::vector<std::string> l = lines_of(r.out);
  // W did not fit into the first unit's table; the second unit starts empty.
  ASSERT_EQ(l.size(), 6u) << r.out;
  // Without its table entry W is an implicitly typed REAL scalar, hence X instead of XR. The six
  // lines are one report, an empty line and the total, so the second unit adds none.
  EXPECT_EQ(l[2], "      User   :  CALL CURVE  (X,X,I)                                    ");
}

TEST(KorprvRobust, LongFileNamesAreOpened) {
  TempDir dir;
  std::string sub(150, 'd');
  fs::create_directory(dir / sub);
  // The path has 353 characters, but each component stays below the usual limit of 255 for a
  // single name.
  std::string name = sub + "/" + std::string(200, 'n') + ".f";  // more than 255 characters
  write_file(dir / name, "      CALL HEIGHT (3.6)\n      END\n");
  RunResult r = korprv(dir.path(), {name});
  EXPECT_EQ(lines_of(r.out).at(0), " <<<< Incorrect CALL in record     1!");
  EXPECT_EQ(r.status, 0);
  std::string mid = std::string(100, 'm') + ".f";  // beyond 60 characters
  write_file(dir / mid, "      CALL HEIGHT (3.6)\n      END\n");
  // The name is given without its extension, so korprv has to append ".f" to a long name as well.
  r = korprv(dir.path(), {std::string(100, 'm')});
  EXPECT_EQ(lines_of(r.out).at(0), " <<<< Incorrect CALL in record     1!");
}

TEST(KorprvRobust, DirectoryAndEmptyFile) {
  TempDir dir;
  fs::create_directory(dir / "dir.f");
  RunResult r = korprv(dir.path(), {"dir.f"});
  EXPECT_EQ(r.out, " <<<< FILE-Error!\n");
  EXPECT_EQ(r.status, 1);
  write_file(dir / "empty.f", "");
  // An empty file is no error: there is neither a message nor a total line.
  r = korprv(dir.path(), {"empty", "LEVE"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
