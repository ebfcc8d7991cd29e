// kormov: plays a sequence of "!Bitmap" image files in one window of the
// library. The list file names one image file a line; the window takes the
// size and colour mode of the first image, and the selected images are
// loaded into it one after the other, paced to a number of images per
// second when asked. The program sleeps between images (on a monotonic
// clock), so that a slow rate costs no processor time.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgframe.h"
#include "korval.h"
#include "mov_all.h"
#include "toolframe.h"
#include "devices/window.h"

namespace kormov {

namespace {

// Index of RAIN among the colour table names. It is the starting value of nclrtb, and drvfil
// compares against it to leave out the setvlt call.
constexpr int kRain = 1;
// Four characters each, since getlis compares them with the first four characters of an argument
// in capitals.
const char *const kDevices[8] = {"XWIN", "XWI1", "XWI2", "XWI3", "XWI4", "XWI5", "XWND", "CONS"};

const char *const kHelp[28] = {
    "******************************************************************",
    "                           K O R M O V                            ",
    "                                                                  ",
    " KORMOV displays a sequence of image files.                       ",
    "                                                                  ",
    " Command:   kormov  filename[.mov]  [device]  [vlt]  [options]    ",
    "                                                                  ",
    " filename   is the name of a  data file  where the  filenames of  ",
    "            the images are stored (1 line for each filename).     ",
    "            The images must be created with the routine  RIMAGE.  ",
    "                                                                  ",
    " device     is the device name and can have the values  CONS and  ",
    "            XWIN. The default value is CONS.                      ",
    "                                                                  ",
    " vlt        defines the colour table and can have the values:     ",
    "            SMALL,  RAIN,  SPEC,  GREY, RRAIN,  RSPEC and RGREY.  ",
    "            The default colour table is RAIN.                     ",
    "                                                                  ",
    " options    is an optional  field of  keywords:                   ",
    " -f#        defines the number of displayed  images per second.   ",
    "            The default value is 0. (max. speed).                 ",
    " -i#        defines the step between images. The default is: -i1  ",
    " -n#        defines the maximal number of images  to be plotted.  ",
    "            The default value is 0 (no limit).                    ",
    " -r         exchanges the colours black and white.                ",
    " -s#        defines the starting image.      The default is: -s1  ",
    " -v         Prints the program version and author.                ",
    "******************************************************************"};

void help() {
  std::printf("\n");
  for (int i = 0; i < 28; ++i) {
    // The text stops after 22 lines until RETURN is pressed. At the end of the input fgets fails
    // at once and the remaining lines follow without a wait.
    if (i == 22) {
      std::printf("\nPress RETURN to continue ... ");
      std::fflush(stdout);
      char line[80];
      if (!std::fgets(line, sizeof line, stdin)) line[0] = '\0';
      std::printf("\n");
    }
    std::printf("  /**%s**/\n", kHelp[i]);
  }
}

// Settings of one run: getlis fills them from the command line, get_names fills cnames, and drvfil
// reads them. nstart counts list lines from 1, npict 0 means no limit, and nclrtb is either an
// index of a named table or -1 for the table held in vlt.
struct Mov {
  std::string cfil;
  std::vector<std::string> cnames;
  std::string ctype = "CONS";
  int idev = 0, irevsc = 0, ivers = 0;
  int nstart = 1, nstep = 1, npict = 0;
  int ifreq = 0;
  double xfreq = 0.0;
  int nclrtb = kRain, iclrtb = 0;
  std::string cvlt = "RAIN";
  ColourTable vlt{};
};

// A number written right after an option letter; false after qqgval's
// syntax-error message.
bool option_value(const std::string &arg, double &v) {
  // The number starts after the dash and the letter, so "-f25" hands "25" to qqgval. The callers
  // pass arguments of at least two characters, which keeps the offset within the string or on its
  // terminator.
  v = 0.0;
  return qqgval(arg.c_str() + 2, &v, 1) == 0;
}

// -n, -s and -i: rounded counts from lo on (lo 0 for -n, 1 for the others).
bool count_value(const std::string &arg, int lo, const char *name, int &out) {
  double v;
  if (!option_value(arg, v)) return false;
  // The range is tested before the casts, so neither cast can overflow an int; the order of the
  // conditions matters. With lo 1, 0.4 rounds to 0 and is refused, while 0.5 rounds to 1 and is
  // taken; with lo 0, 0.4 is accepted as 0.
  if (!std::isfinite(v) || v <= -0.1 || v > 1.0e9 || static_cast<int>(v + 0.5) < lo) {
    std::printf("  <<<< Not allowed value %f for %s\n", v, name);
    return false;
  }
  out = static_cast<int>(v + 0.5);
  return true;
}

// Returns 0 when all arguments are usable, else 1. It goes on after a bad argument, so one run
// reports every mistake, and the caller must not use the settings after a 1.
int getlis(Mov &m, int argc, char **argv) {
  int err = 0;
  bool have_list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string key = upper_ascii(arg.substr(0, 4));
    if (arg[0] == '-') {
      // Only the first letter after the dash selects the option, in either case, so "-version"
      // acts like "-v". A lone dash becomes a blank and ends in the default branch.
      const char c = arg.size() > 1 ? static_cast<char>(key[1]) : ' ';
      double v;
      switch (c) {
        case 'V':
          m.ivers = 1;
          break;
        case 'R':
          m.irevsc = 1;
          break;
        case 'F':
          if (!option_value(arg, v)) {
            err = 1;
          } else if (!std::isfinite(v) || v < 0.0 || v > 1.0e6) {
            std::printf("  <<<< Not allowed value -f %f\n", v);
            err = 1;
          } else {
            m.xfreq = v;
            // ifreq switches the pacing on. It stays 0 for a rate of 0, which keeps drvfil from
            // dividing by zero when it forms the period.
            m.ifreq = v > 0.0 ? 1 : 0;
          }
          break;
        case 'N':
          if (!count_value(arg, 0, "-n", m.npict)) err = 1;
          break;
        case 'S':
          if (!count_value(arg, 1, "-s", m.nstart)) err = 1;
          break;
        case 'I':
          if (!count_value(arg, 1, "-I", m.nstep)) err = 1;
          break;
        default:
          std::printf("  <<<< Undefined option %s\n", arg.c_str());
          err = 1;
          break;
      }
      continue;
    }
    // The first argument without a dash is the list file, even if it spells a device or a table;
    // names of those kinds are recognised only after it.
    if (!have_list) {
      m.cfil = arg;
      have_list = true;
      continue;
    }
    // Table and device names are matched by their first four characters, so "xwindow" selects
    // XWIN. When several tables are given the last one counts, because each sets nclrtb anew.
    int table = -1, device = -1;
    for (int t = 0; t < 8; ++t) {
      if (key == kColourTables[t]) table = t;
      if (key == kDevices[t]) device = t;
    }
    if (table >= 0) {
      m.nclrtb = table;
      m.iclrtb = 1;
      m.cvlt = kColourTables[table];
    } else if (device >= 0) {
      m.ctype = kDevices[device];
      m.idev = 1;
    } else if (key.compare(0, 2, "V=") == 0) {
      // The text after "V=" comes from arg and not from key, which is cut to four characters and
      // in capitals.
      if (qqsvlt(arg.c_str() + 2, m.vlt) != 0) {
        err = 1;
      } else {
        m.nclrtb = -1;
        m.iclrtb = 1;
      }
    } else {
      std::printf("  <<<< Undefined parameter %s\n", arg.c_str());
      err = 1;
    }
  }
  if (have_list) {
    default_extension(m.cfil, ".mov");
    // Checked after the extension has been added, so a name given without one must leave room for
    // it.
    if (m.cfil.size() > imgtool::kNameMax) {
      std::printf("  <<<< The file name %s is longer than 60 characters!\n", m.cfil.c_str());
      err = 1;
    }
  }
  return err;
}

// The time of a monotonic clock in seconds.
double zeit() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1.0e9;
}

