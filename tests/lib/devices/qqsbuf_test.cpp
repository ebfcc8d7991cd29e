// The line buffer of the file and terminal devices: text lines, Tektronix
// restarts, CGM records, PostScript tokens, the last line and sendbf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"

namespace {

class Buffer : public ::testing::Test {
 protected:
  void SetUp() override {
    jqqlev(0, 3, "setup");
  }
  void TearDown() override {
    g_ivray.idevic = 0;
    g_ivray.nlevel = 0;
  }
  // Everything written to the plot stream so far.
  std::string written() { return plot_.text(); }
  static void put(const std::string &s) { qqsbuf(s.data(), static_cast<int>(s.size())); }
  static void ps(const std::string &s) { qpsbuf(s.data(), static_cast<int>(s.size())); }

  PlotCapture plot_;
};

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    const size_t nl = text.find('\n', p);
    EXPECT_NE(nl, std::string::npos) << "the output ends without a newline";
    if (nl == std::string::npos) break;
    out.push_back(text.substr(p, nl - p));
    p = nl + 1;
  }
  return out;
}

TEST_F(Buffer, StartsEmptyWithTheLineLength) {
  g_ivray.nbufln = 17;
  g_ivray.nbufpt = 33;
  qqsini();
  EXPECT_EQ(g_ivray.nbufln, 80);
  EXPECT_EQ(g_ivray.nbufpt, 0);
}

// Ten-character items, eight to a line: the ninth starts a new line, and
// the last line is written with its newline by qqsfls.
TEST_F(Buffer, TextLinesBreakBeforeAPieceThatDoesNotFit) {
  g_ivray.idevic = 201;
  for (int i = 0; i < 8; ++i) put(" 0." + std::to_string(1000000 + i));
  EXPECT_EQ(g_ivray.nbufpt, 80);
  EXPECT_EQ(written(), "");  // a full line stays held
  put(" 9.0000000");
  const std::string first = written();
  ASSERT_EQ(first.size(), 81u);
  EXPECT_EQ(first.substr(0, 10), " 0.1000000");
  EXPECT_EQ(first.substr(70), " 0.1000007\n");
  EXPECT_EQ(g_ivray.nbufpt, 10);
  qqsfls();
  EXPECT_EQ(written(), first + " 9.0000000\n");
  EXPECT_EQ(g_ivray.nbufpt, 0);
  qqsfls();  // nothing held: nothing more
  EXPECT_EQ(written(), first + " 9.0000000\n");
}

// A piece that does not fit the rest of a line moves whole to the next
// line; one longer than a whole line is spread over full lines. No line is
// longer than 80 characters and no byte is lost.
TEST_F(Buffer, TextPiecesNeverOverrunTheLine) {
  g_ivray.idevic = 401;
  struct Case {
    int held, piece;
    std::vector<size_t> lengths;
  };
  const Case cases[] = {
      {75, 5, {80}}, {75, 6, {75, 6}}, {0, 80, {80}}, {0, 81, {80, 1}}, {30, 200, {30, 80, 80, 40}},
      {79, 1, {80}},
  };
  for (const Case &c : cases) {
    plot_.clear();
    std::string all;
    for (int i = 0; i < c.held; ++i) all.push_back(static_cast<char>('a' + i % 26));
    std::string piece;
    for (int i = 0; i < c.piece; ++i) piece.push_back(static_cast<char>('A' + i % 26));
    put(all);
    put(piece);
    qqsfls();
    const std::vector<std::string> lines = lines_of(written());
    std::vector<size_t> got;
    std::string joined;
    for (const std::string &l : lines) {
      got.push_back(l.size());
      joined += l;
    }
    EXPECT_EQ(got, c.lengths) << "held " << c.held << ", piece " << c.piece;
    EXPECT_EQ(joined, all + piece);
  }
}

// A Tektronix line restarts with the mode byte and the complete last
// address: GS and four bytes on the 10-bit devices, GS and five on 161.
TEST_F(Buffer, TektronixLinesRestartWithTheLastAddress) {
  struct Case {
    int dev;
    std::string restart;
  };
  const Case cases[] = {{151,
                         "\x1d"
                         "ABCD"},
                        {101,
                         "\x1d"
                         "ABCD"},
                        {161,
                         "\x1d"
                         "ABCDE"}};
  for (const Case &c : cases) {
    plot_.clear();
    g_ivray.idevic = c.dev;
    std::memcpy(g_control.ctkold + 1,
                "\x1d"
                "ABCDE",
                6);
    const std::string body(78, 'x');
    put(body);
    put("wxyz");  // a draw that does not fit
    EXPECT_EQ(written(), body + "\n") << c.dev;
    EXPECT_EQ(g_ivray.nbufpt, static_cast<int>(c.restart.size() + 4)) << c.dev;
    qqsfls();
    EXPECT_EQ(written(), body + "\n" + c.restart + "wxyz\n") << c.dev;
  }
}

