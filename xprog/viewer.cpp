// The viewers' window shell: option scan, display, layout, fonts, the main
// window with menu bar, frame and row-column, the list and text areas, the
// help dialog and the version box.
//
// No locale is ever set (neither setlocale nor a toolkit language
// procedure): the texts shown are in the C locale, so numbers keep their
// "." and every byte of a help or manual file stands for one character.
#include "viewer.h"

#include <Xm/CascadeB.h>
#include <Xm/Frame.h>
#include <Xm/List.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolframe.h"

namespace viewer {

namespace {

// The fallbacks of the text font after the layout's default.
const char *const kTextFallbacks[] = {"*terminal14*", "*Terminal*18*", "*rom17*"};

}  // namespace

void give_font(Widget w, const Font &f) {
  if (f.loaded) XtVaSetValues(w, XmNfontList, f.list, nullptr);
}

// ---------------------------------------------------------------------------
// Command line, installation directory, version box
// ---------------------------------------------------------------------------

int scan_options(int argc, char **argv, Extra extra, Settings &s) {
  // The result only records that something was unrecognised: it never stops the scan, so one call
  // reports each bad argument and still stores the valid settings. An option given twice keeps its
  // last value.
  int result = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The key serves only for matching. Values are cut from arg, since key is upper-cased and ends
    // after four characters: "-f=fixed" gives the key "-F=F" but the font name "fixed". An empty
    // argument gives an empty key, which matches no option.
    const std::string key = upper_ascii(arg.substr(0, 4));
    // Two characters decide here, so "-v", "-V" and "-verbose" all count as the same option; "-nw"
    // and the options with a value compare three.
    if (key.compare(0, 2, "-V") == 0) {
      s.iverb = 1;
    } else if (key.compare(0, 2, "-S") == 0) {
      s.ismall = 1;
    } else if (key.compare(0, 3, "-NW") == 0) {
      s.iwinop = 0;
    } else if (key.compare(0, 3, "-F=") == 0) {
      s.ifont = 1;
      s.cfont = arg.substr(3);
    } else if (extra == Extra::output_file && key.compare(0, 3, "-O=") == 0) {
      s.iout = 1;
      s.cout = arg.substr(3);
    } else if (extra == Extra::routine_name && (arg.empty() || arg[0] != '-')) {
      // An empty argument also lands here and sets iinp with an empty name. A second name replaces
      // the first.
      s.iinp = 1;
      s.cname = upper_ascii(arg.substr(0, 8));
    } else {
      std::printf("  <<<< Undefined parameter %s\n", arg.c_str());
      result = 1;
    }
  }
  return result;
}

bool get_path(const char *subdir, std::string &path) {
  const char *env = std::getenv("KORVAL");
  if (!env) {
    std::printf("<<<< The environment KORVAL is not defined!\n");
    return false;
  }
  // The parts are joined without a separator, so subdir has to bring its own slashes: "/opt/kor"
  // and "/hlp/" give "/opt/kor/hlp/". When the variable is not set, path keeps its old value.
  path = std::string(env) + subdir;
  return true;
}

