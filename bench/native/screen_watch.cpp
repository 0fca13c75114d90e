// Watches what the screen shows of one application window from the moment the process starts,
// and reports when its picture settled:
//   quillo_bench_screen_watch PID ROLE QUIET_MS TIMEOUT_MS
// The window is the viewable top-level window of process PID whose WM_WINDOW_ROLE is ROLE. Its
// rectangle of the root window (the screen's pixels, after any compositing) is read every 2 ms
// through shared memory. The run ends once the picture has not changed for QUIET_MS, or after
// TIMEOUT_MS. Standard output gets one JSON object: the CLOCK_MONOTONIC time in milliseconds of the
// first frame seen, of the frame from which the picture stayed as it ended ("settled"), and for
// every distinct frame before it its time, how many of its pixels differ from the settled picture,
// and how many were drawn and then replaced (neither the frame's own background nor what the
// settled picture shows there).
// Other windows of the process (the pill) are left out where they cover the window, and so are
// the rightmost 16 columns: the page's scroll bar keeps shrinking while the rest of a
// long list is added below the fold, which the user does not wait for.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kScrollBarColumns = 16;
constexpr long kPollNs = 2'000'000;
// Kept frames are whole pictures of the window; a start shows a few dozen at most.
constexpr std::size_t kMaxFrames = 60;

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void sleep_until(timespec& next) {
  next.tv_nsec += kPollNs;
  if (next.tv_nsec >= 1'000'000'000) {
    next.tv_nsec -= 1'000'000'000;
    next.tv_sec += 1;
  }
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
}

bool cardinal_property(Display* display, Window window, Atom property, unsigned long& value) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      data == nullptr) {
    return false;
  }
  const bool found = count == 1 && format == 32;
  if (found) value = *reinterpret_cast<unsigned long*>(data);
  XFree(data);
  return found;
}

std::string string_property(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::string text(reinterpret_cast<char*>(data), count);
  XFree(data);
  return text;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The window of the process with the role, searched a few levels down: a window manager
// reparents the application's windows into frames of its own.
Window find_window(Display* display, Window parent, unsigned long pid, const std::string& role, Atom pid_atom,
                   Atom role_atom, int depth) {
  Window root_return = 0, parent_return = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    unsigned long window_pid = 0;
    if (cardinal_property(display, children[i], pid_atom, window_pid) && window_pid == pid &&
        string_property(display, children[i], role_atom) == role) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
        found = children[i];
      }
    } else if (depth > 0) {
      found = find_window(display, children[i], pid, role, pid_atom, role_atom, depth - 1);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

struct Rect {
  int x, y, width, height;
};

// The rectangles on the root window of the process's other viewable windows (the pill over the
// library window): what they show is theirs, not the watched window's.
void other_windows(Display* display, Window parent, unsigned long pid, Window watched, Atom pid_atom, int depth,
                   std::vector<Rect>& out) {
  Window root_return = 0, parent_return = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    unsigned long window_pid = 0;
    if (children[i] != watched && cardinal_property(display, children[i], pid_atom, window_pid) && window_pid == pid) {
      XWindowAttributes attributes{};
      int x = 0, y = 0;
      Window child = 0;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
          XTranslateCoordinates(display, children[i], DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        out.push_back(Rect{x, y, attributes.width, attributes.height});
      }
    } else if (depth > 0 && children[i] != watched) {
      other_windows(display, children[i], pid, watched, pid_atom, depth - 1, out);
    }
  }
  if (children != nullptr) XFree(children);
}

// The pixels of the watched window left out of every comparison: the scroll bar's columns, and
// whatever another window of the process covered at any time (the pill resizes as its text
// changes), in the window's own coordinates.
struct Ignored {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;

  void reset(int w, int h) {
    width = w, height = h;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (int row = 0; row < h; ++row) {
      for (int column = std::max(w - kScrollBarColumns, 0); column < w; ++column) pixels[index(column, row)] = 1;
    }
  }
  void cover(const Rect& rect) {
    for (int row = std::max(rect.y, 0); row < std::min(rect.y + rect.height, height); ++row) {
      for (int column = std::max(rect.x, 0); column < std::min(rect.x + rect.width, width); ++column) {
        pixels[index(column, row)] = 1;
      }
    }
  }
  std::size_t index(int column, int row) const { return static_cast<std::size_t>(row) * width + column; }
};

struct Frame {
  double at;
  int width, height;
  std::vector<std::uint32_t> pixels;
};

bool same_picture(const Frame& a, const Frame& b, const Ignored& ignored) {
  if (a.width != b.width || a.height != b.height || a.width != ignored.width || a.height != ignored.height) return false;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] != b.pixels[i] && !ignored.pixels[i]) return false;
  }
  return true;
}

// The pixels where a frame differs from the settled picture.
long differing_pixels(const Frame& frame, const Frame& settled, const Ignored& ignored) {
  if (frame.width != settled.width || frame.height != settled.height || frame.width != ignored.width ||
      frame.height != ignored.height) {
    return -1;
  }
  long differing = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    if (!ignored.pixels[i] && (frame.pixels[i] & 0xffffff) != (settled.pixels[i] & 0xffffff)) ++differing;
  }
  return differing;
}

