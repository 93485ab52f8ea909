#include "platform/WidgetManager.h"

#include <algorithm>

#include "platform/Graphics.h"

namespace Sexy {

namespace {
constexpr int kButtonCount = 3;
bool IsButton(int btn) { return btn >= 0 && btn < kButtonCount; }
bool IsVirtualKey(int key) { return key > 0 && key < 256; }
}  // namespace

WidgetManager::WidgetManager() = default;

WidgetManager::~WidgetManager() {
    for (Widget* w : mWidgets) {
        w->mWidgetManager = nullptr;
        w->mHasFocus = false;
    }
}

bool WidgetManager::HasWidget(const Widget* w) const {
    return w && std::find(mWidgets.begin(), mWidgets.end(), w) != mWidgets.end();
}

void WidgetManager::AddWidget(Widget* w) {
    if (!w || HasWidget(w))
        return;
    if (w->mWidgetManager)
        w->mWidgetManager->RemoveWidget(w);
    mWidgets.push_back(w);
    w->mWidgetManager = this;
}

void WidgetManager::RemoveWidget(Widget* w) {
    auto it = std::find(mWidgets.begin(), mWidgets.end(), w);
    if (it == mWidgets.end())
        return;
    mWidgets.erase(it);
    w->mWidgetManager = nullptr;
    if (mFocusWidget == w) {
        mFocusWidget = nullptr;
        w->mHasFocus = false;
    }
    if (mOverWidget == w)
        mOverWidget = nullptr;
    // The buttons stay held; their drags and release now go nowhere.
    if (mDownWidget == w)
        mDownWidget = nullptr;
}

void WidgetManager::SetFocus(Widget* w) {
    if (w && !HasWidget(w))
        return;
    if (w == mFocusWidget)
        return;
    Widget* old = mFocusWidget;
    mFocusWidget = w;
    if (old) {
        old->mHasFocus = false;
        old->LostFocus();
    }
    // LostFocus may have removed w or moved the focus elsewhere.
    if (w && mFocusWidget == w) {
        w->mHasFocus = true;
        w->GotFocus();
    }
}

Widget* WidgetManager::GetWidgetAt(int x, int y) const {
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        Widget* w = *it;
        if (w->mVisible && !w->mDisabled && w->GetRect().Contains(x, y))
            return w;
    }
    return nullptr;
}

void WidgetManager::UpdateFrame() {
    const std::vector<Widget*> snapshot = mWidgets;
    for (Widget* w : snapshot)
        if (HasWidget(w))
            w->Update();
}

void WidgetManager::UpdateFrameF(float frac) {
    const std::vector<Widget*> snapshot = mWidgets;
    for (Widget* w : snapshot)
        if (HasWidget(w))
            w->UpdateF(frac);
}

void WidgetManager::DrawScreen(Graphics* g) {
    if (!g)
        return;
    const std::vector<Widget*> snapshot = mWidgets;
    for (Widget* w : snapshot) {
        if (!HasWidget(w) || !w->mVisible)
            continue;
        // A copy per widget, so no widget's state leaks into the next one.
        Graphics wg(*g);
        wg.Translate(static_cast<float>(w->mX), static_cast<float>(w->mY));
        wg.ClipRect(0, 0, w->mWidth, w->mHeight);
        w->Draw(&wg);
    }
}

void WidgetManager::UpdateOver(int x, int y) {
    Widget* now = GetWidgetAt(x, y);
    if (now == mOverWidget)
        return;
    Widget* old = mOverWidget;
    mOverWidget = now;
    if (old)
        old->MouseLeave();
    // MouseLeave may have removed the new widget (removal clears mOverWidget).
    if (now && mOverWidget == now)
        now->MouseEnter();
}

void WidgetManager::MouseMove(int x, int y) {
    mLastMouseX = x;
    mLastMouseY = y;
    if (mButtonsDown) {
        if (Widget* w = mDownWidget)
            w->MouseDrag(x - w->mX, y - w->mY);
        return;
    }
    UpdateOver(x, y);
    if (Widget* w = mOverWidget)
        w->MouseMove(x - w->mX, y - w->mY);
}

void WidgetManager::MouseDown(int x, int y, int btn, int clicks) {
    if (!IsButton(btn))
        return;
    mLastMouseX = x;
    mLastMouseY = y;
    if (!mButtonsDown) {
        UpdateOver(x, y);
        mDownWidget = GetWidgetAt(x, y);
    }
    mButtonsDown |= 1u << btn;
    if (Widget* w = mDownWidget)
        w->MouseDown(x - w->mX, y - w->mY, btn, clicks);
}

void WidgetManager::MouseUp(int x, int y, int btn, int clicks) {
    if (!IsButton(btn) || !(mButtonsDown & (1u << btn)))
        return;
    mLastMouseX = x;
    mLastMouseY = y;
    mButtonsDown &= ~(1u << btn);
    Widget* w = mDownWidget;
    if (!mButtonsDown)
        mDownWidget = nullptr;
    if (w)
        w->MouseUp(x - w->mX, y - w->mY, btn, clicks);
    // The pointer may have come to rest over another widget during the drag.
    if (!mButtonsDown)
        UpdateOver(mLastMouseX, mLastMouseY);
}

Widget* WidgetManager::KeyTarget() const {
    return mFocusWidget && !mFocusWidget->mDisabled ? mFocusWidget : nullptr;
}

void WidgetManager::MouseWheel(int delta) {
    if (delta == 0)
        return;
    if (Widget* w = KeyTarget())
        w->MouseWheel(delta);
}

void WidgetManager::KeyDown(int key) {
    if (!IsVirtualKey(key))
        return;
    mKeyDown[key] = true;
    if (Widget* w = KeyTarget())
        w->KeyDown(key);
}

void WidgetManager::KeyUp(int key) {
    if (!IsVirtualKey(key))
        return;
    mKeyDown[key] = false;
    if (Widget* w = KeyTarget())
        w->KeyUp(key);
}

void WidgetManager::KeyChar(char c) {
    if (Widget* w = KeyTarget())
        w->KeyChar(c);
}

void WidgetManager::LostFocus() {
    for (int btn = 0; btn < kButtonCount; ++btn)
        if (mButtonsDown & (1u << btn))
            MouseUp(mLastMouseX, mLastMouseY, btn, 1);
    std::fill(std::begin(mKeyDown), std::end(mKeyDown), false);
}

bool WidgetManager::IsButtonDown(int btn) const { return IsButton(btn) && (mButtonsDown & (1u << btn)) != 0; }

}  // namespace Sexy
