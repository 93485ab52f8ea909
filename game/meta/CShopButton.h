#pragma once
// The button of one item in the shop: one of five state pictures behind the
// item's picture, which is grey and turns to colour while the pointer is
// over the button, stays coloured once the item is bought and grey while the
// button is disabled. Reports "over", "down", "pressed" and "disabled" to its
// parent.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include "framework/gui/CImageWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/MemoryImage.h"

namespace tg {

class CShopButton : public kv::gui::CWidgetComposition {
public:
    enum State : int32_t {
        normal = 0,
        over = 1,
        down = 2,
        disabled = 3,
        bought = 4,
        // A new button, before its template is applied.
        none = 5,
    };
    static constexpr int kStateCount = 5;

    explicit CShopButton(const kv::gui::CLoader::CTemplate* t);
    // For archive loading.
    CShopButton();
    ~CShopButton() override;

    // Asks for the hand while the pointer is over the button.
    void Draw(Sexy::Graphics* g) override;
    // Fades the coloured front picture in or out.
    void UpdateF(float dt) override;
    const std::string& GetTypeId() const override;
    // The state pictures follow; the front pictures keep their size.
    void Resize(float width, float height) override;
    // Shown again, it shows its state's picture only (the composition
    // would show all five).
    void OnHide(bool hide) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    // Never claims the press.
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    // "image" (five ids, or one picture of five cells side by side),
    // "front_image_rect", "fade_time", then the composition's attributes and
    // children; ends in state 0.
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

    // Shows only that state's picture; nothing for the current state or a
    // number that is no state.
    void SetState(int state);
    int GetState() const { return mState; }
    void Buy(bool isBought);
    void DisableButton(bool disable);
    // The picture of that id stretched over the front, in grey and in
    // colour; an id naming no picture leaves both blank.
    void SetFrontImage(const std::string& imageId);

    // Null outside 0..4 (and before the template).
    boost::shared_ptr<kv::gui::CImageWidget> GetStateImage(int state) const;
    // 0 grey, 1 colour; null otherwise.
    boost::shared_ptr<kv::gui::CImageWidget> GetFrontImage(int index) const;
    bool IsHover() const { return mHover; }
    float GetFade() const { return mFade; }
    float GetFadeTime() const { return mFadeTime; }
    const std::string& GetFrontImageId() const { return mFrontImageId; }
    // The offscreen pictures the front images show; null before SetFrontImage.
    const boost::shared_ptr<Sexy::DDImage>& GetColourFront() const { return mColourFront; }
    const boost::shared_ptr<Sexy::DDImage>& GetGreyFront() const { return mGreyFront; }

private:
    friend class boost::serialization::access;

    void Report(const char* action);
    // All state pictures hidden, that one shown; the state stays.
    void ShowOnly(int state);
    void RequestCursor();
    // The alpha of the coloured front picture for the current fade.
    int FrontAlpha() const;
    void MakeStateImages(const std::string& images);
    void MakeFrontImages(const Sexy::TRect<int>& rect);

    // The fields after the base, the same both ways.
    template <class Archive, class Self>
    static void Fields(Archive& ar, Self& self) {
        ar & self.mStateImages;
        ar & self.mFrontImages;
        ar & self.mState;
        ar & self.mHover;
        ar & self.mFade;
        ar & self.mFadeTime;
        ar & self.mFrontImageId;
    }
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        Fields(ar, *this);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        Fields(ar, *this);
        CheckLoadedState();
        SetFrontImage(mFrontImageId);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // Throws the damaged-archive error for a state no button can be in.
    void CheckLoadedState() const;

    boost::shared_ptr<kv::gui::CImageWidget> mStateImages[kStateCount];
    boost::shared_ptr<kv::gui::CImageWidget> mFrontImages[2];
    int32_t mState = none;
    bool mHover = false;
    float mFade = 0;
    float mFadeTime = 0;
    std::string mFrontImageId;
    // Shared with the front images' pictures, so that a front image a script
    // still holds never shows a freed picture. Not archived: rebuilt.
    boost::shared_ptr<Sexy::DDImage> mColourFront;
    boost::shared_ptr<Sexy::DDImage> mGreyFront;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CShopButton, "tg::CShopButton")
