// Extended entity data: application-tagged values that items produce when written and readers collect.
#include "model/core/extended_data.h"

#include <algorithm>
#include <utility>

namespace kestrane {

namespace {

// Fresh empty storage of a kind.
decltype(TsgExtDataElement::Value) EmptyValue(TsgExtDataKind kind) {
  // The alternative chosen here must match the one the Add methods store for the same kind,
  // because the getters test the variant and not Kind.
  switch (kind) {
    case edByte:
    case edInt16:
    case edInt32:
    case edHandle:
      return std::int64_t{0};
    case edSingle:
    case edDouble:
      return 0.0;
    case edString:
      return std::string();
    case edPoint2D:
      return TF2DPoint{};
    case edPoint:
      return TFPoint{};
    case edBinary:
      return std::vector<std::uint8_t>();
    case edBlock:
      return static_cast<TsgDXFBlock*>(nullptr);
    case edNone:
      break;
  }
  return std::monostate{};
}

// Yields null both for a null element and for a value of another type, so getters can pass the
// result of At straight in and fall back to a neutral value.
template <typename T>
const T* ValueAs(const TsgExtDataElement* e) {
  return e ? std::get_if<T>(&e->Value) : nullptr;
}

// Both codes are narrowed to 16 bits. Value stays monostate until the calling Add method fills it.
TsgExtDataElement Element(int code, int typeCode, TsgExtDataKind kind) {
  TsgExtDataElement e;
  e.Kind = kind;
  e.Code = static_cast<std::int16_t>(code);
  e.TypeCode = static_cast<std::int16_t>(typeCode);
  return e;
}

}  // namespace

// The stable sort keeps elements with equal codes in insertion order. Switching the mode off
// leaves the present order alone and only makes later additions append.
void TsgCADExtendedData::SetSorted(bool on) {
  sorted_ = on;
  if (on)
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return a.Code < b.Code; });
}

// Returns the index where the element landed. In sorted mode it goes after all equal codes: adding
// code 20 to 10, 20, 20, 30 gives index 3 and moves 30 to index 4, so indexes handed out earlier
// may shift.
int TsgCADExtendedData::Add(TsgExtDataElement e) {
  if (!sorted_) {
    items_.push_back(std::move(e));
    return Count() - 1;
  }
  const auto pos = std::upper_bound(items_.begin(), items_.end(), e.Code,
                                    [](int code, const auto& item) { return code < item.Code; });
  // Taken before the insert, which may reallocate the vector and invalidate pos.
  const auto index = pos - items_.begin();
  items_.insert(pos, std::move(e));
  return static_cast<int>(index);
}

// Every getter and setter reaches its element through here, so in keyed mode their argument is a
// code, not a position. The pointer stays valid only until items_ is next changed in size or
// order.
const TsgExtDataElement* TsgCADExtendedData::At(int i) const {
  if (Keyed) i = FindCode(i);
  if (i < 0 || i >= Count()) return nullptr;
  return &items_[static_cast<size_t>(i)];
}

TsgExtDataElement* TsgCADExtendedData::At(int i) {
  return const_cast<TsgExtDataElement*>(std::as_const(*this).At(i));
}

// Both branches find the first element with the code. The binary search relies on items_ being in
// ascending order, which Add, SetCode and SetSorted maintain while sorted_ is on.
int TsgCADExtendedData::FindCode(int code) const {
  if (sorted_) {
    const auto pos = std::lower_bound(items_.begin(), items_.end(), code,
                                      [](const auto& item, int c) { return item.Code < c; });
    return pos != items_.end() && pos->Code == code ? static_cast<int>(pos - items_.begin()) : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].Code == code) return i;
  return -1;
}

int TsgCADExtendedData::AddByte(int code, std::uint8_t value, int typeCode) {
  TsgExtDataElement e = Element(code, typeCode, edByte);
  // Bytes, 16-bit and 32-bit integers and handles share the int64 alternative; only Kind tells
  // them apart afterwards.
  e.Value = std::int64_t{value};
  return Add(std::move(e));
}

int TsgCADExtendedData::AddInt16(int code, std::int16_t value, int typeCode) {
  TsgExtDataElement e = Element(code, typeCode, edInt16);
  e.Value = std::int64_t{value};
  return Add(std::move(e));
}

int TsgCADExtendedData::AddInt32(int code, std::int32_t value, int typeCode) {
  TsgExtDataElement e = Element(code, typeCode, edInt32);
  e.Value = std::int64_t{value};
  return Add(std::move(e));
}

int TsgCADExtendedData::AddHandle(int code, int typeCode, THandle handle) {
  TsgExtDataElement e = Element(code, typeCode, edHandle);
  e.Value = static_cast<std::int64_t>(handle);
  return Add(std::move(e));
}

