#pragma once
// A two-state box: an unchecked and a checked picture, one of them visible,
// and a caption beside, above or below it.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Color.h"

namespace kv::gui {

// The caption is not a child of the box but a sibling: it joins the box's
// parent with the box and leaves with it, so that it may lie outside the
// box's rectangle and still be drawn and clicked. A left click on the box or
// on the caption flips the state and reports "checked" to the parent.
class CCheckboxWidget : public CWidgetComposition {
public:
    enum Positions : int32_t { pos_left = 0, pos_right = 1, pos_top = 2, pos_bottom = 3 };

    // The caption, enabled (unlike other labels) so that it gets the pointer.
    class CCheckboxLabel : public CLabelWidget {
    public:
        CCheckboxLabel(CCheckboxWidget* owner, const CFont& font, const std::string& text, int flags);
        // For archive loading: no owner.
        CCheckboxLabel();

        CCheckboxWidget* GetOwner() const { return mOwner; }
        bool IsHovering() const { return mHovering; }

        void Draw(Sexy::Graphics* g) override;
        void MouseMove(int x, int y) override;
        void MouseDrag(int x, int y) override;
        bool MouseDown(int x, int y, int button, int mods) override;
        void MouseUp(int x, int y, int button) override;

    private:
        friend class CCheckboxWidget;
        friend class boost::serialization::access;

        template <class Archive>
        void save(Archive& ar, const unsigned int /*version*/) const {
            ar & boost::serialization::base_object<CLabelWidget>(*this);
            ar & mOwner;
            ar & mHovering;
        }
        // The box the file names is read (it may be read here first) but not
        // kept: the box whose caption this is sets itself as the owner, so
        // no caption points at a box that is gone or never finished.
        template <class Archive>
        void load(Archive& ar, const unsigned int /*version*/) {
            ar & boost::serialization::base_object<CLabelWidget>(*this);
            CCheckboxWidget* owner = nullptr;
            ar & owner;
            ar & mHovering;
        }
        BOOST_SERIALIZATION_SPLIT_MEMBER()

        CCheckboxWidget* mOwner = nullptr;  // the box owns the caption
        bool mHovering = false;
    };

    // The image is a strip of two columns: unchecked, checked.
    CCheckboxWidget(const CImage& image, const CFont& font, const std::string& text, const std::string& name,
                    int layer);
    explicit CCheckboxWidget(const CLoader::CTemplate* t);
    // For archive loading: no pictures, no caption.
    CCheckboxWidget();
    // A caption that outlives the box forgets it.
    ~CCheckboxWidget() override;

    bool IsChecked() const { return mChecked; }
    // Shows the picture of the state; reports nothing.
    void Check(bool checked);
    // Check, then "checked" to the parent.
    void ChangeChecked(bool checked);
    void SetLabelColor(const Sexy::Color& color);
    void SetLabelDistance(int distance);
    int GetLabelDistance() const { return mLabelDistance; }
    void SetLabelPos(int position);
    int GetLabelPos() const { return mLabelPos; }
    // Justifies and moves the caption by the position and the distance.
    void PlaceLabel();
    const boost::shared_ptr<CCheckboxLabel>& GetLabel() const { return mLabel; }
    const boost::shared_ptr<CImageWidget>& GetStateImage(bool checked) const {
        return mStateImages[checked ? 1 : 0];
    }
    bool IsHovering() const { return mHovering; }

    void Draw(Sexy::Graphics* g) override;
    const std::string& GetTypeId() const override;
    // Places the caption again.
    void MoveTo(float x, float y) override;
    // The caption joins the same parent, on the box's layer.
    void OnAdd(CWidgetComposition* parent) override;
    // The caption leaves the parent too.
    void OnRemove(CWidgetComposition* parent) override;
    // Hides or shows the caption; the parent stops drawing the box itself.
    void OnHide(bool hide) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

private:
    friend class boost::serialization::access;

    void BuildPictures(const CImage& image);
    void ShowState();
    void DropCaption();

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mChecked;
        ar & mStateImages;
        ar & mLabel;
        ar & mLabelPos;
        ar & mLabelDistance;
        ar & mHovering;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mChecked;
        ar & mStateImages;
        ar & mLabel;
        if (mLabel)
            mLabel->mOwner = this;
        ar & mLabelPos;
        ar & mLabelDistance;
        ar & mHovering;
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    bool mChecked = false;
    boost::shared_ptr<CImageWidget> mStateImages[2];
    boost::shared_ptr<CCheckboxLabel> mLabel;
    int32_t mLabelPos = pos_right;
    int32_t mLabelDistance = 5;
    bool mHovering = false;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CCheckboxWidget, "kv::gui::CCheckboxWidget")
BOOST_CLASS_EXPORT_KEY2(kv::gui::CCheckboxWidget::CCheckboxLabel, "kv::gui::CCheckboxWidget::CCheckboxLabel")
