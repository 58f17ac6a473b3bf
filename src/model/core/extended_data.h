// Extended entity data: application-tagged values (DXF groups 1000-1071) that
// items produce when written and readers collect while reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/core/types.h"

namespace kestrane {

class TsgDXFBlock;

enum TsgExtDataKind : std::uint8_t {
  edNone = 0, edByte = 1, edInt16 = 2, edInt32 = 3, edHandle = 4, edSingle = 5, edDouble = 6,
  edString = 7, edPoint2D = 8, edPoint = 9, edBinary = 10, edBlock = 11
};

struct TsgExtDataElement {
  TsgExtDataKind Kind = edNone;
  std::int16_t Code = 0;      // as written in the file
  std::int16_t TypeCode = 0;  // base code of the value's type (1000, 1004, 1005, 1010, 1040, 1070, 1071)
  std::variant<std::monostate, std::int64_t, double, std::string, TF2DPoint, TFPoint,
               std::vector<std::uint8_t>, TsgDXFBlock*>
      Value;
};

class TsgCADExtendedData {
 public:
  static constexpr size_t kMaxString = 250;
  static constexpr size_t kMaxBinary = 255;

  // Mode flags: keyed (index arguments are group codes: the first element with
  // that code), sorted (kept in ascending code order, equal codes in insertion order).
  bool Keyed = false;
  bool Sorted() const { return sorted_; }
  void SetSorted(bool on);

  int AddByte(int code, std::uint8_t value, int typeCode = 1070);
  int AddInt16(int code, std::int16_t value, int typeCode = 1070);
  int AddInt32(int code, std::int32_t value, int typeCode = 1071);
  int AddHandle(int code, int typeCode, THandle handle);
  int AddSingle(int code, int typeCode, double value);
  int AddDouble(int code, int typeCode, double value);
  int AddString(int code, std::string_view text, int typeCode = 1000);
  int AddPoint2D(int code, const TF2DPoint& p, int typeCode = 1010);
  int AddPoint(int code, const TFPoint& p, int typeCode = 1010);
  // More than 255 bytes cannot go in one element: the caller splits; -1 here.
  int AddBinary(int code, std::string_view bytes, int typeCode = 1004);
  int AddBinary(int code, const std::uint8_t* bytes, size_t length, int typeCode = 1004);
  int AddBlock(int code, TsgDXFBlock* block, int typeCode = 1005);
  int AddPointList(int code, int pointCode, const std::vector<TFPoint>& points);
  int AddPointList2D(int code, int pointCode, const std::vector<TF2DPoint>& points);

  int Count() const { return static_cast<int>(items_.size()); }
  TsgExtDataKind Kind(int i) const;
  int Code(int i) const;
  int TypeCode(int i) const;
  std::uint8_t AsByte(int i) const;
  std::int16_t AsInt16(int i) const;
  std::int32_t AsInt32(int i) const;
  THandle AsHandle(int i) const;
  double AsSingle(int i) const;  // kept as a double like every real of the model
  double AsDouble(int i) const;
  std::string AsString(int i) const;
  TF2DPoint AsPoint2D(int i) const;
  TFPoint AsPoint(int i) const;
  std::vector<std::uint8_t> AsBinary(int i) const;
  TsgDXFBlock* AsBlock(int i) const;

  void SetByte(int i, std::uint8_t v);
  void SetHandle(int i, THandle v);
  void SetPoint(int i, const TFPoint& p);
  void SetPoint2D(int i, const TF2DPoint& p);
  void SetCode(int i, int code);
  void SetKind(int i, TsgExtDataKind kind);

  void Delete(int i);
  void Clear() { items_.clear(); items_.shrink_to_fit(); }
  void Assign(const TsgCADExtendedData& source);
  int FindCode(int code) const;

  const std::vector<TsgExtDataElement>& Elements() const { return items_; }

 private:
  int Add(TsgExtDataElement e);
  const TsgExtDataElement* At(int i) const;
  TsgExtDataElement* At(int i);
  std::vector<TsgExtDataElement> items_;
  bool sorted_ = false;
};

}  // namespace kestrane
