/*
 * Runs the shop button as a small state machine: the mouse handlers, Buy and DisableButton choose
 * a state, ShowOnly shows its picture, and UpdateF moves the fade of the coloured front picture by
 * mHover. LoadTemplate has to make the state pictures before the front ones, because the button
 * takes its size from the first state picture and the default front size from the button.
 * SetFrontImage draws the grey and coloured pictures, and runs again after an archive is loaded.
 */
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CShopButton.h"

#include <boost/make_shared.hpp>

#include <sstream>
#include <vector>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/CImage.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/BoardHelpers.h"
#include "game/board/BoardImages.h"
#include "game/meta/OffscreenImage.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CShopButton)

namespace tg {

namespace {

using kv::gui::CImage;
using kv::gui::CImageWidget;

// none (5) equals kStateCount and so is no state here, which keeps it from being used as an index
// into mStateImages.
bool IsState(int state) { return state >= CShopButton::normal && state < CShopButton::kStateCount; }

std::vector<std::string> SplitAtBlanks(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        parts.push_back(word);
    return parts;
}

// Cell i of a picture of five equal cells side by side. A picture narrower
// than five pixels gives cells of width 0, which draw nothing.
boost::shared_ptr<CImageWidget> Cell(const CImage& picture, int i) {
    const kv::gui::CIntVector size = picture.GetImageSize();
    // The division drops the remainder: a picture 503 wide gives cells of 100, cell 2 starts at x
    // 200, and the last 3 columns belong to no cell.
    const int w = size.x / CShopButton::kStateCount;
    const int h = size.y;
    CImage cell(picture);
    cell.SetSourceRect(Sexy::TRect<int>(i * w, 0, w, h));
    auto widget = boost::make_shared<CImageWidget>(cell, "", 0);
    widget->Resize(static_cast<float>(w), static_cast<float>(h));
    return widget;
}

}  // namespace

CShopButton::CShopButton(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        LoadTemplate(*t);
}

CShopButton::CShopButton() : CWidgetComposition("", 0) {}

CShopButton::~CShopButton() = default;

const std::string& CShopButton::GetTypeId() const {
    static const std::string type("CShopButton");
    return type;
}

boost::shared_ptr<CImageWidget> CShopButton::GetStateImage(int state) const {
    return IsState(state) ? mStateImages[state] : boost::shared_ptr<CImageWidget>();
}

boost::shared_ptr<CImageWidget> CShopButton::GetFrontImage(int index) const {
    return index == 0 || index == 1 ? mFrontImages[index] : boost::shared_ptr<CImageWidget>();
}

void CShopButton::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    std::string images;
    t.GetAttribute("image", images);
    MakeStateImages(images);
    if (mStateImages[0]) {
        const Sexy::FRect& first = mStateImages[0]->GetRect();
        Resize(first.mWidth, first.mHeight);
    }

    // Read after the Resize above, so without a front_image_rect the front pictures get the size
    // of the first state picture.
    const Sexy::FRect& own = GetRect();
    Sexy::TRect<int> front(static_cast<int>(own.mX), static_cast<int>(own.mY), static_cast<int>(own.mWidth),
                           static_cast<int>(own.mHeight));
    t.GetAttribute("front_image_rect", front);
    MakeFrontImages(front);

    t.GetAttribute("fade_time", mFadeTime);
    CWidgetComposition::LoadTemplate(t);

    // A new button is still in state none at this point, which has no picture.
    if (mState != normal) {
        ShowOnly(normal);
        mState = normal;
    }
}

