// The contents of the manual (data/man): the contents file and the chapter
// files against each other and against the limits of the manual viewer
// korman, and appendix B against the library's own warning table.
//
// References are resolved by the viewer's rules: a reference is one to three
// numbers separated by "." (A, B, C standing for 17, 18, 19); a chapter
// reference shows its file from the chapter line "N  Title"; a paragraph is
// found as the first line that begins with the key "N.n " (or "6.2.k " for
// a sub-paragraph, "B.n " in appendix B) in the chapter's file, chapter 6
// being split into kap6.txt (6.0-6.2), kap6_1.txt (6.3-6.8) and kap6_2.txt.
//
// The source tree comes from the compile definition KORVAL_SOURCE_DIR when
// the build gives it, else from the environment variable of that name, else
// from the place of this file (tests/docs/ of the tree).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/kernel.h"
#include "korval.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

fs::path source_dir() {
#ifdef KORVAL_SOURCE_DIR
  return KORVAL_SOURCE_DIR;
#else
  if (const char *v = std::getenv("KORVAL_SOURCE_DIR"); v && *v) return v;
  return fs::path(__FILE__).parent_path().parent_path().parent_path();
#endif
}

fs::path man_dir() { return source_dir() / "data" / "man"; }

// The limits of the viewer.
constexpr size_t kChapterColumns = 73;
constexpr size_t kEntryColumns = 79;
constexpr size_t kMaxLines = 2500;
constexpr size_t kMaxEntries = 200;
constexpr int kLastParagraph = 13;
constexpr int kLastSub = 11;

// Lines of a file without their line ends; "missing" set when it cannot be
// read.
std::vector<std::string> read_lines(const fs::path &p, bool *missing = nullptr) {
  std::ifstream in(p, std::ios::binary);
  if (missing) *missing = !in;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The chapter files with the chapter number each one belongs to.
struct ChapterFile {
  std::string name;
  int chapter;      // 0..16, 17..19 for A..C
  int first, last;  // the paragraphs it holds (chapter 6 is split)
};

std::vector<ChapterFile> chapter_files() {
  std::vector<ChapterFile> files;
  for (int c = 0; c <= 16; ++c) {
    if (c == 6) {
      files.push_back({"kap6.txt", 6, 0, 2});
      files.push_back({"kap6_1.txt", 6, 3, 8});
      files.push_back({"kap6_2.txt", 6, 9, kLastParagraph});
    } else {
      files.push_back({"kap" + std::to_string(c) + ".txt", c, 0, kLastParagraph});
    }
  }
  files.push_back({"appa.txt", 17, 0, 0});
  files.push_back({"appb.txt", 18, 0, kLastParagraph});
  files.push_back({"appc.txt", 19, 0, 0});
  return files;
}

// The file of a position, as the viewer chooses it.
std::string file_of(int chap, int par) {
  if (chap == 6 && par > 8) return "kap6_2.txt";
  if (chap == 6 && par > 2) return "kap6_1.txt";
  if (chap <= 16) return "kap" + std::to_string(chap) + ".txt";
  return chap == 17 ? "appa.txt" : chap == 18 ? "appb.txt" : "appc.txt";
}

// The name of a chapter as its chapter line writes it.
std::string chapter_name(int chap) {
  return chap <= 16 ? std::to_string(chap) : std::string(1, static_cast<char>('A' + chap - 17));
}

// ---------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------

struct Ref {
  int chap = 0, par = 0, sub = 0;
};

// Reads a reference as the viewer does; false for a syntax error or a
// position that does not exist.
bool parse_ref(const std::string &text, Ref &r) {
  int num[3] = {0, 0, 0};
  int k = 0;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') {
      if (num[k] > 100000) return false;
      num[k] = 10 * num[k] + (c - '0');
    } else if (c == 'A' || c == 'B' || c == 'C') {
      num[k] = 17 + (c - 'A');
    } else if (c == '.' && k < 2) {
      ++k;
    } else {
      return false;
    }
  }
  if (num[0] > 19 || num[1] > kLastParagraph || num[2] > kLastSub) return false;
  if (num[2] != 0 && !(num[0] == 6 && num[1] == 2)) return false;
  r = {num[0], num[1], num[2]};
  return true;
}

