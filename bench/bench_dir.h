// Benchmark helper: a temporary working directory under TMPDIR (default
// /tmp) that is also the installation directory KORVAL while it lives.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class BenchDir {
 public:
  BenchDir() {
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/korval-bench-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) && chdir(buf.data()) == 0) {
      path_ = buf.data();
      setenv("KORVAL", path_.c_str(), 1);
    } else {
      std::perror("korval bench: temporary directory");
    }
  }
  ~BenchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(path_, ec);
  }
  BenchDir(const BenchDir &) = delete;
  BenchDir &operator=(const BenchDir &) = delete;

  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};
