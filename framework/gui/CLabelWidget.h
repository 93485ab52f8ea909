#pragma once
// A leaf widget showing a text in one font and colour, in lines or
// word-wrapped, optionally cut to one line, grown to fit and justified.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/CLocalString.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CFont.h"
#include "platform/Color.h"

namespace kv::gui {

// Created disabled: a caption never takes the click meant for its owner.
// A label is not clipped to its size; justification and wrapping use it.
class CLabelWidget : public CBaseWidget {
public:
    enum Flags : int32_t {
        wrap_text = 1,    // word-wrapped into the rectangle when drawn
        fit_size = 2,     // every resize grows the label to its text
        single_line = 4,  // the text is cut at its first newline
        underline = 8,    // a line under every drawn line (not wrapped text)
    };

    // For archive loading: no font, no text, white, left-justified.
    CLabelWidget();
    // Starts 0 x 0; with fit_size the text sets the size.
    CLabelWidget(const CFont& font, const std::string& text, int flags, const std::string& name,
                 int layer);
    explicit CLabelWidget(const CLoader::CTemplate* t);

    // Formats the text through the string table and lays it out again.
    void SetText(const std::string& text);
    // The shown text: formatted and, with single_line, cut.
    const std::string& GetText() const { return mShown; }
    // The text as it was set, "$<number>" references included.
    const std::string& GetSourceText() const { return mText.GetSource(); }
    const std::vector<std::string>& GetLines() const { return mLines; }

    // -1 left, 0 centre, 1 right; used when drawing.
    void SetJustification(int justification) { mJustification = justification; }
    int GetJustification() const { return mJustification; }
    void SetColor(const Sexy::Color& color) { mColor = color; }
    const Sexy::Color& GetColor() const { return mColor; }
    // None of these lays the text out again; the next SetText does.
    void SetFlags(int flags) { mFlags = flags; }
    void AddFlags(int flags) { mFlags |= flags; }
    void RemFlags(int flags) { mFlags &= ~flags; }
    int GetFlags() const { return mFlags; }
    const CFont& GetFont() const { return mFont; }

    void Draw(Sexy::Graphics* g) override;
    // Lays the text out again after the string table was reloaded.
    void Update(float dt) override;
    const std::string& GetTypeId() const override;
    // With a font and fit_size, grows (never shrinks) to the text.
    void Resize(float width, float height) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

    // Process-wide: labels outline their bounds in red (the "show_rect" setting).
    static void SetShowRect(bool show);
    static bool GetShowRect();

private:
    friend class boost::serialization::access;

    // The shown text from the formatted one and the flags.
    void CutShownText();

    // The one field list, in archive order, for both directions; `Self` is
    // const when saving.
    template <class Archive, class Self>
    static void SerializeFields(Archive& ar, Self& self) {
        ar & boost::serialization::base_object<CBaseWidget>(self);
        ar & self.mText;
        ar & self.mLines;
        ar & self.mColor;
        ar & self.mFlags;
        ar & self.mFont;
        ar & self.mJustification;
    }
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        SerializeFields(ar, *this);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        SerializeFields(ar, *this);
        // The lines stay as saved; only the shown text is derived again.
        CutShownText();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    CLocalString mText;
    std::vector<std::string> mLines;
    Sexy::Color mColor = Sexy::Color(255, 255, 255, 255);
    int32_t mFlags = 0;
    CFont mFont;
    int32_t mJustification = -1;
    // Not archived: derived from mText and the flags.
    std::string mShown;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CLabelWidget, "kv::gui::CLabelWidget")
