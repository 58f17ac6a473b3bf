// Corpus check of the entities' common properties: every corpus DXF we load, written as 2013 and
// as R12 and read back by ezdxf, keeps the colour, true colour, linetype, lineweight, linetype
// scale and invisibility of each entity as ezdxf reads them in the source, apart from what the
// target version cannot hold. From R13 on no common group follows the entity's own subclass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"
#include "model/entities/mtext_entities.h"
#include "model/core/converter.h"
#include "model/tables/block.h"
#include "model/tables/table_records.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

// One entity as ezdxf reads it (see ezprops.py).
struct EzEntity {
  std::string block, type, handle, linetype;
  int color = -999;  // -999: no group 62
  long trueColor = -1;
  int lineweight = -1;
  double ltscale = 1;
  int invisible = 0;
  int nearest = 0;  // ezdxf's palette index nearest to the true colour
  bool inFile = true;  // false: made by ezdxf on loading
  bool handleInFile = true;  // false: a handle ezdxf gave
  int fileColor = -999;  // the group 62 the file gives the entity, when known
};

struct EzFile {
  bool read = false;
  bool handles = false;  // the file gives its entities' handles
  std::vector<EzEntity> entities;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// ezdxf's reading of many files in one process.
std::map<std::string, EzFile> EzdxfProperties(const std::vector<fs::path>& files,
                                              const fs::path& listFile) {
  std::map<std::string, EzFile> result;
  {
    std::ofstream list(listFile);
    for (const fs::path& f : files) list << f.string() << "\n";
  }
  const fs::path script = fs::path(KESTRANE_SOURCE_DIR) / "tests" / "dxf" / "ezprops.py";
  const std::string command =
      "/usr/bin/python3 \"" + script.string() + "\" < \"" + listFile.string() + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  EzFile* current = nullptr;
  std::string line;
  char buffer[1 << 16];
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.back() != '\n') continue;
    line.pop_back();
    const std::vector<std::string> f = SplitTabs(line);
    line.clear();
    if (f[0] == "F" && f.size() == 4) {
      current = &result[f[1]];
      current->read = f[2] == "1";
      current->handles = f[3] == "1";
    } else if (f[0] == "E" && f.size() == 14 && current) {
      EzEntity e;
      e.block = f[1];
      e.type = f[2];
      e.handle = f[3];
      e.color = std::stoi(f[4]);
      e.trueColor = std::stol(f[5]);
      e.linetype = f[6];
      e.lineweight = std::stoi(f[7]);
      e.ltscale = std::stod(f[8]);
      e.invisible = std::stoi(f[9]);
      e.nearest = std::stoi(f[10]);
      e.inFile = f[11] == "1";
      e.handleInFile = f[12] == "1";
      e.fileColor = std::stoi(f[13]);
      current->entities.push_back(std::move(e));
    }
  }
  pclose(pipe);
  return result;
}

std::string HandleText(THandle h) {
  char text[20];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
  return text;
}

// A block name as ezprops.py gives it: upper case, each character outside ASCII (a byte of the
// drawing's code page, or a \U+XXXX escape) as '?'.
std::string AsciiName(std::string_view name) {
  std::string s;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (name.substr(i, 3) == "\\U+" && i + 7 <= name.size()) {
      s += '?';
      i += 6;
    } else {
      s += c >= 0x80 ? '?' : static_cast<char>(std::toupper(c));
    }
  }
  return s;
}

// One entity as our writer reported it: where it went and whose properties it carries. Taken
// while it is written: members of replacement groups and made entities are freed after.
struct WrittenRecord {
  std::string block, type;
  THandle handle;
  bool member;
  const TsgDXFEntity* propertiesOf;  // compared only, never followed
  THandle sourceHandle;
  std::string sourceType;
  // A member's own properties, which it keeps (the colours of a multiline text's pieces, of a
  // multiline's elements, of proxy graphics, a gradient's first colour...).
  std::optional<TsgColorCAD> ownColor;
  std::optional<std::string> ownLinetype;
};

// The source entity whose properties a written entity must show: found by handle when the file
// gives handles; otherwise by its place among the entities of its kind in its block (attributes:
// among the attributes of the block's inserts), as both readers keep a file's order there, while
// each numbers the entities its own way.
class SourceIndex {
 public:
  SourceIndex(const EzFile& source, TsgDXFConverter& conv) {
    for (const EzEntity& e : source.entities) {
      byPlace_[{e.block, e.type}].push_back(&e);
      if (source.handles) byHandle_.emplace(e.handle, &e);
    }
    const TsgDXFGroup* blocks = conv.Sections(msBlocks);
    for (int b = 0; blocks && b < blocks->Count(); ++b) {
      const TsgDXFEntity* block = blocks->Items(b);
      std::map<std::string, int> seen;
      const std::string name = AsciiName(block->GetName());
      for (int i = 0; i < block->Count(); ++i) {
        const TsgDXFEntity* e = block->Items(i);
        const std::string type(e->DxfTypeName());
        place_[e] = {name, type, seen[type]++};
        if (e->EntityKind() != ekInsert) continue;
        for (int k = 0; k < e->Count(); ++k)
          if (e->Items(k)->EntityKind() == ekAttrib) place_[e->Items(k)] = {name, "ATTRIB", seen["ATTRIB"]++};
      }
    }
  }

