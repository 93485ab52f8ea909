#pragma once
// A hint bubble: a Lua window around a movie, with margins and two arrow
// pictures, that places itself beside the point it points at.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CFlashWidget.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CLuaWindow.h"
#include "platform/SexyVector2.h"

namespace kv::lua {
class CLua;
}

namespace kv::gui {

// The window is as large as the movie plus the insets. Children of the
// template are placed relative to the bottom centre of the movie. The up
// arrow shows when the bubble sits below the point, the down arrow when it
// sits above; the arrows are mirrored when the bubble is right of the point.
class CFlashHintWidget : public CLuaWindow {
public:
    // Raises "init" as a Lua window does, before the parts exist.
    CFlashHintWidget(const CImage& background, const CImage& upArrow, const CImage& downArrow,
                     const std::string& movie, kv::lua::CLua* lua, const std::string& id, int layer);
    // Nothing is read for a null template.
    explicit CFlashHintWidget(const CLoader::CTemplate* t);
    ~CFlashHintWidget() override;

    // Plays the movie at its own size and lays the hint out again.
    void PlayFlash(const std::string& movie);
    void SetInsets(const CInsets<int>& insets);
    void SetArrowOffset(float offset);
    // (x, y) in the coordinates of the window's parent.
    void PointHintTo(float x, float y);

    const std::string& GetTypeId() const override;
    // The arguments are not used: the size follows the movie and the insets.
    void Resize(float width, float height) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

    const boost::shared_ptr<CFlashWidget>& GetFlash() const { return mFlash; }
    const boost::shared_ptr<CImageWidget>& GetUpArrow() const { return mUpArrow; }
    const boost::shared_ptr<CImageWidget>& GetDownArrow() const { return mDownArrow; }
    const CInsets<int>& GetInsets() const { return mInsets; }
    const Sexy::SexyVector2& GetPoint() const { return mPoint; }
    float GetArrowOffset() const { return mArrowOffset; }

private:
    friend class boost::serialization::access;

    // For archive loading: the archive fills every part.
    CFlashHintWidget();

    // Puts both arrows and the window beside the point.
    void PlaceArrows();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CLuaWindow>(*this);
        ar & mFlash;
        ar & mInsets;
        ar & mPoint;
        ar & mUpArrow;
        ar & mDownArrow;
        ar & mArrowOffset;
    }

    boost::shared_ptr<CFlashWidget> mFlash;
    CInsets<int> mInsets;
    Sexy::SexyVector2 mPoint;
    boost::shared_ptr<CImageWidget> mUpArrow;
    boost::shared_ptr<CImageWidget> mDownArrow;
    float mArrowOffset = 0;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CFlashHintWidget, "kv::gui::CFlashHintWidget")
