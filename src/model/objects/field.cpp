// Fields: code and body of the field text, child fields, plain text of drawing escapes.
#include "model/objects/field.h"

namespace kestrane {

namespace {
constexpr std::string_view kBlanks = " \t\r\n";

// The trimmers return views into the caller's text, which must outlive them; text of blanks alone
// gives an empty view.
std::string_view TrimLeft(std::string_view s) {
  const size_t i = s.find_first_not_of(kBlanks);
  return i == std::string_view::npos ? std::string_view{} : s.substr(i);
}
std::string_view TrimRight(std::string_view s) {
  const size_t i = s.find_last_not_of(kBlanks);
  return i == std::string_view::npos ? std::string_view{} : s.substr(0, i + 1);
}
std::string_view Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }
}  // namespace

TsgDXFField::TsgDXFField()
    : dataSet_(std::make_unique<TsgCADExtendedData>()),
      value_(std::make_unique<TsgCADExtendedData>()) {
  SetName("FIELD");
}

TsgDXFField::~TsgDXFField() = default;

TsgDXFField* TsgDXFField::ChildField(int i) const { return dynamic_cast<TsgDXFField*>(Items(i)); }

// Works in one of two directions. With no code, it joins evaluator, body, flag and format:
// "AcExpr", body "1+2" and format "%lu2" give \AcExpr (1+2) "%lu2". With a code, it takes those
// parts off again to find the body.
void TsgDXFField::AfterLoad(TsgDXFConverter&) {
  if (FieldCode.empty()) {
    std::string code;
    // Only evaluators whose name starts with "Ac" are written into the code; for others it begins
    // with the body.
    if (EvaluatorID.starts_with("Ac")) code = "\\" + EvaluatorID;
    if (!code.empty()) code += ' ';
    code += EvaluatorID == "AcExpr" ? "(" + CodeBody + ")" : CodeBody;
    if (FormatFlag) code += " \\f";
    if (!FormatString.empty()) code += " \"" + FormatString + "\"";
    FieldCode = std::move(code);
    return;
  }
  // Parts are removed from the end backwards, since the \f test only sees the end of the text once
  // the quoted format is gone. So \AcVar Date \f "M/d" is cut to \AcVar Date and then to Date. The
  // view stays valid because FieldCode is not changed here.
  std::string_view code = Trim(FieldCode);
  if (!FormatString.empty()) {
    const std::string quoted = "\"" + FormatString + "\"";
    if (const size_t at = code.find(quoted); at != std::string_view::npos)
      code = TrimRight(code.substr(0, at));
  }
  if (code.ends_with("\\f")) {
    FormatFlag = true;
    code = TrimRight(code.substr(0, code.size() - 2));
  }
  if (!EvaluatorID.empty())
    if (const size_t at = code.find(EvaluatorID); at != std::string_view::npos)
      code = code.substr(at + EvaluatorID.size());
  CodeBody = UnescapeDrawingText(TrimLeft(code));
}

// Unescaped braces only group text and are dropped, and a lone backslash at the end is kept. For
// example, {\fArial|b0;Hi}\PThere becomes "Hi", a line break and "There".
std::string UnescapeDrawingText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '}') continue;
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char code = text[++i];
    switch (code) {
      case '\\': case '{': case '}': out += code; break;
      case 'P': out += '\n'; break;
      case '~': out += ' '; break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
      // Codes with an argument run to the next semicolon.
      case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q': case 'T':
      case 'W': case 'p': {
        const size_t end = text.find(';', i);
        // An argument without its closing semicolon swallows the rest, so only the text gathered
        // so far is returned.
        if (end == std::string_view::npos) return out;
        i = end;
        break;
      }
      // An unknown code is kept together with its backslash.
      default: out += '\\'; out += code; break;
    }
  }
  return out;
}

}  // namespace kestrane
