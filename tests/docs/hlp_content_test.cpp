// Content of the routine descriptions in data/hlp: the index hlp0.txt and
// the sixteen description files against the routines of include/korval.h
// and the warning table of the library.
//
// The viewer takes a routine's name from the first 6 characters of its
// index line (cut at a blank), the description file from the first number
// after it, the categories from column 13 on, and finds the block by the
// line "Name: " + name. These tests hold the files to that format and to
// the store limits, and each block's call form to the prototype.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/kernel.h"

namespace {

const std::string kSource = KORVAL_SOURCE_DIR;
const std::string kHelpDir = std::string(KORVAL_DATA_DIR) + "/hlp/";

constexpr size_t kMaxLine = 79;
constexpr size_t kMaxIndexLines = 500;
constexpr size_t kMaxStoreLines = 5000;
constexpr size_t kNameLength = 6;
constexpr size_t kFieldColumn = 12;  // column 13, 0-based

// Description file of each number 1..16.
const char *const kFiles[17] = {"",           "hlp3.txt",   "hlp4.txt",  "hlp5.txt",  "hlp6.txt",
                                "hlp6_1.txt", "hlp6_2.txt", "hlp7.txt",  "hlp8.txt",  "hlp9.txt",
                                "hlp10.txt",  "hlp11.txt",  "hlp12.txt", "hlp13.txt", "hlp14.txt",
                                "hlp15.txt",  "hlp16.txt"};

std::vector<std::string> read_lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Whitespace runs become one blank; blanks next to * ( ) , disappear, so
// that two spellings of one prototype compare equal.
std::string normalise(const std::string &text) {
  std::string s;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!s.empty() && s.back() != ' ') s += ' ';
    } else {
      s += c;
    }
  }
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ') {
      const char prev = out.empty() ? '(' : out.back();
      const char next = i + 1 < s.size() ? s[i + 1] : ')';
      if (std::string("*(),").find(prev) != std::string::npos ||
          std::string("*(),;").find(next) != std::string::npos)
        continue;
    }
    out += c;
  }
  if (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

struct Prototype {
  std::string name;       // as in C, lower case
  int params = 0;         // number of parameters
  std::string signature;  // normalised text "type name(params)"
};

// A prototype "type name(params)", with or without the semicolon.
std::optional<Prototype> parse_prototype(const std::string &text) {
  static const std::regex re(
      R"(^\s*([A-Za-z_][\w\s\*]*?)\s*\b([a-z_][a-z0-9_]*)\s*\(([^()]*)\)\s*;?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  Prototype p;
  p.name = m[2];
  const std::string params = normalise(m[3]);
  if (params.empty() || params == "void") {
    p.params = 0;
  } else {
    p.params = static_cast<int>(std::count(params.begin(), params.end(), ',')) + 1;
  }
  p.signature = normalise(text);
  return p;
}

// The routines of korval.h: every ';'-terminated declaration outside the
// comments and preprocessor lines.
struct Header {
  std::vector<Prototype> routines;
  int declarations = 0;  // declarations with a parameter list
};

Header parse_header(const std::string &path) {
  std::string text = read_file(path);
  text = std::regex_replace(text, std::regex(R"(/\*[\s\S]*?\*/)"), " ");
  text = std::regex_replace(text, std::regex(R"(//[^\n]*)"), " ");
  text = std::regex_replace(text, std::regex(R"((^|\n)\s*#[^\n]*)"), "\n");
  text = std::regex_replace(text, std::regex(R"(extern\s+"C"\s*\{)"), " ");
  Header h;
  std::string chunk;
  for (char c : text) {
    if (c != ';') {
      chunk += c;
      continue;
    }
    chunk.erase(std::remove(chunk.begin(), chunk.end(), '}'), chunk.end());
    if (chunk.find('(') != std::string::npos) {
      ++h.declarations;
      if (auto p = parse_prototype(chunk)) h.routines.push_back(*p);
    }
    chunk.clear();
  }
  return h;
}

// One index line as the viewer reads it, with the format errors found.
struct IndexLine {
  std::string name;
  int file = 0;
  std::vector<int> categories;
  std::vector<std::string> errors;
};

IndexLine parse_index_line(const std::string &line) {
  IndexLine e;
  auto fail = [&e](const std::string &why) { e.errors.push_back(why); };
  if (line.size() > kMaxLine) fail("longer than 79 characters");
  e.name = line.substr(0, kNameLength);
  if (const size_t b = e.name.find(' '); b != std::string::npos) e.name.resize(b);
  if (!std::regex_match(e.name, std::regex("[A-Z][A-Z0-9]*"))) fail("bad name in columns 1-6");
  // The name ends at its first blank, and a blank must follow it before
  // the file number, which ends before column 13.
  static const std::regex head(R"(^([A-Z0-9]+) +([0-9]+) *$)");
  std::smatch m;
  const std::string front = line.substr(0, std::min(line.size(), kFieldColumn));
  if (!std::regex_match(front, m, head) || m[1] != e.name) {
    fail("columns 1-12 are not: name, blank, file number");
  } else {
    e.file = std::stoi(m[2]);
    if (e.file < 1 || e.file > 16) fail("file number outside 1 to 16");
  }
  // Categories: numbers separated by commas; blanks only around commas,
  // since the viewer would join "1 2" into 12.
  const std::string field = line.size() > kFieldColumn ? line.substr(kFieldColumn) : "";
  if (!std::regex_match(field, std::regex(R"(^ *[0-9]+ *(, *[0-9]+ *)*$)"))) {
    fail("category field is not a comma-separated list of numbers");
  } else {
    std::stringstream s(field);
    std::string item;
    while (std::getline(s, item, ',')) {
      const int c = std::stoi(item);
      e.categories.push_back(c);
      if (c < 1 || c > 29) fail("category outside 1 to 29");
    }
  }
  return e;
}

// A description block: its name, file number and lines (the Name line
// first).
struct Block {
  std::string name;
  int file = 0;
  size_t line = 0;  // 1-based line of the Name line in its file
  std::vector<std::string> lines;
};

bool starts(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool is_call_line(const std::string &s) {
  return starts(s, "The call is:") || starts(s, "         or:");
}

// The name of a "Name: " line: the text after it up to a blank.
std::string block_name(const std::string &line) {
  std::string rest = line.substr(6);
  if (const size_t b = rest.find(' '); b != std::string::npos) rest.resize(b);
  return rest;
}

// The call forms of a block: each call line with the lines after it that
// begin with a blank, joined, without the "The call is:" / "or:" lead.
std::vector<std::string> call_forms(const Block &b) {
  std::vector<std::string> forms;
  for (size_t i = 0; i < b.lines.size(); ++i) {
    if (!is_call_line(b.lines[i])) continue;
    std::string form = b.lines[i].substr(12);
    for (size_t j = i + 1; j < b.lines.size() && starts(b.lines[j], " "); ++j) {
      form += " " + b.lines[j];
    }
    forms.push_back(form);
  }
  return forms;
}

// The warnings listed in a block: the lines of its "Warnings:" part that
// begin with a number, the text up to two blanks and a bracket.
std::vector<std::pair<int, std::string>> listed_warnings(const Block &b) {
  static const std::regex item(R"(^(?:Warnings:)? +([0-9]{1,3}) +(\S.*?)(?:  +\(.*)?$)");
  std::vector<std::pair<int, std::string>> out;
  bool in_part = false;
  for (const std::string &l : b.lines) {
    if (starts(l, "Warnings:")) {
      in_part = true;
    } else if (!starts(l, " ")) {
      in_part = false;
    }
    std::smatch m;
    if (in_part && std::regex_match(l, m, item)) out.emplace_back(std::stoi(m[1]), m[2]);
  }
  return out;
}

// The text the library gives for warning n.
std::string library_warning(int n) {
  jqqlev(0, 3, "test");  // presets: messages on, so errmes selects texts
  errmes(n);
  return qqgtxt();
}

class HelpFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    header_ = new Header(parse_header(kSource + "/include/korval.h"));
    index_ = new std::vector<std::string>(read_lines(kHelpDir + "hlp0.txt"));
    files_ = new std::vector<std::vector<std::string>>(17);
    blocks_ = new std::vector<Block>;
    for (int n = 1; n <= 16; ++n) {
      (*files_)[n] = read_lines(kHelpDir + kFiles[n]);
      const auto &lines = (*files_)[n];
      for (size_t i = 0; i < lines.size(); ++i) {
        if (starts(lines[i], "Name:")) {
          blocks_->push_back(
              Block{starts(lines[i], "Name: ") ? block_name(lines[i]) : "", n, i + 1, {}});
        }
        if (!blocks_->empty() && blocks_->back().file == n)
          blocks_->back().lines.push_back(lines[i]);
      }
    }
  }
  static void TearDownTestSuite() {
    delete header_;
    delete index_;
    delete files_;
    delete blocks_;
  }

  // The blocks with this exact name.
  static std::vector<const Block *> blocks_named(const std::string &name) {
    std::vector<const Block *> out;
    for (const Block &b : *blocks_) {
      if (b.name == name) out.push_back(&b);
    }
    return out;
  }

  // Index lines by name (each name once, see IndexLinesFollowTheFormat).
  static std::map<std::string, IndexLine> index_by_name() {
    std::map<std::string, IndexLine> out;
    for (const std::string &l : *index_) {
      IndexLine e = parse_index_line(l);
      out.emplace(e.name, e);
    }
    return out;
  }

  static Header *header_;
  static std::vector<std::string> *index_;
  static std::vector<std::vector<std::string>> *files_;
  static std::vector<Block> *blocks_;
};

Header *HelpFiles::header_ = nullptr;
std::vector<std::string> *HelpFiles::index_ = nullptr;
std::vector<std::vector<std::string>> *HelpFiles::files_ = nullptr;
std::vector<Block> *HelpFiles::blocks_ = nullptr;

// The index checker itself: lines the viewer reads as meant pass, lines it
// would misread fail.
TEST(IndexLineFormat, AcceptsTheViewerFormatAndRejectsMisreadLines) {
  struct Case {
    const char *line;
    bool ok;
  };
  const Case cases[] = {
      {"CURVE   2   3, 10,17", true}, {"GRAF   12   6", true},
      {"SORTR2 16   19", true},       {"GRAF   12   1 2", false},  // the viewer reads category 12
      {"GRAF   12   6,", false},                                   // an empty category
      {"GRAF   12   30", false},                                   // category out of range
      {"GRAF   17   6", false},                                    // file number out of range
      {"GRAF    0   6", false},       {"GRAFMPX 4   6", false},    // name longer than 6 columns
      {"graf   12   6", false},                                    // lower case
      {"GRAF        12", false},  // no file number before column 13
      {"GRAF   12 6", false},     // categories before column 13
      {"GRAF   12", false},       // no category
  };
  for (const Case &c : cases) {
    EXPECT_EQ(parse_index_line(c.line).errors.empty(), c.ok) << c.line;
  }
  const IndexLine e = parse_index_line("CURVE   2   3, 10,17");
  EXPECT_EQ(e.name, "CURVE");
  EXPECT_EQ(e.file, 2);
  EXPECT_EQ(e.categories, (std::vector<int>{3, 10, 17}));
}

TEST_F(HelpFiles, HeaderRoutinesAreAllParsedAndFitTheIndex) {
  ASSERT_FALSE(header_->routines.empty());
  EXPECT_EQ(static_cast<int>(header_->routines.size()), header_->declarations)
      << "a declaration of korval.h is not read as a prototype";
  std::set<std::string> names;
  for (const Prototype &p : header_->routines) {
    EXPECT_TRUE(names.insert(p.name).second) << p.name << " twice";
    EXPECT_LE(p.name.size(), kNameLength) << p.name << " does not fit columns 1-6 of the index";
  }
  EXPECT_TRUE(names.count("korini") && names.count("korfin"));
}

TEST_F(HelpFiles, IndexLinesFollowTheFormat) {
  ASSERT_FALSE(index_->empty()) << "no " << kHelpDir << "hlp0.txt";
  EXPECT_LE(index_->size(), kMaxIndexLines);
  std::set<std::string> seen;
  for (const std::string &l : *index_) {
    const IndexLine e = parse_index_line(l);
    for (const std::string &why : e.errors) ADD_FAILURE() << "hlp0.txt: " << why << ": " << l;
    EXPECT_TRUE(seen.insert(e.name).second) << e.name << " has two index lines";
  }
}

TEST_F(HelpFiles, DescriptionFilesKeepTheLineAndStoreLimits) {
  size_t total = 0;
  for (int n = 1; n <= 16; ++n) {
    const auto &lines = (*files_)[n];
    EXPECT_FALSE(lines.empty()) << kFiles[n] << " is missing or empty";
    total += lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), kMaxLine) << kFiles[n] << ":" << i + 1;
      EXPECT_TRUE(std::all_of(lines[i].begin(), lines[i].end(),
                              [](unsigned char c) { return c >= 32 && c < 127; }))
          << kFiles[n] << ":" << i + 1 << " is not plain ASCII";
    }
    if (!lines.empty()) {
      EXPECT_TRUE(starts(lines[0], "Name: ")) << kFiles[n] << " does not begin with a block";
    }
  }
  EXPECT_LE(total, kMaxStoreLines);
}

