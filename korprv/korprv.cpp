// korprv: checks the use of KORVAL routines in a FORTRAN 77 program in fixed
// source form. Command: korprv file [option ...]; the findings, the level at
// the end of the file and the summary go to standard output.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "korprv.h"

namespace {

constexpr const char *kBanner[13] = {
    "/*************************************************************/       ",
    "/**                       K O R P R V                       **/       ",
    "/**                                                         **/       ",
    "/**  KORPRV checks the use of KORVAL routines in a FORTRAN  **/       ",
    "/**  program. The type and dimension of parameters and the  **/       ",
    "/**  overlapping of  common block and routine  names  with  **/       ",
    "/**  internal KORVAL declarations will be checked.          **/       ",
    "/**                                                         **/       ",
    "/**  Command:    KORPRV    filename[.f]                     **/       ",
    "/**                                                         **/       ",
    "/**  filename    describes the file containing the FORTRAN  **/       ",
    "/**              code. The file extension can be omitted.   **/       ",
    "/*************************************************************/       "};

// The option keywords, in the order of the check switches 1..5.
constexpr const char *kOptions = "NOPANOUNNORONOCOLEVE";

void print_banner() {
  korprv::put_record("");
  for (const char *line : kBanner) korprv::put_record(std::string("     ") + line);
  korprv::put_record("");
}

// Only the first four characters count, in either case: "nounits" becomes "NOUN", matches at k = 1
// and clears switch 2. The first four keywords switch a check off, while LEVE switches the level
// check on. Unknown words are ignored.
void take_option(std::string word) {
  word.resize(4, ' ');
  for (char &c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (int k = 0; k < 5; ++k) {
    if (word.compare(0, 4, kOptions + 4 * k, 4) != 0) continue;
    korprv::ccheck[k + 1] = (k == 4) ? 1 : 0;
  }
}

// The file is opened twice: libf2c holds it on unit 10, while the statements are read from the
// stream.
bool open_source(const std::string &name, std::ifstream &in) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return false;
  if (!korprv::open_unit10(name)) return false;
  // Binary mode leaves carriage returns in place, and the reader removes the trailing one itself.
  in.open(name, std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    // A failed stream must not leave unit 10 connected.
    korprv::close_unit10();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  // This must precede arg_count and get_arg, which read the values stored here.
  korprv::set_args(argc, argv);
  std::string error;
  if (!korprv::tables_ok(error)) {
    std::fprintf(stderr, "korprv: the built-in interface tables are damaged: %s\n", error.c_str());
    return 1;
  }
  int nargs = korprv::arg_count();
  if (nargs < 1) {
    print_banner();
    korprv::finish_io();
    return 0;
  }
  // The defaults must be set before the options change them.
  korprv::reset_state();
  std::string file = korprv::get_arg(1);
  // A ".f" anywhere in the name counts as an extension: "prog" becomes "prog.f", while "prog.for"
  // stays.
  if (file.find(".f") == std::string::npos) file += ".f";
  // At most five options are read, as many as there are switches.
  for (int k = 2; k <= nargs && k <= 6; ++k) take_option(korprv::get_arg(k));

  std::ifstream in;
  if (!open_source(file, in)) {
    korprv::put_record(" <<<< FILE-Error!");
    korprv::finish_io();
    return 1;
  }
  korprv::chkfil(in);
  korprv::close_unit10();

  // The level is tracked only while this switch is on. A value other than '0' means that no KORFIN
  // call followed the last call that raised it.
  if (korprv::ccheck[korprv::kChkLev] == 1 && korprv::clevel != '0') {
    ++korprv::cerror;
    korprv::put_record(std::string(" <<<< Incorrect Level ") + korprv::clevel + " at EOF!");
  }
  if (korprv::cerror != 0) {
    korprv::put_record("");
    korprv::put_record("  **** " + korprv::fmt_int(korprv::cerror, 5) + " errors detected! ****  ");
  }
  korprv::finish_io();
  // Findings do not affect the exit status; 1 is returned only for damaged tables or a file that
  // cannot be opened.
  return 0;
}