// The key that begins the line of a paragraph.
std::string key_of(const Ref &r) {
  char key[64];
  if (r.sub != 0) {
    std::snprintf(key, sizeof key, "%d.%d.%d ", r.chap, r.par, r.sub);
  } else if (r.chap == 18) {
    std::snprintf(key, sizeof key, "B.%d ", r.par);
  } else {
    std::snprintf(key, sizeof key, "%d.%d ", r.chap, r.par);
  }
  return key;
}

std::string ref_text(const Ref &r) {
  std::string s = chapter_name(r.chap);
  if (r.par != 0 || r.sub != 0) s += "." + std::to_string(r.par);
  if (r.sub != 0) s += "." + std::to_string(r.sub);
  return s;
}

// Blanks collapsed, none at either end.
std::string squeeze(const std::string &s) {
  std::istringstream in(s);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// A contents entry: its reference (first word) and title (the rest).
struct Entry {
  std::string line, word, title;
  Ref ref;
  bool ok = false;
};

std::vector<Entry> contents_entries() {
  const std::vector<std::string> lines = read_lines(man_dir() / "contents.txt");
  std::vector<Entry> entries;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string t = squeeze(lines[i]);
    if (t.empty()) continue;
    Entry e;
    e.line = lines[i];
    const size_t blank = t.find(' ');
    e.word = t.substr(0, blank);
    e.title = blank == std::string::npos ? "" : t.substr(blank + 1);
    e.ok = parse_ref(e.word, e.ref);
    entries.push_back(e);
  }
  return entries;
}

// The chapter line of a file: "N  Title" with two blanks.
bool chapter_line(const std::string &line, int chap, std::string &title) {
  const std::string head = chapter_name(chap) + "  ";
  if (line.compare(0, head.size(), head) != 0) return false;
  title = squeeze(line.substr(head.size()));
  return !title.empty() && line[head.size()] != ' ';
}

// The paragraph lines of a file: lines that begin with a key of its own
// chapter ("N.n ", "N.n.k ", "B.n " in appendix B), which the viewer would
// find for some reference. Also the keys 17.n and 19.n, which it searches
// in appendices A and C.
struct ParLine {
  size_t index;
  Ref ref;
  std::string title;
};

std::vector<ParLine> paragraph_lines(const std::vector<std::string> &lines, int chap) {
  const std::string lead = chap == 18 ? "B" : std::to_string(chap);
  const std::regex pattern("^" + lead + R"(\.([0-9]+)(\.([0-9]+))? (.*)$)");
  std::vector<ParLine> found;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, pattern)) continue;
    ParLine p{i,
              {chap, std::stoi(m[1].str()), m[3].matched ? std::stoi(m[3].str()) : 0},
              squeeze(m[4].str())};
    found.push_back(p);
  }
  return found;
}

// ---------------------------------------------------------------------------
// Files and limits
// ---------------------------------------------------------------------------

TEST(ManualFiles, EveryFileExistsAndKeepsTheViewerLimits) {
  std::vector<std::pair<std::string, size_t>> files = {{"contents.txt", kEntryColumns}};
  for (const ChapterFile &f : chapter_files()) files.push_back({f.name, kChapterColumns});
  for (const auto &[name, columns] : files) {
    SCOPED_TRACE(name);
    bool missing = false;
    const std::vector<std::string> lines = read_lines(man_dir() / name, &missing);
    if (missing) {
      ADD_FAILURE() << "cannot read " << (man_dir() / name);
      continue;
    }
    EXPECT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), kMaxLines);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string &s = lines[i];
      EXPECT_LE(s.size(), columns) << "line " << i + 1 << ": " << s;
      for (unsigned char c : s) {
        if (c < 32 || c > 126) {
          ADD_FAILURE() << "line " << i + 1 << " holds the byte " << int(c) << ": " << s;
          break;
        }
      }
    }
  }
}

