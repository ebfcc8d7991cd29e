// Whole-program tests of korprv: each fixture source (as it stands, with CRLF
// line ends, or without its last newline) is run with a command line and the
// output compared byte for byte with its golden file, trailing blanks
// included. KORPRV_REGENERATE=1 rewrites the golden files from the current
// program; run it on purpose only, and read every changed line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "korprv_run.h"

namespace {

using namespace korprv_test;

enum class Form { kAsIs, kCrlf, kNoLastNewline };

struct GoldenCase {
  const char *name;     // test name
  const char *fixture;  // source under fixtures/, empty for none
  const char *copy_as;  // file name in the run directory
  Form form;
  std::vector<std::string> args;
  const char *golden;  // under fixtures/golden/
  int status;
};

std::string transform(const std::string &src, Form form) {
  if (form == Form::kAsIs) return src;
  if (form == Form::kNoLastNewline) {
    std::string s = src;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  std::string s;
  for (char c : src) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

const std::vector<GoldenCase> &cases() {
  static const std::vector<GoldenCase> c = {
      // No arguments: the banner between two empty lines.
      {"Banner", "", "", Form::kAsIs, {}, "banner.out", 0},
      // Every message form under the default options.
      {"Messages", "messages.f", "messages.f", Form::kAsIs, {"messages"}, "messages.out", 0},
      {"MessagesCrlf", "messages.f", "messages.f", Form::kCrlf, {"messages"}, "messages.out", 0},
      {"MessagesNoLastNewline",
       "messages.f",
       "messages.f",
       Form::kNoLastNewline,
       {"messages"},
       "messages.out",
       0},
      // The options switch single checks off; lower case is accepted.
      {"OptionNopa",
       "messages.f",
       "messages.f",
       Form::kAsIs,
       {"messages", "NOPA"},
       "messages_nopa.out",
       0},
      {"OptionNounNoro",
       "messages.f",
       "messages.f",
       Form::kAsIs,
       {"messages", "noun", "noro"},
       "messages_noun_noro.out",
       0},
      {"OptionNoco",
       "messages.f",
       "messages.f",
       Form::kAsIs,
       {"messages.f", "NOCO"},
       "messages_noco.out",
       0},
      {"AllChecksOff",
       "messages.f",
       "messages.f",
       Form::kAsIs,
       {"messages", "NOPA", "NOUN", "NORO", "NOCO", "XXXX"},
       "empty.out",
       0},
      // Levels: off by default, on with LEVE (its first four characters
      // count), ignored as the seventh argument.
      {"LevelsOff", "levels.f", "levels.f", Form::kAsIs, {"levels"}, "levels.out", 0},
      {"LevelsOn", "levels.f", "levels.f", Form::kAsIs, {"levels", "leve"}, "levels_leve.out", 0},
      {"LevelsLongWord",
       "levels.f",
       "levels.f",
       Form::kAsIs,
       {"levels", "LEVELS"},
       "levels_leve.out",
       0},
      {"LevelsSeventhArgument",
       "levels.f",
       "levels.f",
       Form::kAsIs,
       {"levels", "a", "b", "c", "d", "e", "LEVE"},
       "levels.out",
       0},
      {"LevelsInOrder",
       "levels_ok.f",
       "levels_ok.f",
       Form::kAsIs,
       {"levels_ok", "LEVE"},
       "empty.out",
       0},
      // The reader: comments, continuation lines, columns 73..80, TABs,
      // strings, Hollerith constants, column 6 zero.
      {"Reader", "reader.f", "reader.f", Form::kAsIs, {"reader"}, "reader.out", 0},
      {"ReaderCrlf", "reader.f", "reader.f", Form::kCrlf, {"reader"}, "reader.out", 0},
      {"ReaderNoLastNewline",
       "reader.f",
       "reader.f",
       Form::kNoLastNewline,
       {"reader"},
       "reader.out",
       0},
      {"Continuation29", "cont29.f", "cont29.f", Form::kAsIs, {"cont29"}, "cont29.out", 0},
      {"Continuation30", "cont30.f", "cont30.f", Form::kAsIs, {"cont30"}, "cont30.out", 0},
      {"Declarations", "declare.f", "declare.f", Form::kAsIs, {"declare"}, "declare.out", 0},
      // The ".f" rule.
      {"DotFAppended", "dotf.f", "prog.f", Form::kAsIs, {"prog"}, "dotf.out", 0},
      {"DotFGiven", "dotf.f", "prog.f", Form::kAsIs, {"prog.f"}, "dotf.out", 0},
      {"DotFInsideName", "dotf.f", "my.file", Form::kAsIs, {"my.file"}, "dotf.out", 0},
      {"DotFNotAppendedTwice", "dotf.f", "prog.f", Form::kAsIs, {"prog.f.f"}, "file_error.out", 1},
      {"FileMissing", "dotf.f", "prog.f", Form::kAsIs, {"missing"}, "file_error.out", 1},
      {"FileWithoutDotF", "dotf.f", "prog", Form::kAsIs, {"prog"}, "file_error.out", 1},
  };
  return c;
}

void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputMatches) {
  const GoldenCase &c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  if (*c.fixture != '\0') {
    std::string src = read_file(fixture(c.fixture));
    ASSERT_FALSE(src.empty()) << c.fixture;
    write_file(dir / c.copy_as, transform(src, c.form));
  }
  RunResult r = korprv(dir.path(), c.args);
  fs::path golden = fixture("golden") / c.golden;
  const char *regen = std::getenv("KORPRV_REGENERATE");
  if (regen != nullptr && std::string(regen) == "1" && c.form == Form::kAsIs) {
    write_file(golden, r.out);
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(r.out, read_file(golden));
  EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Korprv, Golden, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Every fixture, also in its CRLF and no-last-newline forms, is FORTRAN 77
// that gfortran accepts.
TEST(KorprvFixtures, GfortranAcceptsEveryFixture) {
  std::string gf = gfortran();
  ASSERT_FALSE(gf.empty()) << "gfortran is not installed (Debian package gfortran)";
  TempDir dir;
  int checked = 0;
  for (const auto &entry : fs::directory_iterator(KORPRV_FIXTURES)) {
    if (entry.path().extension() != ".f") continue;
    std::string src = read_file(entry.path());
    for (Form form : {Form::kAsIs, Form::kCrlf, Form::kNoLastNewline}) {
      std::string name = "f" + std::to_string(checked++) + ".f";
      write_file(dir / name, transform(src, form));
      RunResult r = run_in(dir.path(), quote(gf) + " -std=legacy -fsyntax-only " + name, true);
      EXPECT_EQ(r.status, 0) << entry.path() << " form " << static_cast<int>(form) << "\n" << r.out;
    }
  }
  EXPECT_GE(checked, 3 * 8);
}

// Real FORTRAN 77 that nobody here wrote gives no findings.
TEST(KorprvMinpack, ExamplesGiveNoFindings) {
  fs::path dir = "/usr/share/doc/minpack-dev/examples";
  ASSERT_TRUE(fs::is_directory(dir)) << "minpack-dev is not installed";
  int files = 0;
  for (const auto &entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".f") continue;
    ++files;
    for (const std::vector<std::string> &extra :
         {std::vector<std::string>{}, std::vector<std::string>{"LEVE"}}) {
      std::vector<std::string> args{entry.path().string()};
      args.insert(args.end(), extra.begin(), extra.end());
      RunResult r = korprv(fs::temp_directory_path(), args);
      EXPECT_EQ(r.status, 0) << entry.path();
      EXPECT_EQ(r.out, "") << entry.path();
    }
  }
  EXPECT_GE(files, 10);
}

}  // namespace
