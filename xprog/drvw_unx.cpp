// kordrv: the window front end of the plot-file driver.
//
// In one Motif window the user picks a file through a file selection box, a
// device, a colour table and the options of a run; on confirmation kordrv
// finds the file's kind from its first bytes and runs the program that
// handles it (kordrv_nw or korhpj for plot files, korgif, kortif or korimg
// for images) through the shell, every outside name quoted. It draws
// nothing itself. With arguments, or without a display, it hands its
// arguments to kordrv_nw.
#include "drvw_cmd.h"

#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "toolframe.h"
#include "viewer.h"

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------
namespace {

using namespace kordrv;

// Each entry carries its own line break, and kProgram takes the number of entries from the array
// size, so a line can be added here without changing a count elsewhere.
const char *const kUsage[] = {"The program KORDRV sends a plotfile to a device.\n \n",
                              "Command:  kordrv   [filename] [device] [options]\n \n",
                              "filename  is the name of the plotfile.\n",
                              "device    is the device name.\n",
                              "options   is an optional field of keywords:\n",
                              "  -nw     tells  KORDRV not to use the interface\n",
                              "          to X.\n",
                              "  -s      defines smaller X11 fonts.\n",
                              "  -v      displays  program version  and author."};

// The main window gets no size of its own; both lists are 180 pixels wide.
const viewer::Program kProgram = {
    "kordrv",
    {{0, 0, 180, 0}, {0, 0, 180, 0}},
    {"*-Helvetica-Bold-R-Normal--12*1", "*-Helvetica-Bold-R-Normal--14*1"},
    {"*-Helvetica-Bold-R-Normal--12*1", "*-Helvetica-Bold-R-Normal--14*1"},
    "*Terminal-Bold-R-Normal--14*1",
    "New_Font1",
    kUsage,
    static_cast<int>(sizeof kUsage / sizeof kUsage[0]),
    nullptr};

constexpr int kColumnWidth = 350;  // nwwin1: the first column and the format box

// The start values of Run must match what the window first shows: toggles off, rotation 0,
// starting page 1. Building the widgets writes nothing here. The list, toggle and rotation
// callbacks store at once, while the scales and text fields are read in FileSelectionOK.
Run g_run;
viewer::Shell g_shell;
// Filled in main before the window is built. ListeCB turns a list position into an index of this
// vector, so its order must stay that of the displayed list.
std::vector<std::string> g_items;
// These handles are set in fill and stay null until then. The callbacks that use them run on user
// events, after the whole window exists.
Widget g_fsb = nullptr;
Widget g_cout = nullptr, g_cvfile = nullptr;
Widget g_xwin = nullptr, g_ywin = nullptr, g_page1 = nullptr, g_pages = nullptr, g_scale = nullptr;

// The warning dialog "kordrv" on the file selection box with OK only.
void CreateMessage(Widget parent, const std::string &text) {
  XmString title = XmStringCreateLocalized(const_cast<char *>("kordrv"));
  XmString msg = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
  Arg args[3];
  int n = 0;
  XtSetArg(args[n], XmNdialogTitle, title);
  ++n;
  XtSetArg(args[n], XmNmessageString, msg);
  ++n;
  XtSetArg(args[n], XmNdialogType, XmDIALOG_WARNING);
  ++n;
  Widget box = XmCreateMessageDialog(parent, const_cast<char *>("kordrv"), args, n);
  // The dialog keeps its own copies of both strings, so they are released here as soon as it
  // exists.
  XmStringFree(title);
  XmStringFree(msg);
  XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
  XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
  // Each message builds a new dialog, so OK destroys it instead of just hiding it; otherwise the
  // dialogs would pile up over a long session.
  XtAddCallback(box, XmNokCallback, [](Widget w, XtPointer, XtPointer) { XtDestroyWidget(w); },
                nullptr);
  XtManageChild(box);
}

int scale_value(Widget w) {
  // A scale holds a plain integer whatever decimal places it displays: the scaling factor shown as
  // 1.50 is returned as 150.
  int v = 0;
  XmScaleGetValue(w, &v);
  return v;
}

// The text of a field, without trailing blanks; "" when it holds only blanks.
std::string field_text(Widget w) {
  // The toolkit returns an allocated copy, so it goes into a std::string before XtFree releases
  // it.
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  delblk(s);
  return s.find_first_not_of(' ') == std::string::npos ? "" : s;
}

// Checks the file, then collects the fields into g_run, then asks refusal, and starts the program
// last. Any failure shows a dialog and returns, leaving g_run partly updated; that does no harm to
// the next confirmation, which sets the same fields again from the widgets.
void FileSelectionOK(Widget, XtPointer, XtPointer call) {
  auto *cbs = static_cast<XmFileSelectionBoxCallbackStruct *>(call);
  char *value = nullptr;
  // XmStringUnparse allocates the plain text, which is released with XtFree below. Without a
  // selection value stays null and the name becomes empty, which the next test reports.
  if (cbs && cbs->value) value = static_cast<char *>(XmStringUnparse(
                             cbs->value, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                             XmOUTPUT_ALL));
  g_run.cfil = value ? value : "";
  XtFree(value);
  // A name ending in "/" is a directory with no file chosen in it.
  if (g_run.cfil.empty() || g_run.cfil.back() == '/') {
    CreateMessage(g_fsb, "Can't open file!");
    return;
  }
  if (g_run.cfil.size() > kNameMax) {
    CreateMessage(g_fsb, "The file name is longer than 60 characters!");
    return;
  }
  // The kind comes from the contents at each confirmation, not from the File Format toggles, which
  // change just the listing. An empty file also counts as unreadable and gives the same message as
  // one that cannot be opened.
  const int kind = chkfil(g_run.cfil);
  if (kind == kUnreadable) {
    CreateMessage(g_fsb, "Can't open file!");
    return;
  }
  // The scale runs from 0 to 200 in hundredths: 125 becomes 1.25 and is sent as "S=1.250000". The
  // start value 100 gives exactly 1.0, for which command leaves the option out.
  g_run.xsclfc = static_cast<float>(scale_value(g_scale) / 100.0);
  g_run.npage1 = scale_value(g_page1);
  g_run.npages = scale_value(g_pages);
  // 0 means not given, and command writes "WS=" when both sizes are nonzero: 640 and 480 give
  // "WS=640,480", while 640 and 0 give nothing.
  g_run.nxwin = scale_value(g_xwin);
  g_run.nywin = scale_value(g_ywin);

  // An empty field withdraws a name given at an earlier confirmation.
  const std::string vfile = field_text(g_cvfile);
  g_run.iclrtb = 0;
  g_run.cvfile.clear();
  if (!vfile.empty()) {
    if (vfile.size() > kNameMax) {
      CreateMessage(g_fsb, "The colour table file name is longer than 60 characters!");
      return;
    }
    // The table is read here just for the result code, so that a bad file is reported before a
    // program starts. The contents are dropped; the started program receives the name.
    ColourTable table;
    const int r = qqsvlt(vfile.c_str(), table);
    if (r == 1) {
      CreateMessage(g_fsb, "Can't open Colour Table File!");
      return;
    }
    if (r == 2) {
      CreateMessage(g_fsb, "Too many records in Colour Table File!");
      return;
    }
    // Set after all checks have passed, so iclrtb = 1 implies a nonempty name of at most 60
    // characters. command then sends "V=" with this file and ignores the keyword chosen in the
    // colour list.
    g_run.iclrtb = 1;
    g_run.cvfile = vfile;
  }
  // The length of the conversion name is not tested here but in refusal, which must therefore run
  // before command.
  g_run.cout = field_text(g_cout);
  g_run.iout = g_run.cout.empty() ? 0 : 1;

  // The kind decides before the device: a GIF file goes to korgif even with an "HPJ" device, and
  // the device keyword matters for the remaining kinds alone.
  const Target t = target_of(kind, g_run.cdev);
  const std::string why = refusal(g_run, t);
  if (!why.empty()) {
    CreateMessage(g_fsb, why);
    return;
  }
  // run_shell waits for the program, so the window handles no events until it ends. Exit status 0
  // gives an empty text and no dialog; 127 is reported as a program that could not be started.
  const std::string text = status_text(target_name(t), run_shell(command(g_run, kind)));
  if (!text.empty()) CreateMessage(g_fsb, text);
}

// Cancel ends the whole program with status 0, since the file selection box is part of the main
// window and not a dialog of its own.
void FileSelectionCA(Widget, XtPointer, XtPointer) {
  std::fflush(stdout);
  std::exit(0);
}

void ListeCB(Widget, XtPointer, XtPointer call) {
  auto *cbs = static_cast<XmListCallbackStruct *>(call);
  // List positions count from 1. Position 2 gives index 1, "XWIN   (Small window)", from which
  // device_keyword takes "XWIN".
  const int k = cbs->item_position - 1;
  if (k >= 0 && k < static_cast<int>(g_items.size())) g_run.cdev = device_keyword(g_items[k]);
}

void Liste2CB(Widget, XtPointer, XtPointer call) {
  auto *cbs = static_cast<XmListCallbackStruct *>(call);
  const int k = cbs->item_position - 1;
  // The keyword is the first four characters: "RAINBOW" gives "RAIN". "Default" gives "Defa",
  // which command recognises and does not send.
  if (k >= 0 && k < 9) g_run.cvlt = colour_keyword(kColourItems[k]);
}

void ToggleCB(Widget, XtPointer client, XtPointer call) {
  // The client data is the address of an int in g_run, so one callback serves several toggles. The
  // address stays valid because g_run lives as long as the program.
  auto *cbs = static_cast<XmToggleButtonCallbackStruct *>(call);
  *static_cast<int *>(client) = cbs->set ? 1 : 0;
}

void RadioBoxCB(Widget, XtPointer client, XtPointer call) {
  auto *cbs = static_cast<XmToggleButtonCallbackStruct *>(call);
  // A change of choice calls this twice, for the toggle going off and for the one coming on; the
  // test lets just the second one store its index.
  if (cbs->set) g_run.irotmd = static_cast<int>(reinterpret_cast<intptr_t>(client));
}

void RadioBox2CB(Widget, XtPointer client, XtPointer call) {
  auto *cbs = static_cast<XmToggleButtonCallbackStruct *>(call);
  // The toggle that goes off is ignored, as in RadioBoxCB. The index of the other selects the
  // mask, so the labels in fill must keep the order of getmaske: index 2 is "CGM" and "*.cgm".
  if (!cbs->set) return;
  XmString mask = XmStringCreateLocalized(
      const_cast<char *>(getmaske(static_cast<int>(reinterpret_cast<intptr_t>(client)))));
  // The pattern keeps the directory the box is showing.
  XtVaSetValues(g_fsb, XmNpattern, mask, nullptr);
  XmStringFree(mask);
}

// A label of the label font.
Widget CreateLabel(Widget parent, const char *text, int margin_top) {
  XmString s = viewer::make_string(text, g_shell.label);
  Widget w = XtVaCreateManagedWidget("Label", xmLabelWidgetClass, parent, XmNlabelString, s,
                                     XmNmarginTop, margin_top, nullptr);
  XmStringFree(s);
  viewer::give_font(w, g_shell.label);
  return w;
}

Widget CreateToggle(Widget parent, const char *text, bool set, int margin_top) {
  XmString s = viewer::make_string(text, g_shell.label);
  Widget w = XtVaCreateManagedWidget("Toggle", xmToggleButtonWidgetClass, parent, XmNlabelString,
                                     s, XmNset, set ? True : False, XmNmarginTop, margin_top,
                                     nullptr);
  XmStringFree(s);
  viewer::give_font(w, g_shell.label);
  return w;
}

Widget CreateScale(Widget parent, const char *title, int lo, int hi, int start, int decimals) {
  // The limits and the start value are integers, and decimals just places the point in the
  // display: 0 to 200 with 2 decimals shows as 0.00 to 2.00.
  XmString s = viewer::make_string(title, g_shell.label);
  Widget w = XtVaCreateManagedWidget(
      "TextField", xmScaleWidgetClass, parent, XmNtitleString, s, XmNorientation, XmHORIZONTAL,
      XmNminimum, lo, XmNmaximum, hi, XmNvalue, start, XmNdecimalPoints, decimals, XmNshowValue,
      True, nullptr);
  XmStringFree(s);
  viewer::give_font(w, g_shell.label);
  return w;
}

Widget CreateTextField(Widget parent) {
  Widget w = XtVaCreateManagedWidget("TextField", xmTextFieldWidgetClass, parent, nullptr);
  viewer::give_font(w, g_shell.label);
  return w;
}

Widget CreateRowColumn(Widget form, Widget left) {
  Arg args[8];
  int n = 0;
  XtSetArg(args[n], XmNorientation, XmVERTICAL);
  ++n;
  // Otherwise a vertical RowColumn would force the left and right margins of its labels and
  // toggles to a common value.
  XtSetArg(args[n], XmNadjustMargin, False);
  ++n;
  XtSetArg(args[n], XmNtopAttachment, XmATTACH_FORM);
  ++n;
  // The columns are chained from left to right: one with a left neighbour starts 20 pixels beside
  // it, while the first is tied to the form and has a fixed width.
  if (left) {
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_WIDGET);
    ++n;
    XtSetArg(args[n], XmNleftWidget, left);
    ++n;
    XtSetArg(args[n], XmNleftOffset, 20);
    ++n;
  } else {
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM);
    ++n;
    XtSetArg(args[n], XmNwidth, kColumnWidth);
    ++n;
  }
  Widget w = XmCreateRowColumn(form, const_cast<char *>("row_column"), args, n);
  XtManageChild(w);
  return w;
}

