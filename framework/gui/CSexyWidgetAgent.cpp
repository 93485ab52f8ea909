#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CSexyWidgetAgent.h"

#include <stdexcept>

#include "framework/gui/CCursorManager.h"
#include "platform/Graphics.h"
#include "platform/KeyCodes.h"
#include "platform/WidgetManager.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CSexyWidgetAgent)

namespace kv::gui {

namespace {

// The older mouse forms carry the button in the click count.
int ButtonFromClickCount(int clicks) {
    if (clicks == 3)
        return 2;
    if (clicks <= 0)
        return 1;
    return 0;
}

}  // namespace

// ---- AgentWidget ----

CSexyWidgetAgent::AgentWidget::~AgentWidget() = default;

int CSexyWidgetAgent::AgentWidget::GetMods() const {
    // The manager the widget is on, not the agent's remembered one: only a
    // manager that still holds the widget calls it, so this one is alive.
    const Sexy::WidgetManager* manager = mWidgetManager;
    if (!manager)
        return 0;
    int mods = 0;
    if (manager->mKeyDown[Sexy::KEYCODE_CONTROL])
        mods |= Sexy::KEYMOD_CONTROL;
    if (manager->mKeyDown[Sexy::KEYCODE_MENU])
        mods |= Sexy::KEYMOD_ALT;
    if (manager->mKeyDown[Sexy::KEYCODE_SHIFT])
        mods |= Sexy::KEYMOD_SHIFT;
    return mods;
}

void CSexyWidgetAgent::AgentWidget::Update() {
    MarkDirty();
    mOwner->Update(10.0f);
}

void CSexyWidgetAgent::AgentWidget::UpdateF(float frac) {
    MarkDirty();
    mOwner->UpdateF(frac * 10.0f);
}

void CSexyWidgetAgent::AgentWidget::Draw(Sexy::Graphics* g) {
    g->SetColor(Sexy::Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    mOwner->Draw(g);
}

void CSexyWidgetAgent::AgentWidget::KeyChar(char c) { mOwner->KeyChar(c, GetMods()); }
void CSexyWidgetAgent::AgentWidget::KeyDown(int key) { mOwner->KeyDown(key, GetMods()); }
void CSexyWidgetAgent::AgentWidget::KeyUp(int key) { mOwner->KeyUp(key, GetMods()); }
void CSexyWidgetAgent::AgentWidget::MouseMove(int x, int y) { mOwner->MouseMove(x, y); }
void CSexyWidgetAgent::AgentWidget::MouseDrag(int x, int y) { mOwner->MouseDrag(x, y); }
void CSexyWidgetAgent::AgentWidget::MouseWheel(int delta) { mOwner->MouseWheel(delta); }

void CSexyWidgetAgent::AgentWidget::Press(int x, int y, int button, int clicks) {
    mOwner->MouseDown(x, y, button, GetMods());
    if (clicks == 2 && button == 0)
        mOwner->DoubleClick(x, y);
}

void CSexyWidgetAgent::AgentWidget::MouseDown(int x, int y, int btn, int clicks) {
    Press(x, y, btn, clicks);
}

void CSexyWidgetAgent::AgentWidget::MouseDown(int x, int y, int clicks) {
    Press(x, y, ButtonFromClickCount(clicks), clicks);
}

void CSexyWidgetAgent::AgentWidget::MouseUp(int x, int y, int btn, int /*clicks*/) {
    mOwner->MouseUp(x, y, btn);
}

void CSexyWidgetAgent::AgentWidget::MouseUp(int x, int y, int clicks) {
    mOwner->MouseUp(x, y, ButtonFromClickCount(clicks));
}

void CSexyWidgetAgent::AgentWidget::MouseUp(int x, int y) { mOwner->MouseUp(x, y, 0); }

// ---- CSexyWidgetAgent ----

CSexyWidgetAgent::CSexyWidgetAgent(Sexy::WidgetManager* manager)
    : CWidgetComposition("", 0), mAgentWidget(new AgentWidget(this)) {
    if (manager)
        SetWidgetManager(manager);
}

CSexyWidgetAgent::CSexyWidgetAgent()
    : CWidgetComposition("", 0), mAgentWidget(new AgentWidget(this)) {}

CSexyWidgetAgent::~CSexyWidgetAgent() { TakeOffManager(); }

void CSexyWidgetAgent::TakeOffManager() {
    // A manager destroyed before the agent has already let go of the widget
    // (and cleared its pointer), so a dead manager is never called.
    if (Sexy::WidgetManager* current = mAgentWidget->mWidgetManager)
        current->RemoveWidget(mAgentWidget.get());
}

void CSexyWidgetAgent::SetWidgetManager(Sexy::WidgetManager* manager) {
    if (!manager)
        throw std::invalid_argument("CSexyWidgetAgent::SetWidgetManager: the widget manager is null.");
    TakeOffManager();
    mManager = manager;
    MoveTo(static_cast<float>(manager->mX), static_cast<float>(manager->mY));
    Resize(static_cast<float>(manager->mWidth), static_cast<float>(manager->mHeight));
    mAgentWidget->Resize(manager->mX, manager->mY, manager->mWidth, manager->mHeight);
    manager->AddWidget(mAgentWidget.get());
    manager->SetFocus(mAgentWidget.get());
}

void CSexyWidgetAgent::ClearWidgetManager() {
    if (mManager)
        TakeOffManager();
}

void CSexyWidgetAgent::Pause(bool pause) {
    if (pause)
        ++mPauseCount;
    else if (mPauseCount > 0)
        --mPauseCount;
}

void CSexyWidgetAgent::Update(float dt) {
    if (mPauseCount <= 0)
        CWidgetComposition::Update(dt);
}

void CSexyWidgetAgent::UpdateF(float dt) {
    if (mPauseCount <= 0)
        CWidgetComposition::UpdateF(dt);
}

void CSexyWidgetAgent::MouseMove(int x, int y) {
    CCursorManager& cursors = CCursorManager::Instance();
    cursors.SetCursor(0, true);
    CWidgetComposition::MouseMove(x, y);
    cursors.ApplyCursor();
}

void CSexyWidgetAgent::OnAdd(CWidgetComposition* /*parent*/) {
    throw std::logic_error("Trying to add CSexyWidgetAgent to another composition! It is FORBIDDEN!");
}

void CSexyWidgetAgent::OnRemove(CWidgetComposition* /*parent*/) {
    throw std::logic_error("Trying to remove CSexyWidgetAgent from another composition! It can't be!");
}

}  // namespace kv::gui