void CShopButton::MakeStateImages(const std::string& images) {
    const std::vector<std::string> ids = SplitAtBlanks(images);
    // Exactly five ids give one picture each. With any other count, such as 1 or 4, the whole
    // string is taken as the id of a single picture to be cut into cells.
    const bool oneEach = ids.size() == static_cast<size_t>(kStateCount);
    const CImage picture = oneEach ? CImage() : CImage(images);
    for (int i = 0; i < kStateCount; ++i) {
        // The old picture leaves the children before its pointer is replaced; otherwise a template
        // applied a second time would leave it among them.
        ReleaseChild(*this, mStateImages[i]);
        mStateImages[i] =
            oneEach ? boost::make_shared<CImageWidget>(ids[static_cast<size_t>(i)], "", 0) : Cell(picture, i);
    }
    for (const boost::shared_ptr<CImageWidget>& image : mStateImages) {
        image->GetImage().AddFlags(CImage::box_image);
        image->Hide(true);
        AddWidget(image);
    }
}

void CShopButton::MakeFrontImages(const Sexy::TRect<int>& rect) {
    for (boost::shared_ptr<CImageWidget>& front : mFrontImages) {
        ReleaseChild(*this, front);
        front = boost::make_shared<CImageWidget>(CImage(), "", 0);
        AddWidget(front);
        front->Resize(static_cast<float>(rect.mWidth), static_cast<float>(rect.mHeight));
        front->MoveTo(static_cast<float>(rect.mX), static_cast<float>(rect.mY));
    }
    // Invisible until it fades in.
    mFrontImages[1]->GetImage().SetColor(Sexy::Color(255, 255, 255, 0));
}

// A number outside 0..4, none included, leaves all pictures hidden. Because mState is not touched,
// MouseDrag can show a picture that differs from the state.
void CShopButton::ShowOnly(int state) {
    for (const boost::shared_ptr<CImageWidget>& image : mStateImages)
        if (image)
            image->Hide(true);
    if (IsState(state) && mStateImages[state])
        mStateImages[state]->Hide(false);
}

void CShopButton::OnHide(bool hide) {
    CWidgetComposition::OnHide(hide);
    if (!hide)
        ShowOnly(mState);
}

void CShopButton::SetState(int state) {
    if (state == mState || !IsState(state))
        return;
    ShowOnly(state);
    mState = state;
}

// Buy and DisableButton write the same state, so the later call wins: DisableButton(false) on a
// bought button ends in normal.
void CShopButton::Buy(bool isBought) { SetState(isBought ? bought : normal); }

void CShopButton::DisableButton(bool disable) { SetState(disable ? disabled : normal); }

void CShopButton::SetFrontImage(const std::string& imageId) {
    mFrontImageId = imageId;
    // The offscreen pictures take the size of the grey front picture, or 0 by 0 while there is
    // none.
    float w = 0, h = 0;
    if (mFrontImages[0]) {
        w = mFrontImages[0]->GetRect().mWidth;
        h = mFrontImages[0]->GetRect().mHeight;
    }
    auto colour = boost::make_shared<Sexy::DDImage>();
    auto grey = boost::make_shared<Sexy::DDImage>();
    MakeBlankImage(*colour, w, h);
    MakeBlankImage(*grey, w, h);
    DrawColourAndGrey(*colour, *grey, FindBoardImage(imageId));
    mColourFront = colour;
    mGreyFront = grey;
    const boost::shared_ptr<Sexy::DDImage> shown[2] = {grey, colour};
    for (int i = 0; i < 2; ++i) {
        if (!mFrontImages[i])
            continue;
        CImage& image = mFrontImages[i]->GetImage();
        image.SetImage(boost::shared_ptr<Sexy::Image>(shown[i]));
        // The whole picture, also when an earlier one had another size.
        image.SetSourceRect(Sexy::TRect<int>(0, 0, shown[i]->GetWidth(), shown[i]->GetHeight()));
    }
}

void CShopButton::Resize(float width, float height) {
    CBaseWidget::Resize(width, height);
    for (const boost::shared_ptr<CImageWidget>& image : mStateImages)
        if (image)
            image->Resize(width, height);
}

int CShopButton::FrontAlpha() const {
    if (mState == bought)
        return 255;
    if (mState == disabled)
        return 0;
    // Without a fade time (or with one a template or file broke) the colour
    // comes and goes at once.
    if (!(mFadeTime > 0))
        return mHover ? 255 : 0;
    return FadeAlpha(mFade, mFadeTime);
}

