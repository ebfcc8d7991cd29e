// korhlp on the terminal: transcripts on standard input, the output compared
// with golden files (fixtures/golden/korhlp_*.txt, the installation
// directory written as $KORVAL), the exit statuses, and index and
// description files that are hostile.
//
// KORVAL_WRITE_GOLDEN=1 in the environment rewrites the golden files from
// the program's output instead of comparing; whoever does so reads every
// changed file against the rules before keeping it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const std::string kFixtures = KORVAL_FIXTURES;

// A temporary installation directory with the help fixtures in hlp/.
class Help : public TempDir {
 public:
  Help() {
    std::filesystem::create_directory(path() + "/hlp");
    for (const auto &e : std::filesystem::directory_iterator(kFixtures + "/hlp"))
      std::filesystem::copy_file(e.path(), path() + "/hlp/" + e.path().filename().string());
  }
  std::string file(const std::string &name) const { return path() + "/hlp/" + name; }
  void write(const std::string &name, const std::string &content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
  }
};

// Runs korhlp with args and input; the output has the installation
// directory replaced by "$KORVAL".
tooltest::Result korhlp(const Help &h, const std::vector<std::string> &args,
                        const std::string &input = "") {
  tooltest::Result r = tooltest::run(KORVAL_PROGRAM, args, input, 30);
  std::string &out = r.out;
  for (size_t at = out.find(h.path()); at != std::string::npos; at = out.find(h.path(), at))
    out.replace(at, h.path().size(), "$KORVAL");
  return r;
}

