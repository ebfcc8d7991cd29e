// korman on the terminal: transcripts on standard input compared with
// golden output, the table of paragraph references, the options and the
// version box, and hostile manual files. The manual is the small fixture
// manual of tests/xprog/fixtures/man, copied into a temporary installation
// directory.
//
// The golden transcripts live in fixtures/man/golden; run the test with
// KORVAL_WRITE_GOLDEN=1 to write them anew (then read the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const char *const kKorman = KORVAL_PROGRAM;
const char *const kManFixtures = KORVAL_FIXTURES "/man";

const char kPagePrompt[] = "\n Press RETURN to continue ... paragraph, +, -, <, ? or q: ";
const char kEndPrompt[] = "\n Press RETURN to continue ... paragraph, ? or q: ";
const char kGive[] = "      Give paragraph, ? or q: ";

// An installation directory whose man/ holds the fixture manual.
class Manual : public TempDir {
 public:
  Manual() {
    namespace fs = std::filesystem;
    fs::create_directory(man());
    for (const auto &e : fs::directory_iterator(kManFixtures)) {
      if (e.is_regular_file()) fs::copy_file(e.path(), man() + "/" + e.path().filename().string());
    }
  }
  std::string man() const { return path() + "/man"; }
  void put(const std::string &name, const std::string &content) const {
    tooltest::spit(man() + "/" + name, content);
  }
};

tooltest::Result korman(const std::vector<std::string> &args, const std::string &input) {
  return tooltest::run(kKorman, args, input, 30);
}

// Compares a transcript with its golden file.
void expect_golden(const std::string &name, const std::string &out) {
  const std::string file = std::string(kManFixtures) + "/golden/" + name + ".txt";
  if (std::getenv("KORVAL_WRITE_GOLDEN")) {
    std::filesystem::create_directories(std::string(kManFixtures) + "/golden");
    tooltest::spit(file, out);
  }
  ASSERT_TRUE(tooltest::exists(file)) << file;
  EXPECT_EQ(tooltest::slurp(file), out) << "transcript " << name;
}

// The first line that a page shows after the n-th prompt (from 1) of a
// transcript: the output goes on right behind the prompt.
std::string line_after_prompt(const std::string &out, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    const size_t p = out.find(" or q: ", at);
    if (p == std::string::npos) return "<no prompt " + std::to_string(i + 1) + ">";
    at = p + 7;
  }
  return out.substr(at, out.find('\n', at) - at);
}

// ---------------------------------------------------------------------------
// Golden transcripts
// ---------------------------------------------------------------------------

struct Transcript {
  const char *name;
  const char *input;
};

class Golden : public ::testing::TestWithParam<Transcript> {};

TEST_P(Golden, MatchesTranscript) {
  Manual m;
  const tooltest::Result r = korman({"-nw"}, GetParam().input);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.timed_out);
  expect_golden(GetParam().name, r.out);
}

INSTANTIATE_TEST_SUITE_P(Korman, Golden,
                         ::testing::Values(
                             // Both pages of the contents, RETURN at its end shows chapter 0,
                             // "?" at the end of chapter 0 goes back to the contents, "q".
                             Transcript{"contents", "\n\n?\nq\n"},
                             // Into chapter 3 at 3.2 by reference; one line on, one back, the
                             // page before (which starts at the file's first line), paging to
                             // the end of kap3.txt, and RETURN there shows kap4.txt from its
                             // first line.
                             Transcript{"chapter", "3.2\n+\n-\n<\n\n\n\nq\n"},
                             // "-" and "<" at the first page of a file start again at its first
                             // line, on a page with a prompt of its own and on an end page.
                             Transcript{"first_page", "3\n-\n<\n2\n-\n<\nq\n"},
                             // RETURN at the end of appendix C shows the contents.
                             Transcript{"after_appendix_c", "c\n\nq\n"},
                             // A paragraph that the reference allows but the file lacks, asked
                             // for anew; then faulty references and an empty one (chapter 0).
                             Transcript{"missing_paragraph", "3.9\n3.3\n3.14\nx\n\nq\n"}),
                         [](const ::testing::TestParamInfo<Transcript> &i) {
                           return std::string(i.param.name);
                         });

// ---------------------------------------------------------------------------
// References: file choice, paragraph keys and refusals
// ---------------------------------------------------------------------------

struct RefCase {
  const char *ref;
  const char *shown;    // the first line of the page shown, or ""
  const char *message;  // the message printed instead, or ""
};

class References : public ::testing::TestWithParam<RefCase> {};

