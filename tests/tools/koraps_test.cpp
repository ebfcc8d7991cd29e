// koraps: the command line and its messages, the help text and the version
// box; the pages judged by ghostscript: txtwrite gives the text back
// (character sets, tabs and backspaces, header box, login line, long and
// split lines), bbox gives the sheets and where the pages lie on them, and
// nullpage takes every file written. The line preparation tabs() and the
// date and time of the header are called directly: the program source is
// built into this test without its main. The texts are written here.
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "aps_unx.h"
#include "korval.h"
#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::koraps;
using tooltest::lines_of;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;
using Args = std::vector<std::string>;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------
// An environment variable set (or unset with nullptr) while it lives; the
// programs started by the runner inherit it.
class EnvVar {
 public:
  EnvVar(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  EnvVar(const EnvVar &) = delete;
  EnvVar &operator=(const EnvVar &) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// The files of the working directory.
std::set<std::string> listing() {
  std::set<std::string> s;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    s.insert(e.path().filename().string());
  }
  return s;
}

std::string join(const Args &args) {
  std::string s;
  for (const std::string &a : args) s += " " + a;
  return s;
}

// Lines "Line 1" .. "Line n".
std::string numbered(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "Line " + std::to_string(i) + "\n";
  return s;
}

// Runs ghostscript on a file of the working directory: its output and
// standard error, with its exit status in *status.
std::string gs(const std::string &options, const std::string &ps, int *status) {
  return run_command("gs -q -dBATCH -dNOPAUSE -dSAFER " + options + " ./" + ps, status);
}

// Whether ghostscript reads the whole file without an error.
bool sound(const std::string &ps) {
  int st = 0;
  gs("-sDEVICE=nullpage", ps, &st);
  return st == 0;
}

// Lays the input out into ps with the options; the run must succeed with
// the message of the file created, and the file must be sound PostScript.
void layout(const Args &options, const std::string &input, const std::string &ps = "out.ps") {
  std::filesystem::remove(ps);
  Args args = options;
  args.push_back(input);
  args.push_back(ps);
  const Result r = koraps(args);
  ASSERT_FALSE(r.timed_out) << join(args);
  ASSERT_EQ(r.status, 0) << join(args) << "\n" << r.out;
  ASSERT_EQ(r.out, "  The PostScript file " + ps + " is created\n") << join(args);
  ASSERT_TRUE(sound(ps)) << join(args);
}

std::string rstrip(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string trim(const std::string &s) {
  const std::string r = rstrip(s);
  const size_t b = r.find_first_not_of(' ');
  return b == std::string::npos ? "" : r.substr(b);
}

// The sheets of a PostScript file as txtwrite gives them back: one list of
// lines per sheet, without line ends, trailing blanks and empty lines.
// Landscape sheets are turned upright first, so that their lines read
// across.
std::vector<Lines> sheets_text(const std::string &ps, bool landscape = false) {
  std::string options = "-sDEVICE=txtwrite -sOutputFile=./sheet%03d.txt";
  if (landscape) {
    options +=
        " -dDEVICEWIDTHPOINTS=842 -dDEVICEHEIGHTPOINTS=595 -dFIXEDMEDIA"
        " -c '<</Install {0 595 translate -90 rotate}>> setpagedevice' -f";
  } else {
    options += " -sPAPERSIZE=a4";
  }
  int st = 0;
  const std::string out = gs(options, ps, &st);
  EXPECT_EQ(st, 0) << out;
  std::vector<Lines> sheets;
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "sheet%03d.txt", n);
    if (!exists(name)) break;
    Lines lines;
    for (const std::string &l : lines_of(slurp(name))) {
      const std::string s = rstrip(l);
      if (!s.empty()) lines.push_back(s);
    }
    sheets.push_back(lines);
    std::filesystem::remove(name);
  }
  return sheets;
}

// All lines of all sheets.
Lines text_of(const std::string &ps, bool landscape = false) {
  Lines all;
  for (const Lines &s : sheets_text(ps, landscape)) all.insert(all.end(), s.begin(), s.end());
  return all;
}

// The lines with the indentation that all of them have removed.
Lines dedent(const Lines &lines) {
  size_t ind = std::string::npos;
  for (const std::string &l : lines) ind = std::min(ind, l.find_first_not_of(' '));
  Lines out;
  for (const std::string &l : lines) out.push_back(l.substr(ind));
  return out;
}

// The numbers after each match of word + " " in the lines, in order.
std::vector<int> numbers_after(const Lines &lines, const std::string &word) {
  std::vector<int> v;
  const std::regex re(word + " ([0-9]+)");
  for (const std::string &l : lines) {
    for (auto it = std::sregex_iterator(l.begin(), l.end(), re); it != std::sregex_iterator();
         ++it) {
      v.push_back(std::stoi((*it)[1]));
    }
  }
  return v;
}

// A box in points (lower left, upper right).
struct Box {
  double x0, y0, x1, y1;
};

std::string show(const Box &b) {
  char s[96];
  std::snprintf(s, sizeof s, "[%.2f %.2f %.2f %.2f]", b.x0, b.y0, b.x1, b.y1);
  return s;
}

// The bounding box of every sheet as ghostscript's bbox device finds it.
std::vector<Box> sheet_boxes(const std::string &ps) {
  int st = 0;
  const std::string out = gs("-sDEVICE=bbox", ps, &st);
  EXPECT_EQ(st, 0) << out;
  std::vector<Box> boxes;
  for (const std::string &l : lines_of(out)) {
    Box b;
    if (std::sscanf(l.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b.x0, &b.y0, &b.x1,
                    &b.y1) == 4) {
      boxes.push_back(b);
    }
  }
  return boxes;
}

// The library's PostScript scale: the prolog's cm is 0.14226378 points, the
// sheet starts 150 and 200 cm from the lower left corner, and a plot unit
// is 2 cm (the scale 1.8571428 times the scaling factor 1.076923 of a page
// of 1950 by 2800 units on the PostScript sheet of 3900 by 5600).
constexpr double kCm = 0.14226378;
constexpr double kPt = 2.0 * kCm;  // points per plot unit
constexpr double kLeft = 150.0 * kCm, kBottom = 200.0 * kCm;

// The box in points of the units x .. x+w-1, y .. y+h-1 of the sheet (y from
// the top). A portrait sheet (1950 by 2800) keeps its top up; a landscape
// sheet (2800 by 1950) lies turned, its x running up and its y to the right.
Box points(bool landscape, int x, int y, int w, int h) {
  if (landscape) {
    return {kLeft + kPt * y, kBottom + kPt * x, kLeft + kPt * (y + h - 1),
            kBottom + kPt * (x + w - 1)};
  }
  return {kLeft + kPt * x, kBottom + kPt * (2799 - (y + h - 1)), kLeft + kPt * (x + w - 1),
          kBottom + kPt * (2799 - y)};
}

// Whether two boxes agree within tol points on every side (a border drawn
// around the units reaches out by half the line width of 5 cm scaled by
// 1.076923, 0.38 points).
bool near(const Box &a, const Box &b, double tol) {
  return std::abs(a.x0 - b.x0) <= tol && std::abs(a.y0 - b.y0) <= tol &&
         std::abs(a.x1 - b.x1) <= tol && std::abs(a.y1 - b.y1) <= tol;
}

