// Output selection, version names, installation files, usage log and the
// protocol box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "tmpdir.h"

namespace {

// Creates the file or empties an existing one, then writes a single character.
void touch(const std::string &name) { std::ofstream(name) << "x"; }

// The file line of the protocol box, left-aligned in 58 characters.
std::string padded(const std::string &s) { return s + std::string(58 - s.size(), ' '); }

class Metafl : public ::testing::Test {
 protected:
  // The level check comes first because its first call applies the presets. The level is then set
  // to 0, as metafl is refused in an open plot. The fixture has no directory of its own; tests
  // that write files create a TempDir.
  void SetUp() override {
    jqqlev(0, 3, "setup");
    g_ivray.nlevel = 0;
  }
};

// Keywords count in any case and by their first four characters, so "postscript" selects POST.
// XWI1 to XWI5 run from code 75 to 79, while MET1 and MET5 share 80 with XWND but keep their own
// name for the box.
TEST_F(Metafl, KeywordsSelectTheirDevices) {
  struct Case {
    const char *key;
    int code;
    const char *shown;
  } cases[] = {
      {"VORM", 201, "VORM"}, {"cgm", 211, "CGM"},         {"KYOC", 301, "KYOC"},
      {"hpgl", 401, "HPGL"}, {"HPA4", 402, "HPA4"},       {"HPA3", 403, "HPA3"},
      {"HPA2", 404, "HPA2"}, {"HPA1", 405, "HPA1"},       {"TEKT", 151, "TEKT"},
      {"VT34", 103, "VT34"}, {"LN03", 161, "LN03"},       {"post", 501, "POST"},
      {"PSCL", 502, "PSCL"}, {"XWIN", 75, "XWIN"},        {"XWI1", 75, "XWI1"},
      {"XWI5", 79, "XWI5"},  {"XWND", 80, "XWND"},        {"TIFF", 601, "TIFF"},
      {"IMAG", 602, "IMAG"}, {"VIRT", 603, "VIRT"},       {"met5", 80, "MET5"},
      {"MET1", 80, "MET1"},  {"postscript", 501, "POST"},
  };
  for (const Case &c : cases) {
    // Cleared before each call, so that the check below shows this call has set it.
    g_ivray.imetfl = 0;
    metafl(c.key);
    EXPECT_EQ(g_ivray.idevic, c.code) << c.key;
    EXPECT_STREQ(g_control.cmetfl, c.shown) << c.key;
    EXPECT_EQ(g_ivray.imetfl, 1);
  }
}

TEST_F(Metafl, ConsoleWithoutDisplayIsTheTektronixTerminal) {
  unsetenv("DISPLAY");
  metafl("CONS");
  EXPECT_EQ(g_ivray.idevic, 101);
  EXPECT_STREQ(g_control.cmetfl, "CONS");
}

TEST_F(Metafl, UnknownKeywordOrLevelChangesNothing) {
  metafl("CGM");
  // metafl sets the message stream back to standard output first.
  testing::internal::CaptureStdout();
  // MET needs a valid digit: MET1 and MET5 are accepted above, but neither MET0 nor the bare MET.
  // The device chosen before stays in force.
  metafl("MET0");
  metafl("MET");
  std::fflush(stdout);
  EXPECT_EQ(g_ivray.idevic, 211);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " <<<< Warning   2: Incorrect parameter in metafl!   (MET0)\n"
            " <<<< Warning   2: Incorrect parameter in metafl!   (MET)\n");
  g_ivray.nlevel = 1;
  testing::internal::CaptureStdout();
  metafl("POST");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_ivray.idevic, 211);
  g_ivray.nlevel = 0;
}

TEST_F(Metafl, VersionNames) {
  TempDir dir;
  // 60 characters and the terminating zero, the longest file name the library handles.
  char buf[61];
  std::strcpy(buf, "korval.psc");
  gfilnn(buf);
  EXPECT_STREQ(buf, "korval.psc");  // no such file: the name stays
  touch("korval.psc");
  gfilnn(buf);
  EXPECT_STREQ(buf, "korval_1.psc");
  // With _1 to _9 taken, the number needs two digits. The base then gives up a letter, so that
  // korva_10 keeps to eight characters just as korval_1 does.
  for (int n = 1; n <= 9; ++n) touch("korval_" + std::to_string(n) + ".psc");
  std::strcpy(buf, "korval.psc");
  gfilnn(buf);
  EXPECT_STREQ(buf, "korva_10.psc");
  // Short bases stay whole; the extension starts at the first point of the
  // file name, not of the directory.
  mkdir("sub.d", 0755);
  touch("sub.d/ab");
  std::strcpy(buf, "sub.d/ab");
  gfilnn(buf);
  EXPECT_STREQ(buf, "sub.d/ab_1");
  touch("a.b.c");
  std::strcpy(buf, "a.b.c");
  gfilnn(buf);
  EXPECT_STREQ(buf, "a_1.b.c");
}

