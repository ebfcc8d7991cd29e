// Structure of the generated stroke-font tables and PostScript width tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "text/fontdata.h"
#include "tmpdir.h"

namespace {

// How an alphabet maps a character index k = code - 31 to its glyph index.
enum class Mapping { Base, Special, Script, Italic, Cyrillic };

// Where a glyph's strokes start along the base line. The text routines space
// characters by the glyph's largest x plus the alphabet's gap, so the ink of
// the complex alphabets starts at x = 0: Ink, the leftmost point of the glyph;
// Above, the leftmost point at or above the base line (tails below it, as of
// the italic f or the script j, reach left under the letter before). Cell:
// the simple fonts keep their 6-unit cell with its spacing built in.
enum class LeftEdge { Cell, Ink, Above };

struct Font {
  const char *name;
  const int16_t *coords;
  int ncoords;
  const int16_t *strokes;
  int nstrokes;
  int chars;
  int records;  // glyph records the table must hold
  int box;      // box height in font units
  Mapping mapping;
  LeftEdge edge;
};

std::vector<Font> fonts() {
  return {
      {"simple base", kSimpleBaseCoords, kSimpleBaseCoordWords, kSimpleBaseStrokes,
       kSimpleBaseStrokeWords, kSimpleBaseChars, 101, 7, Mapping::Base, LeftEdge::Cell},
      {"simple Greek", kSimpleGreekCoords, kSimpleGreekCoordWords, kSimpleGreekStrokes,
       kSimpleGreekStrokeWords, kSimpleGreekChars, 52, 7, Mapping::Special, LeftEdge::Cell},
      {"complex Roman", kComplexRomanCoords, kComplexRomanCoordWords, kComplexRomanStrokes,
       kComplexRomanStrokeWords, kComplexRomanChars, 145, 21, Mapping::Base, LeftEdge::Ink},
      {"complex Greek", kComplexGreekCoords, kComplexGreekCoordWords, kComplexGreekStrokes,
       kComplexGreekStrokeWords, kComplexGreekChars, 52, 21, Mapping::Special, LeftEdge::Ink},
      {"math symbols", kMathSymbolCoords, kMathSymbolCoordWords, kMathSymbolStrokes,
       kMathSymbolStrokeWords, kMathSymbolChars, 52, 21, Mapping::Special, LeftEdge::Ink},
      {"complex italic", kComplexItalicCoords, kComplexItalicCoordWords, kComplexItalicStrokes,
       kComplexItalicStrokeWords, kComplexItalicChars, 29, 21, Mapping::Italic, LeftEdge::Above},
      {"script", kScriptCoords, kScriptCoordWords, kScriptStrokes, kScriptStrokeWords, kScriptChars,
       59, 21, Mapping::Script, LeftEdge::Above},
      {"Cyrillic", kCyrillicCoords, kCyrillicCoordWords, kCyrillicStrokes, kCyrillicStrokeWords,
       kCyrillicChars, 66, 21, Mapping::Cyrillic, LeftEdge::Ink},
  };
}

// Glyph index for character index k, or 0 when the character falls back to
// the base alphabet.
int glyphIndex(Mapping m, int k) {
  switch (m) {
    case Mapping::Base:
      return k >= 2 ? k : 0;
    case Mapping::Cyrillic:
      if (k >= 5 && k <= 7) return k - 3;
      if (k >= 29 && k <= 31) return k - 24;
      if (k >= 34 && k <= 63) return k - 26;
      if (k >= 66 && k <= 95) return k - 28;
      return 0;
    case Mapping::Italic:
      if (k >= 66 && k <= 91) return k - 64;
      if (k >= 99 && k <= 101) return k - 71;
      return 0;
    case Mapping::Special:
    case Mapping::Script:
      if (k >= 34 && k <= 59) return k - 32;
      if (k >= 66 && k <= 91) return k - 38;
      if (k > 95 && m == Mapping::Script) return k - 42;
      return 0;
  }
  return 0;
}

struct Pt {
  double x, y;
  bool operator<(const Pt &o) const { return x < o.x || (x == o.x && y < o.y); }
  bool operator==(const Pt &o) const { return x == o.x && y == o.y; }
};
using Stroke = std::vector<Pt>;

std::pair<int, int> unpack(int16_t w) {
  return {static_cast<int8_t>(w & 0xFF), static_cast<int8_t>((w >> 8) & 0xFF)};
}

// Word offset of record r (1-based) in the stroke-index table.
int recordStart(const Font &f, int r) {
  int s = 0;
  for (int i = 1; i < r; ++i) s += f.strokes[s];
  return s;
}

// The strokes of record r as drawn (offsets scaled by 0.5).
std::vector<Stroke> glyph(const Font &f, int r) {
  const int s = recordStart(f, r);
  const int n = f.strokes[s];
  std::vector<Stroke> out;
  for (int i = 1; i < n;) {
    int c = f.strokes[s + i];
    const int first = f.strokes[s + i + 1];
    i += 2;
    double dx = 0, dy = 0;
    if (c < 0) {
      auto [ox, oy] = unpack(f.strokes[s + i]);
      dx = 0.5 * ox;
      dy = 0.5 * oy;
      c = -c;
      ++i;
    }
    Stroke st;
    for (int p = 0; p < c; ++p) {
      auto [x, y] = unpack(f.coords[first - 1 + p]);
      st.push_back({x + dx, y + dy});
    }
    out.push_back(st);
  }
  return out;
}

struct Box {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

Box bounds(const std::vector<Stroke> &g) {
  Box b;
  for (const Stroke &s : g)
    for (const Pt &p : s) {
      b.x0 = std::min(b.x0, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x);
      b.y1 = std::max(b.y1, p.y);
    }
  return b;
}

// Every stroke of `part` is drawn, point for point in either direction, by
// some stroke of `whole` (strokes may have been joined end to end, so a
// stroke of `part` may also be a consecutive piece of a longer one).
bool drawsAll(const std::vector<Stroke> &whole, const std::vector<Stroke> &part) {
  auto contains = [](const Stroke &big, const Stroke &small) {
    if (small.size() > big.size()) return false;
    for (int dir = 0; dir < 2; ++dir) {
      Stroke s = small;
      if (dir) std::reverse(s.begin(), s.end());
      for (size_t i = 0; i + s.size() <= big.size(); ++i) {
        bool ok = true;
        for (size_t j = 0; j < s.size() && ok; ++j) ok = big[i + j] == s[j];
        if (ok) return true;
      }
    }
    return false;
  };
  // Segments drawn by `whole`, for strokes of `part` split across strokes.
  std::set<std::pair<Pt, Pt>> segs;
  for (const Stroke &s : whole)
    for (size_t i = 1; i < s.size(); ++i) {
      segs.insert({s[i - 1], s[i]});
      segs.insert({s[i], s[i - 1]});
    }
  for (const Stroke &s : part) {
    bool found = false;
    for (const Stroke &w : whole) found = found || contains(w, s);
    if (!found) {
      for (size_t i = 1; i < s.size(); ++i)
        if (!segs.count({s[i - 1], s[i]})) return false;
    }
  }
  return true;
}

TEST(StrokeTables, RecordsTileTheStrokeIndexAndStayInTheirCoordinates) {
  for (const Font &f : fonts()) {
    SCOPED_TRACE(f.name);
    ASSERT_GT(f.ncoords, 0);
    int s = 0, records = 0;
    while (s < f.nstrokes) {
      const int n = f.strokes[s];
      ++records;
      SCOPED_TRACE("record " + std::to_string(records));
      ASSERT_GE(n, 3) << "a record needs its length and one stroke";
      ASSERT_LE(s + n, f.nstrokes) << "record runs past the table";
      int i = 1;
      while (i < n) {
        ASSERT_LE(i + 2, n) << "stroke entry cut off";
        const int c = f.strokes[s + i];
        const int first = f.strokes[s + i + 1];
        const int count = std::abs(c);
        i += c < 0 ? 3 : 2;
        ASSERT_LE(i, n) << "offset word outside the record";
        EXPECT_GE(count, 2) << "a stroke draws at least one segment";
        EXPECT_GE(first, 1);
        EXPECT_LE(first - 1 + count, f.ncoords) << "stroke leaves the coordinate table";
      }
      EXPECT_EQ(i, n) << "entries do not end with the record";
      s += n;
    }
    EXPECT_EQ(s, f.nstrokes);
    EXPECT_EQ(records, f.records);
  }
}

TEST(StrokeTables, CharacterCounts) {
  EXPECT_EQ(kSimpleBaseChars, 102);
  EXPECT_EQ(kSimpleGreekChars, 95);
  EXPECT_EQ(kComplexRomanChars, 146);
  EXPECT_EQ(kComplexGreekChars, 95);
  EXPECT_EQ(kMathSymbolChars, 95);
  EXPECT_EQ(kComplexItalicChars, 102);
  EXPECT_EQ(kScriptChars, 102);
  EXPECT_EQ(kCyrillicChars, 95);
}

// Every glyph that a character of the alphabet maps to exists, and every
// record is reached by some character.
TEST(StrokeTables, AlphabetMappingReachesEveryRecord) {
  for (const Font &f : fonts()) {
    SCOPED_TRACE(f.name);
    std::set<int> reached;
    for (int code = 32; code <= 31 + f.chars; ++code) {
      const int g = glyphIndex(f.mapping, code - 31);
      if (g == 0) continue;
      EXPECT_GE(g, 2) << code;
      EXPECT_LE(g - 1, f.records) << "code " << code << " maps past the last record";
      reached.insert(g);
    }
    EXPECT_EQ(static_cast<int>(reached.size()), f.records);
    if (!reached.empty()) {
      EXPECT_EQ(*reached.begin(), 2);
      EXPECT_EQ(*reached.rbegin(), f.records + 1);
    }
  }
}

TEST(StrokeTables, CapitalsStandOnTheBaseLineAndReachTheBoxHeight) {
  const std::vector<Font> all = fonts();
  struct Case {
    int font;
    int code;
  } cases[] = {
      {0, 'H'}, {0, 'E'}, {0, '0'}, {1, 'H'}, {1, 'P'},  // simple: 7 units
      {2, 'H'}, {2, 'E'}, {2, 'T'}, {3, 'H'}, {3, 'P'},  // complex: 21 units
      {7, 'N'}, {7, 'S'},
  };
  for (const Case &c : cases) {
    const Font &f = all[c.font];
    const int g = glyphIndex(f.mapping, c.code - 31);
    SCOPED_TRACE(std::string(f.name) + " " + static_cast<char>(c.code));
    ASSERT_GE(g, 2);
    const Box b = bounds(glyph(f, g - 1));
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.y1, f.box);
    if (f.edge == LeftEdge::Cell) {
      EXPECT_GT(b.x0, 0) << "the simple cell keeps room on the left";
    } else {
      EXPECT_EQ(b.x0, 0) << "a complex glyph starts at x = 0";
    }
  }
}

// The leftmost x of a glyph's points, of all of them or only of those at or
// above the base line (1e9 when there are none).
double leftmost(const std::vector<Stroke> &g, bool aboveOnly) {
  double x = 1e9;
  for (const Stroke &s : g)
    for (const Pt &p : s)
      if (!aboveOnly || p.y >= 0) x = std::min(x, p.x);
  return x;
}

// No complex glyph carries room on its left on top of the alphabet's gap.
TEST(StrokeTables, ComplexGlyphsStartAtTheirLeftEdge) {
  for (const Font &f : fonts()) {
    if (f.edge == LeftEdge::Cell) continue;
    SCOPED_TRACE(f.name);
    int tails = 0;
    for (int r = 1; r <= f.records; ++r) {
      const std::vector<Stroke> g = glyph(f, r);
      SCOPED_TRACE("record " + std::to_string(r));
      if (f.edge == LeftEdge::Ink) {
        EXPECT_EQ(leftmost(g, false), 0);
      } else {
        EXPECT_EQ(leftmost(g, true), 0) << "the ink above the base line starts at x = 0";
        if (leftmost(g, false) < 0) ++tails;
      }
    }
    // The italic f, j and p and the script's looped descenders do reach left.
    if (f.edge == LeftEdge::Above) {
      EXPECT_GE(tails, 3);
    }
  }
}

// The complex Roman "A" has exactly the lines of the example record of the
// stroke-font format: serif (0,0)-(6,0), the sides (2,0)-(9,21)-(16,0), the
// same serif moved by (12,0), the second stroke of the right side
// (15,0)-(9,18) and the cross bar (4,6)-(13,6).
TEST(StrokeTables, ComplexRomanAHasTheLayoutOfTheExampleRecord) {
  using Seg = std::pair<Pt, Pt>;
  auto segments = [](const std::vector<Stroke> &g) {
    std::set<Seg> out;
    for (const Stroke &s : g)
      for (size_t i = 1; i < s.size(); ++i)
        out.insert(s[i] < s[i - 1] ? Seg{s[i], s[i - 1]} : Seg{s[i - 1], s[i]});
    return out;
  };
  const std::vector<Stroke> expected = {
      {{0, 0}, {6, 0}},   {{2, 0}, {9, 21}, {16, 0}}, {{12, 0}, {18, 0}},
      {{15, 0}, {9, 18}}, {{4, 6}, {13, 6}},
  };
  EXPECT_EQ(segments(glyph(fonts()[2], 'A' - 32)), segments(expected));
}

// Period, comma, colon and semicolon sit on the base line like the digits
// beside them, so that "3.14" does not read as "3" centred dot "14"; the tails
// of the comma and the semicolon go below the base line.
TEST(StrokeTables, PunctuationSitsOnTheBaseLine) {
  const std::vector<Font> all = fonts();
  for (int fi : {0, 2}) {
    const Font &f = all[fi];
    SCOPED_TRACE(f.name);
    auto g = [&f](char c) { return glyph(f, c - 32); };
    const Box period = bounds(g('.')), comma = bounds(g(',')), colon = bounds(g(':')),
              semi = bounds(g(';')), x = bounds(g('x'));
    for (char digit : {'1', '3', '4'}) EXPECT_EQ(bounds(g(digit)).y0, 0) << digit;
    EXPECT_EQ(period.y0, 0);
    EXPECT_LE(period.y1, f.box / 4.0) << "a period this high reads as a centred dot";
    EXPECT_EQ(colon.y0, 0);
    EXPECT_LT(comma.y0, 0) << "the comma's tail goes below the base line";
    EXPECT_LT(semi.y0, 0);
    EXPECT_GE(comma.y0, -f.box / 4.0);
    // The comma is the period with a tail; the colon and the semicolon add
    // the same upper dot, which sits in the upper half of the x-height and
    // not above it.
    EXPECT_TRUE(drawsAll(g(','), g('.')));
    EXPECT_TRUE(drawsAll(g(':'), g('.')));
    EXPECT_TRUE(drawsAll(g(';'), g(',')));
    EXPECT_EQ(colon.y1, semi.y1);
    EXPECT_LE(colon.y1, x.y1);
    EXPECT_GT(colon.y1, x.y1 / 2);
  }
}

// The hand-designed simple fonts keep their ink inside the 6-unit cell and
// between descender and the height of the accents.
TEST(StrokeTables, SimpleGlyphsStayInTheirCell) {
  const std::vector<Font> all = fonts();
  for (int fi = 0; fi < 2; ++fi) {
    const Font &f = all[fi];
    for (int r = 1; r <= f.records; ++r) {
      const Box b = bounds(glyph(f, r));
      SCOPED_TRACE(std::string(f.name) + " record " + std::to_string(r));
      EXPECT_GE(b.x0, 0);
      EXPECT_LE(b.x1, 6);
      EXPECT_GE(b.y0, -2);
      EXPECT_LE(b.y1, 8);
      EXPECT_GT(b.x1 - b.x0 + b.y1 - b.y0, 0);
    }
  }
}

// Every complex glyph has ink and keeps its coordinates in a sane range
// around the 20 by 21 box.
TEST(StrokeTables, ComplexGlyphsHaveInkInTheirBox) {
  const std::vector<Font> all = fonts();
  for (size_t fi = 2; fi < all.size(); ++fi) {
    const Font &f = all[fi];
    for (int r = 1; r <= f.records; ++r) {
      const Box b = bounds(glyph(f, r));
      SCOPED_TRACE(std::string(f.name) + " record " + std::to_string(r));
      // A glyph's advance is its largest x; only a vertical bar ("|"), which
      // starts and ends at x = 0, has none and takes the gap alone.
      if (b.x0 != b.x1) {
        EXPECT_GT(b.x1, 0) << "no advance width";
      }
      EXPECT_GT(b.x1 - b.x0 + b.y1 - b.y0, 0);
      EXPECT_GE(b.x0, -8);
      EXPECT_LE(b.x1, 40);
      EXPECT_GE(b.y0, -31);
      EXPECT_LE(b.y1, 50);
    }
  }
}

TEST(StrokeTables, SimpleExampleRecords) {
  const Font f = fonts()[0];
  const int16_t exclam[] = {7, -5, 1, 0x0005, -2, 6, 0x0606};
  const int16_t letterA[] = {7, -6, 139, 0x0002, -2, 10, 0x0802};
  const int s1 = recordStart(f, '!' - 32);
  const int sA = recordStart(f, 'A' - 32);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(f.strokes[s1 + i], exclam[i]) << "word " << i;
    EXPECT_EQ(f.strokes[sA + i], letterA[i]) << "word " << i;
  }
  // The points they use.
  const std::vector<std::pair<int, std::vector<std::pair<int, int>>>> runs = {
      {1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {6, {{0, 0}, {0, 4}}},
      {10, {{0, 0}, {4, 0}}},
      {139, {{0, 0}, {0, 6}, {1, 7}, {3, 7}, {4, 6}, {4, 0}}},
  };
  for (const auto &[first, pts] : runs)
    for (size_t i = 0; i < pts.size(); ++i)
      EXPECT_EQ(unpack(f.coords[first - 1 + i]), pts[i]) << "point " << first + i;
  // As drawn: the dot moved by (2.5, 0) and the bar by (3, 3).
  const std::vector<Stroke> g = glyph(f, '!' - 32);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0][0], (Pt{2.5, 0}));
  EXPECT_EQ(g[1][1], (Pt{3, 7}));
}

