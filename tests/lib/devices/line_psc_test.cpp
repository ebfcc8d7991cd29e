// PostScript output: the prolog, the polyline encoder and its number
// format, and whole files judged by ghostscript.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"

namespace {

// With 0.14226378 the default origin of 150 and 200 units becomes 21.34 and 28.45 points, the
// figures that the prolog test expects literally.
constexpr double kF = 0.14226378;  // points per device unit

class Psc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name given here is the one that library warnings raised during a test carry. The page
    // state below is global, so a test that needs another page sets it before it calls inipsc,
    // which builds the prolog from it.
    jqqlev(0, 3, "setup");
    g_ivray.idevic = 501;
    g_ivray.nlevel = 1;
    g_ivray.nxpage = 2969;
    g_ivray.nypage = 2099;
    g_ivray.ipgmod = 0;
    g_ivray.iscren = 0;
    g_ivray.ihworf = 0;
    g_xvray.xscale = 1.8571428f;
    g_xvray.xsfact = 1.0f;
  }
  void TearDown() override {
    g_ivray.idevic = 0;
    g_ivray.nlevel = 0;
  }
  // Empties the capture only. The points held by drwpsc and its saved point survive, which lets a
  // test check what carries over from one plot to the next.
  void restart() {
    plot_.clear();
  }
  std::string written() { return plot_.text(); }
  // The body written so far, with the held line.
  std::string body() {
    // This flushes the text line, not the polyline. Points that drwpsc still holds stay there, so
    // a test ends its path with pen 999 before it expects them here.
    qqsfls();
    return written();
  }

  // Tests that point g_control.ifpplt elsewhere hand this stream back before they end.
  PlotCapture plot_;
};

// Newlines are dropped, and a last line without one still counts: "a\nb" and "a\nb\n" both give
// two entries.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::vector<std::string> tokens_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

// The paths of a body: the points of each "u ... d ... p" run.
std::vector<std::vector<std::pair<int, int>>> paths_of(const std::string &text) {
  std::vector<std::vector<std::pair<int, int>>> out;
  const std::vector<std::string> t = tokens_of(text);
  // The operators are postfix, so the two tokens before a "u" or "d" are its x and y. A "u" opens
  // a new path, a "d" extends the latest one, and "p" is ignored.
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == "u" || t[i] == "d") {
      EXPECT_GE(i, 2u);
      if (t[i] == "u") out.emplace_back();
      EXPECT_FALSE(out.empty());
      // EXPECT only records the failure and goes on, so this guard is what keeps malformed text
      // from reading before the first token or calling back() on an empty list.
      if (out.empty() || i < 2) continue;
      out.back().emplace_back(std::stoi(t[i - 2]), std::stoi(t[i - 1]));
    }
  }
  return out;
}

// A move and two draws: u, d, d and p after the flush, numbers right-aligned
// in five characters.
TEST_F(Psc, MoveAndTwoDraws) {
  // A null stream resets the encoder without writing a prolog, so the captured text holds path
  // data alone.
  inipsc(nullptr);
  drwpsc(100.0f, 200.0f, 3);
  drwpsc(300.0f, 200.0f, 2);
  drwpsc(300.0f, 400.0f, 2);
  // Three points are pending in drwpsc at this moment, and flushing the text line must not bring
  // them out. Pen 999 below does.
  EXPECT_EQ(body(), "");
  drwpsc(0.0f, 0.0f, 999);
  EXPECT_EQ(body(), "  100   200 u   300   200 d   300   400 d p \n");
}