void print_version(const char *upper_name) {
  prtbox(std::string(upper_name) + ", Version 6.2,");
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// Display, layout and fonts
// ---------------------------------------------------------------------------

bool open_display(Shell &sh, const Program &prog, int &argc, char **argv) {
  // Only the pointer is kept. The Program must outlive the Shell, because layouts, fonts, usage
  // lines and the "Select" callback are read through it later.
  sh.prog = &prog;
  XtToolkitInitialize();
  sh.app = XtCreateApplicationContext();
  // The toolkit takes the options it knows out of argv and lowers argc, which is why argc is a
  // reference: whatever reads the arguments afterwards sees only the rest.
  sh.display = XtOpenDisplay(sh.app, nullptr, prog.name, prog.name, nullptr, 0, &argc, argv);
  if (!sh.display) return false;
  sh.top =
      XtVaAppCreateShell(prog.name, prog.name, applicationShellWidgetClass, sh.display, nullptr);
  return sh.top != nullptr;
}

// Needs the display from open_display, and must run before any widget is created: the create
// routines read sh.size and the fonts as they find them.
void choose_layout(Shell &sh, const Settings &s) {
  const int width = DisplayWidth(sh.display, DefaultScreen(sh.display));
  sh.small = small_layout(width, s.ismall);
  // Index into the two-element arrays of Program: a screen 800 pixels wide gives 0, one of 1280
  // gives 1 unless -s was typed.
  const int k = sh.small ? 0 : 1;
  sh.size = sh.prog->layout[k];
  load_font(sh.display, sh.prog->label_font[k], kLabelTag, sh.label);
  load_font(sh.display, sh.prog->help_font, sh.prog->help_tag, sh.help);
}

// On failure f is left untouched, so a caller can try the next name with the same Font.
bool load_font(Display *d, const char *name, const char *tag, Font &f) {
  XFontStruct *fs = XLoadQueryFont(d, name);
  if (!fs) return false;
  XmFontListEntry entry =
      XmFontListEntryCreate(const_cast<char *>(tag), XmFONT_IS_FONT, static_cast<XtPointer>(fs));
  if (!entry) return false;
  // Appending to a null list creates a new one. The list takes a copy of the entry, so the entry
  // is freed next, while fs stays open because the list refers to it.
  f.list = XmFontListAppendEntry(nullptr, entry);
  XmFontListEntryFree(&entry);
  f.loaded = f.list != nullptr;
  // The tag changes only together with a usable list. Strings made for a font that did not load
  // thus keep the default tag and still match the widget's default font.
  if (f.loaded) f.tag = tag;
  return f.loaded;
}

// Depends on sh.small, so choose_layout comes first. If no name loads, sh.text stays unloaded and
// the text widget keeps its default font.
void load_text_font(Shell &sh, const Settings &s) {
  if (s.ifont == 1) {
    if (load_font(sh.display, s.cfont.c_str(), kTextTag, sh.text)) return;
    std::printf(" <<<< Font %s doesn't exist!\n", s.cfont.c_str());
    std::fflush(stdout);
  }
  if (load_font(sh.display, sh.prog->text_font[sh.small ? 0 : 1], kTextTag, sh.text)) return;
  for (const char *name : kTextFallbacks) {
    if (load_font(sh.display, name, kTextTag, sh.text)) return;
  }
}

XmString make_string(const char *text, const Font &f) {
  // The LtoR variant turns each "\n" into a line separator, so "a\nb" shows as two lines. The tag
  // must be the one in the widget's font list for that font to be used. The caller frees the
  // result with XmStringFree.
  return XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(f.tag.c_str()));
}

std::string string_text(XmString s) {
  if (!s) return "";
  // With no tag given and XmOUTPUT_ALL, segments of all tags are returned. The buffer belongs to
  // the caller, hence the copy into out before XtFree, which accepts null.
  char *t = static_cast<char *>(
      XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string out = t ? t : "";
  XtFree(t);
  return out;
}

// ---------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------

Widget create_application(Shell &sh, const std::function<void(Shell &, Widget)> &fill) {
  // Parents come before children: menu bar and frame hang below the main window, the row-column
  // below the frame. fill runs last, when its parent exists; an empty fill is allowed.
  Widget main = create_main_window(sh);
  create_menu_bar(sh, main);
  create_frame(sh, main);
  create_row_column(sh, sh.frame);
  XmMainWindowSetAreas(main, sh.menu_bar, nullptr, nullptr, nullptr, sh.frame);
  if (fill) fill(sh, sh.row_column);
  return main;
}

Widget create_main_window(Shell &sh) {
  Arg args[2];
  int n = 0;
  // With a width of 0 no arguments are passed, height included, and the main window takes its size
  // from its contents.
  if (sh.size.main_width > 0) {
    XtSetArg(args[n], XmNwidth, sh.size.main_width);
    ++n;
    XtSetArg(args[n], XmNheight, sh.size.main_height);
    ++n;
  }
  sh.main = XmCreateMainWindow(sh.top, const_cast<char *>("main"), args, n);
  XtManageChild(sh.main);
  return sh.main;
}

Widget create_menu_bar(Shell &sh, Widget parent) {
  sh.menu_bar = XmCreateMenuBar(parent, const_cast<char *>("menu_bar"), nullptr, 0);
  XtManageChild(sh.menu_bar);

  // The pane is not managed here; it pops up through the cascade button that names it as its
  // submenu.
  Widget pane = XmCreatePulldownMenu(sh.menu_bar, const_cast<char *>("menu_pane"), nullptr, 0);
  // label serves as both widget name and visible text. The widget copies the compound string, so
  // it can be freed at once.
  auto button = [&](WidgetClass cls, Widget parent_w, const char *label) {
    XmString s = make_string(label, sh.label);
    Widget b = XtVaCreateManagedWidget(label, cls, parent_w, XmNlabelString, s, nullptr);
    XmStringFree(s);
    give_font(b, sh.label);
    return b;
  };
  Widget quit = button(xmPushButtonWidgetClass, pane, "Quit");
  XtAddCallback(quit, XmNactivateCallback, quit_cb, &sh);

  Widget exit = button(xmCascadeButtonWidgetClass, sh.menu_bar, "Exit");
  XtVaSetValues(exit, XmNsubMenuId, pane, nullptr);

  if (sh.prog->select) {
    Widget select = button(xmCascadeButtonWidgetClass, sh.menu_bar, "Select");
    XtAddCallback(select, XmNactivateCallback, sh.prog->select, &sh);
  }

  sh.help_button = button(xmCascadeButtonWidgetClass, sh.menu_bar, "Help");
  XtAddCallback(sh.help_button, XmNactivateCallback, help_cb, &sh);
  // The menu bar places this button apart from the others, at its far end.
  XtVaSetValues(sh.menu_bar, XmNmenuHelpWidget, sh.help_button, nullptr);
  return sh.menu_bar;
}

Widget create_frame(Shell &sh, Widget parent) {
  sh.frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, parent, XmNmarginWidth, 2,
                                     XmNmarginHeight, 2, XmNshadowThickness, 1, XmNshadowType,
                                     XmSHADOW_OUT, nullptr);
  return sh.frame;
}