// CGM is cut into records of exactly 80 bytes with no gap: a 52-byte piece
// arriving with 60 bytes held completes the record with 20 bytes and leaves
// 32; the last record is filled with blanks.
TEST_F(Buffer, CgmPiecesRunAcrossRecords) {
  g_ivray.idevic = 211;
  std::string held(60, '\0');
  for (int i = 0; i < 60; ++i) held[i] = static_cast<char>(i);
  std::string piece(52, '\0');
  for (int i = 0; i < 52; ++i) piece[i] = static_cast<char>(0x80 + i);
  put(held);
  put(piece);
  EXPECT_EQ(written(), held + piece.substr(0, 20));
  EXPECT_EQ(g_ivray.nbufpt, 32);
  qqsfls();
  EXPECT_EQ(written(), held + piece + std::string(48, ' '));
  EXPECT_EQ(g_ivray.nbufpt, 0);
}

// Pieces of any length, in any mix, give the same bytes as one stream cut
// into records; a full record stays held until more comes.
TEST_F(Buffer, CgmPiecesOfAnyLength) {
  g_ivray.idevic = 211;
  std::mt19937 rng(7);
  std::string all;
  for (int k = 0; k < 60; ++k) {
    const int n = static_cast<int>(rng() % 300);
    std::string piece(static_cast<size_t>(n), '\0');
    for (char &ch : piece) ch = static_cast<char>(rng());
    put(piece);
    all += piece;
    ASSERT_LE(g_ivray.nbufpt, 80);
    ASSERT_EQ(written(), all.substr(0, all.size() - static_cast<size_t>(g_ivray.nbufpt)));
  }
  const std::string pad(static_cast<size_t>(80 - g_ivray.nbufpt), 'z');
  put(pad);
  all += pad;
  EXPECT_EQ(g_ivray.nbufpt, 80);
  qqsfls();
  EXPECT_EQ(written(), all);
  EXPECT_EQ(written().size() % 80, 0u);
}

// qpsbuf appends tokens: maximal runs that end with a blank and hold another
// character, leading blanks included; blanks alone and the characters after
// the last blank add nothing.
TEST_F(Buffer, PostScriptTokens) {
  g_ivray.idevic = 501;
  struct Case {
    std::string in, held;
  };
  const Case cases[] = {
      {"1 2 3", "1 2 "},
      {"  100   200 u ", "  100   200 u "},
      {"   ", ""},
      {"a    ", "a "},
      {"a   b c", "a   b "},
      {"nothing", ""},
      {"", ""},
  };
  for (const Case &c : cases) {
    plot_.clear();
    ps(c.in);
    qqsfls();
    EXPECT_EQ(written(), c.held.empty() ? "" : c.held + "\n") << '"' << c.in << '"';
  }
}

// A token that does not fit the rest of a line starts the next one, with
// its leading blanks, so numbers stay right-aligned in their fields.
TEST_F(Buffer, PostScriptLinesBreakBetweenTokens) {
  g_ivray.idevic = 501;
  const std::string first = std::string(72, 'q') + " ";
  ps(first);             // 73 characters held
  ps("  100   200 u ");  // "  100 " fits (79), "  200 " does not
  EXPECT_EQ(written(), first + "  100 \n");
  EXPECT_EQ(g_ivray.nbufpt, 8);
  qqsfls();
  EXPECT_EQ(written(), first + "  100 \n  200 u \n");
}

// Random paths of right-aligned numbers: no line exceeds 80 characters,
// every line ends a token, and the tokens come out unchanged.
TEST_F(Buffer, PostScriptLinesStayWithinEightyColumns) {
  g_ivray.idevic = 502;
  std::mt19937 rng(11);
  std::string all;
  char item[64];
  for (int k = 0; k < 2000; ++k) {
    const int n =
        std::snprintf(item, sizeof item, "%5d %5d %s ", static_cast<int>(rng() % 200000) - 1000,
                      static_cast<int>(rng() % 5000), k % 7 ? "d" : "u");
    ps(std::string(item, static_cast<size_t>(n)));
    all.append(item, static_cast<size_t>(n));
  }
  qqsfls();
  std::string joined;
  const std::vector<std::string> lines = lines_of(written());
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string &l = lines[k];
    EXPECT_LE(l.size(), 80u);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), ' ');
    // A line is broken only before a token that does not fit.
    if (k + 1 < lines.size()) {
      const std::string &next = lines[k + 1];
      const size_t first_end = next.find(' ', next.find_first_not_of(' '));
      EXPECT_GT(l.size() + first_end + 1, 80u) << k;
    }
    joined += l;
  }
  EXPECT_EQ(joined, all);
}

