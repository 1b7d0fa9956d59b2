// What the save tests share: running a writer as a tool and reading what it said, and the
// files and folders around it.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarsil::save_testing {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit code, or -1 when the process did not exit by itself
  std::string output;
};

inline Outcome runShell(const std::string& command) {
  Outcome run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

inline std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// An empty folder of the running test's own, named after it with `suffix`.
inline std::string freshFolder(const std::string& suffix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path folder = fs::path(::testing::TempDir()) / (std::string(test->name()) + suffix);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return fs::canonical(folder).string();
}

// Every writer that replaces a user's file: the work's save and save as, the headless tool's
// save, the statements' save, the ASCII export.
inline constexpr const char* kAllWriters[] = {"work", "saveas", "headless", "statements",
                                              "export"};

inline bool writesWorks(const std::string& writer) {
  return writer == "work" || writer == "saveas" || writer == "headless";
}

inline std::string fileName(const std::string& writer) {
  return writesWorks(writer) ? "DATOS.TR2" : "datos.txt";
}

inline std::string captionOf(const std::string& writer) {
  return writesWorks(writer) ? "Acceso a ficheros de trabajo" : "Proceso cancelado";
}

// The boxes that say why a writer did not save, each as "MSG <caption>: <text>" (the export's
// question about replacing the file is none of them).
inline std::vector<std::string> failureBoxes(const std::string& writer,
                                             const std::string& output) {
  std::vector<std::string> boxes;
  for (const std::string& line : lines(output))
    if (line.starts_with("MSG " + captionOf(writer) + ": ")) boxes.push_back(line);
  return boxes;
}

}  // namespace tarsil::save_testing