// The value is stored at full double precision; edSingle only labels it.
int TsgCADExtendedData::AddSingle(int code, int typeCode, double value) {
  TsgExtDataElement e = Element(code, typeCode, edSingle);
  e.Value = value;
  return Add(std::move(e));
}

int TsgCADExtendedData::AddDouble(int code, int typeCode, double value) {
  TsgExtDataElement e = Element(code, typeCode, edDouble);
  e.Value = value;
  return Add(std::move(e));
}

int TsgCADExtendedData::AddString(int code, std::string_view text, int typeCode) {
  TsgExtDataElement e = Element(code, typeCode, edString);
  // Longer text is cut to its first 250 bytes without notice, unlike binary data, which is refused
  // when too long.
  e.Value = std::string(text.substr(0, kMaxString));
  return Add(std::move(e));
}

int TsgCADExtendedData::AddPoint2D(int code, const TF2DPoint& p, int typeCode) {
  TsgExtDataElement e = Element(code, typeCode, edPoint2D);
  e.Value = p;
  return Add(std::move(e));
}

int TsgCADExtendedData::AddPoint(int code, const TFPoint& p, int typeCode) {
  TsgExtDataElement e = Element(code, typeCode, edPoint);
  e.Value = p;
  return Add(std::move(e));
}

int TsgCADExtendedData::AddBinary(int code, std::string_view bytes, int typeCode) {
  return AddBinary(code, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                   typeCode);
}

int TsgCADExtendedData::AddBinary(int code, const std::uint8_t* bytes, size_t length,
                                  int typeCode) {
  // A length of 255 is accepted and 256 is refused. A null pointer is allowed only with length 0,
  // which stores an empty value.
  if (length > kMaxBinary || (length > 0 && !bytes)) return -1;
  TsgExtDataElement e = Element(code, typeCode, edBinary);
  e.Value = std::vector<std::uint8_t>(bytes, bytes + length);
  return Add(std::move(e));
}

int TsgCADExtendedData::AddBlock(int code, TsgDXFBlock* block, int typeCode) {
  TsgExtDataElement e = Element(code, typeCode, edBlock);
  // Only the pointer is kept; the element does not own the block, so the block must outlive any
  // use of it here.
  e.Value = block;
  return Add(std::move(e));
}

// Writes the point count, then the points. Unsorted, three points added at index 5 give the count
// 3 at index 5 and the points at 6 to 8. An empty list adds nothing, not even a zero count, and
// returns -1.
int TsgCADExtendedData::AddPointList(int code, int pointCode, const std::vector<TFPoint>& points) {
  if (points.empty()) return -1;
  const int index = AddInt32(code, static_cast<std::int32_t>(points.size()), 1071);
  for (const TFPoint& p : points) AddPoint(pointCode, p, 1010);
  return index;
}

int TsgCADExtendedData::AddPointList2D(int code, int pointCode,
                                       const std::vector<TF2DPoint>& points) {
  if (points.empty()) return -1;
  const int index = AddInt32(code, static_cast<std::int32_t>(points.size()), 1071);
  for (const TF2DPoint& p : points) AddPoint2D(pointCode, p, 1010);
  return index;
}

TsgExtDataKind TsgCADExtendedData::Kind(int i) const {
  const TsgExtDataElement* e = At(i);
  return e ? e->Kind : edNone;
}

int TsgCADExtendedData::Code(int i) const {
  const TsgExtDataElement* e = At(i);
  return e ? e->Code : 0;
}

int TsgCADExtendedData::TypeCode(int i) const {
  const TsgExtDataElement* e = At(i);
  return e ? e->TypeCode : 0;
}

// Keeps the low 8 bits of the integer, so a stored 300 reads as 44.
std::uint8_t TsgCADExtendedData::AsByte(int i) const {
  return static_cast<std::uint8_t>(AsInt32(i));
}

std::int16_t TsgCADExtendedData::AsInt16(int i) const {
  return static_cast<std::int16_t>(AsInt32(i));
}

std::int32_t TsgCADExtendedData::AsInt32(int i) const {
  const TsgExtDataElement* e = At(i);
  if (const auto* v = ValueAs<std::int64_t>(e)) return static_cast<std::int32_t>(*v);
  if (const auto* d = ValueAs<double>(e)) return static_cast<std::int32_t>(*d);
  return 0;
}

THandle TsgCADExtendedData::AsHandle(int i) const {
  const auto* v = ValueAs<std::int64_t>(At(i));
  return v ? static_cast<THandle>(*v) : 0;
}

double TsgCADExtendedData::AsSingle(int i) const { return AsDouble(i); }

