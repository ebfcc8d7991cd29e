// Test helper: a temporary working directory that is also the installation
// directory (KORVAL) while it lives.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/korval-test-XXXXXX";
    const char *d = mkdtemp(tmpl);
    path_ = d ? d : "/tmp";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    setenv("KORVAL", path_.c_str(), 1);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// The whole content of a file ("" when it cannot be read).
inline std::string slurp(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool file_exists(const std::string &name) { return std::filesystem::exists(name); }

// Runs a shell command with its output discarded; its exit status (-1 when
// it did not exit normally).
inline int run_quiet(const std::string &cmd) {
  const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// What a shell command writes on its standard output.
inline std::string run_output(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// What a shell command writes on its standard output and error, with its
// wait status in *status (-1 when it could not be started).
inline std::string run_command(const std::string &cmd, int *status) {
  std::string out;
  FILE *p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// A grey image, one byte per pixel, rows from the top.
struct GreyImage {
  int w = 0, h = 0;
  std::string px;
  bool dark(int x, int y) const {
    return static_cast<unsigned char>(px[static_cast<size_t>(y) * w + x]) < 128;
  }
};

// Reads a binary PGM file with the largest value 255: "P5", width, height
// and the largest value, each after blanks and comment lines, then one blank
// before the pixels. False when the file is not such an image.
inline bool read_pgm(const std::string &name, GreyImage *g) {
  const std::string s = slurp(name);
  size_t at = 2;
  long v[3];
  if (s.compare(0, 2, "P5") != 0) return false;
  for (long &n : v) {
    while (at < s.size() && (std::isspace(static_cast<unsigned char>(s[at])) || s[at] == '#')) {
      if (s[at] == '#') {
        while (at < s.size() && s[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    n = 0;
    if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && n < 100000)
      n = n * 10 + (s[at++] - '0');
  }
  ++at;
  if (v[2] != 255 || v[0] <= 0 || v[1] <= 0) return false;
  g->w = static_cast<int>(v[0]);
  g->h = static_cast<int>(v[1]);
  const size_t size = static_cast<size_t>(g->w) * g->h;
  if (s.size() < at + size) return false;
  g->px = s.substr(at, size);
  return true;
}

// Renders the first page of a PostScript file in the working directory
// with ghostscript at dpi dots per inch into a grey image. What gs wrote
// goes to *gs_output when given. False when gs fails or gives no image.
inline bool render_grey(const std::string &ps, int dpi, GreyImage *g,
                        std::string *gs_output = nullptr) {
  int st = 0;
  const std::string out = run_command("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pgmraw -r" +
                                          std::to_string(dpi) + " -sOutputFile=./page.pgm ./" + ps,
                                      &st);
  if (gs_output) *gs_output = out;
  return st == 0 && read_pgm("page.pgm", g);
}
