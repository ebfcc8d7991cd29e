// koraps: lays out a plain text file on PostScript pages through the
// library, in one of four page forms (a portrait page, two pages on a
// landscape sheet, a landscape page, four pages on a portrait sheet), with
// a header box (file name, date and time, page number), a border and a
// login line; and sends the result, or a file that already is PostScript,
// to a print queue with lpr.
//
// Lines are kept whole whatever their length: tabs are expanded in a
// growing buffer, and a line longer than the characters per line goes on
// as the next line. The PostScript file is reported, printed or removed
// only after the library says it was written completely, and removed only
// after lpr accepted it and when it was not named on the command line.
#include <sys/stat.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "aps_unx.h"
#include "core/kernel.h"
#include "korval.h"
#include "toolframe.h"

namespace koraps {

namespace {

// This limit covers queue, font and file names, and drvfil sizes its char array from it, so a name
// that getlis accepted is not cut there.
constexpr size_t kNameMax = 60;

// The paper and the fixed sizes of the layout, in plot units (0.1 mm).
constexpr int kNxres = 1950, kNyres = 2800;
constexpr int kNhlogin = 20;

// The index is the digit of -e; the empty entry 0 keeps the digits 1 to 7 usable without a shift,
// and drvfil starts its loop at 1.
const char *const kGroups[8] = {"",        "GERMAN", "FRENCH", "DANISH",
                                "SPANISH", "ACUTE",  "GRAVE",  "CIRCUM"};

// The count 69 is repeated in the loop of help(). If lines are taken out and the count stays, the
// last entries are null pointers that printf would get.
const char *const kHelp[69] = {
    "******************************************************************",
    "                           K O R A P S                            ",
    "                                                                  ",
    " KORAPS converts ASCII text to PostScript with the graphics       ",
    " library KORVAL.                                                  ",
    "                                                                  ",
    " Command:   koraps  [options]  filename  [output]                 ",
    "                                                                  ",
    " filename   is the text file; a PostScript file (its first line   ",
    "            begins with %!) is printed as it is (with -P, or on   ",
    "            the default queue of lpr).                            ",
    " output     is the PostScript file; the default is filename.ps    ",
    "            in the current directory.                             ",
    "                                                                  ",
    " options    begin with a minus sign and are known by their first  ",
    "            letters; values follow the letters directly. Lengths  ",
    "            are in cm.                                            ",
    "                                                                  ",
    " -Pqueue    prints the PostScript file on that queue (lpr) and    ",
    "            removes it afterwards unless an output was named.     ",
    " -f#        page form 1 to 4 (default 1):                         ",
    "            1  one portrait page on a sheet,                      ",
    "            2  two pages side by side on a landscape sheet,       ",
    "            3  one landscape page,                                ",
    "            4  four pages, two by two, on a portrait sheet.       ",
    " -d         double-sided: even pages get the mirrored margin.     ",
    " -nB        no border;  -nH  no header box;  -nL  no login line;  ",
    " -nT        no date and time in the header box.                   ",
    " -h#        character size (default 0.22; forms 2, 3 and 4: 0.17, ",
    "            0.21 and 0.15).                                       ",
    " -sp#       line spacing in character sizes (default 1.82).       ",
    " -FNfont    PostScript font of the text (default Courier).        ",
    " -w#        width of the text area (default 18.2).                ",
    " -l#        length of the text area (default 27.5).               ",
    " -lm#       left margin (default 1.75; at least 0.75).            ",
    " -tm#       top margin (default 1.0; at least 0.5).               ",
    "            The paper is 19.5 by 28 cm; the text area is cut to   ",
    "            it, and a margin beyond the paper is refused.         ",
    " -mc#       characters per line (default 80; form 3 132, form 4   ",
    "            64, unless -mc is given); a longer line goes on in    ",
    "            the next line.                                        ",
    " -ml#       lines per page (default 0: as many as fit).           ",
    " -mp#       last page laid out (default 0: no limit).             ",
    " -s#        first page printed (default 1);                       ",
    " -n#        number of pages printed (default 0: all). The pages   ",
    "            keep their numbers.                                   ",
    " -i#        character set (default 1):                            ",
    "            0  ASCII, 7 bit,                                      ",
    "            1  ISO Latin-1; a letter without a KORVAL national    ",
    "               code, and every sign above 126, prints as ?,       ",
    "            2  ISO 646 German: [ \\ ] print Ae Oe Ue, { | } ~      ",
    "               print ae oe ue and sharp s,                        ",
    "            3  the shift characters of KORVAL (see -e).           ",
    " -e#c       shift character c for the national group # with -i3:  ",
    "            1 GERMAN (default ~), 2 FRENCH, 3 DANISH, 4 SPANISH,  ",
    "            5 ACUTE, 6 GRAVE, 7 CIRCUM accents.                   ",
    " -v         prints the program version.                           ",
    "                                                                  ",
    " Tabs stop at every 8th column; a backspace lets the next         ",
    " character replace the one before it.                             ",
    " Form 3 keeps a -mc value; in forms 2 and 3 the top margin gives  ",
    " the left offset of the turned sheet, which is kept at 0 or more. ",
    " The header box holds the date, the file name and the page        ",
    " number; the login line above the first page holds the user       ",
    " name and the host.                                               ",
    "                                                                  ",
    " Example:   koraps -f2 -Plp notes.txt                             ",
    "                                                                  ",
    "******************************************************************"};

void help() {
  std::printf("\n");
  for (int i = 0; i < 69; ++i) {
    if (i > 0 && i % 22 == 0) {
      std::printf("\nPress RETURN to continue ... ");
      std::fflush(stdout);
      char line[81];
      if (!std::fgets(line, sizeof line, stdin)) line[0] = '\0';
      std::printf("\n");
    }
    std::printf("  /**%s**/\n", kHelp[i]);
  }
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------
struct Aps {
  // The defaults here are those of form 1. drvfil works on copies of the character size and the
  // line length and leaves these fields as getlis set them.
  std::string cinp, cout, cqueue, cfont = "Courier";
  int iinp = 0, iout = 0, iqueue = 0, ivers = 0;
  int iform = 1, idoub = 0, ibor = 1, ihead = 1, ilogin = 1, itime = 1;
  // iheigh, like imxcha below, records that the value came from the command line. Without it
  // drvfil could not tell a given -h0.22 from the default 22 and would replace it by the size of
  // the form.
  int nheigh = 22, iheigh = 0;
  double xlinsp = 1.82;
  // The offsets are kept with 75 and 50 units already taken off: the default margins of 1.75 and
  // 1.0 cm are 175 - 75 = 100 and 100 - 50 = 50.
  int nxpag = 1820, nypag = 2750, nxoffs = 100, nyoffs = 50;
  long long nmxcha = 80;
  int imxcha = 0;
  // For nmxrec, nmxpag and npages the value 0 means no limit, so a test against them must first
  // ask whether they are above 0.
  long long nmxrec = 0, nmxpag = 0, npage1 = 1, npages = 0;
  int iset = 1;
  // Group 1 is switched on with ~ from the start, so -i3 works without any -e; the other groups
  // need their own option.
  int ieuopt[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  char ieusft[8] = {0, '~', 0, 0, 0, 0, 0, 0};
};

// The number after an option's letters (0 when there is none).
double number(const std::string &arg, size_t skip) {
  // The minimum matters for an argument that is a lone minus sign: getlis passes the length 2 of
  // its fallback prefix, and the pointer would otherwise go past the end.
  const char *p = arg.c_str() + std::min(skip, arg.size());
  char *end = nullptr;
  const double v = std::strtod(p, &end);
  // Text after the number is ignored, so -h0.3x gives 0.3. strtod also accepts inf and nan, which
  // is why the callers test for a finite value before they convert to an integer.
  return end == p ? 0.0 : v;
}

// Both limits are included. Callers put this test first in their conditions, because converting a
// double that is not finite or too large to an integer is undefined.
bool finite_in(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// A length in cm as plot units: trunc(100 v + 0.5).
int units(double v) { return static_cast<int>(100.0 * v + 0.5); }

// Characters of PostScript names: printable ASCII without the delimiters.
bool postscript_name(const std::string &s) {
  if (s.empty() || s.size() > kNameMax) return false;
  for (unsigned char c : s) {
    // The test for c <= 32 must come before strchr, which would find a zero byte at the end of its
    // string.
    if (c <= 32 || c >= 127 || std::strchr("()<>[]{}/%", c)) return false;
  }
  return true;
}

// Goes on after a faulty option, so that one run reports all of them, and returns 1 if there was
// at least one. A refused value mostly leaves the default in place, but koraps_main stops before
// it is used.
int getlis(Aps &a, int argc, char **argv) {
  // The first prefix that fits wins, so longer ones stand before their own beginnings: -FN before
  // -F, -SP before -S, -LM before -L and -NB to -NT before -N. The positions are the case labels
  // below; moving an entry means renumbering the cases.
  static const char *const kPrefixes[22] = {"-P",  "-D",  "-NB", "-NH", "-NL", "-NT", "-V", "-H",
                                            "-FN", "-F",  "-SP", "-LM", "-TM", "-L",  "-W", "-MC",
                                            "-ML", "-MP", "-N",  "-S",  "-I",  "-E"};
  int err = 0;
  int nfiles = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.empty() || arg[0] != '-') {
      if (nfiles == 0) {
        a.cinp = arg;
        a.iinp = 1;
      } else if (nfiles == 1) {
        a.cout = arg;
        a.iout = 1;
      } else {
        std::printf("  <<<< Too many files in the command line!\n");
        err = 1;
      }
      ++nfiles;
      continue;
    }
    // Only this short key is converted. Queue names, font names and shift characters are taken
    // from arg itself and keep their case.
    const std::string key = upper_ascii(arg.substr(0, 4));
    int opt = -1;
    for (int k = 0; k < 22 && opt < 0; ++k) {
      if (key.compare(0, std::strlen(kPrefixes[k]), kPrefixes[k]) == 0) opt = k;
    }
    // For an unknown option the prefix 0 merely gives a valid index; the default case does not use
    // v.
    const std::string p = kPrefixes[opt < 0 ? 0 : opt];
    const double v = number(arg, p.size());
    switch (opt) {
      case 0:  // -P
        a.cqueue = arg.substr(2);
        a.iqueue = 1;
        if (a.cqueue.empty() || a.cqueue.size() > kNameMax) {
          std::printf("  <<<< Not allowed queue name '%s' (1 to 60 characters)!\n",
                      a.cqueue.c_str());
          err = 1;
        }
        break;
      case 1:
        a.idoub = 1;
        break;
      case 2:
        a.ibor = 0;
        break;
      case 3:
        a.ihead = 0;
        break;
      case 4:
        a.ilogin = 0;
        break;
      case 5:
        a.itime = 0;
        break;
      case 6:
        a.ivers = 1;
        break;
      case 7:  // -h
        // The second test refuses sizes that round to nothing: 0.004 gives trunc(0.4 + 0.5) = 0. A
        // -h without a number counts as 0 and is refused as well.
        if (!finite_in(v, 0.0, 1000.0) || units(v) < 1) {
          std::printf("  <<<< Not allowed character size %f\n", v);
          err = 1;
        } else {
          a.nheigh = units(v);
          a.iheigh = 1;
        }
        break;
      case 8:  // -FN
        a.cfont = arg.substr(3);
        if (!postscript_name(a.cfont)) {
          std::printf("  <<<< Not allowed font name '%s'\n", a.cfont.c_str());
          err = 1;
        }
        break;
      case 9:  // -f
        // The value is rounded, so -f2.4 is form 2. The range from 0.5 up to but not including 4.5
        // is what rounds to 1 to 4.
        if (!(std::isfinite(v) && v >= 0.5 && v < 4.5) || static_cast<int>(v + 0.5) < 1 ||
            static_cast<int>(v + 0.5) > 4) {
          std::printf("  <<<< Not allowed form %f\n", v);
          err = 1;
        } else {
          a.iform = static_cast<int>(v + 0.5);
        }
        break;
      case 10:  // -sp
        // Zero passes finite_in and needs the second test; with a spacing of 0 the lines would lie
        // on each other and a page would not fill up by its height.
        if (!finite_in(v, 0.0, 1000.0) || !(v > 0.0)) {
          std::printf("  <<<< Not allowed parameter %f in sp\n", v);
          err = 1;
        } else {
          a.xlinsp = v;
        }
        break;
      case 11:  // -lm
        // A margin of 20.24 cm gives 2024 - 75 = 1949 and is the last one accepted; 20.25 gives
        // 1950, the paper's width. So at least one unit is left when drvfil cuts the text width to
        // the paper.
        if (!finite_in(v, -1000.0, 1000.0) || units(v) - 75 >= kNxres) {
          std::printf("  <<<< Not allowed value %f for -lm\n", v);
          err = 1;
        } else {
          // 1.75 becomes 100; a margin below 0.75 cm would turn negative and is raised to 0.
          a.nxoffs = std::max(0, static_cast<int>(100.0 * v + 0.5 - 75));
        }
        break;
      case 12:  // -tm
        // As for -lm, with 50 units taken off and the paper's height as the limit, so that the
        // text length in drvfil stays at 1 or more.
        if (!finite_in(v, -1000.0, 1000.0) || units(v) - 50 >= kNyres) {
          std::printf("  <<<< Not allowed value %f for -tm\n", v);
          err = 1;
        } else {
          a.nyoffs = std::max(0, static_cast<int>(100.0 * v + 0.5 - 50));
        }
        break;
      case 13:  // -l
        if (!finite_in(v, 0.0, 1000.0) || units(v) < 1) {
          std::printf("  <<<< Not allowed value %f for -l\n", v);
          err = 1;
        } else {
          a.nypag = units(v);
        }
        break;
      case 14:  // -w
        if (!finite_in(v, 0.0, 1000.0) || units(v) < 1) {
          std::printf("  <<<< Not allowed value %f for -w\n", v);
          err = 1;
        } else {
          a.nxpag = units(v);
        }
        break;
      case 15:  // -mc
        // A length of 0 must not get through: drvfil would cut an empty piece off the line and
        // carry the whole line over again without end.
        if (!finite_in(v, 0.0, 1.0e9) || static_cast<long long>(v + 0.5) < 1) {
          std::printf("  <<<< Not allowed value %f for -mc\n", v);
          err = 1;
        } else {
          a.nmxcha = static_cast<long long>(v + 0.5);
          a.imxcha = 1;
        }
        break;
      case 16:  // -ml
      case 17:  // -mp
      case 18:  // -n
      case 19:  // -s
      {
        static const char *const kNames[4] = {"-ml", "-mp", "-n", "-s"};
        // The order follows the cases 16 to 19, as does that of kNames; both are indexed with opt
        // - 16.
        long long *const target[4] = {&a.nmxrec, &a.nmxpag, &a.npages, &a.npage1};
        // The lower limit lets small negative values round to 0 and keeps the result from going
        // below it. The upper one keeps sums such as npage1 + npages far inside a long long.
        if (!(std::isfinite(v) && v > -0.1 && v <= 1.0e9)) {
          std::printf("  <<<< Not allowed value %f for %s\n", v, kNames[opt - 16]);
          err = 1;
        } else {
          *target[opt - 16] = static_cast<long long>(v + 0.5);
        }
        break;
      }
      case 20: {  // -i
        const int n = finite_in(v, -1.0e9, 1.0e9) ? static_cast<int>(v) : -1;
        // The comparison of v with n refuses fractions: 1.5 is cut to 1 and differs from it. A
        // plain -i counts as 0 and selects ASCII.
        if (n < 0 || n > 3 || v != n) {
          std::printf("  <<<< Not allowed value %d for -i\n", n);
          a.iset = 0;
          err = 1;
        } else {
          a.iset = n;
        }
        break;
      }
      case 21: {  // -e#c
        const char d = arg.size() > 2 ? arg[2] : ' ';
        const int n = d >= '0' && d <= '9' ? d - '0' : 0;
        // The argument must have exactly four characters, such as -e2^ for group 2 with ^. A
        // missing digit, or 8 or 9, ends here too.
        if (n < 1 || n > 7 || arg.size() != 4) {
          std::printf("  <<<< Not allowed value %d for -e\n", n);
          err = 1;
        } else {
          a.ieuopt[n] = 1;
          a.ieusft[n] = arg[3];
        }
        break;
      }
      default:
        std::printf("  <<<< Undefined parameter %s\n", arg.c_str());
        err = 1;
        break;
    }
  }
  if (a.iinp == 1 && a.iout == 0) {
    // Only the part after the last separator is used, cut at its first dot: texts/a.b.txt gives
    // a.ps in the current directory. iout stays 0, which later lets run() remove the file after
    // printing.
    const size_t cut = a.cinp.find_last_of("/\\]");
    std::string base = cut == std::string::npos ? a.cinp : a.cinp.substr(cut + 1);
    a.cout = base.substr(0, base.find('.')) + ".ps";
  }
  // The derived output name is checked along with the given one, so this has to follow the step
  // above.
  if (a.iinp == 1 && (a.cinp.size() > kNameMax || a.cout.size() > kNameMax)) {
    std::printf("  <<<< The file name %s is longer than 60 characters!\n",
                a.cinp.size() > kNameMax ? a.cinp.c_str() : a.cout.c_str());
    err = 1;
  }
  return err;
}

// ---------------------------------------------------------------------------
// One input line
// ---------------------------------------------------------------------------
// Latin-1 letters with a national code of the library; every other byte
// from 127 on becomes "?".
unsigned char latin1(unsigned char c) {
  // The targets agree with iso646 where both know a letter: 0xC4 and [ give 127, 0xE4 and { give
  // 130, 0xDF and ~ give 133.
  static const struct {
    unsigned char from, to;
  } kMap[] = {{0xC0, 158}, {0xC1, 148}, {0xC2, 168}, {0xC4, 127}, {0xC5, 134}, {0xC6, 136},
              {0xC7, 142}, {0xC8, 159}, {0xC9, 149}, {0xCA, 169}, {0xCB, 144}, {0xCC, 160},
              {0xCD, 150}, {0xCE, 170}, {0xCF, 145}, {0xD1, 140}, {0xD2, 161}, {0xD3, 151},
              {0xD4, 171}, {0xD6, 128}, {0xD8, 135}, {0xD9, 162}, {0xDA, 152}, {0xDB, 172},
              {0xDC, 129}, {0xDF, 133}, {0xE0, 163}, {0xE1, 153}, {0xE2, 173}, {0xE4, 130},
              {0xE5, 137}, {0xE6, 139}, {0xE7, 143}, {0xE8, 164}, {0xE9, 154}, {0xEA, 174},
              {0xEB, 146}, {0xEC, 165}, {0xED, 155}, {0xEE, 175}, {0xEF, 147}, {0xF1, 141},
              {0xF2, 166}, {0xF3, 156}, {0xF4, 176}, {0xF6, 131}, {0xF8, 138}, {0xF9, 167},
              {0xFA, 157}, {0xFB, 177}, {0xFC, 132}};
  // 127 itself is not passed on, because the library uses this code for a letter; it is not in the
  // table and becomes a question mark.
  if (c < 127) return c;
  for (const auto &m : kMap) {
    if (m.from == c) return m.to;
  }
  return '?';
}

// ISO 646 German: [ \ ] as A O U umlauts, { | } ~ as a o u umlauts and
// sharp s.
unsigned char iso646(unsigned char c) {
  // The codes run in the same order on both sides: [ is 91 and gives 127, ] is 93 and gives 129;
  // below, { is 123 and gives 130, ~ is 126 and gives 133.
  if (c >= 91 && c <= 93) return static_cast<unsigned char>(c - 91 + 127);
  if (c >= 123 && c <= 126) return static_cast<unsigned char>(c - 123 + 130);
  return c;
}

}  // namespace

// Builds the line column by column. col may stand inside out after a backspace but not beyond its
// end, so put either replaces a character or appends exactly at col.
void tabs(const std::string &in, int iset, std::string &out) {
  out.clear();
  size_t col = 0;
  auto put = [&](char c) {
    if (col < out.size()) {
      out[col] = c;
    } else {
      out.push_back(c);
    }
    ++col;
  };
  for (char ch : in) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      // A tab moves by at least one column: from column 3 to 8, and from column 8 to 16.
      const size_t stop = (col / 8 + 1) * 8;
      while (col < stop) {
        // After backspaces a tab first passes over characters that are already there and leaves
        // them as they are; blanks are added only past the end.
        if (col < out.size()) {
          ++col;
        } else {
          put(' ');
        }
      }
    } else if (c == '\b') {
      // A backspace deletes nothing by itself: a, b, backspace, c gives ac, but a, b, backspace at
      // the end of the line still gives ab.
      if (col > 0) --col;
    } else if (c == '\n') {
      continue;
    } else if (iset == 1) {
      put(static_cast<char>(latin1(c)));
    } else if (iset == 2) {
      put(static_cast<char>(iso646(c)));
    } else {
      // The sets 0 and 3 pass bytes through unchanged; for set 3 the shift characters must reach
      // the library, which drvfil has told about them.
      put(static_cast<char>(c));
    }
  }
}

