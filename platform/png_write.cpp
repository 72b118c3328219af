// PNG writing through libpng, and the no-replace naming of numbered screenshots.
#include "platform/png_write.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace plat {
namespace {

// Enough numbers for any session; past it a full folder is reported rather than searched.
constexpr int kLastNumber = 99999;

// libpng reports an error by longjmp; its message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  if (why) *why = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Encodes into the open stream; a failure names its step in *step (kStart or kEncode).
bool WriteToStream(FILE* file, int width, int height, const uint8_t* rgb, bool libpngReports, std::string* why,
                   PngStep* step) {
  // Without handlers of ours libpng reports on stderr itself before it jumps back.
  png_structp png = libpngReports
                        ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)
                        : png_create_write_struct(PNG_LIBPNG_VER_STRING, why, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (!ok) {
    *why = "out of memory";
    *step = PngStep::kStart;
  }
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, nullptr);
  } else if (ok) {
    ok = false;
    *step = PngStep::kEncode;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return ok;
}

// Writes and closes the stream; a close that fails (a full disk found late) fails too.
bool WriteAndClose(FILE* file, int width, int height, const uint8_t* rgb, bool libpngReports, std::string* why,
                   PngStep* step) {
  bool ok = WriteToStream(file, width, height, rgb, libpngReports, why, step);
  if (ok && std::fflush(file) != 0) {
    *why = std::strerror(errno);
    *step = PngStep::kFinish;
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    *why = std::strerror(errno);
    *step = PngStep::kFinish;
    ok = false;
  }
  return ok;
}

// Gives the complete file at from the name to, unless to exists. renameat2 does this in
// one step; a file system without it gets a hard link and the removal of the old name.
int MoveNoReplace(const std::string& from, const std::string& to) {
#if QV_HAVE_RENAMEAT2
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error) {
  PngFault fault;
  if (!WritePngRgbFile(path, width, height, rgb, PngFileOptions{}, &fault)) {
    *error = "cannot write " + path + ": " + fault.reason;
    return false;
  }
  return true;
}

bool WritePngRgbFile(const std::string& path, int width, int height, const uint8_t* rgb, const PngFileOptions& options,
                     PngFault* fault) {
  *fault = PngFault{};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    fault->step = PngStep::kCreate;
    fault->reason = std::strerror(errno);
    return false;
  }
  return WriteAndClose(file, width, height, rgb, options.libpngReports, &fault->reason, &fault->step);
}

bool EncodePngIndexed(int width, int height, const uint8_t* indices, const uint8_t* paletteRgb, int entries,
                      std::string* png, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(entries);
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, indices, 0, paletteRgb)) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  png->assign(size, '\0');
  if (!png_image_write_to_memory(&image, png->data(), &size, 0, indices, 0, paletteRgb)) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  png->resize(size);
  return true;
}

bool SaveNumberedPng(const std::string& folder, const std::string& prefix, int width, int height,
                     const uint8_t* rgb, std::string* saved, std::string* error) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  std::string temp = dir + "/." + prefix + "-XXXXXX.tmp";
  const int fd = ::mkstemps(temp.data(), 4);
  if (fd < 0) {
    *error = "cannot write in " + dir + ": " + std::strerror(errno);
    return false;
  }
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  std::string why;
  PngStep step = PngStep::kNone;
  if (!WriteAndClose(file, width, height, rgb, false, &why, &step)) {
    *error = "cannot write " + temp + ": " + why;
    ::unlink(temp.c_str());
    return false;
  }
  // mkstemp makes the file private; a screenshot is an ordinary file of the user's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0666 & ~mask);
  for (int n = 1; n <= kLastNumber; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%03d.png", n);
    const std::string name = prefix + number;
    const int e = MoveNoReplace(temp, dir + "/" + name);
    if (e == 0) {
      *saved = name;
      return true;
    }
    if (e != EEXIST) {
      *error = "cannot name " + dir + "/" + name + ": " + std::strerror(e);
      ::unlink(temp.c_str());
      return false;
    }
  }
  *error = "no free name " + prefix + "-NNN.png in " + dir;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace plat
