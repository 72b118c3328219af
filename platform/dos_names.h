// DOS names on a file system that tells case apart: which entry of a folder a DOS name means.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// DOS took "QV#10.TXT", "qv#10.txt" and "Qv#10.Txt" for one name. The 26 ASCII letters
// compare without regard to case; every other byte, those of 128 and up included, compares
// as itself (code pages fold accented letters each in its own way, and a UTF-8 name would
// need more than a byte at a time; the readers' names are ASCII).
bool SameDosName(std::string_view a, std::string_view b);

// What the name is looked up for.
enum class NameUse {
  kRead,   // a file to read: only regular files, or links that lead to one, count
  kWrite,  // a save target: every entry counts, as DOS saw one name per folder
};

// The entry of folder ("." for the current one) that name means: of the names of the folder
// that are the same DOS name, the first in byte order, among those that count for use.
// Nothing when no entry counts or the folder cannot be listed.
std::optional<std::string> FindDosName(const std::string& folder, std::string_view name, NameUse use);

// path with its last part replaced by the entry it means in its folder (FindDosName), or
// path unchanged when there is none: a new file is then made under the name as given.
std::string DosPath(std::string_view path, NameUse use);

}  // namespace plat
