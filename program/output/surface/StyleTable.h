#pragma once

#include "PrintSurface.h"
#include "TextFormat.h"

#include <QHash>
#include <array>
#include <cstdint>
#include <vector>

namespace folionix {

// Named styles over the surface's current text format. Names match without regard to case.
class StyleTable : public Styles
{
public:
    // changed(context) runs after an Apply that changed the format, so that the surface can refresh
    // what it caches about the current font; a plain function, as it runs for most tokens.
    using Changed = void (*)(void* context);
    StyleTable(TextFormat& format, Changed changed, void* context, QString source);

    void Clear() override;
    void Add(const QString& name, int flags) override;
    void Apply(const QString& name) override;
    bool Contains(const QString& name) const override;

    // The entry the last Apply used, and a counter that changes whenever entries may have changed;
    // together they let the surface keep what it derives from a style.
    size_t lastApplied() const { return m_lastApplied; }
    size_t size() const { return m_entries.size(); }
    unsigned generation() const { return m_generation; }

private:
    struct Entry
    {
        QString name;
        FontKey font;
        WinColor color = 0;
    };

    [[noreturn]] void fail() const;
    // The format takes its own copy of the applied name before the entries change.
    void keepAppliedName();
    const Entry* find(const QString& name) const;
    void forgetLookups() const;

    // The engine applies a style per token, always through the same few name strings: a name seen
    // before is recognised by its character data, without hashing. Each slot keeps its name alive, so
    // the same data pointer can only mean the same text.
    struct Lookup
    {
        QString name;
        size_t index = 0;
    };
    static constexpr size_t kLookupSlots = 16;
    static size_t lookupSlot(const QString& name) { return (quintptr(name.constData()) >> 4) % kLookupSlots; }
    mutable std::array<Lookup, kLookupSlots> m_lookups;

    TextFormat& m_format;
    Changed m_changed;
    void* m_context;
    QString m_source;
    std::vector<Entry> m_entries;
    QHash<QString, size_t> m_byFoldedName;
    // The engine applies a style per token with the name as added: this finds it without folding.
    QHash<QString, size_t> m_byName;
    size_t m_lastApplied = 0;
    unsigned m_lastAppliedGeneration = ~0u; // the entries' generation at the last Apply
    unsigned m_generation = 0;
};

} // namespace folionix