// Compares an output with its golden file (or writes the file).
void expect_golden(const std::string &out, const std::string &name) {
  const std::string file = kFixtures + "/golden/" + name;
  const char *write = std::getenv("KORVAL_WRITE_GOLDEN");
  if (write && std::string(write) == "1") {
    std::ofstream(file, std::ios::binary) << out;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_EQ(out, slurp(file)) << "golden file " << name;
}

// The middle line of a description's head on the terminal.
std::string head(const std::string &name) {
  return "     *** " + std::string(31 - name.size(), ' ') + name + " ";
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Transcripts with golden output
// ---------------------------------------------------------------------------
struct Transcript {
  const char *golden;
  std::vector<std::string> args;
  const char *input;
};

void PrintTo(const Transcript &t, std::ostream *os) { *os << t.golden; }

class Golden : public ::testing::TestWithParam<Transcript> {};

TEST_P(Golden, OutputAndStatus) {
  Help h;
  const Transcript &t = GetParam();
  const tooltest::Result r = korhlp(h, t.args, t.input);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  expect_golden(r.out, t.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Korhlp, Golden,
    ::testing::Values(
        // Without a routine name: the usage box; -v: the version box only.
        Transcript{"korhlp_usage.txt", {"-nw"}, ""}, Transcript{"korhlp_version.txt", {"-v"}, ""},
        // -v with a name: the dialogue, no version box. A description with
        // calls, a note, blank-led lines after the call part, then a lookup
        // that fails (a prefix of CURVE3 and CURVE is neither), a routine
        // whose block is missing, one whose file is missing and one whose
        // file number is out of range.
        Transcript{"korhlp_lookup.txt",
                   {"-v", "setfil"},
                   "curv\ncurve3\nghost\nnofile\nbadnum\ncurve\n\n"},
        // A long description waits for RETURN after 22 rows.
        Transcript{"korhlp_paging.txt", {"messag", "-nw"}, "\n\n"},
        // The name listing of all routines, then a name at its prompt.
        Transcript{"korhlp_list.txt", {"?", "-nw"}, "graf\n\n"},
        // The category menu: 31 and -1 are refused and show the menu again;
        // an answer without a number keeps the previous one (-1, refused
        // again); 12 selects the routine whose field holds "1 2".
        Transcript{"korhlp_menu.txt", {"=", "-nw"}, "31\n-1\nnone\n12\n\n"},
        // In category 3 a routine of another category is not found and "?"
        // lists category 3 only; category 30 is empty.
        Transcript{"korhlp_category.txt", {"=", "-nw"}, "3\nkorini\n?\n=\n30\n\n"}),
    [](const ::testing::TestParamInfo<Transcript> &info) {
      std::string n = info.param.golden;
      n = n.substr(7, n.size() - 11);
      return n;
    });

// ---------------------------------------------------------------------------
// Ends of the dialogue
// ---------------------------------------------------------------------------
TEST(Korhlp, QuitWordsEndTheDialogue) {
  Help h;
  const tooltest::Result ref = korhlp(h, {"graf", "-nw"}, "\n");
  ASSERT_EQ(ref.status, 0);
  ASSERT_NE(ref.out.find("GRAF plots a two-dimensional axis system."), std::string::npos);
  for (const char *word : {"q", "Q", "quit", "QUIT", "Quit  ", "q more"}) {
    const tooltest::Result r = korhlp(h, {"graf", "-nw"}, std::string(word) + "\nkorini\n");
    EXPECT_EQ(r.status, 0) << word;
    // Nothing after the quit word is read: the output is that of an empty line.
    EXPECT_EQ(r.out, ref.out) << word;
  }
  // On the command line, too.
  const tooltest::Result q = korhlp(h, {"quit", "-nw"}, "korini\n");
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(q.out, "");
}

TEST(Korhlp, LongerWordsBeginningWithQuitAreNames) {
  Help h;
  for (const char *word : {"quitter", "QUITS", "qq"}) {
    const tooltest::Result r = korhlp(h, {"graf", "-nw"}, std::string(word) + "\n\n");
    EXPECT_EQ(r.status, 0);
    std::string name = word;
    for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(r.out.find("     <<<< No description for " + name + "!\n"), std::string::npos)
        << word << ": " << r.out;
    EXPECT_EQ(count(r.out, "_Routine: "), 2u);
  }
  // The name is kept to 8 characters; within the first 6 a blank ends it.
  const tooltest::Result r = korhlp(h, {"graf", "-nw"}, "quitquitquit\nab cdefgh\n\n");
  EXPECT_NE(r.out.find("No description for QUITQUIT!\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("No description for AB!\n"), std::string::npos) << r.out;
}

TEST(Korhlp, EndOfInputQuitsEveryPrompt) {
  Help h;
  // The routine prompt, the page prompt, the menu, the listing's end.
  const std::vector<std::vector<std::string>> starts = {
      {"graf", "-nw"}, {"messag", "-nw"}, {"=", "-nw"}, {"?", "-nw"}};
  for (const auto &args : starts) {
    const tooltest::Result r = korhlp(h, args, "");
    EXPECT_FALSE(r.timed_out) << args[0];
    EXPECT_EQ(r.status, 0) << args[0];
  }
  // A menu that refuses its answers stops at the end of the input.
  const tooltest::Result r = korhlp(h, {"=", "-nw"}, "99\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(r.out, "Selection of Routines"), 2u);
}

// ---------------------------------------------------------------------------
// Command line and files
// ---------------------------------------------------------------------------
TEST(Korhlp, OptionsAndErrors) {
  Help h;
  // Options count by their first characters, in any case.
  tooltest::Result r = korhlp(h, {"-VERBOSE"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("KORHLP, Version 6.2,"), std::string::npos);
  r = korhlp(h, {"-Small", "-NWX"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("K O R H L P"), std::string::npos);
  // Unknown options: one message each, then the end with status 1.
  r = korhlp(h, {"-x", "graf", "-f", "-nw"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "  <<<< Undefined parameter -x\n  <<<< Undefined parameter -f\n");
  // The last name wins.
  r = korhlp(h, {"korini", "graf", "-nw"}, "\n");
  EXPECT_NE(r.out.find(head("GRAF")), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("KORINI"), std::string::npos);
}

TEST(Korhlp, MissingFiles) {
  {
    Help h;
    std::filesystem::remove(h.file("hlp0.txt"));
    const tooltest::Result r = korhlp(h, {"-nw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " <<<< Cannot open file $KORVAL/hlp/hlp0.txt!\n");
  }
  {
    Help h;
    unsetenv("KORVAL");
    const tooltest::Result r = korhlp(h, {"graf", "-nw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "<<<< The environment KORVAL is not defined!\n");
  }
  {
    Help h;
    h.write("hlp0.txt", "");
    const tooltest::Result r = korhlp(h, {"graf", "-nw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " <<<< No records in $KORVAL/hlp/hlp0.txt!\n");
  }
}

// Categories 3, 10 and 17 each select CURVE (field "3, 10,17"); the
// description of CURVE comes from hlp4.txt (file number 2).
TEST(Korhlp, CategoryFieldsSelect) {
  Help h;
  struct Case {
    const char *cat;
    const char *names;
  };
  const Case cases[] = {{"3", "\nMESSAG  CURVE   NUMBER\n"},
                        {"10", "\nCURVE   CURVE3\n"},
                        {"17", "\nMESSAG  CURVE \n"},
                        {"1", "\nKORINI  SETFIL\n"},
                        {"19", "\nSETFIL  GHOST   NOFILE  BADNUM\n"},
                        {"8", "\nAXSPOS\n"},
                        {"0",
                         "\nKORINI  KORFIN  SETFIL  MESSAG  CURVE   CURVE3  NUMBER  SHDPAT  "
                         "GHOST   AXSPOS\nGRAF    NOFILE  BADNUM\n"}};
  for (const Case &c : cases) {
    const tooltest::Result r = korhlp(h, {"=", "-nw"}, std::string(c.cat) + "\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n Option: \n" + std::string(c.names) + "\n_Routine: "),
              std::string::npos)
        << c.cat << ":\n"
        << r.out;
  }
  const tooltest::Result r = korhlp(h, {"=", "-nw"}, "10\ncurve\n\n");
  EXPECT_NE(r.out.find("CURVE connects data points"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Hostile files
// ---------------------------------------------------------------------------
TEST(KorhlpHostile, LongLinesBinaryBytesAndDigits) {
  Help h;
  std::string binary;
  for (int c = 0; c < 256; ++c)
    if (c != '\n') binary += static_cast<char>(c);
  const std::string digits(10000, '9');
  h.write("hlp0.txt", "LONG   2    3," + std::string(10000, 'x') + ",3\n" +  // long field, lists 3
                          "BINARY 2    3\n" +                // binary description lines
                          "DIGIT  2    3" + digits + "\n" +  // a huge category number
                          "HUGE   " + digits + ",3\n" +      // a huge file number
                          "NEG    -2   3\n" +                // a negative file number
                          binary + "\n" +                    // a binary index line
                          "GRAF   4    6\n");
  h.write("hlp4.txt", "Name: LONG\n" + std::string(10000, 'L') + "\nName: BINARY\n" + binary +
                          "\nThe call is: " + binary + "\n" + binary + "\nNote" + binary + "\n" +
                          digits + "\n");
  tooltest::Result r = korhlp(h, {"=", "-nw"}, "3\nlong\nbinary\ndigit\nhuge\nneg\n\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  // Category 3: LONG, BINARY, HUGE and NEG; DIGIT's field holds no 3.
  EXPECT_NE(r.out.find("\nLONG    BINARY  HUGE    NEG   \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("     " + std::string(10000, 'L') + "\n"), std::string::npos);
  EXPECT_NE(r.out.find(head("BINARY")), std::string::npos);
  EXPECT_NE(r.out.find("No description for DIGIT!"), std::string::npos);
  EXPECT_EQ(count(r.out, "Syntax error in HLP0.TXT\n"), 2u);
  // A menu answer with many digits saturates and is refused.
  r = korhlp(h, {"=", "-nw"}, digits + "\n-" + digits + "\n6\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" >>>> Not allowed option 2147483647\n"), std::string::npos);
  EXPECT_NE(r.out.find(" >>>> Not allowed option -2147483647\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nGRAF  \n"), std::string::npos);
}

TEST(KorhlpHostile, MoreIndexLinesThanKept) {
  Help h;
  std::string index;
  char line[32];
  for (int i = 1; i <= 600; ++i) {
    std::snprintf(line, sizeof line, "R%05d 4    6\n", i);
    index += line;
  }
  h.write("hlp0.txt", index);
  const tooltest::Result r = korhlp(h, {"?", "-nw"}, "\n\nr00500\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find(" <<<< Too many records in $KORVAL/hlp/hlp0.txt!\n"), 0u) << r.out;
  // 500 names in 50 rows; RETURN is asked for before rows 23 and 46.
  EXPECT_NE(r.out.find("R00500"), std::string::npos);
  EXPECT_EQ(r.out.find("R00501"), std::string::npos);
  EXPECT_EQ(count(r.out, "\nPress RETURN to continue ... or _Routine: "), 2u);
  const size_t first = r.out.find("Press RETURN");
  EXPECT_EQ(count(r.out.substr(0, first), "\nR"), 22u);
  // Typed at the listing's last prompt, a name shows its (missing) block.
  EXPECT_NE(r.out.find("\n\n_Routine: Cannot find routine\n"), std::string::npos) << r.out;
}

TEST(KorhlpHostile, NameTypedAtTheListingPrompt) {
  Help h;
  std::string index;
  char line[32];
  for (int i = 1; i <= 250; ++i) {
    std::snprintf(line, sizeof line, "R%05d 4    6\n", i);
    index += line;
  }
  h.write("hlp0.txt", index + "GRAF   4    6\n");
  const tooltest::Result r = korhlp(h, {"?", "-nw"}, "graf\n\n");
  EXPECT_EQ(r.status, 0);
  // The listing stops at its first prompt, and the name is looked up.
  EXPECT_EQ(r.out.find("R00221"), std::string::npos);
  EXPECT_NE(r.out.find("R00220\nPress RETURN to continue ... or _Routine: \n\n\n     *****"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("GRAF plots a two-dimensional axis system."), std::string::npos);
}

TEST(KorhlpHostile, MoreDescriptionLinesThanKept) {
  Help h;
  // hlp3.txt (file 1) is loaded first with 4990 lines, then hlp4.txt (file
  // 2) adds lines up to 5000 and is cut: its first block still shows, a
  // later one is lost.
  std::string three = "Name: KORINI\nshort\nName: FILLER\n";
  for (int i = 3; i < 4990; ++i) three += "filler\n";
  h.write("hlp3.txt", three);
  std::string four = "Name: MESSAG\nfirst\nsecond\n";
  for (int i = 0; i < 20; ++i) four += "more\n";
  four += "Name: CURVE\nlost\n";
  h.write("hlp4.txt", four);
  const tooltest::Result r = korhlp(h, {"korini", "-nw"}, "messag\ncurve\n\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("     short\n\n     _Routine: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("filler"), std::string::npos);
  EXPECT_NE(r.out.find(" <<<< Too many records in $KORVAL/hlp/hlp4.txt!\n"), std::string::npos);
  // 10 lines of hlp4.txt fit: its name line, "first", "second" and seven "more".
  EXPECT_NE(r.out.find("     first\n     second\n"), std::string::npos);
  EXPECT_EQ(count(r.out, "     more\n"), 7u);
  EXPECT_EQ(r.out.find("lost"), std::string::npos);
  EXPECT_NE(r.out.find("Cannot find routine\n"), std::string::npos);
}

}  // namespace
