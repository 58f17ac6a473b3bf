// ACIS binary data ("ACIS BinaryFile") turned into the ACIS text form.
#include <charconv>
#include <string_view>

#include "model/entities/acis_entities.h"
#include "model/core/byte_reader.h"

namespace kestrane {

namespace {

constexpr std::string_view kBinaryPrefix = "ACIS BinaryFile";

void AppendNumber(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendNumber(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

// Binary ACIS tags: 2 byte, 3 short, 4 long, 5 float, 6 double, 7-9 strings
// with 1-, 2- and 4-byte lengths, 10 reversed, 11 forward, 12 pointer,
// 13 identifier, 14 identifier prefix, 15 and 16 sub-record braces, 17 end of
// record, 19 position, 20 vector, 21 enumeration.
std::vector<std::string> AcisBinaryToText(std::span<const std::uint8_t> data, char separator,
                                          char terminator) {
  std::vector<std::string> lines;
  if (data.size() < kBinaryPrefix.size() ||
      std::string_view(reinterpret_cast<const char*>(data.data()), kBinaryPrefix.size()) !=
          kBinaryPrefix)
    return lines;
  TsgByteReader r(data);
  std::string line;
  bool anyRecord = false;
  bool afterIntcurve = false;
  bool glue = false;  // the next token follows a prefix without separator
  bool seenIdentifier = false;
  // The header values before the first record make a line of their own.
  auto startRecord = [&] {
    if (!seenIdentifier && !line.empty()) {
      lines.push_back(std::move(line));
      line.clear();
    }
    seenIdentifier = true;
  };
  auto token = [&](std::string_view t) {
    if (!line.empty() && !glue) line += separator;
    line += t;
    glue = false;
  };
  try {
    r.Skip(kBinaryPrefix.size());
    // Version, record count, body count and flags precede the tagged data.
    r.Skip(16);
    lines.emplace_back("ACIS File Header");
    while (!r.AtEnd()) {
      const std::uint8_t tag = r.ReadU8();
      std::string num;
      switch (tag) {
        case 2: AppendNumber(num, std::int64_t{static_cast<std::int8_t>(r.ReadU8())}); token(num); break;
        case 3: AppendNumber(num, std::int64_t{r.ReadI16()}); token(num); break;
        case 4: AppendNumber(num, std::int64_t{r.ReadI32()}); token(num); break;
        case 5: AppendNumber(num, static_cast<double>(r.ReadFloat())); token(num); break;
        case 6: AppendNumber(num, r.ReadDouble()); token(num); break;
        case 7: token(r.ReadString(r.ReadU8())); break;
        case 8: token(r.ReadString(r.ReadU16())); break;
        case 9: {
          const std::uint32_t n = static_cast<std::uint32_t>(r.ReadI32());
          if (n > r.Remaining()) return {};
          token(r.ReadString(n));
          break;
        }
        case 10: token("reversed"); break;
        case 11: token("forward"); break;
        case 12: num = "$"; AppendNumber(num, std::int64_t{r.ReadI32()}); token(num); break;
        case 13: startRecord(); token(r.ReadString(r.ReadU8())); break;
        case 14: {
          startRecord();
          const std::string prefix = r.ReadString(r.ReadU8());
          if (prefix == "intcurve") afterIntcurve = true;
          token(prefix + "-");
          glue = true;
          break;
        }
        case 15: token("{"); break;
        case 16: token("}"); break;
        case 17:
          token(std::string_view(&terminator, 1));
          lines.push_back(std::move(line));
          line.clear();
          anyRecord = true;
          afterIntcurve = false;
          break;
        case 19:
        case 20:
          for (int i = 0; i < 3; ++i) {
            num.clear();
            AppendNumber(num, r.ReadDouble());
            token(num);
          }
          break;
        case 21: {
          const std::int32_t v = r.ReadI32();
          if (v == 0) token(afterIntcurve ? "full" : "open");
          else if (v == 2) token("periodic");
          break;
        }
        default: break;  // unknown tags carry no value we could skip reliably
      }
    }
  } catch (const EsgBlockEnd&) {
    // A cut record is dropped; the complete ones stay.
  }
  if (!anyRecord) return {};
  return lines;
}

}  // namespace kestrane