TEST_F(HelpFiles, EveryRoutineHasExactlyOneBlockInTheFileItsIndexLineNames) {
  const auto index = index_by_name();
  for (const Prototype &p : header_->routines) {
    const std::string name = upper(p.name);
    const auto it = index.find(name);
    if (it == index.end()) {
      ADD_FAILURE() << name << " has no index line";
      continue;
    }
    const auto found = blocks_named(name);
    if (found.size() != 1) {
      ADD_FAILURE() << name << " has " << found.size() << " blocks";
      continue;
    }
    EXPECT_EQ(found[0]->file, it->second.file)
        << name << " is described in " << kFiles[found[0]->file] << ", its index line names "
        << (it->second.file >= 1 && it->second.file <= 16 ? kFiles[it->second.file] : "?");
  }
}

TEST_F(HelpFiles, IndexLinesAndBlocksMatchOneToOne) {
  std::set<std::string> routines;
  for (const Prototype &p : header_->routines) routines.insert(upper(p.name));
  const auto index = index_by_name();
  for (const auto &[name, e] : index) {
    EXPECT_TRUE(routines.count(name)) << name << " is not a routine of korval.h";
    if (e.file < 1 || e.file > 16) continue;
    // The line the viewer looks for: "Name: " + name, then a blank or the end.
    const std::string key = "Name: " + name;
    const auto &lines = (*files_)[e.file];
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&key](const std::string &l) {
                              return starts(l, key) &&
                                     (l.size() == key.size() || l[key.size()] == ' ');
                            }))
        << name << ": no \"" << key << "\" in " << kFiles[e.file];
  }
  for (const Block &b : *blocks_) {
    EXPECT_TRUE(index.count(b.name))
        << kFiles[b.file] << ":" << b.line << ": block \"" << b.name << "\" has no index line";
  }
}

