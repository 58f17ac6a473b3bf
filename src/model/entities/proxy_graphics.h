// Proxy graphics: the binary drawing commands of proxy entities turned into model entities.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/core/byte_reader.h"
#include "model/core/entity.h"

namespace kestrane {

class TsgDXFConverter;

// The source of a graphics block. Reads throw (an EsgError) when they would
// pass the end of the block.
class TsgProxyDataReader {
 public:
  virtual ~TsgProxyDataReader() = default;
  virtual double ReadDouble() = 0;
  virtual std::int32_t ReadLong() = 0;
  virtual std::int16_t ReadShort() = 0;
  virtual std::uint8_t ReadByte() = 0;
  virtual void Mark() = 0;
  virtual void Restore() = 0;
  virtual void Skip(std::int64_t n) = 0;
  // Bytes left in the block; counts read from the block are checked against it.
  virtual std::uint64_t Remaining() const { return std::numeric_limits<std::uint64_t>::max(); }
};

// A graphics block held as bytes (DXF 310 data).
class TsgProxyByteReader : public TsgProxyDataReader {
 public:
  explicit TsgProxyByteReader(std::span<const std::uint8_t> data) : r_(data) {}
  double ReadDouble() override { return r_.ReadDouble(); }
  std::int32_t ReadLong() override { return r_.ReadI32(); }
  std::int16_t ReadShort() override { return r_.ReadI16(); }
  std::uint8_t ReadByte() override { return r_.ReadU8(); }
  void Mark() override { mark_ = r_.Position(); }
  void Restore() override { r_.Seek(mark_); }
  void Skip(std::int64_t n) override;
  std::uint64_t Remaining() const override { return r_.Remaining(); }

 private:
  TsgByteReader r_;
  size_t mark_ = 0;
};

// The drawing attributes in effect when an entity was made; the caller turns
// the indices into layer, linetype and colour.
struct TsgProxyAttributes {
  std::int32_t LayerIndex = -1;
  std::int32_t LineTypeIndex = -1;  // -1 by layer, -2 by block
  std::int32_t ColorIndex = -1;
  std::int32_t LineWeight = 0;
  std::int32_t Marker = 0;
  double LineTypeScale = 0;
  std::int32_t PlotStyle[2] = {0, 0};
  // The font file of a text, for the caller to find its text style; empty otherwise.
  std::string FontName;
};

// Reads one graphics block and appends the entities it draws, each with the
// attributes it was drawn with. A block that ends early or states sizes or
// counts it does not hold ends with what was built; nothing is read outside it.
void InterpretProxyGraphics(TsgProxyDataReader& reader, TsgDXFConverter* conv,
                            std::vector<std::unique_ptr<TsgDXFEntity>>& entities,
                            std::vector<TsgProxyAttributes>& attributes);

}  // namespace kestrane
