#pragma once
// The mouse cursor that widgets ask for during one mouse move, applied once
// the move has been dispatched.

#include "framework/data/Singleton.h"
#include "framework/gui/CIntVector.h"

namespace Sexy {
class SexyAppBase;
}

namespace kv::gui {

// Cursor numbers are the framework's: 0 normal, 1 hand, 2 drag, 3 text,
// 11 none. A process-wide object made on first use; Instance() after its
// destruction at exit throws std::logic_error "Dead Reference Detected".
class CCursorManager {
public:
    static CCursorManager& Instance() { return kv::Singleton<CCursorManager>::Instance(); }

    // The application start-up binds itself; null unbinds.
    void SetApplication(Sexy::SexyAppBase* application) { mApplication = application; }
    Sexy::SexyAppBase* GetApplication() const { return mApplication; }

    // With an application bound: a higher number than the one requested so
    // far wins (signed comparison), and force wins always.
    void SetCursor(int id, bool force);
    // With an application bound: shows the requested cursor.
    void ApplyCursor();
    // The last mouse position the application's widget manager saw; (0, 0)
    // without an application or manager.
    CIntVector GetMousePosition() const;
    int GetRequestedCursor() const { return mRequested; }

    CCursorManager(const CCursorManager&) = delete;
    CCursorManager& operator=(const CCursorManager&) = delete;

private:
    friend class kv::Singleton<CCursorManager>;
    CCursorManager() = default;
    ~CCursorManager() = default;

    Sexy::SexyAppBase* mApplication = nullptr;
    int mRequested = 0;
};

}  // namespace kv::gui
