#include "framework/gui/CCursorManager.h"

#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"

namespace kv::gui {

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
