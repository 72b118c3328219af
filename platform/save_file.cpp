// Saving through a new file that takes the name only when it is complete (dos.h).
#include "platform/save_file.h"

#include <fcntl.h>
#if defined(QV_HAVE_GETRANDOM)
#include <sys/random.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_names.h"
#include "platform/posix/clocks.h"

namespace plat {

namespace {

SaveDraw Draws = nullptr;

uint64_t SystemDraw() {
#if defined(QV_HAVE_GETRANDOM)
  uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
#endif
  // Without the random source the names still differ from process to process and call to call.
  static uint64_t calls = 0;
  ++calls;
  return static_cast<uint64_t>(MonotonicMicros()) ^ static_cast<uint64_t>(::getpid()) << 40 ^
         calls * 0x9E3779B97F4A7C15u;
}

}  // namespace

std::string FreshSaveName(const std::string& base, uint64_t draw) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = "." + base + ".";
  for (int i = 0; i < 6; ++i) {
    name += kLetters[draw % (sizeof kLetters - 1)];
    draw /= sizeof kLetters - 1;
  }
  return name + ".tmp";
}

void SetSaveDraws(SaveDraw draw) { Draws = draw; }

}  // namespace plat

namespace dos {

namespace {

// A save between SaveCreate and SaveFinish or SaveAbandon.
struct PendingSave {
  FileHandle handle;
  std::string newPath;    // the new file, under its fresh name
  std::string finalPath;  // what it replaces or becomes
  dev_t device;           // the new file's identity, so that only it is ever removed
  ino_t inode;
};
std::vector<PendingSave> Pending;

// Removes the new file, if the name still holds the file this save made.
void RemoveNewFile(const PendingSave& save) {
  struct stat st {};
  if (::lstat(save.newPath.c_str(), &st) != 0) return;
  if (st.st_dev == save.device && st.st_ino == save.inode) FileRemove(save.newPath.c_str());
}

// Takes the pending save of handle out of the list; false when there is none.
bool TakePending(FileHandle handle, PendingSave* save) {
  for (auto it = Pending.begin(); it != Pending.end(); ++it) {
    if (it->handle != handle) continue;
    *save = *it;
    Pending.erase(it);
    return true;
  }
  return false;
}

// The plain file that name, the user's own link, leads to. Someone else's link is refused
// even where the kernel would follow it: in a folder that others may write, a link planted
// there must not decide where the reader writes (the kernel gives that protection in sticky
// folders to programs that open through links, and resolving a link here must keep it). A
// link that leads nowhere, in a loop or to anything but a plain file is refused too.
int LinkDestination(const char* name, const struct stat& link, std::string* path, struct stat* file) {
  if (link.st_uid != ::geteuid()) return EACCES;
  // Opened as the kernel follows links, with every link of the chain checked on the way.
  const int fd = ::open(name, O_PATH | O_CLOEXEC);
  if (fd < 0) return EACCES;
  const int statted = ::fstat(fd, file);
  ::close(fd);
  if (statted != 0 || !S_ISREG(file->st_mode)) return EACCES;
  char* resolved = ::realpath(name, nullptr);
  if (resolved == nullptr) return EACCES;
  *path = resolved;
  std::free(resolved);
  struct stat there {};
  if (::stat(path->c_str(), &there) != 0 || there.st_dev != file->st_dev || there.st_ino != file->st_ino) {
    return EACCES;
  }
  if (::access(path->c_str(), W_OK) != 0) return errno;
  return 0;
}

// Where a save of name lands: name itself, or the file that the user's own link leads to.
// *existing is set when a file stands there already.
int Destination(const char* name, std::string* path, struct stat* existing, bool* exists) {
  *exists = false;
  struct stat st {};
  if (::lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
    *exists = true;
    return LinkDestination(name, st, path, existing);
  }
  if (const int error = FileCheckWritable(name); error != 0) return error;
  *path = name;
  if (::lstat(name, existing) == 0) *exists = true;
  return 0;
}

}  // namespace

int SaveCreate(const char* name, FileHandle* handle) {
  *handle = kNoFile;
  // The target is the entry that is this DOS name, whatever its case: a save of qv10cikk.001
  // replaces QV10CIKK.001 (or is refused as that entry would refuse it), and makes no second file.
  const std::string target = plat::DosPath(name, plat::NameUse::kWrite);
  std::string path;
  struct stat existing {};
  bool exists = false;
  if (const int error = Destination(target.c_str(), &path, &existing, &exists); error != 0) return error;

  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // A fresh name that nothing has: whatever already stands under a name (a leftover of an
  // earlier run, another reader's new file, a link, a folder) is never opened, and a
  // collision tries the next name.
  for (int attempt = 0; attempt < plat::kSaveNameTries; ++attempt) {
    const std::string newPath =
        folder + plat::FreshSaveName(base, plat::Draws ? plat::Draws() : plat::SystemDraw());
    int fd;
    do fd = ::open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;

    PendingSave save{fd, newPath, path, 0, 0};
    struct stat made {};
    int error = ::fstat(fd, &made) == 0 ? 0 : errno;
    save.device = made.st_dev;
    save.inode = made.st_ino;
    // A file saved over keeps its permission bits; a new one has 0666 less the umask.
    if (error == 0 && exists && ::fchmod(fd, existing.st_mode & 0777) != 0) error = errno;
    if (error != 0) {
      ::close(fd);
      if (save.inode != 0) RemoveNewFile(save);
      return error;
    }
    Pending.push_back(save);
    *handle = fd;
    return 0;
  }
  return EEXIST;
}

int SaveFinish(FileHandle handle) {
  PendingSave save;
  if (!TakePending(handle, &save)) return EBADF;
  int error = FileClose(handle);
  if (error == 0) error = FileRename(save.newPath.c_str(), save.finalPath.c_str());
  if (error != 0) RemoveNewFile(save);
  return error;
}

void SaveAbandon(FileHandle handle) {
  PendingSave save;
  if (!TakePending(handle, &save)) return;
  FileClose(handle);
  RemoveNewFile(save);
}

}  // namespace dos
