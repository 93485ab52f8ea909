#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/Color.h"

namespace tg {

// Groups of named string constants, read from data tables such as
// "properties/constants.xml" (table "constant", columns "group", "name",
// "value"). Classes register a reader per group during static initialisation;
// every load hands each reader its group.
class CConstantsRegistry {
public:
    using Group = std::map<std::string, std::string>;  // name -> value
    using Reader = std::function<void(const Group&)>;

    // The first reader registered for a group stays; later ones are dropped.
    void RegisterGroup(const std::string& group, Reader reader);

    // Adds the file's constants (a repeated name keeps the last value; what
    // earlier loads added stays), then calls every reader in ascending byte
    // order of the group names with its group, empty when no load had it.
    // A file that cannot be loaded adds nothing and runs no reader; one line
    // on standard output names it.
    void Load(const std::string& path);

    // The group, created empty when unknown.
    Group& GetGroup(const std::string& group);

private:
    std::map<std::string, Group> mGroups;
    std::map<std::string, Reader> mReaders;
};

// The process-wide registry: created on first use, destroyed at exit; a use
// after that throws std::logic_error "Dead Reference Detected".
CConstantsRegistry& constants_registry();

// Registers a group reader from a static initialiser:
//   static tg::CConstantsGroupRegistrar gDiscardConstants("discard", &ReadDiscardConstants);
class CConstantsGroupRegistrar {
public:
    CConstantsGroupRegistrar(const std::string& group, CConstantsRegistry::Reader reader);
};

// Reads up to four blank-separated decimal integers into alpha, red, green
// and blue, in that order; from the first that cannot be read on, the
// components keep their values. Out-of-range numbers are clamped to int.
void ParseColor(const std::string& text, Sexy::Color& color);

}  // namespace tg
