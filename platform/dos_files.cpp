// Whole-file operations of dos.h that saving needs beyond DOS's own: rename, remove, writability.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/dos_names.h"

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
  // "qv10cikk.001" is checked as "QV10CIKK.001" where that is what stands in the folder.
  const std::string path = plat::DosPath(name, plat::NameUse::kWrite);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  // A link, device or pipe would be replaced by the new file instead of written through,
  // so it is refused as DOS refuses a name it cannot create over.
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (::access(path.c_str(), W_OK) != 0) return errno;
  return 0;
}

}  // namespace dos
