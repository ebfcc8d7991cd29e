// korprv: checker of FORTRAN 77 sources for their calls of KORVAL routines.
// Shared state and the routines of its modules. Everything lives in the C++
// namespace korprv: several programs of KORVAL have routines of the same
// names, so nothing here has C linkage.
#ifndef KORPRV_KORPRV_H
#define KORPRV_KORPRV_H

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace korprv {

// ---------------------------------------------------------------- state
// Check switches, indexed from 1: 1 argument signatures, 2 units 14 and 15,
// 3 library routine names, 4 COMMON block names, 5 library levels.
constexpr int kChkSig = 1, kChkUnit = 2, kChkRout = 3, kChkCom = 4, kChkLev = 5;
extern int ccheck[6];

// Error count; the output always goes to standard output (unit 6).
extern std::int64_t cerror;

// Current library level, "0" to "3".
extern char clevel;

// First line of the statement being examined (72 characters, after comment
// removal and TAB expansion) and its record number in the file.
extern std::string crecrd;
extern std::int64_t crecno;

// Variable table of the current program unit.
constexpr int kMaxVars = 1000;
struct Variable {
  std::string name;  // first 8 characters of the name, no padding
  char type;         // type letter (I, J, K, X, D, C, B, E, ? for unknown)
  int dims;          // 0 for a scalar, else the number of dimensions
};
int var_count();
const Variable *var_find(std::string_view name);  // by its first 8 characters
// Enters a completed name of a type statement (is_type) or of a DIMENSION or
// COMMON list; a full table takes no more names.
void var_declare(std::string_view name, bool is_type, char letter, int dims);

// Implicit table: the type letter of each initial letter A..Z.
constexpr const char *kImplicitDefault = "XXXXXXXXIIIIIIXXXXXXXXXXXX";
extern char cimplc[27];
char implicit_letter(char initial);  // '?' for a character outside A..Z

// Resets the variable and implicit tables (program start, END statement).
void reset_unit();
// Resets the whole state to its start values (switches 1,1,1,1,0).
void reset_state();

// ---------------------------------------------------------------- output
// Writes one formatted record (without its newline) on standard output.
void put_record(const std::string &record);
// Hands the command line to libf2c (its own main is replaced by ours).
void set_args(int argc, char **argv);
// Number of command-line arguments and argument k (1..), through libf2c.
int arg_count();
std::string get_arg(int k);
// Connects unit 10 to an existing file; false when it cannot be opened.
bool open_unit10(const std::string &name);
void close_unit10();
// Flushes and closes libf2c's units at the end of the run.
void finish_io();
// Integer in n columns, right-justified; stars when it does not fit.
std::string fmt_int(std::int64_t value, int width);

// ---------------------------------------------------------------- reader
// Reads the source to its end and examines every complete statement.
void chkfil(std::istream &in);

// ---------------------------------------------------------------- statements
// Classifies one statement (columns 7..72 of its lines) and runs its handler.
void chksmt(const std::string &statement);
// The statement after blank removal and upper-casing, with positions from 1;
// positions outside it read as blanks.
struct Stmt {
  std::string text;
  int n() const { return static_cast<int>(text.size()); }
  char at(int pos) const {
    return (pos >= 1 && pos <= n()) ? text[static_cast<std::size_t>(pos - 1)] : ' ';
  }
  std::string window(int pos, int len) const {  // len characters from pos
    std::string w;
    for (int i = 0; i < len; ++i) w += at(pos + i);
    return w;
  }
  bool starts_with(std::string_view key, int pos = 1) const {
    for (std::size_t i = 0; i < key.size(); ++i)
      if (at(pos + static_cast<int>(i)) != key[i]) return false;
    return true;
  }
  int find(std::string_view key, int from = 1) const {  // 1-based, 0 if none
    if (from < 1) from = 1;
    if (from > n()) return 0;
    std::size_t p = text.find(key, static_cast<std::size_t>(from - 1));
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
  }
};
void dblank(std::string &statement);
void sliste(const Stmt &s, int start, char letter);
void sdimen(const Stmt &s, int start, int end);
void simplc(const Stmt &s, int start);

// ---------------------------------------------------------------- checks
void chksb1(const Stmt &s, int start);
void chksb2(const Stmt &s, int start);
void chkcom(const Stmt &s, int start);
void chkuni(const Stmt &s, int start);
std::string gtype1(const Stmt &s, int start);  // the call text, 50 characters
void trmtyp(std::string_view argument, char &letter, int &dims);
void vartyp(std::string_view operand, bool subscripted, char &letter, int &dims);
char getop1(char a, char b);
std::string routine_name(const Stmt &s, int start);  // 6 characters, padded

// ---------------------------------------------------------------- tables
enum class Origin { kGiven, kDerived, kUnknown };
struct TableRow {
  std::string record;  // 40 characters (6 for the COMMON table)
  Origin origin;
};
enum class Table { kUser = 0, kInternal = 1, kCommon = 2 };
// The rows of one table, in table order.
const TableRow *table_rows(Table t, int &count);
// Lookups; nullptr when the name is not there. name is 6 characters, padded.
const TableRow *find_internal(const std::string &name6);
const TableRow *find_user(const std::string &name6);
bool find_common(const std::string &name6);
// Parses the table source; on a malformed line sets error and returns false.
bool parse_tables(std::string_view source, std::string &error);
// Whether the compiled-in tables parsed; error names the faulty line.
bool tables_ok(std::string &error);
// The compiled-in table source.
std::string_view table_source();

}  // namespace korprv

#endif  // KORPRV_KORPRV_H