void CShopButton::UpdateF(float dt) {
    CWidgetComposition::UpdateF(dt);
    if (mState == bought) {
        // Bought and disabled put the fade at its end at once, and a later return to normal goes
        // on from there. With a fade time of 200 and steps of 50, a button that is no longer
        // bought and has no pointer over it goes 150, 100, 50, 0.
        mFade = mFadeTime;
    } else if (mState == disabled) {
        mFade = 0;
    } else {
        mFade += mHover ? dt : -dt;
        // Also catches NaN, which would otherwise stay for good.
        if (!(mFade >= 0))
            mFade = 0;
        if (mFade > mFadeTime)
            mFade = mFadeTime;
    }
    if (mFrontImages[1])
        mFrontImages[1]->GetImage().SetColor(Sexy::Color(255, 255, 255, FrontAlpha()));
}

void CShopButton::RequestCursor() { kv::gui::CCursorManager::Instance().SetCursor(1, false); }

void CShopButton::Draw(Sexy::Graphics* g) {
    if (mHover)
        RequestCursor();
    CWidgetComposition::Draw(g);
}

// The parent's handler runs inside this call and may change the button's state before the mouse
// handler goes on. Without a parent nothing is reported.
void CShopButton::Report(const char* action) {
    if (CWidgetComposition* parent = GetParent())
        parent->OnAction(action, this);
}

void CShopButton::MouseMove(int x, int y) {
    // The old hover is kept so that "over" is reported on entering and not on each move inside.
    const bool was = mHover;
    mHover = false;
    if (mState == disabled || mState == bought)
        return;
    mHover = Inside(static_cast<float>(x), static_cast<float>(y));
    if (mHover && !was)
        Report("over");
    if (!mHover) {
        SetState(normal);
        return;
    }
    // Only normal turns into over, so a button that the parent disables or marks as bought during
    // the "over" report keeps that state.
    if (mState == normal)
        SetState(over);
    RequestCursor();
}

void CShopButton::MouseDrag(int x, int y) {
    mHover = false;
    if (mState == disabled || mState == bought)
        return;
    // Only the picture follows the pointer; the state waits for the release.
    if (mState == down) {
        mHover = Inside(static_cast<float>(x), static_cast<float>(y));
        if (mHover)
            RequestCursor();
        // A press dragged off the button shows the over picture while mState stays down; dragged
        // back in, it shows down again, and a release there still counts as a press.
        ShowOnly(mHover ? down : over);
    } else {
        ShowOnly(normal);
    }
}

bool CShopButton::MouseDown(int x, int y, int /*button*/, int /*mods*/) {
    const bool was = mHover;
    mHover = false;
    if (!Inside(static_cast<float>(x), static_cast<float>(y)))
        return false;
    if (mState == disabled || mState == bought) {
        Report("disabled");
        return false;
    }
    // A press may come with no move before it; the parent still gets "over" ahead of "down".
    if (!was)
        Report("over");
    mHover = true;
    RequestCursor();
    SetState(down);
    Report("down");
    return false;
}

void CShopButton::MouseUp(int x, int y, int /*button*/) {
    const bool was = mHover;
    mHover = false;
    if (mState == disabled || mState == bought)
        return;
    // A release outside drops the press: the state goes back to normal and "pressed" is not
    // reported.
    if (!Inside(static_cast<float>(x), static_cast<float>(y))) {
        SetState(normal);
        return;
    }
    if (!was)
        Report("over");
    RequestCursor();
    mHover = true;
    const int before = mState;
    // Set before the report, so that a Buy or DisableButton called by the parent in answer to
    // "pressed" is not overwritten by over.
    SetState(over);
    if (before == down && GetParent())
        Report("pressed");
}

void CShopButton::CheckLoadedState() const {
    // none passes, since a button saved before its template was applied still has it; -1 or 6
    // throws.
    if (mState < normal || mState > none)
        throw CDamagedArchive("shop button state out of range");
}

}  // namespace tg
