#pragma once
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/Widget.h"

namespace testing_support {

// A framework widget that writes every call it gets, as "<name>:<call> <args>",
// into a log shared by all widgets of a test, so order across widgets shows.
// onCall runs after each entry; it may remove or even delete the widget, so
// nothing touches the widget after it.
class RecordingWidget : public Sexy::Widget {
public:
    RecordingWidget(std::string name, std::vector<std::string>* log, int x = 0, int y = 0,
                    int w = 800, int h = 600)
        : mName(std::move(name)), mLog(log) {
        Resize(x, y, w, h);
    }

    std::function<void(RecordingWidget* self, const std::string& call)> onCall;
    std::function<void(Sexy::Graphics* g)> onDraw;

    void Update() override { Record("update"); }
    void UpdateF(float frac) override { Record("updatef " + Num(frac)); }
    void Draw(Sexy::Graphics* g) override {
        if (onDraw) onDraw(g);
        Record("draw");
    }
    void KeyChar(char c) override { Record("char " + Num(static_cast<unsigned char>(c))); }
    void KeyDown(int key) override { Record("keydown " + Num(key)); }
    void KeyUp(int key) override { Record("keyup " + Num(key)); }
    void MouseMove(int x, int y) override { Record("move " + Num(x) + " " + Num(y)); }
    void MouseDrag(int x, int y) override { Record("drag " + Num(x) + " " + Num(y)); }
    void MouseWheel(int delta) override { Record("wheel " + Num(delta)); }
    void MouseDown(int x, int y, int btn, int clicks) override {
        Record("down " + Num(x) + " " + Num(y) + " " + Num(btn) + " " + Num(clicks));
    }
    // The manager must never call these directly.
    void MouseDown(int x, int y, int clicks) override { Record("old-down"); }
    void MouseUp(int x, int y, int btn, int clicks) override {
        Record("up " + Num(x) + " " + Num(y) + " " + Num(btn) + " " + Num(clicks));
    }
    void MouseUp(int x, int y, int clicks) override { Record("old-up"); }
    void MouseUp(int x, int y) override { Record("old-up"); }
    void GotFocus() override { Record("gotfocus"); }
    void LostFocus() override { Record("lostfocus"); }
    void MouseEnter() override { Record("enter"); }
    void MouseLeave() override { Record("leave"); }

private:
    template <typename T>
    static std::string Num(T v) {
        std::string s = std::to_string(v);
        if constexpr (std::is_floating_point_v<T>) {
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') s.pop_back();
        }
        return s;
    }
    void Record(const std::string& call) {
        mLog->push_back(mName + ":" + call);
        if (onCall) {
            // A copy: the handler may destroy this widget and with it onCall.
            auto handler = onCall;
            handler(this, call);
        }
    }

    std::string mName;
    std::vector<std::string>* mLog;
};

}  // namespace testing_support
