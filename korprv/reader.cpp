// The source reader of korprv: fixed-form lines of 72 columns become
// statements, which go to the classifier one by one.
//
// Lines are read with C++ streams, not with libf2c: libf2c drops a last line
// that has no newline. Only the first 72 columns of a line are kept (columns
// 73..80 are the card's sequence field), so a line of any length costs no
// memory; one trailing carriage return is removed (CRLF files).
#include <string>

#include "korprv.h"

namespace korprv {

namespace {

constexpr std::size_t kColumns = 72;
constexpr std::size_t kStatementColumns = 66;  // columns 7..72
// More than this many characters in the statement: no further continuation
// line is taken (a statement has at most 30 lines).
constexpr std::size_t kContinuationLimit = 1934;

// Reads one line into line (72 columns, blank-padded). False at the end of
// the file, or when reading fails.
bool read_line(std::streambuf *sb, std::string &line) {
  line.clear();
  int c = sb->sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  std::size_t total = 0;
  bool last_cr = false;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    if (line.size() <= kColumns) line += static_cast<char>(c);
    last_cr = (c == '\r');
    ++total;
    c = sb->sbumpc();
  }
  if (last_cr && line.size() >= total) line.resize(total - 1);
  if (line.size() > kColumns) line.resize(kColumns);
  line.resize(kColumns, ' ');
  return true;
}

// Each TAB becomes blanks up to the next of the columns 9, 17, ...: the
// characters after it move right by 7 columns, those pushed past column 72
// are lost.
void expand_tabs(std::string &line) {
  std::size_t t;
  while ((t = line.find('\t')) != std::string::npos) {
    std::string rest = line.substr(t + 1);
    line.resize(t);
    line.append(8, ' ');
    line += rest;
    line.resize(kColumns);
  }
}

// What the comment scan carries from one line of a statement to its next
// continuation line: an open apostrophe string, the characters left of a
// Hollerith constant, and the last two characters seen outside them.
struct Lexical {
  bool in_string = false;
  long hollerith = 0;
  char prev = ' ';
  char prev2 = ' ';
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a digit string may begin a Hollerith constant here: after "(",
// ",", "/" or "=", or after the "*" of a repeat count such as 3*1H .
bool hollerith_may_start(const Lexical &lx) {
  if (lx.prev == '(' || lx.prev == ',' || lx.prev == '/' || lx.prev == '=') return true;
  return lx.prev == '*' && is_digit(lx.prev2);
}

void remember(Lexical &lx, char c) {
  if (c == ' ') return;
  lx.prev2 = lx.prev;
  lx.prev = c;
}

// Blanks the line from a "!" that stands outside apostrophe strings and
// Hollerith constants. Columns from..to-1 (0-based) are scanned.
void strip_comment(std::string &line, std::size_t from, std::size_t to, Lexical &lx) {
  for (std::size_t i = from; i < to; ++i) {
    char c = line[i];
    if (lx.hollerith > 0) {
      --lx.hollerith;
      continue;
    }
    if (c == '\'') {
      lx.in_string = !lx.in_string;
      remember(lx, c);
      continue;
    }
    if (lx.in_string) continue;
    if (c == '!') {
      for (std::size_t k = i; k < line.size(); ++k) line[k] = ' ';
      return;
    }
    if (is_digit(c) && !is_digit(lx.prev) && hollerith_may_start(lx)) {
      std::size_t j = i;
      long count = 0;
      while (j < to && is_digit(line[j])) {
        if (count < 100000) count = count * 10 + (line[j] - '0');
        ++j;
      }
      if (j < to && (line[j] == 'H' || line[j] == 'h') && count > 0) {
        lx.hollerith = count;
        lx.prev = 'H';
        i = j;
        continue;
      }
    }
    remember(lx, c);
  }
}

bool blank(const std::string &s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

void chkfil(std::istream &in) {
  std::streambuf *sb = in.rdbuf();
  if (sb == nullptr) return;
  std::int64_t records = 0;
  std::string statement;  // columns 7..72 of its lines
  Lexical carried;        // state at the end of the statement's last line
  std::string line;
  while (read_line(sb, line)) {
    ++records;
    if (line[0] == 'C' || line[0] == 'c' || line[0] == '*' || blank(line)) continue;
    expand_tabs(line);
    // The label field: a "!" there makes the rest of the line a comment.
    // Column 6 is the continuation mark, never the start of a comment.
    Lexical label;
    strip_comment(line, 0, 5, label);
    bool continuation = line[5] != ' ' && line[5] != '0';
    Lexical lx = continuation && !statement.empty() ? carried : Lexical{};
    strip_comment(line, 6, kColumns, lx);
    if (blank(line)) continue;
    if (!continuation) {
      if (!blank(statement)) chksmt(statement);
      statement = line.substr(6);
      crecrd = line;
      crecno = records;
    } else {
      if (statement.size() > kContinuationLimit) {
        put_record(" <<<< Zu viele Fortsetzungszeilen in Zeile " + fmt_int(records, 5) + "!");
        return;
      }
      if (statement.empty()) {  // a continuation line before any initial line
        crecrd = line;
        crecno = records;
      }
      statement += line.substr(6, kStatementColumns);
    }
    carried = lx;
  }
  // The last statement of the file is examined as well.
  if (!blank(statement)) chksmt(statement);
}

}  // namespace korprv