double TsgCADExtendedData::AsDouble(int i) const {
  const TsgExtDataElement* e = At(i);
  if (const auto* d = ValueAs<double>(e)) return *d;
  if (const auto* v = ValueAs<std::int64_t>(e)) {
    // Handles sit in the same alternative as plain integers, so Kind has to be checked to keep a
    // handle from being read as a number.
    if (e->Kind != edHandle) return static_cast<double>(*v);
  }
  return 0;
}

std::string TsgCADExtendedData::AsString(int i) const {
  const auto* s = ValueAs<std::string>(At(i));
  return s ? *s : std::string();
}

// A 3D point is accepted too and loses its Z; AsPoint does the reverse and supplies Z as 0.
TF2DPoint TsgCADExtendedData::AsPoint2D(int i) const {
  const TsgExtDataElement* e = At(i);
  if (const auto* p = ValueAs<TF2DPoint>(e)) return *p;
  if (const auto* p = ValueAs<TFPoint>(e)) return {p->X, p->Y};
  return {};
}

TFPoint TsgCADExtendedData::AsPoint(int i) const {
  const TsgExtDataElement* e = At(i);
  if (const auto* p = ValueAs<TFPoint>(e)) return *p;
  if (const auto* p = ValueAs<TF2DPoint>(e)) return {p->X, p->Y, 0};
  return {};
}

std::vector<std::uint8_t> TsgCADExtendedData::AsBinary(int i) const {
  const auto* b = ValueAs<std::vector<std::uint8_t>>(At(i));
  return b ? *b : std::vector<std::uint8_t>();
}

TsgDXFBlock* TsgCADExtendedData::AsBlock(int i) const {
  const auto* b = ValueAs<TsgDXFBlock*>(At(i));
  return b ? *b : nullptr;
}

// The test is on the stored type, so any integer kind or handle takes the new value and keeps its
// Kind. Other elements are left unchanged.
void TsgCADExtendedData::SetByte(int i, std::uint8_t v) {
  if (TsgExtDataElement* e = At(i); e && std::holds_alternative<std::int64_t>(e->Value))
    e->Value = std::int64_t{v};
}

void TsgCADExtendedData::SetHandle(int i, THandle v) {
  if (TsgExtDataElement* e = At(i); e && std::holds_alternative<std::int64_t>(e->Value))
    e->Value = static_cast<std::int64_t>(v);
}

// The element keeps its dimension, so Kind still matches the value: a 2D element takes X and Y and
// drops Z.
void TsgCADExtendedData::SetPoint(int i, const TFPoint& p) {
  TsgExtDataElement* e = At(i);
  if (!e) return;
  if (std::holds_alternative<TFPoint>(e->Value)) e->Value = p;
  else if (std::holds_alternative<TF2DPoint>(e->Value)) e->Value = TF2DPoint{p.X, p.Y};
}

// Writing to a 3D element replaces the whole point, so its former Z becomes 0.
void TsgCADExtendedData::SetPoint2D(int i, const TF2DPoint& p) {
  TsgExtDataElement* e = At(i);
  if (!e) return;
  if (std::holds_alternative<TF2DPoint>(e->Value)) e->Value = p;
  else if (std::holds_alternative<TFPoint>(e->Value)) e->Value = TFPoint{p.X, p.Y, 0};
}

// In sorted mode the element may move, so i need not refer to it afterwards. In keyed mode i is
// the old code, and later calls must use the new one.
void TsgCADExtendedData::SetCode(int i, int code) {
  TsgExtDataElement* e = At(i);
  if (!e) return;
  e->Code = static_cast<std::int16_t>(code);
  if (sorted_) SetSorted(true);  // keep the order by code
}

// Replaces the value with an empty one even if the kind is unchanged, which keeps Kind and the
// stored type in step. Code and TypeCode stay as they were.
void TsgCADExtendedData::SetKind(int i, TsgExtDataKind kind) {
  TsgExtDataElement* e = At(i);
  if (!e) return;
  e->Kind = kind;
  e->Value = EmptyValue(kind);
}

void TsgCADExtendedData::Delete(int i) {
  // In keyed mode only the first element with the code goes; a second one with the same code then
  // becomes the one found.
  if (Keyed) i = FindCode(i);
  if (i < 0 || i >= Count()) return;
  items_.erase(items_.begin() + i);
  if (items_.empty()) items_.shrink_to_fit();
}

void TsgCADExtendedData::Assign(const TsgCADExtendedData& source) {
  // Without this check, Clear would empty the source before it was copied.
  if (&source == this) return;
  Clear();
  Keyed = source.Keyed;
  // Set directly, without a sort, because the copied items already have the source's order.
  sorted_ = source.sorted_;
  items_ = source.items_;
  // Binary elements take type code 1004 in the copy, whatever code the source gave them.
  for (TsgExtDataElement& e : items_)
    if (e.Kind == edBinary) e.TypeCode = 1004;
}

}  // namespace kestrane