Widget create_row_column(Shell &sh, Widget parent) {
  sh.row_column = XtVaCreateManagedWidget("row_column", xmRowColumnWidgetClass, parent,
                                          XmNorientation, XmHORIZONTAL, nullptr);
  return sh.row_column;
}

namespace {

// The items as compound strings of the label font; the caller frees them.
std::vector<XmString> make_items(Shell &sh, const std::vector<std::string> &items) {
  std::vector<XmString> out;
  out.reserve(items.size());
  for (const std::string &s : items) out.push_back(make_string(s.c_str(), sh.label));
  return out;
}

void free_items(std::vector<XmString> &items) {
  for (XmString s : items) XmStringFree(s);
  items.clear();
}

// A visible item count for n items: the toolkit wants at least one.
int visible_count(size_t n) { return n == 0 ? 1 : static_cast<int>(n); }

}  // namespace

Widget create_scrolled_list(Shell &sh, Widget parent, const std::vector<std::string> &items,
                            int selected, XtCallbackProc cb, const ListLook &look) {
  // Room for the four fixed arguments and the optional height; a further argument needs a larger
  // array.
  Arg sargs[5];
  int ns = 0;
  XtSetArg(sargs[ns], XmNwidth, sh.size.list_width);
  ++ns;
  XtSetArg(sargs[ns], XmNscrollingPolicy, XmAUTOMATIC);
  ++ns;
  XtSetArg(sargs[ns], XmNscrollBarDisplayPolicy,
           look.bars_always ? static_cast<int>(XmSTATIC) : static_cast<int>(XmAS_NEEDED));
  ++ns;
  XtSetArg(sargs[ns], XmNborderWidth, look.border);
  ++ns;
  if (look.height > 0) {
    XtSetArg(sargs[ns], XmNheight, look.height);
    ++ns;
  }
  Widget sw = XmCreateScrolledWindow(parent, const_cast<char *>("swindow"), sargs, ns);
  XtManageChild(sw);
  std::vector<XmString> strings = make_items(sh, items);
  Arg args[5];
  int n = 0;
  XtSetArg(args[n], XmNselectionPolicy, XmSINGLE_SELECT);
  ++n;
  // The list is made as tall as its contents and the outer window does the scrolling: 40 items
  // give 40 rows, an empty list gives 1.
  XtSetArg(args[n], XmNvisibleItemCount, visible_count(strings.size()));
  ++n;
  XtSetArg(args[n], XmNitems, strings.empty() ? nullptr : strings.data());
  ++n;
  XtSetArg(args[n], XmNitemCount, static_cast<int>(strings.size()));
  ++n;
  if (sh.label.loaded) {
    XtSetArg(args[n], XmNfontList, sh.label.list);
    ++n;
  }
  Widget list = XmCreateList(sw, const_cast<char *>("ListWidget"), args, n);
  // The list widget has copied the items by now, so the strings may go.
  free_items(strings);
  // Positions count from 1; with 5 items, 0 or 6 selects nothing. False keeps the initial
  // selection from calling the callback.
  if (selected > 0 && selected <= static_cast<int>(items.size()))
    XmListSelectPos(list, selected, False);
  if (cb) XtAddCallback(list, XmNsingleSelectionCallback, cb, &sh);
  XtManageChild(list);

  // The scroll bars, where there are any, are tab groups of their own.
  Widget hbar = nullptr, vbar = nullptr;
  XtVaGetValues(sw, XmNhorizontalScrollBar, &hbar, XmNverticalScrollBar, &vbar, nullptr);
  if (hbar) XmAddTabGroup(hbar);
  if (vbar) XmAddTabGroup(vbar);
  return list;
}

