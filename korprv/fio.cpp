// The libf2c layer of korprv: formatted records on standard output, the
// connection of the source file to unit 10, and the command line.
//
// libf2c's f2c.h defines abs, min and max as macros and breaks the C++
// standard headers, so its entry points are declared here. Every control
// block has its error and end flags set: with them left 0 an I/O error would
// abort the process.
#include <cstring>
#include <string>
#include <vector>

#include "korprv.h"

extern "C" {
typedef int f2c_integer;
typedef int f2c_ftnlen;
typedef int f2c_ftnint;
typedef int f2c_flag;
struct f2c_cilist {
  f2c_flag cierr;
  f2c_ftnint ciunit;
  f2c_flag ciend;
  char *cifmt;
  f2c_ftnint cirec;
};
struct f2c_olist {
  f2c_flag oerr;
  f2c_ftnint ounit;
  char *ofnm;
  f2c_ftnlen ofnmlen;
  char *osta;
  char *oacc;
  char *ofm;
  f2c_ftnint orl;
  char *oblnk;
};
struct f2c_cllist {
  f2c_flag cerr;
  f2c_ftnint cunit;
  char *csta;
};
f2c_integer s_wsfe(f2c_cilist *);
f2c_integer do_fio(f2c_ftnint *, char *, f2c_ftnlen);
f2c_integer e_wsfe(void);
f2c_integer f_open(f2c_olist *);
f2c_integer f_clos(f2c_cllist *);
void f_exit(void);
void getarg_(f2c_integer *, char *, f2c_ftnlen);
f2c_integer iargc_(void);
extern int xargc;
extern char **xargv;
}

namespace korprv {

namespace {
// libf2c copies a file name into a 256-byte buffer of its own without a
// bound; longer names must never reach f_open.
constexpr std::size_t kF2cNameMax = 255;
// Longest record handed to libf2c in one call (records here are far shorter).
constexpr std::size_t kRecordMax = 4096;
bool unit10_open = false;
}  // namespace

void put_record(const std::string &record) {
  char fmt[] = "(A)";
  f2c_cilist c{1, 6, 1, fmt, 0};
  std::string r = record.substr(0, kRecordMax);
  char empty[1] = {' '};
  if (s_wsfe(&c) != 0) return;
  f2c_ftnint one = 1;
  do_fio(&one, r.empty() ? empty : r.data(), static_cast<f2c_ftnlen>(r.size()));
  e_wsfe();
}

std::string fmt_int(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

void set_args(int argc, char **argv) {
  xargc = argc;
  xargv = argv;
}

int arg_count() { return iargc_(); }

std::string get_arg(int k) {
  if (k < 0 || k >= xargc || xargv[k] == nullptr) return std::string();
  // The buffer is as long as the argument itself, so nothing is cut.
  std::size_t len = std::strlen(xargv[k]);
  std::vector<char> buf(len + 1, ' ');
  f2c_integer kk = k;
  getarg_(&kk, buf.data(), static_cast<f2c_ftnlen>(len + 1));
  std::string s(buf.data(), len + 1);
  std::size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

bool open_unit10(const std::string &name) {
  if (name.size() > kF2cNameMax) return true;  // opened by the reader alone
  std::string fnm = name;
  char sta[] = "OLD";
  char fm[] = "FORMATTED";
  f2c_olist o{1, 10, fnm.data(), static_cast<f2c_ftnlen>(fnm.size()), sta, nullptr, fm, 0, nullptr};
  unit10_open = (f_open(&o) == 0);
  return unit10_open;
}

void close_unit10() {
  if (!unit10_open) return;
  f2c_cllist c{1, 10, nullptr};
  f_clos(&c);
  unit10_open = false;
}

void finish_io() { f_exit(); }

}  // namespace korprv
