// Compiled by clang alone (-fsyntax-only, see CMakeLists.txt): CXmlTable's
// GetRow family must build with clang as well as with GCC, with every shape
// of outputs the data loaders use.
#include "framework/data/CXmlTable.h"

#include <string>

int InstantiateEveryShape(const kv::CXmlTable& t) {
    std::string s1, s2, s3, s4;
    int i1 = 0, i2 = 0, i3 = 0;
    unsigned u1 = 0, u2 = 0, u3 = 0;
    float f1 = 0, f2 = 0, f3 = 0, f4 = 0;
    bool b1 = false, b2 = false, b3 = false, b4 = false, b5 = false, b6 = false;
    return t.GetRow("t", 0, i1, s1) + t.GetRow("t", 0, b1, b2, b3, b4, b5, b6) +
           t.GetRow("t", 0, s1, i1, i2, i3, s2) + t.GetRow("t", 0, s1, s2) +
           t.GetRow("t", 0, s1, f1, f2, f3, f4, i1) + t.GetRow("t", 0, s1, i1, i2, i3) +
           t.GetRow("t", 0, s1, s2, s3) + t.GetRow("t", 0, i1, s1, s2, s3, s4) +
           t.GetRow("t", 0, s1, u1, u2, u3) + t.GetRow("t", 0, s1) + t.GetRow("t", 0);
}
