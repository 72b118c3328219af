// Prints an X window's first icon (_NET_WM_ICON) for the tests: "W H", then one ARGB pixel
// a line in hexadecimal, rows from the top; nothing when the window has no icon.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11_window_icon WINDOW_ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_window_icon: cannot open the display\n");
    return 1;
  }
  const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  // Format 32 comes back as longs, one a value, whatever the size of a long.
  if (XGetWindowProperty(display, window, icon, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32 && count >= 2) {
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    const unsigned long w = v[0], h = v[1];
    if (w * h <= count - 2) {
      std::printf("%lu %lu\n", w, h);
      for (unsigned long i = 0; i < w * h; ++i) std::printf("%08lx\n", v[2 + i] & 0xFFFFFFFFul);
    }
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return 0;
}
