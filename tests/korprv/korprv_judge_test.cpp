// gfortran as the judge of korprv's verdicts: each call is compiled together
// with stub subroutines of the signatures in korprv's tables, and gfortran's
// argument diagnostics are compared with korprv's "Incorrect CALL". Where
// korprv deliberately differs (an array element or a 2-dimensional array
// passed for a 1-dimensional array, which FORTRAN's sequence association
// allows; a real constant without a decimal point, which korprv takes for
// an integer), the test shows both sides.
#include <gtest/gtest.h>

#include <string>

#include "korprv.h"
#include "korprv_run.h"

namespace {

using namespace korprv_test;

enum class Verdict { kBothAccept, kBothReject, kOnlyKorprvRejects, kOnlyGfortranRejects };

// The routine field must be the one that call names, since source() appends a stub for that name
// alone. Six blanks go in front of call, so it may have at most 66 characters before it passes
// column 72.
struct JudgeCase {
  const char *name;
  const char *decls;  // declaration lines, "\n" separated, without columns 1-6
  const char *call;
  const char *routine;
  Verdict verdict;
};

// A stub subroutine with the dummy arguments of the routine's table record.
std::string stub(const std::string &routine) {
  // Table names are blank-padded to six characters, so PAGE is looked up as "PAGE" and two blanks.
  std::string name6 = routine;
  name6.resize(6, ' ');
  const korprv::TableRow *row = korprv::find_user(name6);
  // The empty string tells the test that there is no known signature; its assertion on stub() then
  // fails before anything is compiled.
  if (row == nullptr || row->origin == korprv::Origin::kUnknown) return "";
  // The signature field takes 29 characters from offset 7 and ends at its first blank. It is empty
  // for a routine without arguments.
  std::string sig = row->record.substr(7, 29);
  sig = sig.substr(0, sig.find(' '));
  std::string args, decls;
  if (!sig.empty()) {
    std::string body = sig.substr(1, sig.size() - 2);
    int k = 0;
    std::size_t pos = 0;
    // The last token has no comma after it, so the end of body stands in for one. For "XR,XR,I"
    // the tokens start at 0, 3 and 6; pos then becomes 8 and the loop ends.
    while (pos <= body.size()) {
      std::size_t comma = body.find(',', pos);
      if (comma == std::string::npos) comma = body.size();
      std::string tok = body.substr(pos, comma - pos);
      pos = comma + 1;
      std::string a = "A" + std::to_string(++k);
      args += (k > 1 ? ", " : "") + a;
      // The first letter of a token selects the type, and what is left after I, X, C and K is
      // declared EXTERNAL. The second argument of CURVE, token XR, becomes "REAL A2(*)".
      std::string type = tok[0] == 'I'   ? "INTEGER"
                         : tok[0] == 'X' ? "REAL"
                         : tok[0] == 'C' ? "CHARACTER*(*)"
                         : tok[0] == 'K' ? "INTEGER*2"
                                         : "EXTERNAL";
      // R gives an assumed-size vector and M an assumed-size matrix. The rank matters here,
      // because it is what a scalar or array argument is compared with.
      std::string dims = tok.size() < 2 ? "" : tok[1] == 'R' ? "(*)" : "(1,*)";
      decls += "      " + type + " " + a + dims + "\n";
    }
  }
  return "      SUBROUTINE " + routine + (args.empty() ? "" : " (" + args + ")") + "\n" + decls +
         "      END\n";
}

// Caller and stub go into one file, so that gfortran sees the definition and can check the call
// against it.
std::string source(const JudgeCase &c) {
  std::string s = "      PROGRAM JUDGE\n";
  std::string d = c.decls;
  std::size_t pos = 0;
  while (!d.empty() && pos < d.size()) {
    std::size_t nl = d.find('\n', pos);
    if (nl == std::string::npos) nl = d.size();
    s += "      " + d.substr(pos, nl - pos) + "\n";
    pos = nl + 1;
  }
  // The stub contains no CALL, so an "Incorrect CALL" from korprv can only concern the call under
  // test.
  s += "      " + std::string(c.call) + "\n      END\n" + stub(c.routine);
  return s;
}

// Only lines that begin with the severity word count, which leaves out the source lines gfortran
// echoes. Diagnostics that do not mention an argument are no verdict on the call.
bool gfortran_rejects(const std::string &out) {
  for (const std::string &l : lines_of(out)) {
    bool diag = l.rfind("Warning:", 0) == 0 || l.rfind("Error:", 0) == 0;
    if (diag && l.find("argument") != std::string::npos) return true;
  }
  return false;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// JudgeCase. Failures then show the CALL statement instead of raw bytes.
void PrintTo(const JudgeCase &c, std::ostream *os) { *os << c.call; }

class Judge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judge, KorprvAgreesWithGfortran) {
  const JudgeCase &c = GetParam();
  std::string gf = gfortran();
  ASSERT_FALSE(gf.empty()) << "gfortran is not installed (Debian package gfortran)";
  ASSERT_FALSE(stub(c.routine).empty()) << c.routine;
  TempDir dir;
  std::string src = source(c);
  write_file(dir / "judge.f", src);
  // gfortran writes its diagnostics to stderr, hence the merge. With -std=legacy an argument
  // mismatch is a warning, so a rejected call still leaves exit status 0.
  RunResult g = run_in(dir.path(), quote(gf) + " -std=legacy -fsyntax-only judge.f", true);
  // A nonzero status means that the generated source itself does not compile, which would make any
  // comparison meaningless.
  ASSERT_EQ(g.status, 0) << src << g.out;
  RunResult k = korprv_test::korprv(dir.path(), {"judge.f", "NORO"});
  // korprv also exits with 0 when it reports incorrect calls; the verdict is read from its output
  // only.
  ASSERT_EQ(k.status, 0);
  bool by_gfortran = gfortran_rejects(g.out);
  bool by_korprv = k.out.find("Incorrect CALL") != std::string::npos;
  // The four verdicts unfold into one expected flag per program. kOnlyKorprvRejects, for example,
  // gives false here and true for want_korprv.
  bool want_gfortran =
      c.verdict == Verdict::kBothReject || c.verdict == Verdict::kOnlyGfortranRejects;
  bool want_korprv = c.verdict == Verdict::kBothReject || c.verdict == Verdict::kOnlyKorprvRejects;
  EXPECT_EQ(by_gfortran, want_gfortran) << src << g.out;
  EXPECT_EQ(by_korprv, want_korprv) << src << k.out;
}

// Names must stay unique after their blanks are removed, because they become test names. SCLFAC
// (2*X) is accepted since integer times real is real, while PAGE (K, 1) is rejected because
// INTEGER*2 is a type of its own in the signatures.
const JudgeCase kCases[] = {
    {"ArraysAndCount", "REAL X(100), Y(100)\nINTEGER N", "CALL CURVE (X, Y, N)", "CURVE",
     Verdict::kBothAccept},
    {"IntegerConstant", "", "CALL HEIGHT (36)", "HEIGHT", Verdict::kBothAccept},
    {"TextConstant", "INTEGER NX, NY", "CALL MESSAG ('TEXT', NX, NY)", "MESSAG",
     Verdict::kBothAccept},
    {"CharacterVariable", "CHARACTER*8 C", "CALL MESSAG (C, 1, 2)", "MESSAG", Verdict::kBothAccept},
    {"Short integers", "INTEGER*2 K(10)", "CALL SWAPI2 (K, 10)", "SWAPI2", Verdict::kBothAccept},
    {"MixedExpression", "REAL X", "CALL SCLFAC (2*X)", "SCLFAC", Verdict::kBothAccept},
    {"ExternalRoutine", "EXTERNAL F", "CALL SURFUN (F, 1, 2.0, 1, 2.0)", "SURFUN",
     Verdict::kBothAccept},
    {"RealConstants", "", "CALL GRAF (0., 1., 0., .5, 0., 1., 0., .5)", "GRAF",
     Verdict::kBothAccept},
    {"RealForInteger", "", "CALL HEIGHT (3.6)", "HEIGHT", Verdict::kBothReject},
    {"IntegerForText", "", "CALL SETVLT (5)", "SETVLT", Verdict::kBothReject},
    {"DoubleForReal", "DOUBLE PRECISION D", "CALL SCLFAC (D)", "SCLFAC", Verdict::kBothReject},
    {"DoubleConstant", "", "CALL SCLFAC (1.D0)", "SCLFAC", Verdict::kBothReject},
    {"LogicalForReal", "LOGICAL L", "CALL SCLFAC (L)", "SCLFAC", Verdict::kBothReject},
    {"ScalarForArray", "REAL X", "CALL CURVE (X, X, 1)", "CURVE", Verdict::kBothReject},
    {"ArrayForScalar", "INTEGER N(10)", "CALL HEIGHT (N)", "HEIGHT", Verdict::kBothReject},
    {"ShortForInteger", "INTEGER*2 K", "CALL PAGE (K, 1)", "PAGE", Verdict::kBothReject},
    {"TooManyArguments", "", "CALL HEIGHT (1, 2)", "HEIGHT", Verdict::kBothReject},
    {"TooFewArguments", "", "CALL PAGE (3000)", "PAGE", Verdict::kBothReject},
    {"ArrayElementForArray", "REAL X(100), Y(100)", "CALL CURVE (X(1), Y, 10)", "CURVE",
     Verdict::kOnlyKorprvRejects},
    {"TwoDimensionsForOne", "REAL A(10,10), Y(100)", "CALL CURVE (A, Y, 10)", "CURVE",
     Verdict::kOnlyKorprvRejects},
    {"RealConstantWithoutPoint", "", "CALL HEIGHT (1E1)", "HEIGHT", Verdict::kOnlyGfortranRejects},
};

INSTANTIATE_TEST_SUITE_P(Korprv, Judge, ::testing::ValuesIn(kCases), [](const auto &info) {
  std::string n = info.param.name;
  // GoogleTest allows no blanks in parameter names, so "Short integers" is registered as
  // Shortintegers.
  std::erase(n, ' ');
  return n;
});

}  // namespace
