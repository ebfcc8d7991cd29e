// The parts of kordrv that need no display: file kinds, the device and
// colour lists, the start-up decision, the refusal of names that would not
// reach a started program as chosen, and the command lines of the five
// programs it starts, every outside name quoted for the shell.
#include "drvw_cmd.h"

#include <sys/wait.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolframe.h"

namespace kordrv {

// ---------------------------------------------------------------------------
// File kinds
// ---------------------------------------------------------------------------
int chkfil(const std::string &file) {
  std::FILE *fp = std::fopen(file.c_str(), "rb");
  if (!fp) return kUnreadable;
  unsigned char b[80];
  const size_t n = std::fread(b, 1, sizeof b, fp);
  std::fclose(fp);
  if (n == 0) return kUnreadable;
  auto starts = [&](const char *p, size_t len) {
    return n >= len && std::memcmp(b, p, len) == 0;
  };
  if (starts("\0!", 2)) return kCgm;
  if (starts("GIF", 3)) return kGif;
  if (starts("II*\0", 4)) return kTiff;
  // The first text line, at most 79 characters.
  size_t len = 0;
  while (len < n && len < 79 && b[len] != '\n') ++len;
  auto line_starts = [&](const char *p) {
    const size_t k = std::strlen(p);
    return len >= k && std::memcmp(b, p, k) == 0;
  };
  if (line_starts("!R!")) return kPrescribe;
  if (line_starts(" SP1")) return kHpgl;
  if (line_starts("%!PS-Adobe")) return kPostScript;
  if (line_starts("!Bitmap")) return kImage;
  return kVormix;
}

// ---------------------------------------------------------------------------
// Targets and their options
// ---------------------------------------------------------------------------
const char *target_name(Target t) {
  switch (t) {
    case Target::kordrv_nw:
      return "kordrv_nw";
    case Target::korhpj:
      return "korhpj";
    case Target::korgif:
      return "korgif";
    case Target::kortif:
      return "kortif";
    case Target::korimg:
      return "korimg";
  }
  return "kordrv_nw";
}

Target target_of(int kind, const std::string &cdev) {
  if (kind == kGif) return Target::korgif;
  if (kind == kTiff) return Target::kortif;
  if (kind == kImage) return Target::korimg;
  const std::string key = upper_ascii(cdev.substr(0, 3));
  return key == "HPJ" || key == "FX0" ? Target::korhpj : Target::kordrv_nw;
}

namespace {

// The option words of each target, as its command line recognises them:
// by a prefix of the word's first characters in upper case (four for
// kordrv_nw, korgif and korimg, three for kortif). korhpj takes its file and
// device by position, so no name of them is read as an option.
struct Options {
  size_t key;                // characters of the word that are compared
  const char *const *words;  // prefixes, ended by nullptr
};

const char *const kDriverWords[] = {"-V",   "-NW",  "-BS",  "DEL",  "KEE",  "REV",  "ROT",
                                    "NOR",  "FUL",  "SMAL", "RAIN", "SPEC", "GREY", "RRAI",
                                    "RSPE", "RGRE", "VGA",  "WS=",  "F=",   "S=",   "P=",
                                    "N=",   "V=",   nullptr};
const char *const kNoWords[] = {nullptr};
const char *const kGifWords[] = {"W=", "-I", "-BS", "-V", "F=", nullptr};
const char *const kTifWords[] = {"DEL", "KEE", "REV", "NOR", "-BS", "-V", "-I", "W=", "F=", nullptr};
const char *const kImgWords[] = {"-V",   "-I",   "-BS",  "DEL",  "KEE",  "REV",  "ROT",
                                 "NOR",  "SMAL", "RAIN", "SPEC", "GREY", "RRAI", "RSPE",
                                 "RGRE", "VGA",  "F=",   "V=",   nullptr};

Options options_of(Target t) {
  switch (t) {
    case Target::kordrv_nw:
      return {4, kDriverWords};
    case Target::korhpj:
      return {4, kNoWords};
    case Target::korgif:
      return {4, kGifWords};
    case Target::kortif:
      return {3, kTifWords};
    case Target::korimg:
      return {4, kImgWords};
  }
  return {4, kNoWords};
}

// The option prefix that target t would read word as, or nullptr.
const char *option_of(const std::string &word, Target t) {
  const Options o = options_of(t);
  const std::string key = upper_ascii(word.substr(0, o.key));
  for (const char *const *w = o.words; *w; ++w) {
    if (key.compare(0, std::strlen(*w), *w) == 0) return *w;
  }
  return nullptr;
}

// A number in the C format "%f" (six decimals), whatever the locale.
std::string fixed6(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string refusal(const Run &r, Target t) {
  const char *prog = target_name(t);
  if (r.cfil.size() > kNameMax) return "The file name is longer than 60 characters!";
  if (r.iout == 1 && r.cout.size() > kNameMax)
    return "The conversion file name is longer than 60 characters!";
  if (r.iclrtb == 1 && r.cvfile.size() > kNameMax)
    return "The colour table file name is longer than 60 characters!";
  if (r.cdev.empty() || r.cdev.size() > kDeviceMax)
    return "The device name " + r.cdev + " is not 1 to 6 characters long!";
  if (const char *w = option_of(r.cdev, t))
    return "The device name " + r.cdev + " would be read by " + prog + " as the option " + w +
           "!";
  // A name beginning with "-" gets "./" in front, so only the option words
  // of letters can catch a file name.
  if (r.cfil[0] != '-') {
    if (const char *w = option_of(r.cfil, t))
      return "The file name " + r.cfil + " would be read by " + prog + " as the option " + w + "!";
  }
  return "";
}

std::string command(const Run &r, int kind) {
  const Target t = target_of(kind, r.cdev);
  const bool hpj = t == Target::korhpj;
  std::string cmd = target_name(t);
  auto word = [&](const std::string &w) { cmd += " " + w; };
  auto colour = [&] {
    if (r.iclrtb == 1) {
      word("V=" + shell_quote(r.cvfile, false));
    } else if (r.cvlt != "Defa") {
      word(r.cvlt);
    }
  };
  word(shell_quote(r.cfil));
  // Only the file gets "./" before a leading "-": the device keyword goes
  // as it was chosen.
  word(shell_quote(r.cdev, false));
  switch (t) {
    case Target::kordrv_nw:
    case Target::korhpj:
      if (r.istat == 1) word("DEL");
      if (r.irevsc == 1) word("REV");
      if (r.ibacks == 1 && !hpj) word("-BS");
      if (r.iout == 1) word("F=" + shell_quote(r.cout, false));
      colour();
      if (r.irotmd == 1) word("ROT");
      if (r.irotmd == 2) word("NOR");
      if (r.xsclfc != 1.0f) word("S=" + fixed6(r.xsclfc));
      if (!hpj) {
        if (r.npage1 != 1) word("P=" + std::to_string(r.npage1));
        if (r.npages != 100) word("N=" + std::to_string(r.npages));
        if (r.nxwin != 0 && r.nywin != 0)
          word("WS=" + std::to_string(r.nxwin) + "," + std::to_string(r.nywin));
      }
      break;
    case Target::korgif:
      // korgif takes neither DEL nor a rotation.
      if (r.iout == 1) word("F=" + shell_quote(r.cout, false));
      break;
    case Target::kortif:
      // kortif knows NOR but not ROT.
      if (r.istat == 1) word("DEL");
      if (r.iout == 1) word("F=" + shell_quote(r.cout, false));
      if (r.irotmd == 2) word("NOR");
      break;
    case Target::korimg:
      if (r.istat == 1) word("DEL");
      if (r.irevsc == 1) word("REV");
      if (r.ibacks == 1) word("-BS");
      if (r.iout == 1) word("F=" + shell_quote(r.cout, false));
      colour();
      if (r.irotmd == 1) word("ROT");
      if (r.irotmd == 2) word("NOR");
      break;
  }
  return cmd;
}

std::string pass_through(int argc, char **argv) {
  std::string cmd = "kordrv_nw";
  for (int i = 1; i < argc; ++i) cmd += (i == 1 ? "  " : " ") + shell_quote(argv[i], false);
  return cmd;
}

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------
std::string device_keyword(const std::string &entry) { return entry.substr(0, entry.find(' ')); }

std::vector<std::string> get_items() {
  std::vector<std::string> items = {"CONS   (Full screen)", "XWIN   (Small window)"};
  DeviceFileOptions opt;
  opt.name_cut_at_blank = false;
  opt.four_line_records = false;
  scan_devices(opt, [&](const DeviceRecord &rec) {
    items.push_back(rec.name.substr(0, kEntryMax));
    return false;
  });
  for (const char *k : {"VORM", "CGM ", "POST", "PSCL", "HPGL", "KYOC", "IMAG", "TIFF"}) {
    std::string e = k;
    delblk(e);
    e.resize(8, ' ');
    items.push_back(e + "(Conversion)");
  }
  return items;
}

const char *const kColourItems[9] = {"Default", "SMALL", "RAINBOW", "SPECTRUM", "GREY",
                                     "RRAIN",   "RSPEC", "RGREY",   "VGA"};

std::string colour_keyword(const std::string &item) { return item.substr(0, 4); }

const char *getmaske(int index) {
  static const char *const kMasks[9] = {"korval.*", "*.met", "*.cgm", "*.hpg", "*.psc",
                                        "*.kyo",    "*.gif", "*.tif", "*.img"};
  return index >= 0 && index < 9 ? kMasks[index] : kMasks[0];
}

// ---------------------------------------------------------------------------
// Start-up decision and the shell
// ---------------------------------------------------------------------------
Start getlis(int argc, char **argv) {
  Start s;
  int small_args = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string key = upper_ascii(std::string(argv[i]).substr(0, 4));
    if (key.compare(0, 3, "-NW") == 0) s.iwinop = 0;
    if (key.compare(0, 2, "-S") == 0) {
      s.ismall = 1;
      ++small_args;
    }
  }
  s.window = s.iwinop == 1 && (argc == 1 || (argc == 2 && small_args == 1));
  return s;
}

int run_shell(const std::string &cmd) {
  std::fflush(stdout);
  std::fflush(stderr);
  return std::system(cmd.c_str());
}

std::string status_text(const std::string &program, int status) {
  if (status == -1) return "The shell could not be started for " + program + "!";
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return "";
    if (code == 127) return program + " could not be started!";
    return program + " ended with exit status " + std::to_string(code) +
           ": its messages are on standard output.";
  }
  if (WIFSIGNALED(status))
    return program + " was ended by signal " + std::to_string(WTERMSIG(status)) + "!";
  return program + " ended abnormally!";
}

}  // namespace kordrv
