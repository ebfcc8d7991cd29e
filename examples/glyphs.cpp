// Glyph sheets of the stroke fonts: one PostScript page per alphabet of the
// default set (koralf) and of the complex set (complx), every character in a
// cell with its code, base line and cap line, and a sample line; then a page
// of text features (exponents and indices, national characters, angles,
// justification, frames, instructions), a page of PostScript printer fonts
// and a page of filled glyph outlines. Everything goes to korval.psc.
//
// No user routine selects an alphabet for a whole text or defines the mixed
// alphabets, so this program sets the mixed-alphabet fields itself: the
// control codes 2..6 switch a text to the alphabets 2..6, and the codes 14
// and 15 open and close an instruction section.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

const char *const kDefaultNames[7] = {"",
                                      "simple base font",
                                      "simple Greek",
                                      "mathematical symbols",
                                      "base font with italic shear",
                                      "script",
                                      "Cyrillic"};
const char *const kComplexNames[7] = {
    "",       "complex Roman", "complex Greek", "mathematical symbols", "complex italic",
    "script", "Cyrillic"};

const char kInsOpen = '\x0e';
const char kInsClose = '\x0f';

void define_mixed_alphabets() {
  for (int a = 2; a <= 6; ++a) {
    g_fonts.imxalf[a] = a;
    g_fonts.imxbeg[a] = a;  // control code a: the rest of the text in alphabet a
    g_fonts.imxend[a] = 1;
  }
  g_fonts.imxalf[1] = 7;
  g_fonts.imxbeg[1] = kInsOpen;
  g_fonts.imxend[1] = kInsClose;
  g_ivray.imixal = 1;
}

// A text in alphabet a.
std::string in_alphabet(int a, const std::string &text) {
  if (a == 1) return text;
  return std::string(1, static_cast<char>(a)) + text;
}

std::string ins(const char *instructions) {
  return std::string(1, kInsOpen) + instructions + std::string(1, kInsClose);
}

void guide(int x1, int y, int x2) {
  color("CYAN");
  line(x1, y, x2, y);
  color("FORE");
}

void sheet(int a, const char *set, const char *name) {
  char title[120];
  std::snprintf(title, sizeof title, "%s, alphabet %d: %s", set, a, name);
  height(40);
  messag(title, 100, 60);

  const int last = 31 + g_fonts.nalfch[a];
  const int cols = 16, cw = 170, ch = 140, x0 = 120, y0 = 170, gh = 72;
  for (int code = 33; code <= last; ++code) {
    const int i = code - 32;
    const int col = i % cols, row = i / cols;
    const int x = x0 + col * cw, y = y0 + row * ch;
    height(18);
    char label[16];
    std::snprintf(label, sizeof label, "%d", code);
    messag(label, x, y);
    // The cap line and the base line of the glyph.
    const int gy = y + 36;
    guide(x, gy, x + cw - 30);
    guide(x, gy + gh - 1, x + cw - 30);
    height(gh);
    messag(in_alphabet(a, std::string(1, static_cast<char>(code))).c_str(), x + 20, gy);
  }
  // A sample line with its base line, and the same text measured.
  const int sy = y0 + 10 * ch + 150;
  height(50);
  const std::string sample = in_alphabet(a, "The Quick Brown Fox 0123 jumps over: lazy dog!");
  const int len = nlmess(sample.c_str());
  guide(120, sy + 49, 120 + len);
  messag(sample.c_str(), 120, sy);
}

void features_page() {
  complx();
  height(40);
  messag("Text features of the complex set", 100, 60);

  // Exponents and indices through the control characters.
  g_ivray.itxctl = 1;
  height(60);
  messag("E = mc[2$,  x]i$ + y]j$ = 10[-3$ + a[b[c$$,  A]1]2$$", 100, 160);
  g_ivray.itxctl = 0;

  // National characters through the shift characters.
  eushft("GERM", "~");
  eushft("DANI", "@");
  eushft("SPAN", "^");
  eushft("FREN", "#");
  eushft("ACUT", "'");
  eushft("GRAV", "`");
  eushft("CIRC", "&");
  messag("~A~O~U ~a~o~u ~s  @A@O@E @a@o@e  ^N^n  #C#c#E#I#e#i", 100, 280);
  messag("'A'E'I'O'U 'a'e'i'o'u  `A`E`I`O`U `a`e`i`o`u  &A&E&I&O&U &a&e&i&o&u", 100, 380);

  // Justification: left, centred and right on one vertical line.
  guide(1485, 480, 1485);
  color("CYAN");
  line(1485, 470, 1485, 800);
  color("FORE");
  height(50);
  for (int j = 0; j <= 2; ++j) {
    g_ivray.itxjus = j;
    messag("Justified text", 1485, 500 + 100 * j);
  }
  g_ivray.itxjus = 0;

  // Angles, with a frame round each text.
  g_ivray.nfrmes = 2;
  height(40);
  for (int k = 0; k < 4; ++k) {
    angle(30 * k);
    messag("Turned", 400, 1300);
  }
  angle(0);
  messag("A framed text", 1900, 1000);
  g_ivray.itxctl = 1;
  messag("Framed with x[2$ and x]i$", 1900, 1100);
  g_ivray.itxctl = 0;
  g_ivray.nfrmes = 0;

  // Instructions: heights, exponents, underlines, markers, slant, pitch.
  height(50);
  messag(("a" + ins("H0.5") + "half" + ins("HX") + " b" + ins("E") + "up" + ins("R") + " c" +
          ins("I") + "down" + ins("R"))
             .c_str(),
         100, 1500);
  messag((ins("P") + "underlined" + ins("L") + " " + ins("P2") + "double" + ins("J2") + " " +
          ins("P3") + "struck" + ins("V3"))
             .c_str(),
         100, 1600);
  messag(("markers " + ins("S0S2S5S15S21") + " slant " + ins("Z20") + "oblique" + ins("ZX") + " " +
          ins("K") + "fixed pitch" + ins("KX"))
             .c_str(),
         100, 1700);
  messag(("tab" + ins("T600") + "at 600" + ins("T1200") + "at 1200" + ins("W2") + " wide" +
          ins("W0.6") + " narrow")
             .c_str(),
         100, 1800);
  messag(("Greek " + in_alphabet(2, "abgdABGD") + "\x01 and script " + in_alphabet(5, "Script 12"))
             .c_str(),
         100, 1900);
}

