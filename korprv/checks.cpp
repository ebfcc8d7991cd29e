// The checks of korprv: CALLs of library routines against their argument
// signatures and levels, calls of internal routines, program units named
// like library routines, COMMON blocks named like the library's, and the
// units 14 and 15. Every finding is printed at once and counted.
#include <string>

#include "korprv.h"

namespace korprv {

namespace {

// The generated call text and the table's 36-character signature are both padded to this width,
// because chksb1 compares them as whole strings.
constexpr std::size_t kCallText = 50;
// Characters of an argument beyond this limit are dropped, but gtype1 goes on tracking its
// parentheses and apostrophes, so the next argument still starts at the right comma.
constexpr std::size_t kArgumentText = 500;

std::string pad(std::string s, std::size_t len) {
  s.resize(len, ' ');
  return s;
}

void report_with_line(const std::string &head) {
  ++cerror;
  put_record(head);
  put_record(" " + crecrd);
}

// Position of "(" among the 7 characters from start, 0 if none.
int name_paren(const Stmt &s, int start) {
  // Seven characters are enough: a name of six characters has its "(" in the seventh. Positions
  // start at 1, which leaves 0 free to mean "none".
  for (int i = 0; i < 7; ++i)
    if (s.at(start + i) == '(') return start + i;
  return 0;
}

bool is_operator(char c) { return c == '*' || c == '/' || c == '+' || c == '-'; }

// The level changes of the calls that open and close plots and axis systems.
void change_level(const std::string &name6) {
  // The names are compared in their padded six-character form, so the blanks in "GRAF  " are
  // needed. A name not listed here leaves the level as it is.
  if (name6 == "KORINI" || name6 == "GRFINI" || name6 == "ENDGRF") clevel = '1';
  if (name6 == "KORFIN") clevel = '0';
  if (name6 == "GRAF  " || name6 == "GRAFMP") clevel = '2';
  if (name6 == "GRAF3 " || name6 == "GRAF3D" || name6 == "GRFFIN") clevel = '3';
}

}  // namespace

// A name is cut or padded to exactly six characters, the key length of the tables: "GRAF(" gives
// "GRAF  ". Without a "(" in reach, the first six characters are taken, and positions past the end
// read as blanks.
std::string routine_name(const Stmt &s, int start) {
  int paren = name_paren(s, start);
  if (paren == 0) return s.window(start, 6);
  return pad(s.window(start, paren - start), 6);
}

char getop1(char a, char b) {
  if (a == b) return a;
  if ((a == 'I' && b == 'X') || (a == 'X' && b == 'I')) return 'X';
  if ((a == 'D' && (b == 'I' || b == 'X')) || ((a == 'I' || a == 'X') && b == 'D')) return 'D';
  return '?';
}

void vartyp(std::string_view operand, bool subscripted, char &letter, int &dims) {
  if (const Variable *v = var_find(operand)) {
    letter = v->type;
    dims = subscripted ? 0 : v->dims;
    return;
  }
  dims = 0;
  char first = operand.empty() ? ' ' : operand[0];
  bool digit_first = first >= '0' && first <= '9';
  if (subscripted) {
    if (first >= 'I' && first <= 'N')
      letter = 'I';
    else if (operand == "CHAR")
      letter = 'C';
    else
      letter = 'X';
  } else if (first == '\'') {
    letter = 'C';
  } else if (operand == ".TRUE." || operand == ".FALSE.") {
    // These must be tested before the search for a point, which they contain as well.
    letter = 'B';  // logical constants
  } else if (operand.find('.') != std::string_view::npos) {
    // A real constant; with a D exponent a double precision one.
    bool exponent_d = (digit_first || first == '.') && operand.find('D') != std::string_view::npos;
    letter = exponent_d ? 'D' : 'X';
  } else if (digit_first) {
    letter = 'I';
  } else {
    letter = implicit_letter(first);
  }
}

// Splits the argument at operators outside subscripts, types each operand with vartyp and folds
// the letters with getop1. For A(I)*2 with A undeclared, "A" gives X, the subscript is skipped,
// "2" gives I, and the result is X. dims is overwritten by each operand, so the last one decides
// it.
void trmtyp(std::string_view argument, char &letter, int &dims) {
  std::string name;
  int depth = 0;
  bool subscripted = false;
  bool in_string = false;
  char types[2];
  int held = 0;
  dims = 0;
  // The loop runs one step past the end so that the last operand is finished like the others.
  for (std::size_t i = 0; i <= argument.size(); ++i) {
    bool end = i == argument.size();
    char c = end ? ' ' : argument[i];
    if (!end && c == '\'') {
      in_string = !in_string;
    } else if (!end && in_string) {
      // part of a character constant
    } else if (!end && c == '(') {
      // Only a "(" after a name opens a subscript. A grouping parenthesis leaves depth at 0, so
      // the operands inside it are typed too.
      if (depth == 0 && !name.empty()) {
        subscripted = true;
        depth = 1;
      } else if (depth > 0) {
        ++depth;
      }
      continue;
    } else if (!end && c == ')') {
      if (depth > 0) --depth;
      continue;
    } else if (end || (is_operator(c) && depth == 0)) {
      if (!name.empty()) {
        char t;
        vartyp(name, subscripted, t, dims);
        if (held == 0) {
          types[0] = t;
          held = 1;
        } else {
          types[0] = getop1(types[0], t);
        }
      }
      name.clear();
      subscripted = false;
      depth = 0;
      continue;
    } else if (depth > 0) {
      continue;  // inside a subscript or an argument list
    }
    // String text arrives here as well, so the operand begins with the apostrophe by which vartyp
    // knows a constant. Eight characters match the key length of the variable table.
    if (depth == 0 && name.size() < 8) name += c;
  }
  // An empty argument has no operand and yields '?'.
  letter = held ? types[0] : '?';
}

std::string gtype1(const Stmt &s, int start) {
  int paren = name_paren(s, start);
  if (paren == 0) return pad(s.window(start, 6), kCallText);
  std::string text = pad(s.window(start, paren - start), 6) + " (";
  int last = s.n();  // the closing ")" of the argument list
  if (paren + 1 >= last) return pad(text.substr(0, 6), kCallText);  // "()": no arguments
  std::string arg;
  int depth = 0;
  bool in_string = false;
  auto finish = [&](bool final) {
    char letter;
    int dims;
    trmtyp(arg, letter, dims);
    text += letter;
    if (dims == 1) text += 'R';
    if (dims == 2) text += 'M';
    if (dims > 2) text += '?';
    text += final ? ')' : ',';
    arg.clear();
  };
  for (int p = paren + 1; p < last; ++p) {
    char c = s.at(p);
    // Commas inside subscripts, nested calls or strings do not separate arguments.
    if (c == ',' && depth == 0 && !in_string) {
      finish(false);
      continue;
    }
    if (c == '\'') in_string = !in_string;
    if (!in_string && c == '(') ++depth;
    if (!in_string && c == ')') --depth;
    if (arg.size() < kArgumentText) arg += c;
  }
  finish(true);
  return pad(text.substr(0, std::min(text.size(), kCallText)), kCallText);
}

// The internal table is searched first, and a name found there skips the level check. Names in
// neither table are ignored.
void chksb1(const Stmt &s, int start) {
  std::string name = routine_name(s, start);
  const TableRow *row = find_internal(name);
  bool user = false;
  if (row != nullptr) {
    if (ccheck[kChkRout] == 1) {
      ++cerror;
      put_record(" <<<<  " + name + " in record " + fmt_int(crecno, 5) +
                 " is an internal KORVAL-Routine!");
    }
  } else {
    row = find_user(name);
    if (row == nullptr) return;
    user = true;
  }
  // Rows of unknown origin have no signature or levels to compare, yet their calls may still
  // change the level below.
  bool known = row->origin != Origin::kUnknown;
  if (ccheck[kChkSig] == 1 && known) {
    std::string text = gtype1(s, start);
    std::string correct = row->record.substr(0, 36);
    if (text != pad(correct, kCallText)) {
      ++cerror;
      put_record(" <<<< Incorrect CALL in record " + fmt_int(crecno, 5) + "!");
      put_record(" " + crecrd);
      put_record("      User   :  CALL " + text);
      put_record("      Correct:  CALL " + correct);
    }
  }
  if (ccheck[kChkLev] == 1 && user) {
    // Characters 36 to 39 of the record hold the levels at which the call is allowed.
    if (known && row->record.substr(36, 4).find(clevel) == std::string::npos) {
      report_with_line(std::string(" <<<< Incorrect Level ") + clevel + " in record " +
                       fmt_int(crecno, 5) + "!");
    }
    // This comes after the check, so a call is judged by the level before it. It also runs after a
    // finding, so later calls are judged as if this one had taken effect.
    change_level(name);
  }
}

void chksb2(const Stmt &s, int start) {
  if (ccheck[kChkRout] != 1) return;
  std::string name = routine_name(s, start);
  if (find_internal(name) == nullptr && find_user(name) == nullptr) return;
  report_with_line(" <<<<  " + name + " in record " + fmt_int(crecno, 5) + " is a KORVAL-Routine!");
}

void chkcom(const Stmt &s, int start) {
  if (ccheck[kChkCom] != 1) return;
  std::string name = s.window(start, 6);
  for (int i = 0; i < 7; ++i) {
    if (s.at(start + i) == '/') {
      name = pad(s.window(start, i), 6);
      break;
    }
  }
  // A blank COMMON written as "//" gives six blanks here and ends at the first test.
  if (name[0] != 'C' || !find_common(name)) return;
  report_with_line(" <<<<  " + name + " in record " + fmt_int(crecno, 5) +
                   " is a KORVAL COMMON-Block!");
}

void chkuni(const Stmt &s, int start) {
  if (ccheck[kChkUnit] != 1) return;
  int stop = -1;
  for (int i = 0; i < 7 && stop < 0; ++i)
    if (s.at(start + i) == ',') stop = i;
  for (int i = 0; i < 7 && stop < 0; ++i)
    if (s.at(start + i) == ')') stop = i;
  if (stop < 0) return;
  // For READ(14,100) stop is 2 and the unit is "14".
  std::string unit = s.window(start, std::min(stop, 6));
  if (unit != "14" && unit != "15") return;
  report_with_line(" <<<<  " + unit + " in record " + fmt_int(crecno, 5) + " is a KORVAL-Unit!");
}

}  // namespace korprv
