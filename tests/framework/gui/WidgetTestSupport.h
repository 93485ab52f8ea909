#pragma once
// Recording widgets for the toolkit's tests: every call a widget receives is
// written to a shared log as "id:Call(args)", and a hook may act inside it.

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <exception>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Graphics.h"

namespace widget_test {

using kv::gui::CBaseWidget;
using kv::gui::CWidgetComposition;
using WidgetPtr = boost::shared_ptr<CBaseWidget>;

struct CallLog {
    std::vector<std::string> entries;

    void Add(const std::string& entry) { entries.push_back(entry); }
    void Clear() { entries.clear(); }
    std::string Joined() const {
        std::string all;
        for (const std::string& e : entries)
            all += (all.empty() ? "" : " ") + e;
        return all;
    }
};

template <typename... Args>
std::string Call(const std::string& id, const char* name, const Args&... args) {
    std::ostringstream out;
    out << id << ':' << name << '(';
    const char* sep = "";
    ((out << sep << args, sep = ","), ...);
    (void)sep;  // unread for a call without arguments
    out << ')';
    return out.str();
}

// A leaf widget that logs every operation of the interface it receives.
class CProbeWidget : public CBaseWidget {
public:
    CProbeWidget(const std::string& id, int layer, CallLog* log = nullptr)
        : CBaseWidget(id, layer), mLog(log) {}

    // Runs after the call has been logged, with the logged text.
    std::function<void(const std::string&)> hook;
    // What MouseDown and DoubleClick return.
    bool claim = false;
    int resizes = 0, moves = 0;
    // The drawing context's translation and clip seen by the last Draw.
    float drawTransX = 0, drawTransY = 0;
    Sexy::Rect drawClip;

    void Draw(Sexy::Graphics* g) override {
        drawTransX = g->GetTransX();
        drawTransY = g->GetTransY();
        drawClip = g->GetClipRect();
        Record(Call(GetId(), "Draw"));
    }
    void Update(float dt) override { Record(Call(GetId(), "Update", dt)); }
    void UpdateF(float dt) override { Record(Call(GetId(), "UpdateF", dt)); }
    void MoveTo(float x, float y) override {
        ++moves;
        CBaseWidget::MoveTo(x, y);
    }
    void Resize(float w, float h) override {
        ++resizes;
        CBaseWidget::Resize(w, h);
    }
    void KeyChar(char ch, int mods) override { Record(Call(GetId(), "KeyChar", int(ch), mods)); }
    void KeyDown(int key, int mods) override { Record(Call(GetId(), "KeyDown", key, mods)); }
    void KeyUp(int key, int mods) override { Record(Call(GetId(), "KeyUp", key, mods)); }
    void MouseMove(int x, int y) override { Record(Call(GetId(), "MouseMove", x, y)); }
    void MouseDrag(int x, int y) override { Record(Call(GetId(), "MouseDrag", x, y)); }
    bool MouseDown(int x, int y, int b, int mods) override {
        Record(Call(GetId(), "MouseDown", x, y, b, mods));
        return claim;
    }
    void MouseUp(int x, int y, int b) override { Record(Call(GetId(), "MouseUp", x, y, b)); }
    bool DoubleClick(int x, int y) override {
        Record(Call(GetId(), "DoubleClick", x, y));
        return claim;
    }
    void MouseWheel(int delta) override { Record(Call(GetId(), "MouseWheel", delta)); }

    using CBaseWidget::SetClip;

private:
    void Record(const std::string& entry) {
        // Copies: the hook may destroy this widget's owner, not the widget,
        // which the caller keeps alive.
        if (mLog)
            mLog->Add(entry);
        if (hook) {
            auto h = hook;
            h(entry);
        }
    }

    CallLog* mLog;
};

// A composition that records the actions it receives and may clip.
class CProbeComposition : public CWidgetComposition {
public:
    CProbeComposition(const std::string& id, int layer, CallLog* log = nullptr)
        : CWidgetComposition(id, layer), mLog(log) {}

    struct Action {
        std::string action;
        CBaseWidget* source;
        bool hadParent;
    };
    std::vector<Action> actions;

    void OnAction(const std::string& action, CBaseWidget* source) override {
        actions.push_back({action, source, GetParent() != nullptr});
        if (mLog)
            mLog->Add(Call(GetId(), "OnAction", action));
    }
    void Update(float dt) override {
        if (mLog)
            mLog->Add(Call(GetId(), "Update", dt));
        CWidgetComposition::Update(dt);
    }

    using CBaseWidget::SetClip;

private:
    CallLog* mLog;
};

inline boost::shared_ptr<CProbeWidget> Probe(const std::string& id, int layer, CallLog* log = nullptr) {
    return boost::make_shared<CProbeWidget>(id, layer, log);
}

inline boost::shared_ptr<CProbeComposition> Composition(const std::string& id, int layer,
                                                        CallLog* log = nullptr) {
    return boost::make_shared<CProbeComposition>(id, layer, log);
}

// The children's ids in list order (highest layer first).
inline std::string ChildIds(const CWidgetComposition& c) {
    std::string ids;
    for (const WidgetPtr& child : c.GetChildren())
        ids += (ids.empty() ? "" : " ") + child->GetId();
    return ids;
}

inline std::string ChildLayers(const CWidgetComposition& c) {
    std::string layers;
    for (const WidgetPtr& child : c.GetChildren())
        layers += (layers.empty() ? "" : " ") + std::to_string(child->GetLayer());
    return layers;
}

// What `f` throws as an E; another exception or none is named instead, so a
// wrong outcome shows in the comparison.
template <class E, class F>
std::string ThrownText(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("wrong exception type: ") + e.what();
    }
    return "nothing thrown";
}

// A tree written to a binary archive, and read back from one.
template <class Root>
std::string Save(const boost::shared_ptr<Root>& root) {
    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        oa << root;
    }
    return out.str();
}

template <class Root>
boost::shared_ptr<Root> Load(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    boost::archive::binary_iarchive ia(in, 0);
    boost::shared_ptr<Root> root;
    ia >> root;
    return root;
}

}  // namespace widget_test