TEST_P(References, ChooseFileAndLineOrRefuse) {
  Manual m;
  const RefCase &c = GetParam();
  // The reference answers the first page of the contents; a refused one is
  // followed by "q" at the new question, a good one by "q" at its page.
  const tooltest::Result r = korman({"-nw"}, std::string(c.ref) + "\nq\n");
  EXPECT_EQ(r.status, 0);
  const size_t first = r.out.find(kPagePrompt);
  ASSERT_NE(first, std::string::npos) << r.out;
  const std::string after = r.out.substr(first + std::strlen(kPagePrompt));
  if (*c.message) {
    EXPECT_EQ(after, std::string(c.message) + "\n" + kGive) << c.ref;
  } else {
    EXPECT_EQ(line_after_prompt(r.out, 1), c.shown) << c.ref;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Korman, References,
    ::testing::Values(
        // Chapter 6 lies in three files, chosen by the paragraph.
        RefCase{"6", "   6        Axis Systems", ""},
        RefCase{"6.0", "   6        Axis Systems", ""},
        RefCase{"6.1", "   6.1      Linear Axes", ""},
        RefCase{"6.2", "   6.2      Axis Labels", ""},
        RefCase{"6.5", "   6.5      Axis Topic 5", ""},
        RefCase{"6.3", "   6.3      Axis Topic 3", ""},
        RefCase{"6.8", "   6.8      Axis Topic 8", ""},
        RefCase{"6.9", "   6.9      Axis Topic 9", ""},
        RefCase{"6.11", "   6.11     Axis Topic 11", ""},
        RefCase{"6.13", "   6.13     Axis Topic 13", ""},
        // Sub-paragraphs exist under 6.2 only, up to 11.
        RefCase{"6.2.3", "   6.2.3    Label Form 3", ""},
        RefCase{"6.3.1", "", " >>>> Paragraph 6.3.1 doesn't exist!"},
        RefCase{"5.2.1", "", " >>>> Paragraph 5.2.1 doesn't exist!"},
        RefCase{"6.2.12", "", " >>>> Paragraph 6.2.12 doesn't exist!"},
        // Chapters 0 to 19, paragraphs 0 to 13.
        RefCase{"20", "", " >>>> Paragraph 20 doesn't exist!"},
        RefCase{"3.14", "", " >>>> Paragraph 3.14 doesn't exist!"},
        RefCase{"0.0", "   0        Preface", ""},
        RefCase{"16.2", "   16.2     Second Paragraph", ""},
        // Appendix B is keyed by its letter, A and C by 17 and 19; lower
        // case serves as well.
        RefCase{"b.2", "   B.2      Warnings", ""},
        RefCase{"a.2", "   17.2     Parameter Routines", ""},
        RefCase{"C.1", "   19.1     Routine Index", ""}, RefCase{"18.1", "   B.1      Errors", ""},
        RefCase{"b", "   B        Error Messages", ""},
        // Four numbers, and characters other than digits, ".", A, B, C (the
        // message shows the text in upper case).
        RefCase{"1.2.3.4", "", " >>>> Syntax error in 1.2.3.4"},
        RefCase{"1.2.3.", "", " >>>> Syntax error in 1.2.3."},
        RefCase{"3,2", "", " >>>> Syntax error in 3,2"},
        RefCase{"3.2 ", "", " >>>> Syntax error in 3.2 "},
        RefCase{"d.1", "", " >>>> Syntax error in D.1"},
        RefCase{"3-2", "", " >>>> Syntax error in 3-2"},
        // Many digits saturate: the reference is refused, nothing wraps
        // round to a small number.
        RefCase{"99999999999999999999", "", " >>>> Paragraph 99999999999999999999 doesn't exist!"},
        RefCase{"4294967299", "", " >>>> Paragraph 4294967299 doesn't exist!"},
        RefCase{"3.18446744073709551618", "",
                " >>>> Paragraph 3.18446744073709551618 doesn't exist!"},
        RefCase{"6.2.4294967297", "", " >>>> Paragraph 6.2.4294967297 doesn't exist!"}),
    [](const ::testing::TestParamInfo<RefCase> &i) { return "case" + std::to_string(i.index); });

TEST(KormanReferences, EmptyAnswerAfterAnErrorIsChapterZero) {
  Manual m;
  const tooltest::Result r = korman({"-nw"}, "x\n\nq\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" >>>> Syntax error in X\n" + std::string(kGive) + "   0        Preface\n"),
            std::string::npos)
      << r.out;
}

TEST(KormanReferences, TypedLinesKeepTheirFirst79Characters) {
  Manual m;
  const tooltest::Result r = korman({"-nw"}, std::string(100, 'x') + "\nq\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" >>>> Syntax error in " + std::string(79, 'X') + "\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find(std::string(80, 'X')), std::string::npos);
}

// ---------------------------------------------------------------------------
// The end of standard input ends every question with status 0
// ---------------------------------------------------------------------------

TEST(KormanInput, EndOfInputQuitsEveryQuestion) {
  // At a page, at an end page, after a syntax error, after a missing
  // paragraph, and in the middle of a last line without its line end.
  for (const char *input : {"", "\n", "x\n", "3.9\n", "3", "2\n"}) {
    Manual m;
    const tooltest::Result r = korman({"-nw"}, input);
    EXPECT_EQ(r.status, 0) << "input '" << input << "'";
    EXPECT_FALSE(r.timed_out) << "input '" << input << "'";
  }
}

// ---------------------------------------------------------------------------
// Options, the version box, the installation directory
// ---------------------------------------------------------------------------

const char kVersionBox[] =
    "\n"
    "     +--------------------------------------------------------+\n"
    "     |  KORMAN, Version 6.2,                                  |\n"
    "     +--------------------------------------------------------+\n"
    "\n";

TEST(KormanOptions, VersionBoxAndOutputFileEndTheDialogue) {
  Manual m;
  // -v alone prints the box and pages nothing; so does -v with -O=;
  // -O= alone writes nothing at all. Options count by their first
  // characters, in any case.
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
           {"-v"}, {"-VERSION"}, {"-nw", "-v"}, {"-v", "-o=list.txt"}}) {
    const tooltest::Result r = korman(args, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kVersionBox) << args[0];
  }
  const tooltest::Result r = korman({"-nw", "-O=list.txt"}, "\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(tooltest::exists("list.txt"));
}