bool inside(const Box &in, const Box &out, double tol) {
  return in.x0 >= out.x0 - tol && in.y0 >= out.y0 - tol && in.x1 <= out.x1 + tol &&
         in.y1 <= out.y1 + tol;
}

// UTF-8 of a Latin-1 text.
std::string utf8(const std::string &latin1) {
  std::string s;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// The Latin-1 letters of the library's national codes 127..177 in code
// order: the groups GERMAN (umlauts and sharp s), DANISH, SPANISH, FRENCH
// (cedilla and diaeresis), ACUTE, GRAVE and CIRCUM accents.
const std::string kNationalLatin1 =
    "\xC4\xD6\xDC\xE4\xF6\xFC\xDF"
    "\xC5\xD8\xC6\xE5\xF8\xE6"
    "\xD1\xF1"
    "\xC7\xE7\xCB\xCF\xEB\xEF"
    "\xC1\xC9\xCD\xD3\xDA\xE1\xE9\xED\xF3\xFA"
    "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"
    "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB";

std::string version_box() {
  char v[16];
  std::snprintf(v, sizeof v, "%4.1f", static_cast<double>(getver()));
  const std::string frame = "     +" + std::string(56, '-') + "+\n";
  std::string inner = "     |  KORAPS, Version " + std::string(v);
  inner.append(62 - inner.size(), ' ');
  return "\n" + frame + inner + "|\n" + frame + "\n";
}

std::string f6(double v) {
  char s[400];
  std::snprintf(s, sizeof s, "%f", v);
  return s;
}

// ---------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------
struct BadLine {
  Args args;
  std::string out;
};

TEST(KorapsOptions, WrongCommandLinesGiveTheirMessagesStatusOneAndNoFile) {
  Install inst;
  spit("t.txt", "some text\n");
  const std::string q61(61, 'q'), f61(61, 'f');
  const std::string n61 = std::string(57, 'n') + ".txt";
  const std::string m = "  <<<< ";
  const std::vector<BadLine> cases = {
      {{"-P", "t.txt"}, m + "Not allowed queue name '' (1 to 60 characters)!\n"},
      {{"-P" + q61, "t.txt"}, m + "Not allowed queue name '" + q61 + "' (1 to 60 characters)!\n"},
      {{"-h0", "t.txt"}, m + "Not allowed character size 0.000000\n"},
      {{"-h-0.2", "t.txt"}, m + "Not allowed character size -0.200000\n"},
      {{"-h0.004", "t.txt"}, m + "Not allowed character size 0.004000\n"},  // below one unit
      {{"-H", "t.txt"}, m + "Not allowed character size 0.000000\n"},
      {{"-hnan", "t.txt"}, m + "Not allowed character size nan\n"},
      {{"-hinf", "t.txt"}, m + "Not allowed character size inf\n"},
      {{"-h1e300", "t.txt"}, m + "Not allowed character size " + f6(1e300) + "\n"},
      {{"-FN", "t.txt"}, m + "Not allowed font name ''\n"},
      {{"-fnTimes(Roman", "t.txt"}, m + "Not allowed font name 'Times(Roman'\n"},
      {{"-FNTimes/Roman", "t.txt"}, m + "Not allowed font name 'Times/Roman'\n"},
      {{"-FNa b", "t.txt"}, m + "Not allowed font name 'a b'\n"},
      {{"-FN%x", "t.txt"}, m + "Not allowed font name '%x'\n"},
      {{"-FN" + f61, "t.txt"}, m + "Not allowed font name '" + f61 + "'\n"},
      {{"-f5", "t.txt"}, m + "Not allowed form 5.000000\n"},
      {{"-f0", "t.txt"}, m + "Not allowed form 0.000000\n"},
      {{"-f", "t.txt"}, m + "Not allowed form 0.000000\n"},
      {{"-f0.49", "t.txt"}, m + "Not allowed form 0.490000\n"},
      {{"-F4.5", "t.txt"}, m + "Not allowed form 4.500000\n"},
      {{"-f-1", "t.txt"}, m + "Not allowed form -1.000000\n"},
      {{"-f-nan", "t.txt"}, m + "Not allowed form -nan\n"},  // "-fnan" is the font "an"
      {{"-finf", "t.txt"}, m + "Not allowed form inf\n"},
      {{"-sp0", "t.txt"}, m + "Not allowed parameter 0.000000 in sp\n"},
      {{"-SP-1", "t.txt"}, m + "Not allowed parameter -1.000000 in sp\n"},
      {{"-spinf", "t.txt"}, m + "Not allowed parameter inf in sp\n"},
      {{"-sp1e300", "t.txt"}, m + "Not allowed parameter " + f6(1e300) + " in sp\n"},
      {{"-lm20.25", "t.txt"}, m + "Not allowed value 20.250000 for -lm\n"},  // 1950: beyond
      {{"-LM1e300", "t.txt"}, m + "Not allowed value " + f6(1e300) + " for -lm\n"},
      {{"-lmnan", "t.txt"}, m + "Not allowed value nan for -lm\n"},
      {{"-lm-inf", "t.txt"}, m + "Not allowed value -inf for -lm\n"},
      {{"-tm28.5", "t.txt"}, m + "Not allowed value 28.500000 for -tm\n"},  // 2800: beyond
      {{"-tminf", "t.txt"}, m + "Not allowed value inf for -tm\n"},
      {{"-l0", "t.txt"}, m + "Not allowed value 0.000000 for -l\n"},
      {{"-L0.004", "t.txt"}, m + "Not allowed value 0.004000 for -l\n"},
      {{"-lnan", "t.txt"}, m + "Not allowed value nan for -l\n"},
      {{"-w-3", "t.txt"}, m + "Not allowed value -3.000000 for -w\n"},
      {{"-w1e300", "t.txt"}, m + "Not allowed value " + f6(1e300) + " for -w\n"},
      {{"-mc0", "t.txt"}, m + "Not allowed value 0.000000 for -mc\n"},
      {{"-mc0.4", "t.txt"}, m + "Not allowed value 0.400000 for -mc\n"},
      {{"-MC1e10", "t.txt"}, m + "Not allowed value 10000000000.000000 for -mc\n"},
      {{"-mcnan", "t.txt"}, m + "Not allowed value nan for -mc\n"},
      {{"-ml-1", "t.txt"}, m + "Not allowed value -1.000000 for -ml\n"},
      {{"-mlinf", "t.txt"}, m + "Not allowed value inf for -ml\n"},
      {{"-mp-0.1", "t.txt"}, m + "Not allowed value -0.100000 for -mp\n"},
      {{"-MP1e300", "t.txt"}, m + "Not allowed value " + f6(1e300) + " for -mp\n"},
      {{"-n-2", "t.txt"}, m + "Not allowed value -2.000000 for -n\n"},
      {{"-nnan", "t.txt"}, m + "Not allowed value nan for -n\n"},
      {{"-s-1", "t.txt"}, m + "Not allowed value -1.000000 for -s\n"},
      {{"-S1e10", "t.txt"}, m + "Not allowed value 10000000000.000000 for -s\n"},
      {{"-i4", "t.txt"}, m + "Not allowed value 4 for -i\n"},
      {{"-i-1", "t.txt"}, m + "Not allowed value -1 for -i\n"},
      {{"-i1.5", "t.txt"}, m + "Not allowed value 1 for -i\n"},
      {{"-inan", "t.txt"}, m + "Not allowed value -1 for -i\n"},
      {{"-I1e300", "t.txt"}, m + "Not allowed value -1 for -i\n"},
      {{"-e8x", "t.txt"}, m + "Not allowed value 8 for -e\n"},
      {{"-e1", "t.txt"}, m + "Not allowed value 1 for -e\n"},  // no character
      {{"-e0x", "t.txt"}, m + "Not allowed value 0 for -e\n"},
      {{"-e1ab", "t.txt"}, m + "Not allowed value 1 for -e\n"},
      {{"-E", "t.txt"}, m + "Not allowed value 0 for -e\n"},
      {{"-ex#", "t.txt"}, m + "Not allowed value 0 for -e\n"},
      {{"-x", "t.txt"}, m + "Undefined parameter -x\n"},
      {{"-", "t.txt"}, m + "Undefined parameter -\n"},
      {{"-mx5", "t.txt"}, m + "Undefined parameter -mx5\n"},
      {{"-a", "t.txt"}, m + "Undefined parameter -a\n"},
      {{"t.txt", "o.ps", "third"}, m + "Too many files in the command line!\n"},
      {{"t.txt", "o.ps", "a", "b"},
       m + "Too many files in the command line!\n" + m + "Too many files in the command line!\n"},
      {{n61}, m + "The file name " + n61 + " is longer than 60 characters!\n"},
      {{"t.txt", f61 + ".ps"}, m + "The file name " + f61 + ".ps is longer than 60 characters!\n"},
      // Every argument is read: all messages, in the order of the arguments.
      {{"-f5", "-x", "t.txt", "-i4", "-e9"},
       m + "Not allowed form 5.000000\n" + m + "Undefined parameter -x\n" + m +
           "Not allowed value 4 for -i\n" + m + "Not allowed value 9 for -e\n"},
      // Refused values but no input: the values are told, not the input.
      {{"-h0"}, m + "Not allowed character size 0.000000\n"},
      // The run: no input, an input that is not there, a text area too
      // small for the form.
      {{"-f2"}, m + "The input file is missing!\n"},
      {{"-d", "-nB"}, m + "The input file is missing!\n"},
      {{"nothere.txt"}, m + "The file nothere.txt doesn't exist!\n"},
      {{"nothere.txt", "o.ps"}, m + "The file nothere.txt doesn't exist!\n"},
      {{"-f4", "-lm20", "t.txt"}, m + "The text area is too small for form 4!\n"},
      {{"-f2", "-tm28", "t.txt"}, m + "The text area is too small for form 2!\n"},
      {{"-f2", "-l1", "t.txt"}, m + "The text area is too small for form 2!\n"},
  };
  const std::set<std::string> before = listing();
  for (const BadLine &c : cases) {
    const Result r = koraps(c.args);
    EXPECT_FALSE(r.timed_out) << join(c.args);
    EXPECT_EQ(r.status, 1) << join(c.args);
    EXPECT_EQ(r.out, c.out) << join(c.args);
    EXPECT_EQ(listing(), before) << join(c.args);
  }
}

// Values at the edges that are taken, and options told by their first
// letters in any case; the run writes the file.
TEST(KorapsOptions, ValuesAtTheEdgesAreTaken) {
  Install inst;
  spit("t.txt", "some text\n");
  const std::vector<Args> cases = {
      {"-h0.03"},
      {"-h0.22"},
      {"-f0.5"},
      {"-f4.4"},
      {"-f4.49999"},
      {"-f2x"},
      {"-sp0.5"},
      {"-lm20.24"},
      {"-lm-5"},
      {"-tm28.49"},
      {"-tm-1"},
      {"-l0.005"},
      {"-w0.005"},
      {"-mc0.5"},
      {"-mc1e9"},
      {"-ml0"},
      {"-ml-0.09"},
      {"-mp0"},
      {"-n0"},
      {"-s1e9"},
      {"-i0"},
      {"-I3"},
      {"-i3.0"},
      {"-i3", "-e1#"},
      {"-e7^"},
      {"-E2@"},
      {"-FNTimes-Roman"},
      {"-fnCourier-Bold"},
      {"-nb", "-NH", "-nL", "-Nt"},
      {"-D"},
      {"-v"},
  };
  for (const Args &c : cases) {
    Args args = c;
    args.push_back("t.txt");
    args.push_back("o.ps");
    std::filesystem::remove("o.ps");
    const Result r = koraps(args);
    EXPECT_FALSE(r.timed_out) << join(args);
    EXPECT_EQ(r.status, 0) << join(args) << "\n" << r.out;
    const std::string created = "  The PostScript file o.ps is created\n";
    EXPECT_EQ(r.out, c[0] == "-v" ? created + version_box() : created) << join(args);
    EXPECT_TRUE(sound("o.ps")) << join(args);
  }
}

// The form is the value rounded: 0.5 up to below 4.5 give 1 to 4, told by
// the sheets of a text of 300 lines (66, 2 x 57, 45 and 4 x 48 a sheet).
TEST(KorapsOptions, FormsAreTheRoundedValue) {
  Install inst;
  spit("t.txt", numbered(300));
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"-f0.5", 5},  {"-f1.49", 5}, {"-f1.5", 3},     {"-F2.5", 7},
      {"-f3.49", 7}, {"-f4.4", 2},  {"-f4.49999", 2}, {"-f3", 7},
  };
  for (const auto &[f, sheets] : cases) {
    layout({f, "-nL"}, "t.txt");
    EXPECT_EQ(sheet_boxes("out.ps").size(), sheets) << f;
  }
}

