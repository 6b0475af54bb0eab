#pragma once

#include <QList>
#include <QObject>

#include <algorithm>
#include <cstdint>
#include <vector>

// The line objects the client holds at one moment (lists, port entries, phones, the
// rotation's line, requests in flight), gathered for a LineKeeper generation. Gathered
// into one vector and looked up through an open-addressing table of pointers built at the
// first lookup: tens of thousands of lines cost no allocation per line, no sort, and one
// probe or two per lookup. The same line may be added more than once.
class HeldLines
{
public:
    // Empties the set and keeps its storage: a set gathered at every reply then reuses the
    // memory of the one before instead of asking the system for fresh pages each time.
    void clear()
    {
        m_lines.clear();
        m_indexed = false;
    }
    void reserve(int count) { m_lines.reserve(m_lines.size() + size_t(std::max(count, 0))); }
    void add(const QObject *line)
    {
        if (line) {
            m_lines.push_back(line);
            m_indexed = false;
        }
    }
    void add(const QList<QObject *> &lines)
    {
        reserve(lines.size());
        for (const QObject *line : lines)
            add(line);
    }

    bool contains(const QObject *line) const
    {
        if (!line || m_lines.empty())
            return false;
        if (!m_indexed)
            buildIndex();
        for (size_t i = slotOf(line);; i = (i + 1) & m_mask) {
            const QObject *found = m_slots[i];
            if (found == line)
                return true;
            if (!found)
                return false;
        }
    }

private:
    size_t slotOf(const QObject *line) const
    {
        // Fibonacci hashing of the address; the low bits of heap addresses are alike.
        const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(line));
        return size_t((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    void buildIndex() const
    {
        // At most half the slots are used, so that every probe sequence ends soon.
        int bits = 1;
        while ((size_t(1) << bits) < m_lines.size() * 2)
            ++bits;
        m_shift = 64 - bits;
        m_mask = (size_t(1) << bits) - 1;
        m_slots.resize(size_t(1) << bits);
        std::fill(m_slots.begin(), m_slots.end(), nullptr);
        for (const QObject *line : m_lines) {
            size_t i = slotOf(line);
            while (m_slots[i] && m_slots[i] != line)
                i = (i + 1) & m_mask;
            m_slots[i] = line;
        }
        m_indexed = true;
    }

    std::vector<const QObject *> m_lines;
    mutable std::vector<const QObject *> m_slots;
    mutable size_t m_mask = 0;
    mutable int m_shift = 63;
    mutable bool m_indexed = false;
};
