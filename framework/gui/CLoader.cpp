#include "framework/gui/CLoader.h"

#include <tinyxml.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "framework/gui/CBaseWidget.h"
#include "platform/XmlFile.h"

namespace kv::gui {

namespace {

// The attribute through which a template inherits from a top-level one.
const char* const kInheritAttribute = "inherite";

// Only A to Z fold; other bytes (Cyrillic letters of the code page) stay.
std::string FoldName(const char* text) {
    std::string name = text ? text : "";
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;  // a stray character counts as 0 for its half
}

int HexPair(const std::string& text, size_t at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); }

// Every loader alive, so that a dying widget can leave all their lists. Never
// freed: widgets may die during static destruction.
std::vector<CLoader*>& LiveLoaders() {
    static auto* loaders = new std::vector<CLoader*>();
    return *loaders;
}

}  // namespace

// ---------------------------------------------------------------- CTemplate

CLoader::CTemplate::CTemplate(CLoader* owner, bool topLevel)
    : mTopLevel(topLevel), mOwner(owner ? owner->mSelf : boost::shared_ptr<CLoader*>()) {}

CLoader::CTemplate::CTemplate(const CTemplate& other)
    : boost::enable_shared_from_this<CTemplate>(),
      mName(other.mName),
      mAttributes(other.mAttributes),
      mTopLevel(other.mTopLevel),
      mOwner(other.mOwner) {
    for (const Ptr& child : other.mChildren)
        mChildren.push_back(boost::make_shared<CTemplate>(*child));
}

CLoader::CTemplate& CLoader::CTemplate::operator=(const CTemplate& other) {
    if (this != &other) {
        CTemplate copy(other);
        mName.swap(copy.mName);
        mAttributes.swap(copy.mAttributes);
        mChildren.swap(copy.mChildren);
        mTopLevel = copy.mTopLevel;
        mOwner = copy.mOwner;
    }
    return *this;
}

const CLoader::CTemplate* CLoader::CTemplate::GetParent() const {
    const CLoader* owner = GetOwner();
    if (!owner)
        return nullptr;
    auto it = mAttributes.find(kInheritAttribute);
    if (it == mAttributes.end())
        return nullptr;
    return owner->GetTemplate(it->second);
}

// The loader refuses files that would make a chain come back to itself, so
// this walk ends.
const std::string* CLoader::CTemplate::FindAttribute(const std::string& name) const {
    for (const CTemplate* t = this; t; t = t->GetParent()) {
        auto it = t->mAttributes.find(name);
        if (it != t->mAttributes.end())
            return &it->second;
    }
    return nullptr;
}

bool CLoader::CTemplate::IsAttribute(const std::string& name) const { return FindAttribute(name) != nullptr; }

bool CLoader::CTemplate::GetAttribute(const std::string& name, std::string& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    value = *text;
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, int& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    value = std::atoi(text->c_str());
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, unsigned int& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    const int v = std::atoi(text->c_str());
    // Negated in unsigned arithmetic, which INT_MIN survives.
    value = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, float& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    value = static_cast<float>(std::atof(text->c_str()));
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, bool& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    value = std::atoi(text->c_str()) != 0;
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, Sexy::SexyVector2& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    float x = 0, y = 0;
    std::sscanf(text->c_str(), "%f %f", &x, &y);
    value = Sexy::SexyVector2(x, y);
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, Sexy::TRect<int>& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    int x = 0, y = 0, w = 0, h = 0;
    std::sscanf(text->c_str(), "%i %i %i %i", &x, &y, &w, &h);
    value = Sexy::TRect<int>(x, y, w, h);
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, CInsets<float>& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    float l = 0, t = 0, r = 0, b = 0;
    std::sscanf(text->c_str(), "%f %f %f %f", &l, &t, &r, &b);
    value = CInsets<float>(l, t, r, b);
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, CInsets<int>& value) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    int l = 0, t = 0, r = 0, b = 0;
    std::sscanf(text->c_str(), "%i %i %i %i", &l, &t, &r, &b);
    value = CInsets<int>(l, t, r, b);
    return true;
}