void postscript_page() {
  psfont("Times-Roman");
  height(40);
  messag("PostScript fonts with national characters", 100, 60);
  height(60);
  eushft("GERM", "~");
  messag("Times-Roman: Gr~u~se aus K~oln, ~Apfel, ~Ofen, ~Ubel, Stra~se", 100, 200);
  g_ivray.itxctl = 1;
  messag("Exponent 10[5$ and index x]i$ in the printer font", 100, 300);
  g_ivray.itxctl = 0;
  psfont("Helvetica-Bold");
  height(60);
  messag("Helvetica-Bold: width table, AVAWAY iiii MMMM", 100, 420);
  psfont("Courier");
  height(60);
  messag("Courier: fixed width iiii MMMM", 100, 540);
  psfont("ZapfChancery-MediumItalic");
  height(60);
  messag(("Chancery with stroked Greek " + in_alphabet(2, "abgd")).c_str(), 100, 660);
  psfont("Times-Italic");
  height(50);
  g_ivray.itxjus = 1;
  messag("Centred on the line", 1485, 800);
  g_ivray.itxjus = 2;
  messag("Right-justified", 1485, 900);
  g_ivray.itxjus = 0;
  color("CYAN");
  line(1485, 780, 1485, 1000);
  color("FORE");
  angle(20);
  messag("Turned by 20 degrees", 300, 1400);
  angle(0);
}

// A small outline font on a 200 by 200 box: a ring (two sub-outlines), a
// triangle and a diamond (its points moved by an offset) on "!", """, "#".
const short kOutlineCoords[] = {
    // ring: outer, inner
    0 | (0 << 8), 120 | (0 << 8), 120 | (127 << 8), 0 | (127 << 8), 0 | (0 << 8), 30 | (30 << 8),
    90 | (30 << 8), 90 | (97 << 8), 30 | (97 << 8), 30 | (30 << 8),
    // triangle
    0 | (0 << 8), 127 | (0 << 8), 64 | (127 << 8), 0 | (0 << 8),
    // diamond
    40 | (0 << 8), 80 | (50 << 8), 40 | (100 << 8), 0 | (50 << 8), 40 | (0 << 8)};
const short kOutlineStrokes[] = {
    // "!": two strokes
    5, 5, 1, 5, 6,
    // """: one stroke
    3, 4, 11,
    // "#": one stroke moved by (10, 10) times 2
    4, -5, 15, 10 | (10 << 8)};

void filled_page() {
  height(40);
  messag("Filled glyph outlines", 100, 60);
  lcinit(11);
  lcsets(kOutlineCoords, kOutlineCoords, static_cast<int>(sizeof kOutlineCoords / sizeof(short)),
         kOutlineStrokes, static_cast<int>(sizeof kOutlineStrokes / sizeof(short)), 4);
  g_ivray.ishdch = 1;
  height(600);
  messag("!\"#", 200, 300);
  height(200);
  angle(30);
  messag("\"!\"#", 400, 1900);
  angle(0);
  g_ivray.ishdch = 0;
  koralf();
}

}  // namespace

int main() {
  metafl("POST");
  korini();
  define_mixed_alphabets();
  for (int a = 1; a <= 6; ++a) {
    if (a > 1) newpag();
    koralf();
    sheet(a, "koralf", kDefaultNames[a]);
  }
  for (int a = 1; a <= 6; ++a) {
    newpag();
    complx();
    sheet(a, "complx", kComplexNames[a]);
  }
  newpag();
  features_page();
  newpag();
  postscript_page();
  newpag();
  koralf();
  filled_page();
  korfin();
  return 0;
}
