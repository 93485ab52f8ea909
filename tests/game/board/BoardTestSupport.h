#pragma once
// Shared helpers of the board widgets' tests: constants, templates, plain
// shapes of a given size and archive round trips through a base pointer.

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CLoader.h"
#include "game/app/CConstantsRegistry.h"
#include "game/board/CShape.h"
#include "support/TempDir.h"

namespace board_test {

// Loads constants of one group through the registry, so its reader runs.
inline void LoadConstants(const std::string& group, const std::vector<std::pair<std::string, std::string>>& values) {
    testing_support::TempDir dir;
    std::string xml = "<data>\n";
    for (const auto& value : values)
        xml += "<constant group='" + group + "' name='" + value.first + "' value='" + value.second + "'/>\n";
    xml += "</data>\n";
    tg::constants_registry().Load(dir.Write("constants.xml", xml));
}

// A shape without a picture, of the given size, at (x, y).
inline tg::CShapePtr MakeShape(float width, float height, float x = 0, float y = 0) {
    auto shape = boost::make_shared<tg::CShape>(tg::CShape::kNoShape, Sexy::Color(0, 0, 0, 255));
    shape->Resize(width, height);
    shape->MoveTo(x, y);
    return shape;
}

// Templates from "<templates>body</templates>" files of a temporary folder.
class Templates {
public:
    const kv::gui::CLoader::CTemplate* Get(const std::string& body, const std::string& name) {
        mLoader.LoadFile(mDir.Write("t" + std::to_string(++mFiles) + ".xml", "<templates>\n" + body + "\n</templates>\n"));
        const kv::gui::CLoader::CTemplate* t = mLoader.GetTemplate(name);
        EXPECT_NE(nullptr, t) << name;
        return t;
    }

private:
    testing_support::TempDir mDir;
    kv::gui::CLoader mLoader{false};
    int mFiles = 0;
};

// Saves the widget through a base pointer and loads a copy of it.
template <class T>
boost::shared_ptr<T> RoundTrip(const boost::shared_ptr<T>& widget) {
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        const boost::shared_ptr<kv::gui::CBaseWidget> base = widget;
        out << base;
    }
    boost::archive::binary_iarchive in(stream);
    boost::shared_ptr<kv::gui::CBaseWidget> loaded;
    in >> loaded;
    return boost::dynamic_pointer_cast<T>(loaded);
}

}  // namespace board_test