void set_list_items(Shell &sh, Widget list, const std::vector<std::string> &items) {
  XmListDeleteAllItems(list);
  std::vector<XmString> strings = make_items(sh, items);
  // Position 0 appends at the end, which keeps the order of items.
  if (!strings.empty()) XmListAddItems(list, strings.data(), static_cast<int>(strings.size()), 0);
  free_items(strings);
  // The row count has to follow the new items, since the outer window scrolls over the list's full
  // height.
  XtVaSetValues(list, XmNvisibleItemCount, visible_count(items.size()), nullptr);
}

Widget create_scrolled_text(Shell &sh, Widget parent, const Settings &s, const std::string &text) {
  load_text_font(sh, s);
  Arg args[8];
  int n = 0;
  XtSetArg(args[n], XmNwidth, sh.size.text_width);
  ++n;
  XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT);
  ++n;
  XtSetArg(args[n], XmNeditable, False);
  ++n;
  XtSetArg(args[n], XmNcolumns, 73);
  ++n;
  XtSetArg(args[n], XmNcursorPositionVisible, False);
  ++n;
  XtSetArg(args[n], XmNvalue, text.c_str());
  ++n;
  if (sh.text.loaded) {
    XtSetArg(args[n], XmNfontList, sh.text.list);
    ++n;
  }
  // The widget returned is the text itself; the scrolled window around it is its parent.
  Widget w = XmCreateScrolledText(parent, const_cast<char *>("stext"), args, n);
  XtManageChild(w);
  return w;
}

void quit_cb(Widget, XtPointer, XtPointer) {
  std::fflush(stdout);
  std::exit(0);
}

void help_cb(Widget, XtPointer client, XtPointer) {
  Shell &sh = *static_cast<Shell *>(client);
  // Managing the dialog is what pops it up. Its parent is the button stored by create_menu_bar.
  XtManageChild(create_help(sh, sh.help_button));
}

Widget create_help(Shell &sh, Widget parent) {
  std::string usage;
  // Nothing is put between the usage lines, so each must carry its own "\n": "a\n" and "b" show as
  // two lines, "a" and "b" as "ab".
  for (int i = 0; i < sh.prog->nusage; ++i) usage += sh.prog->usage[i];
  XmString title = XmStringCreateLocalized(const_cast<char *>(sh.prog->name));
  XmString close = XmStringCreateLocalized(const_cast<char *>("Close"));
  XmString message = make_string(usage.c_str(), sh.help);
  Arg args[3];
  int n = 0;
  XtSetArg(args[n], XmNdialogTitle, title);
  ++n;
  XtSetArg(args[n], XmNokLabelString, close);
  ++n;
  XtSetArg(args[n], XmNmessageString, message);
  ++n;
  Widget box = XmCreateMessageDialog(parent, const_cast<char *>("helpbox"), args, n);
  XmStringFree(title);
  XmStringFree(close);
  XmStringFree(message);
  // A message box comes with OK, Cancel and Help. Only OK stays, relabelled "Close", and pressing
  // it takes the dialog down by the toolkit's default.
  XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
  XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
  // The message string carries the help font's tag, so its label needs the matching font list.
  give_font(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL), sh.help);
  return box;
}

void run(Shell &sh) {
  // Windows come into being here, so the widgets should be built before this call.
  XtRealizeWidget(sh.top);
  XtAppMainLoop(sh.app);
  // Reached only if the main loop returns; it keeps the promise of [[noreturn]].
  std::exit(0);
}

}  // namespace viewer
