#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CWidgetComposition.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "framework/gui/CWidgetCreatorRegistry.h"
#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CWidgetComposition)

namespace kv::gui {

namespace {

// The order invariant: higher unsigned layer first.
bool IsAbove(const CWidgetComposition::WidgetPtr& a, const CWidgetComposition::WidgetPtr& b) {
    return static_cast<uint32_t>(a->GetLayer()) > static_cast<uint32_t>(b->GetLayer());
}

CWidgetComposition::WidgetList::iterator FindChild(CWidgetComposition::WidgetList& list,
                                                   const CBaseWidget* child) {
    return std::find_if(list.begin(), list.end(),
                        [child](const CWidgetComposition::WidgetPtr& p) { return p.get() == child; });
}

}  // namespace

CWidgetComposition::CWidgetComposition(const std::string& id, int layer) : CBaseWidget(id, layer) {}

CWidgetComposition::CWidgetComposition() = default;

CWidgetComposition::~CWidgetComposition() { DetachAll(); }

const std::string& CWidgetComposition::GetTypeId() const {
    static const std::string type("CWidgetComposition");
    return type;
}

// The list's references keep every child of the view alive: whatever the
// list lets go of during the walk waits in the graveyard until it ends.
class CWidgetComposition::WalkScope {
public:
    explicit WalkScope(CWidgetComposition& c)
        : mComp(c), mSelf(c.weak_from_this().lock()), mClears(c.mClearCount) {
        mView = c.mWalkDepth++ == 0 ? &c.mWalkBuffer : &mNested;
        mView->reserve(c.mChildren.size());
        for (const WidgetPtr& child : c.mChildren)
            mView->push_back(child.get());
    }
    ~WalkScope() {
        mView->clear();
        if (--mComp.mWalkDepth == 0 && !mComp.mGraveyard.empty()) {
            std::vector<WidgetPtr> released;
            released.swap(mComp.mGraveyard);
        }
        // mSelf goes last, so the composition outlives everything above.
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

    const std::vector<CBaseWidget*>& View() const { return *mView; }
    // A child's call emptied the list.
    bool Cleared() const { return mComp.mClearCount != mClears; }

private:
    CWidgetComposition& mComp;
    const WidgetPtr mSelf;
    const unsigned mClears;
    std::vector<CBaseWidget*> mNested;
    std::vector<CBaseWidget*>* mView;
};

void CWidgetComposition::Bury(WidgetList& released) {
    if (mWalkDepth == 0)
        return;  // the caller's list frees them
    mGraveyard.insert(mGraveyard.end(), released.begin(), released.end());
}

// Highest layer first; disabled children are skipped, a modal one ends the walk.
template <class Call>
void CWidgetComposition::WalkInput(const Call& call) {
    WalkScope walk(*this);
    for (CBaseWidget* child : walk.View()) {
        if (!child->IsEnabled())
            continue;
        call(*child);
        if (walk.Cleared() || child->IsModal())
            return;
    }
}

template <class Call>
bool CWidgetComposition::WalkClick(const Call& call) {
    WalkScope walk(*this);
    for (CBaseWidget* child : walk.View()) {
        if (!child->IsEnabled())
            continue;
        if (call(*child))
            return true;
        if (walk.Cleared() || child->IsModal())
            return false;
    }
    return false;
}

template <class Call>
void CWidgetComposition::WalkAll(const Call& call) {
    WalkScope walk(*this);
    for (CBaseWidget* child : walk.View()) {
        call(*child);
        if (walk.Cleared())
            return;
    }
}

void CWidgetComposition::Draw(Sexy::Graphics* g) {
    Sexy::GraphicsState state(g);
    BeginDraw(g);
    WalkScope walk(*this);
    const std::vector<CBaseWidget*>& view = walk.View();
    for (auto it = view.rbegin(); it != view.rend(); ++it) {
        if ((*it)->IsVisible())
            (*it)->Draw(g);
        if (walk.Cleared())
            return;
    }
}

void CWidgetComposition::Update(float dt) {
    FlushPendingRemovals();
    if (mResort) {
        mResort = false;
        SortChildren();
    }
    if (!IsEnabled())
        return;
    WalkAll([dt](CBaseWidget& child) { child.Update(dt); });
}

void CWidgetComposition::UpdateF(float dt) {
    FlushPendingRemovals();
    if (mResort) {
        mResort = false;
        SortChildren();
    }
    if (!IsEnabled())
        return;
    WalkAll([dt](CBaseWidget& child) { child.UpdateF(dt); });
}

void CWidgetComposition::SortChildren() {
    // std::list::sort is stable: equal layers keep their order.
    mChildren.sort(IsAbove);
}

void CWidgetComposition::OnAdd(CWidgetComposition* parent) {
    CBaseWidget::OnAdd(parent);
    OnAction("on_add", nullptr);
}

void CWidgetComposition::OnRemove(CWidgetComposition* parent) {
    OnAction("on_remove", nullptr);
    CBaseWidget::OnRemove(parent);
}

void CWidgetComposition::OnHide(bool hide) {
    WalkAll([hide](CBaseWidget& child) { child.Hide(hide); });
}

void CWidgetComposition::OnDisable(bool disable) {
    WalkAll([disable](CBaseWidget& child) { child.Disable(disable); });
}

void CWidgetComposition::KeyChar(char ch, int mods) {
    WalkInput([=](CBaseWidget& child) { child.KeyChar(ch, mods); });
}

void CWidgetComposition::KeyDown(int key, int mods) {
    WalkInput([=](CBaseWidget& child) { child.KeyDown(key, mods); });
}

void CWidgetComposition::KeyUp(int key, int mods) {
    WalkInput([=](CBaseWidget& child) { child.KeyUp(key, mods); });
}

void CWidgetComposition::MouseWheel(int delta) {
    WalkInput([=](CBaseWidget& child) { child.MouseWheel(delta); });
}

void CWidgetComposition::MouseMove(int x, int y) {
    ToLocal(x, y);
    WalkInput([=](CBaseWidget& child) { child.MouseMove(x, y); });
}

void CWidgetComposition::MouseDrag(int x, int y) {
    ToLocal(x, y);
    WalkInput([=](CBaseWidget& child) { child.MouseDrag(x, y); });
}

void CWidgetComposition::MouseUp(int x, int y, int button) {
    ToLocal(x, y);
    WalkInput([=](CBaseWidget& child) { child.MouseUp(x, y, button); });
}

bool CWidgetComposition::MouseDown(int x, int y, int button, int mods) {
    ToLocal(x, y);
    return WalkClick([=](CBaseWidget& child) { return child.MouseDown(x, y, button, mods); });
}

bool CWidgetComposition::DoubleClick(int x, int y) {
    ToLocal(x, y);
    return WalkClick([=](CBaseWidget& child) { return child.DoubleClick(x, y); });
}

void CWidgetComposition::LoadTemplate(const CLoader::CTemplate& t) {
    // A child's script may reload the templates while they are built; the
    // iterator holds the inherited ones, this the template itself.
    const auto held = t.Hold();
    const CWidgetCreatorRegistry& registry = CWidgetCreatorRegistry::Instance();
    for (CLoader::CTemplate::CChildIterator it = t.GetFirstChild(); const CLoader::CTemplate* c = it.Get();
         it.Next()) {
        if (WidgetPtr widget = registry.Create(*c))
            AddWidget(widget);
    }
    // After the children, so that size, position and the flags reach them.
    CBaseWidget::LoadTemplate(t);
}

void CWidgetComposition::OnAction(const std::string& /*action*/, CBaseWidget* /*source*/) {}

void CWidgetComposition::RequestResort(CBaseWidget* /*child*/) { mResort = true; }

bool CWidgetComposition::HoldsBelow(const CBaseWidget* widget) const {
    for (const WidgetPtr& child : mChildren) {
        if (child.get() == widget)
            return true;
        if (const auto* composition = dynamic_cast<const CWidgetComposition*>(child.get()))
            if (composition->HoldsBelow(widget))
                return true;
    }
    return false;
}

void CWidgetComposition::CheckAddable(const CBaseWidget* child) const {
    if (!child)
        throw std::logic_error(
            (boost::format("Trying to add a NULL widget to composition \"%1%\".") % GetId()).str());
    // A tree that came back to itself would be walked forever and never freed.
    const auto* composition = dynamic_cast<const CWidgetComposition*>(child);
    if (child == this || (composition && composition->HoldsBelow(this)))
        throw std::logic_error(
            (boost::format("Trying to add widget \"%1%\" to composition \"%2%\", which is that "
                           "widget or lies inside it.") %
             child->GetId() % GetId())
                .str());
    if (const CWidgetComposition* parent = child->GetParent())
        throw std::runtime_error(
            (boost::format("When trying to add widget \"%1%\" to composition \"%2%\".\n"
                           "Widget already added to composition \"%3%\".") %
             child->GetId() % GetId() % parent->GetId())
                .str());
}

void CWidgetComposition::AddWidget(const WidgetPtr& childArgument) {
    // A copy: the argument may be an element of this very list.
    const WidgetPtr child = childArgument;
    CheckAddable(child.get());

    // Removed from here but not yet flushed: take the old entry out, so the
    // child is listed once, at the place its layer gives it now.
    auto pending = mPendingRemovals.find(child);
    if (pending != mPendingRemovals.end()) {
        mPendingRemovals.erase(pending);
        auto old = FindChild(mChildren, child.get());
        if (old != mChildren.end()) {
            WidgetList released;
            released.splice(released.end(), mChildren, old);
            Bury(released);
        }
    }

    const int oldLayer = child->GetLayer();
    if (oldLayer == 0) {
        int layer = 1;
        for (const WidgetPtr& c : mChildren) {
            if (c->GetLayer() != always_on_top) {
                layer = c->GetLayer();
                break;
            }
        }
        child->SetLayer(layer);
    }

    // Assumes a sorted list; with a re-sort pending it may land elsewhere
    // until the next update sorts it.
    auto at = std::lower_bound(mChildren.begin(), mChildren.end(), child, IsAbove);
    auto entry = mChildren.insert(at, child);
    const unsigned clears = mClearCount;
    try {
        child->OnAdd(this);
    } catch (...) {
        if (mClearCount == clears) {
            WidgetList released;
            released.splice(released.end(), mChildren, entry);
            Bury(released);
        }
        child->DetachFrom(this);
        child->mLayer = oldLayer;
        throw;
    }
}

bool CWidgetComposition::RemoveWidget(const CBaseWidget* child) {
    auto it = FindChild(mChildren, child);
    if (it == mChildren.end())
        return false;
    // A copy: OnRemove may clear the list.
    const WidgetPtr held = *it;
    mPendingRemovals.insert(held);
    held->OnRemove(this);
    return true;
}

bool CWidgetComposition::RemoveWidget(const std::string& id) {
    auto it = std::find_if(mChildren.begin(), mChildren.end(),
                           [&id](const WidgetPtr& p) { return p->GetId() == id; });
    if (it == mChildren.end())
        return false;
    return RemoveWidget(it->get());
}

CWidgetComposition::WidgetPtr CWidgetComposition::GetWidget(const std::string& id) const {
    for (const WidgetPtr& child : mChildren)
        if (child->GetId() == id)
            return child;
    return WidgetPtr();
}

bool CWidgetComposition::IsRemovalPending(const CBaseWidget* child) const {
    return std::any_of(mPendingRemovals.begin(), mPendingRemovals.end(),
                       [child](const WidgetPtr& p) { return p.get() == child; });
}

void CWidgetComposition::DetachAll() {
    for (const WidgetPtr& child : mChildren)
        if (child)  // a list a damaged save left half-checked may hold nulls
            child->DetachFrom(this);
}

void CWidgetComposition::ClearWidgets() {
    DetachAll();
    // Released only once the composition is consistent again, since a
    // child's destructor may run arbitrary code.
    WidgetList children;
    children.swap(mChildren);
    std::set<WidgetPtr> pending;
    pending.swap(mPendingRemovals);
    ++mClearCount;
    Bury(children);
    WidgetList queued(pending.begin(), pending.end());
    Bury(queued);
}

void CWidgetComposition::AdoptLoadedChildren(detail::CWidgetLoadLinks& links) {
    using kv::data::CDamagedArchive;
    for (const WidgetPtr& queued : mPendingRemovals)
        if (FindChild(mChildren, queued.get()) == mChildren.end())
            throw CDamagedArchive("a widget queued for removal is not a child");
    for (auto it = mChildren.begin(); it != mChildren.end();) {
        CBaseWidget* child = it->get();
        if (!child)
            throw CDamagedArchive("a composition lists no widget");
        auto named = links.parents.find(child);
        const CWidgetComposition* parent = named == links.parents.end() ? nullptr : named->second;
        auto queued = std::find_if(mPendingRemovals.begin(), mPendingRemovals.end(),
                                   [child](const WidgetPtr& p) { return p.get() == child; });
        if (queued != mPendingRemovals.end() && parent != nullptr && parent != this) {
            mPendingRemovals.erase(queued);
            it = mChildren.erase(it);
            continue;
        }
        if (queued == mPendingRemovals.end() && parent != this)
            throw CDamagedArchive("a child names another parent");
        // A widget in two lists, or twice in one, would be walked and
        // removed twice.
        if (!links.listed.insert(child).second)
            throw CDamagedArchive("a widget is listed twice");
        if (parent == this)
            child->mParent = this;
        ++it;
    }
}

void CWidgetComposition::FlushPendingRemovals() {
    if (mPendingRemovals.empty())
        return;
    std::set<WidgetPtr> pending;
    pending.swap(mPendingRemovals);
    WidgetList erased;
    for (const WidgetPtr& child : pending) {
        auto it = FindChild(mChildren, child.get());
        if (it != mChildren.end())
            erased.splice(erased.end(), mChildren, it);
    }
    Bury(erased);
}

void CWidgetComposition::ToLocal(int& x, int& y) const {
    x -= static_cast<int>(GetRect().mX);
    y -= static_cast<int>(GetRect().mY);
}

void CWidgetComposition::ToLocal(float& x, float& y) const {
    x -= GetRect().mX;
    y -= GetRect().mY;
}

}  // namespace kv::gui