// Options are told by the first prefix that fits, the longer before the
// shorter: -nB, -nH, -nL, -nT before -n, -FN before -f (each taken as the
// shorter would have no effect or be refused).
TEST(KorapsOptions, LongerPrefixesComeFirst) {
  Install inst;
  EnvVar user("LOGNAME", "alice"), host("HOSTNAME", nullptr);
  spit("t.txt", numbered(3));
  const Box border = points(false, 100, 50, 1820, 2750);
  auto right = [] {
    const std::vector<Box> b = sheet_boxes("out.ps");
    return b.size() == 1 ? b[0].x1 : -1.0;
  };
  auto has = [](const std::string &word) {
    for (const std::string &l : text_of("out.ps")) {
      if (l.find(word) != std::string::npos) return true;
    }
    return false;
  };
  layout({"-nH", "-nL"}, "t.txt");
  EXPECT_NEAR(right(), border.x1, 1.2);
  for (const char *nb : {"-nb", "-NB", "-nB"}) {
    layout({nb, "-nH", "-nL"}, "t.txt");
    EXPECT_LT(right(), 150.0) << nb;  // the text lines only
  }
  layout({"-nL"}, "t.txt");
  EXPECT_TRUE(has("Page 1"));
  EXPECT_TRUE(has(koraps::qdate()));
  layout({"-nh", "-nL"}, "t.txt");
  EXPECT_FALSE(has("Page"));
  layout({"-nt", "-nL"}, "t.txt");
  EXPECT_TRUE(has("Page 1"));
  EXPECT_FALSE(has(koraps::qdate()));
  layout({}, "t.txt");
  EXPECT_TRUE(has("alice"));
  layout({"-nl"}, "t.txt");
  EXPECT_FALSE(has("alice"));

  layout({}, "t.txt");
  EXPECT_NE(slurp("out.ps").find("(Courier)"), std::string::npos);
  for (const char *fn : {"-fnTimes-Roman", "-FNTimes-Roman", "-Fntimes-roman"}) {
    layout({fn}, "t.txt");
    const std::string ps = slurp("out.ps");
    EXPECT_EQ(ps.find("(Courier)"), std::string::npos) << fn;
    EXPECT_NE(ps.find("(Times-Roman)"), std::string::npos) << fn;
    EXPECT_TRUE(has("Line 3")) << fn;
  }
}

