// The classes section of DWG files: class numbers from 500 on and the object kinds they are decoded as.
#include <array>
#include <cstring>

#include "dwg/dwg_error.h"
#include "dwg/dwg_reader.h"
#include "dwg/object_streams.h"

namespace kestrane {

namespace {

constexpr std::array<std::uint8_t, 16> kClassesSentinel = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                           0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// Bytes around the class data that its size does not count: the sentinel, the
// size itself and the CRC.
constexpr std::int64_t kClassesFrame = 20;

}  // namespace

void TdwgReader::ReadClasses(std::int64_t seeker, std::int64_t size) {
  CheckSection(seeker, size, "classes section");
  const TdwgBitReader& r = bits_;
  const TsgCADFileVersion v = version_;
  const auto start = static_cast<std::uint64_t>(seeker);
  if (static_cast<std::uint64_t>(size) < kClassesSentinel.size() ||
      std::memcmp(image_.data() + start, kClassesSentinel.data(), kClassesSentinel.size()) != 0)
    Corrupted("the classes section does not start with its sentinel");

  TdwgStreams s(r, v, conv_.HeadVarStruct.CodePage, (start + kClassesSentinel.size()) * 8);
  TdwgBitPos& p = s.Main;
  const std::int64_t dataSize = static_cast<std::uint32_t>(r.ReadRL(p));
  if (dataSize > size - kClassesFrame)
    Corrupted("its classes section of " + std::to_string(size) + " bytes cannot hold " +
              std::to_string(dataSize) + " bytes of classes");
  classes_.Clear();
  // Too small for one class record: a drawing without classes.
  if (dataSize <= 19) return;
  if (HasHighSize() && r.ReadRL(p) != 0)
    throw EdwgError("Unexpected error has occurred while DWG file decompressing");

  // The last 20 bits of the data cannot hold a class record.
  TdwgBitPos end = p + 8 * static_cast<std::uint64_t>(dataSize) - 20;
  if (v >= acR2007) {
    // The texts are in a string stream at the end of the class data.
    const TdwgBitPos dataStart = p;
    s.Locate(dataStart, static_cast<std::uint32_t>(r.ReadRL(p)));
    end = s.Str;
  }
  if (v >= acR2004) r.SkipFields(p, {skBS, skRC, skRC, skB});  // highest class number, two unknown bytes, a flag

  std::string appName, cppName, dxfName;
  while (p < end) {
    const std::int32_t number = r.ReadBS(p);
    r.SkipFields(p, {skBS});  // proxy flags
    if (v >= acR2007) {
      appName = r.ReadTUBounded(s.Str, s.StrEnd, s.CodePage());
      cppName = r.ReadTUBounded(s.Str, s.StrEnd, s.CodePage());
      dxfName = r.ReadTUBounded(s.Str, s.StrEnd, s.CodePage());
    } else {
      r.ReadTV(p, appName);
      r.ReadTV(p, cppName);
      r.ReadTV(p, dxfName);
    }
    r.Advance(p, 1);  // was a zombie
    const std::int32_t itemClassId = r.ReadBS(p);
    if (v >= acR2004) r.SkipFields(p, {skBL, skBS, skBS, skBS, skBS});  // object count, version numbers
    if (number < kDwgFirstClassNumber) continue;
    TdwgKind kind = DwgClassKind(dxfName);
    if (kind == dkNone) {
      if (itemClassId != kDwgEntityClassId) continue;
      kind = dkProxyEntity;
    }
    classes_.SetKind(number, kind);
    if (!cppName.empty() && kind != dkProxyEntity) classes_.AddName(cppName, number);
  }
}

}  // namespace kestrane
