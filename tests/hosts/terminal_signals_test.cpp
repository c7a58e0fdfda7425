// Ending signals at awkward moments, in real processes: while the program is
// stuck writing to a terminal that takes no output, and while a save is
// under way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_signals.h"
#include "pc/dos.h"

#ifndef RORE_BINARY
#error "RORE_BINARY must name the rorerovi executable"
#endif

namespace rore::host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "rore-signals-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// Waits for a child for at most `limit` (polling); false if it is still running.
bool WaitForExit(pid_t pid, int* status, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (::waitpid(pid, status, WNOHANG) == pid) return true;
    ::poll(nullptr, 0, 10);
  }
  return false;
}

// The system call a process is in, from /proc (-1 when running or unknown).
long SystemCallOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;
  return in ? number : -1;
}

// The program on a pseudo-terminal that nobody reads and whose output is
// stopped: once it is stuck writing, the signal still ends it at once, and
// the terminal's modes are as they were before it started.
TEST_F(TempDirTest, AnEndingSignalActsWhileTheTerminalTakesNoOutput) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
      if (::chdir(dir_.c_str()) != 0) ::_exit(98);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("PATH", "/nowhere", 1);
      ::setenv("RORE_SOUND", "off", 1);
      ::execl(RORE_BINARY, RORE_BINARY, static_cast<char*>(nullptr));
      ::_exit(97);
    }

    // Read until the form is up and the program waits for keys.
    std::string shown;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (shown.find("Exit/Save") == std::string::npos && Clock::now() < end) {
      pollfd in{master, POLLIN, 0};
      if (::poll(&in, 1, 100) > 0) {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) shown.append(buf, static_cast<size_t>(n));
      }
    }
    ASSERT_NE(shown.find("Exit/Save"), std::string::npos) << "the form never showed:\n" << shown;

    // Output stopped, then keys that make the program draw.
    ASSERT_EQ(::tcflow(slave, TCOOFF), 0);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(::write(master, "\x1b[B", 3), 3);
    const auto stuck_by = Clock::now() + std::chrono::seconds(15);
    while (SystemCallOf(pid) != SYS_write && Clock::now() < stuck_by) ::poll(nullptr, 0, 10);
    ASSERT_EQ(SystemCallOf(pid), SYS_write) << "the program never blocked in a write";

    const auto sent = Clock::now();
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    const bool ended = WaitForExit(pid, &status, std::chrono::seconds(10));
    if (!ended) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
    ASSERT_TRUE(ended) << "still running 10 s after the signal";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    RecordProperty(std::string("ms_to_end_") + sigabbrev_np(sig), static_cast<int>(took.count()));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);

    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
    ::close(master);
    ::close(slave);
  }
}

// A signal while a save waits just before writing the file: the old file
// stays whole (every name of it) and no other file appears, also when the
// file was about to be made.
TEST_F(TempDirTest, AnEndingSignalDuringASaveLeavesTheOldFileAndNoTemporary) {
  for (const bool two_names : {false, true}) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
      SCOPED_TRACE(std::string(sigabbrev_np(sig)) + (two_names ? ", two names" : ""));
      fs::remove_all(dir_);
      fs::create_directory(dir_);
      const fs::path file = dir_ / "TLSET.CFG";
      std::ofstream(file) << "old record";
      if (two_names) fs::create_hard_link(file, dir_ / "SECOND.CFG");
      int ready[2], go[2];
      ASSERT_EQ(::pipe(ready), 0);
      ASSERT_EQ(::pipe(go), 0);

      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        SignalGuard guard(-1, termios{});
        pc::Dos dos;
        // The save waits here, with its new content written, until killed.
        dos.faults().before_replace = [&] {
          char byte = 'r';
          if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(99);
        };
        const std::string record(138, 'N');
        dos.ReplaceFile(file.string(), std::vector<uint8_t>(record.begin(), record.end()));
        ::_exit(0);
      }
      char byte;
      ASSERT_EQ(::read(ready[0], &byte, 1), 1);
      ASSERT_EQ(::kill(pid, sig), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
      for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

      EXPECT_EQ(ReadText(file), "old record");
      const std::vector<std::string> expected =
          two_names ? std::vector<std::string>{"SECOND.CFG", "TLSET.CFG"} : std::vector<std::string>{"TLSET.CFG"};
      EXPECT_EQ(Files(dir_), expected);
    }
  }
}

}  // namespace
}  // namespace rore::host
