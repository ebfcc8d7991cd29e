// The tool frame: help printer, version box, value splitter, colour-table
// reader, blank remover, device-record walker, shell quoting.
#include "toolframe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korval.h"
#include "tool_run.h"

namespace {

using tooltest::Install;
using tooltest::slurp;
using tooltest::spit;

// Starts with the newline that ends the previous output. The two newlines expected after the
// prompt are not part of it, so tests append "\n\n" themselves.
const std::string kPrompt = "\nPress RETURN to continue ... ";

using tooltest::lines_of;

// prthdr(chdr) with standard input read from a file holding input; returns
// what it printed and, through rest, what it left unread on standard input.
std::string help_of(const char *chdr, const std::string &input = "", std::string *rest = nullptr) {
  // The file goes to the current directory, so the caller needs a live Install.
  spit("stdin.txt", input);
  // Reopening replaces the stream of the whole process and drops what an earlier call left
  // buffered, so each call starts at the first byte of its own input. Standard input stays
  // redirected afterwards.
  EXPECT_NE(std::freopen("stdin.txt", "r", stdin), nullptr);
  testing::internal::CaptureStdout();
  prthdr(chdr);
  const std::string out = testing::internal::GetCapturedStdout();
  // Reading on through stdio also returns bytes that are buffered but not yet consumed; a raw read
  // of descriptor 0 would miss them.
  if (rest) {
    rest->clear();
    int c;
    while ((c = std::getchar()) != EOF) rest->push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace

TEST(Prthdr, PrintsTheMarkedLinesOfEverySectionOfTheName) {
  Install inst;
  // Overwrites the copy of the shipped file that Install made, so the expected text depends on the
  // fixture only.
  spit("device.dat", slurp(std::string(tooltest::kFixtures) + "/cli/help.dat"));
  // The header lines are not printed; an unmarked line is skipped; "/*"
  // alone and "/* abc" with trailing blanks are short lines that end a
  // section; a second section of the same name is printed too.
  EXPECT_EQ(help_of("/KORDRV"),
            "\n"
            "   /*  first line of the first section                           */\n"
            "   /*  second line of the first section                          */\n"
            "   /*  third line, in the second section                         */\n");
  EXPECT_EQ(help_of("/KORXYZ"),
            "\n   /*  a line of the other section                               */\n");
  // A name without a section still gives the leading newline, and no error message.
  EXPECT_EQ(help_of("/KORNON"), "\n");
}

TEST(Prthdr, AsksForReturnBeforeEach23rdLine) {
  // The expected number of prompts is lines / 23 rounded down: 45 lines give one, 46 give two.
  struct Case {
    int lines;
    int prompts;
  };
  for (const Case c : {Case{22, 0}, Case{23, 1}, Case{45, 1}, Case{46, 2}}) {
    SCOPED_TRACE(c.lines);
    Install inst;
    std::string dat = "/KORDRV\n", want = "\n";
    for (int i = 1; i <= c.lines; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "/*  help line %02d of the section  */\n", i);
      dat += line;
      if (i % 23 == 0) want += kPrompt + "\n\n";
      want += std::string("   ") + line;
    }
    spit("device.dat", dat + "\n");
    std::string rest;
    // Three answers are offered although at most two are used, so reading too much shows up in
    // rest.
    EXPECT_EQ(help_of("/KORDRV", "one\ntwo\nthree\n", &rest), want);
    // Each prompt reads one line from standard input.
    const std::vector<std::string> left = {"one\ntwo\nthree\n", "two\nthree\n", "three\n"};
    EXPECT_EQ(rest, left[c.prompts]);
  }
}

TEST(Prthdr, WithoutTheDeviceFileSaysKorvalIsNotDefined) {
  Install inst;
  const std::string dir = inst.path();
  // Neither failure prints the leading newline of a successful call. An unset variable gives the
  // same message twice, a wrong directory the open error and then that message once.
  unsetenv("KORVAL");
  EXPECT_EQ(help_of("/KORDRV"),
            "<<<< The environment KORVAL is not defined!\n"
            "<<<< The environment KORVAL is not defined!\n");
  setenv("KORVAL", (dir + "/nowhere").c_str(), 1);
  EXPECT_EQ(help_of("/KORDRV"), " <<<< Warning: Open error in " + dir +
                                    "/nowhere/device.dat!\n"
                                    "<<<< The environment KORVAL is not defined!\n");
  // The environment belongs to the whole process, so the value is put back before the test ends.
  setenv("KORVAL", dir.c_str(), 1);
}

TEST(ShippedDeviceFile, EveryHelpSectionPrintsWholeAndNoLineIsTooLong) {
  Install inst;
  const std::vector<std::string> file = lines_of(slurp("device.dat"));
  // Install ignores a failed copy of device.dat; without this check the loops below would have
  // nothing to test and would pass.
  ASSERT_FALSE(file.empty());
  for (size_t i = 0; i < file.size(); ++i) {
    EXPECT_LE(file[i].size(), 79u) << "line " << i + 1 << ": " << file[i];
  }
  // Every section is meant to be the "/*" lines that follow its header.
  std::map<std::string, std::vector<std::string>> sections;
  // The key is the seven characters of "/KOR" and three more. Sections of the same name are joined
  // in file order, as prthdr prints them.
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i].compare(0, 4, "/KOR") != 0) continue;
    std::vector<std::string> &s = sections[file[i].substr(0, 7)];
    for (size_t j = i + 1; j < file.size() && file[j].compare(0, 2, "/*") == 0; ++j) {
      s.push_back(file[j]);
    }
  }
  ASSERT_TRUE(sections.count("/KORDRV"));
  for (const auto &[name, want] : sections) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(want.empty());
    std::string out = help_of(name.c_str(), std::string(10, '\n'));
    // Must stop the test on empty output, because out.substr(1) below would throw.
    ASSERT_EQ(out.substr(0, 1), "\n");
    // Removes each prompt with its two newlines. The line before it keeps its own newline, so the
    // help lines join up again as if never interrupted.
    for (size_t p; (p = out.find(kPrompt + "\n\n")) != std::string::npos;) {
      out.erase(p, kPrompt.size() + 2);
    }
    std::vector<std::string> got;
    for (const std::string &l : lines_of(out.substr(1))) {
      ASSERT_EQ(l.substr(0, 3), "   ");
      got.push_back(l.substr(3));
    }
    EXPECT_EQ(got, want);
  }
}

