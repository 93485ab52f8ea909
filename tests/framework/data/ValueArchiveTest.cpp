#include "framework/data/ArchiveValueTypes.h"

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The archive bytes of one value written as an object.
template <typename T>
std::string Save(const T& value) {
    std::stringstream stream;
    boost::archive::binary_oarchive out(stream);
    out << value;
    return stream.str();
}

template <typename T>
T Load(const std::string& bytes) {
    std::stringstream stream(bytes);
    boost::archive::binary_iarchive in(stream);
    T value;
    in >> value;
    return value;
}

template <typename... Fields>
std::string Bytes(Fields... fields) {
    std::string out;
    (out.append(reinterpret_cast<const char*>(&fields), sizeof(fields)), ...);
    return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ValueArchive, FieldsAreWrittenInArchiveOrderFourBytesEach) {
    struct Case {
        const char* name;
        std::string archive;
        std::string fields;
    };
    const std::vector<Case> cases = {
        {"colour: alpha, red, green, blue", Save(Sexy::Color(1, 2, 3, 4)), Bytes<int32_t>(4, 1, 2, 3)},
        {"colour keeps out-of-range components", Save(Sexy::Color(-7, 300, 0, 1000)),
         Bytes<int32_t>(1000, -7, 300, 0)},
        {"int rectangle: x, y, width, height", Save(Sexy::Rect(5, -6, 70, 80)), Bytes<int32_t>(5, -6, 70, 80)},
        {"float rectangle", Save(Sexy::FRect(0.5f, 1.5f, -2.0f, 3.25f)), Bytes<float>(0.5f, 1.5f, -2.0f, 3.25f)},
        {"vector: x, y", Save(Sexy::SexyVector2(1.5f, -2.0f)), Bytes<float>(1.5f, -2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(EndsWith(c.archive, c.fields));
    }
}

TEST(ValueArchive, RoundTrips) {
    EXPECT_EQ(Load<Sexy::Color>(Save(Sexy::Color(10, 20, 30, 40))), Sexy::Color(10, 20, 30, 40));
    EXPECT_EQ(Load<Sexy::Rect>(Save(Sexy::Rect(-1, 2, 3, 4))), Sexy::Rect(-1, 2, 3, 4));
    EXPECT_EQ(Load<Sexy::FRect>(Save(Sexy::FRect(0.25f, 2, 3, 4.5f))), Sexy::FRect(0.25f, 2, 3, 4.5f));
    EXPECT_EQ(Load<Sexy::SexyVector2>(Save(Sexy::SexyVector2(-3.5f, 8))), Sexy::SexyVector2(-3.5f, 8));

    // Several values in one archive, as widgets write them.
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        const Sexy::Color a(1, 2, 3), b(4, 5, 6, 7);
        const Sexy::Rect r(9, 8, 7, 6);
        out << a << r << b;
    }
    boost::archive::binary_iarchive in(stream);
    Sexy::Color a, b;
    Sexy::Rect r;
    in >> a >> r >> b;
    EXPECT_EQ(a, Sexy::Color(1, 2, 3, 255));
    EXPECT_EQ(r, Sexy::Rect(9, 8, 7, 6));
    EXPECT_EQ(b, Sexy::Color(4, 5, 6, 7));
}

TEST(ValueArchive, TruncatedArchiveIsAnExceptionNotGarbage) {
    std::string bytes = Save(Sexy::Rect(1, 2, 3, 4));
    bytes.resize(bytes.size() - 3);
    EXPECT_ANY_THROW(Load<Sexy::Rect>(bytes));
}

}  // namespace
