#pragma once
// The root of the widget tree and its bridge to the framework's widget
// manager: one framework widget covering the manager forwards every tick,
// frame, redraw and input event to the tree.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/gui/CWidgetComposition.h"
#include "platform/Widget.h"

namespace Sexy {
class WidgetManager;
}

namespace kv::gui {

// Never a child: OnAdd and OnRemove always throw. Pausing stops updates of
// the whole tree but not drawing or input.
class CSexyWidgetAgent : public CWidgetComposition {
public:
    // The one framework widget of the tree. It turns the framework's calls
    // into the toolkit's form (milliseconds, mods ctrl 1 / alt 2 / shift 4
    // read from its manager's key table, buttons left 0 / right 1 /
    // middle 2) and passes them to its owner.
    class AgentWidget : public Sexy::Widget {
    public:
        explicit AgentWidget(CSexyWidgetAgent* owner) : mOwner(owner) {}
        ~AgentWidget() override;

        // Update (10.0): the framework ticks every 10 ms.
        void Update() override;
        // UpdateF (fraction x 10.0).
        void UpdateF(float frac) override;
        // Black over the whole widget, then the tree.
        void Draw(Sexy::Graphics* g) override;
        void KeyChar(char c) override;
        void KeyDown(int key) override;
        void KeyUp(int key) override;
        void MouseMove(int x, int y) override;
        void MouseDrag(int x, int y) override;
        void MouseWheel(int delta) override;
        // A left double click (clicks 2) also gives DoubleClick.
        void MouseDown(int x, int y, int btn, int clicks) override;
        // Button from the count: 3 middle, 0 or less right, else left.
        void MouseDown(int x, int y, int clicks) override;
        void MouseUp(int x, int y, int btn, int clicks) override;
        void MouseUp(int x, int y, int clicks) override;
        void MouseUp(int x, int y) override;

        // The modifier bits of the keys now held on the manager the widget
        // is on (0 when it is on none).
        int GetMods() const;
        CSexyWidgetAgent* GetOwner() const { return mOwner; }

    private:
        void Press(int x, int y, int button, int clicks);

        CSexyWidgetAgent* mOwner;
    };

    // Attaches to the manager; a null manager leaves the agent unattached.
    explicit CSexyWidgetAgent(Sexy::WidgetManager* manager);
    // For archive loading: no manager.
    CSexyWidgetAgent();
    // Takes the agent widget off its manager.
    ~CSexyWidgetAgent() override;

    // Only while the pause count is 0 or less.
    void Update(float dt) override;
    void UpdateF(float dt) override;
    // Starts the cursor request from the normal pointer, lets the widgets
    // under the pointer ask for theirs, then applies it.
    void MouseMove(int x, int y) override;
    // Both always throw std::logic_error.
    void OnAdd(CWidgetComposition* parent) override;
    void OnRemove(CWidgetComposition* parent) override;

    // Moves the agent widget to the manager: the agent takes the manager's
    // position and size, and the widget gets the keyboard focus. Throws
    // std::invalid_argument for a null manager.
    void SetWidgetManager(Sexy::WidgetManager* manager);
    // Takes the agent widget off the manager; the pointer is kept.
    void ClearWidgetManager();
    Sexy::WidgetManager* GetWidgetManager() const { return mManager; }
    // Count +1 for true, -1 for false, never below 0.
    void Pause(bool pause);
    int GetPauseCount() const { return mPauseCount; }
    bool IsPaused() const { return mPauseCount > 0; }
    AgentWidget* GetAgentWidget() const { return mAgentWidget.get(); }

private:
    friend class boost::serialization::access;

    void TakeOffManager();

    // The manager and the agent widget are not saved: a loaded agent is
    // attached again by SetWidgetManager.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mPauseCount;
    }

    Sexy::WidgetManager* mManager = nullptr;
    boost::shared_ptr<AgentWidget> mAgentWidget;
    int mPauseCount = 0;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CSexyWidgetAgent, "kv::gui::CSexyWidgetAgent")