TEST(StrokeTables, SimpleGreekUsesThePointsAfterTheBaseGlyphs) {
  const std::vector<Font> all = fonts();
  EXPECT_EQ(kSimpleGreekCoords, kSimpleBaseCoords);
  EXPECT_EQ(kSimpleGreekCoordWords, kSimpleBaseCoordWords);
  auto highestPoint = [](const Font &f) {
    int top = 0;
    for (int s = 0; s < f.nstrokes; s += f.strokes[s])
      for (int i = 1; i < f.strokes[s];) {
        const int c = f.strokes[s + i];
        top = std::max(top, f.strokes[s + i + 1] - 1 + std::abs(c));
        i += c < 0 ? 3 : 2;
      }
    return top;
  };
  EXPECT_EQ(highestPoint(all[1]), 458);
  EXPECT_EQ(kSimpleBaseCoordWords, 458);
  EXPECT_LT(highestPoint(all[0]), 458);
}

// The national letters are their base letter plus an accent above it (a
// cedilla below it, a slash through it). A composed glyph starts at x = 0 as
// every glyph does, so where the accent reaches further left than the letter
// (the dieresis of I), the whole letter is drawn a little further right.
TEST(StrokeTables, NationalLettersContainTheirBaseLetters) {
  const Font roman = fonts()[2];
  struct Case {
    int code;
    char base;
    int where;  // 1 accent above the letter, -1 below, 0 through it
  } cases[] = {
      {127, 'A', 1},  {128, 'O', 1},  {129, 'U', 1}, {130, 'a', 1}, {131, 'o', 1}, {132, 'u', 1},
      {134, 'A', 1},  {135, 'O', 0},  {137, 'a', 1}, {138, 'o', 0}, {140, 'N', 1}, {141, 'n', 1},
      {142, 'C', -1}, {143, 'c', -1}, {144, 'E', 1}, {145, 'I', 1}, {146, 'e', 1}, {148, 'A', 1},
      {149, 'E', 1},  {150, 'I', 1},  {151, 'O', 1}, {152, 'U', 1}, {153, 'a', 1}, {154, 'e', 1},
      {156, 'o', 1},  {157, 'u', 1},  {158, 'A', 1}, {159, 'E', 1}, {160, 'I', 1}, {161, 'O', 1},
      {162, 'U', 1},  {163, 'a', 1},  {164, 'e', 1}, {166, 'o', 1}, {167, 'u', 1}, {168, 'A', 1},
      {169, 'E', 1},  {170, 'I', 1},  {171, 'O', 1}, {172, 'U', 1}, {173, 'a', 1}, {174, 'e', 1},
      {176, 'o', 1},  {177, 'u', 1},
  };
  // Where `nat` draws all of `base`: the shifts to the right, by 0 to 2
  // units in half units, at which it does.
  auto placed = [](const std::vector<Stroke> &nat, const std::vector<Stroke> &base) {
    std::vector<double> at;
    for (int half = 0; half <= 4; ++half) {
      std::vector<Stroke> g = base;
      for (Stroke &s : g)
        for (Pt &p : s) p.x += 0.5 * half;
      if (drawsAll(nat, g)) at.push_back(0.5 * half);
    }
    return at;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    const std::vector<Stroke> nat = glyph(roman, c.code - 32);
    const std::vector<Stroke> base = glyph(roman, c.base - 32);
    const Box bn = bounds(nat), bb = bounds(base);
    const std::vector<double> at = placed(nat, base);
    ASSERT_EQ(at.size(), 1u) << "does not draw all of " << c.base << " at one place";
    if (at[0] > 0)
      for (const Stroke &s : nat)
        for (const Pt &p : s)
          if (p.x == 0) {
            EXPECT_TRUE(p.y > bb.y1 || p.y < 0) << "moved, but the accent is not left";
          }
    EXPECT_GT(nat.size(), base.size() / 2);
    if (c.where > 0) {
      EXPECT_GE(bn.y1, bb.y1 + 3);
    } else if (c.where < 0) {
      EXPECT_LE(bn.y0, -3);
    } else {
      EXPECT_LT(bn.y0, 0);
    }
  }
  // The accented i: the stem of i without its dot, an accent above it.
  for (int code : {147, 155, 165, 175}) {
    const Box b = bounds(glyph(roman, code - 32));
    EXPECT_EQ(b.y0, 0) << code;
    EXPECT_GE(b.y1, 18) << code;
  }
  // The dieresis letters of the simple font (in place, the cell does not
  // move), the italic and the script.
  const std::vector<Font> all = fonts();
  const Font &simple = all[0], &italic = all[5], &script = all[6];
  for (auto [code, base] : {std::pair{130, 'a'}, {131, 'o'}, {132, 'u'}})
    EXPECT_TRUE(drawsAll(glyph(simple, code - 32), glyph(simple, base - 32))) << code;
  for (const Font *f : {&italic, &script})
    for (auto [code, base] :
         {std::pair{127, 'A'}, {128, 'O'}, {129, 'U'}, {130, 'a'}, {131, 'o'}, {132, 'u'}}) {
      const int gn = glyphIndex(f->mapping, code - 31), gb = glyphIndex(f->mapping, base - 31);
      if (gn == 0) continue;  // the italic has no capitals
      SCOPED_TRACE(std::string(f->name) + " " + std::to_string(code));
      ASSERT_GE(gb, 2);
      const std::vector<Stroke> nat = glyph(*f, gn - 1), letter = glyph(*f, gb - 1);
      EXPECT_EQ(placed(nat, letter).size(), 1u) << "does not draw all of " << base;
      EXPECT_GE(bounds(nat).y1, bounds(letter).y1 + 3) << "no dieresis above " << base;
    }
}