// A character size of one or two units is taken (-h asks for one unit at
// least); the file must still be PostScript that ghostscript can read.
TEST(KorapsOptions, TinyCharactersGiveSoundPostScript) {
  Install inst;
  spit("t.txt", "some text\n");
  for (const char *h : {"-h0.005", "-h0.02"}) {
    const Result r = koraps({h, "t.txt", "o.ps"});
    EXPECT_EQ(r.status, 0) << h;
    EXPECT_EQ(r.out, "  The PostScript file o.ps is created\n") << h;
    EXPECT_TRUE(sound("o.ps")) << h;
    std::filesystem::remove("o.ps");
  }
}

TEST(KorapsOptions, VersionAloneShowsTheBoxAndWritesNothing) {
  Install inst;
  const std::set<std::string> before = listing();
  for (const char *v : {"-v", "-V", "-version"}) {
    const Result r = koraps({v});
    EXPECT_EQ(r.status, 0) << v;
    EXPECT_EQ(r.out, version_box()) << v;
  }
  EXPECT_EQ(listing(), before);
}

// The default output is the input's name after its last "/", "\" or "]",
// up to its first ".", with ".ps", in the working directory; a file of that
// name already there gives a version name.
TEST(KorapsOptions, DefaultOutputNames) {
  Install inst;
  std::filesystem::create_directory("sub");
  spit("sub/notes.v2.txt", "text\n");
  spit("a\\b.txt", "text\n");
  spit("x]y.txt", "text\n");
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"sub/notes.v2.txt"}, "notes.ps"},
      {{"sub/notes.v2.txt"}, "notes_1.ps"},
      {{"-f3", "sub/notes.v2.txt"}, "notes_2.ps"},
      {{"a\\b.txt"}, "b.ps"},
      {{"x]y.txt"}, "y.ps"},
      {{"sub/notes.v2.txt", "named.ps"}, "named.ps"},
      {{"sub/notes.v2.txt", "named.ps"}, "named_1.ps"},
  };
  for (const auto &[args, name] : cases) {
    const Result r = koraps(args);
    EXPECT_EQ(r.status, 0) << join(args);
    EXPECT_EQ(r.out, "  The PostScript file " + name + " is created\n") << join(args);
    EXPECT_TRUE(sound(name)) << join(args);
  }
}

// No arguments: 69 framed lines after a blank line, with a pause for RETURN
// before the lines 23, 45 and 67; the pauses read standard input.
TEST(KorapsOptions, HelpTextPausesEveryTwentyTwoLines) {
  Install inst;
  const std::string prompt = "\nPress RETURN to continue ... ";
  for (const std::string input : {"\n\n\n", "", "x\n"}) {
    const Result r = koraps({}, input);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.out.substr(0, 1), "\n");
    std::vector<std::string> framed;
    std::vector<size_t> pauses;  // framed lines before each pause
    std::string rest = r.out.substr(1);
    while (!rest.empty()) {
      if (rest.compare(0, prompt.size(), prompt) == 0) {
        pauses.push_back(framed.size());
        rest.erase(0, prompt.size());
        ASSERT_EQ(rest.substr(0, 1), "\n");  // after the read
        rest.erase(0, 1);
        continue;
      }
      const size_t nl = rest.find('\n');
      ASSERT_NE(nl, std::string::npos);
      framed.push_back(rest.substr(0, nl));
      rest.erase(0, nl + 1);
    }
    EXPECT_EQ(pauses, (std::vector<size_t>{22, 44, 66}));
    ASSERT_EQ(framed.size(), 69u);
    for (const std::string &l : framed) {
      ASSERT_EQ(l.size(), 74u) << l;
      EXPECT_EQ(l.substr(0, 5), "  /**") << l;
      EXPECT_EQ(l.substr(71), "**/") << l;
    }
    EXPECT_EQ(framed.front(), "  /**" + std::string(66, '*') + "**/");
    EXPECT_EQ(framed.back(), framed.front());
    EXPECT_EQ(trim(framed[1].substr(5, 66)), "K O R A P S");
    EXPECT_EQ(trim(framed[6].substr(5, 66)), "Command:   koraps  [options]  filename  [output]");
    EXPECT_EQ(listing(), (std::set<std::string>{"device.dat"}));
  }
}

// ---------------------------------------------------------------------------
// The text as ghostscript gives it back
// ---------------------------------------------------------------------------
struct Charset {
  Args options;
  std::string in;   // bytes of the input line
  std::string out;  // what txtwrite gives back (UTF-8)
};

