// Output selection by keyword, version names for output files, the files of
// the installation directory, the usage log and the end-of-run protocol box.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

constexpr float kVersion = 6.3f;
constexpr int kPatchLevel = 3;
constexpr int kNameCapacity = 60;  // characters of cflnam

// Keyword list of metafl and the device code of each entry (CONS is decided
// at the call).
const char kFormats[] =
    "VORM+CGM +KYOC+HPGL+HPA4+HPA3+HPA2+HPA1+CONS+TEKT+VT34+LN03+POST+PSCL+XWIN+XWI1+XWI2+XWI3+"
    "XWI4+XWI5+XWND+TIFF+IMAG+VIRT";
constexpr int kConsEntry = 9;
// Indexed by the position jqqind returns, counted from 1, so slot 0 is a filler. Order and length
// must match kFormats: LN03 is the 12th keyword and gives device 161. Slot 9 is never read, since
// kConsEntry is handled apart.
const int kCodes[25] = {0,   201, 211, 301, 401, 402, 403, 404, 405, 0,   151, 103, 161,
                        501, 502, 75,  75,  76,  77,  78,  79,  80,  601, 602, 603};

// Stays false when the log file cannot be opened, so the korlog call in korfin tries again after a
// failed one in korini.
bool g_logged = false;  // the usage line of this run was written (or the log is off)

bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Callers rely on this not returning: gfilnn has no return after it. The texts go through "%s", so
// a percent sign in a file name is printed as it is.
[[noreturn]] void stop(const char *line1, const std::string &line2) {
  std::printf("%s", line1);
  std::printf("%s", line2.c_str());
  std::fflush(stdout);
  std::exit(1);
}

// Local time, once per call.
std::tm local_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The last two decimal digits of a calendar field.
unsigned two_digits(int v) { return static_cast<unsigned>(v < 0 ? -v : v) % 100u; }

}  // namespace

void metafl(const char *cfmt) {
  if (jqqlev(0, 0, "metafl") != 0) return;
  g_ivray.iunmsg = 6;
  g_control.ifpmsg = stdout;

  char key[5];
  qqcopy(key, cfmt ? cfmt : "", 4);
  upstr(key);
  // MET1 to MET9 select the window device 80 without a look at the keyword table.
  if (std::strlen(key) == 4 && std::strncmp(key, "MET", 3) == 0 && key[3] >= '1' && key[3] <= '9') {
    g_ivray.idevic = 80;
  } else {
    const int k = jqqind(kFormats, 24, cfmt ? cfmt : "");
    // On an unknown keyword the device, cmetfl and imetfl keep their earlier values; only the
    // message unit has been reset.
    if (k == 0) return;
    g_ivray.idevic = k == kConsEntry ? (qqwchk() ? 80 : 101) : kCodes[k];
  }
  std::strcpy(g_control.cmetfl, key);
  g_ivray.imetfl = 1;
}

// Settles the name in place, so buf must hold kNameCapacity + 1 characters. A name not yet in use
// is left alone. For one in use, iflmod 1 deletes the old file, 2 ends the run, and any other
// value picks a version name.
void gfilnn(char *buf) {
  const std::string name = buf;
  if (!exists(name)) return;
  if (g_ivray.iflmod == 1) {
    std::remove(name.c_str());
    return;
  }
  if (g_ivray.iflmod == 2) {
    stop("<<<< STOP in KORINI <<<<\n", "File: " + name + " existiert!\n");
  }
  // Version names: directory, the base cut to 7 - digits characters, "_n",
  // then the extension (from the first point of the file name on).
  const size_t slash = name.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  // The search starts behind the last slash, so a point in a directory name is not taken for the
  // extension.
  const size_t point = name.find('.', start);
  const std::string dir = name.substr(0, start);
  const std::string base = name.substr(start, point == std::string::npos ? std::string::npos
                                                                         : point - start);
  const std::string ext = point == std::string::npos ? "" : name.substr(point);
  for (int n = 1; n <= 999; ++n) {
    const size_t digits = n < 10 ? 1 : (n < 100 ? 2 : 3);
    // The base and its suffix together stay within 8 characters: korval.met becomes korval_1.met,
    // then korva_10.met from n = 10 and korv_100.met from n = 100.
    const std::string cand = dir + base.substr(0, 7 - digits) + "_" + std::to_string(n) + ext;
    if (exists(cand)) continue;
    // The length counts the directory too, and is tested before the copy because the caller's
    // buffer ends there.
    if (cand.size() > static_cast<size_t>(kNameCapacity)) {
      stop("     <<<< STOP in KORINI <<<<\n",
           "     Versioned file name longer than 60 characters: " + cand + "\n");
    }
    std::memcpy(buf, cand.c_str(), cand.size() + 1);
    return;
  }
  stop("     <<<< STOP in KORINI <<<<\n", "     More than 999 file versions!\n");
}