TEST(ManualFiles, EveryChapterFileBeginsWithItsChapterLine) {
  for (const ChapterFile &f : chapter_files()) {
    if (f.first > 2) continue;  // kap6_1.txt and kap6_2.txt continue chapter 6
    SCOPED_TRACE(f.name);
    const std::vector<std::string> lines = read_lines(man_dir() / f.name);
    if (lines.empty()) {
      ADD_FAILURE() << "missing or empty";
      continue;
    }
    std::string title;
    EXPECT_TRUE(chapter_line(lines[0], f.chapter, title))
        << "first line \"" << lines[0] << "\", expected \"" << chapter_name(f.chapter)
        << "  Title\"";
  }
}

// ---------------------------------------------------------------------------
// Contents against chapters
// ---------------------------------------------------------------------------

TEST(ManualContents, EntriesAreReferencesWithinTheLimits) {
  const std::vector<std::string> lines = read_lines(man_dir() / "contents.txt");
  ASSERT_GE(lines.size(), 3u);
  // The two heading lines are not entries; an entry there would be lost.
  for (int i = 0; i < 2; ++i) {
    Ref r;
    const std::string t = squeeze(lines[i]);
    EXPECT_FALSE(!t.empty() && parse_ref(t.substr(0, t.find(' ')), r))
        << "heading line " << i + 1 << " looks like an entry: " << lines[i];
  }
  const std::vector<Entry> entries = contents_entries();
  EXPECT_LE(entries.size(), kMaxEntries);
  std::set<std::string> seen;
  for (const Entry &e : entries) {
    SCOPED_TRACE(e.line);
    EXPECT_TRUE(e.ok) << "the first word is no reference the viewer accepts";
    EXPECT_FALSE(e.title.empty());
    EXPECT_TRUE(seen.insert(ref_text(e.ref)).second) << "a second entry for " << ref_text(e.ref);
    // Appendices A and C have no numbered paragraphs: the viewer would look
    // for "17.n " and "19.n ".
    if (e.ref.chap == 17 || e.ref.chap == 19) {
      EXPECT_EQ(e.ref.par, 0);
    }
  }
}

TEST(ManualContents, EveryEntryResolvesToAParagraphLineOfItsChapter) {
  std::map<std::string, std::vector<std::string>> files;
  for (const ChapterFile &f : chapter_files()) files[f.name] = read_lines(man_dir() / f.name);
  const std::vector<Entry> entries = contents_entries();
  ASSERT_FALSE(entries.empty());
  for (const Entry &e : entries) {
    if (!e.ok) continue;  // reported above
    SCOPED_TRACE(e.line);
    const std::vector<std::string> &lines = files[file_of(e.ref.chap, e.ref.par)];
    ASSERT_FALSE(lines.empty()) << file_of(e.ref.chap, e.ref.par) << " is missing";
    if (e.ref.par == 0 && e.ref.sub == 0) {
      // A chapter: shown from the first line of its file, the chapter line.
      std::string title;
      ASSERT_TRUE(chapter_line(lines[0], e.ref.chap, title));
      EXPECT_EQ(title, e.title);
      continue;
    }
    const std::string key = key_of(e.ref);
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size() && at == lines.size(); ++i) {
      if (lines[i].compare(0, key.size(), key) == 0) at = i;
    }
    ASSERT_LT(at, lines.size()) << "no line begins with \"" << key << "\"";
    EXPECT_EQ(squeeze(lines[at].substr(key.size())), e.title)
        << "the first line with the key is line " << at + 1 << ": " << lines[at];
  }
}

