// The search for the folder of a program's data files, and the line that names the folders
// searched when none holds them.
#include "platform/process/data_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_names.h"

namespace plat {
namespace {

std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The folder above the program's own folder: /opt/bin/reader gives /opt. The kernel's path
// of the program has no links and no "." or ".." in it, so cutting at the slashes is exact.
std::optional<std::string> InstallationRoot(const std::string& executable) {
  if (!Absolute(executable)) return std::nullopt;
  const std::string folder = executable.substr(0, executable.rfind('/'));
  const size_t up = folder.rfind('/');
  if (up == std::string::npos) return std::string();  // the program is in the root folder
  return folder.substr(0, up);
}

// The length of the well-formed UTF-8 sequence of a printable character at the start of
// bytes (U+00A0 and up, no surrogate, nothing over U+10FFFF), or 0.
size_t PrintableUtf8(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return code >= 0xA0 ? length : 0;  // U+0080 .. U+009F are the C1 controls
}

std::string Joined(const std::vector<std::string>& parts, bool utf8) {
  std::string line;
  for (const std::string& part : parts) line += (line.empty() ? "" : ", ") + PrintableText(part, utf8);
  return line;
}

}  // namespace

DataSearchPlaces ProcessPlaces() {
  DataSearchPlaces places;
  // Linux names the running program here; elsewhere the search goes on without it.
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n > 0 && static_cast<size_t>(n) < buffer.size()) places.executable = buffer.substr(0, static_cast<size_t>(n));
  places.xdgDataHome = Env("XDG_DATA_HOME");
  places.xdgDataDirs = Env("XDG_DATA_DIRS");
  places.home = Env("HOME");
  return places;
}

std::vector<std::string> DataFolders(const std::string& folderName, const DataSearchPlaces& places) {
  std::vector<std::string> folders{"."};
  const auto add = [&](const std::string& base) {
    const std::string folder = base + "/" + folderName;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  if (const auto root = InstallationRoot(places.executable)) add(*root + "/share");
  if (places.xdgDataHome && Absolute(*places.xdgDataHome)) {
    add(*places.xdgDataHome);
  } else if (places.home && Absolute(*places.home)) {
    add((places.home->size() == 1 ? "" : *places.home) + "/.local/share");
  }
  const std::string dirs =
      places.xdgDataDirs && !places.xdgDataDirs->empty() ? *places.xdgDataDirs : "/usr/local/share:/usr/share";
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string dir = dirs.substr(at, end - at);
    if (Absolute(dir)) add(dir);
    at = end + 1;
  }
  return folders;
}

bool HoldsAll(const std::string& folder, const std::vector<std::string>& names) {
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& name) { return FindDosName(folder, name, NameUse::kRead).has_value(); });
}

std::optional<std::string> FirstFolderHolding(const std::vector<std::string>& folders,
                                              const std::vector<std::string>& names) {
  for (const std::string& folder : folders) {
    if (HoldsAll(folder, names)) return folder;
  }
  return std::nullopt;
}

std::string PrintableText(std::string_view bytes, bool utf8) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else if (const size_t length = utf8 ? PrintableUtf8(bytes.substr(i)) : 0; length > 0) {
      out += bytes.substr(i, length);
      i += length;
      continue;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
    ++i;
  }
  return out;
}

std::string NotFoundLine(const std::string& program, const std::vector<std::string>& names,
                         const std::vector<std::string>& folders, bool utf8) {
  const std::string files = names.size() == 1 ? Joined(names, utf8) : "all of " + Joined(names, utf8);
  return PrintableText(program, utf8) + ": no folder holds " + files + "; searched: " + Joined(folders, utf8);
}

}  // namespace plat
