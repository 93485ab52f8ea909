#include "framework/gui/CWidgetCreatorRegistry.h"

#include <stdexcept>

namespace kv::gui {

namespace {

// Widgets build their children through Create, so a template that contains
// itself through "inherite" (a composition element inheriting the window it
// stands in) would recurse until the stack runs out. Real screens nest a
// dozen levels at most.
constexpr int kMaxNesting = 128;
int sNesting = 0;

class NestingGuard {
public:
    explicit NestingGuard(const std::string& name) {
        if (sNesting >= kMaxNesting)
            throw std::runtime_error("Widget template \"" + name + "\" nests more than " +
                                     std::to_string(kMaxNesting) +
                                     " levels deep: a template contains itself through \"inherite\".");
        ++sNesting;
    }
    ~NestingGuard() { --sNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

}  // namespace

void CWidgetCreatorRegistry::Register(WidgetCreator creator, const std::string& keyword) {
    if (mCreators.count(keyword))
        throw std::runtime_error("Trying to register creator on keyword \"" + keyword + "\" twice!");
    if (creator)
        mCreators[keyword] = creator;
}

boost::shared_ptr<CBaseWidget> CWidgetCreatorRegistry::Create(const CLoader::CTemplate& t) const {
    auto it = mCreators.find(t.Name());
    if (it == mCreators.end())
        return boost::shared_ptr<CBaseWidget>();
    NestingGuard guard(t.Name());
    return it->second(&t);
}

boost::shared_ptr<CBaseWidget> CWidgetCreatorRegistry::Create(const CLoader::CTemplate* t) const {
    return t ? Create(*t) : boost::shared_ptr<CBaseWidget>();
}

bool CWidgetCreatorRegistry::IsRegistered(const std::string& keyword) const {
    return mCreators.count(keyword) != 0;
}

CWidgetCreatorRegistrar::CWidgetCreatorRegistrar(WidgetCreator creator, const std::string& keyword) {
    CWidgetCreatorRegistry::Instance().Register(creator, keyword);
}

}  // namespace kv::gui