// 60 draws after a move: a path of 50 points, stroked, then one of 12 that
// begins with the 50th point.
TEST_F(Psc, LongPathsAreSplitAtFiftyPoints) {
  inipsc(nullptr);
  std::vector<std::pair<int, int>> input;
  for (int i = 0; i <= 60; ++i) {
    // Both coordinates change at every step, so a lost, repeated or swapped point shows up in the
    // comparison with the input.
    input.emplace_back(7 * i, 3000 - 11 * i);
    drwpsc(static_cast<float>(7 * i), static_cast<float>(3000 - 11 * i), i == 0 ? 3 : 2);
  }
  drwpsc(0.0f, 0.0f, 999);
  const std::string text = body();
  const auto paths = paths_of(text);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].size(), 50u);
  EXPECT_EQ(paths[1].size(), 12u);
  // The shared point is number 49, counted from 0: (343, 2461). Without it the stroke would have a
  // gap at the split.
  EXPECT_EQ(paths[1].front(), paths[0].back());
  auto joined = paths[0];
  // The repeated point is skipped when joining: 50 + 12 - 1 gives back the 61 input points.
  joined.insert(joined.end(), paths[1].begin() + 1, paths[1].end());
  EXPECT_EQ(joined, input);
  const std::vector<std::string> t = tokens_of(text);
  EXPECT_EQ(std::count(t.begin(), t.end(), "p"), 2);
  EXPECT_EQ(t.back(), "p");
  for (const std::string &l : split_lines(text)) EXPECT_LE(l.size(), 80u);
}

// Moves end paths, a lone move is a path of one point, and a draw after a
// flush (as after a colour change) continues from the saved point.
TEST_F(Psc, MovesFlushesAndTheSavedPoint) {
  inipsc(nullptr);
  drwpsc(1.0f, 2.0f, 3);
  drwpsc(3.0f, 4.0f, 3);
  drwpsc(5.0f, 6.0f, 2);
  drwpsc(0.0f, 0.0f, 999);
  // A second flush in a row has nothing to stroke and must not add another "p", nor lose the saved
  // point (5, 6) from which the next draw starts.
  drwpsc(0.0f, 0.0f, 999);
  drwpsc(7.0f, 8.0f, 2);
  drwpsc(0.0f, 0.0f, 999);
  // Five points of 14 characters and three strokes of 2 make 76, which fits one line of 80, so the
  // only newline is the one from the final flush.
  EXPECT_EQ(body(),
            "    1     2 u p     3     4 u     5     6 d p     5     6 u     7     8 d p \n");
}

// inipsc forgets the held points and the saved point of the plot before.
TEST_F(Psc, ASecondPlotStartsClean) {
  auto sequence = [] {
    // There is no move before this draw, so the path has to start at the saved point. After inipsc
    // that is 0 0, as the literal text at the end of the test shows.
    drwpsc(40.0f, 50.0f, 2);
    drwpsc(60.0f, 70.0f, 3);
    drwpsc(80.0f, 90.0f, 2);
    drwpsc(0.0f, 0.0f, 999);
  };
  inipsc(nullptr);
  sequence();
  const std::string first = body();
  restart();
  drwpsc(1000.0f, 2000.0f, 2);
  drwpsc(0.0f, 0.0f, 999);
  drwpsc(3000.0f, 4000.0f, 3);  // left held
  restart();
  inipsc(nullptr);
  sequence();
  // Nothing of the plot in between may appear, neither its path to 1000 2000 nor the move that was
  // left held.
  EXPECT_EQ(body(), first);
  EXPECT_EQ(first, "    0     0 u    40    50 d p    60    70 u    80    90 d p \n");
}

