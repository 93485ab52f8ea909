#pragma once
// A window that belongs to a Lua machine: the actions its children report
// become calls of Lua functions chosen by action name and source widget id,
// and every update and key press can call a Lua function too.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
// list.hpp of Boost 1.74 uses library_version_type without including it.
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include <list>
#include <map>
#include <string>

#include "framework/gui/CBaseWindow.h"
#include "framework/lua/CLuaRefSerializator.h"

namespace kv::lua {
class CLua;
}

namespace kv::gui {

// Every Lua function gets the window first: update (window, dt in ms), key
// (window, key code, mods), actions (window, action, source widget or nil).
// Calls go through CLua::Call, so a failing function is reported by the
// machine's error handler and the window goes on. Without a machine nothing
// is called.
class CLuaWindow : public CBaseWindow {
public:
    // One entry of an action's list: the function for actions from the
    // widget with that id ("" also takes actions raised with no source).
    struct CHandler {
        std::string widgetId;
        std::string function;

        template <class Archive>
        void serialize(Archive& ar, const unsigned int /*version*/) {
            ar & widgetId;
            ar & function;
        }
    };
    using HandlerList = std::list<CHandler>;
    using HandlerMap = std::map<std::string, HandlerList>;

    // For archive loading: no picture, id "", layer 0, no machine.
    CLuaWindow();
    CLuaWindow(kv::lua::CLua* lua, const CImage& back, const std::string& id, int layer);
    // Moveable and modal unless the template says otherwise. A top-level
    // template is applied again when its file changes. The template's
    // handlers are in place before "load_template", then "init", are raised.
    CLuaWindow(const CLoader::CTemplate* t, kv::lua::CLua* lua);
    ~CLuaWindow() override;

    // The composition's update, then the update handler.
    void Update(float dt) override;
    const std::string& GetTypeId() const override;
    // The children first, then the key handler.
    void KeyDown(int key, int mods) override;
    // The window's part, then "lua", "update", "generic_handler",
    // "on_key_handler" and the "handler" children; raises "load_template".
    void LoadTemplate(const CLoader::CTemplate& t) override;
    // The first entry of the action whose widget id is the source's id ("" for
    // no source); otherwise the generic handler, when there is one.
    void OnAction(const std::string& action, CBaseWidget* source) override;

    // Replaces the function of the action's first entry for that widget id,
    // keeping its place, or appends a new entry.
    void SetActionHandler(const std::string& function, const std::string& widgetId,
                          const std::string& action);
    void SetUpdateHandler(const std::string& function) { mUpdateHandler = function; }
    void SetGenericActionHandler(const std::string& function) { mGenericHandler = function; }

    kv::lua::CLua* GetLua() const { return mLua; }
    void SetLua(kv::lua::CLua* lua) { mLua = lua; }
    const std::string& GetUpdateHandler() const { return mUpdateHandler; }
    const std::string& GetKeyHandler() const { return mKeyHandler; }
    const std::string& GetGenericActionHandler() const { return mGenericHandler; }
    const HandlerMap& GetActionHandlers() const { return mHandlers; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CBaseWindow>(*this);
        kv::lua::CLuaRefSerializator lua(mLua);
        ar & lua;
        ar & mUpdateHandler;
        ar & mGenericHandler;
        ar & mHandlers;
        ar & mKeyHandler;
    }

    kv::lua::CLua* mLua = nullptr;
    std::string mUpdateHandler;
    std::string mKeyHandler;
    std::string mGenericHandler;
    HandlerMap mHandlers;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CLuaWindow, "kv::gui::CLuaWindow")
