// korman: shows the KORVAL manual. The manual is plain text in the manual
// directory ($KORVAL/man/): a contents file and one file per chapter and
// appendix, chapter 6 split into three files. In its window korman lists the
// contents entries beside a read-only text that shows a chapter from the
// chosen paragraph on; on the terminal it pages through the chapters 22
// lines at a time, and the answer to each page may name any paragraph.
//
// Paragraphs are named by references such as 3, 3.2 or 6.2.5; A, B and C
// stand for the appendices (chapters 17, 18 and 19). Chapter -1 is the
// contents file itself, which the terminal pages like a chapter.
#include <Xm/List.h>
#include <Xm/Text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolframe.h"
#include "viewer.h"

namespace {

constexpr size_t kPiece = 79;    // characters of one read from a manual file
constexpr size_t kColumns = 73;  // width of the text area: longer lines are cut
constexpr size_t kAnswer = 79;   // characters kept of a line typed on the terminal
constexpr size_t kNameMax = 60;  // font and output file names
constexpr size_t kMaxLines = 2500;
constexpr size_t kMaxEntries = 200;
constexpr int kPage = 22;         // lines of a terminal page
constexpr int kLastChapter = 19;  // appendix C
constexpr int kLastParagraph = 13;
constexpr int kLastSub = 11;
// Numbers of a reference saturate here: far above every limit, far below
// any overflow.
constexpr int kNumberCap = 1000000;

// Settings of the command line.
viewer::Settings settings;

// The position in the manual and the lines of its file.
int ichap = -1;  // -1 contents, 0..16 chapters, 17..19 appendices A..C
int ipar1 = 0;   // paragraph, 0 when none
int ipar2 = 0;   // sub-paragraph (under 6.2 only), 0 when none
std::vector<std::string> lines;

// What a typed reference or a page answer asks for.
enum class Ref {
  position,  // the position was set: load and page its file
  contents,  // "?": back to the contents
  quit,      // "q", or the end of standard input
};

// The manual directory: $KORVAL followed by "/man/"; the program ends
// when KORVAL is not set.
std::string man_dir() {
  std::string dir;
  if (!viewer::get_path("/man/", dir)) std::exit(1);
  return dir;
}

// The file of a position: chapter 6 is split by its paragraphs.
const char *chapter_file(int chap, int par) {
  static const char *const kChapters[17] = {
      "kap0.txt",  "kap1.txt",  "kap2.txt",  "kap3.txt",  "kap4.txt",  "kap5.txt",
      "kap6.txt",  "kap7.txt",  "kap8.txt",  "kap9.txt",  "kap10.txt", "kap11.txt",
      "kap12.txt", "kap13.txt", "kap14.txt", "kap15.txt", "kap16.txt"};
  if (chap < 0) return "contents.txt";
  if (chap == 6 && par > 8) return "kap6_2.txt";
  if (chap == 6 && par > 2) return "kap6_1.txt";
  if (chap <= 16) return kChapters[chap];
  if (chap == 17) return "appa.txt";
  if (chap == 18) return "appb.txt";
  return "appc.txt";
}

// Opens a file of the manual directory, or ends the program with the
// message that names it.
std::FILE *open_manual(const char *name) {
  const std::string path = man_dir() + name;
  std::FILE *fp = std::fopen(path.c_str(), "rb");
  if (!fp) {
    std::printf(" <<<< Cannot find file %s!\n", path.c_str());
    std::exit(1);
  }
  return fp;
}

// Reads a manual file in pieces of at most 79 characters up to and
// including a line end, as a fixed line buffer would: a longer line gives
// several pieces. visit(p, n) gets each piece without its line end (and
// without anything from a NUL byte on, which no text line holds); it
// returns false to stop the reading.
template <typename Visit>
void read_pieces(std::FILE *fp, Visit visit) {
  LineReader in(fp);
  const char *p;
  size_t n;
  while (in.next(p, n, kPiece)) {
    if (n > 0 && p[n - 1] == '\n') --n;
    if (const void *z = std::memchr(p, '\0', n))
      n = static_cast<size_t>(static_cast<const char *>(z) - p);
    if (!visit(p, n)) break;
  }
}

// Loads the file of the current position into lines: each piece cut after
// its 73rd character, at most 2500 lines. Returns the number of lines.
size_t getdat() {
  const char *name = chapter_file(ichap, ipar1);
  std::FILE *fp = open_manual(name);
  lines.clear();
  read_pieces(fp, [&](const char *p, size_t n) {
    if (lines.size() == kMaxLines) {
      std::printf(" <<<< Too many records in %s!\n", name);
      return false;
    }
    lines.emplace_back(p, n < kColumns ? n : kColumns);
    return true;
  });
  std::fclose(fp);
  return lines.size();
}

// Reads the contents entries: the two heading lines skipped, every further
// non-empty piece one entry, at most 200.
std::vector<std::string> get_items() {
  std::FILE *fp = open_manual("contents.txt");
  std::vector<std::string> items;
  int skip = 2;
  read_pieces(fp, [&](const char *p, size_t n) {
    if (skip > 0) {
      --skip;
      return true;
    }
    if (n == 0) return true;
    if (items.size() == kMaxEntries) {
      std::printf(" <<<< Too many records in contents.txt!\n");
      return false;
    }
    items.emplace_back(p, n);
    return true;
  });
  std::fclose(fp);
  return items;
}

// Reads one line from standard input, kept to its first 79 characters (the
// rest of the line is dropped). False at the end of the input.
bool read_answer(std::string &line) {
  std::fflush(stdout);
  line.clear();
  bool any = false;
  int c;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kAnswer) line += static_cast<char>(c);
  }
  return any;
}

