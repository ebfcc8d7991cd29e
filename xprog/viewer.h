// The window shell that the documentation viewers (korhlp, korman) and the
// driver front end share: the option scan, the choice between window and
// terminal, the display opened under the program's own name, the small or
// normal layout, fonts loaded by name with their font-list tags, the main
// window with its menu bar and framed work area (a list beside a read-only
// text), the help dialog and the version box.
//
// Each program describes itself once in a Program (name, sizes, fonts,
// usage lines, whether its menu bar has "Select") and keeps one Shell, which
// the shell routines fill and the callbacks receive as client data.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <functional>
#include <string>
#include <vector>

namespace viewer {

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------
// Settings from the command line.
struct Settings {
  int iverb = 0;      // 1 after "-v"
  int ismall = 0;     // 1 after "-s"
  int iwinop = 1;     // 0 after "-nw"
  int ifont = 0;      // 1 after "-F=font"
  std::string cfont;  // the font name as typed
  int iinp = 0;       // korhlp: 1 after a routine name
  std::string cname;  // korhlp: the routine name, its first 8 characters, upper case
  int iout = 0;       // korman: 1 after "-O=file"
  std::string cout;   // korman: the file name as typed
};

// The options a program accepts besides -v, -s, -nw and -F=.
enum class Extra {
  none,          // kordrv
  routine_name,  // korhlp: an argument that does not begin with "-"
  output_file,   // korman: "-O=file"
};

// Looks at argv[1] .. argv[argc - 1] in turn by their first four characters
// in upper case. Every argument that is not recognised prints
// "  <<<< Undefined parameter %s" and makes the result 1; the scan goes on.
int scan_options(int argc, char **argv, Extra extra, Settings &s);

// True when the terminal dialogue is to be used without trying the display.
inline bool terminal_mode(const Settings &s) { return s.iwinop == 0 || s.iverb == 1; }

// The directory of a viewer's files: the value of KORVAL followed by subdir
// ("/hlp/", "/man/"). False after "<<<< The environment KORVAL is not
// defined!" when KORVAL is not set.
bool get_path(const char *subdir, std::string &path);

// Prints the version box of a program ("KORHLP", "KORMAN") on standard
// output: "<NAME>, Version 6.2," in a frame of 56 "-".
void print_version(const char *upper_name);

// ---------------------------------------------------------------------------
// What each program brings
// ---------------------------------------------------------------------------
// Sizes in pixels; 0 for a main window that gets no size of its own.
struct Layout {
  int main_width;
  int main_height;
  int list_width;
  int text_width;
};

// Index 0 of the two-element arrays is the small layout, 1 the normal one.
struct Program {
  const char *name;           // "korhlp": application name and class, dialog title
  Layout layout[2];           // small, normal
  const char *label_font[2];  // font of the list and the menu buttons ("New_Font2")
  const char *text_font[2];   // default font of the text ("New_Font")
  const char *help_font;      // font of the help dialog's message
  const char *help_tag;       // its tag: "New_Font3" (viewers) or "New_Font1" (kordrv)
  const char *const *usage;   // the usage lines of the help dialog, joined as they stand
  int nusage;                 // their number
  XtCallbackProc select;      // activation of "Select"; nullptr: no "Select" button
};

// The font-list tags.
inline constexpr const char *kTextTag = "New_Font";
inline constexpr const char *kLabelTag = "New_Font2";

// A font loaded by name: its font list under its tag. A font that did not
// load keeps the default character set as tag and no font list, so that
// widgets keep the toolkit's default font.
struct Font {
  bool loaded = false;
  XmFontList list = nullptr;
  std::string tag = XmSTRING_DEFAULT_CHARSET;
};

// The state of one program's window.
struct Shell {
  const Program *prog = nullptr;
  XtAppContext app = nullptr;
  Display *display = nullptr;
  Widget top = nullptr;  // the application shell
  bool small = false;    // the small layout is in use
  Layout size = {0, 0, 0, 0};
  Font label, help, text;
  Widget main = nullptr, menu_bar = nullptr, help_button = nullptr;
  Widget frame = nullptr, row_column = nullptr;
  void *user = nullptr;  // for the program's own callbacks
};

// ---------------------------------------------------------------------------
// Display, layout and fonts
// ---------------------------------------------------------------------------
// The layout rule: small for a screen at most 800 pixels wide or after -s.
inline bool small_layout(int screen_width, int ismall) {
  return screen_width <= 800 || ismall == 1;
}

// Initialises the toolkit and opens the default display under the program's
// name (as application name and class, no option table), then creates the
// application shell of the same name and class. False when the display
// cannot be opened.
bool open_display(Shell &sh, const Program &prog, int &argc, char **argv);

// Chooses the layout from the default screen's width and -s, and loads the
// label font and the help font (neither is reported when missing).
void choose_layout(Shell &sh, const Settings &s);

// Loads the font name under tag into f; false when it does not exist.
bool load_font(Display *d, const char *name, const char *tag, Font &f);

// The text font: the -F= font (reported with " <<<< Font %s doesn't
// exist!" when it does not load), then the layout's default text font,
// "*terminal14*", "*Terminal*18*" and "*rom17*", until one loads.
void load_text_font(Shell &sh, const Settings &s);

// Gives w the font list of f when f loaded.
void give_font(Widget w, const Font &f);

// A compound string meant for font f (made with its tag).
XmString make_string(const char *text, const Font &f);

// The text of a compound string, whatever its tag ("" for nullptr).
std::string string_text(XmString s);

// ---------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------
// Builds main window, menu bar, frame and row-column, installs the frame as
// the main window's work area and lets fill create the list and the text
// in the row-column. Returns the main window.
Widget create_application(Shell &sh, const std::function<void(Shell &, Widget)> &fill);

Widget create_main_window(Shell &sh);
Widget create_menu_bar(Shell &sh, Widget parent);
Widget create_frame(Shell &sh, Widget parent);
Widget create_row_column(Shell &sh, Widget parent);

// The list "ListWidget" in a scrolled window "swindow" of the layout's list
// width: single selection, all items visible, the label font; selected is
// the position (from 1) of the item selected at the start, 0 for none. cb
// gets the single-selection callbacks with client data sh.
// look: the scrolled window's height (0: from the list), its scroll bars
// always shown, its border width.
struct ListLook {
  int height = 0;
  bool bars_always = false;
  int border = 0;
};
Widget create_scrolled_list(Shell &sh, Widget parent, const std::vector<std::string> &items,
                            int selected, XtCallbackProc cb, const ListLook &look = {});

// Replaces the items of a list made by create_scrolled_list.
void set_list_items(Shell &sh, Widget list, const std::vector<std::string> &items);

// The read-only text "stext" of the layout's text width, 73 columns, with
// the text font (loaded here) and the given first contents.
Widget create_scrolled_text(Shell &sh, Widget parent, const Settings &s, const std::string &text);

// Ends the program with status 0 (the "Quit" button); client data unused.
void quit_cb(Widget w, XtPointer client, XtPointer call);
// Creates and shows a help dialog (the "Help" button); client data: Shell.
void help_cb(Widget w, XtPointer client, XtPointer call);
// The message dialog "helpbox" with the program's usage lines and "Close".
Widget create_help(Shell &sh, Widget parent);

// Realises the application shell and runs the toolkit's main loop.
[[noreturn]] void run(Shell &sh);

}  // namespace viewer