  // Null for entities the model made itself (arrow blocks, missing dimension blocks...).
  const EzEntity* Find(const WrittenRecord& r) const {
    const auto p = place_.find(r.propertiesOf);
    if (const auto h = byHandle_.find(HandleText(r.sourceHandle));
        h != byHandle_.end() && h->second->type == r.sourceType &&
        (p == place_.end() || p->second.block == h->second->block))
      return h->second;
    // By place only for entities the file gives no handle: another one is an entity the
    // model made beside those of the file (the pieces of an arrow block).
    if (p == place_.end()) return nullptr;
    const auto list = byPlace_.find({p->second.block, p->second.type});
    if (list == byPlace_.end() || p->second.index >= static_cast<int>(list->second.size()))
      return nullptr;
    const EzEntity* found = list->second[static_cast<std::size_t>(p->second.index)];
    return found->handleInFile && !byHandle_.empty() ? nullptr : found;
  }

 private:
  struct Place {
    std::string block, type;
    int index;
  };
  std::map<std::pair<std::string, std::string>, std::vector<const EzEntity*>> byPlace_;
  std::map<std::string, const EzEntity*> byHandle_;
  std::map<const TsgDXFEntity*, Place> place_;
};

// What the written entity must show, from the source entity by the rules of the target version.
EzEntity Expected(const EzEntity& source, const WrittenRecord& r, TsgCADFileVersion version) {
  EzEntity want = source;
  if (r.ownColor) {
    const TsgColorCAD& c = *r.ownColor;
    const bool index = c.Kind == TsgColorCAD::ckIndex || c.Index != TsgColorCAD::kNoIndex;
    want.color = !index ? -999 : c.Kind == TsgColorCAD::ckIndex ? c.Value : c.Index;
    want.trueColor = c.Kind == TsgColorCAD::ckTrue ? static_cast<long>(TrueColorToRGB(c)) : -1;
    want.nearest = NearestColorIndex(c);
  }
  if (r.ownLinetype) want.linetype = *r.ownLinetype;
  if (want.color == -999) want.color = 256;
  // A weight the format does not have is written as the standard weight below it.
  static constexpr int kWeights[] = {0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (want.lineweight > 0) {
    int standard = 0;
    for (int w : kWeights)
      if (w <= want.lineweight) standard = w;
    want.lineweight = standard;
  }
  // Names: '?' is not a name character; before 2000 neither are spaces and '#'.
  for (char& c : want.linetype)
    if (c == '?' || (version < acR2000 && (c == ' ' || c == '#'))) c = '_';
  if (version < acR2000) {
    // No true colours: the index given beside one, else the nearest palette colour. No
    // lineweights; no entity linetype scales before R13.
    if (want.trueColor >= 0 && want.color == 256 && (r.ownColor || source.color == -999))
      want.color = want.nearest;
    want.trueColor = -1;
    want.lineweight = -1;
    if (version < acR13) want.ltscale = 1;
  }
  return want;
}

// The differences between a written entity and what it must show, as text ("" when none).
std::string Differences(const EzEntity& want, const EzEntity& got) {
  std::ostringstream d;
  const int gotColor = got.color == -999 ? 256 : got.color;
  if (want.color != gotColor) d << " colour " << want.color << "/" << gotColor;
  if (want.trueColor != got.trueColor) d << " true colour " << want.trueColor << "/" << got.trueColor;
  if (want.linetype != got.linetype) d << " linetype " << want.linetype << "/" << got.linetype;
  if (want.lineweight != got.lineweight) d << " lineweight " << want.lineweight << "/" << got.lineweight;
  if (std::abs(want.ltscale - got.ltscale) > 1e-9 * std::max(1.0, std::abs(want.ltscale)))
    d << " ltscale " << want.ltscale << "/" << got.ltscale;
  if (want.invisible != got.invisible) d << " invisible " << want.invisible << "/" << got.invisible;
  return d.str();
}

// Common entity groups that stand after the entity's own subclass marker, as "TYPE code" texts.
std::vector<std::string> CommonGroupsAfterSubclass(const fs::path& file) {
  static const std::set<int> kCommon = {6, 8, 48, 60, 62, 67, 370, 420, 430};
  std::vector<std::string> found;
  std::ifstream in(file, std::ios::binary);
  std::string codeLine, value, type;
  bool inEntities = false, ownPart = false;
  int markers = 0;
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int code = std::atoi(codeLine.c_str());
    if (code == 0) {
      if (value == "SECTION") inEntities = false;
      type = value;
      markers = 0;
      ownPart = false;
      continue;
    }
    if (code == 2 && (type == "SECTION")) inEntities = value == "ENTITIES" || value == "BLOCKS";
    if (!inEntities) continue;
    if (code == 100) {
      ownPart = ++markers >= 2;  // the first marker is AcDbEntity
      continue;
    }
    // A section plane's own colour is its indicator's.
    const bool ownColor = type == "SECTIONOBJECT" && (code == 62 || code == 420);
    if (ownPart && kCommon.contains(code) && !ownColor) found.push_back(type + " " + std::to_string(code));
    if (code >= 1000) ownPart = false;  // extended data follows the entity's own groups
  }
  return found;
}

