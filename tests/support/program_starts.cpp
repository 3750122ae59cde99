// Every way a test, the engine or a library starts a program goes through one of the C library's
// functions below (system and popen, the exec family after a fork, posix_spawn); a definition in
// the executable comes before the C library's in symbol lookup, so these see each start and hand
// it on. A start in a forked child counts too: the counts live in memory the children share.
#include "tests/support/program_starts.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "tests/support/sanitizers.h"

namespace testing_support {

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (::access(((folder.empty() ? "." : folder) + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace testing_support

#ifndef MORVANE_SANITIZED

namespace {

struct Counts {
  std::atomic<int64_t> x_servers{0};
  std::atomic<int64_t> others{0};
  char last[64] = {};  // the last program or command, cut short
};

Counts* const g_counts = [] {
  void* memory = ::mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : new (memory) Counts;
}();

// Async-signal-safe: a child between fork and exec (or the crash handler) runs it.
void Count(const char* program) {
  if (g_counts == nullptr || program == nullptr) return;
  const char* slash = std::strrchr(program, '/');
  const char* name = slash != nullptr ? slash + 1 : program;
  size_t i = 0;
  for (; i + 1 < sizeof g_counts->last && program[i] != 0; ++i) g_counts->last[i] = program[i];
  g_counts->last[i] = 0;
  (std::strcmp(name, "Xvfb") == 0 ? g_counts->x_servers : g_counts->others).fetch_add(1);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Looked up before main, never in a forked child, where dlsym is not safe.
using Exec = int (*)(const char*, char* const[]);
using ExecWithEnvironment = int (*)(const char*, char* const[], char* const[]);
const auto g_execve = Next<ExecWithEnvironment>("execve");
const auto g_execvpe = Next<ExecWithEnvironment>("execvpe");
const auto g_execv = Next<Exec>("execv");
const auto g_execvp = Next<Exec>("execvp");
const auto g_system = Next<int (*)(const char*)>("system");
const auto g_popen = Next<FILE* (*)(const char*, const char*)>("popen");
using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const[],
                      char* const[]);
const auto g_posix_spawn = Next<Spawn>("posix_spawn");
const auto g_posix_spawnp = Next<Spawn>("posix_spawnp");

// An execl-style call: its arguments up to the null that ends them (then, for execle, the
// environment), handed to the array form.
enum class ListExec { kPath, kSearch, kEnvironment };
int ExecList(ListExec form, const char* program, const char* first, va_list* rest) {
  constexpr int kMaxArguments = 256;
  char* argv[kMaxArguments];
  argv[0] = const_cast<char*>(first);
  for (int i = 1; argv[i - 1] != nullptr; ++i) {
    if (i == kMaxArguments) {
      errno = E2BIG;
      return -1;
    }
    argv[i] = va_arg(*rest, char*);
  }
  Count(program);
  switch (form) {
    case ListExec::kPath:
      return g_execv(program, argv);
    case ListExec::kSearch:
      return g_execvp(program, argv);
    case ListExec::kEnvironment:
      return g_execve(program, argv, va_arg(*rest, char* const*));
  }
  return -1;
}

}  // namespace

extern "C" {

int execve(const char* path, char* const argv[], char* const envp[]) noexcept {
  Count(path);
  return g_execve(path, argv, envp);
}

int execvpe(const char* file, char* const argv[], char* const envp[]) noexcept {
  Count(file);
  return g_execvpe(file, argv, envp);
}

int execv(const char* path, char* const argv[]) noexcept {
  Count(path);
  return g_execv(path, argv);
}

int execvp(const char* file, char* const argv[]) noexcept {
  Count(file);
  return g_execvp(file, argv);
}

int execl(const char* path, const char* argument, ...) noexcept {
  va_list rest;
  va_start(rest, argument);
  const int result = ExecList(ListExec::kPath, path, argument, &rest);
  va_end(rest);
  return result;
}

int execlp(const char* file, const char* argument, ...) noexcept {
  va_list rest;
  va_start(rest, argument);
  const int result = ExecList(ListExec::kSearch, file, argument, &rest);
  va_end(rest);
  return result;
}

int execle(const char* path, const char* argument, ...) noexcept {
  va_list rest;
  va_start(rest, argument);
  const int result = ExecList(ListExec::kEnvironment, path, argument, &rest);
  va_end(rest);
  return result;
}

int system(const char* command) {
  Count(command != nullptr ? command : "sh");
  return g_system(command);
}

FILE* popen(const char* command, const char* modes) {
  Count(command);
  return g_popen(command, modes);
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  Count(path);
  return g_posix_spawn(pid, path, actions, attributes, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  Count(file);
  return g_posix_spawnp(pid, file, actions, attributes, argv, envp);
}

}  // extern "C"

namespace testing_support {

ProgramStarts ProgramsStarted() {
  if (g_counts == nullptr) return {-1, -1, {}};
  return {g_counts->x_servers.load(), g_counts->others.load(), g_counts->last};
}

}  // namespace testing_support

#else

namespace testing_support {

ProgramStarts ProgramsStarted() {
  return {-1, -1, {}};
}

}  // namespace testing_support

#endif
