// What the paged containers of DWG 2004 and later give the R13 reader: a memory
// image shaped like an R2000 file, and what went wrong without ending the load.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/core/converter.h"

namespace kestrane {

// The image starts with an 88-byte head: the version text in bytes 0 to 5 and
// `RecordCount` section-locator records (RC number, RL seeker, RL size) from
// byte 25, zero elsewhere (the head's own count field at byte 21 stays 0).
// The sections follow the head, each at the seeker of its record:
//   0 header variables, 1 classes, 2 object map (the objects directly after
//   it), 4 summary information, 5 template, 6 data storage.
struct TdwgContainerImage {
  static constexpr std::size_t kHeadSize = 88;
  static constexpr std::size_t kRecordsAt = 25;

  std::vector<std::uint8_t> Image;
  int RecordCount = 0;
  // Sections or pages that failed without ending the load ("the summary
  // section could not be read: ..."); the image reports each as a warning.
  std::vector<std::string> Warnings;
};

// The containers take the whole file. Each raises EReadError "DWG file header
// is corrupted: <detail>" when the file cannot be read as its container, and
// EdwgError "Encrypted by password" is raised before they are called.
TdwgContainerImage ReadR2004Container(std::span<const std::uint8_t> file);                             // AC1018
TdwgContainerImage ReadR2007Container(std::span<const std::uint8_t> file);                             // AC1021
TdwgContainerImage ReadR2010Container(std::span<const std::uint8_t> file, TsgCADFileVersion version);  // AC1024, AC1027, AC1032

}  // namespace kestrane
