// pty_floor.c - the least a terminal does to take a program's output in: a pty of the bench's
// size whose slave runs `cat FILE` with the modes a new pty has (as a shell's commands get
// them), and a master read as soon as anything is there until the slave closes. Nothing is
// parsed or drawn, so its time is what the kernel's pty road costs under the bench's
// conditions, beside the terminals that add their own work to it.
// build: cc -O2 -o pty_floor pty_floor.c -lutil        run: pty_floor FILE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: pty_floor FILE\n");
    return 2;
  }
  int master = -1, slave = -1;
  struct winsize size = {.ws_row = 50, .ws_col = 200};
  if (openpty(&master, &slave, NULL, NULL, &size) != 0) {
    perror("openpty");
    return 1;
  }
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(master);
    setsid();
    dup2(slave, 1);
    close(slave);
    execlp("cat", "cat", argv[1], (char*)NULL);
    _exit(127);
  }
  close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  static char room[65536];
  for (;;) {
    const ssize_t n = read(master, room, sizeof room);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd ready = {.fd = master, .events = POLLIN};
      poll(&ready, 1, -1);
      continue;
    }
    break;  // EIO: the slave's last holder has gone
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
