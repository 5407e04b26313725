/*
 * Keeps at most capacity entries in a list ordered from most to least recently used, plus a hash
 * from each key to its list node. get and put move a hit to the front by splice, which leaves the
 * stored iterators valid. put drops the back entry once the list grows past capacity. Values are
 * shared pointers, so an evicted value lives on while a caller still holds it.
 */
#pragma once

#include <QHash>
#include <QString>
#include <list>
#include <memory>

namespace db::embedded {

// A small least-recently-used map from text to shared values: O(1) look-up and insert.
template <typename V>
class LruCache {
public:
    explicit LruCache(int capacity) : m_capacity(capacity) {}

    std::shared_ptr<V> get(const QString &key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it.value());
        return it.value()->second;
    }

    void put(const QString &key, std::shared_ptr<V> value)
    {
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            it.value()->second = std::move(value);
            m_order.splice(m_order.begin(), m_order, it.value());
            return;
        }
        m_order.emplace_front(key, std::move(value));
        m_index.insert(key, m_order.begin());
        // With a capacity of zero or less, each new entry is evicted right after it is inserted.
        if (int(m_order.size()) > m_capacity) {
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
    }

    void clear()
    {
        m_index.clear();
        m_order.clear();
    }

    int size() const { return int(m_order.size()); }

private:
    using Entry = std::pair<QString, std::shared_ptr<V>>;
    int m_capacity;
    std::list<Entry> m_order;
    QHash<QString, typename std::list<Entry>::iterator> m_index;
};

} // namespace db::embedded
