// The tool frame of the terminal programs.
//
// device.dat holds the help sections of the programs (lines beginning "/*"
// inside a section, which a header line "/KORxxx" opens and a short line
// closes) and the device records: four lines each (name, emulation with an
// optional page size and origin, print command for a file that stays, print
// command for a file that is removed), with comment lines beginning "!" or
// "/" and optional "-" separators.
#include "toolframe.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel.h"

namespace {

constexpr int kHelpPiece = 79;      // characters of one read of a help line
constexpr int kHelpPage = 23;       // printed lines before a prompt
constexpr size_t kRecordLine = 80;  // longest line of device.dat
constexpr size_t kValueText = 87;   // longest value list of qqgval

// Length of a help line without its trailing blanks; the newline counts.
size_t help_length(const char *s) {
  size_t n = std::strlen(s);
  const bool nl = n > 0 && s[n - 1] == '\n';
  if (nl) --n;
  while (n > 0 && s[n - 1] == ' ') --n;
  return n + (nl ? 1 : 0);
}

// Reads one whole line without its newline; false at the end of the file.
bool read_line(std::FILE *fp, std::string &line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

}  // namespace

int prthdr(const char *chdr) {
  std::FILE *fp = sopnfl(19);
  if (!fp) {
    std::printf("<<<< The environment KORVAL is not defined!\n");
    return 1;
  }
  std::printf("\n");
  char buf[kHelpPiece + 1];
  bool on = false;
  int count = 0;
  while (std::fgets(buf, sizeof buf, fp)) {
    if (std::strncmp(buf, chdr, 7) == 0) {
      on = true;
    } else if (help_length(buf) <= 10) {
      on = false;
    }
    if (on && buf[0] == '/' && buf[1] == '*') {
      if (++count % kHelpPage == 0) {
        std::printf("\nPress RETURN to continue ... ");
        std::fflush(stdout);
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
        std::printf("\n\n");
      }
      std::printf("   %s", buf);
    }
  }
  std::fclose(fp);
  std::fflush(stdout);
  return 0;
}

void prtbox(const std::string &text) {
  static const char kFrame[] = "     +--------------------------------------------------------+\n";
  std::string line = "     |  " + text;
  // The closing bar stands under the frame's last "+".
  if (line.size() < 62) line.append(62 - line.size(), ' ');
  line += "|\n";
  std::printf("\n%s%s%s\n", kFrame, line.c_str(), kFrame);
}

void prtver(const char *program) {
  char text[128];
  std::snprintf(text, sizeof text, "%s, Version %4.1f", program, static_cast<double>(getver()));
  prtbox(text);
}

int qqgval(const char *cstr, double *xray, int n) {
  const std::string text = cstr ? cstr : "";
  // A longer list would have to be cut, which could change a value.
  if (text.size() > kValueText) {
    std::printf(" <<<< Syntax error in %s\n", text.c_str());
    return 1;
  }
  size_t pos = 0;
  for (int i = 0; i < n - 1; ++i) {
    const size_t comma = text.find(',', pos);
    if (comma == std::string::npos) {
      std::printf(" <<<< Syntax error in %s\n", text.c_str());
      return 1;
    }
    xray[i] = std::strtod(text.substr(pos, comma - pos).c_str(), nullptr);
    pos = comma + 1;
  }
  if (n > 0) xray[n - 1] = std::strtod(text.c_str() + pos, nullptr);
  return 0;
}

int qqsvlt(const char *cfil, ColourTable &table) {
  std::FILE *fp = std::fopen(cfil, "r");
  if (!fp) {
    std::printf(" <<<< Open error in %s!\n", cfil);
    return 1;
  }
  table.nentry = 0;
  for (;;) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    // Text that is no number stops the file from advancing: every further
    // read counts as a record, so such a file ends as too long.
    if (std::fscanf(fp, "%f %f %f", &r, &g, &b) == EOF) {
      std::fclose(fp);
      return 0;
    }
    if (table.nentry == 256) {
      std::printf(" <<<< Too many records in %s!\n", cfil);
      std::fclose(fp);
      return 2;
    }
    table.xred[table.nentry] = r;
    table.xgreen[table.nentry] = g;
    table.xblue[table.nentry] = b;
    ++table.nentry;
  }
}

void delblk(char *s) {
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n')) --n;
  s[n] = '\0';
}

void delblk(std::string &s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n')) --n;
  s.resize(n);
}

