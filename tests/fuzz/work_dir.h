// A private temporary directory of a fuzz run, removed with its files when
// the run ends, and the names of the files of a directory.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzzdir {

inline std::vector<std::string> files_of(const std::string &dir_name) {
  std::vector<std::string> names;
  DIR *dir = opendir(dir_name.c_str());
  if (!dir) std::abort();
  while (const dirent *e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      names.emplace_back(e->d_name);
    }
  }
  closedir(dir);
  return names;
}

struct WorkDir {
  std::string name;
  explicit WorkDir(const char *tag) {
    std::string tmpl = std::string("/tmp/korval-fuzz-") + tag + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    name = tmpl;
  }
  ~WorkDir() {
    for (const std::string &f : files_of(name)) std::remove((name + "/" + f).c_str());
    rmdir(name.c_str());
  }
  WorkDir(const WorkDir &) = delete;
  WorkDir &operator=(const WorkDir &) = delete;
};

}  // namespace fuzzdir