TEST(KorapsText, CharacterSetsComeBackAsTheirLetters) {
  Install inst;
  std::string unmapped;  // the bytes from 127 on without a national code
  for (int c = 127; c < 256; ++c) {
    if (kNationalLatin1.find(static_cast<char>(c)) == std::string::npos) {
      unmapped += static_cast<char>(c);
    }
  }
  std::string ascii;
  for (int c = 33; c < 127; ++c) ascii += static_cast<char>(c);
  // The printer fonts' standard encoding has its curly quotes at 39 and 96.
  std::string ascii_back = ascii;
  ascii_back.replace(ascii_back.find('\''), 1, "\xE2\x80\x99");
  ascii_back.replace(ascii_back.find('`'), 1, "\xE2\x80\x98");
  const std::vector<Charset> cases = {
      {{"-mc100"}, ascii, ascii_back},
      {{"-mc100", "-i0"}, ascii, ascii_back},
      {{"-mc100", "-i3"}, ascii, ascii_back},  // the "~" at the end has no letter
      {{}, kNationalLatin1, utf8(kNationalLatin1)},
      {{"-i1"},
       "\xE9t\xE9 \xE3 \xC4\xD6\xDC\xE4\xF6\xFC\xDF",
       "\xC3\xA9t\xC3\xA9 ? " + utf8("\xC4\xD6\xDC\xE4\xF6\xFC\xDF")},
      {{"-mc200"}, unmapped, std::string(unmapped.size(), '?')},
      {{"-i2"},
       "[\\]{|}~ @#$ Ab",
       "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F @#$ Ab"},
      {{"-I2"}, "x[y", "x\xC3\x84y"},
      {{"-i0"}, "[\\]{|}~", "[\\]{|}~"},
      {{"-i3"}, "~A~O~U~a~o~u~s", utf8("\xC4\xD6\xDC\xE4\xF6\xFC\xDF")},
      {{"-i3", "-e1#"}, "#A #u ~A", utf8("\xC4 \xFC ~A")},
      {{"-i3", "-e2@"}, "@C@c@E@I@e@i", utf8("\xC7\xE7\xCB\xCF\xEB\xEF")},  // FRENCH
      {{"-i3", "-e3&"}, "&A&O&E&a&o&e", utf8("\xC5\xD8\xC6\xE5\xF8\xE6")},  // DANISH
      {{"-i3", "-e4%"}, "%N%n", utf8("\xD1\xF1")},                          // SPANISH
      {{"-i3", "-e5'"}, "'A'E'I'O'U'a'e'i'o'u", utf8("\xC1\xC9\xCD\xD3\xDA\xE1\xE9\xED\xF3\xFA")},
      {{"-i3", "-e6`"}, "`A`E`I`O`U`a`e`i`o`u", utf8("\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9")},
      {{"-i3", "-e7^"}, "^A^E^I^O^U^a^e^i^o^u", utf8("\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB")},
      {{"-i3", "-e5'", "-e7^"}, "~a'a^a", utf8("\xE4\xE1\xE2")},  // GERMAN "~" stays
      {{"-i1", "-e1#"}, "#A ~A", "#A ~A"},                        // shift characters only with -i3
  };
  for (const Charset &c : cases) {
    spit("c.txt", c.in + "\n");
    Args options = c.options;
    for (const char *o : {"-nH", "-nL", "-nB"}) options.push_back(o);
    layout(options, "c.txt");
    const Lines lines = text_of("out.ps");
    ASSERT_EQ(lines.size(), 1u) << join(options);
    EXPECT_EQ(trim(lines[0]), c.out) << join(options);
  }
}

TEST(KorapsText, TabsAndBackspacesKeepTheColumns) {
  Install inst;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ab\tc", "ab      c"},
      {"abc\tdef\tg", "abc     def     g"},
      {"\tx", "        x"},
      {"1234567\ty", "1234567 y"},
      {"12345678\ty", "12345678        y"},
      {"ab\b_", "a_"},
      {"\b\bok", "ok"},
      {"abc\b\b\tX", "abc     X"},
      {"abcdefghij\b\b\b\b\b\b\b\b\b\tZ", "abcdefghZj"},
      {"left", "left"},
  };
  std::string in;
  for (const auto &c : cases) in += c.first + "\n";
  spit("tabs.txt", in);
  layout({"-nH", "-nL", "-nB"}, "tabs.txt");
  const Lines lines = dedent(text_of("out.ps"));
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], cases[i].second) << i;
}