// ---------------------------------------------------------------------------
// PostScript widths

int psWidth(int table, int code) {
  const uint16_t w = kPsWidths[table - 1][(code - 32) / 2];
  return code % 2 == 0 ? w >> 8 : w & 0xFF;
}

int fontNumber(const std::string &name) {
  for (int i = 0; i < kPsFontCount; ++i)
    if (name == kPsFontNames[i]) return i + 1;
  return 0;
}

TEST(PsWidths, FontListAndSharedTables) {
  EXPECT_STREQ(kPsFontNames[0], "Times-Roman");
  EXPECT_STREQ(kPsFontNames[34], "Symbol");
  struct Case {
    const char *name;
    int nr, table;
  } cases[] = {
      {"Times-Roman", 1, 1},
      {"Helvetica-Oblique", 7, 5},
      {"Helvetica-Narrow-BoldOblique", 12, 8},
      {"ZapfDingbats", 18, 14},
      {"Courier", 19, 0},
      {"Courier-BoldOblique", 22, 0},
      {"AvantGarde-DemiOblique", 26, 16},
      {"Bookman-Light", 27, 22},
      {"Palatino-Roman", 31, 17},
      {"Symbol", 35, 21},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fontNumber(c.name), c.nr) << c.name;
    EXPECT_EQ(kPsFontWidthTable[c.nr - 1], c.table) << c.name;
  }
  // Every table from 1 to 25 belongs to some font.
  std::set<int> used(kPsFontWidthTable, kPsFontWidthTable + kPsFontCount);
  used.erase(0);
  EXPECT_EQ(used.size(), static_cast<size_t>(kPsWidthTableCount));
  EXPECT_EQ(*used.rbegin(), kPsWidthTableCount);
}

