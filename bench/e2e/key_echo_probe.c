// key_echo_probe: what the latency bench measures on an X display, by the typometer method.
// build: cc -O2 -o key_echo_probe key_echo_probe.c -lX11 -lXext -lXtst
//   locate WINDOW            the box (X Y W H, relative to the window) that an echoed 'x'
//                            changes in the window; the line is killed again (Ctrl+U) after
//   echo WINDOW X Y W H N OUT  N samples: after a random 80..200 ms, 'x' is sent with XTest and
//                            the box is polled (XShmGetImage, about 0.25 ms apart) until a pixel
//                            differs; the ms go to OUT, one a line ("timeout" after 3 s)
//   start OUT COMMAND...     runs COMMAND and writes to OUT its pid and the ms until the screen
//                            shows a bar of at least 60 x 8 red pixels (the test prompt)
//   unfocus                  takes the keyboard focus from every window
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void msleep(double ms) {
  struct timespec t = {(time_t)(ms / 1000), (long)((ms - (long)(ms / 1000) * 1000) * 1e6)};
  nanosleep(&t, NULL);
}

struct Grab {
  XImage* img;
  XShmSegmentInfo shm;
  size_t size;
};

static void grab_init(Display* d, struct Grab* g, int w, int h) {
  g->img = XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)), ZPixmap,
                           NULL, &g->shm, w, h);
  g->size = (size_t)g->img->bytes_per_line * g->img->height;
  g->shm.shmid = shmget(IPC_PRIVATE, g->size, IPC_CREAT | 0600);
  g->shm.shmaddr = g->img->data = shmat(g->shm.shmid, NULL, 0);
  g->shm.readOnly = False;
  XShmAttach(d, &g->shm);
  XSync(d, False);
  shmctl(g->shm.shmid, IPC_RMID, NULL);
}

static void send_key(Display* d, KeySym sym, int ctrl) {
  KeyCode k = XKeysymToKeycode(d, sym), c = XKeysymToKeycode(d, XK_Control_L);
  if (ctrl) XTestFakeKeyEvent(d, c, True, CurrentTime);
  XTestFakeKeyEvent(d, k, True, CurrentTime);
  XTestFakeKeyEvent(d, k, False, CurrentTime);
  if (ctrl) XTestFakeKeyEvent(d, c, False, CurrentTime);
  XFlush(d);
}

static void root_origin(Display* d, Window win, int x, int y, int* rx, int* ry) {
  Window child;
  XTranslateCoordinates(d, win, DefaultRootWindow(d), x, y, rx, ry, &child);
}

// Focuses the window and, once it has settled, grabs the box at (rx, ry) of the screen: a copy.
static unsigned char* focus_and_grab(Display* d, Window win, struct Grab* g, int rx, int ry, int w, int h) {
  grab_init(d, g, w, h);
  XSetInputFocus(d, win, RevertToParent, CurrentTime);
  XSync(d, False);
  msleep(500);
  XShmGetImage(d, DefaultRootWindow(d), g->img, rx, ry, AllPlanes);
  unsigned char* copy = malloc(g->size);
  memcpy(copy, g->img->data, g->size);
  return copy;
}

