// The interface tables of korprv: the user routines with their argument
// signatures and levels, the internal routines, and the COMMON block names.
// Their source is tables.txt, compiled in as one text; it is parsed once.
#include <string>
#include <unordered_map>
#include <vector>

#include "korprv.h"

namespace korprv {

namespace {

constexpr const char kTableSource[] =
#include "tables_data.inc"
    ;

struct Tables {
  std::vector<TableRow> rows[3];
  std::unordered_map<std::string, int> index[3];  // key -> first row
  bool parsed = false;
  bool ok = false;
  std::string error;
};

// Stops at the first bad line and returns false, with the rows before it already stored in t. On
// success error is left as it was.
bool parse_into(Tables &t, std::string_view source, std::string &error) {
  for (auto &r : t.rows) r.clear();
  for (auto &i : t.index) i.clear();
  std::size_t pos = 0;
  int lineno = 0;
  while (pos < source.size()) {
    std::size_t nl = source.find('\n', pos);
    if (nl == std::string_view::npos) nl = source.size();
    std::string_view line = source.substr(pos, nl - pos);
    // A last line without a newline puts pos one past the end, which still ends the loop.
    pos = nl + 1;
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    std::size_t b1 = line.find('|');
    std::size_t b2 = b1 == std::string_view::npos ? b1 : line.find('|', b1 + 1);
    // Exactly two bars are accepted, the first right after a one-letter table code. A missing
    // first bar passes its npos on to b2.
    if (b2 == std::string_view::npos || line.find('|', b2 + 1) != std::string_view::npos ||
        b1 != 1) {
      error = "line " + std::to_string(lineno) + ": not three fields table|record|origin";
      return false;
    }
    int table;
    std::size_t width;
    switch (line[0]) {
      case 'U':
        table = 0, width = 40;
        break;
      case 'I':
        table = 1, width = 40;
        break;
      case 'M':
        table = 2, width = 6;
        break;
      default:
        error = "line " + std::to_string(lineno) + ": unknown table";
        return false;
    }
    std::string record(line.substr(b1 + 1, b2 - b1 - 1));
    if (record.size() != width) {
      error = "line " + std::to_string(lineno) + ": record of " + std::to_string(record.size()) +
              " characters";
      return false;
    }
    std::string_view origin = line.substr(b2 + 1);
    Origin o;
    if (origin == "given")
      o = Origin::kGiven;
    else if (origin == "derived")
      o = Origin::kDerived;
    else if (origin == "unknown")
      o = Origin::kUnknown;
    else {
      error = "line " + std::to_string(lineno) + ": unknown origin";
      return false;
    }
    // Internal routines are keyed by seven characters, so two records that differ only in the
    // seventh get separate entries.
    std::string key = record.substr(0, table == 1 ? 7 : 6);
    // The size before the push is the new row's position. For a repeated key emplace keeps the
    // earlier position, though the row itself is still stored.
    t.index[table].emplace(key, static_cast<int>(t.rows[table].size()));
    t.rows[table].push_back(TableRow{record, o});
  }
  return true;
}

Tables &tables() {
  static Tables t;
  if (!t.parsed) {
    // Set before parsing, so a failed parse is not repeated and its error stays for tables_ok.
    t.parsed = true;
    t.ok = parse_into(t, kTableSource, t.error);
  }
  return t;
}

const TableRow *lookup(int table, const std::string &key) {
  Tables &t = tables();
  auto it = t.index[table].find(key);
  return it == t.index[table].end() ? nullptr
                                    : &t.rows[table][static_cast<std::size_t>(it->second)];
}

}  // namespace

const TableRow *table_rows(Table which, int &count) {
  Tables &t = tables();
  const auto &rows = t.rows[static_cast<int>(which)];
  count = static_cast<int>(rows.size());
  return rows.data();
}

// The added blank fills the seventh key column, so only a record with a blank there is found.
const TableRow *find_internal(const std::string &name6) { return lookup(1, name6 + " "); }
const TableRow *find_user(const std::string &name6) { return lookup(0, name6); }
bool find_common(const std::string &name6) { return lookup(2, name6) != nullptr; }

// Parses into a scratch copy, leaving the shared tables untouched.
bool parse_tables(std::string_view source, std::string &error) {
  Tables scratch;
  return parse_into(scratch, source, error);
}

bool tables_ok(std::string &error) {
  Tables &t = tables();
  error = t.error;
  return t.ok;
}

std::string_view table_source() { return kTableSource; }

}  // namespace korprv
