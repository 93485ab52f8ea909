#pragma once
// The root of every widget: identity, layer, parent link, rectangle, flags,
// and the virtual interface through which compositions update, draw and feed
// input to their children.

#include <boost/serialization/access.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/smart_ptr/enable_shared_from_this.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "framework/data/ArchiveReference.h"
#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CLoader.h"
#include "platform/Rect.h"
#include "platform/SexyVector2.h"

namespace Sexy {
class Graphics;
}

namespace kv::gui {

class CWidgetComposition;
class CBaseWidget;

namespace detail {

// What one archive load has read of the widgets' parent links, kept with the
// archive: the links come into force only when the composition that lists
// the child has checked them.
struct CWidgetLoadLinks {
    // The parent each widget's field list names (a back reference or null).
    std::unordered_map<const CBaseWidget*, const CWidgetComposition*> parents;
    // The widgets some composition's list has taken.
    std::unordered_set<const CBaseWidget*> listed;
};

}  // namespace detail

// Positions are relative to the parent's origin; mouse coordinates reach a
// widget in its parent's system; time is in milliseconds. mods: ctrl 1,
// alt 2, shift 4; buttons: left 0, right 1, middle 2.
//
// Widgets live in their parent's child list through boost::shared_ptr; the
// parent link is a plain pointer. The shared-from-this base lets the toolkit
// tell a widget the program already owns from one a script still owns, and
// keep a composition alive while it walks its children.
class CBaseWidget : public boost::enable_shared_from_this<CBaseWidget> {
public:
    // Layer -1: above every other layer (layers compare as unsigned).
    static constexpr int always_on_top = -1;

    CBaseWidget(const std::string& id, int layer);
    // For archive loading: id "", layer 0.
    CBaseWidget();
    // Also drops the widget from every loader's re-templating lists.
    virtual ~CBaseWidget();

    // ---- the virtual interface (the base versions are empty or minimal) ----
    virtual void Draw(Sexy::Graphics* g);
    virtual void Update(float dt);
    virtual void UpdateF(float dt);
    // The class name ("CBaseWidget"); every override returns its own.
    virtual const std::string& GetTypeId() const;
    virtual void MoveTo(float x, float y);
    virtual void Resize(float width, float height);
    // Own position plus that of every ancestor.
    virtual Sexy::SexyVector2 GetAbsPos() const;
    // (x, y) in the parent's coordinates; right and bottom edges excluded.
    virtual bool Inside(float x, float y) const;
    // Throws std::logic_error for a null parent and std::runtime_error when
    // the widget already has one; the link is unchanged when it throws.
    virtual void OnAdd(CWidgetComposition* parent);
    // Clears the link when parent is the current one; otherwise throws
    // (std::logic_error for null, std::runtime_error for another parent).
    virtual void OnRemove(CWidgetComposition* parent);
    // Called by Hide and Disable after the flag is set.
    virtual void OnHide(bool hide);
    virtual void OnDisable(bool disable);
    virtual void KeyChar(char ch, int mods);
    virtual void KeyDown(int key, int mods);
    virtual void KeyUp(int key, int mods);
    virtual void MouseMove(int x, int y);
    // Calls MouseMove.
    virtual void MouseDrag(int x, int y);
    // True: handled, the parent stops its dispatch.
    virtual bool MouseDown(int x, int y, int button, int mods);
    virtual void MouseUp(int x, int y, int button);
    virtual bool DoubleClick(int x, int y);
    virtual void MouseWheel(int delta);
    // Reads "id", "layer", "width"/"height", "x"/"y", "disabled", "modal"
    // and "visible"; absent attributes leave their fields alone.
    virtual void LoadTemplate(const CLoader::CTemplate& t);
    // Clips to the rectangle when the clip flag is set, then translates the
    // context by the position. Callers save the context's state around it.
    virtual void BeginDraw(Sexy::Graphics* g);

    // ---- fields ----
    void SetId(const std::string& id) { mId = id; }
    const std::string& GetId() const { return mId; }
    // Takes effect in the parent's order at its next Update or UpdateF.
    void SetLayer(int layer);
    int GetLayer() const { return mLayer; }
    CWidgetComposition* GetParent() { return mParent; }
    const CWidgetComposition* GetParent() const { return mParent; }
    const Sexy::FRect& GetRect() const { return mRect; }
    // visible := !hide, then OnHide (hide).
    void Hide(bool hide);
    bool IsVisible() const { return mVisible; }
    // disabled := disable, then OnDisable (disable).
    void Disable(bool disable);
    bool IsEnabled() const { return !mDisabled; }
    void SetModal(bool modal) { mModal = modal; }
    bool IsModal() const { return mModal; }
    bool IsClipping() const { return mClip; }

protected:
    // No public setter: only classes that draw inside their own rectangle
    // turn clipping on.
    void SetClip(bool clip) { mClip = clip; }

private:
    friend class CWidgetComposition;
    friend class boost::serialization::access;

    // A composition that lets go of a child without OnRemove (clearing,
    // destruction, a failed add) drops the link, so it never dangles.
    void DetachFrom(const CWidgetComposition* parent) {
        if (mParent == parent)
            mParent = nullptr;
    }

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & mId;
        ar & mLayer;
        ar & mParent;
        ar & mRect;
        ar & mDisabled;
        ar & mVisible;
        ar & mModal;
        ar & mClip;
    }
    // The parent in the file is only noted: the composition whose list holds
    // this widget sets the link once it has checked it (a damaged file could
    // name any composition, or one that is never finished).
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & mId;
        ar & mLayer;
        CWidgetComposition* parent = nullptr;
        kv::data::LoadReference(ar, parent);
        LoadLinks(ar).parents[this] = parent;
        ar & mRect;
        ar & mDisabled;
        ar & mVisible;
        ar & mModal;
        ar & mClip;
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

protected:
    template <class Archive>
    static detail::CWidgetLoadLinks& LoadLinks(Archive& ar) {
        return ar.template get_helper<detail::CWidgetLoadLinks>(LoadLinksKey());
    }

private:
    static void* LoadLinksKey();

    std::string mId;
    int mLayer = 0;
    CWidgetComposition* mParent = nullptr;
    Sexy::FRect mRect;
    bool mDisabled = false;
    bool mVisible = true;
    bool mModal = false;
    bool mClip = false;
};

}  // namespace kv::gui

// Archiving the parent link needs the complete composition class wherever a
// widget's field list is instantiated, leaf widgets included.
#include "framework/gui/CWidgetComposition.h"
