// PostScript fonts, character spacing and national shift characters: the
// font commands, the width tables, names that could break the file, and
// whole plots judged by ghostscript (its text extraction finds the national
// characters).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/fontdata.h"
#include "text_fixture.h"

namespace {

class PsFont : public TextPlot {
 protected:
  void SetUp() override { open_plot("POST", "DA4P"); }
  // The plot file after korfin, its lines joined (tokens end in blanks).
  std::string finish() {
    korfin();
    std::string out;
    for (char c : slurp("korval.psc")) {
      if (c != '\n') out += c;
    }
    return out;
  }
};

// Runs a command; its standard output and exit status.
std::string run(const std::string &cmd, int *status) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool have_gs() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

// Width of code c in width table t, as packed.
int packed_width(int t, int c) {
  const uint16_t w = kPsWidths[t - 1][(c - 32) / 2];
  return c % 2 == 0 ? w >> 8 : w & 0xFF;
}

TEST_F(PsFont, SelectsTheStandardNameWritesTheReencodingAndTheWidths) {
  psfont("helvetica-bold");
  EXPECT_STREQ(g_fonts.cpsfnt, "Helvetica-Bold-German");
  EXPECT_EQ(g_ivray.ipsfnt, 1);
  EXPECT_EQ(g_ivray.nalfct, 6);  // the complex set serves the other alphabets
  EXPECT_EQ(g_ivray.ifntyp, 3);
  const int t = kPsFontWidthTable[5];
  for (int c = 32; c <= 133; ++c) EXPECT_EQ(g_fonts.ipswid[c - 31], packed_width(t, c)) << c;
  auto w = [](char c) { return static_cast<int>(g_fonts.ipswid[c - 31]); };
  EXPECT_EQ(g_fonts.ipswid[134 - 31], w('A'));  // A with ring
  EXPECT_EQ(g_fonts.ipswid[138 - 31], w('o'));  // o with stroke
  EXPECT_EQ(g_fonts.ipswid[141 - 31], w('n'));
  EXPECT_EQ(g_fonts.ipswid[147 - 31], w('i'));
  EXPECT_EQ(g_fonts.ipswid[177 - 31], w('u'));
  EXPECT_EQ(g_fonts.ipswid[136 - 31], w('A') / 2 + w('E'));
  EXPECT_EQ(g_fonts.ipswid[139 - 31], w('e') + 2 * w('a') / 3);
  const int size = static_cast<int>(g_xvray.xscale * 36 / 4);
  height(50);
  const std::string file = finish();
  char font[64];
  std::snprintf(font, sizeof font, "%5d font ", size);
  EXPECT_NE(file.find(std::string("(Helvetica-Bold) (Helvetica-Bold-German) GermanVec "
                                  "ReEncodeSmall (Helvetica-Bold-German) ") +
                      font),
            std::string::npos);
  // height writes the font command again at the new size.
  std::snprintf(font, sizeof font, "(Helvetica-Bold-German) %5d font ",
                static_cast<int>(g_xvray.xscale * 50 / 4));
  EXPECT_NE(file.find(font), std::string::npos);
}

TEST_F(PsFont, FixedWidthFontsAndTheExampleWidths) {
  psfont("Courier");
  for (int k = 1; k <= 146; ++k) EXPECT_EQ(g_fonts.ipswid[k], 84) << k;
  psfont("Times-Roman");
  EXPECT_EQ(g_fonts.ipswid[' ' - 31], 35);
  EXPECT_EQ(g_fonts.ipswid['A' - 31], 102);
  EXPECT_EQ(g_fonts.ipswid['a' - 31], 62);
  EXPECT_EQ(g_fonts.ipswid['M' - 31], 125);
}

TEST_F(PsFont, UnknownNamesAreUsedAsGivenAndCannotBreakTheFile) {
  psfont("My (odd) \\font\x01");
  EXPECT_NE(messages().find(" <<<< Warning: My (odd) \\font\x01 is not a standard font!\n"),
            std::string::npos);
  EXPECT_EQ(g_ivray.nwarns, 0);  // not a numbered warning
  EXPECT_STREQ(g_fonts.cpsfnt, "My (odd) \\font\x01-German");
  EXPECT_EQ(g_fonts.ipswid['A' - 31], 102);  // the Times-Roman widths
  // A name longer than 30 characters keeps its first 30.
  psfont("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij");
  EXPECT_STREQ(g_fonts.cpsfnt, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd-German");
  psfont("My (odd) \\font\x01");
  messag("ok", 100, 100);
  const std::string file = finish();
  EXPECT_NE(file.find("(My\\040\\(odd\\)\\040\\\\font) (My\\040\\(odd\\)\\040\\\\font-German) "),
            std::string::npos);
  EXPECT_EQ(file.find('\x01'), std::string::npos);
  if (!have_gs()) FAIL() << "ghostscript (gs) is not installed";
  // ghostscript reads the whole file without an error (it substitutes the
  // unknown font).
  int status = 0;
  run("timeout 60 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage korval.psc 2>&1", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(PsFont, OnlyPostScriptDevicesAndNothingWrittenBeforeThePlot) {
  open_plot("VORM");
  psfont("Times-Roman");
  EXPECT_EQ(g_ivray.ipsfnt, 0);
  EXPECT_NE(messages().find("Warning  49: Fileformat is not PostScript in psfont!"),
            std::string::npos);
  korfin();
  // Before korini: a warning, no stream to write to, and korini's own fonts.
  {
    metafl("POST");  // messages on standard output again
    MessageCapture level0;
    psfont("Times-Roman");
    EXPECT_NE(level0.text().find("Warning   3: Incorrect level in psfont!"), std::string::npos);
  }
  korini();
  EXPECT_EQ(g_ivray.ipsfnt, 0);
  const std::string file = finish();
  EXPECT_EQ(file.find("ReEncodeSmall ("), std::string::npos);
}

TEST_F(PsFont, ShiftCharactersAreCheckedByGroup) {
  eushft("GERM", "~");
  EXPECT_EQ(g_fonts.ieuchr[1], '~');
  EXPECT_EQ(g_ivray.ieushf, 1);
  eushft("FREN", "~");  // already the German one
  EXPECT_EQ(g_fonts.ieuchr[4], 0);
  EXPECT_NE(messages().find("Warning  57: Control characters must be different in eushft!"),
            std::string::npos);
  eushft("german", "%");  // four characters are compared, in any case
  EXPECT_EQ(g_fonts.ieuchr[1], '%');
  const int before = g_ivray.nwarns;
  eushft("XXXX", "#");
  EXPECT_EQ(g_ivray.nwarns, before + 1);
  for (int g = 2; g <= 7; ++g) EXPECT_EQ(g_fonts.ieuchr[g], 0);
  // The next plot starts without shift characters; the first eushft of it
  // clears what the last plot left.
  korfin();
  korini();
  EXPECT_EQ(g_ivray.ieushf, 0);
  eushft("DANI", "@");
  EXPECT_EQ(g_fonts.ieuchr[1], 0);
  EXPECT_EQ(g_fonts.ieuchr[2], '@');
}

TEST_F(PsFont, SpacingMustBeANumber) {
  chaspc(0.25f);
  EXPECT_FLOAT_EQ(g_xvray.xchspc, 0.25f);
  chaspc(std::nanf(""));
  EXPECT_FLOAT_EQ(g_xvray.xchspc, 0.25f);
  EXPECT_EQ(g_ivray.nwarns, 1);
  // A printer-font text gets (0.1 + spacing) of the height after each
  // character.
  psfont("Courier");
  const float w = 84.0f * static_cast<int>(36 * g_xvray.xscale / 4) / 40;
  EXPECT_NEAR(nlmess("iii"), 3 * w + 2 * (0.1f + 0.25f) * 36, 1.0f);
}

// ghostscript's text extraction finds every national character of a
// printer-font plot, written through the shift characters.
TEST_F(PsFont, GhostscriptExtractsTheNationalCharacters) {
  if (!have_gs()) FAIL() << "ghostscript (gs) is not installed";
  psfont("Times-Roman");
  eushft("GERM", "~");
  eushft("DANI", "@");
  eushft("SPAN", "^");
  eushft("FREN", "#");
  eushft("ACUT", "'");
  eushft("GRAV", "`");
  eushft("CIRC", "&");
  height(60);
  messag("Gr~u~se aus K~oln", 100, 200);
  messag("~A~O~U~a~o~u~s", 100, 400);
  messag("@A@O@E@a@o@e^N^n#C#c#E#I#e#i", 100, 600);
  messag("'A'E'I'O'U'a'e'i'o'u", 100, 800);
  messag("`A`E`I`O`U`a`e`i`o`u", 100, 1000);
  messag("&A&E&I&O&U&a&e&i&o&u", 100, 1200);
  finish();
  int status = 0;
  const std::string text = run(
      "timeout 60 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -sOutputFile=- ./korval.psc",
      &status);
  ASSERT_EQ(status, 0);
  auto squeeze = [](const std::string &s) {
    std::string out;
    for (char c : s) {
      if (c != ' ' && c != '\n' && c != '\r') out += c;
    }
    return out;
  };
  const std::string got = squeeze(text);
  for (const char *want :
       {"GrüßeausKöln", "ÄÖÜäöüß", "ÅØÆåøæÑñÇçËÏëï", "ÁÉÍÓÚáéíóú", "ÀÈÌÒÙàèìòù", "ÂÊÎÔÛâêîôû"}) {
    EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << text;
  }
}

// Texts of a printer font and of stroke alphabets, exponents and angles on a
// landscape page: a file that ghostscript reads without an error.
TEST_F(PsFont, MixedPlotIsValidPostScript) {
  if (!have_gs()) FAIL() << "ghostscript (gs) is not installed";
  open_plot("POST");
  psfont("Palatino-Roman");
  g_ivray.itxctl = 1;
  messag("E = mc[2$ and x]i$", 100, 200);
  g_ivray.nbsalf = 2;
  messag("abg", 100, 400);
  g_ivray.nbsalf = 1;
  angle(30);
  messag("turned", 600, 1000);
  finish();
  int status = 0;
  run("timeout 60 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage korval.psc 2>&1", &status);
  EXPECT_EQ(status, 0);
}

}  // namespace

namespace {

// A device scale that has overflowed to infinity (the fuzz harness reached
// one): the printer-font size and the character widths saturate instead of
// converting infinity to an int, and the file stays readable.
TEST_F(PsFont, AnInfiniteDeviceScaleGivesSaturatedSizes) {
  psfont("Times-Roman");
  const float scale = g_xvray.xscale;
  g_xvray.xscale = INFINITY;
  EXPECT_EQ(qqpssz(36), 2147483647);
  messag("AB", 100, 100);  // the widths of A and B, saturated
  g_xvray.xscale = scale;
  messag("ok", 100, 200);
  finish();
  if (!have_gs()) FAIL() << "ghostscript (gs) is not installed";
  int status = 0;
  run("timeout 60 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage korval.psc 2>&1", &status);
  EXPECT_EQ(status, 0);
}

}  // namespace