TEST(PsWidths, ExampleWidths) {
  struct Case {
    int table, code, width;
  } cases[] = {
      {1, ' ', 35}, {1, 'A', 102}, {1, 'a', 62}, {1, 'M', 125},
      {5, ' ', 39}, {5, 'A', 94},  {5, 'a', 78}, {5, 'i', 31},
  };
  for (const Case &c : cases)
    EXPECT_EQ(psWidth(c.table, c.code), c.width) << c.table << " " << char(c.code);
  EXPECT_EQ(kPsFixedWidth, 84);
  // Codes 127..133 of the fonts without national letters take the blank.
  for (int table : {14, 21})
    for (int code = 127; code <= 133; ++code)
      EXPECT_EQ(psWidth(table, code), psWidth(table, ' ')) << table << " " << code;
}

// ghostscript judges every width of every table: it measures each character
// in the font of that name (codes 32..126 in the font's own encoding, the
// national letters by glyph name) in thousandths of the em.
TEST(PsWidths, GhostscriptAgreesWithEveryWidth) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) FAIL() << "ghostscript (gs) is not installed";
  TempDir dir;
  std::ostringstream ps;
  ps << "/national [/Adieresis /Odieresis /Udieresis /adieresis /odieresis /udieresis "
        "/germandbls] def\n"
        "/width { 1000 scalefont setfont stringwidth pop round cvi = } def\n"
        "/measure { /fname exch def\n"
        "  32 1 126 { ( ) dup 0 4 -1 roll put fname findfont width } for\n"
        "  fname findfont dup /CharStrings get /Adieresis known {\n"
        "    dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
        "    /Encoding 256 array def 0 1 6 { Encoding exch dup 200 add exch national exch get "
        "put } for\n"
        "    /N currentdict end definefont pop\n"
        "    200 1 206 { ( ) dup 0 4 -1 roll put /N findfont width } for\n"
        "  } { pop 7 { ( ) fname findfont width } repeat } ifelse\n"
        "} def\n";
  for (int i = 0; i < kPsFontCount; ++i) ps << "/" << kPsFontNames[i] << " measure\n";
  {
    std::ofstream out("w.ps");
    out << ps.str();
  }
  ASSERT_EQ(std::system("gs -q -dBATCH -dNOPAUSE -dSAFER -dNODISPLAY w.ps > w.txt 2> w.err"), 0)
      << slurp("w.err");
  std::istringstream in(slurp("w.txt"));
  for (int i = 0; i < kPsFontCount; ++i) {
    const int table = kPsFontWidthTable[i];
    for (int code = 32; code <= 133; ++code) {
      int em = -1;
      ASSERT_TRUE(in >> em) << "ghostscript output ends early";
      const int expected = static_cast<int>(std::floor(em * 9.0 / 64.0 + 0.5));
      const int have = table == 0 ? kPsFixedWidth : psWidth(table, code);
      EXPECT_EQ(have, expected) << kPsFontNames[i] << " code " << code;
    }
  }
}

}  // namespace