namespace {

// ---------------------------------------------------------------------------
// Page layout
// ---------------------------------------------------------------------------
struct Layout {
  // The settings are held by reference, so the Aps object must outlive the Layout.
  const Aps &a;
  int nhead = 70, nhtit = 27, nydlta = 40, nxdlta = 30, nspace = 100;
  int nxpag = 0, nypag = 0;
  // nxoff and nyoff are the corner of the first logical page of a sheet, nwpage and nhpage the
  // size of one logical page. Double-sided output changes the offsets from page to page, so
  // positions must be asked from x0 and y0 anew.
  int nxoff = 0, nyoff = 0, nwpage = 0, nhpage = 0;
  // Counts logical pages, not sheets, and includes those before the first printed one.
  long long ipage = 1;
  int ilogop = 0;
  std::string stamp;  // date and time of the header, taken once
  explicit Layout(const Aps &settings) : a(settings) {}

  // In the forms with two columns even pages stand on the right. Form 2 with the default length
  // has 1325 units per page, so page 2 begins 1325 + 100 = 1425 units after page 1.
  int x0(long long k) const {
    int x = nxoff;
    if ((a.iform == 2 || a.iform == 4) && k % 2 == 0) x += nwpage + nspace;
    return x;
  }
  // In form 4 the pages 3 and 4 of a sheet make the lower row; for page 7, (7 - 1) % 4 is 2, so it
  // is below as well.
  bool lower(long long k) const { return a.iform == 4 && ((k - 1) % 4 == 2 || (k - 1) % 4 == 3); }
  int y0(long long k) const { return nyoff + (lower(k) ? nhpage + nspace : 0); }
  // With -s3 -n2 these are the pages 3 and 4. Pages outside the range still run through the layout
  // in drvfil, which keeps the numbers right.
  bool printed(long long k) const {
    return k >= a.npage1 && (a.npages == 0 || k <= a.npage1 + a.npages - 1);
  }

