// Fuzz target of the image tools' device resolution: the frame's qqcdev
// and qqsout on a Frame configured like korgif's. The first line of an
// input is the device name of the command line, the second the input file
// name, the rest is device.dat, written to a private directory of the run
// that is the installation directory (KORVAL).
//
// Checks: a device code is 0 or one of the built-in table; a built-in name
// keeps its name as the library keyword and is conversion mode above 150,
// with no print commands; a record's code is never conversion mode, its
// keyword has at most 4 characters and its commands at most 80; CONS is the
// window device; the names taken or made stay within 60 characters, and
// qqsout gives the input's base name with the device's extension in
// conversion mode, else the temporary name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imgframe.h"
#include "korval.h"
#include "work_dir.h"

namespace {

const DeviceCode kDevices[11] = {{"XWIN", 75},  {"XWI1", 75},  {"XWI2", 76}, {"XWI3", 77},
                                 {"XWI4", 78},  {"XWI5", 79},  {"XWND", 80}, {"CONS", 80},
                                 {"POST", 501}, {"PSCL", 502}, {"TIFF", 601}};
const imgtool::Config kConfig{"KORGIF", kDevices, 11, true, false, true};

const std::string &work_dir() {
  static const fuzzdir::WorkDir dir("imgdev");
  static const bool ready = [] {
    setenv("KORVAL", dir.name.c_str(), 1);
    korlog("none");
    return true;
  }();
  (void)ready;
  return dir.name;
}

// The next line of the input from pos (without its newline).
std::string take_line(const uint8_t *data, size_t size, size_t &pos) {
  std::string line;
  while (pos < size && data[pos] != '\n') line += static_cast<char>(data[pos++]);
  if (pos < size) ++pos;
  return line;
}

bool in_table(int code) {
  for (const DeviceCode &d : kDevices) {
    if (d.code == code) return true;
  }
  return false;
}

bool ends_with(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &dir = work_dir();
  size_t pos = 0;
  const std::string name = take_line(data, size, pos);
  const std::string input = take_line(data, size, pos);
  std::FILE *fp = std::fopen((dir + "/device.dat").c_str(), "wb");
  if (!fp) std::abort();
  if (pos < size && std::fwrite(data + pos, 1, size - pos, fp) != size - pos) std::abort();
  std::fclose(fp);

  imgtool::Frame f;
  f.cfg = &kConfig;
  if (!imgtool::take_device(f, name)) {
    if (name.size() <= imgtool::kDeviceMax) std::abort();  // a name that fits is taken
    return 0;
  }
  if (input.empty()) return 0;
  f.cfil = input;
  f.iinp = 1;
  if (!imgtool::take_input_name(f, ".gif")) return 0;
  if (f.cfil.size() > imgtool::kNameMax) std::abort();

  const std::string asked = f.cdev;
  const int code = imgtool::qqcdev(f);
  f.ndev = code;  // as the tools keep it for qqsout
  if (code != 0 && !in_table(code)) std::abort();
  if (asked == "CONS" && (f.cdev != "XWND" || code != 80)) std::abort();
  if (code == 0) return 0;
  if (f.ctype.size() > 4) std::abort();
  const bool built_in = device_code(kDevices, 11, f.cdev) != 0;
  if (built_in) {
    if (f.ctype != f.cdev || f.iconv != (code > 150 ? 1 : 0)) std::abort();
    if (!f.cmd1.empty() || !f.cmd2.empty()) std::abort();
  } else {
    if (f.iconv != 0 || f.cmd1.size() > 80 || f.cmd2.size() > 80) std::abort();
    if (device_code(kDevices, 11, f.ctype) != code) std::abort();
  }

  if (!imgtool::qqsout(f)) return 0;
  if (f.cout.size() > imgtool::kNameMax) std::abort();
  if (f.iconv == 0) {
    if (f.cout != "kor00000.tmp") std::abort();
    return 0;
  }
  // The base name of the input after its last "/", "]" or "\", cut at its
  // first ".", and the extension of the device.
  const char *ext = imgtool::is_postscript_code(code) ? ".ps" : ".tif";
  if (!ends_with(f.cout, ext)) std::abort();
  const std::string base = f.cout.substr(0, f.cout.size() - std::strlen(ext));
  if (base.find_first_of("/]\\.") != std::string::npos) std::abort();
  if (!ends_with(f.cfil.substr(0, f.cfil.find('.', f.cfil.find_last_of("/]\\") + 1)), base)) {
    std::abort();
  }
  return 0;
}
