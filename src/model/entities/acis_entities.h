// Solid-model entities (REGION, 3DSOLID, BODY) holding ACIS text, shown by the
// wireframe of their edges.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/core/group.h"

namespace kestrane {

// A boundary-representation entity: a container whose children show it.
class TsgBrepEntity : public TsgDXFGroup {
 public:
  bool NeedsHandle() const override { return true; }
  // The children are the replacement group; they are the entity's own and stay.
  TsgDXFGroup* ChildGroup() override { return this; }
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  void FreeChildGroup() override {}
};

// An entity described by ACIS text. Its drawing properties live on an inner pen
// item, which readers fill; the entity answers them.
class TsgDXFACISEntity : public TsgBrepEntity {
 public:
  TsgDXFACISEntity();
  ~TsgDXFACISEntity() override;

  // The ACIS text, line by line, as read; it is never changed by completion.
  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  std::uint8_t Version = 1;          // DXF 70
  bool ConvertedFromBinary = false;  // the text was made from binary data
  bool BinaryGiven = false;
  std::uint8_t BinaryVersion = 0;
  char Separator = ' ';
  char Terminator = '#';

  // Takes binary ACIS data: "ACIS BinaryFile" data is turned into ACIS text,
  // anything else is taken as text. Data that does not convert leaves no text.
  void SetBinaryData(std::span<const std::uint8_t> data, std::uint8_t version);

  TsgDXFPenLine& PenItem() { return *pen_; }
  const TsgDXFPenLine& PenItem() const { return *pen_; }

  TsgColorCAD GetColorCAD() const override;
  void SetColorCAD(const TsgColorCAD& c) override;
  double LineWeight() const override;
  void SetLineWeight(double w) override;
  double LineTypeScale() const override;
  void SetLineTypeScale(double s) override;
  TsgDXFLineType* LineType() const override;
  void SetLineType(TsgDXFLineType* lt) override;
  void SetLayer(TsgDXFLayer* layer) override;

  // Layer from the inner item or "0"; then the wireframe of the edges, once.
  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;

 private:
  void BuildWireframe(TsgDXFConverter& conv);

  std::vector<std::string> lines_;
  std::unique_ptr<TsgDXFPenLine> pen_;
};

class TsgDXFRegion : public TsgDXFACISEntity {
 public:
  TsgEntityKind EntityKind() const override { return ekRegion; }
};

class TsgDXF3dSolid : public TsgDXFACISEntity {
 public:
  TsgEntityKind EntityKind() const override { return ek3dSolid; }
};

class TsgDXFBody : public TsgDXFACISEntity {
 public:
  TsgEntityKind EntityKind() const override { return ekBody; }
};

// ACIS binary ("ACIS BinaryFile") data as ACIS text lines; empty when nothing converts.
std::vector<std::string> AcisBinaryToText(std::span<const std::uint8_t> data, char separator,
                                          char terminator);

}  // namespace kestrane
