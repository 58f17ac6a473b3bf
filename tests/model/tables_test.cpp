// Table records: the rules readers and writers rely on.
#include <gtest/gtest.h>

#include "model/tables/block.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

TEST(Layer, CompletionNormalisesColourLinetypeAndPlotting) {
  TsgDXFConverter conv;
  TsgDXFLayer* layer = conv.ObtainLayer("defpoints");
  // A negative index carries the off state: completion splits -5 into colour 5 and a layer that is
  // not on.
  layer->SetColorCAD(ColorFromIndex(-5));
  // A layer cannot take its linetype from itself, so completion replaces ByLayer with CONTINUOUS.
  layer->SetLineType(conv.ObtainLineType("ByLayer"));
  // Switched on first, so that the false read below can only come from completion. The lower-case
  // name shows that the DEFPOINTS rule ignores case.
  layer->SetIsPlotting(true);
  TsgDXFConverter::Complete(*layer, conv);
  EXPECT_EQ(layer->GetColorCAD().Value, 5);
  EXPECT_FALSE(layer->IsOn());
  EXPECT_EQ(layer->LineType()->GetName(), "CONTINUOUS");
  EXPECT_FALSE(layer->IsPlotting());  // DEFPOINTS never plots
  EXPECT_TRUE(conv.ObtainLayer("Other")->IsPlotting());
}

TEST(Layer, ConstraintLayerIsFrozen) {
  TsgDXFConverter conv;
  // Frozen as soon as it is obtained: no Complete call is needed.
  EXPECT_TRUE(conv.ObtainLayer("*ADSK_CONSTRAINTS")->Frozen());
}

TEST(LineType, SpecialNamesAreStoredInCapitalsAndContinuousHasNoDashes) {
  TsgDXFConverter conv;
  TsgDXFLineType* lt = conv.ObtainLineType("Continuous");
  EXPECT_EQ(lt->GetName(), "CONTINUOUS");
  // Dashes are set on purpose, so that the empty list below proves completion drops them.
  lt->Lines().SetDashes({0.5, -0.25});
  TsgDXFConverter::Complete(*lt, conv);
  EXPECT_TRUE(lt->Lines().Elements().empty());
  EXPECT_EQ(conv.ObtainLineType("bylayer")->GetName(), "BYLAYER");
}

TEST(LineType, PatternLengthAndScale) {
  TsgLTypePattern p;
  // The length adds absolute values: 0.5 + 0.25 + 0 + 0.25 = 1.0. A signed sum would give 0.
  p.SetDashes({0.5, -0.25, 0, -0.25});
  EXPECT_DOUBLE_EQ(p.PatternLength(), 1.0);
  struct Case { double set, want; };
  // The sign is dropped, and zero or a tiny value gives 1. The pattern is reused, so 1e-7
  // following -3 also shows that the earlier 3 is not kept.
  for (const Case& c : {Case{2, 2}, Case{-3, 3}, Case{1e-7, 1}, Case{0, 1}}) {
    p.SetScale(c.set);
    EXPECT_DOUBLE_EQ(p.Scale(), c.want) << c.set;
  }
}

TEST(DimensionStyle, NewStyleCopiesTheHeaderDefaults) {
  TsgDXFDimensionStyle ds;
  EXPECT_EQ(ds.GetName(), "STANDARD");
  EXPECT_EQ(ds.DimProps, TsgHeadVarStruct{}.DimProps);
  EXPECT_DOUBLE_EQ(ds.DimProps.DimAsz, 0.18);
  EXPECT_TRUE(ds.DimProps.DimTih);
}

TEST(ArrowTypes, NamesMapToCodes) {
  struct Case { const char* name; TsgDimArrowType want; };
  // Case and a leading underscore do not matter. An unknown name such as MyArrow gives
  // datUserArrow, not the default passed in.
  const Case kCases[] = {{"ArchTick", datArchTick}, {"_OPEN30", datOpen30},
                         {"", datClosedFilled},     {"MyArrow", datUserArrow},
                         {"_none", datNone}};
  for (const Case& c : kCases)
    EXPECT_EQ(ArrowTypeFromName(c.name, datClosedFilled), c.want) << c.name;
}

TEST(TextStyle, CompletionFillsFontDefaults) {
  TsgDXFConverter conv;
  TsgDXFStyle* s = conv.ObtainTextStyle("arial");
  EXPECT_EQ(s->GetName(), "ARIAL");  // text style names are upper-cased when obtained
  // FontName is taken from this path without its folder and extension, with its case kept.
  s->PrimaryFont = "fonts/Arial.TTF";
  s->WidthFactor = 0;
  TsgDXFConverter::Complete(*s, conv);
  EXPECT_EQ(s->FontName, "Arial");
  EXPECT_DOUBLE_EQ(s->WidthFactor, 1);
  TsgDXFStyle* empty = conv.ObtainTextStyle("");
  EXPECT_EQ(empty->GetName(), "STANDARD");
  empty->PrimaryFont.clear();
  TsgDXFConverter::Complete(*empty, conv);
  EXPECT_EQ(empty->PrimaryFont, "simplex.shx");
}

TEST(Layouts, ThirdLayoutKeepsItsEntitiesInPaperSpace0) {
  TsgDXFConverter conv;
  auto layout = std::make_unique<TsgDXFLayout>();
  layout->SetName("Sheet2");
  // AddLayout takes ownership, so this pointer is valid only while conv keeps the layout.
  TsgDXFLayout* raw = layout.get();
  conv.AddLayout(std::move(layout));
  ASSERT_EQ(conv.LayoutCount(), 3);
  ASSERT_NE(raw->Block(), nullptr);
  EXPECT_EQ(raw->Block()->GetName(), "*PAPER_SPACE0");
  EXPECT_EQ(raw->Block()->Layout(), raw);
  EXPECT_NE(raw->Block()->Handle(), 0u);  // layout blocks get their handles at once
  EXPECT_NE(raw->Block()->BlockRecord().Handle(), 0u);
}

TEST(Vport, ZeroViewDirectionMeansPlusZ) {
  TsgDXFVport vp;
  // A zero vector has no direction, so the setter must replace it.
  vp.SetViewDirection({0, 0, 0});
  EXPECT_EQ(vp.ViewDirection(), (TFPoint{0, 0, 1}));
  EXPECT_EQ(vp.UCSOrigin, (TFPoint{0, 0, 0}));  // the origin, not (0, 0, 1)
}

}  // namespace
}  // namespace kestrane
