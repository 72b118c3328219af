// Whole-file operations of dos.h that saving needs beyond DOS's own: rename, remove, writability.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"

namespace dos {

int FileRename(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return errno;
  return 0;
}

int FileRemove(const char* name) {
  if (::unlink(name) != 0) return errno;
  return 0;
}

int FileCheckWritable(const char* name) {
  struct stat st {};
  if (::lstat(name, &st) != 0) return errno == ENOENT ? 0 : errno;
  // A link, device or pipe would be replaced by the new file instead of written through,
  // so it is refused as DOS refuses a name it cannot create over.
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (::access(name, W_OK) != 0) return errno;
  return 0;
}

}  // namespace dos