  void border() const {
    const int x = x0(ipage), y = y0(ipage);
    // The last unit inside the page is the start plus the size minus 1, so that the frame does not
    // reach into the gap between pages.
    const int x1 = x + nwpage - 1, y1 = y + nhpage - 1;
    line(x, y, x1, y);
    line(x1, y, x1, y1);
    line(x1, y1, x, y1);
    line(x, y1, x, y);
  }

  // Leaves its own text height and font set; drvfil must set those of the text again afterwards.
  void header() {
    // Filled at the first header, so that all pages bear the same time even if the layout runs
    // over a change of the second.
    if (stamp.empty()) stamp = std::string(qdate()) + ", " + qtime();
    const int x = x0(ipage), y = y0(ipage);
    recfll(x, y, nwpage, nhead, a.iform == 4 ? 30 : 50);
    const int x1 = x + nwpage - 1, y1 = y + nhead - 1;
    line(x, y, x1, y);
    line(x1, y, x1, y1);
    line(x1, y1, x, y1);
    line(x, y1, x, y);
    height(nhtit);
    psfont("Helvetica");
    const int ty = y + (nhead - nhtit) / 2;
    char pageno[32];
    std::snprintf(pageno, sizeof pageno, "Page %lld", ipage);
    // The width is measured with the height and font set just before; measuring earlier would put
    // the number at the wrong place. The same holds for the file name after the change to bold.
    const int w = nlmess(pageno);
    messag(pageno, x + nwpage - nxdlta - w, ty);
    int t = 0;
    if (a.itime == 1) {
      messag(stamp.c_str(), x + nxdlta, ty);
      t = nlmess(stamp.c_str());
    }
    psfont("Helvetica-Bold");
    const int n = nlmess(a.cinp.c_str());
    // f is the space left over, and half of it goes before the name. With a width of 1820, t =
    // 400, n = 300 and w = 120, f is 1000 and the name starts at 900, midway between date and page
    // number. Without the time it is centred in the whole box.
    const int f = a.itime == 1 ? nwpage - t - n - w : nwpage - n;
    messag(a.cinp.c_str(), x + t + f / 2, ty);
  }