// The header box: date and time "dd.mm.yyyy, hh:mm:ss" at the left (of the
// run), the input name, "Page n" at the right; -nT leaves the date and
// time out, -nH the whole box.
TEST(KorapsText, HeaderBoxTexts) {
  Install inst;
  spit("t.txt", numbered(70));
  auto today = [] {
    const time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    char s[48];
    std::snprintf(s, sizeof s, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    return std::string(s);
  };
  const std::string day0 = today();
  layout({"-nL"}, "t.txt");
  const std::string day1 = today();
  const std::vector<Lines> sheets = sheets_text("out.ps");
  ASSERT_EQ(sheets.size(), 2u);
  const std::regex head(
      "([0-9]{2}\\.[0-9]{2}\\.[0-9]{4}), ([0-9]{2}):([0-9]{2}):([0-9]{2}) +"
      "t\\.txt +Page ([12])");
  std::string stamp;
  for (int s = 0; s < 2; ++s) {
    std::smatch m;
    const std::string line = trim(sheets[s][0]);
    ASSERT_TRUE(std::regex_match(line, m, head)) << line;
    EXPECT_TRUE(m[1] == day0 || m[1] == day1) << line;
    EXPECT_LT(std::stoi(m[2]), 24);
    EXPECT_LT(std::stoi(m[3]), 60);
    EXPECT_LT(std::stoi(m[4]), 60);
    EXPECT_EQ(std::stoi(m[5]), s + 1);
    // One stamp for the whole run.
    if (s == 0) stamp = m[1].str() + m[2].str() + m[3].str() + m[4].str();
    EXPECT_EQ(stamp, m[1].str() + m[2].str() + m[3].str() + m[4].str());
    EXPECT_EQ(trim(sheets[s][1]), "Line " + std::to_string(66 * s + 1));
  }

  layout({"-nL", "-nT"}, "t.txt");
  const std::vector<Lines> no_time = sheets_text("out.ps");
  ASSERT_EQ(no_time.size(), 2u);
  EXPECT_TRUE(std::regex_match(trim(no_time[0][0]), std::regex("t\\.txt +Page 1")))
      << no_time[0][0];
  EXPECT_TRUE(std::regex_match(trim(no_time[1][0]), std::regex("t\\.txt +Page 2")))
      << no_time[1][0];

  layout({"-nL", "-nH"}, "t.txt");
  const Lines bare = text_of("out.ps");
  ASSERT_EQ(bare.size(), 70u);
  for (size_t i = 0; i < bare.size(); ++i)
    EXPECT_EQ(trim(bare[i]), "Line " + std::to_string(i + 1));
}

struct Login {
  const char *logname, *hostname;
  Args options;
  std::string line;  // "" when there is none
};

// The login line: LOGNAME, and " from " with HOSTNAME up to its first "."
// when that is set, above the first printed page.
TEST(KorapsText, LoginLine) {
  Install inst;
  spit("t.txt", numbered(100));
  const std::vector<Login> cases = {
      {"alice", "box.example.org", {}, "alice from box"},
      {"alice", "box", {}, "alice from box"},
      {"alice", nullptr, {}, "alice"},
      {"alice", "box.example.org", {"-nL"}, ""},
      {"alice", "box.example.org", {"-NL", "-nH"}, ""},
      {"alice", "box.example.org", {"-nH"}, "alice from box"},
      {"alice", "box.example.org", {"-s2"}, "alice from box"},  // on page 2, the first printed
      {"alice", "box.example.org", {"-s0"}, "alice from box"},  // all pages: on page 1
  };
  for (const Login &c : cases) {
    EnvVar user("LOGNAME", c.logname), host("HOSTNAME", c.hostname);
    layout(c.options, "t.txt");
    const std::vector<Lines> sheets = sheets_text("out.ps");
    ASSERT_FALSE(sheets.empty()) << join(c.options);
    int found = 0;
    for (const Lines &s : sheets) {
      for (const std::string &l : s) found += l.find("alice") != std::string::npos;
    }
    if (c.line.empty()) {
      EXPECT_EQ(found, 0) << join(c.options);
    } else {
      EXPECT_EQ(found, 1) << join(c.options);
      // The top line of the first sheet, at its right end (without the
      // header box the first text line shares the row).
      const std::string top = sheets[0][0];
      EXPECT_EQ(top.substr(top.size() - std::min(top.size(), c.line.size() + 2)), "  " + c.line)
          << join(c.options) << ": " << top;
    }
  }
}

// In forms 2 and 4 the login line ends at the right edge of the right half
// or upper right quarter, above the text area; a text of one page has it
// over that page.
TEST(KorapsText, LoginLineOfTheSheetsWithSeveralPages) {
  Install inst;
  EnvVar user("LOGNAME", "alice"), host("HOSTNAME", "box.example.org");
  struct Case {
    const char *form;
    int lines;
    bool landscape;
    double right;  // the login's end: its right edge in points
  };
  const std::vector<Case> cases = {
      {"-f2", 100, true, kBottom + kPt * (1425 + 1325 - 1)},
      {"-f2", 10, true, kBottom + kPt * (1325 - 1)},
      {"-f4", 200, false, kLeft + kPt * (1035 + 885 - 1)},
      {"-f4", 10, false, kLeft + kPt * (100 + 885 - 1)},
  };
  std::string x;
  for (int i = 0; i < 200; ++i) x += "x\n";
  for (const Case &c : cases) {
    spit("t.txt", x.substr(0, 2 * c.lines));
    layout({c.form, "-nB", "-nH"}, "t.txt");
    const std::vector<Box> b = sheet_boxes("out.ps");
    ASSERT_EQ(b.size(), 1u) << c.form << " " << c.lines;
    EXPECT_NEAR(c.landscape ? b[0].y1 : b[0].x1, c.right, 2.5) << c.form << " " << c.lines;
    const std::vector<Lines> text = sheets_text("out.ps", c.landscape);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(trim(text[0][0]), "alice from box") << c.form << " " << c.lines;
  }
}

// A line longer than the characters per line goes on as the next line; the
// default is 80 (form 3: 132, form 4: 64), a given -mc holds in every form.
TEST(KorapsText, LongLinesGoOnAsTheNextLines) {
  Install inst;
  std::string abc;
  for (int i = 0; i < 200; ++i) abc += static_cast<char>('A' + i % 26);
  struct Case {
    Args options;
    bool landscape;
    int length;                // of the input line
    std::vector<size_t> cuts;  // lengths of the lines drawn
  };
  const std::vector<Case> cases = {
      {{"-mc20"}, false, 50, {20, 20, 10}},
      {{"-MC20"}, false, 40, {20, 20}},
      {{}, false, 100, {80, 20}},
      {{"-f2"}, true, 100, {80, 20}},
      {{"-f3"}, true, 150, {132, 18}},
      {{"-f3", "-mc20"}, true, 50, {20, 20, 10}},
      {{"-f3", "-mc150"}, true, 150, {150}},
      {{"-f4"}, false, 100, {64, 36}},
      {{"-f4", "-mc30"}, false, 70, {30, 30, 10}},
  };
  for (const Case &c : cases) {
    spit("t.txt", abc.substr(0, c.length) + "\nend\n");
    Args options = c.options;
    for (const char *o : {"-nH", "-nL", "-nB"}) options.push_back(o);
    layout(options, "t.txt");
    const Lines lines = text_of("out.ps", c.landscape);
    ASSERT_EQ(lines.size(), c.cuts.size() + 1) << join(options);
    size_t at = 0;
    for (size_t i = 0; i < c.cuts.size(); ++i) {
      EXPECT_EQ(trim(lines[i]), abc.substr(at, c.cuts[i])) << join(options) << " " << i;
      at += c.cuts[i];
    }
    EXPECT_EQ(trim(lines.back()), "end") << join(options);
  }

  // The pieces count as lines of the page.
  spit("t.txt", abc.substr(0, 50) + "\n");
  layout({"-mc20", "-ml2", "-nL", "-nH"}, "t.txt");
  const std::vector<Lines> sheets = sheets_text("out.ps");
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].size(), 2u);
  ASSERT_EQ(sheets[1].size(), 1u);
  EXPECT_EQ(trim(sheets[1][0]), abc.substr(40, 10));
}

// Lines wider than the library's 132 characters of a text are drawn in
// pieces that go on where the one before ended: nothing is lost, blanks at
// the end of a piece neither.
TEST(KorapsText, LinesWiderThanTheLibraryTextsAreKeptWhole) {
  Install inst;
  std::string wide;
  const std::string chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < 5000; ++i) wide += chars[i % chars.size()];
  spit("t.txt", wide + "\n");
  layout({"-mc400", "-nH", "-nL", "-nB"}, "t.txt");
  std::string back;
  const Lines lines = text_of("out.ps");
  EXPECT_EQ(lines.size(), 13u);  // 12 of 400 and one of 200
  for (const std::string &l : lines) back += trim(l);
  EXPECT_EQ(back, wide);

  layout({"-mc1e9", "-nH", "-nL", "-nB"}, "t.txt");
  const Lines one = text_of("out.ps");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(trim(one[0]), wide);

  // Blanks where the library's texts are cut: after 130 characters, and
  // after the first 132 of a line.
  const std::string gap = std::string(130, 'a') + "    " + std::string(10, 'b');
  const std::string lead = std::string(131, ' ') + "X" + std::string(140, 'y');
  const std::string words = [] {
    std::string s;
    while (s.size() < 600) s += "words ";  // a blank at the end of every 132
    return s + "end";
  }();
  spit("t.txt", "first\n" + gap + "\n" + lead + "\n" + words + "\n");
  layout({"-mc1000", "-nH", "-nL", "-nB"}, "t.txt");
  const Lines got = dedent(text_of("out.ps"));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "first");
  EXPECT_EQ(got[1], gap);
  EXPECT_EQ(got[2], lead);
  EXPECT_EQ(got[3], words);

  // A run of blanks longer than a library text before more text: the rest
  // stays on its own line (not where the text before ended) and to the
  // right of the blanks' start.
  spit("t.txt", "first\n" + std::string(140, ' ') + "X\n");
  layout({"-mc400", "-nH", "-nL", "-nB"}, "t.txt");
  const Lines run = text_of("out.ps");
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(trim(run[0]), "first");
  EXPECT_EQ(trim(run[1]), "X");
  EXPECT_GT(run[1].size(), 120u);
}

// ---------------------------------------------------------------------------
// Sheets and pages
// ---------------------------------------------------------------------------
// Lines per page of the forms with the defaults: the first line at the top
// offset + gap + header height, lines trunc(1.82 * size) apart, and a line
// fits while its top + size stays within the page's bottom:
//   form 1: 50+40+70 = 160, step 40, size 22, bottom 2800: 66 lines
//   form 2: 100+35+60 = 195, step 30, size 17, bottom 1920: 57 lines
//   form 3: 195, step 38, size 21, bottom 1920: 45 lines
//   form 4: 50+20+40 = 110, step 27, size 15, bottom 1400: 48 lines
struct Spread {
  Args options;
  bool landscape;
  int lines;                             // of the input
  int per_page;                          // lines on a full page
  std::vector<std::vector<int>> sheets;  // the page numbers on each sheet
};

