// Names of the drawing format versions and the process's colour-book names.
#include "model/core/types.h"

#include <mutex>
#include <set>
#include <string_view>

namespace kestrane {

// Looks up a version's name in a table, with "unknown" for numbers past its end, derives the
// message label from that name, and keeps one shared copy of each colour-book name.
const char* VersionName(TsgCADFileVersion v) {
  static constexpr const char* kNames[kVersionCount] = {
      "acR09", "acR10", "acR11", "acR12", "acR13", "acR14",
      "acR2000", "acR2004", "acR2007", "acR2010", "acR2013", "acR2018"};
  return v < kVersionCount ? kNames[v] : "unknown";
}

std::string ReleaseLabel(TsgCADFileVersion v) {
  std::string_view name = VersionName(v);
  if (name.starts_with("ac")) name.remove_prefix(2);
  // "acR09" is "R09" here and becomes "R9"; "acR12" gives "R12".
  if (name.starts_with("R0")) return "R" + std::string(name.substr(2));
  return std::string(name);
}

const std::string* InternColorBookName(std::string_view name) {
  if (name.empty()) return nullptr;
  static std::mutex mutex;
  static std::set<std::string, std::less<>> names;
  std::lock_guard lock(mutex);
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(name).first;
  // Set nodes never move, so the pointer survives later insertions.
  return &*it;
}

}  // namespace kestrane
