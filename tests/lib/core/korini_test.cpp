// Whole plots: korini, a line, korfin, and the complete file or terminal
// stream of every file and terminal device, with the protocol box, the
// usage log and several plots in one run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "cgm_walk.h"
#include "core/kernel.h"
#include "tmpdir.h"

namespace {

// ---------------------------------------------------------------------------
// The expected streams, built from the format rules.
// ---------------------------------------------------------------------------

int rnd(float v) { return static_cast<int>(v + 0.5f); }

// Lines of at most 80 characters built from pieces that are never split.
std::string lines_of(const std::vector<std::string> &pieces) {
  // A piece that would take the line past 80 characters starts a new one. The ten 10-character
  // items of the vormix stream therefore give a line of 80 characters and one of 20. The newline
  // is not counted, and an empty list gives an empty string.
  std::string out, line;
  for (const std::string &p : pieces) {
    if (line.size() + p.size() > 80) {
      out += line + "\n";
      line.clear();
    }
    line += p;
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

std::string fmt(const char *f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
std::string fmti(const char *f, int v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// Each coordinate is cut into two 5-bit halves, sent as high y, low y, high x, low x. The added
// offsets mark the kind of byte: 32 for a high half, 96 for low y, 64 for low x. Point (34, 672)
// gives 53, 96, 33, 66. Coordinates must lie in 0 to 1023 to stay in these ranges.
std::string tek10_addr(int x, int y) {
  return {static_cast<char>(32 + y / 32), static_cast<char>(96 + y % 32),
          static_cast<char>(32 + x / 32), static_cast<char>(64 + x % 32)};
}

// The 12-bit form puts the two lowest bits of both coordinates in an extra second byte; the other
// four bytes hold the upper ten bits as in tek10_addr. For (138, 2688) the extra byte is 96 + 4*0
// + 2 = 98, and the full address is 53, 98, 96, 33, 66.
std::string tek12_addr(int x, int y) {
  return {static_cast<char>(32 + y / 128), static_cast<char>(96 + 4 * (y % 4) + x % 4),
          static_cast<char>(96 + (y / 4) % 32), static_cast<char>(32 + x / 128),
          static_cast<char>(64 + (x / 4) % 32)};
}

// Draw bytes of the 10-bit encoder from a to b: only what changed.
std::string tek10_draw(const std::string &a, const std::string &b) {
  std::string out;
  if (b[0] != a[0]) out += b[0];
  // High y and high x share the range 32 to 63, so a new high x must follow a low y byte to be
  // told from a high y. Low y is therefore repeated even if only high x changed. Low x goes out
  // for every point because it ends the address.
  if (b[1] != a[1] || b[2] != a[2]) out += b[1];
  if (b[2] != a[2]) out += b[2];
  out += b[3];
  return out;
}

std::string tek12_draw(const std::string &a, const std::string &b) {
  std::string out;
  if (b[0] != a[0]) out += b[0];
  if (b[1] != a[1]) out += b[1];
  // The extra byte and low y share the range 96 to 127. A changed extra byte must be followed by
  // low y, or it would itself be taken for low y. A changed high x needs low y before it for the
  // same reason as in the 10-bit form.
  if (b[2] != a[2] || b[3] != a[3] || b[1] != a[1]) out += b[2];
  if (b[3] != a[3]) out += b[3];
  out += b[4];
  return out;
}

// The test plot: one line from (100, 150) to (1100, 650) on the default page.
constexpr int X1 = 100, Y1 = 150, X2 = 1100, Y2 = 650, NX = 2969, NY = 2099;

void draw_test_plot() { line(X1, Y1, X2, Y2); }

std::string expected_vormix() {
  // Both axes are divided by the page width, so x runs to 1 and y only to 2099/2969, about 0.707.
  // The y axis is turned over: Y1 = 150 becomes 1949/2969. Each point is followed by its code, 3
  // for the start of the line and 2 for its end.
  const float s = 1.0f / 2969.0f;
  auto item = [](float v) { return fmt("%10.7f", v); };
  std::vector<std::string> items = {
      "99.0000000", "99.0000000", "86.0000000",        item(X1 * s), item((NY - Y1) * s),
      " 3.0000000", item(X2 * s), item((NY - Y2) * s), " 2.0000000", " 9.0000000"};
  return "      29.7      21.0\n" + lines_of(items);
}

std::string expected_hpgl(int dev) {
  // The scale is 4 unless the page would not fit the sheet. Only device 402 falls below that:
  // 10870/2969 is 3.661 and 7600/2099 is 3.621, so X1 = 100 becomes 362. For 403 to 405 both
  // quotients exceed 4 and the cap holds, which gives the same text as 401, with PU400,7796 and
  // PD4400,5796.
  float s = 4.0f;
  if (dev == 402) s = std::min(std::min(10870.0f / NX, 7600.0f / NY), 4.0f);
  if (dev == 403) s = std::min(std::min(15970.0f / NX, 10870.0f / NY), 4.0f);
  if (dev == 404) s = std::min(std::min(21360.0f / NX, 13440.0f / NY), 4.0f);
  if (dev == 405) s = std::min(std::min(30280.0f / NX, 21360.0f / NY), 4.0f);
  return " SP1;\n" +
         lines_of(
             {"SP255;",
              "PU" + std::to_string(rnd(X1 * s)) + "," + std::to_string(rnd((NY - Y1) * s)) + ";",
              "PD" + std::to_string(rnd(X2 * s)) + "," + std::to_string(rnd((NY - Y2) * s)) + ";",
              "PU0,0;"});
}

std::string expected_prescribe() {
  // The height decides here: 2362/2099 is 1.1253, less than 3390/2969 (1.1418) and 300/254
  // (1.1811). The start becomes 113, 169 and the end 1238, 731. Unlike the other formats built
  // here, y is not turned over.
  const float s = std::min(std::min(3390.0f / NX, 2362.0f / NY), 300.0f / 254.0f);
  return lines_of({"!R! UNIT C;SPO L;SLM 0;", "SRM 28.7;STM 0;SBM 20;", "UNIT D;", "MAP ",
                   fmti("%4d,", rnd(X1 * s)), fmti("%4d;", rnd(Y1 * s)), "DAP ",
                   fmti("%4d,", rnd(X2 * s)), fmti("%4d;", rnd(Y2 * s)), "RES;EXIT;"});
}

std::string expected_tek10(bool terminal) {
  // The width decides: 1023/2969 is 0.3446 against 791/2099, 0.3768. The line runs from (34, 672)
  // to (379, 499), and as all four address bytes differ, tek10_draw gives the whole second
  // address.
  const float s = std::min(std::min(1023.0f / NX, 791.0f / NY), 1023.0f / 2969.0f);
  const std::string a = tek10_addr(rnd(X1 * s), rnd((NY - Y1) * s));
  const std::string b = tek10_addr(rnd(X2 * s), rnd((NY - Y2) * s));
  (void)terminal;
  // The literals "\x1b" and "2" stay apart because a hex escape takes every hex digit that
  // follows; joined, they would read as the single escape 1b2.
  return std::string("\x1b\x0c") + "\x1d" + a + tek10_draw(a, b) +
         "\x1b"
         "2" +
         "\n";
}

std::string expected_tek12() {
  // The scale is 4095/2969, about 1.3793, so the line runs from (138, 2688) to (1517, 1999).
  const float s = std::min(std::min(4095.0f / NX, 3071.0f / NY), 4095.0f / 2969.0f);
  const std::string a = tek12_addr(rnd(X1 * s), rnd((NY - Y1) * s));
  const std::string b = tek12_addr(rnd(X2 * s), rnd((NY - Y2) * s));
  return std::string("\x1b[?38h") + "\x1d" + a + tek12_draw(a, b) + "\x1b[?38l" + "\n";
}

// High byte first, in two's complement for negative values: 2 * 100 - 32767 = -32567 gives 0x80,
// 0xC9.
std::string be16(int v) {
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

std::string expected_cgm() {
  std::string f;
  auto bytes = [&f](std::initializer_list<int> b) {
    for (int v : b) f += static_cast<char>(v);
  };
  // The header is built byte by byte. The text is 30 characters and 9 blanks, 39 in all, which is
  // the count byte in front of it; with that byte the parameter is 40 long, the 0x28 before it.
  // Changing the text means changing both lengths.
  bytes({0x00, 0x21, 0x00, 0x00, 0x10, 0x22, 0x00, 0x01, 0x10, 0x5F, 0x00, 0x28, 39});
  f += "CGM BINARY ENCODING ZURM 1.0 0" + std::string(9, ' ');
  bytes({0x11, 0x6E, 0x00, 0x03, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x02, 0x00,
         0x01});
  bytes({0x11, 0x8A, 0x20, 0xC8, 0x80, 0x01, 0x80, 0x01, 0x7F, 0xFF, 0x7F, 0xFF});
  bytes({0x00, 0x61, 0x00, 0x00});
  bytes({0x20, 0xC8, 0x80, 0x01, 0x80, 0x01, 0x7F, 0xFF, 0x7F, 0xFF});
  bytes({0x20, 0x26, 0x00, 0x01, 0x3D, 0x4C, 0xCC, 0xC8});
  bytes({0x00, 0x80});
  // A check on the tables above: a byte lost or added there shows up here and not as an obscure
  // difference in the whole file.
  EXPECT_EQ(f.size(), 104u);
  // The low five bits of an element's first word are its parameter length. Here it is 1, and the
  // 0x00 after the colour 255 fills the parameter up to an even number of bytes.
  bytes({0x50, 0x81, 0xFF, 0x00});  // LINE COLOUR 255
  // A length field of 31 announces that the real length follows in the next word: 8 bytes, two
  // points of two 16-bit coordinates.
  bytes({0x40, 0x3F, 0x00, 0x08});  // POLYLINE of two points
  // Page coordinates are doubled and shifted so that 0 falls on -32767, the lower end of the range
  // written in the header as 0x8001.
  f += be16(2 * X1 - 32767) + be16(2 * (NY - Y1) - 32767) + be16(2 * X2 - 32767) +
       be16(2 * (NY - Y2) - 32767);
  bytes({0x00, 0xA0, 0x00, 0x40});
  // The 124 bytes built so far are filled with blanks to two full blocks of 80.
  f.resize(160, ' ');
  return f;
}

// ---------------------------------------------------------------------------

class Plot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first level check also applies the presets, among them the message stream. It therefore
    // comes before the assignments below, so that the presets cannot undo them.
    jqqlev(0, 3, "setup");
    // Globals outlive a test. A level left at 1 by a plot that was not ended would make metafl
    // refuse the device, and a name given with setfil would be used by the next test instead of
    // korval.
    g_ivray.nlevel = 0;
    g_ivray.isetfl = 0;
    // The VT340 waits for a key at korfin: give it an empty input.
    const int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, 0);
    ::close(fd);
    // The end-of-file mark of an earlier read stays with the stream even when its descriptor is
    // exchanged, so it is cleared as well.
    std::clearerr(stdin);
  }
  // Runs the test plot on a device and returns what appeared on standard
  // output (terminal graphics and the protocol box).
  std::string run(const char *device) {
    // metafl must be called at level 0, before korini. It stands outside the capture, so the
    // returned text begins with what korini writes.
    metafl(device);
    testing::internal::CaptureStdout();
    korini();
    draw_test_plot();
    korfin();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  // As a member it gives each test its own directory. Files left by another test would otherwise
  // make korini choose version names such as korval_1.met.
  TempDir dir_;
};

TEST_F(Plot, EveryFileDeviceWritesItsExactFile) {
  struct Case {
    const char *device;
    const char *file;
    std::string want;
  } cases[] = {
      {"VORM", "korval.met", expected_vormix()},     {"CGM", "korval.cgm", expected_cgm()},
      {"KYOC", "korval.kyo", expected_prescribe()},  {"HPGL", "korval.hpg", expected_hpgl(401)},
      {"HPA4", "korval.hpg", expected_hpgl(402)},    {"HPA3", "korval.hpg", expected_hpgl(403)},
      {"HPA2", "korval.hpg", expected_hpgl(404)},    {"HPA1", "korval.hpg", expected_hpgl(405)},
      {"TEKT", "korval.tek", expected_tek10(false)}, {"LN03", "korval.ln3", expected_tek12()},
  };
  for (const Case &c : cases) {
    // The five HPGL devices share korval.hpg. Without the removal, the second of them would write
    // korval_1.hpg and the comparison would read the old file.
    std::remove(c.file);
    const std::string out = run(c.device);
    EXPECT_EQ(slurp(c.file), c.want) << c.device;
    EXPECT_NE(out.find(std::string("Metafile: ") + c.file), std::string::npos) << out;
    char format[32];
    // The box shows the keyword right-aligned in four characters, so CGM appears with a blank
    // before it.
    std::snprintf(format, sizeof format, "Fileformat: %4s", c.device);
    EXPECT_NE(out.find(format), std::string::npos) << out;
    // The single line counts as two vectors.
    EXPECT_NE(out.find("Vectors : 2 "), std::string::npos) << out;
    EXPECT_EQ(g_ivray.nlevel, 0);
  }
}

TEST_F(Plot, DefaultDeviceIsTheVormixMetafile) {
  g_ivray.idevic = 0;  // no metafl call in this run
  testing::internal::CaptureStdout();
  korini();
  draw_test_plot();
  korfin();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(slurp("korval.met"), expected_vormix());
  EXPECT_NE(out.find("Fileformat: VORM"), std::string::npos);
  EXPECT_NE(out.find("Pageformat: DA4L"), std::string::npos);
}

TEST_F(Plot, PostScriptPlots) {
  run("POST");
  const std::string ps = slurp("korval.psc");
  EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0\n", 0), 0u);
  EXPECT_NE(ps.find("%%Creator: KORVAL   6.3 L\n"), std::string::npos);
  // With this scale the line goes from (279, 186) to (1207, 2043) after the axes are exchanged.
  const float s = 1.8571428f;  // turned landscape page: x' = y s, y' = x s
  char body[160];
  std::snprintf(body, sizeof body, "  0   0   0 f %5d %5d u %5d %5d d p showpage \n", rnd(Y1 * s),
                rnd(X1 * s), rnd(Y2 * s), rnd(X2 * s));
  // A file shorter than the expected ending would make the subtraction below wrap round and substr
  // throw, so the test stops here.
  ASSERT_GE(ps.size(), std::strlen(body));
  EXPECT_EQ(ps.substr(ps.size() - std::strlen(body)), body);

  // korval.psc still exists from the first plot, so this one gets the version name korval_1.psc.
  run("PSCL");
  const std::string pscl = slurp("korval_1.psc");
  char black[64];
  // PSCL first fills the page, 3898 by 5514 after scaling, with black, and then draws in white
  // where POST draws in black.
  std::snprintf(black, sizeof black, "0 0 %d %d 0 0 0 e \n", rnd(s * NY), rnd(s * NX));
  EXPECT_NE(pscl.find(black), std::string::npos);
  EXPECT_NE(pscl.find("255 255 255 f "), std::string::npos);
}

TEST_F(Plot, TerminalsWriteToStandardOutput) {
  // CONS depends on the environment: without DISPLAY it is the Tektronix terminal, whose stream is
  // compared here.
  unsetenv("DISPLAY");
  std::string out = run("CONS");
  // Only the beginning is compared, because the protocol box follows the graphics on the same
  // stream.
  EXPECT_EQ(out.substr(0, expected_tek10(true).size()), expected_tek10(true));
  EXPECT_NE(out.find("Fileformat: CONS"), std::string::npos);
  // A terminal has no file name; the 48 blanks fill the field to its 58 characters.
  EXPECT_NE(out.find(" <<  Metafile: " + std::string(48, ' ') + "  <<"), std::string::npos);
  EXPECT_FALSE(file_exists("korval.err"));  // no warnings: the error file is removed

  // The VT340 takes the same 10-bit addresses as CONS, but between its own start and end
  // sequences, with a newline before the latter.
  out = run("VT34");
  const float s = std::min(std::min(1023.0f / NX, 791.0f / NY), 1023.0f / 2969.0f);
  const std::string a = tek10_addr(rnd(X1 * s), rnd((NY - Y1) * s));
  const std::string b = tek10_addr(rnd(X2 * s), rnd((NY - Y2) * s));
  const std::string want =
      std::string("\x1b[?38h") + "\x1d" + a + tek10_draw(a, b) + "\n" + "\x1b[?38l\n";
  EXPECT_EQ(out.substr(0, want.size()), want);
}

TEST_F(Plot, WarningsOfATerminalPlotGoToTheKeptErrorFile) {
  unsetenv("DISPLAY");
  metafl("CONS");
  testing::internal::CaptureStdout();
  korini();
  // Colour 300 is refused, which puts one warning into the error file. The file is kept for that
  // reason, and the box names it.
  setclr(300);
  korfin();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(slurp("korval.err"), " <<<< Warning   2: Incorrect parameter in setclr!   ( 300)\n");
  EXPECT_NE(out.find("Err-file: korval.err"), std::string::npos);
  EXPECT_NE(out.find("Warnings: 1 "), std::string::npos);
  // After korfin the messages go to standard output again, so a later call does not write to the
  // closed error file.
  EXPECT_EQ(g_ivray.iunmsg, 6);
  EXPECT_EQ(g_control.ifpmsg, stdout);
}

TEST_F(Plot, SeveralPlotsInOneRun) {
  run("VORM");
  run("VORM");
  EXPECT_EQ(slurp("korval.met"), expected_vormix());
  EXPECT_EQ(slurp("korval_1.met"), expected_vormix());  // same defaults, version name
  // One usage line for the run.
  const std::string log = slurp("korval.log");
  // Both plots belong to one process, and only the first adds a line to the log.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(log.substr(log.size() - 8), " 6.3  c\n");
}

TEST_F(Plot, SetfilNameIsKeptForTheRun) {
  setfil("mine.out");
  run("HPGL");
  run("HPGL");
  EXPECT_EQ(slurp("mine.out"), expected_hpgl(401));
  EXPECT_EQ(slurp("mine_1.out"), expected_hpgl(401));
  // A terminal plot in between does not take over the name.
  unsetenv("DISPLAY");
  // Had the CONS plot changed the name or used up a version, the next file would not be
  // mine_2.out.
  run("CONS");
  run("HPGL");
  EXPECT_EQ(slurp("mine_2.out"), expected_hpgl(401));
  EXPECT_FALSE(file_exists("korval_1.err"));
}

TEST_F(Plot, PostScriptKeepsTheUsersScalingFactor) {
  sclfac(0.5f);
  run("POST");
  // The factor must come out of a PostScript plot unchanged, since the next plot uses it.
  EXPECT_EQ(g_xvray.xsfact, 0.5f);
  run("VORM");
  // Half of 29.69 by 20.99 is 14.845 by 10.495, printed with one decimal as 14.8 and 10.5. The 21
  // characters are two fields of ten and the newline.
  EXPECT_EQ(slurp("korval.met").substr(0, 21), "      14.8      10.5\n");
  // The factor is global and would shrink the plots of later tests.
  sclfac(1.0f);
}

TEST_F(Plot, AnOutputFileThatCannotBeOpened) {
  // A failed open is only a warning: the plot goes on without its file, korfin still prints the
  // box and the level returns to 0.
  setfil("no/such/dir/plot.met");
  const std::string out = run("VORM");
  EXPECT_NE(out.find(" <<<< Warning  36: File error in korini!   (no/such/dir/plot.met)"),
            std::string::npos);
  EXPECT_NE(out.find("END OF KORVAL"), std::string::npos);
  EXPECT_EQ(g_ivray.nlevel, 0);
  setfil("korval.met");
  g_ivray.isetfl = 0;
}

TEST_F(Plot, LevelChecksOfStartAndEnd) {
  testing::internal::CaptureStdout();
  korfin();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, " <<<< Warning   3: Incorrect level in korfin!   (   0)\n");
  metafl("VORM");
  testing::internal::CaptureStdout();
  korini();
  // The second korini is refused and leaves the open plot alone, so a single korfin ends it.
  korini();
  korfin();
  const std::string out2 = testing::internal::GetCapturedStdout();
  EXPECT_NE(out2.find(" <<<< Warning   3: Incorrect level in korini!   (   1)\n"),
            std::string::npos);
}

TEST_F(Plot, APageOfOneUnitNeverDividesByZero) {
  page(1, 1);
  for (const char *dev : {"VORM", "CGM", "KYOC", "HPGL", "HPA1", "TEKT", "LN03", "POST"}) {
    run(dev);
    // A float division by zero does not stop the program but gives infinity or NaN, so the scale
    // itself is checked; the next line rules out a scale of 0.
    EXPECT_TRUE(std::isfinite(g_xvray.xscale)) << dev;
    EXPECT_GT(g_xvray.xscale, 0.0f) << dev;
  }
  // The page size is global too, and the expected streams rest on the default page of 2969 by
  // 2099.
  setpag("DA4L");
}

TEST_F(Plot, ABoxComesAfterTheLinesDrawnBeforeIt) {
  metafl("HPGL");
  testing::internal::CaptureStdout();
  korini();
  strtqq(10, 20);
  connqq(30, 40);  // still in the polyline buffer
  dbox(100, 100, 101, 101, 3);
  korfin();
  testing::internal::GetCapturedStdout();
  const std::string f = slurp("korval.hpg");
  // At scale 4 the point (30, 40) becomes 120 and (2099 - 40) * 4 = 8236. The box in colour 3
  // begins with SP3, so if dbox did not empty the polyline buffer first, SP3 would come before
  // this PD.
  const size_t line = f.find("PD120,8236;"), box = f.find("SP3;");
  ASSERT_NE(line, std::string::npos) << f;
  ASSERT_NE(box, std::string::npos) << f;
  EXPECT_LT(line, box);
}

TEST_F(Plot, RasterDevicesWriteTheirFilesAtKorfin) {
  for (const char *dev : {"TIFF", "IMAG", "VIRT"}) {
    const std::string out = run(dev);
    EXPECT_NE(out.find("END OF KORVAL"), std::string::npos) << dev;
    EXPECT_EQ(g_ivray.nlevel, 0);
  }
  // The length is given because the text ends in a zero byte, at which a string built from the
  // bare literal would stop.
  EXPECT_EQ(slurp("korval.tif").substr(0, 4), std::string("II*\0", 4));
  EXPECT_EQ(slurp("korval.img").substr(0, 7), "!Bitmap");
}

// The raster's name is settled by korini, as a plot file's is: a name whose
// version would not fit 60 characters stops the run there, before anything
// is drawn, and no file is written. A name that can be versioned is the one
// the plot reports and korfin writes.
TEST_F(Plot, ARasterNameIsSettledBeforeDrawing) {
  const std::string dir(52, 'd');
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  for (const char *ext : {".tif", ".img"}) {
    SCOPED_TRACE(ext);
    const std::string name = dir + "/ab" + ext;  // 59 characters; its version has 61
    // An empty file under the wanted name forces korini to look for a version name.
    std::fclose(std::fopen(name.c_str(), "w"));
    // This runs in the child process of EXPECT_EXIT, which compares only standard error. Standard
    // output is therefore sent to out.txt, to be read by the parent.
    auto plot_on_raster = [&] {
      const int fd = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      metafl(std::string(ext) == ".tif" ? "TIFF" : "IMAG");
      setfil(name.c_str());
      korini();
      // This line would appear in out.txt if korini returned, and the exit with 0 below would then
      // fail the expected status 1.
      std::printf("drawing\n");
      draw_test_plot();
      korfin();
      std::fflush(stdout);
      std::exit(0);
    };
    EXPECT_EXIT(plot_on_raster(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(slurp("out.txt"),
              "     <<<< STOP in KORINI <<<<\n"
              "     Versioned file name longer than 60 characters: " +
                  dir + "/ab_1" + ext + "\n");
    EXPECT_EQ(slurp(name), "");  // the old file is kept as it was
  }

  // korval.tif exists: korini chooses korval_1.tif, and korfin writes it.
  std::fclose(std::fopen("korval.tif", "w"));
  metafl("TIFF");
  testing::internal::CaptureStdout();
  korini();
  // The name is asked for while the plot is open, to show that it is settled before korfin writes
  // anything.
  const std::string chosen = getfil();
  draw_test_plot();
  korfin();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(chosen, "korval_1.tif");
  EXPECT_EQ(slurp("korval_1.tif").substr(0, 4), std::string("II*\0", 4));
  EXPECT_EQ(slurp("korval.tif"), "");
}

// ---------------------------------------------------------------------------
// Third-party judges on busier plots.
// ---------------------------------------------------------------------------

// Lines in many colours and styles, lines that leave the page, boxes.
void draw_busy_plot() {
  pagera();
  // As 37 is odd, the 40 colours modulo 256 are all different, so each pass needs a colour change.
  // The second line of each pass starts below 0 and ends at 2400, above the last row 2099, so it
  // is cut at both ends.
  for (int i = 0; i < 40; ++i) {
    setclr((i * 37) % 256);
    lintyp(i % 8);
    line(100 + 60 * i, 200, 2900 - 50 * i, 2000);
    line(-500 + 100 * i, -300, 3500 - 90 * i, 2400);  // clipped at the border
  }
  solid();
  // Three hundred short separate strokes make the files long enough to test line breaks and block
  // limits.
  for (int i = 0; i < 300; ++i) line(1000 + i, 1000, 1000 + i, 1200 + (i % 7));
  dbox(200, 300, 700, 600, 4);
  dbox(2500, 1700, 2900, 2050, 9);
}


class Judged : public Plot {
 protected:
  std::string plot(const char *device) {
    metafl(device);
    testing::internal::CaptureStdout();
    korini();
    draw_busy_plot();
    // The name may be a version, as when PSCL follows POST in the same directory, so callers get
    // it from the library instead of assuming it.
    const std::string name = getfil();
    korfin();
    testing::internal::GetCapturedStdout();
    return name;
  }
};

TEST_F(Judged, GhostscriptAcceptsThePostScriptFiles) {
  ASSERT_EQ(run_quiet("gs --version"), 0) << "ghostscript (gs) is not installed";
  for (const char *dev : {"POST", "PSCL"}) {
    const std::string name = plot(dev);
    const std::string ps = slurp(name);
    EXPECT_EQ(run_quiet("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + name), 0) << dev;
    // The drawing lies inside the declared bounding box.
    float bx0, by0, bx1, by1;
    const size_t at = ps.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos);
    // In a scanf format two percent signs stand for one, so four match the two in the file.
    ASSERT_EQ(std::sscanf(ps.c_str() + at, "%%%%BoundingBox: %f %f %f %f", &bx0, &by0, &bx1, &by1),
              4);
    // The bbox device reports on standard error, hence the redirection.
    const std::string bbox =
        run_output("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + name + " 2>&1");
    int x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4)
        << bbox;
    // The declared box may have fractions, while Ghostscript reports whole numbers. The casts cut
    // the fractions off, and the margins of 1 and 2 points allow for that and for rounding.
    EXPECT_GE(x0, static_cast<int>(bx0) - 1) << dev << ": " << bbox;
    EXPECT_GE(y0, static_cast<int>(by0) - 1) << dev;
    EXPECT_LE(x1, static_cast<int>(bx1) + 2) << dev;
    EXPECT_LE(y1, static_cast<int>(by1) + 2) << dev;
    // Something was drawn over most of the page.
    EXPECT_GT(x1 - x0, (bx1 - bx0) * 0.8f) << dev;
    EXPECT_GT(y1 - y0, (by1 - by0) * 0.8f) << dev;
    // No body line exceeds 80 characters.
    size_t start = 0, longest = 0;
    for (size_t nl; (nl = ps.find('\n', start)) != std::string::npos; start = nl + 1)
      longest = std::max(longest, nl - start);
    EXPECT_LE(longest, 80u) << dev;
  }
}

TEST_F(Judged, Hp2xxAcceptsTheHpglFiles) {
  ASSERT_EQ(run_quiet("command -v hp2xx"), 0) << "hp2xx is not installed";
  for (const char *dev : {"HPGL", "HPA4", "HPA3", "HPA2", "HPA1"}) {
    const std::string name = plot(dev);
    EXPECT_EQ(run_quiet("timeout 30 hp2xx -q -m png -f out.png " + name), 0) << dev;
    EXPECT_TRUE(file_exists("out.png")) << dev;
    // Without this, the picture of one device would satisfy the existence check of the next.
    std::remove("out.png");
    std::remove(name.c_str());
  }
}

TEST_F(Judged, CgmFilesTileUpToEndMetafile) {
  const std::string name = plot("CGM");
  const std::string cgm = slurp(name);
  ASSERT_EQ(cgm.size() % 80, 0u);
  const CgmWalk w = cgm_walk(cgm);
  ASSERT_TRUE(w.ok) << w.error;
  // After END METAFILE only blanks may follow, and fewer than 80 of them, as a full block of
  // filling would be superfluous.
  EXPECT_EQ(w.tail.find_first_not_of(' '), std::string::npos);
  EXPECT_LT(w.tail.size(), 80u);
  int polylines = 0, colours = 0;
  for (const CgmElement &e : w.elements) {
    if (e.is(4, 1)) {
      ++polylines;
      EXPECT_GE(e.words(), 2u);
      // A point takes two words, so 50 points make 100.
      EXPECT_LE(e.words(), 100u);  // at most 50 points
    }
    if (e.is(5, 4)) ++colours;  // LINE COLOUR
  }
  EXPECT_GT(polylines, 100);
  EXPECT_GT(colours, 30);
  EXPECT_TRUE(w.elements.back().is(0, 2));  // END METAFILE
}

TEST_F(Judged, TextFormatsKeepTheirLineRules) {
  for (const char *dev : {"VORM", "KYOC", "TEKT", "LN03"}) {
    const std::string name = plot(dev);
    const std::string f = slurp(name);
    size_t start = 0, lines = 0;
    for (size_t nl; (nl = f.find('\n', start)) != std::string::npos; start = nl + 1, ++lines) {
      const std::string line = f.substr(start, nl - start);
      EXPECT_LE(line.size(), 80u) << dev << " line " << lines;
      if (std::string(dev) == "VORM" && lines > 0) {
        // Items are ten characters wide and never split, so a line of any other length shows a
        // broken item.
        EXPECT_EQ(line.size() % 10, 0u) << line;
      }
      // The first line is left out because it opens with the escape sequence that starts the
      // graphics.
      if ((std::string(dev) == "TEKT" || std::string(dev) == "LN03") && lines > 0) {
        // Every continued Tektronix line restarts in graph or point mode.
        EXPECT_TRUE(line[0] == 0x1D || line[0] == 0x1C) << dev << " line " << lines;
      }
    }
    // After the loop, start stands behind the last newline; it equals the size only if no text
    // follows.
    EXPECT_EQ(start, f.size()) << dev << ": the file ends with a newline";
    EXPECT_GT(lines, 10u) << dev;
  }
}

}  // namespace
