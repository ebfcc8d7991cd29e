// The statement classifier of korprv and the declarations it tracks per
// program unit: type statements, EXTERNAL, DIMENSION, COMMON lists and
// IMPLICIT.
#include <cstring>
#include <string>
#include <unordered_map>

#include "korprv.h"

namespace korprv {

int ccheck[6];
std::int64_t cerror;
char clevel;
std::string crecrd;
std::int64_t crecno;
char cimplc[27];

namespace {

Variable vars[kMaxVars];
int nvars = 0;
std::unordered_map<std::string, int> var_index;  // name -> entry

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Position after the length (such as *8 or *(N)) whose "*" stands at pos:
// a parenthesised length, balanced, or a digit string. Never beyond end.
int skip_length(const Stmt &s, int pos, int end) {
  int p = pos + 1;
  if (s.at(p) == '(') {
    int depth = 0;
    for (; p < end; ++p) {
      if (s.at(p) == '(') ++depth;
      if (s.at(p) == ')' && --depth == 0) return p + 1;
    }
    return end;
  }
  while (p < end && is_digit(s.at(p))) ++p;
  return p;
}

// The walk over a declaration list from start up to (not including) end.
// Type statements give every name their letter; DIMENSION and COMMON lists
// give new names the implicit letter of their initial.
void walk_list(const Stmt &s, int start, int end, bool is_type, char letter) {
  std::string name;
  int depth = 0;
  int dims = 0;
  for (int p = start; p <= end; ++p) {
    char c = p < end ? s.at(p) : ' ';
    if (c == ' ' || (c == ',' && depth == 0)) {
      if (!name.empty()) var_declare(name, is_type, letter, dims);
      name.clear();
      dims = 0;
      depth = 0;
      if (c == ' ') return;
    } else if (c == ',') {
      ++dims;
    } else if (c == '(') {
      ++depth;
      dims = 1;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == '*' && depth == 0 && is_type) {
      p = skip_length(s, p, end) - 1;
    } else if (depth == 0 && name.size() < 8) {
      name += c;
    }
  }
}

// Type keywords of IMPLICIT, in the order in which they are tried.
struct ImplicitKey {
  const char *key;
  char letter;
};
constexpr ImplicitKey kImplicitKeys[] = {
    {"BYTE", 'J'},      {"INTEGER*1", 'J'}, {"INTEGER*2", 'K'},
    {"INTEGER*4", 'I'}, {"INTEGER", 'I'},   {"REAL*4", 'X'},
    {"REAL*8", 'D'},    {"REAL", 'X'},      {"DOUBLEPRECISION", 'D'},
    {"CHARACTER", 'C'}, {"LOGICAL", 'B'},   {"COMPLEX", 'D'}};

void setimp(char initial, char letter) {
  if (initial >= 'A' && initial <= 'Z') cimplc[initial - 'A'] = letter;
}

// COMMON statement: "/" separates the block names from the lists. Every
// block name is checked and every list is entered into the variable table.
void common_statement(const Stmt &s) {
  int n = s.n();
  int p = 7;
  while (p <= n) {
    if (s.at(p) == '/') {
      chkcom(s, p + 1);
      int close = s.find("/", p + 1);
      if (close == 0) return;
      p = close + 1;
    }
    int depth = 0;
    int q = p;
    for (; q <= n; ++q) {
      char c = s.at(q);
      if (c == '(') ++depth;
      if (c == ')' && depth > 0) --depth;
      if (c == '/' && depth == 0) break;
    }
    sdimen(s, p, q);
    p = q;
  }
}

// A statement that begins with COMMON but no "/" is a blank COMMON list
// unless it is an assignment to a variable whose name begins with COMMON.
bool blank_common(const Stmt &s) { return s.starts_with("COMMON") && s.find("=") == 0; }

}  // namespace

int var_count() { return nvars; }

const Variable *var_find(std::string_view name) {
  auto it = var_index.find(std::string(name.substr(0, 8)));
  return it == var_index.end() ? nullptr : &vars[it->second];
}

void var_declare(std::string_view name, bool is_type, char letter, int dims) {
  std::string key(name.substr(0, 8));
  auto it = var_index.find(key);
  if (it != var_index.end()) {
    Variable &v = vars[it->second];
    if (is_type) v.type = letter;
    if (dims > 0) v.dims = dims;
    return;
  }
  if (nvars >= kMaxVars) return;  // the table is full: no further names
  vars[nvars] = Variable{key, is_type ? letter : implicit_letter(key[0]), dims};
  var_index.emplace(key, nvars);
  ++nvars;
}

char implicit_letter(char initial) {
  if (initial >= 'A' && initial <= 'Z') return cimplc[initial - 'A'];
  return '?';
}

void reset_unit() {
  nvars = 0;
  var_index.clear();
  std::memcpy(cimplc, kImplicitDefault, 27);
}

void reset_state() {
  ccheck[kChkSig] = ccheck[kChkUnit] = ccheck[kChkRout] = ccheck[kChkCom] = 1;
  ccheck[kChkLev] = 0;
  cerror = 0;
  clevel = '0';
  crecrd.assign(72, ' ');
  crecno = 0;
  reset_unit();
}

void dblank(std::string &statement) {
  std::size_t k = 0;
  for (char c : statement)
    if (c != ' ') statement[k++] = c;
  statement.resize(k);
}

void sliste(const Stmt &s, int start, char letter) {
  int end = s.n() + 1;
  if (letter == 'C' && s.at(start) == '*') start = skip_length(s, start, end);
  walk_list(s, start, end, true, letter);
}

void sdimen(const Stmt &s, int start, int end) { walk_list(s, start, end, false, ' '); }

void simplc(const Stmt &s, int start) {
  int n = s.n();
  int pos = start;
  while (pos <= n) {
    if (s.window(pos, 15).compare(0, 4, "NONE") == 0) return;
    char letter = 0;
    for (const ImplicitKey &k : kImplicitKeys) {
      if (s.starts_with(k.key, pos)) {
        letter = k.letter;
        pos += static_cast<int>(std::strlen(k.key));
        break;
      }
    }
    if (letter == 0) return;
    if (s.at(pos) == '*') pos = skip_length(s, pos, n + 1);
    int open = s.find("(", pos);
    if (open == 0) return;
    int p = open + 1;
    char last = 0;
    bool range = false;
    for (; p <= n && s.at(p) != ')'; ++p) {
      char c = s.at(p);
      if (c == '-') {
        range = true;
      } else if (c == ',') {
        range = false;
      } else if (c >= 'A' && c <= 'Z') {
        if (range && last != 0) {
          for (char l = static_cast<char>(last + 1); l <= c; ++l) setimp(l, letter);
        } else {
          setimp(c, letter);
        }
        last = c;
      }
    }
    if (s.at(p + 1) != ',') return;
    pos = p + 2;
  }
}

void chksmt(const std::string &statement) {
  Stmt s{statement};
  dblank(s.text);
  for (char &c : s.text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  struct TypeKey {
    const char *key;
    char letter;
    int start;
  };
  static constexpr TypeKey kTypeKeys[] = {{"BYTE", 'J', 5},       {"INTEGER*1", 'J', 10},
                                          {"INTEGER*2", 'K', 10}, {"INTEGER*4", 'I', 10},
                                          {"EXTERNAL", 'E', 9},   {"INTEGER", 'I', 8},
                                          {"REAL*4", 'X', 7},     {"REAL*8", 'D', 7},
                                          {"REAL", 'X', 5},       {"DOUBLEPRECISION", 'D', 16},
                                          {"CHARACTER", 'C', 10}, {"LOGICAL", 'B', 8},
                                          {"COMPLEX", 'D', 8}};
  for (const TypeKey &k : kTypeKeys) {
    if (s.starts_with(k.key)) {
      sliste(s, k.start, k.letter);
      return;
    }
  }
  if (s.starts_with("IMPLICIT")) return simplc(s, 9);
  if (s.starts_with("DIMENSION")) return sdimen(s, 10, s.n() + 1);
  if (s.starts_with("COMMON/") || blank_common(s)) return common_statement(s);
  if (s.starts_with("CALL")) return chksb1(s, 5);
  if (s.starts_with("SUBROUTINE")) return chksb2(s, 11);
  if (int p = s.find("FUNCTION")) return chksb2(s, p + 8);
  if (s.starts_with("READ(")) return chkuni(s, 6);
  if (s.starts_with("WRITE(")) return chkuni(s, 7);
  if (s.starts_with("OPEN(")) return chkuni(s, 6);
  if (s.starts_with("CLOSE(")) return chkuni(s, 7);
  if (s.starts_with("IF(")) {
    if (int p = s.find(")CALL")) chksb1(s, p + 5);
    return;
  }
  if (s.text == "END") reset_unit();
}

}  // namespace korprv