// Takes a reference apart into the position (getpar). "?" and "q" leave
// the position alone. A faulty reference is reported and a new one asked
// for, until one is good or the input ends.
Ref getpar(std::string text) {
  for (;;) {
    const std::string t = upper_ascii(text);
    if (!t.empty() && t[0] == 'Q') return Ref::quit;
    if (!t.empty() && t[0] == '?') return Ref::contents;
    int num[3] = {0, 0, 0};
    int k = 0;  // the number being read
    bool syntax = false;
    for (const char c : t) {
      if (c >= '0' && c <= '9') {
        num[k] = num[k] >= kNumberCap / 10 ? kNumberCap : 10 * num[k] + (c - '0');
      } else if (c == 'A' || c == 'B' || c == 'C') {
        num[k] = 17 + (c - 'A');
      } else if (c == '.' && k < 2) {
        ++k;
      } else {  // another character, or the "." that would start a fourth number
        syntax = true;
        break;
      }
    }
    if (syntax) {
      std::printf(" >>>> Syntax error in %s\n", t.c_str());
    } else if (num[0] > kLastChapter || num[1] > kLastParagraph || num[2] > kLastSub ||
               (num[2] != 0 && !(num[0] == 6 && num[1] == 2))) {
      std::printf(" >>>> Paragraph %s doesn't exist!\n", t.c_str());
    } else {
      ichap = num[0];
      ipar1 = num[1];
      ipar2 = num[2];
      return Ref::position;
    }
    std::printf("      Give paragraph, ? or q: ");
    if (!read_answer(text)) return Ref::quit;
  }
}

// The key that begins the line of the current paragraph: "6.2.5 ",
// "B.3 " in appendix B, "3.2 " (also "17.2 " and "19.2 " for A and C).
std::string paragraph_key() {
  char key[64];
  if (ipar2 != 0) {
    std::snprintf(key, sizeof key, "%d.%d.%d ", ichap, ipar1, ipar2);
  } else if (ichap == 18) {
    std::snprintf(key, sizeof key, "B.%d ", ipar1);
  } else {
    std::snprintf(key, sizeof key, "%d.%d ", ichap, ipar1);
  }
  return key;
}

// The index of the first loaded line that begins with key, -1 when none.
long find_line(const std::string &key) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, key.size(), key) == 0) return static_cast<long>(i);
  }
  return -1;
}

// Pages the loaded file on the terminal from the current paragraph (prtdat),
// and returns what the answer that stopped the paging asks for.
Ref prtdat() {
  long start = 0;
  if (ipar1 != 0) {
    const std::string key = paragraph_key();
    start = find_line(key);
    if (start < 0) {
      std::printf(" >>>> Paragraph %s doesn't exist!\n", key.c_str());
      std::printf("      Give paragraph, ? or q: ");
      std::string answer;
      if (!read_answer(answer)) return Ref::quit;
      return getpar(answer);
    }
  }
  const long nrec = static_cast<long>(lines.size());
  std::string answer;
  for (;;) {
    if (start < 0) start = 0;
    int shown = 0;
    for (; shown < kPage && start + shown < nrec; ++shown)
      std::printf("   %s\n", lines[static_cast<size_t>(start + shown)].c_str());
    if (start + shown >= nrec) {
      // The file's last line is shown: fill the page, then the answer goes
      // back, or on to the next chapter, or elsewhere.
      for (; shown < kPage; ++shown) std::printf("\n");
      std::printf("\n Press RETURN to continue ... paragraph, ? or q: ");
      if (!read_answer(answer)) return Ref::quit;
      if (!answer.empty() && answer[0] == '-') {
        start -= 1;
      } else if (!answer.empty() && answer[0] == '<') {
        start -= kPage;
      } else if (answer.empty() || answer[0] == '+') {
        ichap = ichap == kLastChapter ? -1 : ichap + 1;
        ipar1 = 0;
        ipar2 = 0;
        return Ref::position;
      } else {
        return getpar(answer);
      }
      continue;
    }
    std::printf("\n Press RETURN to continue ... paragraph, +, -, <, ? or q: ");
    if (!read_answer(answer)) return Ref::quit;
    if (answer.empty() || answer[0] == '>') {
      start += kPage;
    } else if (answer[0] == '-') {
      start -= 1;
    } else if (answer[0] == '+') {
      start += 1;
    } else if (answer[0] == '<') {
      start -= kPage;
    } else {
      return getpar(answer);
    }
  }
}

