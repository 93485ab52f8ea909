#pragma once
#include <string>

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

namespace kv::gui {

class CStringTable;

// A text shown by a widget: the source with "$<number>" references and its
// expansion through the string table. Registered with the table for its
// whole life, so a reload of the table re-formats it and sets `changed`,
// which the widget reads to lay the text out again.
class CLocalString {
public:
    CLocalString();
    explicit CLocalString(const std::string& source);
    CLocalString(const CLocalString& other);
    CLocalString& operator=(const CLocalString& other);
    ~CLocalString();

    // Stores the source and expands it.
    CLocalString& operator=(const std::string& source);
    // text := the string table's expansion of the source.
    void Format();

    const std::string& GetSource() const { return mSource; }
    const std::string& GetText() const { return mText; }
    bool IsChanged() const { return mChanged; }
    void SetChanged(bool changed) { mChanged = changed; }

private:
    friend class CStringTable;
    friend class boost::serialization::access;

    // Archive fields: the source; the text is expanded again on loading.
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar << mSource;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar >> mSource;
        Format();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::string mSource;
    std::string mText;
    bool mChanged = false;
    CStringTable* mRegistered = nullptr;  // the table that knows this text, if it still exists
};

}  // namespace kv::gui
