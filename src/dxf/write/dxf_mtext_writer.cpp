// The DXF writer's multiline texts: the text in pieces and the layout groups.
#include <string>
#include <string_view>

#include "dxf/write/cad_to_dxf.h"
#include "model/core/text_encoding.h"
#include "model/entities/mtext_entities.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

// Multiline texts are cut into pieces of at most this many bytes (group 3).
constexpr std::size_t kMTextChunk = 250;

// The byte count of the longest run at the front of `text` of at most `limit`
// bytes that does not split a character: a UTF-8 sequence when the output is
// UTF-8, an escape "\U+XXXX" or a double-byte character otherwise.
std::size_t ChunkLength(std::string_view text, std::size_t limit, bool utf8) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  if (utf8) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  } else {
    // Move back over an escape that the cut would split.
    for (std::size_t back = 1; back < 7 && back <= cut; ++back) {
      if (text.substr(cut - back, 3) == "\\U+" && back < 7) {
        cut -= back;
        break;
      }
    }
    // A lead byte of a double-byte code page just before the cut: keep them together.
    if (cut > 0 && static_cast<unsigned char>(text[cut - 1]) >= 0x81) {
      std::size_t high = 0;
      while (high < cut && static_cast<unsigned char>(text[cut - 1 - high]) >= 0x81) ++high;
      if (high % 2 == 1 && high < cut) {
        // Odd run of high bytes: ambiguous only in double-byte code pages; cutting
        // one earlier never splits a pair there and is harmless elsewhere.
        --cut;
      }
    }
  }
  return cut == 0 ? limit : cut;
}

}  // namespace

void TsgCADtoDXF::WriteMText(const TsgDXFMText& e) {
  WriteEntityHeader(e, "MTEXT", "MText");
  WritePoint3(10, e.Point);
  WriteFloat(40, e.Height);
  // Pieces of at most 250 bytes as written, never splitting a character.
  std::string text;
  if (utf8_) {
    AppendCodePageToUtf8(text, e.TextValue, codePage_);
  } else {
    text = e.TextValue;
  }
  std::string_view rest = text;
  const bool wasUtf8 = utf8_;
  utf8_ = false;  // already converted
  while (rest.size() >= kMTextChunk) {
    const std::size_t n = ChunkLength(rest, kMTextChunk, wasUtf8);
    WriteString(3, rest.substr(0, n));
    rest.remove_prefix(n);
  }
  WriteString(1, rest);
  utf8_ = wasUtf8;
  if (e.HasDirection()) {
    WriteFloat(50, e.TextAngle());
  } else {
    WriteFloat(50, e.Angle());
  }
  WriteFloat(41, e.RectWidth);
  if (e.Style()) WriteString(7, CleanName(e.Style()->GetName()));
  WriteInt(71, e.Attachment);
  if (e.HasDirection()) WritePoint3(11, e.Direction());
  WriteExtrusion(e.GetExtrusion());
  WriteInt(73, e.LineSpacingStyle);
  WriteFloat(44, e.LineSpacingFactor);
}

}  // namespace kestrane