TEST(ManualContents, EveryParagraphLineHasAnEntryAndLiesInItsFile) {
  std::set<std::string> refs;
  for (const Entry &e : contents_entries()) {
    if (e.ok) refs.insert(ref_text(e.ref));
  }
  int chapters = 0, paragraphs = 0;
  for (const ChapterFile &f : chapter_files()) {
    SCOPED_TRACE(f.name);
    const std::vector<std::string> lines = read_lines(man_dir() / f.name);
    std::string title;
    if (f.first <= 2 && !lines.empty() && chapter_line(lines[0], f.chapter, title)) {
      ++chapters;
      EXPECT_EQ(refs.count(chapter_name(f.chapter)), 1u) << "no entry for the chapter";
    }
    std::set<std::string> keys;
    for (const ParLine &p : paragraph_lines(lines, f.chapter)) {
      const std::string where = "line " + std::to_string(p.index + 1) + ": " + lines[p.index];
      ++paragraphs;
      // Appendices A and C must hold no line that a reference would find.
      EXPECT_NE(f.chapter, 17) << where;
      EXPECT_NE(f.chapter, 19) << where;
      EXPECT_GE(p.ref.par, 1) << where;
      EXPECT_LE(p.ref.par, kLastParagraph) << where;
      EXPECT_LE(p.ref.sub, kLastSub) << where;
      if (p.ref.sub != 0) {
        EXPECT_TRUE(f.chapter == 6 && p.ref.par == 2) << where;
      }
      EXPECT_EQ(file_of(p.ref.chap, p.ref.par), f.name) << "the viewer looks elsewhere: " << where;
      EXPECT_FALSE(p.title.empty()) << where;
      EXPECT_TRUE(keys.insert(key_of(p.ref)).second) << "a second line with its key: " << where;
      EXPECT_EQ(refs.count(ref_text(p.ref)), 1u) << "no contents entry for " << where;
    }
  }
  // Appendices A and C have their key forms searched as 17.n and 19.n:
  for (const char *name : {"appa.txt", "appc.txt"}) {
    const int chap = name[3] == 'a' ? 17 : 19;
    for (const ParLine &p : paragraph_lines(read_lines(man_dir() / name), chap)) {
      ADD_FAILURE() << name << " line " << p.index + 1 << " begins with a paragraph key";
    }
  }
  EXPECT_EQ(chapters, 20);  // 0 to 16 and A to C
  EXPECT_GT(paragraphs, 20);
}

// ---------------------------------------------------------------------------
// Appendix B and the library's warnings
// ---------------------------------------------------------------------------

std::string read_file(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The warning numbers that the library's sources give, and for numbers
// above 100 the texts that qqserr sets before them. Every warning goes
// through warnin, warni1 or warnc1, called with a literal number or through
// a module's helper (warn, warn_file) of the same form; the level and value
// checks of errmes.cpp give 2 and 3 the same way.
struct CodeWarnings {
  std::set<int> numbers;
  std::map<int, std::set<std::string>> texts;
};

CodeWarnings library_warnings() {
  CodeWarnings w;
  const std::regex call(R"(\b(warnin|warni1|warnc1|warn|warn_file)\s*\(\s*([0-9]+)\b)");
  const std::regex text(R"re(\bqqserr\s*\(\s*"([^"]*)"\s*\))re");
  for (const auto &entry : fs::recursive_directory_iterator(source_dir() / "lib")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string src = read_file(entry.path());
    for (auto it = std::sregex_iterator(src.begin(), src.end(), call); it != std::sregex_iterator();
         ++it) {
      w.numbers.insert(std::stoi((*it)[2].str()));
    }
    // A set text belongs to the first warning that follows it.
    for (auto it = std::sregex_iterator(src.begin(), src.end(), text); it != std::sregex_iterator();
         ++it) {
      std::smatch next;
      const std::string rest = src.substr(static_cast<size_t>(it->position() + it->length()));
      if (std::regex_search(rest, next, call)) w.texts[std::stoi(next[2].str())].insert((*it)[1]);
    }
  }
  return w;
}

// The entries "Warning nnn: text" of appendix B.
std::multimap<int, std::string> appendix_warnings() {
  std::multimap<int, std::string> listed;
  const std::regex entry(R"(^Warning ([ 0-9]{3}): (.*)$)");
  for (const std::string &line : read_lines(man_dir() / "appb.txt")) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) listed.emplace(std::stoi(m[1].str()), m[2].str());
  }
  return listed;
}