// Sleeps until the monotonic clock reaches t.
void sleep_until(double t) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(t);
  // The whole seconds go to tv_sec and the fraction to tv_nsec: 12.25 gives 12 and 250000000.
  ts.tv_nsec = static_cast<long>((t - static_cast<double>(ts.tv_sec)) * 1.0e9);
  // A tv_nsec of a full second is invalid, clock_nanosleep would refuse it on every call, and the
  // loop below would never end.
  if (ts.tv_nsec >= 1000000000L) ts.tv_nsec = 999999999L;
  // A signal can end the sleep early. The time is absolute, so calling again waits only for the
  // remainder, and a time already past returns at once.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

// Plays the list; 0, or 1 after a message.
int drvfil(Mov &m) {
  if (m.cnames.empty()) {
    std::printf(" <<<< There are no image files in %s!\n", m.cfil.c_str());
    return 1;
  }
  imgtool::ImageHeader h;
  const std::string &first = m.cnames[0];
  // The first image is checked before the window is set up, because its header supplies the size
  // and colour mode. A bad first image therefore ends the run even if -s starts further down the
  // list, whereas a bad later one is only skipped.
  switch (imgtool::read_image_header(first, h)) {
    case imgtool::HeaderCheck::ok:
      break;
    case imgtool::HeaderCheck::no_file:
      std::printf(" <<<< Can't open file %s\n", first.c_str());
      return 1;
    case imgtool::HeaderCheck::not_image:
    case imgtool::HeaderCheck::damaged:
    case imgtool::HeaderCheck::too_short:
      std::printf(" <<<< The fileformat is not IMAGE in %s\n", first.c_str());
      return 1;
  }
  if (!qqwchk()) {
    std::printf(" <<<< X-Window display cannot be opened!\n");
    return 1;
  }
  if (h.colour_mode == 1) clrmod("full");
  if (h.colour_mode == 2) clrmod("cont");
  if (m.nclrtb == -1) myvlt(m.vlt.xred, m.vlt.xgreen, m.vlt.xblue, m.vlt.nentry);
  winsiz(h.width, h.height);
  metafl(m.ctype.c_str());
  korlog("mov");
  korini();
  // A table given with "V=" has nclrtb -1 and was already passed to myvlt above, so only named
  // tables other than RAIN are set here.
  if (m.nclrtb >= 0 && m.nclrtb != kRain) setvlt(m.cvlt.c_str());
  if (m.irevsc == 1) revscr();

  const long long nnames = static_cast<long long>(m.cnames.size());
  long long last = nnames;
  // Last list position to visit, counted from 1: with nstart 3 and npict 5 it is 7, or the end of
  // a shorter list. A start beyond the end leaves the loop without a pass.
  if (m.npict != 0) last = std::min(nnames, static_cast<long long>(m.nstart) + m.npict - 1);
  const double period = m.ifreq == 1 ? 1.0 / m.xfreq : 0.0;
  double start = zeit();
  int status = 0;
  for (long long n = m.nstart; n <= last; n += m.nstep) {
    const std::string &name = m.cnames[static_cast<size_t>(n - 1)];
    const int opt = 1;
    int ierr = 0;
    qqwfil(name.c_str(), &opt, &ierr);
    if (ierr == 1) {
      std::printf(" <<<< Can't open file %s\n", name.c_str());
      status = 1;
      // Skips the pacing as well, so an image that cannot be loaded costs no waiting time; the
      // failure is kept in status for the return value.
      continue;
    }
    if (ierr == 3) {
      std::printf(" <<<< Fileformat is not IMAGE in %s\n", name.c_str());
      status = 1;
      continue;
    }
    if (ierr == 2) {
      std::printf(" <<<< Not enough memory\n");
      std::fflush(stdout);
      std::exit(1);
    }
    if (m.ifreq == 1) {
      // The wait covers what loading has left of the period: at 4 images per second the period is
      // 0.25 s, and a load of 0.1 s is followed by a sleep of 0.15 s. Taking start afresh
      // afterwards means that a slow image delays the following ones instead of making them rush
      // to catch up.
      sleep_until(start + period);
      start = zeit();
    }
  }
  unit(0);
  korfin();
  return status;
}

}  // namespace

