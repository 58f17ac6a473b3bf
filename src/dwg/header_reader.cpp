// The header variables section of DWG files: the values the drawing keeps, the rest passed bit-exactly.
#include <array>
#include <cstring>

#include "dwg/dwg_error.h"
#include "dwg/dwg_reader.h"
#include "dwg/line_weights.h"
#include "dwg/object_streams.h"
#include "model/tables/table_records.h"

namespace kestrane {

namespace {

constexpr std::array<std::uint8_t, 16> kHeaderSentinel = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                          0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

bool ReadBool(const TdwgBitReader& r, TdwgBitPos& p) { return r.ReadB(p) != 0; }

}  // namespace

void TdwgReader::ReadHeaderVariables(std::int64_t seeker, std::int64_t size) {
  CheckSection(seeker, size, "header section");
  const TdwgBitReader& r = bits_;
  const TsgCADFileVersion v = version_;
  const bool r13r14 = v <= acR14;
  const auto start = static_cast<std::uint64_t>(seeker);
  if (static_cast<std::uint64_t>(size) < kHeaderSentinel.size() ||
      std::memcmp(image_.data() + start, kHeaderSentinel.data(), kHeaderSentinel.size()) != 0)
    Corrupted("the header section does not start with its sentinel");

  TsgHeadVarStruct h = conv_.HeadVarStruct;
  TsgDimStyle& d = h.DimProps;
  TdwgStreams s(r, v, h.CodePage, start * 8);
  TdwgBitPos& p = s.Main;

  // Sentinel and RL size; 2010 and 2013 files of maintenance release 4 and
  // later, and every 2018 file, add an RL high size.
  r.Advance(p, HasHighSize() ? 128 + 64 : 128 + 32);
  if (v >= acR2007) {
    // The size in bits of the data, counted from this field; the texts are
    // at the end of the data, the handles after it.
    const TdwgBitPos dataStart = p;
    s.Locate(dataStart, static_cast<std::uint32_t>(r.ReadRL(p)));
  }
  if (v >= acR2013) r.SkipFields(p, {skBLL});  // REQUIREDVERSIONS

  r.SkipFields(p, {skBD, skBD, skBD, skBD});  // unknown, 412148564080.0, 1.0, 1.0
  for (int i = 0; i < 4; ++i) s.ReadText();   // unknown texts
  r.SkipFields(p, {skBL, skBL});              // 24, 0
  if (r13r14) r.SkipFields(p, {skBS});        // 0
  if (v < acR2004) s.ReadHandle();            // current viewport entity header

  // DIMASO, DIMSHO, PLINEGEN, ORTHOMODE, REGENMODE, FILLMODE, QTEXTMODE,
  // PSLTSCALE, LIMCHECK, USRTIMER, SKPOLY, ANGDIR, SPLFRAME, MIRRTEXT, WORLDVIEW
  r.Advance(p, 15);
  if (r13r14) r.Advance(p, 5);  // DIMSAV, BLIPMODE, ATTREQ, ATTDIA, WIREFRAME
  if (v >= acR2004) r.Advance(p, 1);
  h.TileMode = r.ReadB(p) ? 1 : 0;
  r.Advance(p, 4);              // PLIMCHECK, VISRETAIN, DISPSILH, PELLIPSE
  if (r13r14) r.Advance(p, 1);  // DELOBJ

  r.SkipFields(p, {skBS});                  // PROXYGRAPHICS
  if (r13r14) r.SkipFields(p, {skBS});      // DRAGMODE
  r.SkipFields(p, {skBS, skBS, skBS, skBS, skBS});  // TREEDEPTH, LUNITS, LUPREC, AUNITS, AUPREC
  if (r13r14) r.SkipFields(p, {skBS});      // OSMODE
  const std::int32_t attMode = r.ReadBS(p);
  h.AttributeMode = attMode == 0 || attMode == 1 ? attMode : 2;
  if (r13r14) r.SkipFields(p, {skBS});      // COORDS
  h.PDMODE = r.ReadBS(p);
  if (r13r14) r.SkipFields(p, {skBS});      // PICKSTYLE
  if (v >= acR2004) r.SkipFields(p, {skBL, skBL, skBL});

  // USERI1 to USERI5, SPLINESEGS, SURFU, SURFV, SURFTYPE, SURFTAB1, SURFTAB2,
  // SPLINETYPE, SHADEDGE, SHADEDIF, UNITMODE, MAXACTVP
  r.SkipFields(p, {skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS});
  isoLines_ = r.ReadBS(p) != 0;
  r.SkipFields(p, {skBS, skBS});  // CMLJUST, TEXTQLTY

  const double ltScale = r.ReadBD(p);
  h.LTScale = ltScale == 0 ? 1.0 : ltScale;
  h.TextSize = r.ReadBD(p);
  r.SkipFields(p, {skBD, skBD});  // TRACEWID, SKETCHINC
  h.FILLETRAD = r.ReadBD(p);
  r.SkipFields(p, {skBD, skBD});  // THICKNESS, ANGBASE
  h.PDSIZE = r.ReadBD(p);
  // PLINEWID, USERR1 to USERR5, CHAMFERA to CHAMFERD, FACETRES, CMLSCALE
  r.SkipFields(p, {skBD, skBD, skBD, skBD, skBD, skBD, skBD, skBD, skBD, skBD, skBD, skBD});
  h.CELTScale = r.ReadBD(p);

  s.ReadText();  // MENUNAME
  // TDCREATE, TDUPDATE, TDINDWG, TDUSRTIMER: day and milliseconds each
  r.SkipFields(p, {skBL, skBL, skBL, skBL, skBL, skBL, skBL, skBL});
  if (v >= acR2004) r.SkipFields(p, {skBL, skBL, skBL});
  h.CEColor = s.ReadCMC();
  // The seed stays in the main data in every version.
  handSeed_ = r.ReadH(p, 0);
  handles_.CurrentLayer = s.ReadHandle();
  handles_.CurrentTextStyle = s.ReadHandle();
  handles_.CurrentLineType = s.ReadHandle();
  if (v >= acR2007) s.ReadHandle();  // CMATERIAL
  handles_.CurrentDimStyle = s.ReadHandle();
  handles_.CurrentMLineStyle = s.ReadHandle();
  if (v >= acR2000) r.SkipFields(p, {skBD});  // PSVPSCALE

  // Paper space first, then model space, whose values are kept.
  for (int space = 0; space < 2; ++space) {
    h.InsBase = r.Read3BD(p);
    h.EXTMIN = r.Read3BD(p);
    h.ExtMax = r.Read3BD(p);
    r.SkipFields(p, {sk2RD, sk2RD, skBD});  // LIMMIN, LIMMAX, ELEVATION
    h.UCSORG = r.Read3BD(p);
    h.UCSXDir = r.Read3BD(p);
    h.UCSYDir = r.Read3BD(p);
    s.ReadHandle();  // UCSNAME
    if (v >= acR2000) {
      s.ReadHandle();                 // UCSORTHOREF
      r.SkipFields(p, {skBS});        // UCSORTHOVIEW
      s.ReadHandle();                 // UCSBASE
      r.SkipFields(p, {sk3BD, sk3BD, sk3BD, sk3BD, sk3BD, sk3BD});  // origins top to back
    }
  }

  if (r13r14) {
    r.Advance(p, 2);  // DIMTOL, DIMLIM
    d.DimTih = ReadBool(r, p);
    d.DimToh = ReadBool(r, p);
    d.DimSE1 = ReadBool(r, p);
    d.DimSE2 = ReadBool(r, p);
    d.DimAlt = ReadBool(r, p);
    r.Advance(p, 1);  // DIMTOFL
    d.DimSah = ReadBool(r, p);
    d.DimTix = static_cast<std::int32_t>(r.ReadB(p));
    r.Advance(p, 17);  // DIMSOXD B, DIMALTD RC, DIMZIN RC
    d.DimSD1 = ReadBool(r, p);
    d.DimSD2 = ReadBool(r, p);
    r.Advance(p, 49);  // DIMTOLJ, DIMJUST, DIMFIT RC; DIMUPT B; DIMTZIN, DIMALTZ, DIMALTTZ RC
    d.DimTad = r.ReadRC(p);
    r.SkipFields(p, {skBS, skBS});  // DIMUNIT, DIMAUNIT
    d.DimDec = r.ReadBS(p);
    r.SkipFields(p, {skBS, skBS, skBS});  // DIMTDEC, DIMALTU, DIMALTTD
    handles_.DimTextStyle = s.ReadHandle();
  } else {
    d.DimPost = s.ReadText();
    d.DimAPost = s.ReadText();
  }

  d.DimScale = r.ReadBD(p);
  d.DimAsz = r.ReadBD(p);
  d.DimExo = r.ReadBD(p);
  r.SkipFields(p, {skBD});  // DIMDLI
  d.DimExe = r.ReadBD(p);
  r.SkipFields(p, {skBD, skBD, skBD, skBD});  // DIMRND, DIMDLE, DIMTP, DIMTM
  if (v >= acR2007) {
    r.SkipFields(p, {skBD, skBD, skBS});  // DIMFXL, DIMJOGANG, DIMTFILL
    s.ReadCMC();                          // DIMTFILLCLR
  }

  if (v >= acR2000) {
    r.Advance(p, 2);  // DIMTOL, DIMLIM
    d.DimTih = ReadBool(r, p);
    d.DimToh = ReadBool(r, p);
    d.DimSE1 = ReadBool(r, p);
    d.DimSE2 = ReadBool(r, p);
    d.DimTad = r.ReadBS(p);
    r.SkipFields(p, {skBS, skBS});          // DIMZIN, DIMAZIN
    if (v >= acR2007) r.SkipFields(p, {skBS});  // DIMARCSYM
  }

  d.DimTxt = r.ReadBD(p);
  d.DimCen = r.ReadBD(p);
  r.SkipFields(p, {skBD});  // DIMTSZ
  d.DimAltF = r.ReadBD(p);
  d.DimLFac = r.ReadBD(p);
  r.SkipFields(p, {skBD, skBD});  // DIMTVP, DIMTFAC
  d.DimGap = r.ReadBD(p);

  if (v >= acR2000) {
    r.SkipFields(p, {skBD});  // DIMALTRND
    d.DimAlt = ReadBool(r, p);
    r.SkipFields(p, {skBS});  // DIMALTD
    r.Advance(p, 1);          // DIMTOFL
    d.DimSah = ReadBool(r, p);
    d.DimTix = static_cast<std::int32_t>(r.ReadB(p));
    r.Advance(p, 1);  // DIMSOXD
  } else {
    d.DimPost = s.ReadText();
    d.DimAPost = s.ReadText();
    // Arrow blocks by name; an empty DIMBLK is the closed filled arrow, an
    // empty DIMBLK1 or DIMBLK2 is not set.
    d.DimBlk = static_cast<std::uint8_t>(ArrowTypeFromName(s.ReadText(), datClosedFilled));
    d.DimBlk1 = static_cast<std::uint8_t>(ArrowTypeFromName(s.ReadText(), datNotSet));
    d.DimBlk2 = static_cast<std::uint8_t>(ArrowTypeFromName(s.ReadText(), datNotSet));
  }

  d.DimClrD = s.ReadCMC();
  d.DimClrE = s.ReadCMC();
  d.DimClrT = s.ReadCMC();

  if (v >= acR2000) {
    r.SkipFields(p, {skBS});  // DIMADEC
    d.DimDec = r.ReadBS(p);
    // DIMTDEC, DIMALTU, DIMALTTD, DIMAUNIT, DIMFRAC, DIMLUNIT, DIMDSEP, DIMTMOVE, DIMJUST
    r.SkipFields(p, {skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS, skBS});
    d.DimSD1 = ReadBool(r, p);
    d.DimSD2 = ReadBool(r, p);
    r.SkipFields(p, {skBS, skBS, skBS, skBS});  // DIMTOLJ, DIMTZIN, DIMALTZ, DIMALTTZ
    r.Advance(p, 1);                            // DIMUPT
    r.SkipFields(p, {skBS});                    // DIMFIT
    if (v >= acR2007) r.Advance(p, 1);          // DIMFXLON
    if (v >= acR2010) {
      // DIMTXTDIRECTION, DIMALTMZF, DIMALTMZS, DIMMZF, DIMMZS
      r.Advance(p, 1);
      r.SkipFields(p, {skBD});
      s.ReadText();
      r.SkipFields(p, {skBD});
      s.ReadText();
    }
    handles_.DimTextStyle = s.ReadHandle();
    handles_.DimLdrBlk = s.ReadHandle();
    handles_.DimBlk = s.ReadHandle();
    handles_.DimBlk1 = s.ReadHandle();
    handles_.DimBlk2 = s.ReadHandle();
    if (v >= acR2007) {
      s.ReadHandle();  // DIMLTYPE
      s.ReadHandle();  // DIMLTEX1
      s.ReadHandle();  // DIMLTEX2
    }
    d.DimLwD = LineWeightFromHundredths(r.ReadBS(p));
    d.DimLwE = LineWeightFromHundredths(r.ReadBS(p));
  }

  handles_.BlockControl = s.ReadHandle();
  handles_.LayerControl = s.ReadHandle();
  handles_.StyleControl = s.ReadHandle();
  handles_.LineTypeControl = s.ReadHandle();
  s.ReadHandle();  // view control
  s.ReadHandle();  // UCS control
  s.ReadHandle();  // viewport control
  handles_.AppIdControl = s.ReadHandle();
  handles_.DimStyleControl = s.ReadHandle();
  if (v < acR2004) s.ReadHandle();  // viewport entity header control
  s.ReadHandle();                   // ACAD_GROUP dictionary
  handles_.MLineStyleDictionary = s.ReadHandle();
  handles_.NamedObjectsDictionary = s.ReadHandle();

  if (v >= acR2000) {
    r.SkipFields(p, {skBS, skBS});  // TSTACKALIGN, TSTACKSIZE
    s.ReadText();                   // HYPERLINKBASE
    s.ReadText();                   // STYLESHEET
    handles_.LayoutsDictionary = s.ReadHandle();
    s.ReadHandle();  // plot settings dictionary
    s.ReadHandle();  // plot styles dictionary
    if (v >= acR2004) {
      s.ReadHandle();  // materials dictionary
      s.ReadHandle();  // colours dictionary
    }
    if (v >= acR2007) s.ReadHandle();  // visual styles dictionary
    if (v >= acR2013) s.ReadHandle();
    // Flags: CELWEIGHT in the low five bits, then ENDCAPS, JOINSTYLE, LWDISPLAY,
    // XEDIT, EXTNAMES, PSTYLEMODE, OLESTARTUP.
    h.CELWeight = DwgLineWeight(static_cast<std::uint32_t>(r.ReadBL(p)) & 0x1F);
    h.InsUnits = r.ReadBS(p);
    if (r.ReadBS(p) == 3) s.ReadHandle();  // CEPSNTYPE; 3: plot style by handle
    s.ReadText();                          // FINGERPRINTGUID
    s.ReadText();                          // VERSIONGUID
    if (v >= acR2004) {
      // SORTENTS, INDEXCTL, HIDETEXT, XCLIPFRAME, DIMASSOC, HALOGAP,
      // OBSCUREDCOLOR, INTERSECTIONCOLOR, OBSCUREDLTYPE, INTERSECTIONDISPLAY
      r.SkipFields(p, {skRC, skRC, skRC, skRC, skRC, skRC, skBS, skBS, skRC, skRC});
      s.ReadText();  // PROJECTNAME
    }
  }

  handles_.PaperSpaceBlockRecord = s.ReadHandle();
  handles_.ModelSpaceBlockRecord = s.ReadHandle();
  handles_.LineTypeByLayer = s.ReadHandle();
  handles_.LineTypeByBlock = s.ReadHandle();
  handles_.LineTypeContinuous = s.ReadHandle();
  // What follows (more variables of newer releases, the CRC) is not needed.

  conv_.HeadVarStruct = h;
  conv_.SetMaxHandle(handSeed_);
  headerRead_ = true;
}

}  // namespace kestrane
