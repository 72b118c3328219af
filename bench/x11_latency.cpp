// Key-to-screen latency of a window on an X server: sends keys to it and times until its image changes.
//
// Usage: bench_x11_latency TITLE [--settle MS] [--timeout MS] KEY...
// Finds the window whose name is TITLE (waiting up to ten seconds for it to appear), then for each KEY (an X
// keysym name such as Down, Up, Return, Escape, Next, F1): waits until the window's image has stood still for
// the settle time (default 60 ms), sends the key as a press and a release, and reads the window's image back
// (through shared memory, XShmGetImage, so that a read costs a copy and not a round trip of a megabyte;
// XGetImage where MIT-SHM is missing) until it differs. Prints one line a key: "KEY MICROSECONDS READS"
// (READS: how many images were read after the key, which bounds the resolution of the time), or "KEY timeout"
// when nothing changed within the timeout (default 2,000 ms). The keys are sent with XSendEvent, as `xdotool
// key --window` does, so no extension is needed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

uint64_t NowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

Window FindWindow(Display* d, Window w, const char* title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    if (same) return w;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindWindow(d, children[i], title);
  if (children) XFree(children);
  return found;
}

// Reads the window's pixels: through a shared-memory image when the server has MIT-SHM.
class Grabber {
 public:
  Grabber(Display* d, Window w, const XWindowAttributes& a)
      : d_(d), w_(w), width_(a.width), height_(a.height) {
    if (!XShmQueryExtension(d)) return;
    image_ = XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm_,
                             static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (!image_) return;
    shm_.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
      Drop();
      return;
    }
    void* at = shmat(shm_.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
      shmctl(shm_.shmid, IPC_RMID, nullptr);
      Drop();
      return;
    }
    shm_.shmaddr = image_->data = static_cast<char*>(at);
    shm_.readOnly = False;
    if (!XShmAttach(d, &shm_)) {
      shmctl(shm_.shmid, IPC_RMID, nullptr);
      Drop();
      return;
    }
    XSync(d, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  }
  ~Grabber() { Drop(); }

  // The window's pixels, or empty when they cannot be read.
  std::vector<char> Grab() {
    if (image_) {
      if (!XShmGetImage(d_, w_, image_, 0, 0, AllPlanes)) return {};
      return std::vector<char>(image_->data,
                               image_->data + static_cast<size_t>(image_->bytes_per_line) * image_->height);
    }
    XImage* image = XGetImage(d_, w_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<char> pixels(image->data,
                             image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
  }

 private:
  void Drop() {
    if (!image_) return;
    if (shm_.shmaddr) {
      XShmDetach(d_, &shm_);
      XSync(d_, False);
      shmdt(shm_.shmaddr);
      shm_.shmaddr = nullptr;
    }
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }

  Display* d_;
  Window w_;
  int width_, height_;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
};

void SendKey(Display* d, Window w, KeyCode code) {
  XKeyEvent e{};
  e.display = d;
  e.window = w;
  e.root = DefaultRootWindow(d);
  e.subwindow = None;
  e.time = CurrentTime;
  e.x = e.y = e.x_root = e.y_root = 1;
  e.same_screen = True;
  e.keycode = code;
  e.type = KeyPress;
  XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  e.type = KeyRelease;
  XSendEvent(d, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
  XFlush(d);
}

int ErrorHandler(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TITLE [--settle MS] [--timeout MS] KEY...\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x11_latency: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ErrorHandler);
  Window w = 0;
  for (const uint64_t start = NowUs(); !w && NowUs() - start < 10000000;) {
    w = FindWindow(d, DefaultRootWindow(d), argv[1]);
    if (!w) usleep(20000);
  }
  if (!w) {
    std::fprintf(stderr, "x11_latency: no window named '%s'\n", argv[1]);
    return 1;
  }
  XWindowAttributes a{};
  XGetWindowAttributes(d, w, &a);
  auto grabber = std::make_unique<Grabber>(d, w, a);  // gone before the display closes
  int first = 2;
  uint64_t settleUs = 60000, timeoutUs = 2000000;
  while (first + 1 < argc &&
         (std::strcmp(argv[first], "--settle") == 0 || std::strcmp(argv[first], "--timeout") == 0)) {
    const uint64_t us = std::strtoull(argv[first + 1], nullptr, 10) * 1000u;
    (std::strcmp(argv[first], "--settle") == 0 ? settleUs : timeoutUs) = us;
    first += 2;
  }
  for (int i = first; i < argc; ++i) {
    const KeySym sym = XStringToKeysym(argv[i]);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0) {
      std::fprintf(stderr, "x11_latency: unknown key '%s'\n", argv[i]);
      return 2;
    }
    // Still for the settle time, so that the change seen next is the key's.
    std::vector<char> before = grabber->Grab();
    for (uint64_t stillSince = NowUs(); NowUs() - stillSince < settleUs;) {
      std::vector<char> now = grabber->Grab();
      if (now != before) {
        before = std::move(now);
        stillSince = NowUs();
      }
    }
    const uint64_t sent = NowUs();
    SendKey(d, w, code);
    bool changed = false;
    uint64_t at = sent;
    unsigned reads = 0;
    while ((at = NowUs()) - sent < timeoutUs) {
      ++reads;
      if (grabber->Grab() != before) {
        changed = true;
        break;
      }
    }
    if (changed) {
      std::printf("%s %llu %u\n", argv[i], static_cast<unsigned long long>(at - sent), reads);
    } else {
      std::printf("%s timeout\n", argv[i]);
    }
    std::fflush(stdout);
  }
  grabber.reset();
  XCloseDisplay(d);
  return 0;
}