TEST(Prtver, FramesTheProgramAndVersionIn63Columns) {
  char version[16];
  std::snprintf(version, sizeof version, "%4.1f", static_cast<double>(getver()));
  for (const std::string name : {"KORDRV", "KORTIF"}) {
    testing::internal::CaptureStdout();
    prtver(name.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string frame = "     +" + std::string(56, '-') + "+";
    std::string inner = "     |  " + name + ", Version " + version;
    // Pads to 62 columns before the closing bar, whatever the length of the version. For KORDRV
    // and a version of four characters the text is 28 long and gets 34 blanks. The subtraction is
    // unsigned, so the text must not exceed 62.
    inner += std::string(62 - inner.size(), ' ') + "|";
    EXPECT_EQ(out, "\n" + frame + "\n" + inner + "\n" + frame + "\n\n");
    EXPECT_EQ(frame.size(), 63u);
    EXPECT_EQ(inner.size(), 63u);
  }
}

TEST(Qqgval, SplitsCommaSeparatedValues) {
  double v[3] = {0, 0, 0};
  EXPECT_EQ(qqgval("12,5", v, 2), 0);
  EXPECT_DOUBLE_EQ(v[0], 12.0);
  EXPECT_DOUBLE_EQ(v[1], 5.0);
  // Surplus values are no error: only the two asked for are checked, and the 3 is ignored.
  EXPECT_EQ(qqgval("1,2,3", v, 2), 0);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 2.0);
  // Text counts as a zero, not as a syntax error. v[0] still holds 1 from the call before, so the
  // 0 proves that it was stored.
  EXPECT_EQ(qqgval("abc", v, 1), 0);
  EXPECT_DOUBLE_EQ(v[0], 0.0);
  testing::internal::CaptureStdout();
  // Too few values is the case that fails, with a message on standard output.
  EXPECT_EQ(qqgval("12", v, 2), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " <<<< Syntax error in 12\n");
}