// A token longer than a line cannot be held: it goes out whole on a line of
// its own, and the buffer goes on.
TEST_F(Buffer, PostScriptTokenLongerThanALine) {
  g_ivray.idevic = 501;
  const std::string name = "(" + std::string(120, 'N') + ") ";
  ps("10 ");
  ps(name);
  ps("20 ");
  qqsfls();
  EXPECT_EQ(written(), "10 \n" + name + "\n20 \n");
}

// Without a plot stream nothing is written and nothing breaks.
TEST_F(Buffer, MissingStreamWritesNothing) {
  g_control.ifpplt = nullptr;
  const int devices[] = {201, 211, 151, 501};
  for (int dev : devices) {
    g_ivray.idevic = dev;
    qqsini();
    for (int i = 0; i < 50; ++i) {
      put(std::string(37, 'x'));
      ps("12345 ");
    }
    EXPECT_LE(g_ivray.nbufpt, 80);
    qqsfls();
    EXPECT_EQ(g_ivray.nbufpt, 0);
  }
  g_control.ifpplt = plot_.file();
  EXPECT_EQ(written(), "");
}

// A line length or fill count outside the line is never trusted.
TEST_F(Buffer, CorruptCountsStayInsideTheBuffer) {
  g_ivray.idevic = 401;
  g_ivray.nbufln = 100000;
  g_ivray.nbufpt = -5;
  put("PU1,1;");
  EXPECT_EQ(g_ivray.nbufpt, 6);
  g_ivray.nbufpt = 5000;
  put("PD2,2;");
  EXPECT_EQ(g_ivray.nbufpt, 6);
  qqsfls();
  EXPECT_EQ(written(), "PD2,2;\n");
}

// sendbf: on a terminal the held bytes go to standard output with a
// newline, and the line restarts with GS and the last address.
TEST_F(Buffer, SendbfPushesTerminalOutput) {
  g_ivray.idevic = 101;
  g_ivray.nlevel = 1;
  g_ivray.nplpts = 0;
  std::memcpy(g_control.ctkold + 1,
              "\x1d"
              "ABCD",
              5);
  g_control.ifpplt = stdout;
  put("\x1d"
      "1234");
  testing::internal::CaptureStdout();
  sendbf();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\x1d"
            "1234\n");
  EXPECT_EQ(g_ivray.nbufpt, 5);
  put("z");
  testing::internal::CaptureStdout();
  qqsfls();
  std::fflush(stdout);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\x1d"
            "ABCDz\n");
  // Nothing held: nothing written, and the empty line stays empty.
  testing::internal::CaptureStdout();
  sendbf();
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");
  EXPECT_EQ(g_ivray.nbufpt, 0);
  g_control.ifpplt = plot_.file();
}

std::vector<int> g_tapped;
void tap(float, float, int ipen) { g_tapped.push_back(ipen); }

// sendbf draws the pending polyline first; on a file device it leaves the
// line buffer alone.
TEST_F(Buffer, SendbfDrawsThePendingPolyline) {
  g_ivray.idevic = 401;
  g_ivray.nlevel = 1;
  g_xvray.xscale = 4.0f;
  g_ivray.nxpage = 2969;
  g_ivray.nypage = 2099;
  g_ivray.nclpwn[1] = g_ivray.nclpwn[2] = 0;
  g_ivray.nclpwn[3] = 2969;
  g_ivray.nclpwn[4] = 2099;
  g_ivray.nplpts = 0;
  put("SP1;");
  xmove(10.0f, 10.0f);
  xdraw(100.0f, 100.0f);
  g_tapped.clear();
  qqxtap(tap);
  sendbf();
  qqxtap(nullptr);
  EXPECT_EQ(g_tapped, (std::vector<int>{3, 2}));
  EXPECT_EQ(g_ivray.nplpts, 0);
  EXPECT_EQ(written(), "");  // the HPGL line is still held
  EXPECT_GT(g_ivray.nbufpt, 4);
}

TEST_F(Buffer, SendbfAtLevelZeroOnlyWarns) {
  g_ivray.idevic = 101;
  g_ivray.nlevel = 0;
  put("\x1d"
      "1234");
  MessageCapture msg;
  testing::internal::CaptureStdout();
  sendbf();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(msg.text().find("Warning   3"), std::string::npos) << msg.text();
  EXPECT_EQ(out.find("1234"), std::string::npos);
  EXPECT_EQ(g_ivray.nbufpt, 5);
}