// A radio box of toggles with client data 0, 1, ...; the first one set.
Widget CreateRadioBox(Widget parent, const std::vector<const char *> &labels, int columns,
                      XtCallbackProc cb) {
  Arg args[4];
  int n = 0;
  if (columns > 1) {
    XtSetArg(args[n], XmNwidth, kColumnWidth);
    ++n;
    XtSetArg(args[n], XmNorientation, XmHORIZONTAL);
    ++n;
    // With horizontal orientation this number counts rows, so nine labels and a value of 3 give
    // three rows of three.
    XtSetArg(args[n], XmNnumColumns, columns);
    ++n;
  }
  Widget box = XmCreateRadioBox(parent, const_cast<char *>("RadioBox"), args, n);
  for (size_t i = 0; i < labels.size(); ++i) {
    // Presetting the first toggle does not call cb, so the state behind it must already be that of
    // index 0, as irotmd = 0 and the mask getmaske(0) are.
    Widget t = CreateToggle(box, labels[i], i == 0, 0);
    XtAddCallback(t, XmNvalueChangedCallback, cb,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(i)));
  }
  XtManageChild(box);
  return box;
}

Widget CreateFileSelection(Widget parent) {
  XmString pattern = XmStringCreateLocalized(const_cast<char *>(getmaske(0)));
  Arg args[5];
  int n = 0;
  XtSetArg(args[n], XmNpattern, pattern);
  ++n;
  XtSetArg(args[n], XmNdefaultPosition, False);
  ++n;
  XtSetArg(args[n], XmNborderWidth, 1);
  ++n;
  XtSetArg(args[n], XmNmarginTop, 30);
  ++n;
  Widget fsb = XmCreateFileSelectionBox(parent, const_cast<char *>("kordrv"), args, n);
  XmStringFree(pattern);
  XtUnmanageChild(XmFileSelectionBoxGetChild(fsb, XmDIALOG_HELP_BUTTON));
  for (unsigned char child :
       {XmDIALOG_CANCEL_BUTTON, XmDIALOG_OK_BUTTON, XmDIALOG_APPLY_BUTTON, XmDIALOG_FILTER_LABEL,
        XmDIALOG_FILTER_TEXT, XmDIALOG_LIST, XmDIALOG_DIR_LIST, XmDIALOG_LIST_LABEL,
        XmDIALOG_DIR_LIST_LABEL, XmDIALOG_SELECTION_LABEL, XmDIALOG_TEXT}) {
    // A child that the box does not have comes back as null and is skipped.
    if (Widget w = XmFileSelectionBoxGetChild(fsb, child)) viewer::give_font(w, g_shell.label);
  }
  XtAddCallback(fsb, XmNokCallback, FileSelectionOK, nullptr);
  XtAddCallback(fsb, XmNcancelCallback, FileSelectionCA, nullptr);
  XtManageChild(fsb);
  return fsb;
}

