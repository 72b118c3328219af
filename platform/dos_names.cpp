// Which entry of a folder a DOS name means: the one home of the case rule for every name the
// programs open, save or look for.
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

namespace plat {
namespace {

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Counts(const std::string& folder, const dirent& entry, NameUse use) {
  if (use == NameUse::kWrite) return true;
#ifdef _DIRENT_HAVE_D_TYPE
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
#endif
  // A link counts when it leads to a regular file; one that leads nowhere does not.
  struct stat st {};
  return ::stat((folder + "/" + entry.d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::optional<std::string> FindDosName(const std::string& folder, std::string_view name, NameUse use) {
  if (name.empty()) return std::nullopt;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> first;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (!SameDosName(candidate, name)) continue;
    // std::string compares its chars as unsigned char: byte order.
    if (first && candidate >= *first) continue;
    if (Counts(folder.empty() ? "." : folder, *entry, use)) first = std::string(candidate);
  }
  ::closedir(dir);
  return first;
}

std::string DosPath(std::string_view path, NameUse use) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::string(path);
  std::string folder = ".";
  if (slash != std::string_view::npos) folder = slash == 0 ? "/" : std::string(path.substr(0, slash));
  const std::optional<std::string> found = FindDosName(folder, name, use);
  if (!found) return std::string(path);
  return std::string(path.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + *found;
}

}  // namespace plat