TEST(KorapsPages, PagesFillTheSheetsOfEachForm) {
  Install inst;
  const std::vector<Spread> cases = {
      {{"-f1"}, false, 100, 66, {{1}, {2}}},
      {{}, false, 66, 66, {{1}}},
      {{}, false, 67, 66, {{1}, {2}}},
      {{"-l27.32"}, false, 66, 66, {{1}}},       // the last line ends on the bottom
      {{"-l27.31"}, false, 66, 65, {{1}, {2}}},  // one unit less
      {{"-f2"}, true, 115, 57, {{1, 2}, {3}}},
      {{"-F2"}, true, 114, 57, {{1, 2}}},
      {{"-f3"}, true, 100, 45, {{1}, {2}, {3}}},
      {{"-f4"}, false, 193, 48, {{1, 2, 3, 4}, {5}}},
      {{"-f4"}, false, 192, 48, {{1, 2, 3, 4}}},
      {{"-f4"}, false, 48 * 9 - 3, 48, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9}}},
      // The printed pages keep their numbers; sheets only for them.
      {{"-s3", "-n2"}, false, 300, 66, {{3}, {4}}},
      {{"-S3", "-N2"}, false, 300, 66, {{3}, {4}}},
      {{"-f2", "-s3", "-n2"}, true, 400, 57, {{3, 4}}},
      {{"-f2", "-s2", "-n2"}, true, 400, 57, {{2}, {3}}},
      {{"-f4", "-s3", "-n2"}, false, 400, 48, {{3, 4}}},
      {{"-f4", "-s4"}, false, 400, 48, {{4}, {5, 6, 7, 8}, {9}}},
      {{"-n1"}, false, 300, 66, {{1}}},
      {{"-s5"}, false, 300, 66, {{5}}},
      // The last page laid out: no empty sheet after it.
      {{"-mp2"}, false, 300, 66, {{1}, {2}}},
      {{"-MP2"}, false, 132, 66, {{1}, {2}}},
      {{}, false, 132, 66, {{1}, {2}}},
      {{"-f2", "-mp3"}, true, 400, 57, {{1, 2}, {3}}},
      {{"-f2", "-mp2"}, true, 400, 57, {{1, 2}}},
      {{"-f4", "-mp4"}, false, 400, 48, {{1, 2, 3, 4}}},
      {{"-s2", "-mp3"}, false, 300, 66, {{2}, {3}}},
      // Lines per page: -ml, the spacing and the character size.
      {{"-ml10"}, false, 25, 10, {{1}, {2}, {3}}},
      {{"-ML10", "-f2"}, true, 25, 10, {{1, 2}, {3}}},
      {{"-ml100"}, false, 100, 66, {{1}, {2}}},
      {{"-sp3"}, false, 50, 40, {{1}, {2}}},  // 66 apart: (2800-22-160)/66 -> 40 lines
      {{"-SP3"}, false, 40, 40, {{1}}},
      {{"-h0.44"}, false, 50, 33, {{1}, {2}}},            // 80 apart, size 44
      {{"-h0.11", "-sp2"}, false, 150, 120, {{1}, {2}}},  // 22 apart, size 11
      // Characters higher than the text area: every line gets a page, the
      // first line too.
      {{"-l5", "-h6"}, false, 2, 1, {{1}, {2}}},
  };
  for (const Spread &c : cases) {
    spit("t.txt", numbered(c.lines));
    Args options = c.options;
    options.push_back("-nL");
    layout(options, "t.txt");
    const std::string what = join(options) + " " + std::to_string(c.lines);
    EXPECT_EQ(sheet_boxes("out.ps").size(), c.sheets.size()) << what;
    const std::vector<Lines> sheets = sheets_text("out.ps", c.landscape);
    ASSERT_EQ(sheets.size(), c.sheets.size()) << what;
    for (size_t s = 0; s < sheets.size(); ++s) {
      std::vector<int> pages = numbers_after(sheets[s], "Page");
      std::sort(pages.begin(), pages.end());
      EXPECT_EQ(pages, c.sheets[s]) << what << " sheet " << s + 1;
      std::vector<int> want;
      for (int p : c.sheets[s]) {
        for (int l = (p - 1) * c.per_page + 1; l <= std::min(c.lines, p * c.per_page); ++l) {
          want.push_back(l);
        }
      }
      std::vector<int> got = numbers_after(sheets[s], "Line");
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << what << " sheet " << s + 1;
    }
  }
}

struct Place {
  Args options;
  bool landscape;
  int x, y, w, h;  // the page in plot units
};

// Where the pages lie: with border and header the sheet's bounding box is
// the page's rectangle; without them the text lies inside it, from its
// upper left corner.
TEST(KorapsPages, PagesLieWhereTheFormPutsThem) {
  Install inst;
  spit("t.txt", numbered(400));
  const std::vector<Place> cases = {
      {{"-f1", "-s1"}, false, 100, 50, 1820, 2750},
      {{"-f1", "-s2"}, false, 100, 50, 1820, 2750},
      {{"-lm5"}, false, 425, 50, 1525, 2750},  // the area cut to the paper
      {{"-LM5", "-w10"}, false, 425, 50, 1000, 2750},
      {{"-w10", "-l20"}, false, 100, 50, 1000, 2000},
      {{"-tm3"}, false, 100, 250, 1820, 2550},
      {{"-lm0"}, false, 0, 50, 1820, 2750},
      {{"-f2", "-s1"}, true, 0, 100, 1325, 1820},
      {{"-f2", "-s2"}, true, 1425, 100, 1325, 1820},
      {{"-f2", "-s3"}, true, 0, 100, 1325, 1820},
      {{"-f2", "-tm10", "-s1"}, true, 0, 100, 875, 1820},  // left offset kept at 0
      {{"-f2", "-tm10", "-s2"}, true, 975, 100, 875, 1820},
      {{"-f2", "-tm0.5", "-s2"}, true, 1475, 100, 1325, 1820},
      {{"-f2", "-lm3", "-w10"}, true, 0, 225, 1325, 1000},
      {{"-f3"}, true, 0, 100, 2750, 1820},
      {{"-f3", "-tm10"}, true, 0, 100, 1850, 1820},
      {{"-f3", "-tm0.5"}, true, 50, 100, 2750, 1820},
      {{"-f4", "-s1"}, false, 100, 50, 885, 1350},
      {{"-f4", "-s2"}, false, 1035, 50, 885, 1350},
      {{"-f4", "-s3"}, false, 100, 1450, 885, 1350},
      {{"-f4", "-s4"}, false, 1035, 1450, 885, 1350},
      {{"-f4", "-s5"}, false, 100, 50, 885, 1350},
      {{"-f4", "-w10", "-s2"}, false, 625, 50, 475, 1350},
  };
  for (const Place &c : cases) {
    const Box page = points(c.landscape, c.x, c.y, c.w, c.h);
    Args options = c.options;
    for (const char *o : {"-n1", "-nL"}) options.push_back(o);
    layout(options, "t.txt");
    std::vector<Box> b = sheet_boxes("out.ps");
    ASSERT_EQ(b.size(), 1u) << join(options);
    EXPECT_TRUE(near(b[0], page, 1.2)) << join(options) << " " << show(b[0]) << " " << show(page);

    options.push_back("-nB");
    options.push_back("-nH");
    layout(options, "t.txt");
    b = sheet_boxes("out.ps");
    ASSERT_EQ(b.size(), 1u) << join(options);
    // The glyphs of the printer font reach a little over a line's top.
    EXPECT_TRUE(inside(b[0], page, 1.0)) << join(options) << " " << show(b[0]) << " " << show(page);
    // The first line starts at the page's upper left corner.
    EXPECT_NEAR(b[0].x0, page.x0, 2.5) << join(options) << " " << show(b[0]);
    EXPECT_NEAR(c.landscape ? b[0].y0 : b[0].y1, c.landscape ? page.y0 : page.y1, 3.0)
        << join(options) << " " << show(b[0]);
  }
}

