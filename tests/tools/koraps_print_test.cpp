// koraps and lpr: the print route with an lpr stub first on the search path
// (names that a shell would take apart, lpr failing or killed, PostScript
// input printed as it is, an older PostScript file of the same name), and a
// large text laid out completely and fast enough.
//
// The stub writes its arguments, one per line, to lpr.args, copies the file
// it was given (its last argument) to lpr.copy, and then exits with
// $STUB_EXIT or kills itself with signal 9 when $STUB_KILL is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "print_stub.h"
#include "tool_run.h"

namespace {

using tooltest::as_printed;
using tooltest::Env;
using tooltest::exists;
using tooltest::Install;
using tooltest::koraps;
using tooltest::lines_of;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;

// The installation with bin/lpr, the stub, first on the search path while
// it lives.
class Lpr : public Install {
 public:
  Lpr() {
    std::filesystem::create_directories(path() + "/bin");
    spit(path() + "/bin/lpr",
         "#!/bin/sh\n"
         "printf '%s\\n' \"$@\" > \"$KORVAL/lpr.args\"\n"
         "for f; do :; done\n"
         "cat -- \"$f\" > \"$KORVAL/lpr.copy\" || echo unreadable > \"$KORVAL/lpr.copy\"\n"
         "if [ -n \"$STUB_KILL\" ]; then kill -9 $$; fi\n"
         "exit ${STUB_EXIT:-0}\n");
    std::filesystem::permissions(path() + "/bin/lpr", std::filesystem::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (path() + "/bin:" + old_path_).c_str(), 1);
  }
  ~Lpr() { setenv("PATH", old_path_.c_str(), 1); }

  // The arguments of the last lpr call (none when lpr did not run), and
  // forgets them.
  static std::vector<std::string> args() {
    const std::vector<std::string> v = lines_of(slurp("lpr.args"));
    std::remove("lpr.args");
    return v;
  }
  // What the last lpr call read from the file it was given.
  static std::string copy() { return slurp("lpr.copy"); }