// The handles (groups 5 and 105) of every object of a file.
std::set<std::string> ObjectHandles(const fs::path& file) {
  std::set<std::string> handles;
  std::ifstream in(file, std::ios::binary);
  std::string codeLine, value;
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int code = std::atoi(codeLine.c_str());
    if (code == 5 || code == 105) handles.insert(value);
  }
  return handles;
}

TEST(DxfCorpusProperties, EveryEntityKeepsItsCommonPropertiesIn2013AndR12) {
  const fs::path corpus = fs::path(KESTRANE_SHARED_DIR) / "corpus";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3 with ezdxf";
  const fs::path out =
      fs::temp_directory_path() / ("kestrane_corpus_properties_" + std::to_string(getpid()));
  fs::create_directories(out);

  const char* san = std::getenv("KESTRANE_SANITIZER_BUILD");
  const std::size_t step = san && std::string(san) == "1" ? 9 : 1;
  std::vector<fs::path> sources;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".dxf") continue;
    if (fs::relative(entry.path(), corpus).begin()->string() == "bad") continue;
    sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end());

  struct Output {
    std::size_t source;
    fs::path path;
    TsgCADFileVersion version;
    std::vector<WrittenRecord> records;
  };
  struct Loaded {
    fs::path path;
    std::unique_ptr<TsgCADdxfImage> image;
    // The file has colour numbers that are not numbers ("256QSW"): our reader reads them as 0
    // and says so, ezdxf takes their leading digits.
    bool damagedColors;
  };
  std::vector<Loaded> loaded;
  std::vector<Output> outputs;
  for (std::size_t n = 0; n < sources.size(); n += step) {
    auto image = std::make_unique<TsgCADdxfImage>();
    try {
      image->LoadFromFile(sources[n]);
    } catch (const std::exception&) {
      continue;  // only files our reader loads
    }
    for (const auto& [version, tag] : {std::pair{acR2013, "2013"}, std::pair{acR12, "r12"}}) {
      Output o{loaded.size(), out / (std::to_string(n) + "_" + tag + ".dxf"), version, {}};
      TsgCADtoDXF writer(*image);
      writer.SetVersion(version);
      writer.OnEntityWritten = [&o](const TsgCADtoDXF::TWrittenEntity& w) {
        // The further columns of a multiline text: ezdxf folds them into the first.
        if (w.Type == "MTEXT" && w.Entity != w.PropertiesOf && dynamic_cast<const TsgDXFMText*>(w.PropertiesOf))
          return;
        WrittenRecord r{AsciiName(w.Block), std::string(w.Type), w.Entity->Handle(),
                        w.Entity != w.PropertiesOf, w.PropertiesOf, w.PropertiesOf->Handle(),
                        std::string(w.PropertiesOf->DxfTypeName()), {}, {}};
        // What a member has of its own differs from the entity it stands for; what it has of
        // that entity is checked against the source file.
        if (r.member) {
          const TsgColorCAD c = w.Entity->GetColorCAD();
          if (c != ColorFromIndex(clByLayer) && c != w.PropertiesOf->GetColorCAD()) r.ownColor = c;
          const TsgDXFLineType* lt = w.Entity->LineType();
          if (lt && AsciiName(lt->GetName()) != "BYLAYER" && lt != w.PropertiesOf->LineType())
            r.ownLinetype = AsciiName(lt->GetName());
        }
        o.records.push_back(std::move(r));
      };
      ASSERT_NO_THROW(writer.SaveToFile(o.path)) << sources[n] << " as " << tag;
      writer.OnEntityWritten = nullptr;
      outputs.push_back(std::move(o));
    }
    const auto& warnings = image->Warnings();
    const bool damaged = std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
      return w.find("group 62 value '") != std::string::npos;
    });
    loaded.push_back({sources[n], std::move(image), damaged});
  }
  if (loaded.empty()) GTEST_SKIP() << "no corpus drawing loads";

  std::vector<fs::path> toRead;
  for (const Loaded& l : loaded) toRead.push_back(l.path);
  for (const Output& o : outputs) toRead.push_back(o.path);
  const std::map<std::string, EzFile> ez = EzdxfProperties(toRead, out / "list.txt");

  std::size_t compared = 0, members = 0, unread = 0, made = 0, handleTaken = 0,
              damagedColor = 0, ezdxfMisread = 0;
  std::map<std::string, std::size_t> differences;  // by version and property text
  for (const Output& o : outputs) {
    const Loaded& l = loaded[o.source];
    SCOPED_TRACE(l.path.string() + (o.version == acR2013 ? " as 2013" : " as R12"));
    const auto src = ez.find(l.path.string());
    const auto got = ez.find(o.path.string());
    ASSERT_TRUE(got != ez.end() && got->second.read) << "ezdxf did not read " << o.path;
    if (src == ez.end() || !src->second.read) {
      ++unread;  // nothing to compare with
      continue;
    }
    if (o.version >= acR13) {
      const std::vector<std::string> late = CommonGroupsAfterSubclass(o.path);
      EXPECT_TRUE(late.empty()) << late.size() << " common groups after the subclass, first: "
                                << late.front();
    }
    const SourceIndex index(src->second, l.image->Converter());
    const std::set<std::string> taken = o.version >= acR13 ? ObjectHandles(o.path) : std::set<std::string>{};
    // Written entities in the order of their kind within their block, as ezdxf lists them.
    std::map<std::pair<std::string, std::string>, std::vector<const EzEntity*>> written;
    for (const EzEntity& e : got->second.entities) written[{e.block, e.type}].push_back(&e);
    std::map<std::pair<std::string, std::string>, std::size_t> next;
    for (const WrittenRecord& r : o.records) {
      const std::string tag = o.version == acR2013 ? "2013" : "R12";
      // Failures are shown for the first few; all are counted by kind.
      auto differ = [&](const std::string& kind, const std::string& detail) {
        if (++differences[tag + kind] <= 3) ADD_FAILURE() << tag << kind << ": " << detail;
      };
      const auto list = written.find({r.block, r.type});
      const std::size_t i = next[{r.block, r.type}]++;
      if (list == written.end() || i >= list->second.size()) {
        differ(" entity not read back", r.type + " #" + std::to_string(i) + " of " + r.block);
        continue;
      }
      const EzEntity& out = *list->second[i];
      const EzEntity* source = index.Find(r);
      if (!source || !source->inFile) {
        ++made;
        continue;
      }
      members += r.member;
      // 2013 keeps the handles of the source where both readers agree on them, unless an
      // object the reader made (a table record missing in an R12 file) took the handle first.
      if (o.version == acR2013 && !r.member && source->handle == HandleText(r.handle) &&
          out.handle != source->handle) {
        if (taken.contains(source->handle))
          ++handleTaken;
        else
          differ(" handle", source->handle + " written as " + out.handle);
      }
      const EzEntity want = Expected(*source, r, o.version);
      const std::string diff = Differences(want, out);
      EzEntity sameColor = out;
      sameColor.color = want.color;
      if (!diff.empty() && l.damagedColors && Differences(want, sameColor).empty()) {
        ++damagedColor;
      } else if (!diff.empty() && Differences(want, sameColor).empty() && source->color == -999 &&
                 source->fileColor == out.color) {
        ++ezdxfMisread;  // ezdxf drops a colour the source file gives, and reads it in ours
      } else if (!diff.empty()) {
        differ(diff, r.type + " " + out.handle + " from " + source->type + " " + source->handle +
                         " in " + r.block);
      }
      ++compared;
    }
  }
  std::printf("[ properties ] %zu files loaded, %zu outputs, %zu entities compared (%zu members of "
              "replacement groups), %zu made by the model, %zu outputs of sources ezdxf cannot "
              "read, %zu handles taken by objects the reader made, %zu colours damaged in the source, "
              "%zu source colours ezdxf does not read, %zu kinds of difference\n",
              loaded.size(), outputs.size(), compared, members, made, unread, handleTaken,
              damagedColor, ezdxfMisread, differences.size());
  for (const auto& [text, count] : differences) std::printf("  %zu x%s\n", count, text.c_str());
  if (!HasFailure()) fs::remove_all(out);
}

}  // namespace
}  // namespace kestrane
