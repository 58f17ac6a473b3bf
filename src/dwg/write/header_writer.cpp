// The header variables section of written DWG files, in the order of the AutoCAD 2000 format.
#include <array>
#include <cmath>

#include "dwg/write/cad_to_dwg.h"
#include "model/core/cad_image.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"

namespace kestrane {

namespace {

constexpr std::array<std::uint8_t, 16> kHeaderStart = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                       0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr std::array<std::uint8_t, 16> kHeaderEnd = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                                     0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};

// Header flags beside CELWEIGHT: line-weight display off, extended names,
// colour-dependent plot styles.
constexpr std::uint32_t kHeaderFlags = 0x2A00;

constexpr TFPoint kOrigin{0, 0, 0};

// The box of a layout's content; `fallback` when it has none.
TFRect LayoutBox(const TsgDXFLayout* layout, const TFRect& fallback) {
  if (!layout) return fallback;
  const TFRect& box = layout->Extents();
  return box.IsEmpty() ? fallback : box;
}

}  // namespace

void TsgCADtoDWG::BuildHeaderVariables(const TsgDWGHeaderHandles& handles) {
  TsgDXFConverter& conv = Converter();
  const TsgHeadVarStruct& h = conv.HeadVarStruct;
  const TsgDimStyle& d = h.DimProps;
  TsgDWGBits& b = scratch_;
  b.Clear();
  std::string text;
  auto tv = [&](std::string_view modelText) { b.WriteTV(FileText(modelText, text)); };
  auto bits = [&b](std::initializer_list<bool> values) {
    for (const bool v : values) b.WriteB(v);
  };
  auto bs = [&b](std::initializer_list<std::int32_t> values) {
    for (const std::int32_t v : values) b.WriteBS(v);
  };
  auto bd = [&b](std::initializer_list<double> values) {
    for (const double v : values) b.WriteBD(v);
  };
  auto hard = [&b](THandle handle) { b.WriteHandle(5, handle); };
  auto owner = [&b](THandle handle) { b.WriteHandle(3, handle); };

  b.WriteRL(0);  // size, patched below
  bd({412148564080.0, 1.0, 1.0, 1.0});
  tv("m");
  tv(""), tv(""), tv("");
  b.WriteBL(0), b.WriteBL(0);
  hard(handles.CurrentViewportEntityHeader);

  const TsgDXFLayout* current = Image().CurrentLayout();
  const bool tileMode = !current || current == conv.Layouts(0);
  // DIMASO, DIMSHO, PLINEGEN, ORTHOMODE, REGENMODE, FILLMODE, QTEXTMODE,
  // PSLTSCALE, LIMCHECK, USRTIMER, SKPOLY, ANGDIR, SPLFRAME, MIRRTEXT, WORLDVIEW
  bits({true, true, false, false, true, true, false, true, false, true, false, false, false, false, true});
  b.WriteB(tileMode);
  bits({false, true, false, false});  // PLIMCHECK, VISRETAIN, DISPSILH, PELLIPSE

  bs({1, 3020, 2, 4, 0, 0});  // PROXYGRAPHICS, TREEDEPTH, LUNITS, LUPREC, AUNITS, AUPREC
  b.WriteBS(h.AttributeMode);
  b.WriteBS(h.PDMODE);
  bs({0, 0, 0, 0, 0});                 // USERI1 to USERI5
  bs({8, 6, 6, 6, 6, 6, 6, 3, 70});    // SPLINESEGS, SURFU, SURFV, SURFTYPE, SURFTAB1, SURFTAB2, SPLINETYPE, SHADEDGE, SHADEDIF
  bs({0, 64, 4, 0, 50});               // UNITMODE, MAXACTVP, ISOLINES, CMLJUST, TEXTQLTY

  b.WriteBD(h.LTScale);
  b.WriteBD(h.TextSize);
  bd({1.0, 1.0});  // TRACEWID, SKETCHINC
  b.WriteBD(h.FILLETRAD);
  bd({0, 0});  // THICKNESS, ANGBASE
  b.WriteBD(h.PDSIZE);
  bd({0, 0, 0, 0, 0, 0});  // PLINEWID, USERR1 to USERR5
  bd({0, 0, 0, 0});        // CHAMFERA to CHAMFERD
  bd({0.5, 20.0});         // FACETRES, CMLSCALE
  b.WriteBD(h.CELTScale);
  tv(".");  // MENUNAME

  const std::int32_t inDrawing = updated_.Milliseconds - created_.Milliseconds;
  b.WriteBL(created_.Day), b.WriteBL(created_.Milliseconds);  // TDCREATE
  b.WriteBL(updated_.Day), b.WriteBL(updated_.Milliseconds);  // TDUPDATE
  b.WriteBL(0), b.WriteBL(inDrawing);                         // TDINDWG
  b.WriteBL(0), b.WriteBL(inDrawing);                         // TDUSRTIMER
  b.WriteCMC(h.CEColor);
  b.WriteHandle(0, handleSeed_);
  hard(handles.CurrentLayer);
  hard(handles.CurrentTextStyle);
  hard(handles.CurrentLineType);
  hard(handles.CurrentDimStyle);
  hard(handles.CurrentMLineStyle);
  b.WriteBD(0);  // PSVPSCALE

  // Paper space, then model space.
  const TFRect paper = LayoutBox(CurrentPaperLayout(), TFRect{kOrigin, kOrigin});
  const TFRect model = LayoutBox(conv.Layouts(0), TFRect{h.EXTMIN, h.ExtMax});
  auto space = [&](const TFPoint& insBase, const TFRect& box, const TFPoint& ucsOrg, const TFPoint& ucsX,
                   const TFPoint& ucsY) {
    b.Write3BD(insBase);
    b.Write3BD(box.TopLeft);      // EXTMIN
    b.Write3BD(box.BottomRight);  // EXTMAX
    b.Write2RD(box.TopLeft);      // LIMMIN
    b.Write2RD(box.BottomRight);  // LIMMAX
    b.WriteBD(0);                 // ELEVATION
    b.Write3BD(ucsOrg);
    b.Write3BD(ucsX);
    b.Write3BD(ucsY);
    hard(0);        // UCSNAME
    hard(0);        // UCSORTHOREF
    b.WriteBS(0);   // UCSORTHOVIEW
    hard(0);        // UCSBASE
    for (int i = 0; i < 6; ++i) b.Write3BD(kOrigin);  // UCS origins top, bottom, left, right, front, back
  };
  space(kOrigin, paper, kOrigin, {1, 0, 0}, {0, 1, 0});
  space(h.InsBase, model, h.UCSORG, h.UCSXDir, h.UCSYDir);

  tv(d.DimPost);
  tv(d.DimAPost);
  b.WriteBD(d.DimScale);
  b.WriteBD(d.DimAsz);
  b.WriteBD(d.DimExo);
  b.WriteBD(3.75);  // DIMDLI
  b.WriteBD(d.DimExe);
  bd({0, 0, 0, 0});  // DIMRND, DIMDLE, DIMTP, DIMTM
  bits({false, false});  // DIMTOL, DIMLIM
  bits({d.DimTih, d.DimToh, d.DimSE1, d.DimSE2});
  b.WriteBS(d.DimTad);
  bs({8, 0});  // DIMZIN, DIMAZIN
  b.WriteBD(std::fabs(d.DimTxt) <= 1e-12 ? 2.5 : d.DimTxt);
  b.WriteBD(d.DimCen);
  b.WriteBD(0);  // DIMTSZ
  b.WriteBD(d.DimAltF);
  b.WriteBD(d.DimLFac == 0 ? 1.0 : d.DimLFac);
  bd({0, 1.0});  // DIMTVP, DIMTFAC
  b.WriteBD(d.DimGap);
  b.WriteBD(0);  // DIMALTRND
  b.WriteB(d.DimAlt);
  b.WriteBS(3);      // DIMALTD
  b.WriteB(true);    // DIMTOFL
  b.WriteB(d.DimSah);
  b.WriteB(d.DimTix != 0);
  b.WriteB(false);  // DIMSOXD
  b.WriteCMC(d.DimClrD);
  b.WriteCMC(d.DimClrE);
  b.WriteCMC(d.DimClrT);
  b.WriteBS(0);  // DIMADEC
  b.WriteBS(d.DimDec);
  // DIMTDEC, DIMALTU, DIMALTTD, DIMAUNIT, DIMFRAC, DIMLUNIT, DIMDSEP (the comma), DIMTMOVE, DIMJUST
  bs({2, 2, 3, 0, 0, 2, 44, 0, 0});
  bits({d.DimSD1, d.DimSD2});
  bs({0, 8, 0, 0});  // DIMTOLJ, DIMTZIN, DIMALTZ, DIMALTTZ
  b.WriteB(false);   // DIMUPT
  b.WriteBS(3);      // DIMATFIT
  hard(handles.DimTextStyle);
  hard(handles.DimLdrBlk);
  hard(handles.DimBlk);
  hard(handles.DimBlk1);
  hard(handles.DimBlk2);
  b.WriteBS(LineWeightCode(false, d.DimLwD));
  b.WriteBS(LineWeightCode(false, d.DimLwE));

  owner(handles.BlockControl);
  owner(handles.LayerControl);
  owner(handles.StyleControl);
  owner(handles.LineTypeControl);
  owner(handles.ViewControl);
  owner(handles.UcsControl);
  owner(handles.VPortControl);
  owner(handles.AppIdControl);
  owner(handles.DimStyleControl);
  owner(handles.ViewportEntityHeaderControl);
  hard(handles.GroupDictionary);
  hard(handles.MLineStyleDictionary);
  owner(handles.NamedObjectsDictionary);

  bs({1, 70});  // TSTACKALIGN, TSTACKSIZE
  tv(""), tv("");  // HYPERLINKBASE, STYLESHEET
  hard(handles.LayoutsDictionary);
  hard(0), hard(0);  // plot settings and plot styles dictionaries
  b.WriteBL(static_cast<std::uint32_t>(LineWeightCode(true, h.CELWeight) & 0x1F) | kHeaderFlags);
  b.WriteBS(h.InsUnits);
  b.WriteBS(0);  // CEPSNTYPE: by layer, no plot-style handle follows
  tv("{E44D33DF-D2B9-48AE-8431-27F629E25DDD}");  // FINGERPRINTGUID
  tv("{FAEB1C32-E019-11D5-929B-00C0DF256EC4}");  // VERSIONGUID
  hard(handles.PaperSpaceBlockRecord);
  hard(handles.ModelSpaceBlockRecord);
  hard(handles.LineTypeByLayer);
  hard(handles.LineTypeByBlock);
  hard(handles.LineTypeContinuous);
  bs({-1, -1, -1, -1});

  b.PatchRL(0, static_cast<std::uint32_t>(b.ByteSize() - 4));
  b.WriteCRC(0xC0C1);
  TSection& s = Section(siHeader);
  s.insert(s.end(), kHeaderStart.begin(), kHeaderStart.end());
  const auto bytes = b.Bytes();
  s.insert(s.end(), bytes.begin(), bytes.end());
  s.insert(s.end(), kHeaderEnd.begin(), kHeaderEnd.end());
}

}  // namespace kestrane