TEST(Qqsvlt, ReadsUpTo256RecordsOfThreeNumbers) {
  Install inst;
  std::string table;
  // Each record is spread over two lines, which shows that the reader counts numbers and not
  // lines.
  for (int i = 0; i < 256; ++i) table += std::to_string(i / 255.0) + " 0.5\n0.25\n";
  // The expected result is 0 for success, 1 for a file that cannot be opened and 2 for too many
  // records; nentry -1 marks the file that is not created.
  struct Case {
    std::string name, content;
    int result, nentry;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"full.vlt", table, 0, 256, ""},
      {"over.vlt", table + "1 1 1\n", 2, 256, " <<<< Too many records in over.vlt!\n"},
      {"empty.vlt", "", 0, 0, ""},
      // Text that is no number stops the reader, so every read counts.
      {"text.vlt", "1 0 0\nred green blue\n", 2, 256, " <<<< Too many records in text.vlt!\n"},
      {"missing.vlt", "", 1, -1, " <<<< Open error in missing.vlt!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.nentry >= 0) spit(c.name, c.content);
    ColourTable t{};
    // A value no read produces, so the missing file can be seen to leave nentry untouched.
    t.nentry = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(qqsvlt(c.name.c_str(), t), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(t.nentry, c.nentry);
  }
  // Relies on full.vlt written by the loop above. Entry 255 is the last one, with red 255 / 255 =
  // 1.
  ColourTable t{};
  ASSERT_EQ(qqsvlt("full.vlt", t), 0);
  EXPECT_FLOAT_EQ(t.xred[255], 1.0f);
  EXPECT_FLOAT_EQ(t.xgreen[17], 0.5f);
  EXPECT_FLOAT_EQ(t.xblue[17], 0.25f);
}

TEST(Delblk, CutsTrailingBlanksAndNewlines) {
  char a[] = "abc  \n";
  delblk(a);
  EXPECT_STREQ(a, "abc");
  // Nothing but blanks must end as an empty string, with the cut stopping at the start of the
  // buffer.
  char b[] = "   ";
  delblk(b);
  EXPECT_STREQ(b, "");
  // The std::string overload; leading and inner blanks stay, and a mixed tail of blanks and
  // newlines goes as a whole.
  std::string c = " a b \n\n ";
  delblk(c);
  EXPECT_EQ(c, " a b");
}

TEST(WalkDevices, ReadsFourLineRecordsOrTheFrontEndsNameList) {
  const std::string dat =
      "! comment\n"
      "/KORDRV help\n"
      "   indented line outside a record\n"
      "PS A     first record\n"
      "POST 2100 2970   \n"
      " lpr %\n"
      "lpr -r %\n"
      "NEXT\n"
      "HPGL\n"
      "plot %\n"
      "plot %\n"
      "\n"
      "-\n"
      "ONE\n"
      "-\n"
      "LAST\n"
      "KYOC\n"
      "kyo %\n"
      "kyo %\n";
  struct Case {
    DeviceFileOptions opt;
    std::vector<std::string> want;  // name|emulation|cmd1|cmd2|line
  };
  // With four-line records, the first option chooses between the name up to its first blank, "PS",
  // and the first six characters, "PS A  ". With the second option off, the whole line is the name
  // and the other fields stay empty.
  const std::vector<Case> cases = {
      {{true, true},
       {"PS|POST 2100 2970| lpr %|lpr -r %|4", "NEXT|HPGL|plot %|plot %|8",
        "LAST|KYOC|kyo %|kyo %|16"}},
      {{false, true},
       {"PS A  |POST 2100 2970| lpr %|lpr -r %|4", "NEXT|HPGL|plot %|plot %|8",
        "LAST|KYOC|kyo %|kyo %|16"}},
      // The front end's list: every line after a "-" or at the start names
      // an entry; only "-" ends one.
      {{false, false}, {"PS A     first record||||4", "ONE||||14", "LAST||||16"}},
  };
  for (const Case &c : cases) {
    std::FILE *fp = fmemopen(const_cast<char *>(dat.data()), dat.size(), "r");
    ASSERT_NE(fp, nullptr);
    std::vector<std::string> got;
    EXPECT_EQ(walk_devices(fp, c.opt,
                           [&](const DeviceRecord &r) {
                             got.push_back(r.name + "|" + r.emulation + "|" + r.cmd1 + "|" +
                                           r.cmd2 + "|" + std::to_string(r.line));
                             // Returning false lets the walk go on to the end of the file, hence
                             // the result done.
                             return false;
                           }),
              DeviceScan::done);
    std::fclose(fp);
    EXPECT_EQ(got, c.want);
  }
  // One character over the limit of 80, on the second line, so that the reported line number is
  // checked too.
  const std::string longer = "NAME\n" + std::string(81, 'x') + "\n";
  std::FILE *fp = fmemopen(const_cast<char *>(longer.data()), longer.size(), "r");
  testing::internal::CaptureStdout();
  EXPECT_EQ(walk_devices(fp, {}, [](const DeviceRecord &) { return false; }), DeviceScan::too_long);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " <<<< Line 2 of device.dat is longer than 80 characters!\n");
  std::fclose(fp);
}

TEST(ShellQuote, QuotesEveryWordAndProtectsLeadingDash) {
  EXPECT_EQ(shell_quote("plot.psc"), "'plot.psc'");
  // A single quote cannot be escaped inside single quotes: the word is closed, a backslash and
  // quote follow, and a new quoted part opens.
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  // Quotes alone would not stop a program from taking the word as an option; "./" names the same
  // file without the leading dash.
  EXPECT_EQ(shell_quote("-rf"), "'./-rf'");
  // Without the quotes an empty word would vanish from the command line and shift the arguments
  // after it.
  EXPECT_EQ(shell_quote(""), "''");
}