// Returns 0 when every line was taken, 1 when lines were skipped or the list was cut off, and 2
// when the file cannot be opened. With 1 the names gathered so far are still usable.
int get_names(const std::string &file, std::vector<std::string> &names) {
  names.clear();
  std::FILE *fp = std::fopen(file.c_str(), "r");
  if (!fp) {
    std::printf(" >>>> File error in %s\n", file.c_str());
    return 2;
  }
  int status = 0;
  std::string line;
  int lineno = 0;
  for (;;) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
      any = true;
      if (c == '\n') break;
      // A line is kept up to one character past the limit: enough to know
      // that it is too long.
      if (line.size() <= imgtool::kNameMax) line += static_cast<char>(c);
    }
    // Nothing was read, not even a newline, so this is the end of the file. A last line without a
    // newline still counts, and a blank line enters the list as an empty name and takes up a
    // position.
    if (!any) break;
    ++lineno;
    if (line.size() > imgtool::kNameMax) {
      std::printf(" <<<< Line %d of %s is longer than 60 characters: it is skipped!\n", lineno,
                  file.c_str());
      status = 1;
      continue;
    }
    // Tested only when a further name has been read, so a list of exactly kMaxNames entries passes
    // without the message.
    if (names.size() >= kMaxNames) {
      std::printf(" <<<< Too many entries in %s!\n", file.c_str());
      status = 1;
      break;
    }
    names.push_back(line);
  }
  std::fclose(fp);
  return status;
}

int kormov_main(int argc, char **argv) {
  if (argc < 2) {
    help();
    return 0;
  }
  jqqlev(0, 3, "KORMOV");
  Mov m;
  if (getlis(m, argc, argv) != 0) return 1;
  int status = 0;
  if (m.cfil.empty()) {
    // Without a list file the call is valid only for -v, which then just prints the version.
    if (m.ivers == 0) {
      std::printf("  <<<< The input file is missing!\n");
      return 1;
    }
  } else {
    status = get_names(m.cfil, m.cnames);
    // Status 2 means there is no list to play. A 1 from skipped lines does not stop the playing,
    // and it survives a successful drvfil, so the exit code still reports it.
    if (status != 2 && drvfil(m) != 0) status = 1;
    status = status != 0 ? 1 : 0;
  }
  if (m.ivers == 1) prtver("KORMOV");
  std::fflush(stdout);
  return status;
}

}  // namespace kormov

#ifndef KORMOV_NO_MAIN
// Left out when KORMOV_NO_MAIN is defined, so that a program with its own main can call
// kormov_main.
int main(int argc, char **argv) { return kormov::kormov_main(argc, argv); }
#endif