static int locate(Display* d, Window win) {
  XWindowAttributes a;
  XGetWindowAttributes(d, win, &a);
  int rx, ry;
  root_origin(d, win, 0, 0, &rx, &ry);
  // Only the part of the window on the screen can be grabbed.
  if (rx < 0 || ry < 0) return 1;
  if (rx + a.width > DisplayWidth(d, DefaultScreen(d))) a.width = DisplayWidth(d, DefaultScreen(d)) - rx;
  if (ry + a.height > DisplayHeight(d, DefaultScreen(d))) a.height = DisplayHeight(d, DefaultScreen(d)) - ry;
  struct Grab g;
  unsigned char* before = focus_and_grab(d, win, &g, rx, ry, a.width, a.height);
  send_key(d, XK_x, 0);
  msleep(700);
  XShmGetImage(d, DefaultRootWindow(d), g.img, rx, ry, AllPlanes);
  int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; y++) {
    const unsigned char* p = before + (size_t)y * g.img->bytes_per_line;
    const unsigned char* q = (unsigned char*)g.img->data + (size_t)y * g.img->bytes_per_line;
    for (int x = 0; x < a.width; x++) {
      if (memcmp(p + 4 * x, q + 4 * x, 4) == 0) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  }
  send_key(d, XK_u, 1);
  msleep(300);
  if (x1 < 0) return 1;
  printf("%d %d %d %d\n", x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  return 0;
}

static int echo(Display* d, Window win, int x, int y, int w, int h, int n, FILE* out) {
  int rx, ry;
  root_origin(d, win, x, y, &rx, &ry);
  struct Grab g;
  unsigned char* orig = focus_and_grab(d, win, &g, rx, ry, w, h);
  unsigned char* base = malloc(g.size);
  srand(12345);
  int timeouts = 0;
  for (int i = 0; i < n; i++) {
    msleep(80 + rand() % 120);
    XShmGetImage(d, DefaultRootWindow(d), g.img, rx, ry, AllPlanes);
    memcpy(base, g.img->data, g.size);
    double t0 = now_ms(), t1 = -1;
    send_key(d, XK_x, 0);
    while (now_ms() - t0 < 3000) {
      XShmGetImage(d, DefaultRootWindow(d), g.img, rx, ry, AllPlanes);
      if (memcmp(base, g.img->data, g.size) != 0) {
        t1 = now_ms();
        break;
      }
      msleep(0.25);
    }
    if (t1 < 0) {
      timeouts++;
      fprintf(out, "timeout\n");
    } else {
      fprintf(out, "%.3f\n", t1 - t0);
    }
    fflush(out);
    send_key(d, XK_u, 1);  // cat's line kill: the terminal driver erases the x
    double te = now_ms();
    while (now_ms() - te < 2000) {
      XShmGetImage(d, DefaultRootWindow(d), g.img, rx, ry, AllPlanes);
      if (memcmp(orig, g.img->data, g.size) == 0) break;
      msleep(1);
    }
  }
  return timeouts ? 3 : 0;
}

// Whether the screen shows a bar of red pixels at least 60 wide and 8 high.
static int shows_red_bar(const XImage* img) {
  int rows = 0;
  for (int y = 0; y < img->height; y++) {
    const unsigned char* p = (const unsigned char*)img->data + (size_t)y * img->bytes_per_line;
    int run = 0, best = 0;
    for (int x = 0; x < img->width; x++) {
      const unsigned char b = p[4 * x], g = p[4 * x + 1], r = p[4 * x + 2];
      run = (r >= 150 && g + 70 <= r && b + 70 <= r) ? run + 1 : 0;  // every palette's red
      if (run > best) best = run;
    }
    rows = best >= 60 ? rows + 1 : 0;
    if (rows >= 8) return 1;
  }
  return 0;
}

static int start(Display* d, FILE* out, char** command) {
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  struct Grab g;
  grab_init(d, &g, w, h);
  XShmGetImage(d, DefaultRootWindow(d), g.img, 0, 0, AllPlanes);
  if (shows_red_bar(g.img)) return 4;
  const double t0 = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    execvp(command[0], command);
    _exit(127);
  }
  while (now_ms() - t0 < 20000) {
    XShmGetImage(d, DefaultRootWindow(d), g.img, 0, 0, AllPlanes);
    if (shows_red_bar(g.img)) {
      fprintf(out, "%d %.1f\n", (int)pid, now_ms() - t0);
      return 0;
    }
    msleep(0.5);
  }
  fprintf(out, "%d timeout\n", (int)pid);
  return 3;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d || argc < 2) {
    fprintf(stderr, "usage: key_echo_probe locate|echo|start|unfocus ...\n");
    return 2;
  }
  if (strcmp(argv[1], "locate") == 0 && argc == 3) return locate(d, strtoul(argv[2], NULL, 0));
  if (strcmp(argv[1], "echo") == 0 && argc == 9) {
    FILE* out = fopen(argv[8], "w");
    if (!out) return 2;
    const int rc = echo(d, strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]),
                        atoi(argv[7]), out);
    fclose(out);
    return rc;
  }
  if (strcmp(argv[1], "start") == 0 && argc >= 4) {
    FILE* out = fopen(argv[2], "w");
    if (!out) return 2;
    signal(SIGCHLD, SIG_IGN);  // the terminal outlives the probe; no zombie meanwhile
    const int rc = start(d, out, argv + 3);
    fclose(out);
    return rc;
  }
  if (strcmp(argv[1], "unfocus") == 0) {
    XSetInputFocus(d, None, RevertToNone, CurrentTime);
    XSync(d, False);
    return 0;
  }
  fprintf(stderr, "usage: key_echo_probe locate|echo|start|unfocus ...\n");
  return 2;
}