std::string upper_ascii(std::string s) {
  for (char &c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

void default_extension(std::string &name, const char *ext) {
  size_t from = name.find(']');
  if (from == std::string::npos) from = name.find('/');
  if (from == std::string::npos) from = name.find('\\');
  if (from == std::string::npos) from = 0;
  if (name.find('.', from) == std::string::npos) name += ext;
}

int text_format(const char *line) {
  if (std::strncmp(line, "!R!", 3) == 0) return 301;
  if (std::strncmp(line, " SP1", 4) == 0) return 401;
  if (std::strncmp(line, "%!PS-Adobe", 10) == 0) return 501;
  return 201;
}

std::string nth_word(const char *line, int n) {
  const std::string s = line;
  size_t pos = 0;
  for (int i = 1;; ++i) {
    pos = s.find_first_not_of(" \t\r\n", pos);
    if (pos == std::string::npos) return "";
    size_t end = s.find_first_of(" \t\r\n", pos);
    if (end == std::string::npos) end = s.size();
    if (i == n) return s.substr(pos, end - pos);
    pos = end;
  }
}

int device_code(const DeviceCode *table, int n, const std::string &name) {
  for (int i = 0; i < n; ++i) {
    if (name == table[i].name) return table[i].code;
  }
  return 0;
}

DeviceScan walk_devices(std::FILE *fp, const DeviceFileOptions &opt,
                        const std::function<bool(const DeviceRecord &)> &visit) {
  std::string line;
  DeviceRecord rec;
  int count = 0;  // lines of the record under way
  int lineno = 0;
  while (read_line(fp, line)) {
    ++lineno;
    delblk(line);
    if (line.size() > kRecordLine) {
      std::printf(" <<<< Line %d of device.dat is longer than %zu characters!\n", lineno,
                  kRecordLine);
      return DeviceScan::too_long;
    }
    if (line.empty() || line[0] == '!' || line[0] == '/') continue;
    if (line[0] == ' ' && count == 0) continue;
    if (line[0] == '-') {
      count = 0;
      continue;
    }
    ++count;
    if (!opt.four_line_records) {
      if (count == 1) {
        rec = DeviceRecord{line, "", "", "", lineno};
        if (visit(rec)) return DeviceScan::done;
      }
      continue;
    }
    switch (count) {
      case 1: {
        std::string name = line.substr(0, 6);
        if (opt.name_cut_at_blank) name = name.substr(0, name.find(' '));
        rec = DeviceRecord{name, "", "", "", lineno};
        break;
      }
      case 2:
        rec.emulation = line;
        break;
      case 3:
        rec.cmd1 = line;
        break;
      default:
        rec.cmd2 = line;
        count = 0;
        if (visit(rec)) return DeviceScan::done;
        break;
    }
  }
  return DeviceScan::done;
}

DeviceScan scan_devices(const DeviceFileOptions &opt,
                        const std::function<bool(const DeviceRecord &)> &visit) {
  std::FILE *fp = sopnfl(19);
  if (!fp) return DeviceScan::no_file;
  const DeviceScan r = walk_devices(fp, opt, visit);
  std::fclose(fp);
  return r;
}

bool find_device(const std::string &name, const DeviceFileOptions &opt, DeviceRecord &rec) {
  bool found = false;
  if (scan_devices(opt, [&](const DeviceRecord &r) {
        if (r.name != name) return false;
        rec = r;
        found = true;
        return true;
      }) != DeviceScan::done) {
    return false;
  }
  if (!found) std::printf(" <<<< The device %s is not defined!\n", name.c_str());
  return found;
}

Emulation split_emulation(const std::string &line) {
  Emulation e{
      line.substr(0, 4), {0, 0, 0, 0}, {false, false, false, false}, {false, false, false, false}};
  size_t pos = 0;
  for (int word = 0; word < 5; ++word) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string::npos) break;
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (word > 0) {
      const std::string w = line.substr(pos, end - pos);
      char *stop = nullptr;
      const double v = std::strtod(w.c_str(), &stop);
      e.given[word - 1] = true;
      if (*stop != '\0' || !std::isfinite(v)) {
        e.bad[word - 1] = true;
      } else {
        e.value[word - 1] = v;
      }
    }
    pos = end;
  }
  return e;
}

std::string shell_quote(const std::string &word, bool name) {
  std::string out = "'";
  if (name && !word.empty() && word[0] == '-') out += "./";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

int run_command(const std::string &cmd, bool single) {
  std::fflush(stdout);
  // A single command replaces the shell, so that a signal that ends it is
  // seen as such and not as the shell's exit status 128 + n.
  const int rc = std::system(((single ? "exec " : "") + cmd).c_str());
  if (rc == -1) {
    std::printf(" <<<< The print command could not be started: %s\n", cmd.c_str());
    return 1;
  }
  if (WIFEXITED(rc) && WEXITSTATUS(rc) == 0) return 0;
  if (WIFSIGNALED(rc)) {
    std::printf(" <<<< The print command was ended by signal %d: %s\n", WTERMSIG(rc), cmd.c_str());
  } else {
    std::printf(" <<<< The print command ended with exit status %d: %s\n", WEXITSTATUS(rc),
                cmd.c_str());
  }
  return 1;
}

int prtrun(const std::string &command, const std::string &file) {
  const size_t pct = command.find('%');
  if (pct == std::string::npos) {
    std::printf(" <<<< A %c ist missing in 'device.dat'!\n", '%');
    return 1;
  }
  return run_command(command.substr(0, pct) + shell_quote(file) + command.substr(pct + 1));
}
