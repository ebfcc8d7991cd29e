// korhpj's routines: the VORMIX, CGM and HPGL readers into the vector
// buffer (listed again through rdbuf), the spill file of the buffer, the
// PCL row compression and the colour selection of the colour printers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hpj_unx.h"
#include "core/kernel.h"
#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::slurp;
using tooltest::spit;

// A buffer entry: code 2 draws to (x, y), 3 moves there, 4 sets a colour and 999 ends the list. In
// a colour entry x is the colour number, and y depends on the reader that stored it, so the tests
// compare it too.
struct Triple {
  int x, y, code;
  bool operator==(const Triple &o) const { return x == o.x && y == o.y && code == o.code; }
};
using Triples = std::vector<Triple>;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Triple; without it a failed comparison prints raw bytes.
void PrintTo(const Triple &t, std::ostream *os) {
  *os << "(" << t.x << ", " << t.y << ", " << t.code << ")";
}

// The library presets its parameter blocks (among them the file mode that
// names the spill file) at the first level check, as korhpj does.
void preset() {
  // The static initialiser runs once per process, so each test can call this first and still work
  // when run alone.
  static const int once = jqqlev(0, 3, "KORHPJ");
  (void)once;
}

// The triples of the buffer up to the end triple (not listed).
Triples listed() {
  Triples t;
  // The end triple is the only way out of this loop, so callers store 999 before listing.
  for (;;) {
    int x, y, code;
    korhpj::rdbuf(&x, &y, &code);
    if (code == 999) return t;
    t.push_back({x, y, code});
  }
}

struct Read {
  int rc;
  std::string out;  // the reader's messages
  Triples triples;
  int nx, ny;  // the extent
};

// Reads content with reader into an empty buffer and lists it.
Read read_with(int (*reader)(std::FILE *), const std::string &content) {
  // The preset comes before any buffer call, and the buffer is cleared before the reader runs, so
  // nothing from an earlier case is listed. Only the reader's own output is captured.
  preset();
  std::FILE *fp = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), fp);
  std::rewind(fp);
  korhpj::clrbuf();
  Read r;
  testing::internal::CaptureStdout();
  r.rc = reader(fp);
  r.out = testing::internal::GetCapturedStdout();
  std::fclose(fp);
  // Added whatever the reader returned: a failed read may have stored triples as well, and listed
  // needs the end to stop at.
  korhpj::wtbuf(0, 0, 999);
  r.triples = listed();
  r.nx = korhpj::nxres();
  r.ny = korhpj::nyres();
  return r;
}

// A VORMIX file: the header and the items, eight to a line.
std::string vormix(const std::string &header, const std::vector<std::string> &items) {
  std::string s = header + "\n";
  for (size_t i = 0; i < items.size(); ++i) {
    s += items[i];
    // The second condition closes a short last line without doubling the break after a full one:
    // 13 items give lines of 8 and 5, and 8 items give a single line.
    if (i % 8 == 7 || i + 1 == items.size()) s += "\n";
  }
  return s;
}
const std::string kPage10 = "      10.0      10.0";  // coordinates scale by 2000

using tooltest::cgm;
// The CGM word of a buffer coordinate (the reader adds 32767).
int cgmv(int v) { return (v - 32767) & 0xFFFF; }

}  // namespace

