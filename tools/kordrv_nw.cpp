// kordrv_nw: the plot-file driver. It takes one plot file of the library,
// finds its format from its first bytes, resolves the device through the
// built-in table or device.dat, and then prints the file unchanged, re-plots
// it through the library (a window, a terminal, another file format, or a
// file for a printer that it then prints), or, for the device NONE, only
// removes it.
//
// Nothing is lost on a failure: a "created" message, a print command and the
// removal of the input or of the temporary printer file follow only a
// complete output and a print command that exited with status 0. The exit
// status is 0 after the job and 1 after any error.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel.h"
#include "kordrv_nw.h"
#include "toolframe.h"

namespace kordrv {
namespace {

constexpr size_t kNameMax = 60;   // characters of a file name
constexpr size_t kDeviceMax = 6;  // characters of a device name

// Searched in this order by exact comparison.
const DeviceCode kDevices[24] = {
    {"NONE", -1},  {"CONS", 101}, {"VT34", 103}, {"XWIN", 75},  {"XWI1", 75},  {"XWI2", 76},
    {"XWI3", 77},  {"XWI4", 78},  {"XWI5", 79},  {"XWND", 80},  {"VORM", 201}, {"CGM", 211},
    {"KYOC", 301}, {"HPGL", 401}, {"HPA4", 402}, {"HPA3", 403}, {"HPA2", 404}, {"HPA1", 405},
    {"TEKT", 151}, {"LN03", 161}, {"POST", 501}, {"PSCL", 502}, {"TIFF", 601}, {"IMAG", 602}};

// Code of a built-in device name, or 0 when it is none.
int builtin(const std::string &name) { return device_code(kDevices, 24, name); }

// A value of a number option, checked before any rounding: NaN, infinities
// and values outside [lo, hi] fail.
bool in_range(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The single number of an option value (qqgval with one number); false
// after qqgval's syntax-error message, so that no range message follows it.
bool one_value(const char *text, double &v) {
  v = 0.0;
  return qqgval(text, &v, 1) == 0;
}

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------
int getlis(Driver &d, int argc, char **argv) {
  int err = 0;
  int npos = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string key = upper_ascii(arg.substr(0, 4));
    auto is = [&](const char *k) { return key.compare(0, std::strlen(k), k) == 0; };
    auto value = [&](const char *k) { return arg.substr(std::strlen(k)); };
    int table = -1;
    for (int t = 0; t < 8; ++t) {
      if (is(kColourTables[t])) {
        table = t;
        break;
      }
    }
    if (is("-V")) {
      d.ivers = 1;
    } else if (is("-NW")) {
      d.iwinop = 0;
    } else if (is("-BS")) {
      d.ibacks = 1;
    } else if (is("DEL")) {
      d.istat = 1;
    } else if (is("KEE")) {
      d.istat = 0;
    } else if (is("REV")) {
      d.irevsc = 1;
    } else if (is("ROT")) {
      d.irotmd = 1;
    } else if (is("NOR")) {
      d.irotmd = 2;
    } else if (is("FUL")) {
      d.isclmd = 1;
    } else if (table >= 0) {
      d.nclrtb = table;
      d.iclrtb = 1;
    } else if (is("WS=")) {
      double v[2];
      if (qqgval(value("WS=").c_str(), v, 2) != 0) {
        err = 1;
      } else if (!in_range(v[0], 1.0, 1.0e5) || !in_range(v[1], 1.0, 1.0e5)) {
        std::printf(" <<<< Not allowed window size %s\n", value("WS=").c_str());
        err = 1;
      } else {
        d.nwwind = static_cast<int>(v[0] + 0.5);
        d.nhwind = static_cast<int>(v[1] + 0.5);
        d.iwind = 1;
      }
    } else if (is("F=")) {
      const std::string f = value("F=");
      if (f.empty() || f.size() > kNameMax) {
        std::printf(" <<<< Not allowed output file name '%s' (1 to 60 characters)!\n", f.c_str());
        err = 1;
      } else {
        d.cout = f;
        d.iout = 1;
      }
    } else if (is("S=")) {
      double v;
      if (!one_value(value("S=").c_str(), v)) {
        err = 1;
      } else if (!(v > 0.0) || !in_range(v, 0.0, 1000.0)) {
        std::printf(" <<<< Not allowed scaling factor %f\n", v);
        err = 1;
      } else {
        d.xsclfc = static_cast<float>(v);
      }
    } else if (is("P=")) {
      double v;
      if (!one_value(value("P=").c_str(), v)) {
        err = 1;
      } else if (!(v > 0.0) || !in_range(v, 0.0, 1.0e9)) {
        std::printf(" <<<< Not allowed starting page %f\n", v);
        err = 1;
      } else {
        d.npage1 = static_cast<int>(v + 0.5);
      }
    } else if (is("N=")) {
      double v;
      if (!one_value(value("N=").c_str(), v)) {
        err = 1;
      } else if (!(v > -0.0001) || !in_range(v, -0.0001, 1.0e9)) {
        std::printf(" <<<< Not allowed number of pages %f\n", v);
        err = 1;
      } else {
        d.npages = static_cast<int>(v + 0.5);
      }
    } else if (is("V=")) {
      if (qqsvlt(value("V=").c_str(), d.vlt) != 0) {
        err = 1;
      } else {
        d.nclrtb = -1;
        d.iclrtb = 1;
      }
    } else if (npos == 0) {
      d.cfil = arg;
      d.iinp = 1;
      ++npos;
    } else if (npos == 1) {
      if (arg.size() > kDeviceMax) {
        std::printf(" <<<< The device name %s is longer than %zu characters!\n", arg.c_str(),
                    kDeviceMax);
        err = 1;
      }
      d.cdev = upper_ascii(arg);
      d.idev = 1;
      ++npos;
    } else {
      std::printf(" >>>> Not allowed parameter %s in KORDRV!\n", arg.c_str());
      return 1;
    }
  }
  if (d.nclrtb >= 0) d.cvlt = kColourTables[d.nclrtb];
  if (d.iinp == 1) {
    default_extension(d.cfil);
    if (d.cfil.size() > kNameMax) {
      std::printf(" <<<< The file name %s is longer than 60 characters!\n", d.cfil.c_str());
      err = 1;
    }
  }
  return err;
}

// ---------------------------------------------------------------------------
// Format detection
// ---------------------------------------------------------------------------
// An image size word of a PostScript image file, or 0 when it is none.
int pixels(const std::string &w) {
  const double v = std::strtod(w.c_str(), nullptr);
  return in_range(v, 1.0, 1.0e5) ? static_cast<int>(v + 0.5) : 0;
}

int chkfil(Driver &d) {
  struct stat st;
  std::FILE *fp = nullptr;
  if (::stat(d.cfil.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    fp = std::fopen(d.cfil.c_str(), "rb");
  }
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", d.cfil.c_str());
    return 0;
  }
  unsigned char head[80];
  const size_t got = std::fread(head, 1, sizeof head, fp);
  std::fclose(fp);
  if (got >= 2 && head[0] == 0 && head[1] == 0x21) return kCgm;
  fp = std::fopen(d.cfil.c_str(), "r");
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", d.cfil.c_str());
    return 0;
  }
  char line[80];
  int code = 0;
  if (!std::fgets(line, sizeof line, fp)) {
    std::printf(" <<<< %s is empty!\n", d.cfil.c_str());
  } else {
    code = text_format(line);
  }
  if (code == kPostScript) {
    // The image files of the image tools: the display size, "scale", the
    // image size and the matrix on one line, then the image operator.
    for (int i = 0; i < 10 && std::fgets(line, sizeof line, fp); ++i) {
      if (std::strstr(line, "scale") && std::strchr(line, '[')) {
        d.nwidth = pixels(nth_word(line, 4));
        d.nheight = pixels(nth_word(line, 5));
      }
      if (std::strstr(line, "colorimage")) {
        d.ipsimg = 1;
        break;
      }
      if (std::strstr(line, "image")) {
        d.ipsimg = 2;
        break;
      }
    }
  }
  std::fclose(fp);
  return code;
}

// ---------------------------------------------------------------------------
// Device resolution and output naming
// ---------------------------------------------------------------------------
// Rounds a device.dat number: value + 0.5, truncated toward zero.
int round_half(double v) { return static_cast<int>(v + 0.5); }

void take_page_and_origin(Driver &d, const Emulation &e) {
  if (e.given[0] || e.given[1]) {
    const bool ok = !e.bad[0] && !e.bad[1] && in_range(e.value[0], -kMaxPage, kMaxPage) &&
                    in_range(e.value[1], -kMaxPage, kMaxPage);
    const int w = ok ? round_half(e.value[0]) : 0, h = ok ? round_half(e.value[1]) : 0;
    if (w >= 1 && h >= 1) {
      d.nhwxpg = w;
      d.nhwypg = h;
      d.ihwpag = 1;
    } else {
      std::printf("<<<< Not allowed page size in device.dat!\n");
    }
  }
  if (e.given[2] || e.given[3]) {
    if (!e.bad[2] && !e.bad[3] && in_range(e.value[2], -kMaxPage, kMaxPage) &&
        in_range(e.value[3], -kMaxPage, kMaxPage)) {
      d.nhwxor = round_half(e.value[2]);
      d.nhwyor = round_half(e.value[3]);
      d.ihwori = 1;
    } else {
      std::printf("<<<< Not allowed origin in device.dat!\n");
    }
  }
}

int qqcdev(Driver &d) {
  d.cmd1.clear();
  if (const int code = builtin(d.cdev)) {
    int c = code;
    if (c == 101 && qqwchk()) c = 80;
    if (c > 150) d.iconv = 1;
    d.ctype = d.cdev;
    return c;
  }
  if (d.cdev >= "MET1" && d.cdev <= "MET9") {
    d.ctype = d.cdev;
    return d.cdev[3] + 2;
  }
  DeviceRecord rec;
  if (!find_device(d.cdev, DeviceFileOptions{}, rec)) return 0;
  d.ctype = rec.emulation.substr(0, 4);
  d.cmd1 = rec.cmd1;
  d.cmd2 = rec.cmd2;
  take_page_and_origin(d, split_emulation(rec.emulation));
  const int code = builtin(d.ctype);
  if (code == 0) {
    std::printf(" <<<< The emulation %s is not defined!\n", d.ctype.c_str());
    return 0;
  }
  return code;
}

const char *extension(int code) {
  switch (code) {
    case 201:
      return ".met";
    case 211:
      return ".cgm";
    case 301:
      return ".kyo";
    case 601:
      return ".tif";
    case 602:
      return ".img";
    default:
      break;
  }
  if (is_hpgl(code)) return ".hpg";
  if (is_postscript(code)) return ".psc";
  return "";
}

// Names the output; false after a message when the name would not fit.
bool qqsout(Driver &d) {
  if (d.iconv == 1) {
    const size_t cut = d.cfil.find_last_of("/]\\");
    std::string base = cut == std::string::npos ? d.cfil : d.cfil.substr(cut + 1);
    base = base.substr(0, base.find('.'));
    d.cout = base + extension(d.ndev);
  } else {
    d.cout = "kor00000.tmp";
  }
  if (d.cout.size() > kNameMax) {
    std::printf(" <<<< The output file name %s is longer than 60 characters!\n", d.cout.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Printing and removing
// ---------------------------------------------------------------------------
// Prints file with the record's delete command (del) or keep command, and
// removes it after a successful delete command when remove is set. 0, or 1
// after a message that says which files are kept.
int prtfil(const Driver &d, const std::string &file, bool del, bool remove) {
  if (prtrun(del ? d.cmd2 : d.cmd1, file) != 0) {
    std::printf(" <<<< Nothing is removed: %s is kept", file.c_str());
    if (file != d.cfil) std::printf(", and so is %s", d.cfil.c_str());
    std::printf("!\n");
    return 1;
  }
  if (del && remove && std::remove(file.c_str()) != 0) {
    std::printf(" <<<< %s cannot be removed!\n", file.c_str());
    return 1;
  }
  return 0;
}

// Removes the input after DEL; 0, or 1 after a message.
int remove_input(const Driver &d) {
  if (d.istat != 1) return 0;
  if (std::remove(d.cfil.c_str()) != 0) {
    std::printf(" <<<< %s cannot be removed!\n", d.cfil.c_str());
    return 1;
  }
  return 0;
}

void created(const Driver &d) {
  std::printf("The '%s' file '%s' is created!\n", d.cdev.c_str(), d.cout.c_str());
}

// The job after the command line: 0 when it is done, 1 after an error.
int run(Driver &d, int argc) {
  if (argc == 2 && d.iwinop == 0) return prthdr("/KORDRV");
  if (d.iinp == 0) {
    if (d.ivers == 1) return 0;
    std::printf(" <<<< No input file is given!\n");
    return 1;
  }
  d.ifil = chkfil(d);
  if (d.ifil == 0) return 1;
  d.ndev = qqcdev(d);
  if (d.ndev == 0) return 1;
  if (d.iout == 0 && !qqsout(d)) return 1;

  if (d.ndev == -1) return remove_input(d);

  if (d.ifil == kPostScript && is_postscript(d.ndev)) {
    const bool rewrite = d.npage1 != 1 || d.npages != 0 || d.ihwori == 1 || d.ihwpag == 1 ||
                         std::fabs(d.xsclfc - 1.0f) > 0.001f;
    if (rewrite) {
      if (pscfil(d) != 0) return 1;
      if (d.iconv == 1) {
        created(d);
      } else {
        const bool temporary = d.iout == 0;
        if (prtfil(d, d.cout, temporary, temporary) != 0) return 1;
      }
      return remove_input(d);
    }
    if (d.iconv == 1) {
      std::printf("The fileformat is already PostScript!\n");
      return 0;
    }
  }
  if (d.iconv == 0 && (d.ifil == d.ndev || (d.ifil == kPostScript && d.ndev == 502))) {
    if (prtfil(d, d.cfil, d.istat == 1, true) != 0) return 1;
    return 0;
  }
  if (d.ifil == kVormix || d.ifil == kCgm || d.ifil == kHpgl || d.ifil == kPostScript) {
    if (drvfil(d) != 0) {
      if (d.istat == 1) std::printf(" <<<< %s is not removed!\n", d.cfil.c_str());
      return 1;
    }
    if (d.iconv == 1) {
      created(d);
    } else if (d.ndev > 150) {
      // A file the user named stays: it gets the keep command.
      const bool temporary = d.iout == 0;
      if (prtfil(d, d.cout, temporary, temporary) != 0) return 1;
    }
    return remove_input(d);
  }
  std::printf(" <<<< File and printer formats are not compatible!\n");
  return 1;
}

}  // namespace
}  // namespace kordrv

int main(int argc, char **argv) {
  using namespace kordrv;
  if (argc < 2) return prthdr("/KORDRV");
  jqqlev(0, 3, "KORDRV");
  Driver d;
  if (getlis(d, argc, argv) != 0) return 1;
  const int status = run(d, argc);
  if (status == 0 && d.ivers == 1) prtver("KORDRV");
  std::fflush(stdout);
  return status;
}
