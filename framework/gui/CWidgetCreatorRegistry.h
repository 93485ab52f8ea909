#pragma once
// Which widget a template element makes, by its (lower-case) tag.

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

#include "framework/data/Singleton.h"
#include "framework/gui/CLoader.h"

namespace kv::gui {

class CBaseWidget;

// Builds a widget from its template; the returned pointer owns it.
using WidgetCreator = boost::shared_ptr<CBaseWidget> (*)(const CLoader::CTemplate* t);

// The usual creator: the widget class's constructor from a template. A
// constructor that throws frees its memory and the exception passes on.
template <class Widget>
boost::shared_ptr<CBaseWidget> CreateWidgetFromTemplate(const CLoader::CTemplate* t) {
    return boost::shared_ptr<CBaseWidget>(new Widget(t));
}

// Process-wide map from keyword to creator, made on first use and destroyed
// at exit; Instance() after that throws std::logic_error "Dead Reference Detected".
class CWidgetCreatorRegistry {
public:
    static CWidgetCreatorRegistry& Instance() { return kv::Singleton<CWidgetCreatorRegistry>::Instance(); }

    // Throws std::runtime_error "Trying to register creator on keyword
    // \"<keyword>\" twice!" when the keyword is taken (the first creator
    // stays); a null creator is not stored.
    void Register(WidgetCreator creator, const std::string& keyword);

    // The widget the creator of t's name makes; empty for a null template or
    // a name without a creator. Exceptions of the creator pass through.
    boost::shared_ptr<CBaseWidget> Create(const CLoader::CTemplate& t) const;
    boost::shared_ptr<CBaseWidget> Create(const CLoader::CTemplate* t) const;

    bool IsRegistered(const std::string& keyword) const;

    CWidgetCreatorRegistry(const CWidgetCreatorRegistry&) = delete;
    CWidgetCreatorRegistry& operator=(const CWidgetCreatorRegistry&) = delete;

private:
    friend class kv::Singleton<CWidgetCreatorRegistry>;
    CWidgetCreatorRegistry() = default;
    ~CWidgetCreatorRegistry() = default;

    std::map<std::string, WidgetCreator> mCreators;
};

// Registers a creator from a static initialiser or start-up code.
class CWidgetCreatorRegistrar {
public:
    CWidgetCreatorRegistrar(WidgetCreator creator, const std::string& keyword);
};

// The toolkit's keywords, in their fixed order (ToolkitWidgets.cpp), before
// the game's; once they are registered a later call does nothing.
void RegisterStandardWidgetCreators();

}  // namespace kv::gui