TEST(KorhpjRead, Vormix) {
  struct Case {
    const char *what;
    std::string header;
    std::vector<std::string> items;
    Triples want;
  };
  // Items are ten characters wide and are joined without a separator, so a new one must keep that
  // width, as "12.0000000" does with no leading blank.
  const std::string x1 = " 0.1000000", x5 = " 0.5000000", x9 = " 0.9000000", x2 = " 0.2000000";
  const std::string move = " 3.0000000", draw = " 2.0000000", end = " 9.0000000";
  // A pen item applies to the pair before it, and a pair without one takes the last pen, or a move
  // if there was none. In the colour cases each 99 counts 89 and the closing item its value less
  // 9: 99, 12 gives 89 + 3 = 92 with 89 in y, and 99, 99, 87 gives 178 + 78 = 256, which wraps to
  // 0. On the 200.0 page 0.9 would be 36000 and is held at 32767.
  const Case cases[] = {
      {"pens after their pairs",
       kPage10,
       {x1, x1, move, x5, x5, draw, x9, x2, end},
       {{200, 200, 3}, {1000, 1000, 2}, {1800, 400, 2}}},
      {"a pair before any pen is a move",
       kPage10,
       {x1, x1, x2, x2, draw, end},
       {{200, 200, 3}, {400, 400, 2}}},
      {"pairs over two lines",
       kPage10,
       {x1, x1, move, x2, x2, draw, x5, x5, draw, x9, x9, draw, end},
       {{200, 200, 3}, {400, 400, 2}, {1000, 1000, 2}, {1800, 1800, 2}}},
      {"colour 12", kPage10, {"12.0000000", end}, {{3, 0, 4}}},
      {"99 then 12", kPage10, {"99.0000000", "12.0000000", end}, {{92, 89, 4}}},
      {"99, 99, 87", kPage10, {"99.0000000", "99.0000000", "87.0000000", end}, {{0, 178, 4}}},
      {"a colour stores the pending pair first",
       kPage10,
       {x1, x1, draw, "12.0000000", x5, x5, end},
       {{200, 200, 2}, {3, 0, 4}, {1000, 1000, 2}}},
      {"beyond the model",
       "     200.0     200.0",
       {x9, x9, move, x1, x1, end},
       {{32767, 32767, 3}, {4000, 4000, 3}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read_with(korhpj::gks001, vormix(c.header, c.items));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.triples, c.want);
  }
}

TEST(KorhpjRead, VormixExtentAndFailures) {
  // The extent is the last unit of the page at 200 units per header unit: 10.0 gives 2000 - 1 =
  // 1999 and 5.0 gives 999. A side of 400.0 would give 79999 and is held at 32767.
  Read r = read_with(korhpj::gks001, vormix("      10.0       5.0", {" 9.0000000"}));
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.nx, 1999);
  EXPECT_EQ(r.ny, 999);
  r = read_with(korhpj::gks001, vormix("     400.0       5.0", {" 9.0000000"}));
  EXPECT_EQ(r.nx, 32767);

  struct Case {
    const char *what;
    std::string content;
    std::string out;
  };
  const Case cases[] = {
      {"no end item", vormix(kPage10, {" 0.1000000", " 0.1000000", " 3.0000000"}),
       " <<<< The VORMIX file is not complete!\n"},
      {"no header", "", " <<<< READ-Error in VORMIX file!\n"},
      {"negative page", vormix("     -10.0      10.0", {" 9.0000000"}),
       " <<<< READ-Error in VORMIX file!\n"},
      {"endless page", vormix("       inf      10.0", {" 9.0000000"}),
       " <<<< READ-Error in VORMIX file!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    r = read_with(korhpj::gks001, c.content);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(KorhpjRead, Cgm) {
  struct Case {
    const char *what;
    std::vector<int> words;  // after BEGIN METAFILE, before END METAFILE
    Triples want;
  };
  // The low five bits of an element's first word are its length in bytes: 0x4028 announces 8, two
  // points of two words each. The value 31, as in 0x403F, means that the length is in the next
  // word. Three bytes of data still fill two words, so the reader must skip the padding to find
  // the colour element after 0x1023. In the last case 0x7FFF becomes 65534 and 0x8000 becomes -1,
  // held at 32767 and 0.
  const Case cases[] = {
      {"line colour 0xFF", {0x5082, 0xFF00}, {{255, 255, 4}}},
      {"polyline",
       {0x4028, cgmv(100), cgmv(200), cgmv(300), cgmv(400)},
       {{100, 200, 3}, {300, 400, 2}}},
      {"long polyline",
       {0x403F, 8, cgmv(100), cgmv(200), cgmv(300), cgmv(400)},
       {{100, 200, 3}, {300, 400, 2}}},
      {"odd length skipped", {0x1023, 0x4142, 0x4300, 0x5082, 0x0300}, {{3, 3, 4}}},
      {"beyond the model",
       {0x4028, 0x7FFF, 0x8000, 0x8000, 0x7FFF},
       {{32767, 0, 3}, {0, 32767, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // These two words open and close the metafile and carry no data, so the cases list only what
    // lies between.
    std::vector<int> words = {0x0020};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.push_back(0x0040);
    const Read r = read_with(korhpj::cgm001, cgm(words));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.triples, c.want);
  }
}

TEST(KorhpjRead, Hpgl) {
  struct Case {
    const char *what;
    std::string text;
    std::string out;
    Triples want;
  };
  // Coordinates are halved: 200,400 becomes 100,200, and 3,5 becomes 2,3 because 1.5 and 2.5 round
  // up. An unknown instruction is reported but does not fail the read, and the instructions after
  // it still count.
  const Case cases[] = {
      {"pen down", " SP1;\nPD200,400;\n", "", {{1, 0, 4}, {100, 200, 2}}},
      {"pen up rounds halves up", "PU3,5;", "", {{2, 3, 3}}},
      {"unknown and empty instructions",
       "PA10,10;;PD2,2;;",
       " <<<< Unknown command PA in HPGL file!\n",
       {{1, 1, 2}}},
      {"beyond the model", "PD70000,99999999999999999999999;", "", {{32767, 32767, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read_with(korhpj::hpg001, c.text);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.triples, c.want);
  }
}

// 30000 triples stay in memory; the 30001st starts the spill file (a
// version name when kor00000.buf exists, which stays); every pass lists
// all triples; rmbuf removes the file.
TEST(KorhpjVectorBuffer, SpillFile) {
  preset();
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "old kor00000.buf" : "no old file");
    tooltest::Install in;
    if (old) spit("kor00000.buf", "old buffer\n");
    const std::string name = old ? "kor000_1.buf" : "kor00000.buf";
    korhpj::clrbuf();
    Triples stored;
    for (int i = 0; i < 30000; ++i) {
      // Here x equals i, so no two triples are alike and a lost or shifted one shows in the
      // comparison.
      stored.push_back({i % 32000, (7 * i) % 30000, i % 2 == 0 ? 3 : 2});
      ASSERT_TRUE(korhpj::wtbuf(stored.back().x, stored.back().y, stored.back().code));
    }
    EXPECT_EQ(korhpj::spill_name(), "");
    EXPECT_FALSE(exists(name));
    for (int i = 0; i < 5; ++i) {
      // These x values exceed all those before, so the extent of 31004 checked below can come only
      // from triples stored after the spill began. The one with code 4 checks that colours survive
      // the file as well.
      stored.push_back({31000 + i, 5 * i, i == 2 ? 4 : 2});
      ASSERT_TRUE(korhpj::wtbuf(stored.back().x, stored.back().y, stored.back().code));
    }
    EXPECT_EQ(korhpj::spill_name(), name);
    EXPECT_TRUE(exists(name));
    korhpj::wtbuf(0, 0, 999);
    EXPECT_EQ(listed(), stored);
    EXPECT_EQ(listed(), stored);  // the next pass starts at the first triple
    EXPECT_EQ(korhpj::nxres(), 31004);
    korhpj::rmbuf();
    EXPECT_FALSE(exists(name));
    EXPECT_EQ(korhpj::spill_name(), "");
    if (old) {
      // Removing the buffer must delete only the file it created, not the older one whose name it
      // had to avoid.
      EXPECT_EQ(slurp("kor00000.buf"), "old buffer\n");
    }
  }
}

// PCL compression mode 1: pairs of (repeat count - 1, byte).
TEST(KorhpjRows, Compression) {
  struct Case {
    std::string row;
    std::string want;
  };
  // A count byte reaches 256 repeats at most, so 294 bytes split into 256 (FF) and 38 (25).
  // Expected strings with a zero byte need the explicit length, or they would end there; the split
  // literals keep A and B out of the hex escapes.
  const Case cases[] = {
      {std::string(294, '\xAA'), "\xFF\xAA\x25\xAA"},
      {std::string(256, '\x07'), "\xFF\x07"},
      {std::string(257, '\x07'), std::string("\xFF\x07\x00\x07", 4)},
      {"AAB", std::string("\x01"
                          "A\x00"
                          "B",
                          4)},
      {"z", std::string("\x00z", 2)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row.size());
    // The worst case is a row without equal neighbours, where each byte becomes a pair, so the
    // output needs twice the row's size.
    std::vector<unsigned char> dst(2 * c.row.size());
    const int n = korhpj::newbuf(reinterpret_cast<const unsigned char *>(c.row.data()),
                                 static_cast<int>(c.row.size()), dst.data());
    EXPECT_EQ(std::string(dst.begin(), dst.begin() + n), c.want);
  }
}

// The palette index of a picture's colour number.
TEST(KorhpjRows, ColourSelection) {
  struct Case {
    int n, ncolours, table, want;
  };
  const int smal = 0, rain = 1, vga = 7, file = -1;
  // With 16 colours the rainbow table spreads 1 to 254 over indices 1 to 14, keeps 15 for 255 and
  // 256, and sends negative numbers to 0. For the table called file the index is the plain
  // remainder: 33 on 16 colours gives 1, and 13 on 8 gives 5.
  const Case cases[] = {
      {0, 16, rain, 0},    {1, 16, rain, 1},    {128, 16, rain, 8}, {254, 16, rain, 14},
      {255, 16, rain, 15}, {256, 16, rain, 15}, {-4, 16, rain, 0},  {128, 16, vga, 8},
      {17, 16, smal, 1},   {33, 16, file, 1},   {6, 8, rain, 2},    {8, 8, rain, 7},
      {0, 8, rain, 0},     {14, 8, smal, 2},    {13, 8, file, 5},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(korhpj::hpjclr(c.n, c.ncolours, c.table), c.want)
        << c.n << " on " << c.ncolours << " colours, table " << c.table;
  }
}
