#pragma once
// A horizontal slider: a track picture, a thumb the player drags along it
// and a caption centred above it, with a value from 0 to 1.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Color.h"

namespace kv::gui {

// The insets mark the usable part of the track inside its picture: the
// thumb's left edge travels from the left inset to the width minus the right
// inset minus the thumb's width. Every SetValue reports "value_changed" to
// the parent, also when the value stays the same.
class CSliderWidget : public CWidgetComposition {
public:
    // The dragged picture; asks for the drag cursor (2) while the pointer is
    // over it. Coordinates reach it in the slider's space.
    class CThumbImage : public CImageWidget {
    public:
        // Enabled, unlike other image widgets, so that it gets the pointer.
        CThumbImage(const CImage& image, const CInsets<float>& insets);

        bool IsGrabbed() const { return mGrabbed; }
        bool IsHovered() const { return mHovered; }
        float GetGrabOffset() const { return mGrabOffset; }
        const CInsets<float>& GetInsets() const { return mInsets; }

        void Draw(Sexy::Graphics* g) override;
        void MouseMove(int x, int y) override;
        void MouseDrag(int x, int y) override;
        // A left press inside grabs the thumb and is claimed.
        bool MouseDown(int x, int y, int button, int mods) override;
        void MouseUp(int x, int y, int button) override;

    private:
        friend class boost::serialization::access;

        // For archive loading.
        CThumbImage();

        template <class Archive>
        void serialize(Archive& ar, const unsigned int /*version*/) {
            ar & boost::serialization::base_object<CImageWidget>(*this);
            ar & mGrabbed;
            ar & mGrabOffset;
            ar & mHovered;
            ar & mInsets;
        }

        bool mGrabbed = false;
        // Thumb x minus pointer x at the press.
        float mGrabOffset = 0;
        bool mHovered = false;
        CInsets<float> mInsets;
    };

    // The track picture, drawn as a stretchable box; a left click on its
    // usable part sets the value there.
    class CSliderImage : public CImageWidget {
    public:
        CSliderImage(const CImage& image, const CInsets<float>& insets);

        const CInsets<float>& GetInsets() const { return mInsets; }

        // Never claims the press.
        bool MouseDown(int x, int y, int button, int mods) override;

    private:
        friend class boost::serialization::access;

        // For archive loading.
        CSliderImage();

        template <class Archive>
        void serialize(Archive& ar, const unsigned int /*version*/) {
            ar & boost::serialization::base_object<CImageWidget>(*this);
            ar & mInsets;
        }

        CInsets<float> mInsets;
    };

    CSliderWidget(const CImage& track, const CImage& thumb, const CFont& font, const std::string& labelText,
                  const CInsets<float>& insets, const std::string& id, int layer);
    explicit CSliderWidget(const CLoader::CTemplate* t);
    // For archive loading: an empty label, no track, no thumb.
    CSliderWidget();

    // Limited to 0 .. 1 (NaN counts as 0); the thumb moves to the value.
    void SetValue(float value);
    float GetValue() const { return mValue; }
    void SetLabelColor(const Sexy::Color& color);
    // The gap between the label's bottom and the slider's top.
    void SetLabelDistance(int distance);
    int GetLabelDistance() const { return mLabelDistance; }

    const boost::shared_ptr<CThumbImage>& GetThumb() const { return mThumb; }
    const boost::shared_ptr<CSliderImage>& GetTrack() const { return mTrack; }
    const boost::shared_ptr<CLabelWidget>& GetLabel() const { return mLabel; }
    const CInsets<float>& GetInsets() const { return mInsets; }

    const std::string& GetTypeId() const override;
    // The track takes the width; thumb and label are placed again.
    void Resize(float width, float height) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

private:
    friend class boost::serialization::access;

    // Room the thumb's left edge travels past the left inset.
    float Travel(float width) const;
    void PlaceThumb();
    void PlaceLabel();
    void MakeLabel(const CFont& font, const std::string& text);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & mLabel;
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mValue;
        ar & mLabelDistance;
        ar & mThumb;
        ar & mTrack;
        ar & mInsets;
    }

    float mValue = 0;
    int32_t mLabelDistance = 0;
    boost::shared_ptr<CThumbImage> mThumb;
    boost::shared_ptr<CSliderImage> mTrack;
    boost::shared_ptr<CLabelWidget> mLabel;
    CInsets<float> mInsets;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CSliderWidget, "kv::gui::CSliderWidget")
BOOST_CLASS_EXPORT_KEY2(kv::gui::CSliderWidget::CThumbImage, "kv::gui::CSliderWidget::CThumbImage")
BOOST_CLASS_EXPORT_KEY2(kv::gui::CSliderWidget::CSliderImage, "kv::gui::CSliderWidget::CSliderImage")
