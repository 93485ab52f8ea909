#pragma once
// A framework font by resource id; archives keep the id only.

#include <boost/serialization/access.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <string>

namespace Sexy {
class Font;
}

namespace kv::gui {

class CFont {
public:
    CFont() = default;
    // Looks the id up (throws std::logic_error before the resource manager is
    // set); an unknown id gives no font but keeps the id.
    explicit CFont(const std::string& id);
    explicit CFont(Sexy::Font* font) : mFont(font) {}

    Sexy::Font* GetFont() const { return mFont; }
    void SetFont(const std::string& id);
    const std::string& GetFontId() const { return mId; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & mId;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & mId;
        RestoreFont();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    void RestoreFont();

    Sexy::Font* mFont = nullptr;  // owned by the resource manager
    std::string mId;
};

}  // namespace kv::gui
