// The dimension style of dimensions and leaders: the style itself or its name
// until the table is read, and the entity's own overrides based on it.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "model/entities/dimension_properties.h"

namespace kestrane {

class TsgDXFConverter;
class TsgDXFEntity;

class TsgDimStyleHolder {
 public:
  TsgDXFDimensionStyle* DimStyle() const { return dimStyle_; }
  // Re-bases existing overrides on the new style, which drops them all.
  void SetDimStyle(TsgDXFDimensionStyle* style);
  std::string_view DimStyleName() const;
  // Names the style before the table exists; the name is resolved at completion.
  void SetDimStyleName(std::string_view name);

  // The overrides, created on first use and based on the style.
  TsgDXFDimensionProperties& Properties();
  TsgDXFDimensionProperties* PropertiesIfAny() const { return props_.get(); }

 protected:
  // `self` is the entity that holds the style; its database serves the overrides.
  explicit TsgDimStyleHolder(const TsgDXFEntity& self);
  ~TsgDimStyleHolder();
  TsgDimStyleHolder(const TsgDimStyleHolder&) = delete;
  TsgDimStyleHolder& operator=(const TsgDimStyleHolder&) = delete;

  // Links the overrides and finds a style given by name. A style found late is
  // the base the overrides were read against.
  void ResolveDimStyle(TsgDXFConverter& conv);
  // The STANDARD style when none is linked after ResolveDimStyle.
  void CompleteDimStyle(TsgDXFConverter& conv);
  void ClearDimStyle();
  void AssignDimStyle(const TsgDimStyleHolder& source);

 private:
  const TsgDXFEntity& self_;
  TsgDXFDimensionStyle* dimStyle_ = nullptr;
  std::string pendingDimStyle_;
  std::unique_ptr<TsgDXFDimensionProperties> props_;
};

}  // namespace kestrane