// Coordinates are rounded by adding 0.5 and truncating toward zero, and the
// numbers come out exactly as "%5d" prints them, also beyond five digits
// and at the ends of the int range (huge values and NaN saturate).
TEST_F(Psc, NumbersAreThoseOfTheCFormat) {
  struct Case {
    float v;
    int want;
  };
  std::vector<Case> cases = {
      {0.0f, 0},
      {0.49f, 0},
      {0.5f, 1},
      {2.5f, 3},
      {-0.5f, 0},
      {-0.7f, 0},
      {-1.5f, -1},
      {-1.6f, -1},
      {-2.0f, -1},
      {99999.0f, 99999},
      {100000.0f, 100000},
      {-9999.5f, -9999},
      {-10000.5f, -10000},
      {-99999.5f, -99999},
      {1234567.0f, 1234567},
      {16777216.0f, 16777216},
      {3e9f, INT_MAX},
      {-3e9f, INT_MIN},
      {INFINITY, INT_MAX},
      {-INFINITY, INT_MIN},
      {NAN, 0},
  };
  // Whole negative numbers come out one higher under this rounding: -12 + 0.5 is -11.5, which
  // truncates to -11. From zero up they are unchanged.
  for (int k = -12; k <= 12; ++k) cases.push_back({static_cast<float>(k), k >= 0 ? k : k + 1});
  // Powers of ten and their neighbours are where the digit count changes, for example 999 to 1000.
  // The extra half on the negative side cancels the added 0.5, so -1000.5 gives exactly -1000.
  for (int p = 1; p <= 1000000; p *= 10) {
    cases.push_back({static_cast<float>(p - 1), p - 1});
    cases.push_back({static_cast<float>(-p) - 0.5f, -p});
  }
  inipsc(nullptr);
  for (const Case &c : cases) {
    restart();
    // The value is tried as x of a move and as y of a draw. Even with INT_MIN, 11 characters wide,
    // the text is 42 characters long and stays on one line.
    drwpsc(c.v, 1.0f, 3);
    drwpsc(2.0f, c.v, 2);
    drwpsc(0.0f, 0.0f, 999);
    char want[128];
    std::snprintf(want, sizeof want, "%5d %5d u %5d %5d d p \n", c.want, 1, 2, c.want);
    EXPECT_EQ(body(), want) << c.v;
  }
}

// A sweep over the five-digit range and beyond: the encoder's paths are
// the bytes of the same paths printed with snprintf.
TEST_F(Psc, NumberSweepMatchesSnprintf) {
  inipsc(nullptr);
  std::vector<int> values;
  // Steps of 1 cover -100 to 100000, where the field width and the digit count matter most.
  // Outside that range steps of 97 keep the run short.
  for (int v = -120000; v <= 1200000; v += (v < -100 || v > 100000) ? 97 : 1) values.push_back(v);
  std::string want;
  char item[64];
  // Forty points per path stay below the limit of 50, so a "p" is expected only at the explicit
  // flush.
  for (size_t i = 0; i < values.size(); i += 40) {
    const size_t end = std::min(values.size(), i + 40);
    for (size_t k = i; k < end; ++k) {
      const int v = values[k];
      // Negative coordinates are offset by one half, so that the rounding
      // (add 0.5, truncate toward zero) gives v back.
      const float x = v < 0 ? static_cast<float>(v) - 0.5f : static_cast<float>(v);
      drwpsc(x, x, k == i ? 3 : 2);
      const int n = std::snprintf(item, sizeof item, "%5d %5d %s ", v, v, k == i ? "u" : "d");
      want.append(item, static_cast<size_t>(n));
    }
    drwpsc(0.0f, 0.0f, 999);
    want += "p ";
  }
  std::string got;
  // The encoder breaks lines between tokens and keeps their blanks, so joining the lines without
  // newlines restores the continuous text that snprintf built.
  for (const std::string &l : split_lines(body())) got += l;
  EXPECT_EQ(got, want);
}

// Without a plot stream the encoder runs and writes nothing.
TEST_F(Psc, MissingStreamWritesNothing) {
  g_control.ifpplt = nullptr;
  inipsc(nullptr);
  // Moves come every 70 points, so the runs between them pass 50 and both ways of ending a path
  // are tried without a stream.
  for (int i = 0; i < 500; ++i) drwpsc(static_cast<float>(i), 10.0f, i % 70 ? 2 : 3);
  drwpsc(0.0f, 0.0f, 999);
  qqsfls();
  g_control.ifpplt = plot_.file();
  EXPECT_EQ(written(), "");
}

// The prolog's variable lines for the page shapes, origins and devices.
struct PrologCase {
  // It becomes part of the gtest name, so it must be unique and made of letters, digits and
  // underscores.
  const char *name;
  // ox and oy count only when hworg is nonzero, and are then doubled: 100 and -50 become an origin
  // of 200 and -100 units. Otherwise the origin is 150 and 200.
  int dev, nx, ny, ipgmod, iscren, hworg, ox, oy;
  float xscale, xsfact;
  // The expected orientation is written out here, not computed: true when nx exceeds ny, unless
  // ipgmod is 2.
  bool turned;
};

