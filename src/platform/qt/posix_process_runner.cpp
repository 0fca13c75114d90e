/*
 * Starts child processes in two ways: one blocks and gives back the child's standard output, the
 * other returns at once and leaves the waiting to a thread. The blocking way spawns, closes its
 * own write ends, drains both pipes and only then reaps the child. That order matters: a pipe
 * reaches its end only once every write end is closed, and a child waited for before draining
 * could block on a full pipe.
 */
#include "posix_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace quillo::platform::qt {
namespace {

// Reads both pipes to their ends together, so that a child filling one of them never blocks.
std::string drain(int out, int err) {
  std::string output;
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  char buffer[4096];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (pollfd& fd : fds) {
      if (fd.fd < 0 || fd.revents == 0) continue;
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      // Error output is read only to keep its pipe from filling, then dropped.
      if (n > 0 && &fd == &fds[0]) output.append(buffer, static_cast<std::size_t>(n));
      // poll skips negative descriptors, so -1 retires a finished pipe while the other is still
      // read.
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) fd.fd = -1;
    }
  }
  return output;
}

}  // namespace

Result<std::string> PosixProcessRunner::run(const std::string& program, const std::vector<std::string>& args) {
  int out[2];
  int err[2];
  // Close-on-exec keeps these descriptors out of the spawned program; the dup2 copies made below
  // do not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return Error{std::strerror(errno)};
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]), close(out[1]);
    return Error{std::strerror(errno)};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]), close(err[0]);
    // posix_spawn returns its error number instead of setting errno.
    return Error{std::strerror(spawned)};
  }
  std::string output = drain(out[0], err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The exit status is not reported: a child that exits with 1 still yields its output as a
  // success.
  return output;
}

Result<void> PosixProcessRunner::start_detached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // Unlike the spawn in run, this one searches PATH when the name has no slash.
  const int spawned = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) return Error{std::strerror(spawned)};
  // Reaps the child whenever it ends, so it never lingers as a zombie.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace quillo::platform::qt