bool CLoader::CTemplate::GetAttribute(const std::string& name, Sexy::Color& value) const {
    const std::string* found = FindAttribute(name);
    if (!found)
        return false;
    const std::string& text = *found;
    if (text.empty())
        return true;
    if (text[0] != 'x') {
        // Straight into the colour: components the text lacks keep their values.
        std::sscanf(text.c_str(), "%i %i %i %i", &value.mAlpha, &value.mRed, &value.mGreen,
                    &value.mBlue);
        return true;
    }
    if (text.size() < 9)
        return true;
    value.mAlpha = HexPair(text, 1);
    value.mRed = HexPair(text, 3);
    value.mGreen = HexPair(text, 5);
    value.mBlue = HexPair(text, 7);
    return true;
}

bool CLoader::CTemplate::GetJustificationAttribute(const std::string& name, int& justification) const {
    const std::string* text = FindAttribute(name);
    if (!text)
        return false;
    if (*text == "left")
        justification = -1;
    else if (*text == "center")
        justification = 0;
    else if (*text == "right")
        justification = 1;
    return true;
}

CLoader::CTemplate::CChildIterator CLoader::CTemplate::GetFirstChild() const {
    const CTemplate* current = this;
    while (current && current->mChildren.empty())
        current = current->GetParent();
    return CChildIterator(current);
}

// The chain is taken whole here, before any widget built from it can run a
// script: current, then every template after it that has children.
CLoader::CTemplate::CChildIterator::CChildIterator(const CTemplate* current) {
    for (const CTemplate* t = current; t; t = t->GetParent()) {
        // The loader refuses rings; a chain that still came back ends here.
        if (std::any_of(mChain.begin(), mChain.end(), [t](const CLink& l) { return l.t == t; }))
            break;
        if (t == current || !t->mChildren.empty())
            mChain.push_back(CLink{t, t->Hold()});
    }
    Enter(0);
}

void CLoader::CTemplate::CChildIterator::Enter(size_t link) {
    mLink = link;
    mIndex = 0;
    mCurrent = link < mChain.size() ? mChain[link].t : nullptr;
    if (mCurrent)
        mPosition = mCurrent->mChildren.begin();
}

const CLoader::CTemplate* CLoader::CTemplate::CChildIterator::Get() const {
    if (!mCurrent || mPosition == mCurrent->mChildren.end())
        return nullptr;
    return mPosition->get();
}

CLoader::CTemplate::Ptr CLoader::CTemplate::CChildIterator::GetShared() const {
    if (!mCurrent || mPosition == mCurrent->mChildren.end())
        return Ptr();
    return *mPosition;
}

void CLoader::CTemplate::CChildIterator::Next() {
    if (!mCurrent)
        return;
    if (mPosition != mCurrent->mChildren.end())
        ++mPosition;
    ++mIndex;
    if (mPosition == mCurrent->mChildren.end())
        Enter(mLink + 1);
}

void CLoader::CTemplate::RegisterWidget(CBaseWidget* widget) const {
    CLoader* owner = GetOwner();
    if (owner && owner->mMonitor && widget)
        owner->AddWidget(mName, widget);
}

bool CLoader::CTemplate::IsEqual(const CTemplate& other) const {
    const CTemplate* parent = GetParent();
    const CTemplate* otherParent = other.GetParent();
    if ((parent == nullptr) != (otherParent == nullptr))
        return false;
    if (parent && parent != otherParent && !parent->IsEqual(*otherParent))
        return false;
    if (mAttributes != other.mAttributes || mChildren.size() != other.mChildren.size())
        return false;
    auto mine = mChildren.begin();
    for (const Ptr& theirs : other.mChildren)
        if (!(*mine++)->IsEqual(*theirs))
            return false;
    return true;
}

// ------------------------------------------------------------------ CLoader

CLoader::CLoader(bool monitorFiles) : mSelf(boost::make_shared<CLoader*>(this)), mMonitor(monitorFiles) {
    LiveLoaders().push_back(this);
}

CLoader::~CLoader() {
    *mSelf = nullptr;
    auto& loaders = LiveLoaders();
    loaders.erase(std::remove(loaders.begin(), loaders.end(), this), loaders.end());
    mWidgets.clear();
    mFileMonitor.Stop();
}

