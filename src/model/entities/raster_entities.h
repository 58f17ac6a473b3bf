// Raster and clipping entities: wipe-outs, raster images and their image definitions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/entities/boundary_path.h"
#include "model/entities/curve_base.h"
#include "model/objects/dictionary.h"
#include "model/core/entity.h"

namespace kestrane {

class TsgDXFImageDef;

// A wipe-out: a picture frame placed by its lower-left corner and the vectors
// of one pixel along its width and height, optionally clipped.
class TsgCADWipeout : public TsgCADBasePolyline {
 public:
  // Display flags, as the files store them.
  static constexpr std::int32_t kShowImage = 1;
  static constexpr std::int32_t kShowNotAligned = 2;
  static constexpr std::int32_t kUseClipping = 4;
  static constexpr std::int32_t kTransparencyOn = 8;
  // Clip boundary types.
  static constexpr std::uint8_t kClipRectangle = 1;
  static constexpr std::uint8_t kClipPolygon = 2;

  TsgEntityKind EntityKind() const override { return ekWipeout; }

  TFPoint UVector{1, 0, 0};
  TFPoint VVector{0, 1, 0};
  TFPoint Size{1, 1, 1};  // pixels
  std::int32_t DisplayFlags = kShowImage | kShowNotAligned | kUseClipping;
  std::uint8_t ClipBoundaryType = 0;  // 0 none
  bool ClippingOn = false;
  TF2DPointList ClipPoints;  // pixel coordinates
  // Brightness, contrast and fade as the files give them (DXF 281-283).
  std::uint8_t Brightness = 50;
  std::uint8_t Contrast = 50;
  std::uint8_t Fade = 0;

  // Extents in drawing units of the picture's width and height.
  double Width() const;
  double Height() const;

  // The outline in world coordinates: the clip boundary while clipping is on,
  // else the picture's rectangle; the first point is not repeated.
  std::vector<TFPoint> FramePoints() const;
  void GetBox(TFRect& box) const override;
  // Files without images and wipe-outs get the frame as a closed polyline, so
  // that the place and size of the picture are kept.
  bool CanBuildChildGroup() const override { return true; }
  bool BuildChildGroup(TsgDXFConverter& conv) override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;
};

// A raster image: a wipe-out that shows the picture of its image definition.
class TsgDXFImageEnt : public TsgCADWipeout {
 public:
  TsgDXFImageEnt();
  ~TsgDXFImageEnt() override;
  TsgEntityKind EntityKind() const override { return ekImage; }

  TsgDXFImageDef* ImageDef() const { return imageDef_; }
  // Links to a definition; the definition keeps the list of its users.
  void SetImageDef(TsgDXFImageDef* def);
  // Handle of the definition as read, resolved once the objects exist.
  THandle ImageDefHandle = 0;
  THandle ImageDefReactorHandle = 0;

  // Picture bytes given with the entity itself (DXF 310), in order.
  std::vector<std::uint8_t> Picture;
  bool Transparent = false;
  TsgColorCAD TransparentColor;

  void AfterLoad(TsgDXFConverter& conv) override;
  void ClearReferences() override;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  friend class TsgDXFImageDef;
  TsgDXFImageDef* imageDef_ = nullptr;
};

// An image definition (IMAGEDEF): the picture file's path and the size the
// drawing states for it. The path comes from inside the drawing, so the file
// is never opened; writers use the stored values.
class TsgDXFImageDef : public TsgDXFDictionaryItem {
 public:
  ~TsgDXFImageDef() override;

  std::string FileName;  // DXF 1
  TF2DPoint Size;        // pixels, DXF 10
  TF2DPoint PixelSize{1, 1};  // drawing units per pixel, DXF 11
  bool Loaded = true;    // DXF 280
  std::uint8_t ResolutionUnits = 0;  // DXF 281: 0 none, 2 centimetres, 5 inches
  std::int32_t ClassVersion = 0;     // DXF 90

  // The images that use this definition, in the order they were linked.
  const std::vector<TsgDXFImageEnt*>& Users() const { return users_; }
  void ClearReferences() override;

 private:
  friend class TsgDXFImageEnt;
  std::vector<TsgDXFImageEnt*> users_;
};

}  // namespace kestrane
