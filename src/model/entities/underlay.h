// Underlays (PDFUNDERLAY, DWFUNDERLAY, DGNUNDERLAY) and their definitions
// (PDFDEFINITION, DWFDEFINITION, DGNDEFINITION): a page, sheet or model of
// another file shown in the drawing. The referenced file is never opened:
// the drawing keeps only its name and the underlay's placement and clipping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/core/entity.h"
#include "model/objects/dictionary.h"

namespace kestrane {

class TsgCADUnderlayDefinition;

enum class TsgUnderlayFormat : std::uint8_t { Pdf, Dwf, Dgn };

// The DXF names of a format: the entity, the definition object and the
// dictionary (under the named-object dictionary) that holds the definitions.
std::string_view UnderlayEntityName(TsgUnderlayFormat format);
std::string_view UnderlayDefinitionName(TsgUnderlayFormat format);
std::string_view UnderlayDictionaryName(TsgUnderlayFormat format);

class TsgCADUnderlay : public TsgDXFPenLine {
 public:
  // Flags (DXF 280).
  static constexpr std::uint8_t kClipping = 1, kShown = 2, kMonochrome = 4, kAdjustForBackground = 8;

  explicit TsgCADUnderlay(TsgUnderlayFormat format = TsgUnderlayFormat::Pdf) : Format(format) {}
  ~TsgCADUnderlay() override;
  TsgEntityKind EntityKind() const override { return ekUnderlay; }
  std::string_view DxfTypeName() const override { return UnderlayEntityName(Format); }

  TsgUnderlayFormat Format;
  // Point (10) is the insertion point.
  TFPoint Scale{1, 1, 1};        // 41, 42, 43
  double Rotation = 0;           // radians; DXF 50 in degrees
  std::uint8_t UnderlayFlags = kShown;  // 280
  std::uint8_t Contrast = 100;   // 281: 20 to 100
  std::uint8_t Fade = 0;         // 282: 0 to 80
  // Clip boundary in the underlay's own units (11): two points are the
  // corners of a rectangle, more a polygon.
  std::vector<TF2DPoint> ClipBoundary;
  // The definition's handle as read (340), linked at completion.
  THandle DefinitionHandle = 0;

  TsgCADUnderlayDefinition* Definition() const { return definition_; }
  // Links to a definition; the definition keeps the list of its users.
  void SetDefinition(TsgCADUnderlayDefinition* def);

  // The clip boundary as a closed outline in world coordinates; empty when
  // the underlay has no boundary (its page size lies in the other file).
  std::vector<TFPoint> FramePoints() const;

  void GetBox(TFRect& box) const override;
  // Files without underlays get the frame as a closed polyline.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  friend class TsgCADUnderlayDefinition;
  TsgCADUnderlayDefinition* definition_ = nullptr;
};

// The file an underlay shows and the part of it: a PDF page number, a DWF
// sheet or a DGN model. Lives in its format's dictionary of the objects.
class TsgCADUnderlayDefinition : public TsgDXFDictionaryItem {
 public:
  explicit TsgCADUnderlayDefinition(TsgUnderlayFormat format = TsgUnderlayFormat::Pdf) : Format(format) {}
  ~TsgCADUnderlayDefinition() override;
  std::string_view DxfTypeName() const override { return UnderlayDefinitionName(Format); }

  TsgUnderlayFormat Format;
  std::string FileName;  // 1
  std::string ItemName;  // 2

  const std::vector<TsgCADUnderlay*>& Users() const { return users_; }
  void ClearReferences() override;

 private:
  friend class TsgCADUnderlay;
  std::vector<TsgCADUnderlay*> users_;
};

// The definitions of the drawing's underlay dictionaries, in their order.
std::vector<TsgCADUnderlayDefinition*> DrawingUnderlayDefinitions(const TsgDXFConverter& conv);

}  // namespace kestrane
