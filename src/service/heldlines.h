#pragma once

#include <QList>
#include <QObject>

#include <algorithm>
#include <vector>

// The line objects the client holds at one moment (lists, port entries, phones, the
// rotation's line, requests in flight), gathered for a LineKeeper generation. One vector
// sorted once: gathering tens of thousands of lines costs no allocation per line.
class HeldLines
{
public:
    void reserve(int count) { m_lines.reserve(m_lines.size() + size_t(std::max(count, 0))); }
    void add(const QObject *line)
    {
        if (line) {
            m_lines.push_back(line);
            m_sorted = false;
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
        if (!m_sorted) {
            std::sort(m_lines.begin(), m_lines.end());
            m_sorted = true;
        }
        return std::binary_search(m_lines.cbegin(), m_lines.cend(), line);
    }

private:
    mutable std::vector<const QObject *> m_lines;
    mutable bool m_sorted = true;
};
