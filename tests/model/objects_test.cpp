// Non-graphical objects: layouts with plot settings, page setups and field codes.
#include <gtest/gtest.h>

#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/objects/field.h"
#include "model/objects/plot_settings.h"

namespace kestrane {
namespace {

TEST(ObjectsLayout, DefaultsAndNamedPageSetup) {
  // A layout built on its own, without a converter or completion, must already hold usable plot
  // settings.
  TsgDXFLayout fresh;
  EXPECT_EQ(fresh.GetName(), "Model");
  const TsgPlotSettingsData& d = fresh.PlotSettings().Data();
  EXPECT_EQ(d.PrinterName, "none_device");
  EXPECT_EQ(d.PlotType, 5);
  EXPECT_EQ(d.PaperUnits, 1);
  EXPECT_EQ(d.ScaleFactor, 1);

  TsgDXFConverter conv;
  auto setup = std::make_unique<TsgDXFPlotSettings>();
  setup->SetName("A3 plot");
  // The layout below refers to the setup by this same text.
  setup->Data().PageSetupName = "A3 plot";
  setup->Data().PaperSize = "ISO_A3";
  conv.Sections(msObjects)->AddEntity(std::move(setup));
  TsgDXFLayout* layout = conv.Layouts(1);
  layout->PlotSettings().Data().PageSetupName = "A3 plot";
  // Completion looks for the named page setup among the objects and takes over its data, here the
  // paper size.
  TsgDXFConverter::Complete(*layout, conv);
  EXPECT_EQ(layout->PlotSettings().Data().PaperSize, "ISO_A3");
  // A name that matches no setup leaves the layout's own values in place. The layout has been
  // completed before, so this also covers a repeated completion.
  layout->PlotSettings().Data().PageSetupName = "missing";
  layout->PlotSettings().Data().PaperSize = "own";
  TsgDXFConverter::Complete(*layout, conv);
  EXPECT_EQ(layout->PlotSettings().Data().PaperSize, "own");
}

TEST(ObjectsField, CodeIsBuiltFromTheBodyOrTheBodyFromTheCode) {
  // An empty code is assembled from the evaluator, body and format. A given code is kept to the
  // letter, leading blanks included, and the body is cut out of it: "  \AcVar Filename \f" gives
  // "Filename", and its \f turns the format flag on. A \P in the code becomes a line break in the
  // body.
  struct Case { const char* evaluator; const char* code; const char* body; const char* format;
                bool flag; const char* wantCode; const char* wantBody; bool wantFlag; };
  const Case cases[] = {
      {"AcExpr", "", "1+2", "", false, "\\AcExpr (1+2)", "1+2", false},
      {"AcVar", "", "Date", "M/d/yyyy", true, "\\AcVar Date \\f \"M/d/yyyy\"", "Date", true},
      {"_text", "", "plain", "", false, "plain", "plain", false},
      {"AcVar", "  \\AcVar Filename \\f", "", "", false, "  \\AcVar Filename \\f", "Filename", true},
      {"AcVar", "\\AcVar Date \\f \"%tc1\"", "", "%tc1", false, "\\AcVar Date \\f \"%tc1\"", "Date", true},
      {"AcDiesel", "\\AcDiesel a\\Pb", "", "", false, "\\AcDiesel a\\Pb", "a\nb", false},
  };
  TsgDXFConverter conv;
  for (const Case& c : cases) {
    TsgDXFField f;
    f.EvaluatorID = c.evaluator;
    f.FieldCode = c.code;
    f.CodeBody = c.body;
    f.FormatString = c.format;
    f.FormatFlag = c.flag;
    TsgDXFConverter::Complete(f, conv);
    EXPECT_EQ(f.FieldCode, c.wantCode) << c.evaluator << " " << c.code;
    EXPECT_EQ(f.CodeBody, c.wantBody) << c.evaluator << " " << c.code;
    EXPECT_EQ(f.FormatFlag, c.wantFlag) << c.evaluator << " " << c.code;
  }
}

}  // namespace
}  // namespace kestrane
