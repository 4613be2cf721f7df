// dsr_probe: asks the terminal on its standard input and output for the cursor position N
// times (CSI 6 n) and reads the replies (CSI row ; col R): each turn reads what has come, then
// writes queries for as long as the terminal takes them. Writes the number of replies read to
// OUT; it gives up when nothing has moved for 10 s.
// build: cc -O2 -o dsr_probe dsr_probe.c        run: dsr_probe N OUT
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: dsr_probe N OUT\n");
    return 2;
  }
  const long total = atol(argv[1]);
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  // Standard input and output are the one pty: neither may block the other.
  const int flags = fcntl(1, F_GETFL);
  fcntl(1, F_SETFL, flags | O_NONBLOCK);

  static const char query[] = "\033[6n";
  enum { kBatch = 1024 };
  char out[kBatch * 4];
  for (int i = 0; i < kBatch; ++i) memcpy(out + i * 4, query, 4);
  size_t pending = 0, offset = 0;  // bytes of the current batch still to write
  long asked = 0, replies = 0;
  char in[65536];
  while (replies < total) {
    struct pollfd fds[2] = {{0, POLLIN, 0}, {1, pending > 0 || asked < total ? POLLOUT : 0, 0}};
    const int ready = poll(fds, 2, 10000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (fds[0].revents & POLLIN) {
      const ssize_t got = read(0, in, sizeof in);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
      for (ssize_t i = 0; i < got; ++i) replies += in[i] == 'R';
    }
    // Then queries for as long as the terminal takes them (1 MiB at most): the replies wait
    // on the terminal's side until the next turn reads them.
    for (int round = 0; (fds[1].revents & POLLOUT) && round < 256; ++round) {
      if (pending == 0) {
        if (asked == total) break;
        const long n = total - asked < kBatch ? total - asked : kBatch;
        pending = (size_t)n * 4;
        offset = 0;
        asked += n;
      }
      const ssize_t put = write(1, out + offset, pending);
      if (put < 0 && errno != EINTR) break;
      if (put > 0) {
        offset += (size_t)put;
        pending -= (size_t)put;
      }
    }
  }
  fcntl(1, F_SETFL, flags);
  tcsetattr(0, TCSANOW, &saved);
  FILE* f = fopen(argv[2], "w");
  if (f == NULL) return 1;
  fprintf(f, "%ld\n", replies);
  fclose(f);
  return replies == total ? 0 : 1;
}
