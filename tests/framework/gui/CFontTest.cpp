/*
 * Pins how a font handle ties an id to a font found in the resource manager, and that an archive
 * carries the id alone. A Resources object supplies the manager for as long as it lives, so the
 * tests that look fonts up create one first, and the last test runs without it to reach the
 * exceptions.
 */
#include "framework/gui/CFont.h"

#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <sstream>
#include <stdexcept>
#include <string>

#include "GuiTestResources.h"
#include "platform/Font.h"

namespace {

using kv::gui::CFont;

// The archive must end before the stream is copied or read. Taking the copy with str() does not
// move the read position, so the load that follows still starts at the first byte.
CFont RoundTrip(const CFont& font, std::string* bytes = nullptr) {
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        out << font;
    }
    if (bytes)
        *bytes = stream.str();
    boost::archive::binary_iarchive in(stream);
    CFont loaded;
    in >> loaded;
    return loaded;
}

TEST(CFont, LooksFontsUpByIdAndKeepsTheId) {
    gui_test::Resources resources({}, true);
    Sexy::Font* font = resources.Manager().GetFont("FONT_TEST");
    ASSERT_NE(nullptr, font);

    CFont byId("FONT_TEST");
    EXPECT_EQ(font, byId.GetFont());
    EXPECT_EQ("FONT_TEST", byId.GetFontId());

    // An id that is not found is no error: the font is null and the id is kept, so it can still be
    // reported or saved.
    CFont unknown("FONT_NONE");
    EXPECT_EQ(nullptr, unknown.GetFont());
    EXPECT_EQ("FONT_NONE", unknown.GetFontId());
    unknown.SetFont("FONT_TEST");
    EXPECT_EQ(font, unknown.GetFont());
    EXPECT_EQ("FONT_TEST", unknown.GetFontId());

    CFont byPointer(font);
    EXPECT_EQ(font, byPointer.GetFont());
    EXPECT_EQ("", byPointer.GetFontId());
}

TEST(CFont, ArchiveHoldsTheIdOnlyAndFindsTheFontAgain) {
    gui_test::Resources resources({}, true);
    std::string bytes;
    const CFont loaded = RoundTrip(CFont("FONT_TEST"), &bytes);
    EXPECT_EQ(resources.Manager().GetFont("FONT_TEST"), loaded.GetFont());
    // The id has 9 characters, hence the last 9 bytes checked below; a field written after it
    // would break that.
    EXPECT_EQ("FONT_TEST", loaded.GetFontId());
    // The id's text is the last thing written.
    EXPECT_EQ("FONT_TEST", bytes.substr(bytes.size() - 9));

    // A font set from a pointer has no id and comes back without a font.
    const CFont none = RoundTrip(CFont(resources.Manager().GetFont("FONT_TEST")));
    EXPECT_EQ(nullptr, none.GetFont());
}

TEST(CFont, LookingUpAnIdWithoutTheResourceManagerThrows) {
    // The rest of the test needs the manager to be absent, so a manager left set by another test
    // stops it here.
    ASSERT_EQ(nullptr, kv::gui::g_ResourceManager);
    EXPECT_THROW(CFont("FONT_TEST"), std::logic_error);
    CFont font;
    EXPECT_THROW(font.SetFont("FONT_TEST"), std::logic_error);

    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        CFont saved;
        out << saved;
    }
    // An empty id is not looked up on loading.
    boost::archive::binary_iarchive in(stream);
    CFont loaded;
    EXPECT_NO_THROW(in >> loaded);
}

}  // namespace