// A viewer that matches "Name: " + name as a prefix over everything loaded
// so far finds a longer name's block first unless the shorter name's block
// comes before it in the same file (DASH and DASHM, GRAF and GRAFMP).
TEST_F(HelpFiles, NamesThatArePrefixesOfOthersComeFirstInTheSameFile) {
  for (const Block &a : *blocks_) {
    for (const Block &b : *blocks_) {
      if (&a == &b || b.name.size() <= a.name.size() || !starts(b.name, a.name)) continue;
      EXPECT_EQ(a.file, b.file) << a.name << " and " << b.name << " lie in different files";
      if (a.file == b.file) {
        EXPECT_LT(a.line, b.line) << b.name << " comes before " << a.name;
      }
    }
  }
}

TEST_F(HelpFiles, CallFormsMatchThePrototypes) {
  std::map<std::string, Prototype> protos;
  for (const Prototype &p : header_->routines) protos.emplace(upper(p.name), p);
  for (const Block &b : *blocks_) {
    const auto it = protos.find(b.name);
    if (it == protos.end()) continue;  // reported by IndexLinesAndBlocksMatchOneToOne
    const auto forms = call_forms(b);
    EXPECT_FALSE(forms.empty()) << b.name << " has no call line";
    for (const std::string &form : forms) {
      const auto p = parse_prototype(form);
      if (!p) {
        ADD_FAILURE() << b.name << ": call form is not a C prototype: " << form;
        continue;
      }
      EXPECT_EQ(p->name, it->second.name) << b.name << ": " << form;
      EXPECT_EQ(p->params, it->second.params) << b.name << ": " << form;
      EXPECT_EQ(p->signature, it->second.signature) << b.name << ": " << form;
    }
  }
}

TEST_F(HelpFiles, ListedWarningsCarryTheLibraryText) {
  int listed = 0;
  for (const Block &b : *blocks_) {
    for (const auto &[n, text] : listed_warnings(b)) {
      ++listed;
      ASSERT_TRUE(n >= 1 && n <= 58) << b.name << ": warning " << n;
      EXPECT_EQ(text, library_warning(n)) << b.name << ": warning " << n;
    }
  }
  EXPECT_GT(listed, 0) << "no warning lines were recognised";
}

TEST_F(HelpFiles, EveryBlockStatesItsLevels) {
  for (const Block &b : *blocks_) {
    EXPECT_TRUE(std::any_of(b.lines.begin(), b.lines.end(),
                            [](const std::string &l) { return starts(l, "Level:"); }))
        << b.name << " does not say at which levels it may be called";
  }
}

}  // namespace
