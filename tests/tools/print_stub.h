// A print command stub for the tests of the programs' print commands, and
// the file names that a shell would take apart.
//
// The stub is a shell script that appends its arguments, each ended by a
// NUL byte, to a record file, keeps a copy of the file it was given (its
// second argument), and then exits with $STUB_EXIT or kills itself with
// signal 9 when $STUB_KILL is set. Device records call it as
// "<command()> keep %" and "<command()> del %".
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_run.h"

namespace tooltest {

// Names with a blank, a quote, a command separator, command substitutions,
// a leading "-", a tab and double quotes.
inline const std::vector<std::string> kHostileNames = {
    "a b", "it's", "x;rm -rf y", "$(touch pwned)", "`touch pwned`", "-rf", "tab\tand \"q\""};

class PrintStub {
 public:
  explicit PrintStub(const std::string &dir) : dir_(dir) {
    spit(dir_ + "/stub",
         "#!/bin/sh\n"
         "printf '%s\\0' \"$@\" >> '" +
             dir_ +
             "/args'\n"
             "cat -- \"$2\" > '" +
             dir_ +
             "/printed'\n"
             "if [ -n \"$STUB_KILL\" ]; then kill -9 $$; fi\n"
             "exit ${STUB_EXIT:-0}\n");
    std::filesystem::permissions(dir_ + "/stub", std::filesystem::perms::owner_all);
  }
  // The start of a print command that runs the stub.
  std::string command() const { return "exec " + dir_ + "/stub"; }
  // The arguments of every stub call so far, in order.
  std::vector<std::string> args() const {
    std::vector<std::string> v;
    const std::string s = slurp(dir_ + "/args");
    size_t from = 0;
    for (size_t nul; (nul = s.find('\0', from)) != std::string::npos; from = nul + 1) {
      v.push_back(s.substr(from, nul - from));
    }
    return v;
  }
  // The content of the file that the stub was given last.
  std::string printed() const { return slurp(dir_ + "/printed"); }

 private:
  std::string dir_;
};

// Sets an environment variable for the stub while it lives.
class Env {
 public:
  Env(const char *name, const char *value) : name_(name) { setenv(name, value, 1); }
  ~Env() { unsetenv(name_); }
  Env(const Env &) = delete;
  Env &operator=(const Env &) = delete;

 private:
  const char *name_;
};

// The name as a print command gets it: a leading "-" gets "./".
inline std::string as_printed(const std::string &name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

}  // namespace tooltest