CLoader::CTemplate* CLoader::GetTemplate(const std::string& name) {
    auto it = mIndex.find(name);
    return it == mIndex.end() ? nullptr : it->second->get();
}

const CLoader::CTemplate* CLoader::GetTemplate(const std::string& name) const {
    auto it = mIndex.find(name);
    return it == mIndex.end() ? nullptr : it->second->get();
}

CLoader::CTemplate::Ptr CLoader::GetSharedTemplate(const std::string& name) const {
    auto it = mIndex.find(name);
    return it == mIndex.end() ? CTemplate::Ptr() : *it->second;
}

void CLoader::LoadFile(const std::string& path) {
    TiXmlDocument document;
    if (!platform::LoadXmlFile(document, path))
        throw std::runtime_error(std::string("Cannot load file: ") +
                                 (document.ErrorDesc() ? document.ErrorDesc() : ""));

    // Parsed aside first, so that a refused file adds nothing.
    TemplateList staged;
    if (const TiXmlElement* root = document.RootElement())
        if (const TiXmlElement* first = root->FirstChildElement())
            ParseElement(staged, first, true);
    CheckInheritance(staged, path);

    // The old definitions leave the list; whoever holds one keeps it.
    while (!staged.empty()) {
        auto replaced = mIndex.find(staged.front()->mName);
        if (replaced != mIndex.end()) {
            mTemplates.erase(replaced->second);
            mIndex.erase(replaced);
        }
        mTemplates.splice(mTemplates.end(), staged, staged.begin());
        mIndex[mTemplates.back()->mName] = std::prev(mTemplates.end());
    }

    if (mMonitor)
        mFileMonitor.AddFile(path);
}

void CLoader::ParseElement(TemplateList& target, const TiXmlElement* element, bool topLevel) {
    for (; element; element = element->NextSiblingElement()) {
        const CTemplate::Ptr made = boost::make_shared<CTemplate>(this, topLevel);
        made->mName = FoldName(element->Value());
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            made->mAttributes[FoldName(a->Name())] = a->Value();
        if (const TiXmlElement* child = element->FirstChildElement())
            ParseElement(made->mChildren, child, false);
        if (topLevel) {
            const std::string& name = made->mName;
            target.remove_if([&name](const CTemplate::Ptr& t) { return t->mName == name; });
        }
        target.push_back(made);
    }
}

void CLoader::CheckInheritance(const TemplateList& staged, const std::string& path) const {
    std::unordered_map<std::string, const CTemplate*> stagedByName;
    for (const CTemplate::Ptr& t : staged)
        stagedByName[t->mName] = t.get();
    // The top-level template of that name once the file is in.
    auto lookUp = [&](const std::string& name) -> const CTemplate* {
        auto s = stagedByName.find(name);
        if (s != stagedByName.end())
            return s->second;
        auto it = mIndex.find(name);
        return it == mIndex.end() ? nullptr : it->second->get();
    };
    auto parentOf = [&](const CTemplate* t) -> const CTemplate* {
        auto it = t->mAttributes.find(kInheritAttribute);
        return it == t->mAttributes.end() ? nullptr : lookUp(it->second);
    };

    // Each template has at most one parent: walk every chain once, marking
    // templates on the current walk and those known to end.
    enum { kWalking = 1, kEnds = 2 };
    std::unordered_map<const CTemplate*, int> state;
    auto walk = [&](const CTemplate* start) {
        std::vector<const CTemplate*> chain;
        const CTemplate* t = start;
        while (t && state.find(t) == state.end()) {
            state[t] = kWalking;
            chain.push_back(t);
            t = parentOf(t);
        }
        if (t && state[t] == kWalking) {
            std::string names;
            auto from = std::find(chain.begin(), chain.end(), t);
            for (auto it = from; it != chain.end(); ++it)
                names += (*it)->mName + " -> ";
            names += t->mName;
            throw std::runtime_error("Template \"" + t->mName + "\" inherits from itself (" + names +
                                     ") in file \"" + path + "\"; nothing of the file was loaded.");
        }
        for (const CTemplate* done : chain)
            state[done] = kEnds;
    };
    for (const CTemplate::Ptr& t : staged)
        walk(t.get());
    // Chains of the templates already loaded may now run through the new ones.
    for (const CTemplate::Ptr& t : mTemplates)
        if (stagedByName.find(t->mName) == stagedByName.end())
            walk(t.get());
}

