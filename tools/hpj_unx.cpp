// korhpj: the raster-printer driver. It reads a VORMIX, CGM or HPGL plot
// file of the library into its vector buffer and rasterises it into a
// printer file for HP PCL printers (PCL1 to PCL5) or Epson FX printers (FX81
// to FX83); a printer of device.dat then gets the file through its print
// command. It uses the library only for helpers and never opens a plot.
//
// The exit status is 0 after the job and 1 after any error; the "created"
// message, the print and the removal of the input follow only a printer
// file written completely, and a printed temporary file is removed only
// after its print command succeeded.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hpj_unx.h"
#include "core/kernel.h"
#include "toolframe.h"

namespace korhpj {
namespace {

constexpr size_t kNameMax = 60;
constexpr size_t kDeviceMax = 6;

const DeviceCode kDevices[8] = {{"PCL1", 601}, {"PCL2", 602}, {"PCL3", 603}, {"PCL4", 604},
                                {"PCL5", 605}, {"FX81", 701}, {"FX82", 702}, {"FX83", 703}};

int builtin(const std::string &name) { return device_code(kDevices, 8, name); }

int getlis(Run &r, int argc, char **argv) {
  int err = 0;
  r.cfil = argv[1];
  default_extension(r.cfil);
  if (r.cfil.size() > kNameMax) {
    std::printf(" <<<< The file name %s is longer than 60 characters!\n", r.cfil.c_str());
    err = 1;
  }
  if (argc < 3) {
    r.cdev = "CONS";
    return err;
  }
  if (std::strlen(argv[2]) > kDeviceMax) {
    std::printf(" <<<< The device name %s is longer than %zu characters!\n", argv[2], kDeviceMax);
    err = 1;
  }
  r.cdev = upper_ascii(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string k3 = upper_ascii(arg.substr(0, 3)), k2 = upper_ascii(arg.substr(0, 2));
    const std::string k4 = upper_ascii(arg.substr(0, 4));
    const std::string value = arg.size() > 2 ? arg.substr(2) : "";
    int table = -1;
    for (int t = 0; t < 7; ++t) {
      if (k4 == kColourTables[t]) table = t;
    }
    if (k3 == "DEL") {
      r.istat = 1;
    } else if (k3 == "KEE") {
      r.istat = 0;
    } else if (k3 == "REV") {
      r.irevsc = 1;
    } else if (k3 == "ROT") {
      r.irotmd = 1;
    } else if (k3 == "NOR") {
      r.irotmd = 2;
    } else if (k3 == "FUL") {
      r.isclmd = 1;
    } else if (k2 == "F=") {
      if (value.empty() || value.size() > kNameMax) {
        std::printf(" <<<< Not allowed output file name '%s' (1 to 60 characters)!\n",
                    value.c_str());
        err = 1;
      } else {
        r.cout = value;
        r.iout = 1;
      }
    } else if (k2 == "S=") {
      const double v = std::strtod(value.c_str(), nullptr);
      if (!(v > 0.0) || !std::isfinite(v) || v > 1000.0) {
        std::printf(" <<<< Not allowed scaling factor %f\n", v);
        err = 1;
      } else {
        r.xsclfc = static_cast<float>(v);
      }
    } else if (k2 == "H=") {
      double w, h;
      if (qqgval(value, &w, &h) != 0) {
        err = 1;
      } else {
        r.xpag = static_cast<float>(2.0 * w);
        r.ypag = static_cast<float>(2.0 * h);
        r.ipag = 1;
      }
    } else if (k2 == "V=") {
      if (qqsvlt(value.c_str(), r.vlt) != 0) {
        err = 1;
      } else {
        r.nclrtb = -1;
      }
    } else if (table >= 0) {
      r.nclrtb = table;
    } else if (upper_ascii(arg) == "VGA") {
      r.nclrtb = 7;
    } else {
      std::printf(" <<<< %s is not defined in KORHPJ!\n", arg.c_str());
      err = 1;
    }
  }
  return err;
}

int chkfil(const Run &r) {
  struct stat st;
  std::FILE *fp = nullptr;
  if (::stat(r.cfil.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    fp = std::fopen(r.cfil.c_str(), "rb");
  }
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", r.cfil.c_str());
    return 0;
  }
  // The first word, read here: the CGM word reader ends the process at the
  // end of a file.
  unsigned char head[2];
  const size_t got = std::fread(head, 1, 2, fp);
  std::fclose(fp);
  if (got == 2) {
    const int word = (head[0] << 8) | head[1];
    if (((word >> 12) & 0xF) == 0 && ((word >> 5) & 0x7F) == 1) return kCgm;
  }
  fp = std::fopen(r.cfil.c_str(), "r");
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", r.cfil.c_str());
    return 0;
  }
  char line[80];
  int code = 0;
  if (!std::fgets(line, sizeof line, fp)) {
    std::printf(" <<<< %s is empty!\n", r.cfil.c_str());
  } else {
    code = text_format(line);
  }
  std::fclose(fp);
  return code;
}

int qqcdev(Run &r) {
  r.cmd1.clear();
  if (const int code = builtin(r.cdev)) {
    r.iconv = 1;
    r.ctype = r.cdev;
    return code;
  }
  DeviceFileOptions opt;
  opt.name_cut_at_blank = false;
  DeviceRecord rec;
  if (!find_device(r.cdev, opt, rec)) return 0;
  r.ctype = rec.emulation.substr(0, 4);
  r.cmd1 = rec.cmd1;
  r.cmd2 = rec.cmd2;
  const int code = builtin(r.ctype);
  if (code == 0) {
    std::printf(" <<<< The emulation %s is not defined!\n", r.ctype.c_str());
    return 0;
  }
  return code;
}

// Reads the input into the vector buffer and writes the printer file; the
// name actually used goes to r.cout. 0, or 1 after a message.
int drvfil(Run &r) {
  std::FILE *fp = std::fopen(r.cfil.c_str(), r.ifil == kCgm ? "rb" : "r");
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", r.cfil.c_str());
    return 1;
  }
  clrbuf();
  int rc = r.ifil == kVormix ? gks001(fp) : (r.ifil == kCgm ? cgm001(fp) : hpg001(fp));
  std::fclose(fp);
  if (rc != 0 || !wtbuf(0, 0, 999)) {
    rmbuf();
    return 1;
  }
  char name[61];
  qqcopy(name, r.cout.c_str(), 60);
  gfilnn(name);
  std::FILE *out = std::fopen(name, "wb");
  if (!out) {
    std::printf(" <<<< Open error in %s!\n", name);
    rmbuf();
    return 1;
  }
  r.cout = name;
  rc = r.ndev <= 605 ? hpjfil(r, out) : fxfil(r, out);
  rmbuf();
  const bool ok = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !ok) {
    std::printf(" <<<< The printer file %s could not be written completely!\n", name);
    return 1;
  }
  return rc;
}

