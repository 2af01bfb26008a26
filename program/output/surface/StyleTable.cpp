#include "StyleTable.h"

#include "AppError.h"

namespace folionix {

StyleTable::StyleTable(TextFormat& format, Changed changed, void* context, QString source)
    : m_format(format), m_changed(changed), m_context(context), m_source(std::move(source))
{}

void StyleTable::keepAppliedName()
{
    if (!m_format.appliedName)
        return;
    m_format.styleName = *m_format.appliedName;
    m_format.appliedName = nullptr;
}

void StyleTable::Clear()
{
    keepAppliedName();
    m_entries.clear();
    m_byFoldedName.clear();
    m_byName.clear();
    forgetLookups();
    ++m_generation;
}

void StyleTable::Add(const QString& name, int /*flags*/)
{
    // Every flag combination the program uses stores font and colour together.
    if (name.isEmpty())
        fail();
    keepAppliedName(); // the entries may move or change
    const QString folded = name.toCaseFolded();
    // Styles mostly share a family: sharing its string too lets Apply see that it need not change it.
    FontKey font = m_format.font;
    for (const Entry& other : m_entries) {
        if (other.font.family == font.family) {
            font.family = other.font.family;
            break;
        }
    }
    const auto it = m_byFoldedName.constFind(folded);
    size_t index = m_entries.size();
    if (it != m_byFoldedName.constEnd()) {
        index = *it; // redefined, perhaps under another spelling: every spelling sees the new one
        m_entries[index] = Entry{name, font, m_format.color};
    } else {
        m_entries.push_back(Entry{name, font, m_format.color});
        m_byFoldedName.insert(folded, index);
    }
    m_byName.insert(name, index);
    forgetLookups();
    ++m_generation;
}

void StyleTable::Apply(const QString& name)
{
    // The lookup of a name seen before, as find does it, without the call.
    const Lookup& slot = m_lookups[lookupSlot(name)];
    size_t index = slot.index;
    if (name.isEmpty() || !sameData(slot.name, name)) [[unlikely]] {
        const Entry* found = find(name);
        if (!found)
            fail();
        index = size_t(found - m_entries.data());
    }
    const Entry* entry = &m_entries[index];
    // Applied again with nothing changed since (the engine sets the style of every token): the
    // surface still holds what it derived from it.
    const FontKey& font = m_format.font;
    if (index == m_lastApplied && m_generation == m_lastAppliedGeneration &&
        m_format.appliedName == &entry->name && sameData(font.family, entry->font.family) &&
        font.pointSize == entry->font.pointSize && font.bold == entry->font.bold &&
        font.italic == entry->font.italic && font.underline == entry->font.underline &&
        m_format.color == entry->color)
        return;
    // Mostly the format already shares the entry's strings: assigning them again would only count
    // references up and down.
    FontKey& target = m_format.font;
    share(target.family, entry->font.family);
    target.pointSize = entry->font.pointSize;
    target.bold = entry->font.bold;
    target.italic = entry->font.italic;
    target.underline = entry->font.underline;
    m_format.color = entry->color;
    m_format.appliedName = &entry->name;
    m_lastApplied = index;
    m_lastAppliedGeneration = m_generation;
    if (m_changed)
        m_changed(m_context);
}

bool StyleTable::Contains(const QString& name) const
{
    return find(name) != nullptr;
}

const StyleTable::Entry* StyleTable::find(const QString& name) const
{
    Lookup& slot = m_lookups[lookupSlot(name)];
    if (!name.isEmpty() && sameData(slot.name, name))
        return &m_entries[slot.index];
    auto it = m_byName.constFind(name);
    if (it == m_byName.constEnd()) {
        it = m_byFoldedName.constFind(name.toCaseFolded());
        if (it == m_byFoldedName.constEnd())
            return nullptr;
    }
    slot = Lookup{name, *it};
    return &m_entries[*it];
}

void StyleTable::forgetLookups() const
{
    m_lookups.fill(Lookup{});
}

void StyleTable::fail() const
{
    throw mendwick::AppError(mendwick::errnum::InvalidPropertyValue, QStringLiteral("Invalid property value"),
                             m_source);
}

} // namespace folionix