// The pixels a frame drew that the settled picture replaced: neither the frame's most common
// colour (its background) nor the settled picture's pixel at that place.
long replaced_pixels(const Frame& frame, const Frame& settled, const Ignored& ignored) {
  if (frame.width != settled.width || frame.height != settled.height || frame.width != ignored.width ||
      frame.height != ignored.height) {
    return -1;
  }
  std::unordered_map<std::uint32_t, long> counts;
  for (std::uint32_t pixel : frame.pixels) ++counts[pixel & 0xffffff];
  std::uint32_t background = 0;
  long most = -1;
  for (const auto& [colour, count] : counts) {
    if (count > most) most = count, background = colour;
  }
  long replaced = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint32_t pixel = frame.pixels[i] & 0xffffff;
    if (!ignored.pixels[i] && pixel != background && pixel != (settled.pixels[i] & 0xffffff)) ++replaced;
  }
  return replaced;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: quillo_bench_screen_watch PID ROLE QUIET_MS TIMEOUT_MS\n");
    return 2;
  }
  const unsigned long pid = std::strtoul(argv[1], nullptr, 10);
  const std::string role = argv[2];
  const double quiet_ms = std::atof(argv[3]);
  const double started = now_ms();
  const double deadline = started + std::atof(argv[4]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  const Window root = DefaultRootWindow(display);
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  const Atom role_atom = XInternAtom(display, "WM_WINDOW_ROLE", False);
  const bool shared = XShmQueryExtension(display);

  Window window = 0;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  int width = 0, height = 0;
  std::vector<Frame> frames;
  double last_change = 0;
  bool quiet = false;
  std::vector<Rect> covers;
  Ignored ignored;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    const double now = now_ms();
    if (now > deadline) break;
    if (window == 0) {
      window = find_window(display, root, pid, role, pid_atom, role_atom, 3);
      if (window == 0) {
        sleep_until(next);
        continue;
      }
    }
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
      break;
    }
    if (attributes.width != width || attributes.height != height || image == nullptr) {
      if (image != nullptr) {
        if (shared) {
          XShmDetach(display, &segment);
          shmdt(segment.shmaddr);
        }
        XDestroyImage(image);
        image = nullptr;
      }
      width = attributes.width;
      height = attributes.height;
      ignored.reset(width, height);
      if (shared) {
        image = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, nullptr,
                                &segment, width, height);
        segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        XShmAttach(display, &segment);
        shmctl(segment.shmid, IPC_RMID, nullptr);
      }
    }
    const int scr_width = DisplayWidth(display, DefaultScreen(display));
    const int scr_height = DisplayHeight(display, DefaultScreen(display));
    if (x < 0 || y < 0 || x + width > scr_width || y + height > scr_height) {
      sleep_until(next);
      continue;
    }
    // The other windows are looked for just before and just after the pixels are read, and both
    // places are left out: the pill resizes and moves as its text changes, and one look at another
    // moment would miss where it was drawn. A grab of the server would hold the measured
    // application's own drawing back for as long as each look and read take.
    covers.clear();
    other_windows(display, root, pid, window, pid_atom, 3, covers);
    bool read = false;
    if (shared) {
      read = XShmGetImage(display, root, image, x, y, AllPlanes);
    } else {
      XImage* fresh = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
      if (fresh != nullptr) {
        if (image != nullptr) XDestroyImage(image);
        image = fresh;
        read = true;
      }
    }
    const double at = now_ms();
    other_windows(display, root, pid, window, pid_atom, 3, covers);
    for (const Rect& rect : covers) ignored.cover(Rect{rect.x - x, rect.y - y, rect.width, rect.height});
    if (read && image->bits_per_pixel == 32) {
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
      for (int row = 0; row < height; ++row) {
        std::memcpy(&pixels[static_cast<std::size_t>(row) * width], image->data + static_cast<std::size_t>(row) * image->bytes_per_line,
                    static_cast<std::size_t>(width) * 4);
      }
      Frame frame{at, width, height, std::move(pixels)};
      if (frames.empty() || !same_picture(frame, frames.back(), ignored)) {
        last_change = at;
        // The first frame and the latest ones tell the story; the middle of a long one goes.
        if (frames.size() == kMaxFrames) frames.erase(frames.begin() + 1);
        frames.push_back(std::move(frame));
      } else if (at - last_change >= quiet_ms) {
        quiet = true;
        break;
      }
    }
    sleep_until(next);
  }
  if (frames.empty()) {
    std::printf("{\"window\":false}\n");
    return 1;
  }
  const Frame& last = frames.back();
  std::size_t settled = frames.size() - 1;
  while (settled > 0 && same_picture(frames[settled - 1], last, ignored)) --settled;
  std::printf("{\"window\":true,\"quiet\":%s,\"width\":%d,\"height\":%d,\"first\":%.3f,\"settled\":%.3f,\"before\":[",
              quiet ? "true" : "false", last.width, last.height, frames.front().at,
              frames[settled].at);
  for (std::size_t i = 0; i < settled; ++i) {
    std::printf("%s{\"at\":%.3f,\"replaced\":%ld,\"differing\":%ld}", i ? "," : "", frames[i].at,
                replaced_pixels(frames[i], last, ignored), differing_pixels(frames[i], last, ignored));
  }
  std::printf("]}\n");
  // For a look at what was shown: every kept frame as a PPM image in the folder named here.
  if (const char* folder = std::getenv("QUILLO_WATCH_FRAMES")) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::string name = std::string(folder) + "/frame-" + std::to_string(i) + "-" +
                               std::to_string(static_cast<long>(frames[i].at - started)) + "ms.ppm";
      if (FILE* file = std::fopen(name.c_str(), "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", frames[i].width, frames[i].height);
        for (std::uint32_t pixel : frames[i].pixels) {
          const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                        static_cast<unsigned char>(pixel)};
          std::fwrite(rgb, 1, 3, file);
        }
        std::fclose(file);
      }
    }
  }
  XCloseDisplay(display);
  return 0;
}