// A plot stream on a disk with room for a given number of bytes: what goes
// beyond it is refused, as on a full file system. Unbuffered, so that every
// write of the library reaches the disk at once; the disk counts the
// attempts.
struct FullDisk {
  size_t room;
  size_t used = 0;
  int attempts = 0;
  int refused = 0;
  FILE *fp = nullptr;
  explicit FullDisk(size_t r) : room(r) {
    cookie_io_functions_t io{};
    io.write = [](void *cookie, const char *, size_t n) -> ssize_t {
      FullDisk *d = static_cast<FullDisk *>(cookie);
      ++d->attempts;
      if (d->used >= d->room) {
        ++d->refused;
        errno = ENOSPC;
        return -1;
      }
      const size_t take = std::min(n, d->room - d->used);
      d->used += take;
      return static_cast<ssize_t>(take);
    };
    fp = fopencookie(this, "w", io);
    std::setvbuf(fp, nullptr, _IONBF, 0);
  }
  ~FullDisk() { std::fclose(fp); }
  FullDisk(const FullDisk &) = delete;
  FullDisk &operator=(const FullDisk &) = delete;
};

int count_of(const std::string &text, const std::string &what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Whichever writer meets the full disk, the plot gets warning 36 with its
// file's name once (a terminal's standard output has no name to show), and
// nothing more is tried on the stream: more lines cost no write at all.
TEST_F(Buffer, AFailedWriteWarnsOnceAndStopsWriting) {
  struct Case {
    const char *what;
    int dev;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"text lines", 201,
       [] {
         for (int i = 0; i < 40; ++i) put(" 0.1234567");
       }},
      {"Tektronix lines", 151,
       [] {
         for (int i = 0; i < 40; ++i)
           put("\x1d"
               "ABCDabcd");
       }},
      {"terminal lines", 101,
       [] {
         for (int i = 0; i < 40; ++i)
           put("\x1d"
               "ABCDabcd");
       }},
      {"CGM records", 211,
       [] {
         for (int i = 0; i < 20; ++i) put(std::string(52, '\0'));
       }},
      {"PostScript tokens", 501,
       [] {
         for (int i = 0; i < 60; ++i) ps("  100   200 d ");
       }},
      {"PostScript tokens longer than a line", 501,
       [] {
         for (int i = 0; i < 3; ++i) ps("(" + std::string(120, 'N') + ") ");
       }},
      {"the last line", 401,
       [] {
         for (int i = 0; i < 20; ++i) {
           put("PU1,1;");
           qqsfls();
         }
       }},
      {"header lines", 401,
       [] {
         for (int i = 0; i < 20; ++i) qqswrt(" SP1;\n", 6);
       }},
      {"the PostScript prolog", 501, [] { inipsc(g_control.ifpplt); }},
  };
  g_ivray.iunmsg = 6;
  std::strcpy(g_control.cflnam, "full.out");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MessageCapture msgs;
    FullDisk disk(100);
    g_control.ifpplt = disk.fp;
    g_ivray.idevic = c.dev;
    const int warnings = g_ivray.nwarns;
    qqsini();
    c.write();
    EXPECT_EQ(disk.used, disk.room);
    const int attempts = disk.attempts;
    for (int i = 0; i < 30; ++i) put("  100   200 d ");
    ps(std::string(90, 'x') + " ");
    qqswrt("x\n", 2);
    qqsfls();
    EXPECT_EQ(disk.attempts, attempts);
    const std::string text = msgs.text();
    EXPECT_EQ(count_of(text, "Warning"), 1) << text;
    EXPECT_EQ(text, c.dev == 101 ? " <<<< Warning  36: File error in setup!\n"
                                 : " <<<< Warning  36: File error in setup!   (full.out)\n");
    EXPECT_EQ(g_ivray.nwarns, warnings + 1);
    g_control.ifpplt = plot_.file();
  }
}

// Once per plot, not once per run: the next plot starts with a sound
// stream and reports its own failure.
TEST_F(Buffer, EachPlotReportsItsOwnFailedWrite) {
  g_ivray.iunmsg = 6;
  g_ivray.idevic = 201;
  std::strcpy(g_control.cflnam, "full.out");
  MessageCapture msgs;
  for (int plot = 1; plot <= 2; ++plot) {
    FullDisk disk(50);
    g_control.ifpplt = disk.fp;
    qqsini();
    for (int i = 0; i < 40; ++i) put(" 0.1234567");
    qqsfls();
    EXPECT_EQ(disk.used, 50u);
    EXPECT_EQ(count_of(msgs.text(), "Warning  36"), plot);
  }
  // A disk with room for everything: no warning.
  FullDisk roomy(100000);
  g_control.ifpplt = roomy.fp;
  qqsini();
  for (int i = 0; i < 40; ++i) put(" 0.1234567");
  qqsfls();
  EXPECT_EQ(roomy.used, 405u);
  EXPECT_EQ(roomy.refused, 0);
  EXPECT_EQ(count_of(msgs.text(), "Warning  36"), 2);
  g_control.ifpplt = plot_.file();
}

}  // namespace
