// A stand-in for the installed trading client. It appends one line with its
// arguments ("|" between them) to "client-runs.txt" beside its program,
// then runs until it is asked to end, and notes that too. Each line also
// goes to the pipe named by FAKE_CLIENT_NOTIFY when that is set.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
std::string g_record;

void Note(const std::string& line) {
  if (FILE* f = fopen(g_record.c_str(), "a")) {
    fputs((line + "\n").c_str(), f);
    fclose(f);
  }
  // A test that waits for the client reads these lines from its pipe.
  if (const char* pipe = getenv("FAKE_CLIENT_NOTIFY")) {
    int fd = open(pipe, O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      std::string text = line + "\n";
      (void)!write(fd, text.data(), text.size());
      close(fd);
    }
  }
}

void OnTerm(int) {
  Note("ended");
  _exit(0);
}
}  // namespace

int main(int argc, char** argv) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  std::string folder(self);
  folder = folder.substr(0, folder.rfind('/') + 1);
  g_record = folder + "client-runs.txt";
  signal(SIGTERM, OnTerm);
  std::string line = "run";
  for (int i = 1; i < argc; ++i) line += std::string("|") + argv[i];
  Note(line);
  for (;;) pause();
}
