/*
 * Parses INI-style text in place and answers lookups by section and key. Each loaded text is
 * copied once into a buffer the object keeps, and Parse writes NULs into it, so names, keys and
 * values are plain pointers into that buffer. LoadFile and Parse call each other for includes and
 * share the stack of open files and the total byte count. Sections and entries are linked twice,
 * in hash chains for lookup and in order of appearance for the visits, so growing an index does
 * not change the visiting order.
 */
#include "config/TINI.h"
#include "config/FileSource.h"
#include <climits>
#include <cstring>
#include <strings.h>

namespace {
constexpr size_t InitialSectionSlots = 111;
constexpr size_t EntriesPerBlock = 256;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// FNV-1a over lower-cased bytes. It has to fold case exactly as EqualIgnoringCase does, or two
// spellings of one key would land in different slots and not be found as equal.
uint32_t HashIgnoringCase(std::string_view key)
{
    uint32_t h = 2166136261u;
    for (char c : key)
        h = (h ^ static_cast<unsigned char>(Lower(c))) * 16777619u;
    return h;
}

// Section names, unlike keys, must match in letter case, so this hash does not fold it.
uint32_t HashExact(std::string_view name)
{
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Reading a file in text mode: CR LF pairs become LF.
void JoinCrLf(std::string& text)
{
    // Works in place, since out never gets ahead of i; a CR without a following LF stays.
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

char* SkipToLineEnd(char* p)
{
    while (*p && !IsLineEnd(*p))
        ++p;
    return p;
}
} // namespace

TINI::TINI(FileSource* files) : files(files ? files : &DefaultFileSource())
{
    sectionSlots.assign(InitialSectionSlots, nullptr);
}

TINI::TINI(const std::string& path, FileSource* files) : TINI(files) { LoadFile(path); }

TINI::~TINI() = default;

bool TINI::LoadFile(const std::string& path)
{
    if (loading.size() >= MaxIncludeDepth)
        return false;
    std::string identity = files->Identity(path);
    for (const std::string& open : loading)
        if (open == identity)
            return false; // already being loaded: an include loop
    // The smaller limit wins: with 60 MiB already loaded only 4 MiB remain, although a single file
    // may have 16.
    size_t room = MaxTotalBytes - totalBytes;
    std::optional<std::string> contents = files->Read(path, room < MaxFileBytes ? room : MaxFileBytes);
    if (!contents)
        return false;
    JoinCrLf(*contents);
    totalBytes += contents->size();
    auto buffer = std::make_unique<char[]>(contents->size() + 1);
    std::memcpy(buffer.get(), contents->data(), contents->size());
    buffer[contents->size()] = 0;
    char* text = buffer.get();
    // Moving the pointer leaves the characters where they are, so text stays valid even when
    // includes make this vector grow during Parse.
    texts.push_back(std::move(buffer));
    // The file must be on the stack while Parse runs, so that a nested include of it is recognised
    // as a loop. Once popped, it can be included again.
    loading.push_back(identity);
    Parse(text, &path);
    loading.pop_back();
    return true;
}

void TINI::LoadText(std::string_view text)
{
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = 0;
    char* start = buffer.get();
    texts.push_back(std::move(buffer));
    Parse(start, nullptr);
}

// The cursor only ever moves onto the next byte after checking that the current
// one is not the terminating NUL, so no rule can step past the end of the text.
void TINI::Parse(char* p, const std::string* name)
{
    // Each text starts outside any section: keys before its first header are skipped, and an
    // included file neither inherits nor changes the section of the including one.
    Section* current = nullptr;
    while (*p) {
        char c = *p;
        if (c == '#') {
            // Matched in any letter case, and only for a text with a file name, whose folder the
            // include is resolved against. An include that cannot be read is passed over.
            if (name && strncasecmp(p, "#include", 8) == 0) {
                char* q = p + 8;
                while (IsBlank(*q))
                    ++q;
                char* end = q;
                while (*end && !IsBlank(*end) && !IsLineEnd(*end))
                    ++end;
                std::string file(q, end);
                if (!file.empty())
                    LoadFile(ResolveTextFileName(DirectoryOf(*name), file));
            }
            p = SkipToLineEnd(p);
        } else if (c == '[') {
            char* sectionName = p + 1;
            char* q = sectionName;
            while (*q && *q != ']')
                ++q;
            if (!*q) {
                FindOrCreateSection(sectionName);
                return;
            }
            *q = 0;
            current = FindOrCreateSection(sectionName);
            p = q + 1;
            if (*p)
                ++p; // the byte after ']' (normally the line end)
        } else if (IsBlank(c) || IsLineEnd(c)) {
            ++p;
        } else if (c == ';' || !current) {
            p = SkipToLineEnd(p);
        } else {
            // Key and value are cut out by NULs: "gain = 5" gives the key "gain" and the value
            // "5". Blanks after a value remain part of it.
            char* key = p;
            while (*p && !IsBlank(*p) && *p != '=' && *p != '\n')
                ++p;
            // An '=' is left in place here, because the test below still has to see it.
            if (*p && *p != '=')
                *p++ = 0;
            while (IsBlank(*p))
                ++p;
            if (*p != '=')
                continue; // a key without '=' is dropped
            *p++ = 0;
            while (IsBlank(*p))
                ++p;
            char* value = p;
            p = SkipToLineEnd(p);
            if (*p)
                *p++ = 0;
            SetKey(current->values, key, value);
        }
    }
}

TINI::Section* TINI::FindSectionRecord(std::string_view name) const
{
    uint32_t h = HashExact(name);
    for (Section* s = sectionSlots[h % sectionSlots.size()]; s; s = s->next)
        if (name == s->name)
            return s;
    return nullptr;
}

TINI::Section* TINI::FindOrCreateSection(const char* name)
{
    if (Section* s = FindSectionRecord(name))
        return s;
    // The 223rd section makes 111 slots grow to 223, which keeps chains short. This must come
    // before the slot is computed, as the slot depends on the table size.
    if (sectionOrder.size() >= sectionSlots.size() * 2)
        GrowSections();
    auto record = std::make_unique<Section>();
    record->name = name;
    Section* s = record.get();
    size_t slot = HashExact(name) % sectionSlots.size();
    s->next = sectionSlots[slot];
    sectionSlots[slot] = s;
    sections.push_back(std::move(record));
    sectionOrder.push_back(s);
    return s;
}

// Relinks the existing records without moving them, so section pointers held by a running Parse
// stay valid.
void TINI::GrowSections()
{
    std::vector<Section*> slots(sectionSlots.size() * 2 + 1, nullptr);
    for (Section* s : sectionOrder) {
        size_t slot = HashExact(s->name) % slots.size();
        s->next = slots[slot];
        slots[slot] = s;
    }
    sectionSlots = std::move(slots);
}

const TINIValues* TINI::FindSection(std::string_view name) const
{
    Section* s = FindSectionRecord(name);
    return s ? &s->values : nullptr;
}

// The hash must come from HashIgnoringCase on the same key. The length picks the bucket first, so
// keys of 3 and 35 characters share bucket 3.
TINIEntry* TINI::FindEntry(const TINIValues& section, std::string_view key, uint32_t hash) const
{
    const TINIValues::Bucket& bucket = section.buckets[key.size() & 31];
    if (bucket.slots.empty())
        return nullptr;
    for (TINIEntry* e = bucket.slots[hash & (bucket.slots.size() - 1)]; e; e = e->next) {
        ++keyComparisons;
        if (EqualIgnoringCase(key, e->key))
            return e;
    }
    return nullptr;
}

const char* TINI::FindKey(const TINIValues& section, std::string_view key) const
{
    TINIEntry* e = FindEntry(section, key, HashIgnoringCase(key));
    return e ? e->value : nullptr;
}

// Keeps the pointers, not copies, so both texts must live as long as the entry is used.
void TINI::SetKey(TINIValues& section, const char* key, const char* value)
{
    std::string_view k(key);
    uint32_t hash = HashIgnoringCase(k);
    if (TINIEntry* e = FindEntry(section, k, hash)) {
        e->value = value; // the key keeps its first spelling and its place
        return;
    }
    if (entriesLeftInBlock == 0) {
        entryBlocks.push_back(std::make_unique<TINIEntry[]>(EntriesPerBlock));
        entriesLeftInBlock = EntriesPerBlock;
    }
    // The index rises as the remaining count falls: 256 left gives entry 0, 1 left gives entry
    // 255. Blocks are not resized, so entry pointers stay valid.
    TINIEntry* e = &entryBlocks.back()[EntriesPerBlock - entriesLeftInBlock--];
    e->key = key;
    e->value = value;
    TINIValues::Bucket& bucket = section.buckets[k.size() & 31];
    // A bucket grows when it holds as many keys as slots, from 0 to 4, 8, 16 and so on. The size
    // stays a power of two, which the masking with size minus one relies on.
    if (bucket.count >= bucket.slots.size()) {
        std::vector<TINIEntry*> slots(bucket.slots.empty() ? 4 : bucket.slots.size() * 2, nullptr);
        for (TINIEntry* old : bucket.slots) {
            while (old) {
                TINIEntry* next = old->next;
                size_t slot = HashIgnoringCase(old->key) & (slots.size() - 1);
                old->next = slots[slot];
                slots[slot] = old;
                old = next;
            }
        }
        bucket.slots = std::move(slots);
    }
    size_t slot = hash & (bucket.slots.size() - 1);
    e->next = bucket.slots[slot];
    bucket.slots[slot] = e;
    ++bucket.count;
    if (section.tail)
        section.tail->nextInOrder = e;
    else
        section.head = e;
    section.tail = e;
    ++section.count;
}

const char* TINI::GetString(std::string_view section, std::string_view key, const char* defaultValue) const
{
    const TINIValues* values = FindSection(section);
    if (!values)
        return defaultValue;
    const char* value = FindKey(*values, key);
    return value ? value : defaultValue;
}

int32_t TINI::ParseDecimal(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping one above INT32_MAX lets -2147483648 come out exactly, and ten times that still
        // fits in 64 bits, however many digits follow.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1; // saturated, stays small
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t TINI::GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    // The null default tells a missing key from one whose text has no digits, which gives 0.
    const char* value = GetString(section, key, nullptr);
    return value ? ParseDecimal(value) : defaultValue;
}

void TINI::ForEachSection(const std::function<void(const char*, const TINIValues&)>& visit) const
{
    // The visitor must not add sections, since growth of sectionOrder would invalidate this loop.
    for (const Section* s : sectionOrder)
        visit(s->name, s->values);
}

void TINI::ForEachEntry(const TINIValues& section, const std::function<void(const char*, const char*)>& visit) const
{
    for (const TINIEntry* e = section.head; e; e = e->nextInOrder)
        visit(e->key, e->value);
}
