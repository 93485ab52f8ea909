#pragma once
#include <vector>

#include "platform/Widget.h"

namespace Sexy {

class Graphics;

// Holds the framework widgets (in practice the toolkit's one root agent) and
// routes ticks, frames and input to them. Input arrives in the 800x600 window
// space. Every dispatch walks a snapshot of the widgets and skips any that was
// removed meanwhile, so a widget removed during a call is never called again.
class WidgetManager {
public:
    // Covers (0, 0, 800, 600).
    WidgetManager();
    // The widgets are not owned; they are only taken off.
    ~WidgetManager();
    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;

    // Not owned; later widgets are on top. Adding a widget that is already here
    // does nothing; one on another manager is taken off that one first.
    void AddWidget(Widget* w);
    // A widget that is not here: nothing. Its focus, hover and press are
    // forgotten without calling it.
    void RemoveWidget(Widget* w);
    bool HasWidget(const Widget* w) const;
    const std::vector<Widget*>& GetWidgets() const { return mWidgets; }

    // Focus changes only here (and by removal): the old widget gets LostFocus,
    // the new one GotFocus. Null clears it; a widget not on the manager is ignored.
    void SetFocus(Widget* w);
    Widget* GetFocus() const { return mFocusWidget; }

    // The topmost visible, enabled widget containing the point, or null.
    Widget* GetWidgetAt(int x, int y) const;

    bool mKeyDown[256] = {};
    int mLastMouseX = 0, mLastMouseY = 0;
    int mX = 0, mY = 0, mWidth = 800, mHeight = 600;

    // One tick: every widget's Update().
    void UpdateFrame();
    // Every widget's UpdateF(frac).
    void UpdateFrameF(float frac);
    // Every visible widget's Draw, bottom first, on a copy of g translated to
    // the widget and clipped to it.
    void DrawScreen(Graphics* g);

    // A held button turns a move into MouseDrag to the widget that got the
    // down; otherwise MouseMove (with MouseEnter/MouseLeave) to the widget
    // under the point.
    void MouseMove(int x, int y);
    // btn 0 left, 1 right, 2 middle; other buttons are ignored. While another
    // button is held, the down goes to the widget holding the press.
    void MouseDown(int x, int y, int btn, int clicks);
    // Only for a button that is held, so a release never arrives twice.
    void MouseUp(int x, int y, int btn, int clicks);
    // Whole notches, to the focused widget.
    void MouseWheel(int delta);
    // To the focused widget, unless it is disabled; key is a virtual key 1-255.
    void KeyDown(int key);
    void KeyUp(int key);
    void KeyChar(char c);

    // The window lost focus: every held button gets exactly one MouseUp at the
    // last mouse position, then the key table is cleared.
    void LostFocus();
    bool IsButtonDown(int btn) const;
    bool IsAnyButtonDown() const { return mButtonsDown != 0; }
    Widget* GetMouseDownWidget() const { return mDownWidget; }
    Widget* GetOverWidget() const { return mOverWidget; }

private:
    Widget* KeyTarget() const;
    // Sends MouseLeave/MouseEnter when the widget under the point changed.
    void UpdateOver(int x, int y);

    std::vector<Widget*> mWidgets;
    Widget* mFocusWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mDownWidget = nullptr;
    unsigned mButtonsDown = 0;
};

}  // namespace Sexy
