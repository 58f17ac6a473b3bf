// Paper-space viewports (VIEWPORT): a window on paper that shows a view of model space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/core/entity.h"

namespace kestrane {

class TsgDXFViewport : public TsgDXFObjectEntityLineType {
 public:
  // Status bits of the viewport (DXF 90).
  static constexpr std::int32_t kViewportOff = 0x20000;

  TsgEntityKind EntityKind() const override { return ekViewport; }

  TFPoint PSpaceCenter;         // DXF 10
  double PSpaceWidth = 0;       // DXF 40
  double PSpaceHeight = 0;      // DXF 41
  std::int32_t StatusField = 1; // DXF 68: 0 off, -1 off screen, above 0 stacking order
  std::int32_t ThisID = 1;      // DXF 69: 1 is the overall paper-space viewport
  TFPoint MSpaceCenter;         // DXF 12, view centre
  TFPoint ViewTarget;           // DXF 17
  double FrontClipPlane = 0;    // DXF 43
  double BackClipPlane = 0;     // DXF 44
  double MSpaceHeight = 0;      // DXF 45, view height
  double ViewTwistAngle = 0;    // DXF 51, degrees
  double LensLength = 50;       // DXF 42
  std::vector<THandle> FrozenLayers;    // DXF 341 (331 in older files)
  THandle ClippingBoundaryHandle = 0;   // DXF 340

  // Drawing aids of the view.
  TFPoint SnapBase;                     // DXF 13
  TFPoint SnapSpacing{10, 10, 0};       // DXF 14
  TFPoint GridSpacing{10, 10, 0};       // DXF 15
  double SnapAngle = 0;                 // DXF 50, degrees
  std::int32_t GridMajor = 5;           // DXF 61, grid lines per major line
  std::int32_t CircleZoom = 1000;       // DXF 72
  // The viewport's own UCS.
  std::int32_t UcsPerViewport = 0;      // DXF 71
  std::int32_t UcsIcon = 0;             // DXF 74
  TFPoint UcsOrigin;                    // DXF 110
  TFPoint UcsXAxis{1, 0, 0};            // DXF 111
  TFPoint UcsYAxis{0, 1, 0};            // DXF 112
  std::int32_t UcsOrthoType = 0;        // DXF 79
  double UcsElevation = 0;              // DXF 146
  THandle NamedUcs = 0;                 // DXF 345
  THandle BaseUcs = 0;                  // DXF 346
  // Plotting and shading.
  std::string PlotStyleSheet;           // DXF 1
  std::int32_t RenderMode = 0;          // DXF 281
  std::int32_t ShadePlotMode = 0;       // DXF 170
  THandle Background = 0;               // DXF 332
  THandle ShadePlot = 0;                // DXF 333
  THandle VisualStyle = 0;              // DXF 348
  // Lighting.
  bool DefaultLighting = true;          // DXF 292
  std::int32_t LightingType = 1;        // DXF 282: 0 one distant light, 1 two
  double Brightness = 0;                // DXF 141
  double Contrast = 0;                  // DXF 142
  TsgColorCAD AmbientColor = ColorFromIndex(250);  // DXF 63, 421, 431
  bool AmbientColorGiven = false;
  THandle Sun = 0;                      // DXF 361

  // DXF 16; a zero vector reads as (0, 0, 1).
  TFPoint ViewDirection() const;
  void SetViewDirection(const TFPoint& d) { viewDirection_ = d; }
  const TFPoint& StoredViewDirection() const { return viewDirection_; }

  // The viewport's own status bits (DXF 90), apart from the model's visibility bit.
  std::int32_t Flags() const override { return flags_; }
  void SetFlags(std::int32_t f) override { flags_ = f; }
  bool IsOn() const { return (flags_ & kViewportOff) == 0 && StatusField != 0; }

  // Derived at completion.
  TFPoint PSpaceCorner1() const { return corner1_; }
  TFPoint PSpaceCorner2() const { return corner2_; }
  // Maps model-space points of the view into paper space.
  const TFMatrix& ViewTransform() const { return viewTransform_; }

  void GetBox(TFRect& box) const override;
  void AfterLoad(TsgDXFConverter& conv) override;
  void AssignEntity(const TsgDXFEntity& source) override;

 private:
  void RecomputeView();

  TFPoint viewDirection_;
  std::int32_t flags_ = 0;
  TFPoint corner1_, corner2_;
  TFMatrix viewTransform_;
};

}  // namespace kestrane
