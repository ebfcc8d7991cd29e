// korhlp: the descriptions of the library's routines, in a Motif window
// (a list of the routines of a category beside the description text, and a
// second window that chooses the category) or in a dialogue on the
// terminal.
//
// The help directory ($KORVAL/hlp/) holds the index hlp0.txt, one routine a
// line: the name in columns 1-6, the number of its description file (1 to
// 16) after it, and from column 13 the numbers of its categories separated
// by commas. The description files hold one block per routine, each
// beginning with a line "Name: " and the routine's name; call lines ("The
// call is:", "         or:") and "Note" lines are set apart when shown.
//
// Every file is read as it comes: lines of any length, any bytes, any
// number of digits; the index keeps 500 lines and the store of description
// lines 5000, with a message when a file has more.
#include <Xm/List.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "toolframe.h"
#include "viewer.h"

namespace {

constexpr size_t kMaxIndex = 500;    // index lines kept
constexpr size_t kMaxStore = 5000;   // description lines kept, all files together
constexpr int kNameLength = 6;       // columns of a routine name in the index
constexpr size_t kFieldColumn = 12;  // the category field begins in column 13
constexpr int kTypedLength = 8;      // characters kept of a typed text
constexpr int kPageRows = 22;        // rows of a description page on the terminal

// Description files by number (1 to 16).
const char *const kFiles[17] = {"",           "hlp3.txt",   "hlp4.txt",  "hlp5.txt",  "hlp6.txt",
                                "hlp6_1.txt", "hlp6_2.txt", "hlp7.txt",  "hlp8.txt",  "hlp9.txt",
                                "hlp10.txt",  "hlp11.txt",  "hlp12.txt", "hlp13.txt", "hlp14.txt",
                                "hlp15.txt",  "hlp16.txt"};

// The entries of the category window: "Exit", then categories 0 to 29.
const char *const kCategories[31] = {"Exit",
                                     "All Routines",
                                     "Initialization/Introduction",
                                     "Termination/Parameter Reseting",
                                     "Plotting Text and Numbers",
                                     "Fonts",
                                     "Symbols",
                                     "Axis Systems",
                                     "Secondary Axis",
                                     "Modification of Axes",
                                     "Axis System Titles",
                                     "Plotting Data Points",
                                     "Legend",
                                     "Line Styles/Shading Patterns",
                                     "Cycles",
                                     "Base Transformations",
                                     "Shielding",
                                     "Parameter Requesting Routines",
                                     "Elementary Plot Routines",
                                     "Conversion of Coordinates",
                                     "Utility Routines",
                                     "Bar Graphs",
                                     "Pie Charts",
                                     "Coloured 3-D Graphics",
                                     "3-D Graphics",
                                     "Geographical Projections",
                                     "Contouring",
                                     "Image Routines",
                                     "Window Routines",
                                     "ZOVe Emblem",
                                     "Widget Routines"};
constexpr int kMaxCategory = 30;  // the menu accepts 0 to 30 (30 selects nothing)

const char *const kUsage[] = {"The program  KORHLP  prints the description of a KORVAL\n",
                              "routine on the screen.\n \n",
                              "Command:    korhlp [routine] [options]\n \n",
                              "routine     is the name of a KORVAL routine:\n",
                              "options     is an optional field of keywords:\n",
                              "  -nw       tells KORHLP not to use the interface to X.\n",
                              "  -f=font   defines an X Window font (i.e. terminal14).\n",
                              "  -s        defines smaller X11 fonts.\n",
                              "  -v        displays the  program version  and  author."};

const char *const kHeader[] = {"/*************************************************************/",
                               "/**                      K O R H L P                        **/",
                               "/**                                                         **/",
                               "/** KORHLP prints  the description of a  KORVAL routine on  **/",
                               "/** the screen.                                             **/",
                               "/**                                                         **/",
                               "/** Command:   KORHLP   routine   [options]                 **/",
                               "/**                                                         **/",
                               "/** routine    is the name of a KORVAL routine, a question  **/",
                               "/**            mark or an  equality sign.  For a  question  **/",
                               "/**            mark, all routine names will be listed. For  **/",
                               "/**            an equality sign,  a selection menu will be  **/",
                               "/**            displayed. Q and QUIT terminate KORHLP.      **/",
                               "/** options    is an  optional field  of keywords:          **/",
                               "/**  -v        prints program version and author.           **/",
                               "/*************************************************************/"};

void select_cb(Widget w, XtPointer client, XtPointer call);

const viewer::Program kProgram = {
    "korhlp",
    {{750, 452, 110, 610}, {880, 475, 110, 740}},
    {"*-Times-Bold-R-Normal--12*1", "*-Times-Bold-R-Normal--14*1"},
    {"*-Courier-*-R-Normal--14*1", "*-Bitstream-Terminal-Medium-R-Normal--18*1"},
    "*Terminal-Bold-R-Normal--14*1",
    "New_Font3",
    kUsage,
    static_cast<int>(sizeof kUsage / sizeof kUsage[0]),
    select_cb};

// Lines of a description file that is in the store.
struct Loaded {
  bool done = false;
  size_t first = 0, last = 0;  // its lines are store[first .. last - 1]
};

viewer::Settings g_set;
std::string g_path;                // the help directory
std::vector<std::string> g_index;  // the index lines
std::vector<std::string> g_store;  // lines of the description files loaded so far
Loaded g_loaded[17];
int g_isel = 0;               // current category
std::vector<size_t> g_items;  // the selection: positions of index lines (citems)

viewer::Shell g_shell;
Widget g_list = nullptr;    // the routine list
Widget g_text = nullptr;    // the description text
Widget g_catwin = nullptr;  // the category window while it is open

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Reads one line without its line end into line; false at the end of the
// file. The bytes are kept as they are.
bool read_line(std::FILE *fp, std::string &line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::getc(fp)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// Appends the lines of fp to lines, at most limit lines in all: a further
// line prints the too-many message with name and ends the reading, as does
// a line for which there is no memory (after its message).
void read_lines(std::FILE *fp, const std::string &name, std::vector<std::string> &lines,
                size_t limit) {
  try {
    std::string line;
    while (read_line(fp, line)) {
      if (lines.size() >= limit) {
        std::printf(" <<<< Too many records in %s!\n", name.c_str());
        return;
      }
      lines.push_back(line);
    }
  } catch (const std::bad_alloc &) {
    std::printf(" <<<<< Not enough memory!\n");
  }
}

// Reads the index file; the number of lines kept, or -1 when it cannot be
// opened (after its message).
int get_contents() {
  const std::string name = g_path + "hlp0.txt";
  std::FILE *fp = std::fopen(name.c_str(), "r");
  if (!fp) {
    std::printf(" <<<< Cannot open file %s!\n", name.c_str());
    return -1;
  }
  read_lines(fp, name, g_index, kMaxIndex);
  std::fclose(fp);
  return static_cast<int>(g_index.size());
}

// Loads description file number n once. False when it cannot be opened.
bool get_file(int n) {
  Loaded &f = g_loaded[n];
  if (f.done) return true;
  const std::string name = g_path + kFiles[n];
  std::FILE *fp = std::fopen(name.c_str(), "r");
  if (!fp) {
    std::printf(" <<<< Cannot open file %s!\n", name.c_str());
    return false;
  }
  f.first = g_store.size();
  read_lines(fp, name, g_store, kMaxStore);
  f.last = g_store.size();
  std::fclose(fp);
  f.done = true;
  return true;
}

// ---------------------------------------------------------------------------
// Index lines, selection and lookup
// ---------------------------------------------------------------------------

// The routine name of an index line: its first 6 characters, cut at the
// first blank.
std::string routine_name(const std::string &line) {
  std::string name = line.substr(0, kNameLength);
  const size_t blank = name.find(' ');
  if (blank != std::string::npos) name.resize(blank);
  return name;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Adds a digit to a number that saturates at the largest int.
int add_digit(int number, char digit) {
  const int d = digit - '0';
  if (number > (INT_MAX - d) / 10) return INT_MAX;
  return number * 10 + d;
}

// The first integer after the first word of an index line (the description
// file's number); 0 when there is none.
int file_number(const std::string &line) {
  size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  while (i < line.size() && !is_space(line[i])) ++i;
  while (i < line.size() && is_space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int n = 0;
  bool digits = false;
  for (; i < line.size() && is_digit(line[i]); ++i) {
    n = add_digit(n, line[i]);
    digits = true;
  }
  if (!digits) return 0;
  return negative ? -n : n;
}

// Whether the category field of an index line (from column 13) lists cat:
// digits build a number, a comma closes it, other characters are skipped.
bool fndopt(const std::string &line, int cat) {
  int number = 0;
  for (size_t i = kFieldColumn; i < line.size(); ++i) {
    const char c = line[i];
    if (is_digit(c)) {
      number = add_digit(number, c);
    } else if (c == ',') {
      if (number == cat) return true;
      number = 0;
    }
  }
  return number == cat;
}

// Makes the selection of category cat; its size.
int get_items(int cat) {
  g_items.clear();
  for (size_t i = 0; i < g_index.size(); ++i) {
    if (cat == 0 || fndopt(g_index[i], cat)) g_items.push_back(i);
  }
  return static_cast<int>(g_items.size());
}

// The names of the selection.
std::vector<std::string> selected_names() {
  std::vector<std::string> names;
  for (size_t i : g_items) names.push_back(routine_name(g_index[i]));
  return names;
}

// The position in the index of the routine name in the selection, or -1.
long search_name(const std::string &name) {
  for (size_t i : g_items) {
    if (routine_name(g_index[i]) == name) return static_cast<long>(i);
  }
  return -1;
}

// The lines of a routine's block in its description file, loaded first:
// [*begin, *end) of the store. False when the file number is wrong (after
// "Syntax error in HLP0.TXT") or the file cannot be loaded; *found tells
// whether the block exists.
bool find_block(const std::string &line, const std::string &name, size_t *begin, size_t *end,
                bool *found) {
  const int n = file_number(line);
  if (n < 1 || n > 16) {
    std::printf("Syntax error in HLP0.TXT\n");
    return false;
  }
  if (!get_file(n)) return false;
  const Loaded &f = g_loaded[n];
  const std::string key = "Name: " + name;
  *found = false;
  for (size_t i = f.first; i < f.last; ++i) {
    const std::string &s = g_store[i];
    // The exact name: a longer name that begins with it is another routine.
    if (s.compare(0, key.size(), key) == 0 && (s.size() == key.size() || s[key.size()] == ' ')) {
      *begin = i;
      *found = true;
      break;
    }
  }
  if (!*found) return true;
  *end = *begin + 1;
  while (*end < f.last && g_store[*end].compare(0, 5, "Name:") != 0) ++*end;
  return true;
}

bool is_call_line(const std::string &s) {
  return s.compare(0, 12, "The call is:") == 0 || s.compare(0, 12, "         or:") == 0;
}
bool is_note_line(const std::string &s) { return s.compare(0, 4, "Note") == 0; }

// ---------------------------------------------------------------------------
// Terminal dialogue
// ---------------------------------------------------------------------------

// Reads a line from standard input; the end of the input ends the program.
std::string ask() {
  std::fflush(stdout);
  std::string line;
  if (!read_line(stdin, line)) {
    std::fflush(stdout);
    std::exit(0);
  }
  return line;
}

// Prints the usage box.
void prt_hdr() {
  std::printf("\n");
  for (const char *s : kHeader) std::printf("       %s\n", s);
  std::printf("\n");
}

// The number a menu answer holds, as a decimal integer after blanks, with
// an optional sign; false when it holds none.
bool menu_number(const std::string &line, int *value) {
  size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  if (i >= line.size() || !is_digit(line[i])) return false;
  int n = 0;
  for (; i < line.size() && is_digit(line[i]); ++i) n = add_digit(n, line[i]);
  *value = negative ? -n : n;
  return true;
}

// The category menu; the chosen category.
int get_sel() {
  int answer = 0;
  for (;;) {
    std::printf("                     Selection of Routines\n\n");
    for (int k = 1; k <= 15; ++k) {
      const int left = k - 1, right = k + 14;
      std::printf(" %2d: %-31s  %2d: %-31s\n", left,
                  left == 0 ? "No Selection" : kCategories[left + 1], right,
                  kCategories[right + 1]);
    }
    std::printf("\n Option: ");
    const std::string line = ask();
    menu_number(line, &answer);
    std::printf("\n");
    if (answer >= 0 && answer <= kMaxCategory) return answer;
    std::printf(" >>>> Not allowed option %d\n", answer);
  }
}

// Lists the names of the selection, 10 a row. The text typed at one of its
// prompts (never empty: an empty answer at the end ends the program).
std::string list_names() {
  const std::vector<std::string> names = selected_names();
  const size_t rows = (names.size() + 9) / 10;
  for (size_t row = 0; row < rows; ++row) {
    // Rows 23, 46, 69, ... wait for RETURN first.
    if ((row + 1) % 23 == 0) {
      std::printf("\nPress RETURN to continue ... or _Routine: ");
      const std::string line = ask();
      std::printf("\n");
      if (!line.empty()) return line;
      std::printf("\n");
    }
    for (size_t k = row * 10; k < names.size() && k < row * 10 + 10; ++k) {
      if (k == row * 10) {
        std::printf("\n%-6s", names[k].c_str());
      } else {
        std::printf("  %-6s", names[k].c_str());
      }
    }
  }
  std::printf("\n\n_Routine: ");
  const std::string line = ask();
  if (line.empty()) {
    std::fflush(stdout);
    std::exit(0);
  }
  return line;
}

// Prints the description of the routine of an index line.
void prt_text(const std::string &line) {
  const std::string name = routine_name(line);
  size_t begin = 0, end = 0;
  bool found = false;
  if (!find_block(line, name, &begin, &end, &found)) return;
  if (!found) {
    std::printf("Cannot find routine\n");
    return;
  }
  const std::string stars(64, '*');
  std::printf("\n\n     %s\n     %s %31s %28s\n     %s\n\n", stars.c_str(), "***", name.c_str(),
              "***", stars.c_str());
  int rows = 4;
  bool call = false;
  for (size_t i = begin + 1; i < end; ++i) {
    const std::string &s = g_store[i];
    if (is_call_line(s)) {
      std::printf("\n     %s\n", s.c_str());
      rows += 2;
      call = true;
    } else if (is_note_line(s)) {
      std::printf("\n     %s\n", s.c_str());
      rows += 2;
    } else {
      if (call && (s.empty() || s[0] != ' ')) {
        call = false;
        std::printf("\n");
        rows += 1;
      }
      rows += 1;
      if (rows > kPageRows) {
        std::printf("\n     Press RETURN to continue ... ");
        ask();
        std::printf("\n\n");
        rows = 0;
      }
      std::printf("     %s\n", s.c_str());
    }
  }
}

// Acts on a typed text; returns the next typed text when a listing asked
// for one, else "" (then the routine prompt follows).
std::string typed(const std::string &text) {
  const std::string kept = text.substr(0, kTypedLength);
  std::string name = kept;
  const size_t blank = kept.substr(0, kNameLength).find(' ');
  if (blank != std::string::npos) name.resize(blank);
  name = upper_ascii(name);
  if (name == "QUIT" || name == "Q") {
    std::fflush(stdout);
    std::exit(0);
  }
  if (kept.compare(0, 1, "=") == 0) {
    g_isel = get_sel();
    get_items(g_isel);
  }
  if (kept.compare(0, 1, "?") == 0 || kept.compare(0, 1, "=") == 0) return list_names();
  const long at = search_name(name);
  if (at < 0) {
    std::printf("     <<<< No description for %s!\n", name.c_str());
  } else {
    prt_text(g_index[static_cast<size_t>(at)]);
  }
  return "";
}

[[noreturn]] void korhlp_nw() {
  if (g_set.iinp == 0) {
    if (g_set.iverb == 1) {
      viewer::print_version("KORHLP");
    } else {
      prt_hdr();
    }
    std::fflush(stdout);
    std::exit(0);
  }
  std::string text = g_set.cname;
  for (;;) {
    std::string next = typed(text);
    while (!next.empty()) next = typed(next);
    std::printf("\n     _Routine: ");
    text = ask();
    if (text.empty()) {
      std::fflush(stdout);
      std::exit(0);
    }
  }
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

// The window text of a routine's description; false when there is none to
// show (the text area keeps its contents).
bool get_text(const std::string &name, std::string &text) {
  const long at = search_name(name);
  if (at < 0) {
    std::printf("     <<<< No description for %s!\n", name.c_str());
    std::fflush(stdout);
    return false;
  }
  size_t begin = 0, end = 0;
  bool found = false;
  const bool ok = find_block(g_index[static_cast<size_t>(at)], name, &begin, &end, &found);
  std::fflush(stdout);
  if (!ok || !found) return false;
  text = std::string(31, ' ') + name + "\n \n";
  bool call = false;
  for (size_t i = begin + 1; i < end; ++i) {
    const std::string &s = g_store[i];
    if (is_call_line(s)) {
      text += "\n" + s + "\n";
      call = true;
    } else if (is_note_line(s)) {
      text += "\n" + s + "\n";
    } else {
      if (call && (s.empty() || s[0] != ' ')) {
        call = false;
        text += "\n";
      }
      text += s + "\n";
    }
  }
  return true;
}

// Shows the description of a routine in the text area.
void show_text(const std::string &name) {
  std::string text;
  if (get_text(name, text)) XmTextSetString(g_text, const_cast<char *>(text.c_str()));
}

// A routine chosen in the list.
void liste_cb(Widget, XtPointer, XtPointer call) {
  const auto *cb = static_cast<XmListCallbackStruct *>(call);
  const int pos = cb->item_position;
  if (pos < 1 || pos > static_cast<int>(g_items.size())) return;
  show_text(routine_name(g_index[g_items[static_cast<size_t>(pos - 1)]]));
}

// An entry chosen in the category window: "Exit" closes it, another
// category becomes the current one.
void liste2_cb(Widget, XtPointer, XtPointer call) {
  const auto *cb = static_cast<XmListCallbackStruct *>(call);
  const int pos = cb->item_position;
  if (pos == 1) {
    XtDestroyWidget(g_catwin);
    g_catwin = nullptr;
    return;
  }
  const int cat = pos - 2;
  if (cat < 0 || cat > kMaxCategory - 1 || cat == g_isel) return;
  g_isel = cat;
  get_items(g_isel);
  viewer::set_list_items(g_shell, g_list, selected_names());
}

// "Select": opens the category window in the middle of the main window.
void select_cb(Widget, XtPointer client, XtPointer) {
  if (g_catwin) return;
  viewer::Shell &sh = *static_cast<viewer::Shell *>(client);
  const int w = sh.size.main_width, h = sh.size.main_height;
  const int height = h * 2 / 3;
  g_catwin =
      XtVaCreateWidget("swindow", xmScrolledWindowWidgetClass, sh.main, XmNx, (w - 250) / 2, XmNy,
                       (h - height) / 2, XmNwidth, 250, XmNheight, height, XmNscrollingPolicy,
                       XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED, nullptr);
  std::vector<XmString> items;
  for (const char *c : kCategories) items.push_back(viewer::make_string(c, sh.label));
  Arg args[5];
  int n = 0;
  XtSetArg(args[n], XmNselectionPolicy, XmSINGLE_SELECT);
  ++n;
  XtSetArg(args[n], XmNvisibleItemCount, static_cast<int>(items.size()));
  ++n;
  XtSetArg(args[n], XmNitems, items.data());
  ++n;
  XtSetArg(args[n], XmNitemCount, static_cast<int>(items.size()));
  ++n;
  if (sh.label.loaded) {
    XtSetArg(args[n], XmNfontList, sh.label.list);
    ++n;
  }
  Widget list = XmCreateList(g_catwin, const_cast<char *>("ListWidget"), args, n);
  for (XmString s : items) XmStringFree(s);
  XmListSelectPos(list, g_isel + 2, False);
  XtAddCallback(list, XmNsingleSelectionCallback, liste2_cb, nullptr);
  XtManageChild(list);
  XtManageChild(g_catwin);
}

// The list and the text of the window.
void fill(viewer::Shell &sh, Widget rc) {
  g_list = viewer::create_scrolled_list(sh, rc, selected_names(), 0, liste_cb);
  std::string text;
  if (g_set.iinp == 1) get_text(g_set.cname, text);
  g_text = viewer::create_scrolled_text(sh, rc, g_set, text);
}

}  // namespace

int main(int argc, char **argv) {
  if (viewer::scan_options(argc, argv, viewer::Extra::routine_name, g_set) != 0) return 1;
  if (!viewer::get_path("/hlp/", g_path)) return 1;
  const int lines = get_contents();
  if (lines < 0) return 1;
  if (lines == 0) {
    std::printf(" <<<< No records in %shlp0.txt!\n", g_path.c_str());
    return 1;
  }
  std::fflush(stdout);
  get_items(0);
  if (viewer::terminal_mode(g_set)) korhlp_nw();
  if (!viewer::open_display(g_shell, kProgram, argc, argv)) korhlp_nw();
  viewer::choose_layout(g_shell, g_set);
  viewer::create_application(g_shell, fill);
  viewer::run(g_shell);
}