float landscape_sfact() {
  // The smaller ratio decides, so that both sides fit: 5600/2969 is about 1.886 and 3900/2099
  // about 1.858. Divided by 1.8571428 this gives a factor of about 1.0005.
  const float s = std::fmin(5600.0f / 2969.0f, 3900.0f / 2099.0f);
  return s / 1.8571428f;
}

class Prolog : public Psc, public ::testing::WithParamInterface<PrologCase> {};

TEST_P(Prolog, HeaderLines) {
  const PrologCase &c = GetParam();
  g_ivray.idevic = c.dev;
  g_ivray.nxpage = c.nx;
  g_ivray.nypage = c.ny;
  g_ivray.ipgmod = c.ipgmod;
  g_ivray.iscren = c.iscren;
  g_ivray.ihworf = c.hworg;
  g_ivray.nhworx = c.ox;
  g_ivray.nhwory = c.oy;
  g_xvray.xscale = c.xscale;
  g_xvray.xsfact = c.xsfact;
  // The text is read without qqsfls, so the whole prolog has to reach the stream directly and not
  // wait in the line buffer.
  inipsc(plot_.file());
  const std::vector<std::string> lines = split_lines(written());
  // Device 502 adds one line that paints the page black, but not when iscren is 2, as in the
  // "reversed" case.
  const bool black = c.dev == 502 && c.iscren != 2;
  // Fatal on a mismatch, because the fixed indices below would run past the end of a shorter
  // prolog.
  ASSERT_EQ(lines.size(), black ? 79u : 78u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0");

  // %%BoundingBox: four fields of " %10.2f".
  const double ox = c.hworg ? 2 * c.ox : 150, oy = c.hworg ? 2 * c.oy : 200;
  const double w = static_cast<double>(c.xscale) * c.xsfact * c.nx;
  const double h = static_cast<double>(c.xscale) * c.xsfact * c.ny;
  // A turned page swaps the extents. In "black_landscape" the width is 1.8571428 * 2099 = 3898.14
  // units, so the right edge is (150 + 3898.14) * kF = 575.90 points.
  const double want[4] = {ox * kF, oy * kF, (ox + (c.turned ? h : w)) * kF,
                          (oy + (c.turned ? w : h)) * kF};
  ASSERT_EQ(lines[1].size(), 15u + 44u) << lines[1];
  EXPECT_EQ(lines[1].substr(0, 15), "%%BoundingBox: ");
  for (int i = 0; i < 4; ++i) {
    const std::string field = lines[1].substr(15 + 11 * static_cast<size_t>(i), 11);
    EXPECT_EQ(field[0], ' ');
    // Two decimals can be off by 0.005 through rounding; the rest is slack for float arithmetic.
    EXPECT_NEAR(std::stod(field), want[i], 0.0051) << field;
  }
  if (!c.hworg) {
    EXPECT_EQ(lines[1].substr(15, 22), "      21.34      28.45");
  }

  EXPECT_EQ(lines[2], std::string("%%Creator: KORVAL   6.3 ") + (c.turned ? "L" : "P"));
  EXPECT_TRUE(std::regex_match(lines[3],
                               std::regex(R"(%%CreationDate: \d\d\.\d\d\.\d\d , \d\d:\d\d:\d\d)")))
      << lines[3];
  EXPECT_EQ(lines[4], "%%EndComments");
  EXPECT_EQ(lines[5], "2 setlinecap 2 setlinejoin");
  // The codes are octal: 8#260 is 176 and 8#261 is 177, the last two that the GermanVec test reads
  // back through ghostscript.
  EXPECT_EQ(lines[76], " 8#260 /ocircumflex 8#261 /ucircumflex ] def");

  // The two scale factors have no separator in the format. Only the padding to ten characters
  // keeps them apart, as in "  1.000000  1.000000".
  char scale[128];
  if (c.hworg) {
    std::snprintf(scale, sizeof scale,
                  "%5d cm %5d cm translate 5 cm setlinewidth %10.6f%10.6f scale", 2 * c.ox,
                  2 * c.oy, static_cast<double>(c.xsfact), static_cast<double>(c.xsfact));
  } else {
    std::snprintf(scale, sizeof scale,
                  "  150 cm   200 cm translate 5 cm setlinewidth %10.6f%10.6f scale",
                  static_cast<double>(c.xsfact), static_cast<double>(c.xsfact));
  }
  EXPECT_EQ(lines[77], scale);
  if (black) {
    // xsfact is left out because the scale operator on the line before already applies it. For
    // 2969 by 2099 at 1.8571428 the numbers are 3898 and 5514.
    const int a = static_cast<int>(c.xscale * static_cast<float>(c.ny) + 0.5);
    const int b = static_cast<int>(c.xscale * static_cast<float>(c.nx) + 0.5);
    char page[64];
    if (c.turned) {
      std::snprintf(page, sizeof page, "0 0 %d %d 0 0 0 e ", a, b);
    } else {
      std::snprintf(page, sizeof page, "0 %d %d 0 0 0 0 e ", a, b);
    }
    EXPECT_EQ(lines[78], page);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Prolog,
    ::testing::Values(
        PrologCase{"landscape", 501, 2969, 2099, 0, 0, 0, 0, 0, 1.8571428f, landscape_sfact(),
                   true},
        PrologCase{"portrait", 501, 2099, 2969, 0, 0, 0, 0, 0, 1.8571428f, 1.0f, false},
        PrologCase{"never_turned", 501, 2969, 2099, 2, 0, 0, 0, 0, 1.8571428f, 0.7f, false},
        PrologCase{"origin", 501, 2969, 2099, 0, 0, 1, 100, -50, 1.8571428f, 1.0f, true},
        PrologCase{"black_landscape", 502, 2969, 2099, 0, 0, 0, 0, 0, 1.8571428f, 1.0f, true},
        PrologCase{"black_portrait", 502, 2099, 2969, 0, 1, 0, 0, 0, 1.3f, 1.0f, false},
        PrologCase{"reversed", 502, 2969, 2099, 0, 2, 0, 0, 0, 1.8571428f, 1.0f, true},
        PrologCase{"hwpage", 501, 5939, 4199, 0, 0, 1, 12345, 7, 0.9f, 1.0f, true}),
    [](const ::testing::TestParamInfo<PrologCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Whole files judged by ghostscript.
// ---------------------------------------------------------------------------

bool have_gs() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

// Runs ghostscript on the file with the device; returns its exit status and
// everything it printed.
int run_gs(const std::string &device, const std::string &file, std::string *out) {
  // The bbox device reports on standard error, so both streams are merged for the caller to parse.
  // A PostScript program that loops is ended after 60 seconds and comes back as a nonzero status.
  const std::string cmd = "timeout 60 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=" + device +
                          " -sOutputFile=- '" + file + "' 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  const int st = pclose(p);
  // A shell ended by a signal has no exit status; -1 keeps that apart from success.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Box {
  double x0, y0, x1, y1;
};

// The first box after the label ("%%BoundingBox:" or "%%HiResBoundingBox:").
bool find_box(const std::string &text, const std::string &label, Box *b) {
  // The two labels cannot be mistaken for each other, since "%%" stands directly before
  // "BoundingBox" in one and before "HiRes" in the other.
  const size_t p = text.find(label);
  if (p == std::string::npos) return false;
  std::istringstream in(text.substr(p + label.size()));
  return static_cast<bool>(in >> b->x0 >> b->y0 >> b->x1 >> b->y1);
}

class PscFile : public Psc {
 protected:
  void SetUp() override {
    Psc::SetUp();
    char name[] = "/tmp/korval-psc-XXXXXX";
    // mkstemp creates the file and so reserves the name. The descriptor is not needed, because the
    // tests reopen the file by its path.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path_ = name;
  }
  void TearDown() override {
    std::remove(path_.c_str());
    Psc::TearDown();
  }
  // Writes a whole plot to the file: prolog, colours, a frame and a
  // diagonal inside the page, a box, a sector, characters and showpage.
  void write_plot() {
    FILE *fp = std::fopen(path_.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    // qqsini empties the line buffer before inipsc writes the prolog, so no text of an earlier
    // test gets into this file.
    g_control.ifpplt = fp;
    qqsini();
    inipsc(fp);
    const bool turned = g_ivray.nxpage > g_ivray.nypage && g_ivray.ipgmod != 2;
    const float s = g_xvray.xscale;
    // These are the page extents in the coordinates drwpsc takes, with the sides swapped on a
    // turned page. xsfact is not included, since the prolog's scale applies it.
    const float wd = s * static_cast<float>(turned ? g_ivray.nypage : g_ivray.nxpage);
    const float hd = s * static_cast<float>(turned ? g_ivray.nxpage : g_ivray.nypage);
    const float m = 40.0f;
    // qpsbuf drops whatever follows the last blank, so the trailing blank in each literal is
    // required: "showpage" without it would never reach the file.
    auto ps = [](const char *t) { qpsbuf(t, static_cast<int>(std::strlen(t))); };
    ps("255   0   0 f ");
    drwpsc(m, m, 3);
    drwpsc(wd - m, m, 2);
    drwpsc(wd - m, hd - m, 2);
    drwpsc(m, hd - m, 2);
    drwpsc(m, m, 2);
    ps("  0   0 255 f ");  // a colour change flushes first
    drwpsc(0.0f, 0.0f, 999);
    // Odd points climb with i and even ones fall with 300 - i, so the line swings between the two
    // diagonals within the margin. Its 301 points need seven paths, each begun at the last point
    // of the one before.
    for (int i = 0; i <= 300; ++i) {
      drwpsc(m + (wd - 2 * m) * static_cast<float>(i) / 300.0f,
             m + (hd - 2 * m) * static_cast<float>(i % 2 ? i : 300 - i) / 300.0f, i ? 2 : 3);
    }
    drwpsc(0.0f, 0.0f, 999);
    char item[128];
    std::snprintf(item, sizeof item, "%5d %5d %5d %5d %3d %3d %3d e ", 400, 400, 900, 700, 0, 200,
                  0);
    ps(item);
    std::snprintf(item, sizeof item, "%5d %5d %5d %5d %8.2f %8.2f %3d %3d %3d sec ", 1500, 1500,
                  100, 300, 10.0, 80.0, 200, 200, 0);
    ps(item);
    ps("(Times-Roman) ");
    ps("(Times-Roman-German) ");
    // The base font, the new name and the vector must be on the operand stack in this order. The
    // new name is then pushed again for the font operator.
    ps("GermanVec ReEncodeSmall ");
    ps("(Times-Roman-German) ");
    ps("   60 font ");
    for (int code = 65; code < 70; ++code) {
      std::snprintf(item, sizeof item, "%d %5d %5d %5d c ", code, 600 + 50 * (code - 65), 1200, 0);
      ps(item);
    }
    drwpsc(0.0f, 0.0f, 999);
    ps("showpage ");
    // The last line is still in the buffer here; closing the file first would lose it, showpage
    // included.
    qqsfls();
    std::fclose(fp);
    // The closed stream must not stay in the global, where the next write would use it.
    g_control.ifpplt = plot_.file();
  }

  std::string path_;
};

struct GsCase {
  const char *name;
  int dev, nx, ny, ipgmod, hworg, ox, oy;
  float xscale, xsfact;
};

class GsJudge : public PscFile, public ::testing::WithParamInterface<GsCase> {};

// ghostscript runs the file without error, and the drawing lies inside the
// file's %%BoundingBox and fills most of it.
TEST_P(GsJudge, FileRunsAndStaysInsideItsBoundingBox) {
  ASSERT_TRUE(have_gs()) << "ghostscript (gs) is not installed: apt-get install -y ghostscript";
  const GsCase &c = GetParam();
  g_ivray.idevic = c.dev;
  g_ivray.nxpage = c.nx;
  g_ivray.nypage = c.ny;
  g_ivray.ipgmod = c.ipgmod;
  g_ivray.ihworf = c.hworg;
  g_ivray.nhworx = c.ox;
  g_ivray.nhwory = c.oy;
  g_xvray.xscale = c.xscale;
  g_xvray.xsfact = c.xsfact;
  write_plot();
  std::string out;
  // The nullpage run draws nothing and only proves that the program executes. With -q any output
  // is a complaint, hence the empty string expected next.
  ASSERT_EQ(run_gs("nullpage", path_, &out), 0) << out;
  EXPECT_EQ(out, "");
  ASSERT_EQ(run_gs("bbox", path_, &out), 0) << out;
  Box drawn{}, declared{};
  ASSERT_TRUE(find_box(out, "%%HiResBoundingBox:", &drawn)) << out;
  std::ifstream in(path_);
  std::stringstream ss;
  ss << in.rdbuf();
  ASSERT_TRUE(find_box(ss.str(), "%%BoundingBox:", &declared));
  // In points, a little over four device units. The frame lies 40 units inside the page, so its
  // line width does not use up this allowance.
  const double tol = 0.6;
  EXPECT_GE(drawn.x0, declared.x0 - tol) << out;
  EXPECT_GE(drawn.y0, declared.y0 - tol) << out;
  EXPECT_LE(drawn.x1, declared.x1 + tol) << out;
  EXPECT_LE(drawn.y1, declared.y1 + tol) << out;
  const double dw = declared.x1 - declared.x0, dh = declared.y1 - declared.y0;
  // The frame is 80 units shorter than the page. On the smallest side, 1.3 * 2099 = 2728.7 units,
  // it still covers 97 percent.
  EXPECT_GT(drawn.x1 - drawn.x0, 0.9 * dw) << out;
  EXPECT_GT(drawn.y1 - drawn.y0, 0.9 * dh) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, GsJudge,
    ::testing::Values(GsCase{"landscape", 501, 2969, 2099, 0, 0, 0, 0, 1.8571428f,
                             landscape_sfact()},
                      GsCase{"portrait", 501, 2099, 2969, 0, 0, 0, 0, 1.8571428f, 1.0f},
                      GsCase{"never_turned", 501, 2969, 2099, 2, 0, 0, 0, 1.3f, 1.0f},
                      GsCase{"black_page", 502, 2969, 2099, 0, 0, 0, 0, 1.8571428f, 0.9f},
                      GsCase{"origin", 501, 2099, 2969, 0, 1, 300, 250, 1.6f, 1.0f}),
    [](const ::testing::TestParamInfo<GsCase> &i) { return std::string(i.param.name); });

// The accent vector: the codes 127..177 show the national letters, which
// ghostscript's text extraction reads back.
TEST_F(PscFile, GermanVecNamesTheNationalLetters) {
  ASSERT_TRUE(have_gs()) << "ghostscript (gs) is not installed: apt-get install -y ghostscript";
  g_ivray.nxpage = 2099;
  g_ivray.nypage = 2969;
  FILE *fp = std::fopen(path_.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  g_control.ifpplt = fp;
  qqsini();
  inipsc(fp);
  auto ps = [](const char *t) { qpsbuf(t, static_cast<int>(std::strlen(t))); };
  ps("(Times-Roman) (Times-Roman-German) GermanVec ReEncodeSmall (Times-Roman-German) ");
  ps("   12 font ");
  char item[64];
  for (int code = 127; code <= 177; ++code) {
    // All 51 characters share one baseline with x rising from 100 to 3600, inside the page width
    // of 3898, so the extracted text follows the code order.
    std::snprintf(item, sizeof item, "%d %5d %5d %5d c ", code, 100 + 70 * (code - 127), 3000, 0);
    ps(item);
  }
  ps("showpage ");
  qqsfls();
  std::fclose(fp);
  g_control.ifpplt = plot_.file();
  std::string out;
  ASSERT_EQ(run_gs("txtwrite", path_, &out), 0) << out;
  std::string text;
  for (char ch : out) {
    // The wide spacing may be read back as blanks, so white space is ignored. Filtering single
    // bytes is sound because no part of a multi-byte UTF-8 letter equals a blank, newline or
    // carriage return.
    if (ch != ' ' && ch != '\n' && ch != '\r') text.push_back(ch);
  }
  EXPECT_EQ(text, "ÄÖÜäöüßÅØÆåøæÑñÇçËÏëïÁÉÍÓÚáéíóúÀÈÌÒÙàèìòùÂÊÎÔÛâêîôû");
}

}  // namespace
