#include "framework/gui/CBaseWidget.h"

#include <boost/format.hpp>

#include <cstdlib>
#include <stdexcept>

#include "framework/gui/CWidgetComposition.h"
#include "platform/Graphics.h"

namespace kv::gui {

namespace {
const char* const kAlwaysOnTop = "always_on_top";
}  // namespace

CBaseWidget::CBaseWidget(const std::string& id, int layer) : mId(id), mLayer(layer) {}

CBaseWidget::CBaseWidget() = default;

void* CBaseWidget::LoadLinksKey() {
    static char key;
    return &key;
}

CBaseWidget::~CBaseWidget() { CLoader::ForgetWidget(this); }

void CBaseWidget::Draw(Sexy::Graphics* /*g*/) {}
void CBaseWidget::Update(float /*dt*/) {}
void CBaseWidget::UpdateF(float /*dt*/) {}

const std::string& CBaseWidget::GetTypeId() const {
    static const std::string type("CBaseWidget");
    return type;
}

void CBaseWidget::MoveTo(float x, float y) {
    mRect.mX = x;
    mRect.mY = y;
}

void CBaseWidget::Resize(float width, float height) {
    mRect.mWidth = width;
    mRect.mHeight = height;
}

Sexy::SexyVector2 CBaseWidget::GetAbsPos() const {
    Sexy::SexyVector2 pos(mRect.mX, mRect.mY);
    for (const CBaseWidget* p = mParent; p; p = p->mParent) {
        pos.x += p->mRect.mX;
        pos.y += p->mRect.mY;
    }
    return pos;
}

bool CBaseWidget::Inside(float x, float y) const { return mRect.Contains(x, y); }

void CBaseWidget::OnAdd(CWidgetComposition* parent) {
    if (!parent)
        throw std::logic_error(
            (boost::format("Trying to add widget \"%1%\" to NULL composition.") % mId).str());
    if (mParent)
        throw std::runtime_error(
            (boost::format("When trying to add widget \"%1%\" to composition \"%2%\".\n"
                           "Widget already added to composition \"%3%\".") %
             mId % parent->GetId() % mParent->GetId())
                .str());
    mParent = parent;
}

void CBaseWidget::OnRemove(CWidgetComposition* parent) {
    if (!parent)
        throw std::logic_error(
            (boost::format("Trying to remove widget \"%1%\" from NULL composition.") % mId).str());
    if (parent != mParent)
        throw std::runtime_error(
            (boost::format("When trying to remove widget \"%1%\" from composition \"%2%\".\n"
                           "Element was not added to that composition.") %
             mId % parent->GetId())
                .str());
    mParent = nullptr;
}

void CBaseWidget::OnHide(bool /*hide*/) {}
void CBaseWidget::OnDisable(bool /*disable*/) {}
void CBaseWidget::KeyChar(char /*ch*/, int /*mods*/) {}
void CBaseWidget::KeyDown(int /*key*/, int /*mods*/) {}
void CBaseWidget::KeyUp(int /*key*/, int /*mods*/) {}
void CBaseWidget::MouseMove(int /*x*/, int /*y*/) {}
void CBaseWidget::MouseDrag(int x, int y) { MouseMove(x, y); }
bool CBaseWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*mods*/) { return false; }
void CBaseWidget::MouseUp(int /*x*/, int /*y*/, int /*button*/) {}
bool CBaseWidget::DoubleClick(int /*x*/, int /*y*/) { return false; }
void CBaseWidget::MouseWheel(int /*delta*/) {}

void CBaseWidget::LoadTemplate(const CLoader::CTemplate& t) {
    std::string text;
    if (t.GetAttribute("id", text))
        mId = text;
    if (t.GetAttribute("layer", text))
        // Only the exact word counts: attribute names fold case, values do not.
        SetLayer(text == kAlwaysOnTop ? always_on_top : std::atoi(text.c_str()));

    float width = mRect.mWidth, height = mRect.mHeight;
    const bool hasWidth = t.GetAttribute("width", width);
    const bool hasHeight = t.GetAttribute("height", height);
    if (hasWidth || hasHeight)
        Resize(width, height);

    float x = mRect.mX, y = mRect.mY;
    const bool hasX = t.GetAttribute("x", x);
    const bool hasY = t.GetAttribute("y", y);
    if (hasX || hasY)
        MoveTo(x, y);

    bool flag = false;
    if (t.GetAttribute("disabled", flag)) {
        mDisabled = flag;
        OnDisable(flag);
    }
    if (t.GetAttribute("modal", flag))
        mModal = flag;
    if (t.GetAttribute("visible", flag)) {
        mVisible = flag;
        OnHide(!flag);
    }
}

void CBaseWidget::BeginDraw(Sexy::Graphics* g) {
    if (mClip)
        g->ClipRect(static_cast<int>(mRect.mX), static_cast<int>(mRect.mY),
                    static_cast<int>(mRect.mWidth), static_cast<int>(mRect.mHeight));
    g->Translate(mRect.mX, mRect.mY);
}

void CBaseWidget::SetLayer(int layer) {
    mLayer = layer;
    if (mParent)
        mParent->RequestResort(this);
}

void CBaseWidget::Hide(bool hide) {
    mVisible = !hide;
    OnHide(hide);
}

void CBaseWidget::Disable(bool disable) {
    mDisabled = disable;
    OnDisable(disable);
}

}  // namespace kv::gui
