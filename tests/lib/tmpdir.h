// Test helper: a temporary working directory that is also the installation
// directory (KORVAL) while it lives.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