 private:
  std::string old_path_;
};

// Ghostscript reads the whole PostScript file (given as it stands in the
// working directory) without an error.
bool renders(const std::string &file, int timeout_s = 60) {
  const Result r = tooltest::run(
      "/usr/bin/gs", {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", "./" + file},
      "", timeout_s);
  return r.status == 0 && !r.timed_out;
}

// A PostScript file of the library, complete: its header and, at its end,
// the last page shown.
bool complete_ps(const std::string &ps) {
  size_t end = ps.find_last_not_of(" \n");
  return ps.compare(0, 14, "%!PS-Adobe-2.0") == 0 && end != std::string::npos && end >= 8 &&
         ps.compare(end - 7, 8, "showpage") == 0;
}

// The files of the working directory.
std::set<std::string> files() {
  std::set<std::string> s;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    s.insert(e.path().filename().string());
  }
  return s;
}

const char kNotes[] = "Notes\tof the day\n\tfirst point\n\tsecond point\n";

TEST(KorapsPrint, PrintsOnTheQueueAndRemovesThePostScriptFile) {
  Lpr lpr;
  spit("notes.txt", kNotes);

  Result r = koraps({"-Plp", "notes.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "  The file notes.txt is printed on queue lp\n");
  EXPECT_EQ(Lpr::args(), (std::vector<std::string>{"-h", "-Plp", "notes.ps"}));
  EXPECT_TRUE(complete_ps(Lpr::copy()));
  EXPECT_TRUE(renders("lpr.copy"));
  EXPECT_FALSE(exists("notes.ps"));

  // A named output stays after printing and is reported.
  r = koraps({"-Plp", "notes.txt", "out.ps"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "  The file notes.txt is printed on queue lp\n"
            "  The PostScript file out.ps is created\n");
  EXPECT_EQ(Lpr::args(), (std::vector<std::string>{"-h", "-Plp", "out.ps"}));
  EXPECT_TRUE(complete_ps(slurp("out.ps")));
  EXPECT_EQ(slurp("out.ps"), Lpr::copy());
  EXPECT_FALSE(exists("notes.ps"));

  // Without -P nothing is printed.
  r = koraps({"notes.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "  The PostScript file notes.ps is created\n");
  EXPECT_TRUE(Lpr::args().empty());
  EXPECT_TRUE(renders("notes.ps"));
}

// Queue and file names with blanks, quotes, command separators, command
// substitutions and a leading "-" reach lpr unchanged, each as one argument,
// and nothing else runs.
TEST(KorapsPrint, NamesReachLprAsSingleArguments) {
  Lpr lpr;
  for (const std::string &name : tooltest::kHostileNames) {
    SCOPED_TRACE(name);
    spit("y", "kept\n");  // the target of "x;rm -rf y"
    // A name with a leading "-" is given with "./", else it would be an
    // option; the output goes to the working directory all the same.
    const std::string input = (name[0] == '-' ? "./" : "") + name + ".txt";
    const std::string ps = name + ".ps";
    spit(input, kNotes);

    Result r = koraps({"-P" + name, input});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "  The file " + input + " is printed on queue " + name + "\n");
    EXPECT_EQ(Lpr::args(), (std::vector<std::string>{"-h", "-P" + name, as_printed(ps)}));
    EXPECT_TRUE(complete_ps(Lpr::copy()));
    EXPECT_FALSE(exists(ps));

    // With lpr failing the file is kept: the name lpr got names the file
    // that koraps wrote.
    {
      Env fail("STUB_EXIT", "3");
      r = koraps({"-P" + name, input});
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("  <<<< Nothing is removed: " + ps + " is kept!\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(Lpr::args(), (std::vector<std::string>{"-h", "-P" + name, as_printed(ps)}));
    ASSERT_TRUE(exists(ps));
    EXPECT_EQ(slurp(ps), Lpr::copy());
    EXPECT_TRUE(complete_ps(slurp(ps)));
    EXPECT_TRUE(renders(ps));

    EXPECT_FALSE(exists("pwned"));
    EXPECT_EQ(slurp("y"), "kept\n");
    std::filesystem::remove(ps);
    std::filesystem::remove(input);
  }
}

// lpr ending with a status or by a signal: the command is reported, the
// PostScript file stays complete, status 1.
TEST(KorapsPrint, FailingLprKeepsThePostScriptFile) {
  Lpr lpr;
  spit("notes.txt", kNotes);
  struct Case {
    const char *env, *value;  // STUB_EXIT or STUB_KILL
    std::vector<std::string> args;
    std::string file, out;
  };
  const std::vector<Case> cases = {
      {"STUB_EXIT",
       "3",
       {"-Plp", "notes.txt"},
       "notes.ps",
       " <<<< The print command ended with exit status 3: lpr -h -P'lp' 'notes.ps'\n"
       "  <<<< Nothing is removed: notes.ps is kept!\n"},
      {"STUB_KILL",
       "1",
       {"-Plp", "notes.txt"},
       "notes.ps",
       " <<<< The print command was ended by signal 9: lpr -h -P'lp' 'notes.ps'\n"
       "  <<<< Nothing is removed: notes.ps is kept!\n"},
      // The queue in single quotes, a quote of it as '\''.
      {"STUB_EXIT",
       "1",
       {"-Pit's", "notes.txt"},
       "notes.ps",
       " <<<< The print command ended with exit status 1: lpr -h -P'it'\\''s' 'notes.ps'\n"
       "  <<<< Nothing is removed: notes.ps is kept!\n"},
      // A named output is not reported as created when it was not printed.
      {"STUB_EXIT",
       "3",
       {"-Plp", "notes.txt", "out.ps"},
       "out.ps",
       " <<<< The print command ended with exit status 3: lpr -h -P'lp' 'out.ps'\n"
       "  <<<< Nothing is removed: out.ps is kept!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.env) + " " + c.args[0] + " " + c.file);
    Result r;
    {
      Env env(c.env, c.value);
      r = koraps(c.args);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, c.out);
    ASSERT_TRUE(exists(c.file));
    EXPECT_EQ(slurp(c.file), Lpr::copy());
    EXPECT_TRUE(complete_ps(slurp(c.file)));
    EXPECT_TRUE(renders(c.file));
    std::filesystem::remove(c.file);
  }
}

// A file whose first line begins with "%!" goes to lpr under its own name;
// koraps writes nothing.
TEST(KorapsPrint, PostScriptInputIsPrintedAsItIs) {
  Lpr lpr;
  const std::string doc =
      "%!PS-Adobe-3.0\n/Helvetica findfont 20 scalefont setfont\n"
      "100 100 moveto (as it is) show showpage\n";
  const std::string odd = "it's $(touch pwned)";
  spit("page.txt", doc);
  spit(odd, doc);
  spit("-doc.ps", doc);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lpr;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"-Plp", "page.txt"},
       {"-h", "-Plp", "page.txt"},
       "  The file page.txt is printed on queue lp\n"},
      {{"page.txt"}, {"-h", "page.txt"}, "  The file page.txt is printed on the default queue\n"},
      {{"-Plp", "page.txt", "out.ps"},
       {"-h", "-Plp", "page.txt"},
       "  The file page.txt is printed on queue lp\n"},
      {{"-Pa b", odd}, {"-h", "-Pa b", odd}, "  The file " + odd + " is printed on queue a b\n"},
      {{"./-doc.ps"},
       {"-h", "./-doc.ps"},
       "  The file ./-doc.ps is printed on the default queue\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::set<std::string> before = files();
    const Result r = koraps(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(Lpr::args(), c.lpr);
    EXPECT_EQ(Lpr::copy(), doc);
    before.insert("lpr.copy");
    EXPECT_EQ(files(), before);
  }
  EXPECT_FALSE(exists("pwned"));

  // lpr failing: its message and status 1; the input stays as it was.
  Env fail("STUB_EXIT", "2");
  const Result r = koraps({"-Plp", "page.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " <<<< The print command ended with exit status 2: lpr -h -P'lp' 'page.txt'\n");
  EXPECT_EQ(slurp("page.txt"), doc);
}

// An older notes.ps is not touched: koraps writes, prints and removes
// notes_1.ps.
TEST(KorapsPrint, OlderPostScriptFileIsLeftAlone) {
  Lpr lpr;
  spit("notes.txt", kNotes);
  spit("notes.ps", "older file\n");

  Result r = koraps({"-Plp", "notes.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "  The file notes.txt is printed on queue lp\n");
  EXPECT_EQ(Lpr::args(), (std::vector<std::string>{"-h", "-Plp", "notes_1.ps"}));
  EXPECT_TRUE(complete_ps(Lpr::copy()));
  EXPECT_FALSE(exists("notes_1.ps"));
  EXPECT_EQ(slurp("notes.ps"), "older file\n");

  {
    Env fail("STUB_EXIT", "3");
    r = koraps({"-Plp", "notes.txt"});
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            " <<<< The print command ended with exit status 3: lpr -h -P'lp' 'notes_1.ps'\n"
            "  <<<< Nothing is removed: notes_1.ps is kept!\n");
  EXPECT_EQ(Lpr::args(), (std::vector<std::string>{"-h", "-Plp", "notes_1.ps"}));
  EXPECT_EQ(slurp("notes_1.ps"), Lpr::copy());
  EXPECT_TRUE(complete_ps(slurp("notes_1.ps")));
  EXPECT_EQ(slurp("notes.ps"), "older file\n");

  // Without -P the message names the file actually written.
  r = koraps({"notes.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "  The PostScript file notes_2.ps is created\n");
  EXPECT_TRUE(Lpr::args().empty());
  EXPECT_EQ(slurp("notes.ps"), "older file\n");
}

// ---------------------------------------------------------------------------
// Large input
// ---------------------------------------------------------------------------
// A text of n lines: every 1000th line 5,000 characters long with a tab now
// and then, the others short with many tabs from every column modulo 8.
// bench/koraps_bench.sh writes the same text.
std::string large_text(int n) {
  std::string s;
  char num[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(num, sizeof num, "L%06d", i);
    std::string line = num;
    if (i % 1000 == 999) {
      line += ':';
      for (int k = 0; line.size() < 5000; ++k) {
        line += k % 97 == 0 ? '\t' : static_cast<char>('a' + k % 26);
      }
    } else {
      line += "\t" + std::string(static_cast<size_t>(i % 9), 'w') + "\tab\t\tcd" +
              std::to_string(i % 7) + "\tx\ty" + std::to_string(i % 13) + "\t\tz";
    }
    s += line + "\n";
  }
  return s;
}

// The lines of a text with tabs expanded to every 8th column, each cut into
// pieces of width characters.
std::vector<std::string> wrapped(const std::string &text, size_t width) {
  std::vector<std::string> out;
  for (const std::string &raw : lines_of(text)) {
    std::string line;
    for (char c : raw) {
      if (c == '\t') {
        line.append(8 - line.size() % 8, ' ');
      } else {
        line += c;
      }
    }
    size_t at = 0;
    do {
      out.push_back(line.substr(at, width));
      at += width;
    } while (at < line.size());
  }
  return out;
}

// The characters that a PostScript file of the library draws in a Courier
// font, in order. The library draws every character by itself,
// "code x y angle c", and chooses fonts by "(name) size font".
std::string courier_characters(const std::string &ps) {
  std::string out;
  std::string_view tok[5];  // the last tokens, tok[4] the newest
  bool courier = false;
  size_t at = 0;
  const size_t n = ps.size();
  while (at < n) {
    while (at < n && (ps[at] == ' ' || ps[at] == '\n')) ++at;
    const size_t from = at;
    while (at < n && ps[at] != ' ' && ps[at] != '\n') ++at;
    if (from == at) break;
    for (int k = 0; k < 4; ++k) tok[k] = tok[k + 1];
    tok[4] = std::string_view(ps).substr(from, at - from);
    if (tok[4] == "font") {
      courier = tok[2].substr(0, 8) == "(Courier";
    } else if (tok[4] == "c" && courier) {
      out += static_cast<char>(std::atoi(std::string(tok[0]).c_str()));
    }
  }
  return out;
}

size_t count_of(const std::string &s, const std::string &what) {
  size_t n = 0;
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Text lines on a page of form 1 with the header: from y = 50 + 40 + 70
// in steps of trunc(1.82 * 22) = 40 while y + 22 stays within 2800.
constexpr size_t kLinesPerPage = (2800 - 22 - 160) / 40 + 1;

TEST(KorapsLargeText, HundredThousandLinesAreLaidOutCompletelyAndFast) {
  Install in;
  const std::string text = large_text(100000);
  spit("big.txt", text);

  const auto t0 = std::chrono::steady_clock::now();
  const Result r = koraps({"big.txt"}, "", 60);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "  The PostScript file big.ps is created\n");
  // The limit is 2 s for a Release build (bench/koraps_bench.sh); this
  // bound also holds for the sanitizer build.
  EXPECT_LT(seconds, 10.0);

  const std::string ps = slurp("big.ps");
  ASSERT_TRUE(complete_ps(ps));
  // Every character of every line, blanks of the tabs too, is drawn in
  // order (the library leaves out the blanks at the end of a piece), and
  // the pieces fill the pages.
  std::string all;
  for (std::string l : wrapped(text, 80)) {
    l.erase(l.find_last_not_of(' ') + 1);
    all += l;
  }
  const std::string drawn = courier_characters(ps);
  EXPECT_EQ(drawn.size(), all.size());
  const auto diff = std::mismatch(drawn.begin(), drawn.end(), all.begin(), all.end());
  EXPECT_TRUE(diff.first == drawn.end() && diff.second == all.end())
      << "the first difference after " << (diff.first - drawn.begin()) << " characters";
  const size_t pieces = wrapped(text, 80).size();
  EXPECT_EQ(count_of(ps, "copypage") + 1, (pieces + kLinesPerPage - 1) / kLinesPerPage);
  EXPECT_TRUE(renders("big.ps", 170));
}

// The page number of a header line as text extraction gives it back,
// "dd.mm.yyyy, hh:mm:ss", the file name and "Page n" apart by blanks;
// 0 for any other line.
int header_page(const std::string &line, const std::string &file) {
  const std::string stamp = "00.00.0000, 00:00:00";  // 0: a digit
  const size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos || line.size() < at + stamp.size()) return 0;
  for (size_t i = 0; i < stamp.size(); ++i) {
    const char c = line[at + i];
    if (stamp[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != stamp[i]) return 0;
  }
  std::istringstream rest(line.substr(at + stamp.size()));
  std::string name, word, extra;
  int n = 0;
  if (!(rest >> name >> word >> n) || rest >> extra) return 0;
  return name == file && word == "Page" ? n : 0;
}

// Ghostscript's text extraction gives back a smaller text of the same kind
// line by line: every character after tab expansion, cut at 80 characters,
// 66 lines to a page under its header.
TEST(KorapsLargeText, GhostscriptGivesBackEveryLine) {
  Install in;
  const std::string text = large_text(3000);
  spit("small.txt", text);
  const Result r = koraps({"-nL", "small.txt"}, "", 60);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "  The PostScript file small.ps is created\n");
  const Result gs = tooltest::run("/usr/bin/gs",
                                  {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=txtwrite",
                                   "-sOutputFile=small.out", "small.ps"},
                                  "", 150);
  ASSERT_EQ(gs.status, 0) << gs.out;

  std::vector<std::string> got;
  std::vector<size_t> per_page;
  int pages = 0;
  for (std::string l : lines_of(slurp("small.out"))) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (const int k = header_page(l, "small.txt")) {
      EXPECT_EQ(k, ++pages);
      per_page.push_back(0);
      continue;
    }
    if (l.find_first_not_of(' ') == std::string::npos) continue;
    ASSERT_FALSE(per_page.empty()) << "text before the first header: " << l;
    ++per_page.back();
    got.push_back(l);
  }
  // The text's left edge: every line begins with "L".
  size_t indent = std::string::npos;
  for (const std::string &l : got) indent = std::min(indent, l.find_first_not_of(' '));
  ASSERT_NE(indent, std::string::npos);
  for (std::string &l : got) {
    l = l.substr(std::min(indent, l.size()));
    l.erase(l.find_last_not_of(' ') + 1);
  }
  std::vector<std::string> want = wrapped(text, 80);
  for (std::string &l : want) l.erase(l.find_last_not_of(' ') + 1);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i], want[i]) << "line " << i;
  }
  ASSERT_EQ(per_page.size(), (want.size() + kLinesPerPage - 1) / kLinesPerPage);
  for (size_t p = 0; p + 1 < per_page.size(); ++p) EXPECT_EQ(per_page[p], kLinesPerPage) << p;
}

}  // namespace
