#include "framework/gui/CCursorManager.h"

#include <stdexcept>

#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"

namespace kv::gui {

namespace {
// Plain data: still readable while statics are destroyed at exit.
bool gCursorManagerDestroyed = false;
}  // namespace

CCursorManager& CCursorManager::Instance() {
    if (gCursorManagerDestroyed)
        throw std::logic_error("Dead Reference Detected");
    static CCursorManager instance;
    return instance;
}

CCursorManager::~CCursorManager() { gCursorManagerDestroyed = true; }

void CCursorManager::SetCursor(int id, bool force) {
    if (mApplication && (id > mRequested || force))
        mRequested = id;
}

void CCursorManager::ApplyCursor() {
    if (mApplication)
        mApplication->SetCursor(mRequested);
}

CIntVector CCursorManager::GetMousePosition() const {
    if (!mApplication || !mApplication->mWidgetManager)
        return CIntVector(0, 0);
    return CIntVector(mApplication->mWidgetManager->mLastMouseX,
                      mApplication->mWidgetManager->mLastMouseY);
}

}  // namespace kv::gui
