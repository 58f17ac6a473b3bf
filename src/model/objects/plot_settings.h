// Plot settings (PLOTSETTINGS): the page setup record that layouts carry and that also stands on its own.
#pragma once

#include <cstdint>
#include <string>

#include "model/objects/dictionary.h"

namespace kestrane {

// The values in the order the files keep them; DXF group codes in comments.
struct TsgPlotSettingsData {
  std::string PageSetupName;                    // 1
  std::string PrinterName = "none_device";      // 2
  // A set of bits: 688 is 512 + 128 + 32 + 16, so change one option by masking instead of
  // assigning a whole new value.
  std::int16_t PlotLayoutFlags = 688;           // 70
  std::uint8_t PaperUnits = 1;                  // 72: 0 inches, 1 millimetres, 2 pixels
  std::uint8_t StandardScaleType = 16;          // 75: 16 is 1:1
  // The two defaults, 1 over 1, agree with the 1:1 of StandardScaleType above; change them
  // together.
  double NumeratorOfCustomPrintScale = 1;       // 142
  double DenominatorOfCustomPrintScale = 1;     // 143
  std::string PaperSize;                        // 4
  std::string PlotViewName;                     // 6
  // The members run left, top, right, bottom but their codes run 40, 43, 42, 41. Code that counts
  // the group codes upwards in member order would swap top and bottom.
  double UnprintableMarginLeft = 0;             // 40
  double UnprintableMarginTop = 0;              // 43
  double UnprintableMarginRight = 0;            // 42
  double UnprintableMarginBottom = 0;           // 41
  double PlotPaperWidth = 0;                    // 44
  double PlotPaperHeight = 0;                   // 45
  double PlotOriginX = 0, PlotOriginY = 0;      // 46, 47
  double PlotWindowLowerLeftX = 0, PlotWindowLowerLeftY = 0;    // 48, 49
  double PlotWindowUpperRightX = 0, PlotWindowUpperRightY = 0;  // 140, 141
  std::uint8_t PlotRotation = 0;                // 73
  std::uint8_t PlotType = 5;                    // 74: 5 is the layout
  std::string CurrentStyleSheet;                // 7
  std::int32_t ShadePlotMode = 0;               // 76
  std::int32_t ShadePlotResolutionLevel = 0;    // 77
  std::int32_t ShadePlotCustomDPI = 100;        // 78
  double ScaleFactor = 1;                       // 147
  double PaperImageOriginX = 0, PaperImageOriginY = 0;  // 148, 149
};

class TsgDXFPlotSettings : public TsgDXFDictionaryItem {
 public:
  // Edits through this reference go straight into the stored record, with no notification.
  TsgPlotSettingsData& Data() { return data_; }
  const TsgPlotSettingsData& Data() const { return data_; }
  void SetData(const TsgPlotSettingsData& d) { data_ = d; }
  void AssignEntity(const TsgDXFEntity& source) override {
    TsgDXFDictionaryItem::AssignEntity(source);
    // A source of another kind gives null here: only the base part is copied and the present
    // settings stay. The record holds plain values and strings, so the copy shares nothing with
    // its source.
    if (auto* p = dynamic_cast<const TsgDXFPlotSettings*>(&source)) data_ = p->data_;
  }

 private:
  TsgPlotSettingsData data_;
};

}  // namespace kestrane