int run(Run &r, int argc, char **argv) {
  if (getlis(r, argc, argv) != 0) return 1;
  r.ifil = chkfil(r);
  if (r.ifil == 0) return 1;
  r.ndev = qqcdev(r);
  if (r.ndev == 0) return 1;
  if (r.iout == 0) r.cout = "kor00000.tmp";
  if (r.ifil != kVormix && r.ifil != kCgm && r.ifil != kHpgl) {
    std::printf(" <<<< File and printer formats are not compatible!\n");
    return 1;
  }
  if (drvfil(r) != 0) return 1;
  if (r.iconv == 1 || r.iout == 1) {
    std::printf("The '%s' file '%s' is created!\n", r.cdev.c_str(), r.cout.c_str());
  } else {
    if (prtrun(r.cmd2, r.cout) != 0) {
      std::printf(" <<<< Nothing is removed: %s is kept, and so is %s!\n", r.cout.c_str(),
                  r.cfil.c_str());
      return 1;
    }
    if (std::remove(r.cout.c_str()) != 0) {
      std::printf(" <<<< %s cannot be removed!\n", r.cout.c_str());
      return 1;
    }
  }
  if (r.istat == 1 && std::remove(r.cfil.c_str()) != 0) {
    std::printf(" <<<< %s cannot be removed!\n", r.cfil.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace korhpj

int main(int argc, char **argv) {
  if (argc < 2) return prthdr("/KORHPJ");
  jqqlev(0, 3, "KORHPJ");
  korhpj::Run r;
  const int status = korhpj::run(r, argc, argv);
  std::fflush(stdout);
  return status;
}
