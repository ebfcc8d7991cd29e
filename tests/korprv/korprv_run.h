// Helpers of the korprv tests: temporary directories, files and runs of the
// built program (and of gfortran) with their output and exit status.
#ifndef TESTS_KORPRV_KORPRV_RUN_H
#define TESTS_KORPRV_KORPRV_RUN_H

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace korprv_test {

namespace fs = std::filesystem;

// A directory that is removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "korprv_test_XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const fs::path &path() const { return path_; }
  fs::path operator/(const std::string &name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string read_file(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path &p, const std::string &data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// Single quotes for the POSIX shell.
inline std::string quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

struct RunResult {
  std::string out;
  int status = -1;  // exit status, -1 when the program did not exit normally
};

// Runs a shell command in dir; stdout (and stderr when merge is set) is
// collected.
inline RunResult run_in(const fs::path &dir, const std::string &command, bool merge = false) {
  std::string cmd = "cd " + quote(dir.string()) + " && " + command + (merge ? " 2>&1" : "");
  RunResult r;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  if (st != -1 && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

// Runs korprv with the given arguments (each quoted) in dir.
inline RunResult korprv(const fs::path &dir, const std::vector<std::string> &args) {
  std::string cmd = quote(KORPRV_EXE);
  for (const std::string &a : args) cmd += " " + quote(a);
  return run_in(dir, cmd);
}

inline fs::path fixture(const std::string &name) { return fs::path(KORPRV_FIXTURES) / name; }

// gfortran's path, or empty when it is not installed.
inline std::string gfortran() {
  RunResult r = run_in(fs::current_path(), "command -v gfortran");
  std::string s = r.out;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return r.status == 0 ? s : std::string();
}

inline std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) v.push_back(l);
  return v;
}

}  // namespace korprv_test

#endif  // TESTS_KORPRV_KORPRV_RUN_H
