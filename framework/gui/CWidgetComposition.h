#pragma once
// A widget holding a layer-ordered list of shared child widgets.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "framework/gui/CBaseWidget.h"

namespace kv::gui {

// Children are kept highest layer first (layers compared as unsigned, so
// "always_on_top" and every negative layer sort above the others; among equal
// layers the one added last comes first). They are drawn lowest first and
// get input highest first. Removal and re-sorting wait for the next Update or
// UpdateF, so a child may remove itself or change its layer mid-walk.
//
// Every walk over the children works on the list as it was when the walk
// began, and keeps the composition itself alive when a shared pointer owns
// it. Children that the list lets go of during a walk (a clear, a flush) are
// kept until the walk ends, so the one being called and those after it stay
// valid; a walk stops early when a child's call cleared the list (a reload,
// for instance), so cleared children get nothing more. Children added during
// a walk wait for the next one.
class CWidgetComposition : public CBaseWidget {
public:
    using WidgetPtr = boost::shared_ptr<CBaseWidget>;
    using WidgetList = std::list<WidgetPtr>;

    CWidgetComposition(const std::string& id, int layer);
    // For archive loading: id "", layer 0.
    CWidgetComposition();
    // Children that outlive the composition lose their link to it.
    ~CWidgetComposition() override;

    void Draw(Sexy::Graphics* g) override;
    void Update(float dt) override;
    void UpdateF(float dt) override;
    const std::string& GetTypeId() const override;
    // The base OnAdd, then OnAction ("on_add", null).
    void OnAdd(CWidgetComposition* parent) override;
    // OnAction ("on_remove", null), then the base OnRemove.
    void OnRemove(CWidgetComposition* parent) override;
    // Pass Hide / Disable on to every child.
    void OnHide(bool hide) override;
    void OnDisable(bool disable) override;
    void KeyChar(char ch, int mods) override;
    void KeyDown(int key, int mods) override;
    void KeyUp(int key, int mods) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    bool DoubleClick(int x, int y) override;
    void MouseWheel(int delta) override;
    // Builds a child for every child template the creator registry knows,
    // then reads the base attributes.
    void LoadTemplate(const CLoader::CTemplate& t) override;

    // Children report events upward through this; nothing here.
    virtual void OnAction(const std::string& action, CBaseWidget* source);
    // Re-sorts the list at the next update (the argument is not used).
    virtual void RequestResort(CBaseWidget* child);

    // Places the child by its layer (a layer of 0 takes the layer of the
    // first child that is not "always_on_top", or 1) and calls its OnAdd.
    // Throws, leaving the list and the child as they were, when the child is
    // null, is this composition or holds it somewhere below itself
    // (std::logic_error), already has a parent (OnAdd's std::runtime_error),
    // or when its OnAdd throws. A child still waiting to be flushed from
    // this composition is put back in place rather than listed twice.
    void AddWidget(const WidgetPtr& child);
    // Throws what AddWidget would throw for a null child, a cycle or a
    // child that already has a parent, without changing anything.
    void CheckAddable(const CBaseWidget* child) const;
    // Queues the first child holding that pointer for removal and calls its
    // OnRemove (whose exceptions pass on); false when it is not listed.
    bool RemoveWidget(const CBaseWidget* child);
    bool RemoveWidget(const WidgetPtr& child) { return RemoveWidget(child.get()); }
    // The first child in list order with that id.
    bool RemoveWidget(const std::string& id);
    // The first child in list order with that id (queued ones included);
    // empty when there is none. Direct children only.
    WidgetPtr GetWidget(const std::string& id) const;
    // Empties the list and the queue at once, without OnRemove; the children
    // lose their link to this composition.
    void ClearWidgets();
    // Subtracts the own position (truncated toward zero first, for ints).
    void ToLocal(int& x, int& y) const;
    void ToLocal(float& x, float& y) const;
    // Erases the queued children from the list and empties the queue.
    void FlushPendingRemovals();

    const WidgetList& GetChildren() const { return mChildren; }
    bool IsResortPending() const { return mResort; }
    bool IsRemovalPending(const CBaseWidget* child) const;
    // True when the widget is in the list of this composition or of any
    // composition below it (queued children included).
    bool HoldsBelow(const CBaseWidget* widget) const;

private:
    friend class boost::serialization::access;

    // One walk over the children (see the class comment).
    class WalkScope;
    template <class Call>
    void WalkInput(const Call& call);
    template <class Call>
    bool WalkClick(const Call& call);
    template <class Call>
    void WalkAll(const Call& call);
    void SortChildren();
    void DetachAll();
    // Keeps what the list let go of until the outermost walk ends.
    void Bury(WidgetList& released);

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<CBaseWidget>(*this);
        ar & mChildren;
        ar & mPendingRemovals;
        ar & mResort;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CBaseWidget>(*this);
        ar & mChildren;
        ar & mPendingRemovals;
        ar & mResort;
        AdoptLoadedChildren(LoadLinks(ar));
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
    // Checks the loaded lists against the parent links the children's field
    // lists name, and sets the links: every child listed once in the whole
    // tree, a live child naming this composition, a queued one naming it or
    // none (one that names another composition was moved there before the
    // save, and leaves this list as the flush would have). Throws
    // kv::data::CDamagedArchive otherwise.
    void AdoptLoadedChildren(detail::CWidgetLoadLinks& links);

    WidgetList mChildren;
    std::set<WidgetPtr> mPendingRemovals;
    bool mResort = false;
    // Counts ClearWidgets calls, so that a walk notices its list was emptied.
    unsigned mClearCount = 0;
    // Walks of this composition now running (they may nest).
    unsigned mWalkDepth = 0;
    std::vector<WidgetPtr> mGraveyard;
    // The outermost walk's view of the list, kept to save an allocation per walk.
    std::vector<CBaseWidget*> mWalkBuffer;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CWidgetComposition, "kv::gui::CWidgetComposition")
