#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CBaseWindow.h"

#include <boost/make_shared.hpp>

#include "platform/SexyAppBase.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CBaseWindow)

namespace kv::gui {

namespace {

const char* const kBackAttribute = "back";
const char* const kMoveableAttribute = "moveable";

// How much of a dragged window must stay on the screen, in each direction.
constexpr float kVisibleMargin = 50.0f;

// The screen a drag is kept on; the game's fixed size when no application
// is running (tests, tools).
void ScreenSize(float& width, float& height) {
    width = 800.0f;
    height = 600.0f;
    if (Sexy::gSexyAppBase) {
        width = static_cast<float>(Sexy::gSexyAppBase->mWidth);
        height = static_cast<float>(Sexy::gSexyAppBase->mHeight);
    }
}

}  // namespace

CBaseWindow::CBaseWindow() : CBaseWindow(CImage(), "", 0) {}

CBaseWindow::CBaseWindow(const CImage& back, const std::string& id, int layer)
    : CWidgetComposition(id, layer), mMoveable(true) {
    SetModal(true);
    SetBackground(back);
}

CBaseWindow::CBaseWindow(const CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        CBaseWindow::LoadTemplate(*t);
}

CBaseWindow::~CBaseWindow() = default;

const std::string& CBaseWindow::GetTypeId() const {
    static const std::string kTypeId = "CBaseWindow";
    return kTypeId;
}

void CBaseWindow::SetBackground(const CImage& back) {
    auto background = boost::make_shared<CImageWidget>(back, "", 0);
    background->GetImage().AddFlags(CImage::box_image);
    mBackground = background;
    AddWidget(background);
    const Sexy::FRect& size = background->GetRect();
    Resize(size.mWidth, size.mHeight);
}

void CBaseWindow::MoveTo(float x, float y) { CWidgetComposition::MoveTo(x, y); }

void CBaseWindow::Resize(float width, float height) {
    CWidgetComposition::Resize(width, height);
    if (mBackground) {
        mBackground->Resize(width, height);
        mBackground->MoveTo(0, 0);
    }
}

void CBaseWindow::MouseMove(int x, int y) {
    CWidgetComposition::MouseMove(x, y);
    mDragging = false;
}

void CBaseWindow::MouseDrag(int x, int y) {
    CWidgetComposition::MouseDrag(x, y);
    if (!mDragging)
        return;
    if (!mMoveable) {
        mDragging = false;
        return;
    }
    // (x, y) are in the parent's coordinates, the drag start in the window's.
    float nx = static_cast<float>(x - mDragStart.x);
    float ny = static_cast<float>(y - mDragStart.y);
    MoveTo(nx, ny);

    const Sexy::SexyVector2 abs = GetAbsPos();
    const float width = GetRect().mWidth;
    const float height = GetRect().mHeight;
    float screenWidth = 0, screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    if (abs.x + width < kVisibleMargin)
        nx += kVisibleMargin - (abs.x + width);
    if (abs.x > screenWidth - kVisibleMargin)
        nx -= abs.x - (screenWidth - kVisibleMargin);
    if (abs.y + height < kVisibleMargin)
        ny += kVisibleMargin - (abs.y + height);
    if (abs.y > screenHeight - kVisibleMargin)
        ny -= abs.y - (screenHeight - kVisibleMargin);
    MoveTo(nx, ny);
}

bool CBaseWindow::MouseDown(int x, int y, int button, int mods) {
    if (CWidgetComposition::MouseDown(x, y, button, mods))
        return true;
    if (!Inside(static_cast<float>(x), static_cast<float>(y)) || button != 0)
        return false;
    mDragging = false;
    int lx = x, ly = y;
    ToLocal(lx, ly);
    for (const WidgetPtr& child : GetChildren())
        if (child->IsEnabled() && child->Inside(static_cast<float>(lx), static_cast<float>(ly)))
            return true;
    if (!mMoveable)
        return true;
    mDragging = true;
    mDragStart = CIntVector(lx, ly);
    return true;
}

void CBaseWindow::MouseUp(int x, int y, int button) {
    CWidgetComposition::MouseUp(x, y, button);
    mDragging = false;
}

void CBaseWindow::LoadTemplate(const CLoader::CTemplate& t) {
    // A reload rebuilds the whole content, background included.
    ClearWidgets();
    mBackground.reset();
    std::string backId;
    if (t.GetAttribute(kBackAttribute, backId))
        SetBackground(CImage(backId));
    else
        SetBackground(CImage());
    t.GetAttribute(kMoveableAttribute, mMoveable);
    CWidgetComposition::LoadTemplate(t);
}

void CBaseWindow::Close() {
    if (CWidgetComposition* parent = GetParent())
        parent->RemoveWidget(this);
}

int CBaseWindow::WaitForResult(bool remove) {
    // The loop runs the whole application: a handler may close this window
    // and its parent drop it, or the tree above it be replaced. Holding the
    // window keeps it alive until the wait is over; a window that no shared
    // pointer owns yet belongs to the script whose call frame holds it.
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    while (app && app->mWidgetManager && mResult == no_result) {
        if (!app->UpdateAppStep())
            break;
        app = Sexy::gSexyAppBase;
    }
    if (remove)
        Close();
    return mResult;
}

}  // namespace kv::gui