TEST(KormanOptions, OptionsByTheirFirstCharactersInAnyCase) {
  Manual m;
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
           {"-nw"}, {"-NWX"}, {"-Nw", "-small"}, {"-nw", "-F=*terminal14*"}, {"-S", "-nw"}}) {
    const tooltest::Result r = korman(args, "q\n");
    EXPECT_EQ(r.status, 0) << args[0];
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(tooltest::lines_of(r.out)[0], "                        KORVAL Manual: Contents")
        << args[0];
  }
}

TEST(KormanOptions, UnknownOptionsAreNamedAndEndTheProgram) {
  Manual m;
  const tooltest::Result r = korman({"-x", "-nw", "file", "-Q"}, "q\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "  <<<< Undefined parameter -x\n"
            "  <<<< Undefined parameter file\n"
            "  <<<< Undefined parameter -Q\n");
}

TEST(KormanOptions, NamesLongerThan60CharactersAreRefused) {
  Manual m;
  const std::string font(61, 'f');
  tooltest::Result r = korman({"-nw", "-F=" + font}, "q\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "  <<<< The name " + font + " is longer than 60 characters!\n");
  r = korman({"-nw", "-F=" + std::string(60, 'f')}, "q\n");
  EXPECT_EQ(r.status, 0);
}

TEST(KormanFiles, MissingFilesAndDirectoryEndWithStatusOne) {
  {
    Manual m;
    unsetenv("KORVAL");
    const tooltest::Result r = korman({"-nw"}, "q\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "<<<< The environment KORVAL is not defined!\n");
  }
  {
    Manual m;
    std::filesystem::remove(m.man() + "/contents.txt");
    const tooltest::Result r = korman({"-nw"}, "q\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " <<<< Cannot find file " + m.man() + "/contents.txt!\n");
  }
  {
    // A chapter file is looked for when its reference is given.
    Manual m;
    std::filesystem::remove(m.man() + "/kap6_2.txt");
    const tooltest::Result r = korman({"-nw"}, "6.10\nq\n");
    EXPECT_EQ(r.status, 1);
    const std::string msg = " <<<< Cannot find file " + m.man() + "/kap6_2.txt!\n";
    ASSERT_GE(r.out.size(), msg.size());
    EXPECT_EQ(r.out.substr(r.out.size() - msg.size()), msg);
  }
}

// ---------------------------------------------------------------------------
// Hostile manual files
// ---------------------------------------------------------------------------

// Pages the file of a reference to its end (RETURN at every page) and
// quits at its end page; returns the whole transcript.
tooltest::Result page_through(const std::string &ref, int pages) {
  std::string input = ref + "\n";
  for (int i = 1; i < pages; ++i) input += "\n";
  input += "q\n";
  return korman({"-nw"}, input);
}

// The lines that the pages of a transcript show after the first prompt
// (the contents page), without their indentation.
std::vector<std::string> shown_lines(const std::string &out) {
  std::vector<std::string> lines;
  size_t at = out.find(kPagePrompt);
  if (at == std::string::npos) return lines;
  at += std::strlen(kPagePrompt);
  std::string rest = out.substr(at);
  // Take out the prompts; each page's lines follow one.
  for (const char *p : {kPagePrompt, kEndPrompt}) {
    for (size_t q; (q = rest.find(p)) != std::string::npos;) rest.replace(q, std::strlen(p), "\n");
  }
  for (const std::string &l : tooltest::lines_of(rest)) {
    if (l.compare(0, 3, "   ") == 0) lines.push_back(l.substr(3));
  }
  return lines;
}

TEST(KormanHostile, LongLinesComeInPiecesCutAt73Columns) {
  Manual m;
  // A line of 10,000 characters: 126 pieces of 79 and one of 46, each cut
  // after its 73rd character.
  m.put("kap1.txt", "1        Long\n" + std::string(10000, 'x') + "\nafter\n");
  const tooltest::Result r = page_through("1", 6);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> shown = shown_lines(r.out);
  ASSERT_EQ(shown.size(), 129u) << r.out;
  EXPECT_EQ(shown[0], "1        Long");
  for (int i = 1; i <= 126; ++i) EXPECT_EQ(shown[i], std::string(73, 'x')) << i;
  EXPECT_EQ(shown[127], std::string(46, 'x'));
  EXPECT_EQ(shown[128], "after");
  // The fixture's own line of 93 characters: 73 of its first 79, then 14.
  const tooltest::Result r5 = page_through("5.1", 1);
  EXPECT_NE(r5.out.find("\n   " + std::string("   ") + "1234567890123456789012345678901234567890" +
                        "123456789012345678901234567890\n   78901234567890\n"),
            std::string::npos)
      << r5.out;
}

TEST(KormanHostile, BinaryBytesArePassedAndNulEndsALine) {
  Manual m;
  std::string bin = "2        Binary\nab";
  bin += '\0';
  bin += "cd\n\x01\x02\xff\xfe\x7f\n\r\n";
  for (int b = 0; b < 256; ++b) bin += static_cast<char>(b);
  bin += "\nend\n";
  m.put("kap2.txt", bin);
  const tooltest::Result r = page_through("2", 1);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.signal, 0);
  EXPECT_NE(r.out.find("\n   ab\n   \x01\x02\xff\xfe\x7f\n   \r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n   end\n"), std::string::npos);
}

TEST(KormanHostile, MoreThan2500LinesKeepTheFirst2500) {
  Manual m;
  std::string big;
  for (int i = 1; i <= 2600; ++i) big += "line " + std::to_string(i) + "\n";
  m.put("kap3.txt", big);
  // 2500 lines are 114 pages, the last of 14 lines.
  const tooltest::Result r = page_through("3", 114);
  EXPECT_EQ(r.status, 0);
  const std::string msg = " <<<< Too many records in kap3.txt!\n";
  const size_t at = r.out.find(msg);
  ASSERT_NE(at, std::string::npos) << r.out.substr(0, 3000);
  EXPECT_EQ(r.out.find(msg, at + 1), std::string::npos);
  const std::vector<std::string> shown = shown_lines(r.out);
  ASSERT_EQ(shown.size(), 2500u);
  EXPECT_EQ(shown.front(), "line 1");
  EXPECT_EQ(shown.back(), "line 2500");
  EXPECT_NE(r.out.rfind(kEndPrompt), std::string::npos);
  // A file of exactly 2500 lines gives no message.
  big.clear();
  for (int i = 1; i <= 2500; ++i) big += "line " + std::to_string(i) + "\n";
  m.put("kap3.txt", big);
  EXPECT_EQ(page_through("3", 114).out.find("Too many"), std::string::npos);
}

TEST(KormanHostile, TerminalPagesAllContentsLines) {
  // The terminal pages the contents like a chapter: 201 entries are no
  // limit there (the window keeps 200).
  Manual m;
  std::string contents = "Heading\n=======\n";
  for (int i = 1; i <= 201; ++i)
    contents += "3." + std::to_string(i % 13) + " entry " + std::to_string(i) + "\n";
  m.put("contents.txt", contents);
  std::string input(9, '\n');
  input += "q\n";
  const tooltest::Result r = korman({"-nw"}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Too many"), std::string::npos);
  EXPECT_NE(r.out.find("   3.6 entry 201\n"), std::string::npos);
}

}  // namespace