TEST_F(Metafl, AnUnreadableFileCountsAsExisting) {
  TempDir dir;
  touch("korval.met");
  // Without any permission the file cannot be opened for reading by an ordinary user. A search
  // that took a failed open for a missing file would return korval.met and not the next version.
  chmod("korval.met", 0);
  char buf[61] = "korval.met";
  gfilnn(buf);
  EXPECT_STREQ(buf, "korval_1.met");
}

TEST_F(Metafl, OverwriteModeRemovesTheOldFile) {
  TempDir dir;
  touch("korval.met");
  // Mode 1 keeps the name and deletes the old file instead of counting up. It is set back below
  // because the mode is global.
  g_ivray.iflmod = 1;
  char buf[61] = "korval.met";
  gfilnn(buf);
  g_ivray.iflmod = 0;
  EXPECT_STREQ(buf, "korval.met");
  EXPECT_FALSE(file_exists("korval.met"));
}

TEST_F(Metafl, StopsEndTheProcessWithStatus1) {
  TempDir dir;
  touch("korval.met");
  // The block runs in a child process, so mode 2 and the exit do not reach the other tests.
  EXPECT_EXIT(
      {
        g_ivray.iflmod = 2;
        char buf[61] = "korval.met";
        gfilnn(buf);
      },
      ::testing::ExitedWithCode(1), "");
  // The messages of the stop, on standard output.
  FILE *out = std::tmpfile();
  // EXPECT_EXIT looks only at standard error. The child therefore puts the temporary file in place
  // of standard output, and the parent reads it afterwards.
  EXPECT_EXIT(
      {
        dup2(fileno(out), 1);
        g_ivray.iflmod = 2;
        char buf[61] = "korval.met";
        gfilnn(buf);
      },
      ::testing::ExitedWithCode(1), "");
  // Parent and child share one file position, which the child's output has moved to the end.
  std::rewind(out);
  // The zeros and the byte left free in fread keep the text terminated.
  char text[200] = {};
  std::fread(text, 1, sizeof text - 1, out);
  std::fclose(out);
  EXPECT_STREQ(text, "<<<< STOP in KORINI <<<<\nFile: korval.met existiert!\n");

  // A version name longer than 60 characters is never cut.
  const std::string dirname(52, 'd');
  mkdir(dirname.c_str(), 0755);
  touch(dirname + "/ab.psc");
  EXPECT_EXIT(
      {
        char buf[61];
        std::snprintf(buf, sizeof buf, "%s/ab.psc", dirname.c_str());
        gfilnn(buf);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Metafl, InstallationFiles) {
  TempDir dir;
  mkdir("map", 0755);
  touch("map/bdta3.dat");
  touch("device.dat");
  // Number 3 opens map/bdta3.dat and 19 opens device.dat, both below the directory named by
  // KORVAL. The caller owns the stream and closes it.
  FILE *fp = sopnfl(3);
  ASSERT_NE(fp, nullptr);
  std::fclose(fp);
  fp = sopnfl(19);
  ASSERT_NE(fp, nullptr);
  std::fclose(fp);
  {
    MessageCapture cap;
    EXPECT_EQ(sopnfl(4), nullptr);
    EXPECT_EQ(cap.text(), " <<<< Warning: Open error in " + dir.path() + "/map/bdta4.dat!\n");
  }
  // Numbers outside the table, here 20 and 0, give a null pointer.
  EXPECT_EQ(sopnfl(20), nullptr);
  EXPECT_EQ(sopnfl(0), nullptr);
  unsetenv("KORVAL");
  testing::internal::CaptureStdout();
  EXPECT_EQ(sopnfl(19), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "<<<< The environment KORVAL is not defined!\n");
}

TEST_F(Metafl, UsageLogOncePerRun) {
  TempDir dir;
  // The two control characters are dropped from the name, so that a tab or the like cannot upset
  // the columns: "annb" remains, filled to 12 characters.
  setenv("LOGNAME", "ann\x01\tb", 1);
  korlog("drv");
  // The second call adds nothing; the length check below would fail with another line.
  korlog("c");
  const std::string log = slurp("korval.log");
  // "%-12s %8s  %8s %4.1f  %s"
  ASSERT_EQ(log.size(), 12u + 1 + 8 + 2 + 8 + 1 + 4 + 2 + 3 + 1) << log;
  EXPECT_EQ(log.substr(0, 13), "annb         ");
  // The name and a blank take 13 characters, so the date stands at 13 to 20 and the time at 23 to
  // 30, with its first colon at 25.
  EXPECT_EQ(log.substr(13, 10), std::string(dddate()) + "  ");
  EXPECT_EQ(log[25], ':');
  EXPECT_EQ(log.substr(31), "  6.3  drv\n");
}

TEST(UsageLog, NoneSwitchesTheLogOff) {
  TempDir dir;
  // Given before the first entry, "none" uses up the run's one entry without writing it, so the
  // call with "c" leaves no file either.
  korlog("none");
  korlog("c");
  EXPECT_FALSE(file_exists("korval.log"));
}

TEST(UsageLog, AFailedOpenIsTriedAgain) {
  TempDir dir;
  setenv("KORVAL", (dir.path() + "/missing").c_str(), 1);
  // The directory does not exist, so nothing is written, and the failure must not count as the
  // run's entry. The later call succeeds and logs its own "c".
  korlog("gif");
  EXPECT_FALSE(file_exists("missing/korval.log"));
  setenv("KORVAL", dir.path().c_str(), 1);
  unsetenv("LOGNAME");
  korlog("c");
  const std::string log = slurp("korval.log");
  // Without LOGNAME the name field stays blank: 12 characters and the separating blank.
  EXPECT_EQ(log.substr(0, 13), std::string(13, ' '));
  EXPECT_EQ(log.substr(log.size() - 8), " 6.3  c\n");
}

TEST(Clock, DateAndTimeTexts) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char want[40];
  // tm_mon counts from 0, and the year is shown with two digits.
  std::snprintf(want, sizeof want, "%02d.%02d.%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100);
  EXPECT_STREQ(dddate(), want);
  const std::string time = ddtime();
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  EXPECT_EQ(getver(), 6.3f);
  EXPECT_EQ(getplv(), 3);
}

TEST_F(Metafl, ProtocolBox) {
  MessageCapture cap;
  g_ivray.iunmsg = 6;
  g_ivray.nplvec = 1234;
  g_ivray.nwarns = 5;
  std::strcpy(g_control.cpagnm, "DA4L");
  std::strcpy(g_control.cmetfl, "POST");
  std::strcpy(g_control.cflnam, "korval.psc");
  dprcol(1);
  const std::string date = dddate();
  std::string box = cap.text();
  // The time may have moved on by a second: mask it.
  const size_t tpos = box.find("Time    : ");
  ASSERT_NE(tpos, std::string::npos);
  // "Time    : " has 10 characters, and the time after it 8.
  box.replace(tpos + 10, 8, "hh:mm:ss");
  EXPECT_EQ(box,
            "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<"
            "\n <<                END OF KORVAL / VERSION  6.3 C                <<"
            "\n <<  Date    : " +
                date +
                "   Time    : hh:mm:ss   Pageformat: DA4L  <<"
                "\n <<  Vectors : 1234       Warnings: 5          Fileformat: POST  <<"
                "\n <<  " +
                padded("Metafile: korval.psc") +
                "  <<"
                "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n"
                "\n");
  MessageCapture cap2;
  // With argument 2 the file field stays empty, although cflnam still holds a name.
  dprcol(2);
  EXPECT_NE(cap2.text().find(" <<  " + padded("Metafile: ") + "  <<"), std::string::npos);
  MessageCapture cap3;
  // With the message unit at 0 the whole box is suppressed.
  g_ivray.iunmsg = 0;
  dprcol(1);
  EXPECT_EQ(cap3.text(), "");
}

}  // namespace
