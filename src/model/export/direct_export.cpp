// The frame of writers that produce a file format themselves: handles, block enumeration, names.
#include "model/export/direct_export.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "model/tables/block.h"
#include "model/core/cad_image.h"
#include "model/core/converter.h"
#include "model/objects/dictionary.h"
#include "model/entities/ole_frame.h"
#include "model/tables/table_records.h"
#include "model/entities/viewport.h"

namespace kestrane {

namespace {

// Puts the database's handle mark back when the save ends, however it ends.
class HandleMarkGuard {
 public:
  explicit HandleMarkGuard(TsgDXFConverter& conv) : conv_(conv), mark_(conv.MaxHandle()) {}
  // Being a destructor, this also runs when a writer throws in the middle of a save.
  ~HandleMarkGuard() { conv_.SetMaxHandle(mark_); }
  HandleMarkGuard(const HandleMarkGuard&) = delete;
  HandleMarkGuard& operator=(const HandleMarkGuard&) = delete;

 private:
  TsgDXFConverter& conv_;
  THandle mark_;
};

// The buffer must already hold offset + n bytes, as nothing is resized here. Copying bytes also
// allows offsets that are not aligned for the value, such as a double at 2.
void PutLE(std::vector<std::uint8_t>& out, std::size_t offset, const void* value, std::size_t n) {
  // The format is little-endian, as is every machine this is built for.
  std::memcpy(out.data() + offset, value, n);
}

void PutDouble(std::vector<std::uint8_t>& out, std::size_t offset, double v) {
  PutLE(out, offset, &v, sizeof v);
}

void PutInt32(std::vector<std::uint8_t>& out, std::size_t offset, std::int32_t v) {
  PutLE(out, offset, &v, sizeof v);
}

}  // namespace

TsgCADDirectExport::TsgCADDirectExport(TsgCADImage& image) : TsgCADExport(image) {}

TsgCADDirectExport::~TsgCADDirectExport() = default;

TsgDXFConverter& TsgCADDirectExport::Converter() const { return Image().Converter(); }

void TsgCADDirectExport::SaveToStream(std::ostream& stream,
                                      const std::filesystem::path& finalName) {
  // The mark has to be taken before any step that may call NewHandle, or handles made for the
  // export would remain counted in the database.
  HandleMarkGuard mark(Converter());
  Converter().EnsureDrawOrder();
  PrepareExport();
  // This follows PrepareExport, which sets the picture counter to 1 for either case. A final name
  // "out/plan.dxf" gives folder "out" and base name "plan"; without a name there is nothing to
  // derive side file names from, and the counter becomes -1.
  if (!finalName.empty()) {
    outputFolder_ = finalName.parent_path();
    outputBaseName_ = finalName.stem().string();
    pictureCounter_ = 1;
  } else {
    outputFolder_.clear();
    outputBaseName_.clear();
    pictureCounter_ = -1;
  }
  WriteToStream(stream);
}

// Dropping the old warnings here makes Warnings() describe the latest save alone.
void TsgCADDirectExport::PrepareExport() {
  ClearWarnings();
  pictureCounter_ = 1;
}

// Raises the database's mark by one and returns it, so a mark of 0x40 yields 0x41. Within
// SaveToStream the guard later lowers the mark again, so such a handle belongs to that one save
// and must not be stored in the model.
THandle TsgCADDirectExport::NewHandle() {
  TsgDXFConverter& conv = Converter();
  conv.SetMaxHandle(conv.MaxHandle() + 1);
  return conv.MaxHandle();
}

// Drops whatever stands before "sgDim" and puts a 0 after it: "*sgDim12" becomes "sgDim012". The
// search is case-sensitive, and other names pass unchanged.
std::string TsgCADDirectExport::ExportBlockName(std::string_view name) const {
  const std::size_t pos = name.find("sgDim");
  if (pos == std::string_view::npos) return std::string(name);
  return "sgDim0" + std::string(name.substr(pos + 5));
}

// Must stay in upper case, because EnumBlocks compares it with names passed through UpperName.
std::string TsgCADDirectExport::ModelSpaceBlockName() const {
  return Version() < acR13 ? "$MODEL_SPACE" : "*MODEL_SPACE";
}

std::string TsgCADDirectExport::PaperSpaceBlockName() const {
  return Version() < acR13 ? "$PAPER_SPACE" : "*PAPER_SPACE";
}

// Layout 0 is taken as the model layout. When it is current, or nothing is, the first paper layout
// stands in; null means that the drawing has no paper layout.
TsgDXFLayout* TsgCADDirectExport::CurrentPaperLayout() const {
  const TsgDXFConverter& conv = Converter();
  TsgDXFLayout* current = Image().CurrentLayout();
  if (current && current != conv.Layouts(0)) return current;
  return conv.LayoutCount() >= 2 ? conv.Layouts(1) : nullptr;
}

// Reports ordinary blocks first, with layout index -1, then the blocks of paper layouts with their
// index. The model layout and the current paper layout are not reported, so a writer has to handle
// those two itself.
void TsgCADDirectExport::EnumBlocks(const TBlockCallback& callback) {
  TsgDXFConverter& conv = Converter();
  const std::string model = ModelSpaceBlockName();
  const std::string paper = PaperSpaceBlockName();
  if (TsgDXFGroup* blocks = conv.Sections(msBlocks)) {
    // Snapshot: a writer may add blocks it makes for the export.
    std::vector<TsgDXFBlock*> list;
    for (int i = 0; i < blocks->Count(); ++i)
      if (auto* b = dynamic_cast<TsgDXFBlock*>(blocks->Items(i))) list.push_back(b);
    for (std::size_t i = 0; i < list.size(); ++i) {
      TsgDXFBlock& block = *list[i];
      if (block.IsLayoutBlock()) continue;
      std::string name = ExportBlockName(block.GetName());
      const std::string upper = UpperName(name);
      // Blocks named like a layout block that is not one would collide with it.
      if (upper == model || upper == paper) continue;
      // An unnamed block takes its position in the snapshot as its name, so the third block
      // becomes "2".
      if (name.empty()) name = std::to_string(i);
      callback(block, name, -1);
    }
  }
  // Files before 2000 have one paper space. Any other layout becomes an ordinary
  // named block (an anonymous one would be dropped as unused), named after the
  // layout and kept apart from every other block name.
  std::set<std::string, std::less<>> taken;
  // Only these versions need invented names. The set holds the names as exported and in upper
  // case, so that names differing only in case count as equal.
  if (Version() < acR2000)
    if (TsgDXFGroup* blocks = conv.Sections(msBlocks))
      for (int i = 0; i < blocks->Count(); ++i)
        taken.insert(UpperName(ExportBlockName(blocks->Items(i)->GetName())));
  const TsgDXFLayout* current = CurrentPaperLayout();
  for (int i = 1; i < conv.LayoutCount(); ++i) {
    TsgDXFLayout* layout = conv.Layouts(i);
    if (!layout || layout == current) continue;
    TsgDXFBlock* block = layout->Block();
    if (!block) continue;
    if (Version() >= acR2000) {
      callback(*block, "*PAPER_SPACE" + std::to_string(i), i);
      continue;
    }
    std::string base = CleanName("LAYOUT_" + std::string(layout->GetName()));
    // The characters '*' and '$' mark layout block names in ModelSpaceBlockName and
    // PaperSpaceBlockName, so a layout name must not bring them in. In an R14 file "Plan #1" ends
    // up as "LAYOUT_Plan__1".
    for (char& c : base)
      if (c == '*' || c == '$') c = '_';
    std::string name = base;
    // The insertion both tests and reserves the name, so later layouts avoid it too. If "LAYOUT_A"
    // is taken, "LAYOUT_A_2" is tried next, then "LAYOUT_A_3".
    for (int n = 2; !taken.insert(UpperName(name)).second; ++n)
      name = base + "_" + std::to_string(n);
    callback(*block, name, i);
  }
}

namespace {

// Characters names cannot have in a file of that version.
bool IsNameBreaker(char c, TsgCADFileVersion version) {
  return c == '?' || (version <= acR14 && (c == '#' || c == ' '));
}

}  // namespace

std::string TsgCADDirectExport::CleanName(std::string_view name) const {
  std::string out(name);
  for (char& c : out)
    if (IsNameBreaker(c, Version())) c = '_';
  return out;
}

// Shares IsNameBreaker with CleanName, so a name that CleanName returns passes here for the same
// version. An empty name passes as well.
bool TsgCADDirectExport::IsCleanName(std::string_view name) const {
  for (const char c : name)
    if (IsNameBreaker(c, Version())) return false;
  return true;
}

bool TsgCADDirectExport::IsExcludedName(std::string_view name) {
  return UpperName(name) == "REDLINE";
}

std::string TsgCADDirectExport::LineTypePatternText(const TsgLTypePattern& pattern,
                                                    double& length) {
  std::string text;
  length = 0;
  for (const TsgLTypeElement& e : pattern.Elements()) {
    text.push_back(e.Dash > 0 ? '_' : e.Dash < 0 ? ' ' : '.');
    length += std::abs(e.Dash);
  }
  return text;
}

std::unique_ptr<TsgDXFViewport> TsgCADDirectExport::MakePaperViewport(TsgDXFLayout& layout,
                                                                       THandle handle) const {
  auto vp = std::make_unique<TsgDXFViewport>();
  TFRect box = layout.Extents();
  // An empty layout gets a viewport of zero size at the origin instead of one computed from the
  // limits of an empty box.
  if (box.IsEmpty()) box = TFRect{{0, 0, 0}, {0, 0, 0}};
  const TFPoint centre = (box.TopLeft + box.BottomRight) * 0.5;
  vp->SetHandle(handle);
  vp->PSpaceCenter = centre;
  vp->PSpaceWidth = box.BottomRight.X - box.TopLeft.X;
  vp->PSpaceHeight = box.BottomRight.Y - box.TopLeft.Y;
  vp->StatusField = 1;
  vp->ThisID = 1;
  vp->MSpaceCenter = centre;
  vp->ViewTarget = {0, 0, 0};
  vp->SetViewDirection({0, 0, 1});
  vp->ViewTwistAngle = 0;
  vp->FrontClipPlane = 0;
  vp->BackClipPlane = 0;
  // This value does not contain kViewportOff, so together with the status of 1 above IsOn() is
  // true.
  vp->SetFlags(32800);
  // Equal heights and equal centres show the paper at scale 1 without a shift.
  vp->MSpaceHeight = vp->PSpaceHeight;
  return vp;
}

std::vector<std::uint8_t> TsgCADDirectExport::BuildOleDescription(const TsgDXFOle2Frame& frame) {
  std::vector<std::uint8_t> d(128, 0);
  d[0] = 0x80;
  d[1] = 0x55;
  const TFPoint& ul = frame.Point;
  const TFPoint& lr = frame.Point1;
  // The corners run around the frame: upper left, upper right, lower right, lower left.
  const double corners[4][2] = {{ul.X, ul.Y}, {lr.X, ul.Y}, {lr.X, lr.Y}, {ul.X, lr.Y}};
  for (int i = 0; i < 4; ++i) {
    // Each corner takes 24 bytes, three doubles with Z as 0. The last one starts at 74 and ends at
    // 98, just where the integers begin.
    PutDouble(d, 2 + 24 * static_cast<std::size_t>(i), corners[i][0]);
    PutDouble(d, 10 + 24 * static_cast<std::size_t>(i), corners[i][1]);
    PutDouble(d, 18 + 24 * static_cast<std::size_t>(i), 0);
  }
  PutInt32(d, 98, 0);  // frame identifier: readers ignore it
  // The exclusive or swaps 0 and 1, so the description holds the opposite of the frame's own
  // indicator.
  PutInt32(d, 102, frame.SpaceIndicator ^ 1);
  PutInt32(d, 106, 256);
  PutInt32(d, 110, 2);
  d[114] = 1;
  PutInt32(d, 116, 0);
  PutInt32(d, 120, frame.DescriptionByte);
  // The data size fills the last four bytes, 124 to 127, of the fixed 128.
  PutInt32(d, 124, static_cast<std::int32_t>(frame.OleData.size()));
  return d;
}

}  // namespace kestrane
