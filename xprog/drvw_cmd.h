// kordrv, the window front end of the plot-file driver: the settings of a
// run, the file kinds, the device list and the command lines of the
// programs it starts. The window itself lives in drvw_unx.cpp; these parts
// need no display, so that tests can reach them directly.
#pragma once

#include <string>
#include <vector>

namespace kordrv {

// The capacities of the names, as the started programs take them.
inline constexpr size_t kNameMax = 60;   // file names
inline constexpr size_t kDeviceMax = 6;  // device keywords
inline constexpr size_t kEntryMax = 40;  // device list entries (display only)

// The settings of a run: set by the start-up code and the callbacks, read
// when a command line is built.
struct Run {
  std::string cdev = "CONS";  // device keyword chosen in the device list
  std::string cvlt = "Defa";  // colour-table keyword; "Defa": the default table
  std::string cfil;           // the chosen file, with its directory
  std::string cout;           // conversion file name (iout = 1)
  int iout = 0;
  std::string cvfile;  // colour table file name, checked (iclrtb = 1)
  int iclrtb = 0;
  int istat = 0;         // DELETE
  int irevsc = 0;        // REVERSE
  int ibacks = 0;        // Backing Store
  int irotmd = 0;        // 0 automatic, 1 rotate, 2 no rotation
  float xsclfc = 1.0f;   // scaling factor
  int npage1 = 1;        // starting page
  int npages = 100;      // number of pages
  int nxwin = 0;         // window size in pixels, 0: not given
  int nywin = 0;
};

// The kinds of file found from the first bytes (chkfil).
enum Kind {
  kUnreadable = 0,
  kVormix = 201,
  kCgm = 211,
  kPrescribe = 301,
  kHpgl = 401,
  kPostScript = 501,
  kGif = 701,
  kTiff = 801,
  kImage = 901,
};
// Kinds up to this one are plot files for the plot-file driver.
inline constexpr int kLastPlotKind = 700;

// The kind of a file from its first bytes: 0 when it cannot be opened or is
// empty.
int chkfil(const std::string &file);

// The programs that kordrv starts.
enum class Target { kordrv_nw, korhpj, korgif, kortif, korimg };
const char *target_name(Target t);

// The program for a file kind and a device keyword: korhpj for the device
// keywords beginning with "HPJ" or "FX0", kordrv_nw for other plot files,
// the image tools for GIF, TIFF and image files.
Target target_of(int kind, const std::string &cdev);

// The device keyword of a device-list entry: the entry up to its first
// blank (refused later when longer than 6 characters).
std::string device_keyword(const std::string &entry);

// The device list: the two screen entries, the first lines of the device
// records of device.dat (as many as there are, each cut to 40 characters for
// the list) and the eight conversion entries.
std::vector<std::string> get_items();

// The colour-table list and the keyword of each entry.
extern const char *const kColourItems[9];
std::string colour_keyword(const std::string &item);

// The file masks of the nine format toggles (index 0 to 8).
const char *getmaske(int index);

// Why the run cannot start as the user chose it, for a warning dialog; ""
// when it can. A name longer than its field, a device keyword longer than 6
// characters, and a device keyword or file name that the target program
// would take as one of its options are refused.
std::string refusal(const Run &r, Target t);

// The command line of the program that handles the chosen file of the given
// kind; every outside name quoted for the shell.
std::string command(const Run &r, int kind);

// The pass-through command: kordrv_nw with kordrv's own arguments, exactly
// as given.
std::string pass_through(int argc, char **argv);

// The start-up decision from the arguments (their first four characters in
// upper case): "-NW..." turns the window off, "-S..." asks for the small
// layout. The window is used only without arguments or with the single
// argument that asked for the small layout.
struct Start {
  int iwinop = 1;
  int ismall = 0;
  bool window = false;
};
Start getlis(int argc, char **argv);

// Runs a command through the shell and waits for it; the status as
// std::system gives it (-1 when no shell could be started).
int run_shell(const std::string &cmd);

// A text for a status of run_shell that is not success; "" for success.
std::string status_text(const std::string &program, int status);

}  // namespace kordrv
