#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FileSource;

// One key of a section. Key and value point into the loaded texts.
struct TINIEntry {
    const char* key = nullptr;
    const char* value = nullptr;
    TINIEntry* next = nullptr;        // chain within the key's hash slot
    TINIEntry* nextInOrder = nullptr; // order of first appearance
};

// One section: keys in 32 buckets by length (length & 31); each bucket keeps a
// small hash index of its own, so a section with very many keys of one length
// still loads in linear time. Keys compare ignoring ASCII letter case.
class TINIValues {
public:
    const TINIEntry* First() const { return head; }
    size_t Count() const { return count; }

private:
    friend class TINI;
    struct Bucket {
        std::vector<TINIEntry*> slots; // size a power of two, or empty
        size_t count = 0;
    };
    std::array<Bucket, 32> buckets;
    TINIEntry* head = nullptr;
    TINIEntry* tail = nullptr;
    size_t count = 0;
};

// Reader of the system's INI-style text files (vardel.ini, module tables,
// control definitions). Files are read whole, parsed once and queried by
// section and key; the texts live as long as the TINI. "#include name" pulls in
// another file relative to the including one.
class TINI {
public:
    static constexpr size_t MaxFileBytes = 16u << 20;  // per file
    static constexpr size_t MaxTotalBytes = 64u << 20; // all files of one TINI
    static constexpr size_t MaxIncludeDepth = 16;      // files being loaded at once

    explicit TINI(FileSource* files = nullptr);
    explicit TINI(const std::string& path, FileSource* files = nullptr);
    ~TINI();
    TINI(const TINI&) = delete;
    TINI& operator=(const TINI&) = delete;

    // Reads and parses a file; sections merge with those already loaded. A file
    // that cannot be read (missing, not a regular file, too large, already being
    // loaded, includes nested too deep) changes nothing; the result says whether
    // it was read.
    bool LoadFile(const std::string& path);
    // Parses a text that is not a file (includes in it are ignored: it has no name).
    void LoadText(std::string_view text);

    const TINIValues* FindSection(std::string_view name) const;
    const char* FindKey(const TINIValues& section, std::string_view key) const;
    // Value text, or `defaultValue` when the section or key is missing.
    const char* GetString(std::string_view section, std::string_view key, const char* defaultValue) const;
    // Decimal value (leading white space, optional sign, digits), saturated to the
    // 32-bit range; `defaultValue` when the section or key is missing.
    int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // Sections in the order their first header appeared.
    void ForEachSection(const std::function<void(const char* name, const TINIValues& values)>& visit) const;
    // Entries in the order of their first appearance, with their current values.
    void ForEachEntry(
        const TINIValues& section, const std::function<void(const char* key, const char* value)>& visit) const;
    void SetKey(TINIValues& section, const char* key, const char* value);

    size_t SectionCount() const { return sectionOrder.size(); }
    // Key comparisons made so far (for tests of the load cost).
    uint64_t KeyComparisons() const { return keyComparisons; }

    // The decimal conversion of GetInt, usable on any text.
    static int32_t ParseDecimal(const char* text);

private:
    struct Section {
        const char* name;
        TINIValues values;
        Section* next = nullptr; // chain within the hash slot
    };

    void Parse(char* text, const std::string* name);
    Section* FindOrCreateSection(const char* name);
    Section* FindSectionRecord(std::string_view name) const;
    TINIEntry* FindEntry(const TINIValues& section, std::string_view key, uint32_t hash) const;
    void GrowSections();

    FileSource* files;
    std::vector<std::unique_ptr<char[]>> texts;
    std::vector<std::unique_ptr<TINIEntry[]>> entryBlocks;
    size_t entriesLeftInBlock = 0;
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<Section*> sectionOrder;
    std::vector<Section*> sectionSlots; // 111 at first, grows with the count
    std::vector<std::string> loading;   // identities of the files being loaded
    size_t totalBytes = 0;
    mutable uint64_t keyComparisons = 0;
};
