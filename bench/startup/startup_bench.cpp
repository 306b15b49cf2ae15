// startup_bench [--runs N] [--out DIR]: runs corvane-cli as a whole process, a few times to warm the
// caches and then N times (50 unless given), and prints per command the median and fastest wall time
// and the largest peak resident memory. The export is written into DIR: /dev/shm when there is one, so
// that the disk's flush of the written file does not drown the program's own time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWarmUp = 5;

struct Run {
  double ms = 0;
  long peak_kib = 0;
  bool ok = false;
};

Run run_once(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      run.peak_kib = usage.ru_maxrss;
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// Prints one line for the command; false when a run failed.
bool measure(const char* label, const std::vector<std::string>& args, int runs) {
  for (int k = 0; k < kWarmUp; ++k) run_once(args);
  std::vector<double> times;
  long peak_kib = 0;
  for (int k = 0; k < runs; ++k) {
    const Run run = run_once(args);
    if (!run.ok) {
      std::printf("%-28s failed: %s exited with an error\n", label, args[0].c_str());
      return false;
    }
    times.push_back(run.ms);
    peak_kib = std::max(peak_kib, run.peak_kib);
  }
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("%-28s median %6.2f ms  fastest %6.2f ms  peak RSS %5.1f MiB  (%zu runs)\n", label, median, times[0],
              static_cast<double>(peak_kib) / 1024, n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 50;
  std::filesystem::path out = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path();
  for (int k = 1; k + 1 < argc; k += 2) {
    const std::string option = argv[k];
    if (option == "--runs") runs = std::max(1, std::atoi(argv[k + 1]));
    if (option == "--out") out = argv[k + 1];
  }
  const std::string cli = CORVANE_CLI_PATH;
  const std::string file = (out / ("corvane-startup-bench-" + std::to_string(getpid()) + ".svg")).string();
  std::printf("%s, export into %s\n", cli.c_str(), out.c_str());
  bool ok = measure("export hinge --format svg", {cli, "export", "hinge", "--format", "svg", "-o", file}, runs);
  ok = measure("--version", {cli, "--version"}, runs) && ok;
  std::filesystem::remove(file);
  return ok ? 0 : 1;
}