// The caller closes the returned stream. Numbers outside 1 to 19 give null without a message.
FILE *sopnfl(int n) {
  const char *dir = std::getenv("KORVAL");
  if (!dir) {
    std::printf("<<<< The environment KORVAL is not defined!\n");
    return nullptr;
  }
  std::string path = dir;
  const char *mode;
  if (n >= 1 && n <= 17) {
    path += "/map/bdta" + std::to_string(n) + ".dat";
    mode = "rb";
  } else if (n == 18) {
    path += "/korval.log";
    mode = "a";
  } else if (n == 19) {
    path += "/device.dat";
    mode = "r";
  } else {
    return nullptr;
  }
  FILE *fp = std::fopen(path.c_str(), mode);
  // The usage log is optional, so a failure to open it is silent.
  if (!fp && n != 18) {
    FILE *msg = g_control.ifpmsg ? g_control.ifpmsg : stdout;
    std::fprintf(msg, " <<<< Warning: Open error in %s!\n", path.c_str());
  }
  return fp;
}

// Writes at most one line per run, however many plots are made. The tag "none" switches the log
// off, provided it comes before the line is written, thus before the first korini.
void korlog(const char *ctag) {
  if (g_logged) return;
  const char *tag = ctag ? ctag : "";
  if (std::strcmp(tag, "none") == 0) {
    g_logged = true;
    return;
  }
  FILE *fp = sopnfl(18);
  if (!fp) return;
  g_logged = true;
  // dddate and ddtime share no buffer, so both texts stay valid here.
  std::fprintf(fp, "%-12s %8s  %8s %4.1f  %s\n", gusrid(), dddate(), ddtime(),
               static_cast<double>(getver()), tag);
  std::fclose(fp);
}

void dprcol(int mode) {
  if (g_ivray.iunmsg == 0) return;
  FILE *msg = g_control.ifpmsg ? g_control.ifpmsg : stdout;

  char file[80];
  if (mode == 1) {
    // The 10 characters of the label and at most 48 of the name fill the 58 columns of the box
    // line, so a long name cannot shift the right border.
    std::snprintf(file, sizeof file, "Metafile: %.48s", g_control.cflnam);
  } else if (mode == 3) {
    std::snprintf(file, sizeof file, "Err-file: %.48s", qqgerr());
  } else {
    std::snprintf(file, sizeof file, "Metafile: ");
  }
  char vectors[16], warnings[16];
  std::snprintf(vectors, sizeof vectors, "%10d", g_ivray.nplvec);
  std::snprintf(warnings, sizeof warnings, "%8d", g_ivray.nwarns);
  dsblnk(vectors, 10);
  dsblnk(warnings, 8);

  const int level = getplv();
  // The patch level is shown as a letter: 3 gives 64 + 3 = 67, which is C in ASCII. Level 0 gives
  // a blank.
  const char patch[2] = {level > 0 ? static_cast<char>(64 + level) : ' ', '\0'};
  std::fprintf(msg, "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
  std::fprintf(msg, "\n <<                END OF KORVAL / VERSION %4.1f %s                <<",
               static_cast<double>(getver()), patch);
  std::fprintf(msg, "\n <<  Date    : %8s   Time    : %8s   Pageformat: %4s  <<", dddate(),
               ddtime(), g_control.cpagnm);
  std::fprintf(msg, "\n <<  Vectors : %-10s Warnings: %-8s   Fileformat: %4s  <<", vectors,
               warnings, g_control.cmetfl);
  std::fprintf(msg, "\n <<  %-58s  <<", file);
  std::fprintf(msg, "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n");
  std::fprintf(msg, "\n");
  std::fflush(msg);
}

// The user name of the log line: LOGNAME without control characters, or
// empty when it is not set.
const char *gusrid() {
  // The returned pointer refers to this string and holds only until the next call.
  static std::string user;
  user.clear();
  if (const char *s = std::getenv("LOGNAME")) {
    for (; *s; ++s) {
      // Without the cast, bytes above 127 would be negative where char is signed, and the test
      // would drop them.
      const unsigned char c = static_cast<unsigned char>(*s);
      if (c >= 32 && c != 127) user.push_back(*s);
    }
  }
  return user.c_str();
}

const char *dddate() {
  static char buf[9];
  const std::tm tm = local_now();
  // tm_mon counts from 0 and tm_year from 1900, so a year stored as 124 prints as 24. Two digits
  // per field keep the text at 8 characters, which fills buf with its terminator.
  std::snprintf(buf, sizeof buf, "%02u.%02u.%02u", two_digits(tm.tm_mday), two_digits(tm.tm_mon + 1),
                two_digits(tm.tm_year));
  return buf;
}

const char *ddtime() {
  static char buf[9];
  const std::tm tm = local_now();
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", two_digits(tm.tm_hour), two_digits(tm.tm_min),
                two_digits(tm.tm_sec));
  return buf;
}

float getver() { return kVersion; }
int getplv() { return kPatchLevel; }