// Needs g_items filled and the layout chosen beforehand. The columns must be made in this order,
// because each one is attached to the one before.
void fill(Widget form) {
  const viewer::ListLook look = {g_shell.small ? 120 : 150, true, 1};

  Widget c1 = CreateRowColumn(form, nullptr);
  CreateLabel(c1, "File Format", 0);
  CreateRadioBox(c1,
                 {"KORVAL", "VORMIX", "CGM", "HPGL", "PostScript", "Kyocera", "GIF", "TIFF",
                  "Image"},
                 3, RadioBox2CB);
  g_fsb = CreateFileSelection(c1);

  Widget c2 = CreateRowColumn(form, c1);
  CreateLabel(c2, "Device", 0);
  viewer::create_scrolled_list(g_shell, c2, g_items, 1, ListeCB, look);
  CreateLabel(c2, "Conversion File", 15);
  g_cout = CreateTextField(c2);
  g_xwin = CreateScale(c2, "Window Size (X)", 0, 1280, 0, 0);
  g_page1 = CreateScale(c2, "Starting Page", 1, 100, 1, 0);
  XtAddCallback(CreateToggle(c2, "DELETE", false, 15), XmNvalueChangedCallback, ToggleCB,
                &g_run.istat);
  XtAddCallback(CreateToggle(c2, "REVERSE", false, 0), XmNvalueChangedCallback, ToggleCB,
                &g_run.irevsc);
  XtAddCallback(CreateToggle(c2, "Backing Store", false, 0), XmNvalueChangedCallback, ToggleCB,
                &g_run.ibacks);
  // Starts at 100, shown as 1.00, which is no scaling.
  g_scale = CreateScale(c2, "Scaling Factor", 0, 200, 100, 2);

  Widget c3 = CreateRowColumn(form, c2);
  CreateLabel(c3, "Colour Table", 0);
  viewer::create_scrolled_list(g_shell, c3,
                               std::vector<std::string>(kColourItems, kColourItems + 9), 1,
                               Liste2CB, look);
  CreateLabel(c3, "Colour Table File", 10);
  g_cvfile = CreateTextField(c3);
  g_ywin = CreateScale(c3, "Window Size (Y)", 0, 1280, 0, 0);
  g_pages = CreateScale(c3, "Number of Pages", 1, 100, 100, 0);
  CreateLabel(c3, "Rotation", 15);
  // The order of the labels gives the values of irotmd: 0 automatic, 1 rotate, 2 no rotation.
  CreateRadioBox(c3, {"AUTOMATIC", "ROTATE", "NOROTATE"}, 1, RadioBoxCB);
}

