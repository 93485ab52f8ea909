#pragma once
// Widget templates: XML files read into trees of lower-cased nodes, with
// inheritance through the "inherite" attribute and reloading on file change.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/data/CFileMonitor.h"
#include "framework/gui/CInsets.h"
#include "platform/Color.h"
#include "platform/Rect.h"
#include "platform/SexyVector2.h"

class TiXmlElement;

namespace kv::gui {

class CBaseWidget;

class CLoader {
public:
    // One XML element of a template file. Tag and attribute names are folded
    // to lower case (A to Z only); values keep their letters.
    //
    // Templates never change once parsed: a reload builds new ones and puts
    // them in the loader's place of the old, so whoever holds a template
    // (shared ownership) keeps reading the definition it took, also while a
    // script reloads files under a walk over it.
    class CTemplate : public boost::enable_shared_from_this<CTemplate> {
    public:
        using Ptr = boost::shared_ptr<CTemplate>;
        using List = std::list<Ptr>;

        // Walks a template's children, then those of the template it
        // inherits from, then that one's parent's, and so on. The chain is
        // taken, and held, when the iterator is made, so a reload during the
        // walk neither frees what it visits nor changes its course.
        class CChildIterator {
        public:
            CChildIterator() = default;
            // At the first child of current (which may be null).
            explicit CChildIterator(const CTemplate* current);

            // Null once every child of the chain has been visited.
            const CTemplate* Get() const;
            // The same child, shared; empty at the end.
            Ptr GetShared() const;
            void Next();
            // The template whose children are being visited, and the position
            // among them.
            const CTemplate* GetCurrent() const { return mCurrent; }
            int GetIndex() const { return mIndex; }

        private:
            struct CLink {
                const CTemplate* t;
                // Empty for a template nobody owns by shared pointer (a plain
                // copy); its owner keeps it alive.
                boost::shared_ptr<const CTemplate> held;
            };
            void Enter(size_t link);

            std::vector<CLink> mChain;
            size_t mLink = 0;
            const CTemplate* mCurrent = nullptr;
            int mIndex = 0;
            // Beside the index, so that each step is constant time.
            List::const_iterator mPosition;
        };

        CTemplate(CLoader* owner, bool topLevel);
        // Deep: the copy has children of its own.
        CTemplate(const CTemplate& other);
        CTemplate& operator=(const CTemplate& other);

        const std::string& Name() const { return mName; }
        bool IsTopLevel() const { return mTopLevel; }
        // Null once the loader is gone.
        CLoader* GetOwner() const { return mOwner ? *mOwner : nullptr; }
        const std::map<std::string, std::string>& GetAttributes() const { return mAttributes; }
        const List& GetChildren() const { return mChildren; }
        // Shared ownership of this template; empty when it is not held by a
        // shared pointer (a plain copy). Walkers take it so that a script
        // reloading templates under them cannot free what they read.
        boost::shared_ptr<const CTemplate> Hold() const { return weak_from_this().lock(); }

        // The owner's top-level template named by this template's own
        // "inherite" attribute; null without one or when none has that name.
        const CTemplate* GetParent() const;

        // Looks the name (lower case) up here, then along the inheritance
        // chain. Every overload returns false and leaves the target untouched
        // when no template of the chain has the attribute.
        bool GetAttribute(const std::string& name, std::string& value) const;
        bool GetAttribute(const std::string& name, int& value) const;          // atoi
        bool GetAttribute(const std::string& name, unsigned int& value) const; // |atoi|
        bool GetAttribute(const std::string& name, float& value) const;        // atof
        bool GetAttribute(const std::string& name, bool& value) const;         // atoi != 0
        bool GetAttribute(const std::string& name, Sexy::SexyVector2& value) const;  // "%f %f"
        bool GetAttribute(const std::string& name, Sexy::TRect<int>& value) const;   // "%i %i %i %i"
        bool GetAttribute(const std::string& name, CInsets<float>& value) const;     // "%f %f %f %f"
        bool GetAttribute(const std::string& name, CInsets<int>& value) const;       // "%i %i %i %i"
        // "%i %i %i %i" as alpha, red, green, blue (missing values kept), or
        // "x" and eight hexadecimal digits AARRGGBB.
        bool GetAttribute(const std::string& name, Sexy::Color& value) const;
        // Justification has the type int, like a plain number, so it has a
        // name of its own: "left" -1, "center" 0, "right" 1; another word
        // leaves the target unchanged (and still returns true).
        bool GetJustificationAttribute(const std::string& name, int& justification) const;
        bool IsAttribute(const std::string& name) const;

