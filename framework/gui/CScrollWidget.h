#pragma once
// A vertical scroll bar: a track picture, a thumb button and two arrow
// buttons, keeping a value between 0 and the maximum minus the page size.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CWidgetComposition.h"

namespace kv::gui {

// The value changes by the arrows (one unit on "pressed"), by clicks on the
// track beside the thumb (one page), by dragging the thumb and by the wheel
// over the bar. Every SetValue moves the thumb and reports "value_changed"
// to the parent, also when the value stays the same.
//
// Children (ids): "back" the track, "thumb", "top" and "bottom" the arrows;
// added in that order, so that the later ones lie over the track.
class CScrollWidget : public CWidgetComposition {
public:
    CScrollWidget(const CImage& back, const CImage& thumb, const CImage& top, const CImage& bottom,
                  const std::string& name, int layer);
    explicit CScrollWidget(const CLoader::CTemplate* t);
    // For archive loading: no children, value 0, max value 1, page size 1.
    CScrollWidget();

    // Limited to 0 .. max value - page size.
    void SetValue(float value);
    float GetValue() const { return mValue; }
    // Scales the value to the new range (0 when either range is 0) and lowers
    // the page size to it. Neither the thumb moves nor anything is reported:
    // callers follow with SetPageSize or SetValue.
    void SetMaxValue(float maxValue);
    float GetMaxValue() const { return mMaxValue; }
    // Lowered to the max value and raised to 0 (NaN too); the thumb is sized
    // and placed again.
    void SetPageSize(float pageSize);
    float GetPageSize() const { return mPageSize; }

    // Thumb height from the page's share of the track, and its place from the
    // value's. A bar with nothing to scroll (max value 0) shows the thumb over
    // the whole track.
    void UpdateThumb();
    // Track below the top arrow, bottom arrow below the track, then the thumb.
    void LayoutParts();

    const boost::shared_ptr<CButtonWidget>& GetThumb() const { return mThumb; }
    const boost::shared_ptr<CButtonWidget>& GetTopButton() const { return mTopButton; }
    const boost::shared_ptr<CButtonWidget>& GetBottomButton() const { return mBottomButton; }
    const boost::shared_ptr<CImageWidget>& GetBack() const { return mBack; }
    float GetGrabOffset() const { return mGrabOffset; }

    const std::string& GetTypeId() const override;
    // Every part takes the width; the track takes the height the arrows leave.
    // A width of 0 only sets the bar's own size.
    void Resize(float width, float height) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    // Left and right clicks on the track beside the thumb page; never claims.
    bool MouseDown(int x, int y, int button, int mods) override;
    // Only while the pointer is over the bar: a notch away from the user
    // scrolls up by one.
    void MouseWheel(int delta) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;
    // The arrows' "pressed" and the thumb's "down"; nothing goes further up.
    void OnAction(const std::string& action, CBaseWidget* source) override;

private:
    friend class boost::serialization::access;

    // Thumb y for the current value.
    float ThumbY() const;
    // A page size lowered to the max value and raised to 0.
    float ClampedPageSize(float pageSize) const;
    // The bar's own Resize to its arrows and the taller of track and thumb.
    void FitToParts();
    void AddParts();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mThumb;
        ar & mTopButton;
        ar & mBottomButton;
        ar & mBack;
        ar & mGrabOffset;
        ar & mValue;
        ar & mMaxValue;
        ar & mPageSize;
    }

    boost::shared_ptr<CButtonWidget> mThumb;
    boost::shared_ptr<CButtonWidget> mTopButton;
    boost::shared_ptr<CButtonWidget> mBottomButton;
    boost::shared_ptr<CImageWidget> mBack;
    // The thumb's top minus the pointer's y when the thumb was pressed.
    float mGrabOffset = 0;
    float mValue = 0;
    float mMaxValue = 1;
    float mPageSize = 1;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CScrollWidget, "kv::gui::CScrollWidget")