Widget CreateApplication(viewer::Shell &sh) {
  Widget main = viewer::create_main_window(sh);
  viewer::create_menu_bar(sh, main);
  viewer::create_frame(sh, main);
  Widget form = XtVaCreateManagedWidget("Form", xmFormWidgetClass, sh.frame, nullptr);
  // The null arguments stand for the command window and the two scroll bars, which this window
  // does not use.
  XmMainWindowSetAreas(main, sh.menu_bar, nullptr, nullptr, nullptr, sh.frame);
  fill(form);
  return main;
}

}  // namespace

int main(int argc, char **argv) {
  const Start start = getlis(argc, argv);
  if (!start.window) {
    const int status = run_shell(pass_through(argc, argv));
    // The program's own exit code is not passed on: 0 stays 0, and a code such as 3, or an end by
    // a signal, becomes 1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
  }
  // The toolkit is shown the program name alone, so it does not interpret "-s"; argc itself stays
  // unchanged for pass_through.
  int xargc = 1;
  if (!viewer::open_display(g_shell, kProgram, xargc, argv)) {
    // The small window was asked for and cannot be had; kordrv_nw would
    // take "-s" for a file name.
    if (start.ismall == 1) {
      std::printf(" <<<< The display cannot be opened: the window of kordrv needs one!\n");
      return 1;
    }
    // Reached just when kordrv was called without arguments, because the one argument that
    // start.window allows has set ismall and returned above.
    const int status = run_shell(pass_through(argc, argv));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
  }
  viewer::Settings set;
  set.ismall = start.ismall;
  // Must come before CreateApplication, since the widgets take their fonts and list sizes from
  // g_shell while they are being built.
  viewer::choose_layout(g_shell, set);
  g_items = get_items();
  std::fflush(stdout);
  CreateApplication(g_shell);
  viewer::run(g_shell);
}