  // The login line, right-aligned at the end of the page that starts at
  // xbase, above the text area.
  void login(int xbase) {
    ilogop = 1;
    std::string text = gusrid();
    if (const char *host = std::getenv("HOSTNAME")) {
      // The host is cut at its first dot, and if HOSTNAME is not set the line holds just the user
      // name.
      std::string h = host;
      text += " from " + h.substr(0, h.find('.'));
    }
    if (text.size() > 79) text.resize(79);
    height(kNhlogin);
    psfont("Helvetica");
    const int x = xbase + nwpage - 1 - nlmess(text.c_str());
    // The line stands 30 units above the text area: with an offset of 50 it is at 20. Offsets
    // below 30 would put it off the sheet, so it is held at 0.
    const int y = std::max(0, nyoff - kNhlogin - kNhlogin / 2);
    messag(text.c_str(), x, y);
  }
};

// Draws a text line, in pieces of the library's text length where it is
// longer, each going on where the one before ended. The library drops the
// blanks at the end of a text and leaves the position where it was for a
// text of blanks only, so a piece ends with a non-blank character and the
// blanks after it begin the next piece; of a run of blanks longer than a
// piece only the last 131 can be kept before the character after them.
void draw_line(const std::string &text, int x, int y) {
  constexpr size_t kPiece = 132;
  bool drawn = false;
  size_t p = 0;
  while (p < text.size()) {
    size_t n = std::min(kPiece, text.size() - p);
    if (p + n < text.size()) {
      // Looks back from the last character of the piece for one that is not blank. A result before
      // p, or none, means that the whole piece is blank.
      const size_t last = text.find_last_not_of(' ', p + n - 1);
      if (last == std::string::npos || last < p) {
        const size_t next = text.find_first_not_of(' ', p);
        if (next == std::string::npos) break;
        // Steps forward so that the piece ends exactly with the next visible character: from p = 0
        // with that character at 200, p becomes 69. As the 132 characters from p on are blank,
        // next is at least p + 132, so p grows and the loop ends.
        p = next - (kPiece - 1);
        continue;
      }
      n = last + 1 - p;
    }
    const std::string piece = text.substr(p, n);
    if (drawn) {
      // The position 999, 999 makes messag go on behind the text before it; the first piece needs
      // the real coordinates.
      messag(piece.c_str(), 999, 999);
    } else {
      messag(piece.c_str(), x, y);
    }
    drawn = true;
    p += n;
  }
}

// Reads one line of any length (without its newline); false at the end.
bool read_line(std::FILE *fp, std::string &line) {
  line.clear();
  char buf[4096];
  // Tells an empty line from the end of the file: both leave line empty, but only the first
  // returns true. A last line without a newline is returned too.
  bool any = false;
  while (std::fgets(buf, sizeof buf, fp)) {
    any = true;
    const size_t n = std::strlen(buf);
    // One call of fgets gives at most 4095 characters; a line of 5000 is put together from 4095
    // and the rest.
    line.append(buf, n);
    if (n > 0 && buf[n - 1] == '\n') {
      line.pop_back();
      break;
    }
  }
  return any;
}

// Lays the text out into cout: 0, or 1 after a message.
int drvfil(Aps &a, std::string &written) {
  std::FILE *fp = std::fopen(a.cinp.c_str(), "r");
  if (!fp) {
    std::printf("  <<<< The file %s doesn't exist!\n", a.cinp.c_str());
    return 1;
  }
  Layout L(a);
  // Cuts the text area to what the margins leave of the paper. With the defaults 1820 fits into
  // 1950 - 100, and 2750 is exactly 2800 - 50. The sizes are still those of the upright sheet; the
  // forms below turn or divide them.
  L.nxpag = std::min(a.nxpag, kNxres - a.nxoffs);
  L.nypag = std::min(a.nypag, kNyres - a.nyoffs);
  L.nxoff = a.nxoffs;
  L.nyoff = a.nyoffs;
  L.nwpage = L.nxpag;
  L.nhpage = L.nypag;
  int nheigh = a.nheigh;
  long long nmxcha = a.nmxcha;
  int pw = kNxres, ph = kNyres;
  switch (a.iform) {
    case 2:
    case 3:
      pw = kNyres;
      ph = kNxres;
      L.nhead = 60;
      L.nhtit = 22;
      L.nydlta = 35;
      // The top margin gives the left offset of the turned sheet.
      L.nxoff = std::max(0, 50 - a.nyoffs);
      // On the turned sheet the left margin becomes the distance from the top, and the length of
      // the text area becomes its width.
      L.nyoff = a.nxoffs;
      if (a.iform == 2) {
        // Two pages and the gap of 100 share the length: (2750 - 100) / 2 = 1325 units for each.
        L.nwpage = (L.nypag - 100) / 2;
        L.nhpage = L.nxpag;
        if (a.iheigh == 0) nheigh = 17;
      } else {
        L.nwpage = L.nypag;
        L.nhpage = L.nxpag;
        if (a.iheigh == 0) nheigh = 21;
        if (a.imxcha == 0) nmxcha = 132;
      }
      break;
    case 4:
      L.nhead = 40;
      L.nhtit = 17;
      L.nydlta = 20;
      L.nxdlta = 15;
      L.nspace = 50;
      // With the defaults each of the four pages is 885 units wide and 1350 high, with a gap of 50
      // both ways.
      L.nwpage = (L.nxpag - 50) / 2;
      L.nhpage = (L.nypag - 50) / 2;
      if (a.iheigh == 0) nheigh = 15;
      if (a.imxcha == 0) nmxcha = 64;
      break;
    default:
      break;
  }
  // Small values of -w or -l can leave nothing after the division: form 2 with -l1 has (100 - 100)
  // / 2 = 0. This is tested before korini, so no output has to be ended here.
  if (L.nwpage < 1 || L.nhpage < 1) {
    std::printf("  <<<< The text area is too small for form %d!\n", a.iform);
    std::fclose(fp);
    return 1;
  }
  char name[kNameMax + 8];
  std::snprintf(name, sizeof name, "%s", a.cout.c_str());
  gfilnn(name);
  page(pw, ph);
  metafl("post");
  setfil(name);
  korlog("aps");
  korini();
  unit(0);
  if (a.iset == 3) {
    for (int g = 1; g <= 7; ++g) {
      if (a.ieuopt[g] == 1) {
        const char shift[2] = {a.ieusft[g], '\0'};
        eushft(kGroups[g], shift);
      }
    }
  }
  // The default is trunc(1.82 * 22) = 40 units. Form 1 starts its text at 50 + 40 + 70 = 160 and
  // must end by 2800, which gives 66 lines of height 22.
  const int step = static_cast<int>(a.xlinsp * nheigh);
  long long y = L.nyoff;
  long long count = 0;
  int x = 0, d = 0;
  bool stop = false;
  std::string raw, text, rest;
  bool have_rest = false;
  while (!stop) {
    // The rest of a long line goes first, and without another call of tabs, since its tabs and
    // character codes are already converted. It counts as a line of its own and may start a new
    // page.
    if (have_rest) {
      text.swap(rest);
      have_rest = false;
    } else {
      if (!read_line(fp, raw)) break;
      tabs(raw, a.iset, text);
    }
    ++count;
    // The first line of the text is not checked, as the first line of
    // every later page: a page never stays without a line.
    const bool full =
        count > 1 && ((a.nmxrec > 0 && count > a.nmxrec) || y + nheigh > L.nhpage + L.nyoff);
    if (full) {
      // The next page must be laid out at all before this one is closed,
      // so that no empty sheet follows the last page.
      const long long next = L.ipage + 1;
      if ((a.nmxpag > 0 && next > a.nmxpag) || (a.npages > 0 && next > a.npage1 + a.npages - 1)) {
        break;
      }
      const bool sheet = a.iform == 1 || a.iform == 3 || (a.iform == 2 && L.ipage % 2 == 0) ||
                         (a.iform == 4 && L.ipage % 4 == 0);
      // A sheet is ended only after its last logical page, and only if that page belongs to the
      // printed range. With -f2 -s3 the end of page 2 sends nothing, so page 3 begins the first
      // sheet.
      if (L.ipage >= a.npage1 && sheet) newpag();
      count = 1;
      L.ipage = next;
    }
    if ((a.nmxpag > 0 && L.ipage > a.nmxpag) ||
        (a.npages > 0 && L.ipage > a.npage1 + a.npages - 1)) {
      break;
    }
    const bool printed = L.printed(L.ipage);
    if (count == 1) {
      if (a.idoub == 1) {
        // The margin for the back of a sheet: with -w15 and the default left margin it is 1950 -
        // 1500 - 100 - 30 = 320 instead of 100. With the default width it comes out as 0.
        const int m = std::max(0, kNxres - L.nxpag - a.nxoffs - 30);
        const long long k = L.ipage;
        // The margin changes with the sheet, not with the logical page: form 2 takes pages 1 and 2
        // as a front and 3 and 4 as a back, form 4 pages 1 to 4 and 5 to 8. In the turned forms it
        // is the vertical offset. This must precede header, border and the start position, which
        // read the offsets.
        switch (a.iform) {
          case 1:
            L.nxoff = k % 2 == 1 ? a.nxoffs : m;
            break;
          case 3:
            L.nyoff = k % 2 == 1 ? a.nxoffs : m;
            break;
          case 2:
            L.nyoff = (k % 4 == 1 || k % 4 == 2) ? a.nxoffs : m;
            break;
          default:
            L.nxoff = (k % 8 >= 1 && k % 8 <= 4) ? a.nxoffs : m;
            break;
        }
      }
      if (printed) {
        chaspc(0.0f);
        const long long first = std::max(a.npage1, 1LL);  // -s0 prints from page 1
        // The forms with two columns wait for the second page, so that the line ends at the right
        // edge of the sheet; its column comes from x0.
        const long long login_page = (a.iform == 2 || a.iform == 4) ? first + 1 : first;
        if (a.ilogin == 1 && L.ilogop == 0 && L.ipage == login_page) L.login(L.x0(L.ipage));
        if (a.ihead == 1) L.header();
        if (a.ibor == 1) L.border();
      }
      x = L.x0(L.ipage) + (a.ibor == 1 ? L.nxdlta : 0);
      y = L.nyoff + (a.ihead == 1 ? L.nydlta + L.nhead : 0);
      // y stays in the coordinates of the upper row, so that the test for a full page serves both
      // rows; d moves the drawing down, in form 4 with the defaults by 1350 + 50 = 1400.
      d = L.lower(L.ipage) ? L.nhpage + L.nspace : 0;
      if (printed) {
        // Login line and header have changed height, font and character spacing, so the values of
        // the text are set again after them.
        height(nheigh);
        psfont(a.cfont.c_str());
        chaspc(-0.05f);
      }
    }
    // A line of 200 characters with the limit 80 becomes lines of 80, 80 and 40. The cut is made
    // at the exact count, not at a blank.
    if (static_cast<long long>(text.size()) > nmxcha) {
      rest.assign(text, static_cast<size_t>(nmxcha), std::string::npos);
      text.resize(static_cast<size_t>(nmxcha));
      have_rest = true;
    }
    if (printed && y + d <= 2147483647LL) draw_line(text, x, static_cast<int>(y + d));
    // Also counted for pages that are not printed, since otherwise their ends would not be found
    // and the page numbers would be wrong.
    y += step;
  }
  if ((a.iform == 2 || a.iform == 4) && a.ilogin == 1 && L.ilogop == 0) {
    // The text ended before the page of the login line: it is drawn as in
    // form 1, over the first logical page.
    chaspc(0.0f);
    L.login(L.nxoff);
  }
  korfin();
  std::fclose(fp);
  const char *out = "";
  // Asked after korfin, when the output is finished. The name comes from the library too, and
  // run() prints or removes the file under that name.
  const bool complete = qqgout(&out) == 1;
  written = out;
  if (!complete) {
    std::printf("  <<<< The PostScript file %s could not be written completely!\n", out);
    return 1;
  }
  return 0;
}

// Prints file on the queue (the default queue of lpr when it is empty).
// The shell replaces itself by lpr ("exec"), so that a signal that ends lpr
// reaches the status of system() and is reported as a signal, not as the
// shell's exit status 128 + n; the message shows the command without it.
int print(const std::string &queue, const std::string &file) {
  // The option -h of lpr leaves out the banner page.
  std::string cmd = "lpr -h";
  if (!queue.empty()) {
    cmd += " -P" + shell_quote(queue, false);
  }
  cmd += " " + shell_quote(file);
  return run_command(cmd, true);
}

int run(Aps &a) {
  if (a.iinp == 0) {
    // A call with -v alone is no error; koraps_main prints the version after this returns.
    if (a.ivers == 1) return 0;
    std::printf("  <<<< The input file is missing!\n");
    return 1;
  }
  // The first line tells a PostScript file.
  struct stat st;
  std::FILE *fp = nullptr;
  // On Linux fopen can open a directory for reading, so directories are sorted out first and get
  // the same message as a missing file.
  if (::stat(a.cinp.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    fp = std::fopen(a.cinp.c_str(), "r");
  if (!fp) {
    std::printf("  <<<< The file %s doesn't exist!\n", a.cinp.c_str());
    return 1;
  }
  char first[80] = {0};
  // An empty file gives no line and is treated as text.
  const bool ps = std::fgets(first, sizeof first, fp) && std::strncmp(first, "%!", 2) == 0;
  std::fclose(fp);
  // A PostScript input goes to lpr even without -P, and is not removed, as it is the user's own
  // file.
  if (ps) {
    if (print(a.cqueue, a.cinp) != 0) return 1;
    if (a.iqueue == 1) {
      std::printf("  The file %s is printed on queue %s\n", a.cinp.c_str(), a.cqueue.c_str());
    } else {
      std::printf("  The file %s is printed on the default queue\n", a.cinp.c_str());
    }
    return 0;
  }
  std::string written;
  if (drvfil(a, written) != 0) return 1;
  if (a.iqueue == 1) {
    // A failure of lpr returns before the removal below, so the laid out pages are not lost.
    if (print(a.cqueue, written) != 0) {
      std::printf("  <<<< Nothing is removed: %s is kept!\n", written.c_str());
      return 1;
    }
    std::printf("  The file %s is printed on queue %s\n", a.cinp.c_str(), a.cqueue.c_str());
  }
  // The file stays if it was named or nothing was printed. The removal is reached only with -P and
  // a derived name.
  if (a.iout == 1 || a.iqueue == 0) {
    std::printf("  The PostScript file %s is created\n", written.c_str());
  } else if (std::remove(written.c_str()) != 0) {
    std::printf("  <<<< %s cannot be removed!\n", written.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// The result lies in a static buffer that the next call overwrites. qtime has its own, so both
// results can be used together.
const char *qdate() {
  static char buf[48];
  const time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  return buf;
}

const char *qtime() {
  static char buf[48];
  const time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

int koraps_main(int argc, char **argv) {
  if (argc < 2) {
    help();
    return 0;
  }
  jqqlev(0, 3, "KORAPS");
  Aps a;
  if (getlis(a, argc, argv) != 0) return 1;
  const int status = run(a);
  // Printed after the work and also when run() failed, but not after faulty options, which return
  // above.
  if (a.ivers == 1) prtver("KORAPS");
  std::fflush(stdout);
  return status;
}

}  // namespace koraps

#ifndef KORAPS_NO_MAIN
// Defining KORAPS_NO_MAIN leaves this out, so that a program with its own main can link the file
// and call koraps_main.
int main(int argc, char **argv) { return koraps::koraps_main(argc, argv); }
#endif
