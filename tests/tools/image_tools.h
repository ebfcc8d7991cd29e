// Run helpers of the tests of the image tools (korgif, kortif, korimg): the
// files of the working directory, a working directory for a while, the
// framed version box, the checks of a run, and many runs at once, each with
// an alarm.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "korval.h"
#include "tool_run.h"

namespace imgtest {

inline const std::string kPython = "/usr/bin/python3";

// For listing(): keep the library's log file korval.log in the list.
inline constexpr bool kWithLog = true;

// The files of the working directory; korval.log is left out unless
// with_log.
inline std::set<std::string> listing(bool with_log = false) {
  std::set<std::string> s;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    s.insert(e.path().filename().string());
  }
  if (!with_log) s.erase("korval.log");
  return s;
}

// The working directory for a while: a subdirectory, made when missing.
class InDir {
 public:
  explicit InDir(const std::string &dir) : old_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~InDir() { std::filesystem::current_path(old_); }
  InDir(const InDir &) = delete;
  InDir &operator=(const InDir &) = delete;

 private:
  std::filesystem::path old_;
};

// The arguments, each followed by a blank (a trace of a command line).
inline std::string words(const std::vector<std::string> &args) {
  std::string s;
  for (const std::string &a : args) s += a + " ";
  return s;
}

// The library's version as the tools print it ("%4.1f").
inline std::string version() {
  char v[16];
  std::snprintf(v, sizeof v, "%4.1f", static_cast<double>(getver()));
  return v;
}

// The framed version box that the option -V of the tool (KORGIF, KORTIF,
// KORIMG) prints after its job.
inline std::string version_box(const std::string &tool) {
  const std::string frame = "     +" + std::string(56, '-') + "+\n";
  std::string inner = "     |  " + tool + ", Version " + version();
  inner.append(62 - inner.size(), ' ');
  return "\n" + frame + inner + "|\n" + frame + "\n";
}

// The report of kortif and korimg on a file they wrote.
inline std::string created(const std::string &device, const std::string &file) {
  return "The '" + device + "' file '" + file + "' is created!\n";
}

// A run that ended by itself, with the status and the output given.
inline void expect_run(const tooltest::Result &r, int status, const std::string &out) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, out);
}

// ---------------------------------------------------------------------------
// Many runs at once
// ---------------------------------------------------------------------------
struct Job {
  std::string prog;
  std::vector<std::string> args;
  tooltest::Result r;
};

// Runs the jobs in the current directory, at most `parallel` at a time,
// each with its output in a file of logdir and an alarm after timeout_s
// seconds (a run ended by the alarm counts as timed out). The log
// directory is removed at the end when remove_logdir.
inline void run_jobs(std::vector<Job> &jobs, const std::string &logdir, int parallel = 12,
                     int timeout_s = 30, bool remove_logdir = true) {
  std::filesystem::create_directories(logdir);
  std::map<pid_t, size_t> running;
  size_t next = 0;
  auto log_of = [&](size_t i) { return logdir + "/" + std::to_string(i) + ".log"; };
  while (next < jobs.size() || !running.empty()) {
    while (running.size() < static_cast<size_t>(parallel) && next < jobs.size()) {
      const std::string log = log_of(next);
      const pid_t pid = fork();
      if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nul = open("/dev/null", O_RDONLY);
        dup2(nul, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        alarm(static_cast<unsigned>(timeout_s));
        tooltest::exec_program(jobs[next].prog, jobs[next].args);
      }
      if (pid < 0) {
        jobs[next].r.out = "fork failed";
      } else {
        running[pid] = next;
      }
      ++next;
    }
    if (running.empty()) continue;
    int st = 0;
    const pid_t pid = waitpid(-1, &st, 0);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    Job &j = jobs[it->second];
    if (WIFEXITED(st)) j.r.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) {
      j.r.signal = WTERMSIG(st);
      j.r.timed_out = j.r.signal == SIGALRM;
    }
    j.r.out = tooltest::slurp(log_of(it->second));
    running.erase(it);
  }
  if (remove_logdir) std::filesystem::remove_all(logdir);
}

}  // namespace imgtest