        CChildIterator GetFirstChild() const;

        // Lists the widget under this template's name, so that a changed
        // definition is applied to it again; only with a monitoring owner.
        void RegisterWidget(CBaseWidget* widget) const;

        // Same attributes, equal parents (through the owner, now) and pairwise
        // equal children; the names are not compared.
        bool IsEqual(const CTemplate& other) const;

    private:
        friend class CLoader;

        // The raw text of the first template of the chain that has it.
        const std::string* FindAttribute(const std::string& name) const;

        std::string mName;
        std::map<std::string, std::string> mAttributes;
        List mChildren;
        bool mTopLevel = false;
        // The loader's own cell, cleared by its destructor, so that a
        // template that outlives its loader has no parent instead of a
        // dangling owner.
        boost::shared_ptr<CLoader*> mOwner;
    };

    explicit CLoader(bool monitorFiles);
    ~CLoader();
    CLoader(const CLoader&) = delete;
    CLoader& operator=(const CLoader&) = delete;

    // Reads a template file; its top-level templates replace earlier ones of
    // the same name. Throws std::runtime_error "Cannot load file: " plus the
    // parser's description when the file cannot be read or parsed, and
    // refuses (std::runtime_error, nothing added) a file whose templates
    // would make an inheritance chain come back to itself.
    void LoadFile(const std::string& path);

    // The top-level template of exactly that name, or null. The pointer is
    // good until the next reload; hold it (CTemplate::Hold, or
    // GetSharedTemplate) across anything that may run a script.
    CTemplate* GetTemplate(const std::string& name);
    const CTemplate* GetTemplate(const std::string& name) const;
    CTemplate::Ptr GetSharedTemplate(const std::string& name) const;
    const CTemplate::List& GetTemplates() const { return mTemplates; }

    // Reloads the watched files that changed and applies changed definitions
    // to their registered widgets. A file that fails to load does not stop
    // the others: they are applied, the failed file is tried again on the
    // next call, and then a std::runtime_error names every failure.
    void UpdateFileChanges();

    bool IsMonitoring() const { return mMonitor; }
    const CFileMonitor& GetFileMonitor() const { return mFileMonitor; }
    // The widgets listed under a template name, in registration order.
    std::list<CBaseWidget*> GetRegisteredWidgets(const std::string& name) const;

    // Drops the widget from the lists of every live loader; a widget's
    // destructor calls it so that a destroyed widget is never re-templated.
    static void ForgetWidget(CBaseWidget* widget);

private:
    using TemplateList = CTemplate::List;

    void ParseElement(TemplateList& target, const TiXmlElement* element, bool topLevel);
    // Throws when a top-level template's chain, with the staged templates in
    // place of those they replace, comes back to itself.
    void CheckInheritance(const TemplateList& staged, const std::string& path) const;
    void ReapplyTemplates(const TemplateList& oldDefinitions);
    void AddWidget(const std::string& name, CBaseWidget* widget);
    void RemoveWidget(CBaseWidget* widget);

    // Handed to every template this loader makes (see CTemplate::mOwner).
    boost::shared_ptr<CLoader*> mSelf;
    TemplateList mTemplates;
    CFileMonitor mFileMonitor;
    std::map<std::string, std::list<CBaseWidget*>> mWidgets;
    bool mMonitor = false;

    // Top-level templates by name (names are unique in mTemplates).
    std::unordered_map<std::string, TemplateList::iterator> mIndex;
    // Changed files whose reload failed; tried again on the next update.
    std::set<std::string> mFailedFiles;
};

}  // namespace kv::gui
