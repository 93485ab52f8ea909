#include "platform/Widget.h"

#include "platform/WidgetManager.h"

namespace Sexy {

WidgetContainer::~WidgetContainer() = default;

void WidgetContainer::Resize(int x, int y, int w, int h) {
    mX = x;
    mY = y;
    mWidth = w;
    mHeight = h;
}

Widget::Widget(const Widget& other)
    : WidgetContainer(other),
      mVisible(other.mVisible),
      mDisabled(other.mDisabled),
      mHasFocus(false),
      mWidgetManager(nullptr) {}

Widget& Widget::operator=(const Widget& other) {
    if (this != &other) {
        WidgetContainer::operator=(other);
        mVisible = other.mVisible;
        mDisabled = other.mDisabled;
    }
    return *this;
}

Widget::~Widget() {
    if (mWidgetManager)
        mWidgetManager->RemoveWidget(this);
}

void Widget::Update() {}
void Widget::UpdateF(float) {}
void Widget::Draw(Graphics*) {}

void Widget::KeyChar(char) {}
void Widget::KeyDown(int) {}
void Widget::KeyUp(int) {}

void Widget::MouseMove(int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

int Widget::LegacyClickCount(int btn, int clicks) {
    if (btn == 1)
        return clicks > 0 ? -clicks : -1;
    if (btn == 2)
        return 3;
    // 3 would read as the middle button and 0 as the right one.
    return clicks < 1 ? 1 : (clicks > 2 ? 2 : clicks);
}

void Widget::MouseDown(int x, int y, int btn, int clicks) { MouseDown(x, y, LegacyClickCount(btn, clicks)); }
void Widget::MouseDown(int, int, int) {}

void Widget::MouseUp(int x, int y, int btn, int clicks) { MouseUp(x, y, LegacyClickCount(btn, clicks)); }
void Widget::MouseUp(int x, int y, int) { MouseUp(x, y); }
void Widget::MouseUp(int, int) {}

void Widget::GotFocus() {}
void Widget::LostFocus() {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}

}  // namespace Sexy