void CLoader::UpdateFileChanges() {
    if (!mMonitor || (!mFileMonitor.HasChanges() && mFailedFiles.empty()))
        return;

    // The old definitions themselves, held: templates never change in place.
    const TemplateList oldDefinitions = mTemplates;
    std::vector<std::string> files = mFileMonitor.GetChangedFiles();
    // Cleared before reading, so that a save made while reading counts next time.
    mFileMonitor.ResetChanges();
    for (const std::string& failed : mFailedFiles)
        if (std::find(files.begin(), files.end(), failed) == files.end())
            files.push_back(failed);

    // One broken file must not keep the others' changes from their widgets.
    std::set<std::string> failedNow;
    std::string errors;
    for (const std::string& file : files) {
        try {
            LoadFile(file);
        } catch (const std::exception& e) {
            failedNow.insert(file);
            errors += (errors.empty() ? "" : "\n") + file + ": " + e.what();
        }
    }
    mFailedFiles = failedNow;

    try {
        ReapplyTemplates(oldDefinitions);
    } catch (const std::exception& e) {
        errors += (errors.empty() ? "" : "\n") + std::string(e.what());
    }
    if (!errors.empty())
        throw std::runtime_error(errors);
}

void CLoader::ReapplyTemplates(const TemplateList& oldDefinitions) {
    std::unordered_map<std::string, const CTemplate*> before;
    for (const CTemplate::Ptr& t : oldDefinitions)
        before.emplace(t->mName, t.get());  // the first of a name wins

    std::vector<std::string> names;
    for (const auto& entry : mWidgets)
        names.push_back(entry.first);

    std::string errors;
    for (const std::string& name : names) {
        const CTemplate* now = GetTemplate(name);
        if (!now)
            continue;
        auto old = before.find(name);
        if (old != before.end() && now->IsEqual(*old->second))
            continue;
        auto listed = mWidgets.find(name);
        if (listed == mWidgets.end())
            continue;
        const std::vector<CBaseWidget*> widgets(listed->second.begin(), listed->second.end());
        for (CBaseWidget* widget : widgets) {
            // Re-templating one widget may destroy others (a window rebuilding
            // its children) or make a script load files: look both up again.
            listed = mWidgets.find(name);
            if (listed == mWidgets.end())
                break;
            const auto& current = listed->second;
            if (std::find(current.begin(), current.end(), widget) == current.end())
                continue;
            // Held, because a script the widget calls may load a file that
            // replaces the template (or one it inherits from) while it is
            // being applied; the walk holds the inherited ones.
            const CTemplate::Ptr applied = GetSharedTemplate(name);
            if (!applied)
                break;
            try {
                widget->LoadTemplate(*applied);
            } catch (const std::exception& e) {
                errors += (errors.empty() ? "" : "\n") + std::string("Template \"") + name +
                          "\" for widget \"" + widget->GetId() + "\": " + e.what();
            }
        }
    }
    if (!errors.empty())
        throw std::runtime_error(errors);
}

void CLoader::AddWidget(const std::string& name, CBaseWidget* widget) {
    auto& widgets = mWidgets[name];
    // Listed once, so that a change is applied once.
    if (std::find(widgets.begin(), widgets.end(), widget) == widgets.end())
        widgets.push_back(widget);
}

void CLoader::RemoveWidget(CBaseWidget* widget) {
    for (auto it = mWidgets.begin(); it != mWidgets.end();) {
        it->second.remove(widget);
        it = it->second.empty() ? mWidgets.erase(it) : std::next(it);
    }
}

std::list<CBaseWidget*> CLoader::GetRegisteredWidgets(const std::string& name) const {
    auto it = mWidgets.find(name);
    return it == mWidgets.end() ? std::list<CBaseWidget*>() : it->second;
}

void CLoader::ForgetWidget(CBaseWidget* widget) {
    for (CLoader* loader : LiveLoaders())
        loader->RemoveWidget(widget);
}

}  // namespace kv::gui