// The handler of "-O=": the file name is kept, nothing is written.
void prtfil() {}

// The terminal dialogue (korman_nw): paging from the contents on, until
// "q" or the end of the input.
int korman_nw() {
  if (settings.iout) prtfil();
  if (settings.iverb) viewer::print_version("KORMAN");
  if (settings.iout || settings.iverb) return 0;
  ichap = -1;
  ipar1 = 0;
  ipar2 = 0;
  for (;;) {
    getdat();
    const Ref r = prtdat();
    if (r == Ref::quit) return 0;
    if (r == Ref::contents) {
      ichap = -1;
      ipar1 = 0;
      ipar2 = 0;
    }
  }
}

// The option scan (getlis): the shell's scan with "-O="; font and file
// names hold at most 60 characters. 1 when an argument was not recognised
// or a name is too long.
int getlis(int argc, char **argv) {
  int bad = viewer::scan_options(argc, argv, viewer::Extra::output_file, settings);
  for (const std::string *name : {&settings.cfont, &settings.cout}) {
    if (name->size() > kNameMax) {
      std::printf("  <<<< The name %s is longer than %zu characters!\n", name->c_str(), kNameMax);
      bad = 1;
    }
  }
  return bad;
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

const char *const kUsage[] = {"The program  KORMAN  prints an  ASCII  version  of the\n",
                              "KORVAL manual on the screen.\n \n",
                              "Command:    korman   [options]\n \n",
                              "options     is an optional field of keywords:\n",
                              "  -nw       tells KORMAN not to use the interface to X.\n",
                              "  -f=font   defines an X Window font (i.e. terminal14).\n",
                              "  -s        defines smaller X11 fonts.\n",
                              "  -v        displays program version  and  author."};

const viewer::Program kProgram = {
    "korman",
    {{785, 470, 185, 570}, {950, 550, 230, 690}},
    {"*-Helvetica-Bold-R-Normal--12*1", "*-Helvetica-Bold-R-Normal--14*1"},
    {"*-Courier-*-R-Normal--14*1", "*-Bitstream-Terminal-Medium-R-Normal--18*1"},
    "*Terminal-Bold-R-Normal--14*1",
    "New_Font3",
    kUsage,
    static_cast<int>(sizeof kUsage / sizeof kUsage[0]),
    nullptr};

viewer::Shell shell;
Widget text_area = nullptr;

// The loaded file from the current paragraph's line to its end, each line
// followed by a line end; from the first line when there is no paragraph
// or its line is not found.
std::string text_from_paragraph() {
  long start = ipar1 != 0 ? find_line(paragraph_key()) : 0;
  if (start < 0) start = 0;
  std::string text;
  for (size_t i = static_cast<size_t>(start); i < lines.size(); ++i) {
    text += lines[i];
    text += '\n';
  }
  return text;
}

// A contents entry was chosen (SelectCB, Show_Select): its first word is
// the reference; a faulty one is asked for again on the terminal.
void select_cb(Widget, XtPointer, XtPointer call) {
  const auto *cb = static_cast<XmListCallbackStruct *>(call);
  const std::string entry = viewer::string_text(cb->item);
  const size_t begin = entry.find_first_not_of(" \t");
  std::string word;
  if (begin != std::string::npos)
    word = entry.substr(begin, entry.find_first_of(" \t", begin) - begin);
  if (getpar(word) != Ref::position) return;  // "?" or "q": the text stays
  getdat();
  const std::string text = text_from_paragraph();
  XmTextSetString(text_area, const_cast<char *>(text.c_str()));
  XmTextSetTopCharacter(text_area, 0);
  std::fflush(stdout);
}

// The window: the contents list beside the text, which first shows chapter
// 0. Returns only when the display cannot be opened (false).
bool korman_window(int argc, char **argv) {
  if (!viewer::open_display(shell, kProgram, argc, argv)) return false;
  viewer::choose_layout(shell, settings);
  const std::vector<std::string> items = get_items();
  if (items.empty()) {
    std::printf(" <<<< No entries in contents.txt!\n");
    std::exit(1);
  }
  ichap = 0;
  ipar1 = 0;
  ipar2 = 0;
  if (getdat() == 0) {
    std::printf(" <<<< The file %s is empty!\n", chapter_file(0, 0));
    std::exit(1);
  }
  const std::string first = text_from_paragraph();
  viewer::create_application(shell, [&](viewer::Shell &sh, Widget row) {
    viewer::create_scrolled_list(sh, row, items, 1, select_cb);
    text_area = viewer::create_scrolled_text(sh, row, settings, first);
  });
  std::fflush(stdout);
  viewer::run(shell);
}

}  // namespace

int main(int argc, char **argv) {
  if (getlis(argc, argv)) return 1;
  if (viewer::terminal_mode(settings)) return korman_nw();
  // Without a display the terminal dialogue takes over.
  if (!korman_window(argc, argv)) return korman_nw();
  return 0;
}
