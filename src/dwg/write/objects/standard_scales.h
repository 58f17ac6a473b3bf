// The annotation scales and dictionary variables every written DWG file carries.
#pragma once

namespace kestrane {

// A scale is the ratio of PaperUnits to DrawingUnits, kept as two numbers instead of one factor:
// 0.125 to 12 for 1/8" = 1'-0" is 1:96.
struct TsgDWGScale {
  const char* Entry;  // name in the scale-list dictionary
  const char* Name;
  // In the feet-and-inches rows both numbers are in inches, so one foot of drawing is 12.
  double PaperUnits;
  double DrawingUnits;
  // True just for the 1:1 row, where both units are equal; 1'-0" = 1'-0" has the same ratio but
  // leaves it false.
  bool UnitScale;
};

// Entry keys are unique and ascend, ten to a letter, so a row added at the end continues with D3.
inline constexpr TsgDWGScale kDwgScales[] = {
    {"A0", "1:1", 1, 1, true},
    {"A1", "1:2", 1, 2, false},
    {"A2", "1:4", 1, 4, false},
    {"A3", "1:5", 1, 5, false},
    {"A4", "1:8", 1, 8, false},
    {"A5", "1:10", 1, 10, false},
    {"A6", "1:16", 1, 16, false},
    {"A7", "1:20", 1, 20, false},
    {"A8", "1:30", 1, 30, false},
    {"A9", "1:40", 1, 40, false},
    {"B0", "1:50", 1, 50, false},
    {"B1", "1:100", 1, 100, false},
    {"B2", "2:1", 2, 1, false},
    {"B3", "4:1", 4, 1, false},
    {"B4", "8:1", 8, 1, false},
    {"B5", "10:1", 10, 1, false},
    {"B6", "100:1", 100, 1, false},
    {"B7", "1/128\" = 1'-0\"", 0.0078125, 12, false},
    {"B8", "1/64\" = 1'-0\"", 0.015625, 12, false},
    {"B9", "1/32\" = 1'-0\"", 0.03125, 12, false},
    {"C0", "1/16\" = 1'-0\"", 0.0625, 12, false},
    {"C1", "3/32\" = 1'-0\"", 0.09375, 12, false},
    {"C2", "1/8\" = 1'-0\"", 0.125, 12, false},
    {"C3", "3/16\" = 1'-0\"", 0.1875, 12, false},
    {"C4", "1/4\" = 1'-0\"", 0.25, 12, false},
    {"C5", "3/8\" = 1'-0\"", 0.375, 12, false},
    {"C6", "1/2\" = 1'-0\"", 0.5, 12, false},
    {"C7", "3/4\" = 1'-0\"", 0.75, 12, false},
    {"C8", "1\" = 1'-0\"", 1, 12, false},
    {"C9", "1-1/2\" = 1'-0\"", 1.5, 12, false},
    {"D0", "3\" = 1'-0\"", 3, 12, false},
    {"D1", "6\" = 1'-0\"", 6, 12, false},
    {"D2", "1'-0\" = 1'-0\"", 12, 12, false},
};

struct TsgDWGDictionaryVariable {
  const char* Name;
  // Held as text even where the setting is a number, such as "2" for DIMASSOC.
  const char* Value;
};

// The CANNOSCALE value matches the Name of row A0 in kDwgScales, not its Entry key; keep the two
// spellings equal.
inline constexpr TsgDWGDictionaryVariable kDwgDictionaryVariables[] = {
    {"CANNOSCALE", "1:1"}, {"DIMASSOC", "2"}, {"HIDETEXT", "1"}};

}  // namespace kestrane
