// What a load leaves for the first save: model space sorted by Z and the
// layout's extents, made when a writer asks, not during the load.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dxf/read/dxf_image.h"
#include "dxf/write/cad_to_dxf.h"

namespace kestrane {
namespace {

// Three lines at Z 5, 1 and 3, in that order.
constexpr const char* kLines =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\nA\n8\n0\n10\n0\n20\n0\n30\n5\n11\n1\n21\n1\n31\n5\n"
    "0\nLINE\n5\nB\n8\n0\n10\n-7\n20\n0\n30\n1\n11\n2\n21\n2\n31\n1\n"
    "0\nLINE\n5\nC\n8\n0\n10\n0\n20\n0\n30\n3\n11\n3\n21\n9\n31\n3\n"
    "0\nENDSEC\n0\nEOF\n";

TEST(DxfLoadOrder, FirstSaveWritesModelSpaceByZAndItsExtents) {
  TsgCADdxfImage image;
  image.LoadFromStream(kLines);
  TsgCADtoDXF writer(image);
  writer.SetVersion(acR2013);
  std::ostringstream out;
  writer.SaveToStream(out, "order.dxf");
  const std::string text = out.str();

  // The lines are told apart by a value only each has.
  const std::string entities = text.substr(text.find("ENTITIES"));
  const auto b = entities.find(" 10\r\n-7\r\n"), c = entities.find(" 21\r\n9\r\n"),
             a = entities.find(" 31\r\n5\r\n");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(b, c);
  EXPECT_LT(c, a);
  // The model layout's extents (LAYOUT groups 14 and 15).
  const std::string layout = text.substr(text.find("AcDbLayout\r\n  1\r\nModel"));
  EXPECT_NE(layout.find(" 14\r\n-7\r\n 24\r\n0\r\n 34\r\n1\r\n 15\r\n3\r\n 25\r\n9\r\n 35\r\n5\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kestrane
