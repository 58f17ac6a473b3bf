// Fields (FIELD) and field lists (FIELDLIST): computed text with its evaluator, code and cached value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/objects/dictionary.h"
#include "model/core/entity_list.h"
#include "model/core/extended_data.h"

namespace kestrane {

// A field; its children are its child fields, in order.
class TsgDXFField : public TsgWithChildren<TsgDXFDictionaryItem> {
 public:
  TsgDXFField();
  ~TsgDXFField() override;

  std::string EvaluatorID;   // DXF 1
  std::string FieldCode;     // DXF 2 and 3
  std::string CodeBody;      // derived from the code at completion
  bool FormatFlag = false;   // the code ends in \f
  std::string FormatString;  // DXF 4
  std::vector<THandle> ObjectHandles;  // DXF 331
  std::int32_t EvaluationOptions = 0;  // DXF 91
  std::int32_t FilingOptions = 0;      // DXF 92
  std::int32_t FieldState = 0;         // DXF 94
  std::int32_t EvaluationStatus = 0;   // DXF 95
  std::int32_t EvaluationErrorCode = 0;  // DXF 96
  std::string EvaluationErrorMessage;    // DXF 300
  std::string ValueString;               // DXF 301, the cached text

  // Cached value data: the field's data and its value.
  TsgCADExtendedData& DataSet() { return *dataSet_; }
  TsgCADExtendedData& Value() { return *value_; }

  TsgDXFField* ChildField(int i) const;

  // Builds the code from the body when it is empty, else derives the body from the code.
  void AfterLoad(TsgDXFConverter& conv) override;

 private:
  std::unique_ptr<TsgCADExtendedData> dataSet_;
  std::unique_ptr<TsgCADExtendedData> value_;
};

// The list of the drawing's fields (FIELDLIST).
class TsgDXFFieldList : public TsgDXFDictionary {
 public:
  TsgDXFFieldList() { SetName("FIELDLIST"); }
  // Handles of the listed fields as read, resolved when the objects exist.
  std::vector<THandle> FieldHandles;
};

// Turns the drawing's text escapes (\P, \~, \\, \{, \}, %%c, %%d, %%p, %%%)
// into plain text; other formatting codes are dropped.
std::string UnescapeDrawingText(std::string_view text);

}  // namespace kestrane
