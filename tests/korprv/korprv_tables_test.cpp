// The interface tables of korprv: counts, record layout, level strings, the
// rows the routine interface states, and no name twice.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "korprv.h"
#include "korprv_run.h"

namespace {

using korprv::Origin;
using korprv::Table;
using korprv::TableRow;

// table_rows returns the first row and sets n through its second argument. The rows are copied, so
// callers can keep the vector.
std::vector<TableRow> rows(Table t) {
  int n = 0;
  const TableRow *r = korprv::table_rows(t, n);
  return std::vector<TableRow>(r, r + n);
}

bool upper_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A name of 1..6 letters and digits beginning with first (any letter when
// first is 0), blank-padded to the field.
bool valid_name(const std::string &field, char first = 0) {
  // Without a blank in the field, find returns npos and the whole field is the name.
  std::string name = field.substr(0, field.find(' '));
  if (name.empty() || name.size() > 6 || name[0] < 'A' || name[0] > 'Z') return false;
  if (first != 0 && name[0] != first) return false;
  for (char c : name)
    if (!upper_or_digit(c)) return false;
  // Only blanks may follow the name, so "AB C  " fails on its C.
  return field.find_first_not_of(' ', name.size()) == std::string::npos;
}

// Blank, or "(" tokens separated by "," ")" with the tokens I X C K E, each
// optionally followed by R or M, then blanks.
bool valid_signature(const std::string &field) {
  std::string sig = field.substr(0, field.find(' '));
  if (field.find_first_not_of(' ', sig.size()) != std::string::npos) return false;
  // A blank field is valid, as routines without arguments and rows of unknown origin have one.
  if (sig.empty()) return true;
  // Three characters are the least, as in "(I)"; an empty pair of parentheses is refused.
  if (sig.size() < 3 || sig.front() != '(' || sig.back() != ')') return false;
  // The added comma ends the last token like the others, so the search in the loop always finds
  // one. "(I,)" becomes "I,," and fails on its empty second token.
  std::string body = sig.substr(1, sig.size() - 2) + ",";
  std::size_t pos = 0;
  while (pos < body.size()) {
    std::size_t comma = body.find(',', pos);
    std::string tok = body.substr(pos, comma - pos);
    if (tok.empty() || tok.size() > 2 || std::string("IXCKE").find(tok[0]) == std::string::npos)
      return false;
    if (tok.size() == 2 && tok[1] != 'R' && tok[1] != 'M') return false;
    pos = comma + 1;
  }
  return true;
}

// Builds a full 40-character record: name from offset 0, signature from 7, level from 36. For
// HEIGHT, "(I)" is padded up to offset 36 and "123" gets one blank behind it.
std::string rec(const std::string &name, const std::string &sig, const std::string &lev) {
  std::string r = name;
  r.resize(7, ' ');
  r += sig;
  r.resize(36, ' ');
  r += lev;
  r.resize(40, ' ');
  return r;
}

TEST(KorprvTables, ParseAndCount) {
  std::string error;
  // This must hold before the rows are counted, since counts of tables that did not parse say
  // nothing.
  ASSERT_TRUE(korprv::tables_ok(error)) << error;
  EXPECT_EQ(rows(Table::kUser).size(), 454u);
  EXPECT_EQ(rows(Table::kInternal).size(), 286u);
  EXPECT_EQ(rows(Table::kCommon).size(), 144u);
  // The compiled-in text is the committed table file.
  EXPECT_EQ(std::string(korprv::table_source()), korprv_test::read_file(KORPRV_TABLE_FILE));
}

TEST(KorprvTables, RecordLayout) {
  const std::set<std::string> levels = {"0", "1", "2", "3", "23", "123", "0123"};
  int seven = 0;
  for (Table t : {Table::kUser, Table::kInternal}) {
    for (const TableRow &r : rows(t)) {
      // An assertion rather than an expectation, because the fixed offsets below rely on the full
      // length.
      ASSERT_EQ(r.record.size(), 40u) << r.record;
      std::string name = r.record.substr(0, 6);
      EXPECT_TRUE(valid_name(name)) << r.record;
      if (r.record[6] != ' ') {
        ++seven;
        EXPECT_EQ(t, Table::kInternal) << r.record;
        // A letter at offset 6 is the seventh of a long name, so the sixth must be filled too. In
        // other rows this column is the blank between name and signature.
        EXPECT_TRUE(r.record[5] != ' ' && r.record[6] >= 'A' && r.record[6] <= 'Z') << r.record;
      }
      std::string s = r.record.substr(7, 29);
      EXPECT_TRUE(valid_signature(s)) << r.record;
      // The last column of the field keeps signature and level apart. GETMAT's signature, with 27
      // characters, nearly fills it.
      EXPECT_EQ(s[28], ' ') << "at most 28 characters: " << r.record;
      std::string lev = r.record.substr(36, 4);
      std::string trimmed = lev.substr(0, lev.find(' '));
      // The level must be left-justified. For " 23 " the part before the first blank is empty,
      // four blanks would be expected, and the check fails.
      EXPECT_EQ(lev, (trimmed + "    ").substr(0, 4)) << r.record;
      if (t == Table::kInternal || r.origin == Origin::kUnknown) {
        EXPECT_EQ(lev, "    ") << r.record;
      } else {
        EXPECT_EQ(levels.count(trimmed), 1u) << r.record;
      }
      // A blank signature alone is ambiguous, since KORFIN has one too and takes no arguments.
      // Only the origin tells an unknown interface from an empty one.
      if (r.origin == Origin::kUnknown) {
        EXPECT_EQ(s, std::string(29, ' ')) << r.record;
      }
    }
  }
  // The three are QQDQUIT, QQDLTXT and QQDPBUT, which GivenRowsVerbatim lists with their
  // signatures.
  EXPECT_EQ(seven, 3);
  for (const TableRow &r : rows(Table::kCommon)) {
    EXPECT_TRUE(valid_name(r.record, 'C')) << r.record;
    EXPECT_EQ(r.origin, Origin::kGiven);
  }
}

TEST(KorprvTables, NoNameTwice) {
  for (Table t : {Table::kUser, Table::kInternal, Table::kCommon}) {
    // The set starts empty for each table, so a name is checked for repeats within its own table
    // only.
    std::set<std::string> seen;
    for (const TableRow &r : rows(t)) {
      // Internal names are compared over seven columns, so that two long names with the same first
      // six letters stay distinct.
      std::string name = r.record.substr(0, t == Table::kInternal ? 7 : 6);
      EXPECT_TRUE(seen.insert(name).second) << name;
    }
  }
}

TEST(KorprvTables, GivenRowsVerbatim) {
  struct Given {
    // Position in the user table, counted from 1. A row inserted or removed further up shifts
    // those after it and fails this test.
    int record;
    const char *name, *sig, *lev;
  };
  const Given user[] = {
      {1, "ABS3PT", "(X,X,X,X,X)", "3"},
      {2, "ANGLE", "(I)", "123"},
      {3, "AREAF", "(IR,IR,I)", "123"},
      {6, "AXCLRS", "(I,C,C)", "123"},
      {14, "BARS", "(XR,XR,XR,I)", "23"},
      {48, "CURVE", "(XR,XR,I)", "23"},
      {50, "CURVMP", "(XR,XR,I)", "2"},
      {57, "KORFIN", "", "123"},
      {58, "KORINI", "", "0"},
      {63, "ENDGRF", "", "23"},
      {67, "FCHA", "(X,I,I,C)", "0123"},
      {81, "GETMAT", "(XR,XR,XR,I,XM,I,I,X,IM,XM)", "23"},
      {95, "GETVER", "(X)", "123"},
      {101, "GRAF", "(X,X,X,X,X,X,X,X)", "1"},
      {102, "GRAF3", "(X,X,X,X,X,X,X,X,X,X,X,X)", "1"},
      {103, "GRAF3D", "(X,X,X,X,X,X,X,X,X,X,X,X)", "1"},
      {104, "GRAFMP", "(X,X,X,X,X,X,X,X)", "1"},
      {105, "GRFFIN", "", "123"},
      {106, "GRFINI", "(X,X,X,X,X,X,X,X,X)", "3"},
      {110, "HEIGHT", "(I)", "123"},
      {140, "MESSAG", "(C,I,I)", "123"},
      {141, "METAFL", "(C)", "0"},
      {174, "PAGE", "(I,I)", "0"},
      {231, "SETVLT", "(C)", "123"},
      {260, "SURFUN", "(E,I,X,I,X)", "3"},
      {339, "GETFIL", "(C)", "123"},
      {430, "SWAPI2", "(KR,I)", "0123"},
      {433, "BITSI2", "(I,K,I,K,I,I)", "0123"},
      {454, "CONSHD", "(XR,I,XR,I,XM,XR,I)", "23"},
  };
  std::vector<TableRow> u = rows(Table::kUser);
  int given = 0;
  for (const TableRow &r : u) given += r.origin == Origin::kGiven;
  // Together with the loop below this works both ways: the 29 listed rows are marked as given, and
  // no other row is.
  EXPECT_EQ(given, 29);
  for (const Given &g : user) {
    const TableRow &r = u.at(static_cast<std::size_t>(g.record - 1));
    EXPECT_EQ(r.record, rec(g.name, g.sig, g.lev)) << g.record;
    EXPECT_EQ(r.origin, Origin::kGiven) << g.name;
  }
  const std::map<std::string, std::string> internal = {
      {"ALFCON", "(K,K,I,X,X,X,X)"}, {"GKSORT", "(XR,I,KR,I)"},      {"JQQIND", "(CR,I,C)"},
      {"QQDACB", "(I,E,I)"},         {"CONTU1", "(XR,I,XR,I,XM,X)"}, {"BTRINI", ""},
      {"QQDQUIT", "(I,I)"},          {"QQDLTXT", "(I,IR,IR,I,I)"},   {"QQDPBUT", "(I,IR,I)"}};
  int found = 0;
  for (const TableRow &r : rows(Table::kInternal)) {
    std::string name = r.record.substr(0, 7);
    name = name.substr(0, name.find(' '));
    auto it = internal.find(name);
    // Internal rows are found by name, not by position. A row outside the map must not claim to be
    // given, and the count of 9 after the loop shows that no listed row is absent.
    if (it == internal.end()) {
      EXPECT_NE(r.origin, Origin::kGiven) << name;
      continue;
    }
    ++found;
    EXPECT_EQ(r.record, rec(name, it->second, "")) << name;
    EXPECT_EQ(r.origin, Origin::kGiven) << name;
  }
  EXPECT_EQ(found, 9);
  // First and last names of each table, in table order.
  std::vector<TableRow> in = rows(Table::kInternal), cm = rows(Table::kCommon);
  // Seven characters are compared, so the trailing blank confirms that the name ends after six.
  EXPECT_EQ(in.front().record.substr(0, 7), "ALFCHA ");
  EXPECT_EQ(in.back().record.substr(0, 7), "QQDWTH ");
  EXPECT_EQ(cm.front().record, "C3DAXS");
  EXPECT_EQ(cm.back().record, "CWIDG1");
}

TEST(KorprvTables, LevelCountsStayWithinTheLibrary) {
  // The library has 255 routines at levels 1..3, 61 at 0, 52 at 2..3, 35 at
  // every level, 26 at 3, 18 at 1 and 7 at 2: the known rows cannot exceed
  // those counts.
  const std::map<std::string, int> total = {{"123", 255}, {"0", 61}, {"23", 52}, {"0123", 35},
                                            {"3", 26},    {"1", 18}, {"2", 7}};
  std::map<std::string, int> seen;
  for (const TableRow &r : rows(Table::kUser)) {
    // Unknown rows have a blank level and would be counted under an empty key, which total does
    // not contain.
    if (r.origin == Origin::kUnknown) continue;
    std::string lev = r.record.substr(36, 4);
    ++seen[lev.substr(0, lev.find(' '))];
  }
  for (const auto &[lev, n] : seen) {
    // Checked first because at() throws for a level that is not in the map.
    ASSERT_EQ(total.count(lev), 1u) << lev;
    // The totals add up to 454, the size of the user table. Known rows may stay below them, since
    // rows of unknown origin account for the rest.
    EXPECT_LE(n, total.at(lev)) << lev;
  }
}

TEST(KorprvTables, MalformedSourcesAreRejected) {
  const char *bad[] = {
      "U|ABS3PT (X)|given\n",                                 // record too short
      "U|ABS3PT (X)                         3   |maybe\n",    // origin
      "Q|ABS3PT (X)                         3   |given\n",    // table letter
      "U|ABS3PT (X)                         3   |given|x\n",  // four fields
      "M|CZOVE|given\n",                                      // 5-character name
  };
  for (const char *src : bad) {
    // A fresh string for each source, so that a message left by an earlier one cannot satisfy the
    // check below.
    std::string error;
    EXPECT_FALSE(korprv::parse_tables(src, error)) << src;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // Comment and empty lines are skipped. The record is the last of the bad ones with its name
  // padded to six characters, which shows that the missing blank was the reason for the rejection.
  EXPECT_TRUE(korprv::parse_tables("# comment\n\nM|CZOVE |given\n", error)) << error;
}

}  // namespace
