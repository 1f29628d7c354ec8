// The rows of the weight table in one block of doubles. Every row has the
// same width: element 0 says what the row is, elements 1 .. width - 1 hold
// one value per influence column.
//
// Layout: a header row holds kHeader everywhere (element 0 is kMarkedHeader
// when a vertex of its shape did not sum to 1 at load); a vertex row holds
// its shape number in element 0 and in element c + 1 the weight of column
// c, or kNoInfluence where that influence does not drive the shape.
//
// A copy shares the block until one side writes (a snapshot costs nothing
// until the table changes).
#pragma once

#include <QVector>

#include <cstddef>
#include <memory>

#include <algorithm>
#include <initializer_list>

namespace weighttable {

constexpr double kHeader = -1.0;
constexpr double kNoInfluence = -2.0;
constexpr double kMarkedHeader = -5.0;

// One row of the table, seen in place.
template <typename T>
class RowRef {
public:
    RowRef(T* values, int size) : m_values(values), m_size(size) {}
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    T& operator[](int i) const { return m_values[i]; }
    T* begin() const { return m_values; }
    T* end() const { return m_values + m_size; }
    // A vertex row has its shape number (0 or more) in element 0.
    bool isVertex() const { return m_size > 0 && m_values[0] >= 0; }
    int shape() const { return m_size > 0 && m_values[0] >= 0 ? static_cast<int>(m_values[0]) : -1; }
    QVector<double> toVector() const { return QVector<double>(m_values, m_values + m_size); }
    // Writes the values into the row (as many as it holds).
    RowRef& operator=(std::initializer_list<double> values)
    {
        std::copy(values.begin(), values.begin() + std::min<size_t>(values.size(), size_t(m_size)), m_values);
        return *this;
    }
    RowRef(const RowRef&) = default;
    RowRef& operator=(const RowRef&) = default;
    template <typename U>
    bool operator==(const RowRef<U>& other) const
    {
        return m_size == other.size() && std::equal(begin(), end(), other.begin());
    }
    bool operator==(const QVector<double>& other) const
    {
        return m_size == other.size() && std::equal(begin(), end(), other.begin());
    }
    operator RowRef<const double>() const { return {m_values, m_size}; }

private:
    T* m_values;
    int m_size;
};

using Row = RowRef<double>;
using ConstRow = RowRef<const double>;

class WeightRows {
public:
    WeightRows() = default;
    explicit WeightRows(int width) : m_width(width) {}

    int size() const { return m_width > 0 && m_block ? static_cast<int>(m_block->size / size_t(m_width)) : 0; }
    bool isEmpty() const { return !m_block || m_block->size == 0; }
    // Values per row: 1 + the number of columns.
    int width() const { return m_width; }

    // Empties the table; rows appended afterwards have `width` values.
    void reset(int width)
    {
        clear();
        m_width = width;
    }
    void clear();
    // Room for `rows` rows in all, taken at once.
    void reserve(int rows);
    // A new row at the end, every value `fill`.
    Row appendRow(double fill)
    {
        appendRows(1, fill);
        return last();
    }
    // `count` new rows at the end, every value `fill`.
    void appendRows(int count, double fill);
    Row append(ConstRow row)
    {
        Row to = appendRow(0.0);
        std::copy(row.begin(), row.begin() + std::min(row.size(), m_width), to.begin());
        return to;
    }

    Row operator[](int r) { return {data() + size_t(r) * size_t(m_width), m_width}; }
    ConstRow operator[](int r) const { return {data() + size_t(r) * size_t(m_width), m_width}; }
    Row last() { return (*this)[size() - 1]; }
    ConstRow last() const { return (*this)[size() - 1]; }
    bool isVertexRow(int r) const { return r >= 0 && r < size() && (*this)[r].isVertex(); }

    // The values of all rows, row after row. Writing through data() first
    // gives this table a block of its own when a copy shares it.
    const double* data() const { return m_block ? m_block->values : nullptr; }
    double* data();

    bool operator==(const WeightRows& other) const;
    bool operator!=(const WeightRows& other) const { return !(*this == other); }
    void swap(WeightRows& other)
    {
        std::swap(m_width, other.m_width);
        m_block.swap(other.m_block);
    }

    template <typename Self, typename R>
    class Iterator {
    public:
        Iterator(Self* rows, int r) : m_rows(rows), m_r(r) {}
        R operator*() const { return (*m_rows)[m_r]; }
        Iterator& operator++()
        {
            ++m_r;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_r != other.m_r; }

    private:
        Self* m_rows;
        int m_r;
    };
    Iterator<WeightRows, Row> begin() { return {this, 0}; }
    Iterator<WeightRows, Row> end() { return {this, size()}; }
    Iterator<const WeightRows, ConstRow> begin() const { return {this, 0}; }
    Iterator<const WeightRows, ConstRow> end() const { return {this, size()}; }

private:
    // The values, shared by copies until one writes. A big block lies on
    // whole huge pages: a table of a million rows is touched in hundreds of
    // page faults rather than tens of thousands.
    struct Block {
        double* values = nullptr;
        size_t size = 0, capacity = 0;
        size_t allocated = 0;  // bytes
        explicit Block(size_t capacity);
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
    };
    // A block of its own with room for `capacity` values.
    void own(size_t capacity);

    int m_width = 0;
    std::shared_ptr<Block> m_block;
};

}  // namespace weighttable
