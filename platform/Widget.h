#pragma once
#include "platform/Rect.h"

namespace Sexy {

class Graphics;
class Image;
class WidgetManager;

class WidgetContainer {
public:
    virtual ~WidgetContainer();

    int mX = 0, mY = 0, mWidth = 0, mHeight = 0;

    virtual void Resize(int x, int y, int w, int h);
    void Resize(const Rect& r) { Resize(r.mX, r.mY, r.mWidth, r.mHeight); }
    Rect GetRect() const { return Rect(mX, mY, mWidth, mHeight); }
};

// A framework widget placed directly on the widget manager. Coordinates passed
// to the mouse operations are the widget's own (0, 0 is its top left).
class Widget : public WidgetContainer {
public:
    Widget() = default;
    // A copy is not on any manager.
    Widget(const Widget& other);
    Widget& operator=(const Widget& other);
    // A widget destroyed while still on a manager takes itself off first, so
    // the manager never calls a dead widget.
    ~Widget() override;

    bool mVisible = true, mDisabled = false, mHasFocus = false;
    // The manager the widget is on; set by AddWidget, cleared by RemoveWidget.
    WidgetManager* mWidgetManager = nullptr;

    // The whole screen is redrawn every frame.
    void MarkDirty() {}

    virtual void Update();
    virtual void UpdateF(float frac);
    virtual void Draw(Graphics* g);

    // key: a Win32 virtual-key code (KeyCode); c: a code-page byte.
    virtual void KeyChar(char c);
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);

    virtual void MouseMove(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);

    // The manager calls only the four-argument forms (btn 0 left, 1 right,
    // 2 middle). By default they fall through to the older forms, whose count
    // carries the button: negative for the right button, 3 for the middle one,
    // 1 or 2 for the left one.
    virtual void MouseDown(int x, int y, int btn, int clicks);
    virtual void MouseDown(int x, int y, int clicks);
    virtual void MouseUp(int x, int y, int btn, int clicks);
    virtual void MouseUp(int x, int y, int clicks);
    virtual void MouseUp(int x, int y);

    virtual void GotFocus();
    virtual void LostFocus();
    virtual void MouseEnter();
    virtual void MouseLeave();

    // The count the older mouse forms receive for a button.
    static int LegacyClickCount(int btn, int clicks);
};

}  // namespace Sexy
