#pragma once
// Widget templates: XML files read into trees of lower-cased nodes, with
// inheritance through the "inherite" attribute and reloading on file change.

#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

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
    class CTemplate {
    public:
        // Walks a template's children, then those of the template it
        // inherits from, then that one's parent's, and so on.
        class CChildIterator {
        public:
            CChildIterator() = default;
            // At the first child of current (which may be null).
            explicit CChildIterator(const CTemplate* current);

            // Null once every child of the chain has been visited.
            const CTemplate* Get() const;
            void Next();
            // The template whose children are being visited, and the position
            // among them.
            const CTemplate* GetCurrent() const { return mCurrent; }
            int GetIndex() const { return mIndex; }

        private:
            const CTemplate* mCurrent = nullptr;
            int mIndex = 0;
            // Beside the index, so that each step is constant time.
            std::list<CTemplate>::const_iterator mPosition;
        };

        CTemplate(CLoader* owner, bool topLevel);

        const std::string& Name() const { return mName; }
        bool IsTopLevel() const { return mTopLevel; }
        CLoader* GetOwner() const { return mOwner; }
        const std::map<std::string, std::string>& GetAttributes() const { return mAttributes; }
        const std::list<CTemplate>& GetChildren() const { return mChildren; }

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
        std::list<CTemplate> mChildren;
        bool mTopLevel = false;
        CLoader* mOwner = nullptr;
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

    // The top-level template of exactly that name, or null.
    CTemplate* GetTemplate(const std::string& name);
    const CTemplate* GetTemplate(const std::string& name) const;
    const std::list<CTemplate>& GetTemplates() const { return mTemplates; }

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
    using TemplateList = std::list<CTemplate>;

    void ParseElement(TemplateList& target, const TiXmlElement* element, bool topLevel);
    // Throws when a top-level template's chain, with the staged templates in
    // place of those they replace, comes back to itself.
    void CheckInheritance(const TemplateList& staged, const std::string& path) const;
    void ReapplyTemplates(const TemplateList& oldDefinitions);
    void AddWidget(const std::string& name, CBaseWidget* widget);
    void RemoveWidget(CBaseWidget* widget);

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