// What the library prints for warning n, read back from its message stream.
std::string printed_warning(int n) {
  std::FILE *fp = std::tmpfile();
  if (!fp) return "";
  jqqlev(0, 3, "tstwrn");  // presets the blocks once and names the routine
  std::FILE *const saved = g_control.ifpmsg;
  const int unit_saved = g_ivray.iunmsg;
  g_control.ifpmsg = fp;
  g_ivray.iunmsg = 6;
  warnin(n);
  g_control.ifpmsg = saved;
  g_ivray.iunmsg = unit_saved;
  std::rewind(fp);
  char buf[256] = "";
  if (!std::fgets(buf, sizeof buf, fp)) buf[0] = '\0';
  std::fclose(fp);
  std::string s = buf;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

TEST(ManualWarnings, AppendixBListsEveryWarningOfTheLibraryWithItsText) {
  const CodeWarnings code = library_warnings();
  // The scan must have found the library's warnings, or it proves nothing.
  for (int n : {2, 3, 36, 40, 53, 58, 101}) EXPECT_EQ(code.numbers.count(n), 1u) << n;
  ASSERT_GE(code.numbers.size(), 20u);
  ASSERT_EQ(code.texts.count(101), 1u);

  const std::multimap<int, std::string> listed = appendix_warnings();
  for (int n : code.numbers) {
    SCOPED_TRACE("warning " + std::to_string(n));
    const auto [first, last] = listed.equal_range(n);
    std::set<std::string> texts;
    size_t count = 0;
    for (auto it = first; it != last; ++it, ++count) texts.insert(it->second);
    if (n <= 100) {
      const char *table = qqwtxt(n);
      ASSERT_NE(table, nullptr) << "the library gives a number outside its table";
      ASSERT_EQ(count, 1u) << "appendix B must list it once";
      EXPECT_EQ(*texts.begin(), table);
      // The printed line carries the same number and text.
      const std::string line = printed_warning(n);
      char head[32];
      std::snprintf(head, sizeof head, " <<<< Warning %3d: ", n);
      EXPECT_EQ(line, std::string(head) + table + " in tstwrn!");
    } else {
      const auto set = code.texts.find(n);
      ASSERT_NE(set, code.texts.end()) << "no text is set for it";
      EXPECT_EQ(texts, set->second) << "appendix B must list each text set for it";
    }
  }
  for (const auto &[n, text] : listed) {
    EXPECT_EQ(code.numbers.count(n), 1u)
        << "appendix B lists " << n << " (" << text << "), which the library never gives";
  }
}

TEST(ManualWarnings, TheFormOfAWarningInAppendixBIsWhatTheLibraryPrints) {
  // B.1 shows a warning as the library prints it: find that line and make
  // the library give the same warning.
  std::string shown;
  for (const std::string &line : read_lines(man_dir() / "appb.txt")) {
    if (line.find("<<<< Warning   2: Incorrect parameter in setpag!") != std::string::npos) {
      shown = line;
      break;
    }
  }
  ASSERT_FALSE(shown.empty()) << "B.1 shows no warning of setpag";
  const size_t open = shown.rfind('(');
  ASSERT_NE(open, std::string::npos);
  const std::string keyword = shown.substr(open + 1, shown.size() - open - 2);

  std::FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  jqqlev(0, 3, "tstwrn");
  std::FILE *const saved = g_control.ifpmsg;
  g_control.ifpmsg = fp;
  g_ivray.iunmsg = 6;
  setpag(keyword.c_str());  // level 0: the keyword is checked and refused
  g_control.ifpmsg = saved;
  std::rewind(fp);
  char buf[256] = "";
  ASSERT_NE(std::fgets(buf, sizeof buf, fp), nullptr);
  std::fclose(fp);
  std::string printed = buf;
  if (!printed.empty() && printed.back() == '\n') printed.pop_back();
  // The manual indents its displays; the text after the indentation is exact.
  EXPECT_EQ(squeeze(printed), squeeze(shown));
  EXPECT_EQ(printed.substr(printed.find("<<<<")), shown.substr(shown.find("<<<<")));
}

}  // namespace
