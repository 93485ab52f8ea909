#pragma once
// A composition with a background picture that can be dragged with the
// mouse and can hand a result back to code waiting for it.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <climits>
#include <cstdint>
#include <string>

#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CIntVector.h"
#include "framework/gui/CWidgetComposition.h"

namespace kv::gui {

class CBaseWindow : public CWidgetComposition {
public:
    // The value of the result while nobody has returned one.
    static constexpr int32_t no_result = INT_MAX;

    // Background from a copy of back, stretched as a box; moveable and modal;
    // sized to the background.
    CBaseWindow(const CImage& back, const std::string& id, int layer);
    // No background until the template makes one; fixed and not modal unless
    // the template says otherwise. A null template gives an empty window.
    explicit CBaseWindow(const CLoader::CTemplate* t);
    ~CBaseWindow() override;

    const std::string& GetTypeId() const override;
    void MoveTo(float x, float y) override;
    // Sizes the background too and puts it at (0, 0).
    void Resize(float width, float height) override;
    // Ends a drag.
    void MouseMove(int x, int y) override;
    // Moves the window while a drag is on, keeping 50 pixels of it on screen.
    void MouseDrag(int x, int y) override;
    // Claims every left click inside the window; one on no enabled child
    // starts a drag when the window is moveable.
    bool MouseDown(int x, int y, int button, int mods) override;
    // Ends a drag.
    void MouseUp(int x, int y, int button) override;
    // Drops every child, makes a new background from "back", reads
    // "moveable", then the composition's children and attributes.
    void LoadTemplate(const CLoader::CTemplate& t) override;

    // Leaves the parent at its next update; nothing without a parent.
    void Close();
    void ReturnResult(int result) { mResult = result; }
    // Runs the application's loop step by step until a result is returned,
    // the application ends or loses its widget manager; then closes the
    // window when remove is true. no_result when no result came.
    int WaitForResult(bool remove);

    int GetResult() const { return mResult; }
    bool IsMoveable() const { return mMoveable; }
    void SetMoveable(bool moveable) { mMoveable = moveable; }
    bool IsDragging() const { return mDragging; }
    const boost::shared_ptr<CImageWidget>& GetBackground() const { return mBackground; }

protected:
    // For archive loading of the derived classes: a window built from an
    // image without a picture, id "" and layer 0.
    CBaseWindow();

private:
    friend class boost::serialization::access;

    // Makes the background from an image (box-stretched) and adds it.
    void SetBackground(const CImage& back);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mBackground;
        ar & mDragging;
        ar & mDragStart;
        ar & mMoveable;
        ar & mResult;
    }

    boost::shared_ptr<CImageWidget> mBackground;
    bool mDragging = false;
    CIntVector mDragStart;
    bool mMoveable = false;
    int32_t mResult = no_result;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CBaseWindow, "kv::gui::CBaseWindow")
