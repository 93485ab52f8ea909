#pragma once
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The program's settings in place of the Windows registry: <folder>settings.ini
// with one section named after the registry key. Each value is a name=value
// line; '\', line breaks and tabs are escaped ("\\", "\n", "\r", "\t", and
// "\=" in names), numbers use the C locale whatever the process locale is.
// Names match ignoring ASCII case, as registry value names do. Every write
// rewrites the file atomically (a temporary file, mode 0600, renamed over the
// old one); sections the program does not use are kept as they were.
class SettingsStore {
public:
    // Reads the file; a missing file counts as empty. A broken line is
    // skipped with one diagnostic line.
    void Open(const std::string& folder, const std::string& section);

    bool ReadString(const std::string& name, std::string& value) const;
    bool ReadInteger(const std::string& name, int& value) const;
    bool ReadDouble(const std::string& name, double& value) const;
    // "1"/"0" as written, also "true"/"false" and other integers (not 0 = true).
    bool ReadBoolean(const std::string& name, bool& value) const;

    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteDouble(const std::string& name, double value);
    void WriteBoolean(const std::string& name, bool value);
    // True when the value existed.
    bool Erase(const std::string& name);

    // The file (as given to the resolver); empty before Open.
    const std::string& FilePath() const { return mPath; }

private:
    const std::string* Find(const std::string& name) const;
    void Store(const std::string& name, const std::string& value);
    void Save() const;

    std::string mPath;
    std::string mSection;
    bool mOpen = false;
    std::vector<std::pair<std::string, std::string>> mValues;
    // Lines before the first section and the other sections, written back
    // unchanged around this store's own section.
    std::string mLeading;
    std::string mOtherSections;
};

}  // namespace platform