// Double-sided: the even pages (forms 1, 3), the second sheet of each four
// pages (form 2) and of each eight (form 4) get the mirrored offset
// 1950 - width - left offset - 30.
TEST(KorapsPages, DoubleSidedMirrorsTheMargin) {
  Install inst;
  struct Case {
    Args options;
    int lines;
    std::vector<int> left;  // offset of each sheet's pages from the paper's left
  };
  const std::vector<Case> cases = {
      {{"-d", "-w15"}, 140, {100, 320, 100}},                // 1950-1500-100-30
      {{"-D", "-w15", "-lm3"}, 67, {225, 195}},              // 1950-1500-225-30
      {{"-d"}, 67, {100, 0}},                                // 1950-1820-100-30
      {{"-w15"}, 140, {100, 100, 100}},                      // single-sided
      {{"-d", "-w15", "-f2"}, 4 * 47 + 1, {100, 320, 100}},  // 47 lines a page 1500 high
      {{"-d", "-w15", "-f3"}, 2 * 37 + 1, {100, 320, 100}},  // 37 lines a page
      {{"-d", "-w15", "-f4"}, 8 * 48 + 1, {100, 320, 100}},
  };
  for (const Case &c : cases) {
    spit("t.txt", numbered(c.lines));
    Args options = c.options;
    options.push_back("-nL");
    layout(options, "t.txt");
    const std::vector<Box> b = sheet_boxes("out.ps");
    ASSERT_EQ(b.size(), c.left.size()) << join(options);
    for (size_t s = 0; s < b.size(); ++s) {
      EXPECT_NEAR(b[s].x0, kLeft + kPt * c.left[s], 1.2) << join(options) << " sheet " << s + 1;
    }
  }
}

// ---------------------------------------------------------------------------
// The line preparation, and the date and time of the header
// ---------------------------------------------------------------------------
struct TabCase {
  std::string in;
  int set;
  std::string out;
};

TEST(KorapsTabs, TabsBackspacesAndNewlines) {
  const std::vector<TabCase> cases = {
      {"", 1, ""},
      {"\t", 1, std::string(8, ' ')},
      {"ab\tc", 1, "ab      c"},
      {"1234567\tx", 1, "1234567 x"},
      {"12345678\tx", 1, "12345678        x"},
      {"\t\tx", 1, std::string(16, ' ') + "x"},
      {"ab\b_", 1, "a_"},
      {"ab\b\bxy", 1, "xy"},
      {"\bx", 1, "x"},  // no column before the first
      {"\b\b\bab", 1, "ab"},
      {"ab\b", 1, "ab"},               // nothing replaces the b
      {"abc\b\b\tX", 1, "abc     X"},  // the tab passes over what is there
      {"abcdefghij\b\b\b\b\b\b\b\b\b\tZ", 1, "abcdefghZj"},
      {"ab\b\t\bc", 1, "ab     c"},
      {"line\n", 1, "line"},
      {"a\nb", 1, "ab"},
      {"\xE9t\xE9\tx", 1, "\x9At\x9A     x"},  // a translated letter is one column
      {"[\\]{|}~\t.", 2, "\x7F\x80\x81\x82\x83\x84\x85 ."},
      {"a\xE9\b\x7F", 0, "a\x7F"},
      {"\xE9\tz", 3, "\xE9       z"},
  };
  for (const TabCase &c : cases) {
    std::string out = "old content";
    koraps::tabs(c.in, c.set, out);
    EXPECT_EQ(out, c.out) << "set " << c.set << " in '" << c.in << "'";
  }
}

TEST(KorapsTabs, CharacterSetsByteByByte) {
  for (int b = 0; b < 256; ++b) {
    const unsigned char c = static_cast<unsigned char>(b);
    if (c == '\t' || c == '\b' || c == '\n' || c == 0) continue;
    const std::string in(1, static_cast<char>(c));
    std::string out;
    // Latin-1: the letters with a national code get it, every other byte
    // from 127 on is "?".
    const size_t k = kNationalLatin1.find(static_cast<char>(c));
    std::string want = in;
    if (c >= 127) want = k == std::string::npos ? "?" : std::string(1, static_cast<char>(127 + k));
    koraps::tabs(in, 1, out);
    EXPECT_EQ(out, want) << "set 1 byte " << b;
    // ISO 646 German: [ \ ] are A O U umlauts, { | } ~ a o u umlauts and
    // sharp s; every other byte stays.
    const std::string german = "[\\]{|}~";
    const size_t g = german.find(static_cast<char>(c));
    want = g == std::string::npos ? in : std::string(1, static_cast<char>(127 + g));
    koraps::tabs(in, 2, out);
    EXPECT_EQ(out, want) << "set 2 byte " << b;
    for (int set : {0, 3}) {
      koraps::tabs(in, set, out);
      EXPECT_EQ(out, in) << "set " << set << " byte " << b;
    }
  }
}

TEST(KorapsTabs, VeryLongLinesWithManyTabs) {
  std::string in, want;
  for (int i = 0; i < 20000; ++i) {
    in += "a\t";
    want += "a       ";
  }
  std::string out;
  koraps::tabs(in, 1, out);
  EXPECT_EQ(out, want);

  in = std::string(100003, 'x') + "\ty\b\b\bz";
  koraps::tabs(in, 1, out);
  EXPECT_EQ(out, std::string(100003, 'x') + "   z y");
}

TEST(KorapsTabs, DateAndTimeOfTheHeader) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const time_t now = time(nullptr);
    const std::string d = koraps::qdate(), t = koraps::qtime();
    if (time(nullptr) != now) continue;  // the second changed between
    struct tm tm;
    localtime_r(&now, &tm);
    char wd[48], wt[48];
    std::snprintf(wd, sizeof wd, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    std::snprintf(wt, sizeof wt, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    EXPECT_EQ(d, wd);
    EXPECT_EQ(t, wt);
    return;
  }
  FAIL() << "the clock would not hold still";
}

}  // namespace
